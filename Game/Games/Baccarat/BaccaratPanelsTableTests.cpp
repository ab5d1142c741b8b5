// The options and banker queue panels against the scripted game server through the real room
// client: the options as request 79 only while an option is on, and the banker button asking to
// join the queue (90 01) while the own chair may queue and to leave it (90 00) once it is queued.
#include <string>
#include <vector>

#include "Game/Games/Baccarat/BaccaratBankerQueuePanel.h"
#include "Game/Games/Baccarat/BaccaratCountdownPanel.h"
#include "Game/Games/Baccarat/BaccaratOptionsPanel.h"
#include "Game/Games/Baccarat/GameController.h"
#include "Game/Games/Baccarat/Testing/BaccaratSceneTest.h"
#include "Game/Games/Testing/GameTableFixture.h"
#include "Game/Hall/Services/HallServices.h"
#include "Game/Platform/Threads/MainThreadDispatcher.h"

namespace Baccarat
{
namespace
{
using namespace GameTables::Testing;

// The player's chair at the scripted table, and so the chair that has to stand in the queue for
// the leave button to show.
constexpr int32_t kPanelsChair = 3;

// Lets the hall fixture be used as a plain member: a test fixture is abstract until TestBody is
// defined, and this empty one is never run as a test.
struct BaccaratHallScope final : HallFixture
{
    void TestBody() override {}
};

class BaccaratPanelsTableTest : public Testing::BaccaratSceneTest
{
protected:
    BaccaratPanelsTableTest()
    {
        self = NewSelfPanel();
        countdown = NewCountdownPanel();
        queue = NewQueuePanel();

        KolviEngine::GameObject* optionsObject = NewObject("Options");
        options = Add<BaccaratOptionsPanel>(optionsObject);
        options->DisplayToggle = Add<KolviEngine::UI::Toggle>(Child(optionsObject, "Display"));
        options->OptionToggleA = Add<KolviEngine::UI::Toggle>(Child(optionsObject, "A"));
        options->OptionToggleB = Add<KolviEngine::UI::Toggle>(Child(optionsObject, "B"));
        options->OptionToggleC = Add<KolviEngine::UI::Toggle>(Child(optionsObject, "C"));
    }
    // Leaves the table while session and hall still exist, since members are destroyed only after
    // this body has run.
    ~BaccaratPanelsTableTest() override { GameController::get_Instance()->Exit(); }
    // Replaces plain RunFrames where the network matters. The hall clients are pumped first, then
    // the main thread's queue, then one frame runs, so work queued by the clients is done before
    // that frame.
    void RunTableFrames(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            GameHall::PumpHallClients();
            GamePlatform::MainThreadDispatcher::Shared().Pump();
            RunFrames(1);
        }
    }
    void SetOptions(bool a, bool b, bool c)
    {
        options->OptionToggleA->set_isOn(a);
        options->OptionToggleB->set_isOn(b);
        options->OptionToggleC->set_isOn(c);
    }
    // Both banker buttons are children of the countdown panel, though it is the queue panel's
    // Refresh that switches them.
    bool Active(const char* name) const { return countdown->get_transform()->Find(Text(name))->get_gameObject()->get_activeSelf(); }

    // Declared before the session, so the hall is built first and destroyed last.
    BaccaratHallScope hall;
    TableSession session;
    sr::Ref<BaccaratSelfInfoPanel> self;
    sr::Ref<BaccaratCountdownPanel> countdown;
    sr::Ref<BaccaratBankerQueuePanel> queue;
    sr::Ref<BaccaratOptionsPanel> options;
};

TEST_F(BaccaratPanelsTableTest, TheOptionsAndTheBankerButtonSendTheirBytes)
{
    // The requests the peer expects, in this order: option B alone gives flag 3, then come the
    // join and the leave.
    const std::string script = Steps({
        ExpectRecord(79, "BaccaratOptions", JsonObject({{"Mode", "1"}, {"Flags", "[0,0,0,1,0,0,0,0]"}})),
        ExpectRecord(90, "BaccaratBankerRequest", JsonObject({{"Join", "1"}})),
        ExpectRecord(90, "BaccaratBankerRequest", JsonObject({{"Join", "0"}})),
    });
    PeerProcess peer(TableSession::TableScript(script.substr(1, script.size() - 2), kPanelsChair, KOLVI_BACCARAT_RECORDS));
    ASSERT_TRUE(session.SeatAndEnter(peer, *GameController::get_Instance(), 8, kPanelsChair));
    RunTableFrames(30);

    SetOptions(false, true, false);
    options->Send();
    SetOptions(false, false, false);
    // With all three options off this call must send nothing, which the complete list of requests
    // at the end confirms.
    options->Send();

    uint8_t freeQueue[kQueueLength];
    // Every slot is marked as having no chair, so the own chair is not queued and may ask to join.
    std::fill(std::begin(freeQueue), std::end(freeQueue), kNoChairEntry);
    queue->Refresh(freeQueue, BaccaratBankerQueuePanel::kNoBanker);
    EXPECT_TRUE(Active("JoinButton"));
    EXPECT_FALSE(Active("LeaveButton"));
    countdown->OnBankerButton();
    uint8_t ownQueued[kQueueLength];
    std::fill(std::begin(ownQueued), std::end(ownQueued), kNoChairEntry);
    // The own chair now takes the first slot, so the same button handler has to send a leave
    // request this time.
    ownQueued[0] = kPanelsChair;
    // The own chair is seated at the peer's table; the queue names it and nobody else.
    queue->Refresh(ownQueued, BaccaratBankerQueuePanel::kNoBanker);
    EXPECT_FALSE(Active("JoinButton"));
    EXPECT_TRUE(Active("LeaveButton"));
    countdown->OnBankerButton();
    // Gives the queued requests time to reach the peer before Finish collects what it received.
    RunTableFrames(40);

    const std::vector<PeerProcess::Header>& headers = peer.Finish();
    EXPECT_TRUE(peer.Mismatches().empty()) << ::testing::PrintToString(peer.Mismatches());
    const BaccaratOptions sent{1, {0, 0, 0, 1, 0, 0, 0, 0}};
    // Compares the whole list, so an extra, missing or reordered request fails the test as well as
    // a wrong byte.
    EXPECT_EQ(GameRequests(headers), (std::vector<std::pair<int32_t, std::string>>{{79, HexOfRecord(sent)}, {90, "01"}, {90, "00"}}))
        << "nothing for the options all off";
}
} // namespace
} // namespace Baccarat
