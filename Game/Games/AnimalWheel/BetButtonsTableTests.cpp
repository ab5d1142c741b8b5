// The area buttons in the engine against the scripted game server through the real room client,
// at 60 frames a second: a chip held for two seconds goes out nine times, each send the whole
// 64-byte bet list (SubId 56), and the peer counts them.
#include "Game/Games/AnimalWheel/RoundStates.h"
#include "Game/Games/AnimalWheel/Testing/BetViewsSupport.h"
#include "Game/Games/Testing/GameTableFixture.h"
#include "Game/Platform/Threads/MainThreadDispatcher.h"

namespace AnimalWheel
{
namespace
{
using namespace GameTables::Testing;

constexpr int32_t kBetChair = 1;
constexpr int32_t kChip = 100;
constexpr int32_t kHeldBets = 9;

// The hall's stores and clients, fresh before and gone after, beside the engine's fixture.
struct HallScope final : HallFixture
{
    void TestBody() override {}
};

class BetButtonsTableTest : public Testing::BetViewsTest
{
protected:
    // The phases read the keys too.
    BetButtonsTableTest() { Testing::InstallFrameCalls(Testing::kFrameSeconds); }
    // One frame of the table: the room's messages, the main thread's queue, the round, the engine.
    void RunTableFrame()
    {
        GameHall::PumpHallClients();
        GamePlatform::MainThreadDispatcher::Shared().Pump();
        flow.Update();
        RunFrames(1);
    }

    HallScope hall;
    TableSession session;
};

TEST_F(BetButtonsTableTest, AChipHeldTwoSecondsGoesOutNineTimesAsTheWholeBetList)
{
    std::vector<std::string> steps = {
        "{\"status\":21}",
        "{\"scene\":{\"record\":\"WheelTableInfo\",\"values\":{\"showSeconds\":5,\"betSeconds\":20,\"settleSeconds\":5,"
        "\"secondsLeft\":20,\"areaLimit\":100000,\"exchangeRate\":10}}}",
    };
    for (int32_t bet = 1; bet <= kHeldBets; ++bet)
    {
        const std::string amount = std::to_string(bet * kChip);
        steps.push_back(ExpectRecord(56, "WheelPlaceBets", "{\"bets\":[0,0,0,0," + amount + ",0,0,0,0,0,0,0,0,0,0," + amount + "]}"));
    }
    const std::string script = Steps(steps);
    PeerProcess peer(TableSession::TableScript(script.substr(1, script.size() - 2), kBetChair, KOLVI_ANIMAL_WHEEL_RECORDS));
    ASSERT_TRUE(session.Seat(peer, 4, kBetChair));
    flow.Start(); // the table's start-up enters the game, which asks for the table

    for (int frame = 0; frame < 600 && !flow.bettingOpen; ++frame)
    {
        RunTableFrame();
        if (!flow.GetMachine()->GetCurrentState())
            session.RunFramesUntil([] { return WheelRoundStatus::Instance().sceneReceived; });
    }
    ASSERT_TRUE(flow.bettingOpen) << "betting opened";
    BetBook::Instance().SetShownGold(100000);
    panel->selectedChip = kChip;
    Raise(4, GameCore::PointerEventRelay::Down);
    for (int frame = 0; frame < 120; ++frame)
        RunTableFrame();
    Raise(4, GameCore::PointerEventRelay::Up);
    for (int frame = 0; frame < 30; ++frame)
        RunTableFrame();
    EXPECT_EQ(BetBook::Instance().GetBet(4), kHeldBets * kChip);
    EXPECT_EQ(Shown(buttons[4]->ownBetText.Get()), std::to_string(kHeldBets * kChip));

    const std::vector<PeerProcess::Header>& headers = peer.Finish();
    EXPECT_TRUE(peer.Mismatches().empty()) << ::testing::PrintToString(peer.Mismatches());
    size_t sent = 0;
    for (const auto& [sub, hex] : GameRequests(headers))
        if (sub == GameController::kPlaceBetsSubId)
        {
            EXPECT_EQ(hex.size(), 2 * sizeof(WheelPlaceBets));
            ++sent;
        }
    EXPECT_EQ(sent, size_t(kHeldBets));
    EXPECT_EQ(sizeof(WheelPlaceBets), 64u);
}
} // namespace
} // namespace AnimalWheel
