// The private room's bar in the running engine, fed the room's and the table's events on the bus:
// the round counter, the dissolve and invite buttons, the dissolve request and its result, and the
// vote rows.
#include "Game/Games/Landlord/RoomInfoBar.h"

#include <gtest/gtest.h>

#include "Game/Core/Bundles/BundleNames.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Events/CoreEvents.h"
#include "Game/Games/Landlord/LandlordEvents.h"
#include "Game/Games/Landlord/Testing/LandlordSceneTest.h"
#include "Game/Games/Landlord/Testing/SeatedRoom.h"
#include "Game/Hall/Protocol/HallEvents.h"
#include "Game/Hall/Services/HallServices.h"
#include "Game/Platform/Network/NetMessage.h"
#include "Game/Platform/TestSupport/PreferencesDouble.h"
#include "UI/Controls/Button.h"

namespace Landlord
{
namespace
{
constexpr int32_t kBarRoomFirstUser = 500;
constexpr int32_t kBarRoomTable = 3;
constexpr int32_t kBarRoomOwnChair = 1;
// The own user is 501. Users are numbered by chair, so chairs 0 to 2 hold 500, 501 and 502.
constexpr int32_t kBarRoomOwnUser = kBarRoomFirstUser + kBarRoomOwnChair;

// These are globals because the installed calls are plain function pointers, which cannot capture
// the fixture.
int32_t g_BarRoomPlatform = 8;
int32_t g_BarRoomRestarts = 0;

// Builds a seated room and a bar with the child names the bar searches for, then feeds it events
// as the bus would. The platform, the hall restart and the message box are replaced, so tests can
// choose the first and observe the other two.
class RoomInfoBarTest : public Testing::LandlordSceneTest
{
protected:
    RoomInfoBarTest()
    {
        // Globals outlive a fixture, so each test sets them back before it starts.
        g_BarRoomPlatform = 8;
        g_BarRoomRestarts = 0;
        sr::RegisterInternalCall("KolviEngine.Application::get_platform", +[] { return g_BarRoomPlatform; });
        GameHall::HallInterface::InstallLive({+[] { ++g_BarRoomRestarts; }, nullptr});
        GameCore::ContentEnvironment environment = GameCore::ContentEnvironment::Current();
        environment.showMessage = [this](const std::string& text, std::function<void()> ok, std::function<void()> cancel) {
            messages.push_back(text);
            confirm = std::move(ok);
            EXPECT_FALSE(cancel) << "no cancel action";
        };
        // Install hands back the environment it replaces; the destructor needs it to undo the
        // change.
        m_Previous = GameCore::ContentEnvironment::Install(std::move(environment));
    }
    ~RoomInfoBarTest() override
    {
        // The installed message box captures this fixture, so it must be gone before the fixture
        // is.
        GameCore::ContentEnvironment::Install(std::move(m_Previous));
        GameHall::HallInterface::InstallLive({});
    }
    // Three players at the table, the own one at chair 1, in a room that is private or not; the
    // bar woken and started.
    void Enter(bool privateRoom = true)
    {
        room = std::make_unique<Testing::SeatedRoom>(kBarRoomFirstUser, kBarRoomTable, kBarRoomOwnChair);
        GameCore::RoomRecord record{};
        record.chairCount = 3;
        record.tableCount = 10;
        record.privateFlag = privateRoom ? 1 : 0;
        // The private flag travels in the room record; the controller's IsPrivateRoom is what the
        // bar asks later.
        room->connection->Room = GameCore::RoomInfo::FromRecord(record);
        // The seat notices give the chairs their players and names.
        for (int32_t chair = 0; chair < 3; ++chair)
            GameController::Instance()->OnUserSat(kBarRoomFirstUser + chair, kBarRoomTable, chair, 0);
        KolviEngine::GameObject* canvas = NewRectObject("Canvas", nullptr);
        object = NewRectObject("RoomInfoBar", canvas);
        NewGraphic<KolviEngine::UI::Text>(RoomInfoBar::kRoomNumberText, object);
        NewGraphic<KolviEngine::UI::Text>(RoomInfoBar::kRoundText, object);
        KolviEngine::GameObject* dissolve = NewRectObject(RoomInfoBar::kDissolveButton, object);
        dissolve->AddComponent<KolviEngine::UI::Button>();
        // The name "Label" is of no account to the bar, which takes the button's first child.
        NewGraphic<KolviEngine::UI::Text>("Label", dissolve);
        // Both buttons start inactive, so a visible one proves that the bar has switched it on.
        dissolve->SetActive(false);
        KolviEngine::GameObject* invite = NewRectObject(RoomInfoBar::kInviteButton, object);
        invite->AddComponent<KolviEngine::UI::Button>();
        invite->SetActive(false);
        KolviEngine::GameObject* votes = NewRectObject(RoomInfoBar::kVotePanel, object);
        KolviEngine::GameObject* row = NewRectObject(DissolveVotePanel::kRowTemplate, votes);
        NewGraphic<KolviEngine::UI::Text>(DissolveVoteRow::kNameText, row);
        NewGraphic<KolviEngine::UI::Text>(DissolveVoteRow::kStateText, row);
        // The template carries the row component so that its copies have it too. This is also why
        // the template must be told apart from real rows by identity.
        row->AddComponent<DissolveVoteRow>();
        bar = Add<RoomInfoBar>(object);
        // One frame lets the bar's Start run, which binds the controls and subscribes the
        // listeners.
        RunFrames(1);
        // Seating the players queued notices before the bar existed. Delivering them only now lets
        // the bar hear them, and leaves the queue empty for the test.
        DeliverPosted();
    }
    void RoomInformation(int32_t owner, const std::u16string& number, int32_t rounds)
    {
        const sr::Ref<GameHall::RoomNoticeTextEvent> event = sr::New<GameHall::RoomNoticeTextEvent>();
        // The order matters: OnRoomInformation reads the owner from the first value and the total
        // rounds from the second.
        event->Values = {owner, rounds};
        event->Text = sr::String::New(number);
        Deliver(event);
    }
    // What the core posts itself (the played rounds, the seat notices) reaches the bar.
    void DeliverPosted()
    {
        // Loops until the queue is empty, so that events posted by a handler during an update are
        // delivered too.
        while (bus->QueuedCount() > 0)
            bus->Update();
    }
    // A seat notice after the ready flags changed: the bar looks at the flags again.
    void RefreshSeatsOfBar()
    {
        const sr::Ref<GameCore::UserSatEvent> sat = sr::New<GameCore::UserSatEvent>();
        // The notice repeats a seat already taken by user 500 on chair 0. Its content is not read
        // by the bar, which only uses it as a cue to refresh the invite.
        sat->Set(kBarRoomFirstUser, kBarRoomTable, 0, 0);
        Deliver(sat);
    }
    void DissolveResult(bool passed)
    {
        const sr::Ref<GameHall::RoomNoticePairEvent> event = sr::New<GameHall::RoomNoticePairEvent>();
        event->Flag = passed;
        // The bar reads only the flag of this event; the two values are filler.
        event->Values = {0, 0};
        Deliver(event);
    }
    void DissolveRequest(int32_t userId)
    {
        const sr::Ref<GameHall::RoomNoticeValueEvent> event = sr::New<GameHall::RoomNoticeValueEvent>();
        event->Values = {userId};
        Deliver(event);
    }
    void DissolveVote(int32_t userId, bool agree)
    {
        const sr::Ref<GameHall::RoomNoticeStateEvent> event = sr::New<GameHall::RoomNoticeStateEvent>();
        event->Values = {userId};
        event->Flag = agree;
        Deliver(event);
    }
    // A missing text control reads as "(none)", which keeps it distinct from a control showing an
    // empty text.
    static std::string TextOf(KolviEngine::UI::Text* text) { return text ? GameCore::Utf8(text->get_text().Get()) : "(none)"; }
    // Looks at the button's own active flag, the one the bar sets, whatever the state of its
    // parents.
    bool Shown(KolviEngine::UI::Button* button) const { return button && button->get_gameObject()->get_activeSelf(); }
    // Lists the rows as "name:state" in child order, which is chair order. The template is
    // skipped, as it has the same component but stands for no voter.
    std::vector<std::string> VoteRows()
    {
        std::vector<std::string> rows;
        KolviEngine::Transform* panel = bar->VotePanel->get_transform().Get();
        for (int32_t i = 0; i < panel->get_childCount(); ++i)
            if (const sr::Ref<DissolveVoteRow> row = panel->GetChild(i)->GetComponent<DissolveVoteRow>();
                row && row->get_gameObject().Get() != bar->VotePanel->RowTemplate.Get())
                rows.push_back(TextOf(row->NameText.Get()) + ":" + TextOf(row->StateText.Get()));
        return rows;
    }
    // One axis is enough, because the panel sets all three to the same value, 0 or 1.
    float VotePanelScale() { return bar->VotePanel->get_transform()->get_localScale().x; }

    std::unique_ptr<Testing::SeatedRoom> room;
    KolviEngine::GameObject* object = nullptr;
    sr::Ref<RoomInfoBar> bar;
    std::vector<std::string> messages;
    std::function<void()> confirm;

private:
    GamePlatform::PreferencesDouble m_Preferences;
    GameCore::ContentEnvironment m_Previous;
};

TEST_F(RoomInfoBarTest, TheRoundCounterCountsFromTheRoundsLeftAndStaysAtTheLastOnceNoneAreLeft)
{
    Enter();
    RoomInformation(kBarRoomFirstUser, u"654321", 8);
    EXPECT_EQ(TextOf(bar->RoomNumberText.Get()), RoomInfoBar::RoomNumberWording("654321"));
    EXPECT_EQ(GameCore::Utf8(GameController::Instance()->get_RoomCode().Get()), "654321");
    // With 8 rounds the current one is 8 - left + 1: 8 left gives 1, 5 left gives 4 and 1 left
    // gives 8. None left would give 9, so the last step checks that it stays at 8.
    const struct
    {
        int32_t left;
        int32_t current;
    } steps[] = {{8, 1}, {5, 4}, {1, 8}, {0, 8}};
    for (const auto& step : steps)
    {
        // The setter takes the rounds left, as the server counts them down. The text changes only
        // once the posted event is delivered.
        GameController::Instance()->SetPlayedRounds(step.left);
        DeliverPosted();
        EXPECT_EQ(TextOf(bar->RoundText.Get()), RoomInfoBar::RoundWording(step.current, 8)) << step.left << " left";
    }
}

TEST_F(RoomInfoBarTest, TheInviteShowsOnlyOnAPhoneWithAFreeChairAndNotEveryoneReady)
{
    const struct
    {
        const char* name;
        int32_t platform;
        bool privateRoom;
        bool chairFree;
        bool allReady;
        // The first case meets every condition; each later one breaks exactly one of them, so a
        // failure points at the condition named.
        bool shown;
    } cases[] = {
        {"a phone, a free chair", 8, true, true, false, true},
        {"the editor", 7, true, true, false, false},
        {"the editor's other code", 0, true, true, false, false},
        {"the Windows player", 2, true, true, false, false},
        {"a full table", 8, true, false, false, false},
        {"every chair ready", 8, true, true, true, false},
        {"no private room", 8, false, true, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Enter(c.privateRoom);
        g_BarRoomPlatform = c.platform;
        const sr::Ref<GameController> controller = GameController::Instance();
        // Frees chair 2 or seats its user again. The other two chairs stay taken, so this chair
        // alone decides whether the table is full.
        if (c.chairFree)
            controller->OnUserStood(kBarRoomFirstUser + 2, kBarRoomTable, 2, 0);
        else
            controller->OnUserSat(kBarRoomFirstUser + 2, kBarRoomTable, 2, 0);
        // The flags alone: a stand-up clears its chair's ready flag, set here after it.
        if (c.allReady)
            for (int32_t chair = 0; chair < 3; ++chair)
                controller->OnReadyChanged(kBarRoomTable, chair, true);
        // The bar has no listener for ready flags, so a seat notice is needed to make it read them
        // again.
        RefreshSeatsOfBar();
        DeliverPosted();
        EXPECT_EQ(Shown(bar->InviteButton.Get()), c.shown);
        // The next pass enters a room anew, so this one is taken down and the controller leaves
        // its game first.
        room.reset();
        GameController::Instance()->Exit();
    }
}

TEST_F(RoomInfoBarTest, ANonOwnerGetsTheDissolveButtonOnlyOnceTheHandRunsAndTheOwnerAtOnce)
{
    Enter();
    // The owner is user 500 while the own user is 501, so the button must stay hidden until a hand
    // starts.
    RoomInformation(kBarRoomFirstUser, u"111", 8);
    EXPECT_FALSE(Shown(bar->DissolveButton.Get())) << "before the game, not the owner";
    Deliver(sr::New<HandStartEvent>());
    EXPECT_TRUE(Shown(bar->DissolveButton.Get()));
    EXPECT_EQ(TextOf(bar->DissolveLabel.Get()), RoomInfoBar::kPlayingDissolveText);
    EXPECT_FALSE(Shown(bar->InviteButton.Get()));
    // The result event takes back what the start event gave: a non-owner loses the button again.
    Deliver(sr::New<HandResultEvent>());
    EXPECT_FALSE(Shown(bar->DissolveButton.Get())) << "the game's end: back to the owner's button";

    // Naming the own user as owner in a fresh notice switches the button on at once, with no hand
    // event needed.
    RoomInformation(kBarRoomOwnUser, u"111", 8);
    EXPECT_TRUE(Shown(bar->DissolveButton.Get()));
    EXPECT_EQ(TextOf(bar->DissolveLabel.Get()), RoomInfoBar::kOwnerDissolveText);
    // For the owner the same result event leaves the button on and keeps the owner's wording.
    Deliver(sr::New<HandResultEvent>());
    EXPECT_TRUE(Shown(bar->DissolveButton.Get()));
    EXPECT_EQ(TextOf(bar->DissolveLabel.Get()), RoomInfoBar::kOwnerDissolveText);
}

TEST_F(RoomInfoBarTest, DissolveSendsTheTableRequestWithTheTableAndTheOwnUserId)
{
    Enter();
    RoomInformation(kBarRoomOwnUser, u"111", 8);
    // Goes through the button's click event and not the method, so the binding made in
    // BindControls is covered as well. The expected pair is table 3 and user 501.
    bar->DissolveButton->get_onClick()->Invoke();
    EXPECT_EQ(room->connection->TableRequestsWithId, (std::vector<std::pair<int32_t, int32_t>>{{kBarRoomTable, kBarRoomOwnUser}}));
}

TEST_F(RoomInfoBarTest, APassedDissolveWithRoundsLeftAsksToReturnToTheHallWithNoneOnlyLogsARefusedOneTips)
{
    Enter();
    RoomInformation(kBarRoomOwnUser, u"111", 8);
    // Three rounds are left, which is above 0, so the passed result must open the box.
    GameController::Instance()->SetPlayedRounds(3);
    DeliverPosted();
    DissolveResult(true);
    ASSERT_EQ(messages, (std::vector<std::string>{RoomInfoBar::kDissolvedText}));
    // Showing the box alone must not leave the room; the restart waits for the confirm.
    EXPECT_EQ(g_BarRoomRestarts, 0);
    confirm();
    EXPECT_EQ(g_BarRoomRestarts, 1) << "the box's confirm restarts the hall";

    // The recorder starts only here, so the line logged for the first result is not counted.
    GamePlatform::LogRecorder log;
    GameController::Instance()->SetPlayedRounds(0);
    DeliverPosted();
    DissolveResult(true);
    EXPECT_EQ(messages.size(), 1u) << "no rounds left: no box";
    EXPECT_EQ(log.CountContaining("dissolved with 0 rounds left"), 1u);

    // The tips are counted as a difference, since the counter is shared and may not start at 0.
    const int32_t shown = GameHall::TipPanel::ShownCount();
    DissolveResult(false);
    EXPECT_EQ(GameHall::TipPanel::ShownCount(), shown + 1);
    EXPECT_EQ(GameHall::TipPanel::Current().text, RoomInfoBar::kRefusedText);
    EXPECT_FLOAT_EQ(GameHall::TipPanel::Current().seconds, RoomInfoBar::kTipSeconds);
    EXPECT_EQ(messages.size(), 1u);
}

TEST_F(RoomInfoBarTest, ADissolveRequestListsTheTwoOtherPlayersAndEachVoteSetsItsRowsAnswer)
{
    Enter();
    EXPECT_FLOAT_EQ(VotePanelScale(), 0) << "hidden until a vote";
    // User 500 on chair 0 asks, so the rows are those of chairs 1 and 2.
    DissolveRequest(kBarRoomFirstUser);
    EXPECT_FLOAT_EQ(VotePanelScale(), 1);
    EXPECT_EQ(VoteRows(), (std::vector<std::string>{std::string("Player1:") + DissolveVoteRow::kWaitingText,
                                                    std::string("Player2:") + DissolveVoteRow::kWaitingText}));
    // The votes arrive in reverse chair order to show that each finds its row by user id and that
    // the rows keep their places.
    bar->VotePanel->SetVote(kBarRoomFirstUser + 2, false);
    bar->VotePanel->SetVote(kBarRoomFirstUser + 1, true);
    EXPECT_EQ(VoteRows(), (std::vector<std::string>{std::string("Player1:") + DissolveVoteRow::kAgreeText,
                                                    std::string("Player2:") + DissolveVoteRow::kRefuseText}));
    GamePlatform::LogRecorder log;
    bar->VotePanel->SetVote(kBarRoomFirstUser, true);
    EXPECT_EQ(log.CountContaining("who has no row"), 1u) << "the requester has no row";

    // A second request starts afresh; the result clears the panel.
    DissolveRequest(kBarRoomFirstUser + 2);
    EXPECT_EQ(VoteRows(), (std::vector<std::string>{std::string("Player0:") + DissolveVoteRow::kWaitingText,
                                                    std::string("Player1:") + DissolveVoteRow::kWaitingText}));
    DissolveResult(false);
    EXPECT_FLOAT_EQ(VotePanelScale(), 0);
    EXPECT_TRUE(VoteRows().empty());
}

TEST_F(RoomInfoBarTest, TheRoomsStateNoticeIsAVoteOnlyWhileAVoteIsOpen)
{
    Enter();
    GamePlatform::LogRecorder log;
    // No vote open: the notice answers some other request and the bar leaves it alone.
    DissolveVote(kBarRoomFirstUser + 2, true);
    EXPECT_FLOAT_EQ(VotePanelScale(), 0);
    EXPECT_TRUE(VoteRows().empty());
    // No log line means the notice was dropped at the row count and never reached SetVote.
    EXPECT_EQ(log.CountContaining("who has no row"), 0u);

    DissolveRequest(kBarRoomFirstUser);
    // The same user and kind of notice as before is now taken as a vote, because the request has
    // created rows.
    DissolveVote(kBarRoomFirstUser + 2, false);
    EXPECT_EQ(VoteRows(), (std::vector<std::string>{std::string("Player1:") + DissolveVoteRow::kWaitingText,
                                                    std::string("Player2:") + DissolveVoteRow::kRefuseText}));
    DissolveVote(kBarRoomFirstUser + 1, true);
    EXPECT_EQ(VoteRows(), (std::vector<std::string>{std::string("Player1:") + DissolveVoteRow::kAgreeText,
                                                    std::string("Player2:") + DissolveVoteRow::kRefuseText}));
    // The panel has rows, so this vote gets past the count and is then logged, as the requester
    // has no row of his own.
    DissolveVote(kBarRoomFirstUser, true);
    EXPECT_EQ(log.CountContaining("who has no row"), 1u) << "the requester has no row";

    // The result closes the vote; a later notice is no vote again.
    DissolveResult(false);
    DissolveVote(kBarRoomFirstUser + 1, false);
    EXPECT_TRUE(VoteRows().empty());
    // The count stays at 1: after the result the notice is dropped without a line, as before the
    // first request.
    EXPECT_EQ(log.CountContaining("who has no row"), 1u);
}

TEST_F(RoomInfoBarTest, ADestroyedBarTakesItsVoteListenerOffTheBus)
{
    Enter();
    // Holding a reference keeps the script object usable after its engine object is destroyed, so
    // an equal callback can be built from it below.
    const sr::Ref<RoomInfoBar> gone = bar;
    const sr::Ref<sr::Object> key = GameCore::EventKey(GameCore::EventId::LandlordFlag);
    // Destroys the object at once and not at the end of the frame, so OnDestroy has already run
    // when the bus is asked.
    KolviEngine::Object::DestroyImmediate(object);
    // None is left to remove.
    EXPECT_FALSE(bus->RemoveListener(key.Get(), GameCore::EventCallback::Bind<&RoomInfoBar::OnDissolveVote>(gone.Get()).Get()));
}

TEST_F(RoomInfoBarTest, ARoomNumberFillingItsWholeFieldIsShownWithinTheFieldsBytes)
{
    Enter();
    // The room's notice text field of 20 bytes with no terminator, decoded as the room client does.
    std::array<int8_t, 20> field{};
    for (size_t i = 0; i < field.size(); ++i)
        field[i] = int8_t('A' + i);
    // The decoder has to stop at the field's length on its own; a text running past it would
    // differ from the 20 letters expected below.
    RoomInformation(kBarRoomFirstUser, GamePlatform::MessageSerializer::BytesToString(field), 8);
    EXPECT_EQ(TextOf(bar->RoomNumberText.Get()), RoomInfoBar::RoomNumberWording("ABCDEFGHIJKLMNOPQRST"));
}
} // namespace
} // namespace Landlord
