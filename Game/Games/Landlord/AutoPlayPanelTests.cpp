// The auto-play marks and the leave dialog in the running engine over a connection that keeps the
// requests: another seat's mark, the own mark with its cancel button, the low-card warning, a
// pass, a game end by the room's rules, the restored scenes; the dialog's show, leave and close.
#include <gtest/gtest.h>

#include "Game/Core/Events/EventId.h"
#include "Game/Games/Landlord/AutoPlayPanel.h"
#include "Game/Games/Landlord/TableNotices.h"
#include "Game/Games/Landlord/Testing/LandlordSceneTest.h"
#include "Game/Games/Landlord/Testing/SentRequests.h"
#include "UI/Controls/Button.h"

namespace Landlord
{
namespace
{
// No chair equals its view seat with this choice: 0 is seat 1, 1 is seat 2 and 2 is seat 0, so
// code that mixes up the two fails the tests.
constexpr int32_t kAutoOwnChair = 1;
using Requests = std::vector<std::pair<int32_t, std::vector<uint8_t>>>;

// The tests post a notice as the relay would, then read the marks through Shown and the requests
// through the connection, so the path through NotifyCenter is covered too.
class AutoPlayPanelTest : public Testing::LandlordSceneTest
{
protected:
    AutoPlayPanelTest()
    {
        SeatOwn(kAutoOwnChair);
        GameHall::GameSession::get_Instance()->set_Connection(connection);
        GameController::Instance()->Attach();
        KolviEngine::GameObject* object = NewObject("AutoPlay");
        // The children are made before the panel is added because BindChildren looks them up by
        // name. They start hidden, so a mark seen later was switched on by the panel.
        for (const char* name : AutoPlayPanel::kAutoMarks)
            Child(object, name)->SetActive(false);
        for (const char* name : AutoPlayPanel::kWarnMarks)
            Child(object, name)->SetActive(false);
        KolviEngine::GameObject* cancel = Child(object, AutoPlayPanel::kCancel);
        // The panel binds its cancel handler to this child's click, so the Button has to be there
        // before the panel is added.
        cancel->AddComponent<KolviEngine::UI::Button>();
        cancel->SetActive(false);
        panel = Add<AutoPlayPanel>(object);
        RunFrames(1);
        NotifyCenter::RegisterPanel(panel.Get());
    }
    // The session is a singleton that outlives the fixture, so the recording connection is taken
    // out again for the next test.
    ~AutoPlayPanelTest() override { GameHall::GameSession::get_Instance()->set_Connection(nullptr); }
    // A null mark counts as hidden, so a child that was not bound fails the tests that expect it
    // shown.
    static bool Active(KolviEngine::Transform* t) { return t && t->get_gameObject()->get_activeSelf(); }
    // The six marks (own, seat 0, seat 1 auto; own, seat 0, seat 1 warning) and the cancel button.
    std::vector<bool> Shown() const
    {
        return {Active(panel->OwnAutoMark.Get()),  Active(panel->Seat0AutoMark.Get()), Active(panel->Seat1AutoMark.Get()),
                Active(panel->OwnWarnMark.Get()),  Active(panel->Seat0WarnMark.Get()), Active(panel->Seat1WarnMark.Get()),
                panel->CancelAutoButton->get_activeSelf()};
    }
    static void Post91(int32_t chair, uint8_t state)
    {
        NotifyCenter::Post(Notice::AutoPlayChanged, RecordNotice::Of(LandlordRecord91{uint8_t(chair), state}).Get());
    }
    static void PostPlayed(int32_t chair, uint8_t count)
    {
        // The panel looks only at Chair and Count, so the cards are mere filler: a count of 3
        // gives 0x03, 0x04 and 0x05, and a count of 0 is a pass.
        PlayInfo play{};
        play.Chair = uint8_t(chair);
        play.Count = count;
        for (uint8_t i = 0; i < count; ++i)
            play.Cards[i] = uint8_t(0x03 + i);
        NotifyCenter::Post(Notice::PlayRelayD, RecordNotice::Of(play).Get());
    }

    CardLogic& logic = CardLogic::get_Instance();
    sr::Ref<Testing::SentRequests> connection = sr::New<Testing::SentRequests>();
    sr::Ref<AutoPlayPanel> panel;
};

// Own chair 1: chair 2 is view seat 0, chair 0 view seat 1.
TEST_F(AutoPlayPanelTest, AnotherChairsStateShowsItsSeatsMarkAndLeavesTheOwnFlag)
{
    Post91(2, 1);
    EXPECT_EQ(Shown(), (std::vector<bool>{false, true, false, false, false, false, false}));
    EXPECT_FALSE(logic.MyAutoPlay);
    EXPECT_EQ(logic.AutoPlayFlags[2], 1);
    Post91(0, 1);
    // Switching chair 2 off must leave the mark of chair 0 on, although each notice redraws all
    // three seats.
    Post91(2, 0);
    EXPECT_EQ(Shown(), (std::vector<bool>{false, false, true, false, false, false, false}));
    // Notices about other chairs are only shown; none of them may cause a request to the server.
    EXPECT_TRUE(connection->Sent.empty());
}

TEST_F(AutoPlayPanelTest, TheOwnStateShowsTheMarkAndCancelWhosePressSendsAndHidesOnlyTheButton)
{
    Post91(kAutoOwnChair, 1);
    EXPECT_TRUE(logic.MyAutoPlay);
    EXPECT_EQ(Shown(), (std::vector<bool>{true, false, false, false, false, false, true}));
    // The press goes through the button's click event, so the binding made in BindChildren is
    // tested along with CancelAutoPlay.
    panel->CancelAutoButton->GetComponent<KolviEngine::UI::Button>()->get_onClick()->Invoke();
    EXPECT_EQ(connection->Sent, (Requests{{91, {uint8_t(kAutoOwnChair), 0}}}));
    EXPECT_EQ(Shown(), (std::vector<bool>{true, false, false, false, false, false, false})) << "the mark waits for the server";
    // The own flag also waits for the server: it is still set after the press and falls with the
    // 91 below.
    EXPECT_TRUE(logic.MyAutoPlay);
    Post91(kAutoOwnChair, 0);
    EXPECT_FALSE(logic.MyAutoPlay);
    EXPECT_EQ(Shown(), (std::vector<bool>(7, false)));
}

// The warning follows the chair's count in the table state after a hand; a pass changes nothing.
TEST_F(AutoPlayPanelTest, AHandLeavingOneOrTwoCardsShowsItsSeatsWarningAndAPassLeavesIt)
{
    struct Case
    {
        int32_t chair;
        uint8_t left, played;
        std::vector<bool> shown;
    };
    // The rows run in order on one panel and build on each other, so each expects the warnings
    // left by the rows before it. In the pass row the count is 0, which would hide seat 0's
    // warning if a pass were treated as a hand.
    const Case cases[] = {
        {2, 2, 3, {false, false, false, false, true, false, false}},
        {0, 1, 1, {false, false, false, false, true, true, false}},
        {kAutoOwnChair, 3, 2, {false, false, false, false, true, true, false}},
        {2, 0, 0, {false, false, false, false, true, true, false}}, // a pass
        {0, 5, 1, {false, false, false, false, true, false, false}},
        {kAutoOwnChair, 2, 4, {false, false, false, true, true, false, false}},
    };
    for (const Case& c : cases)
    {
        // The panel reads the count when the notice arrives, so it has to be set before the hand
        // is posted.
        logic.CardCounts[size_t(c.chair)] = c.left;
        PostPlayed(c.chair, c.played);
        EXPECT_EQ(Shown(), c.shown) << "chair " << c.chair << " left with " << int(c.left);
    }
}

TEST_F(AutoPlayPanelTest, AGameEndHidesEveryMarkUnlessTheRoomsRulesKeepThem)
{
    // The rounds share one panel. The first ends with everything hidden, so the notices below have
    // to light all seven again before the next game end.
    for (const int32_t rules : {0, 0x800000, 0x100000})
    {
        for (int32_t chair = 0; chair < 3; ++chair)
        {
            // Over the three chairs these calls light the three auto marks, the cancel button and,
            // with one card left each, the three warnings.
            Post91(chair, 1);
            logic.CardCounts[size_t(chair)] = 1;
            PostPlayed(chair, 1);
        }
        ASSERT_EQ(Shown(), std::vector<bool>(7, true));
        logic.RuleWord = rules;
        // The third round uses the other game end, so both notices are covered; each of the two
        // bits is tried alone.
        NotifyCenter::Post(rules == 0x100000 ? Notice::HandResult2Shown : Notice::HandResultShown);
        EXPECT_EQ(Shown(), std::vector<bool>(7, rules != 0)) << "rules " << rules;
    }
}

// A restored scene's bytes are the table state's already: the marks show them for every chair.
TEST_F(AutoPlayPanelTest, ARestoredSceneShowsTheTableStatesMarks)
{
    // The flags are written directly, without a 91, so only the scene notice can bring the marks
    // up. Chairs 0 and 1 are set: seat 1's mark, the own mark and the cancel button show.
    logic.AutoPlayFlags = {1, 1, 0};
    NotifyCenter::Post(Notice::PlaySceneRules);
    EXPECT_EQ(Shown(), (std::vector<bool>{true, false, true, false, false, false, true}));
    // The second scene must also switch off what the first one lit, the cancel button included.
    logic.AutoPlayFlags = {0, 0, 1};
    NotifyCenter::Post(Notice::CallSceneRules);
    EXPECT_EQ(Shown(), (std::vector<bool>{false, true, false, false, false, false, false}));
}

class LeaveConfirmPanelTest : public Testing::LandlordSceneTest
{
protected:
    LeaveConfirmPanelTest()
    {
        object = NewObject("Leave");
        for (const char* name : {LeaveConfirmPanel::kLeave, LeaveConfirmPanel::kClose})
            Child(object, name)->AddComponent<KolviEngine::UI::Button>();
        // The dialog starts hidden, as only its notice may open it.
        object->SetActive(false);
        panel = Add<LeaveConfirmPanel>(object);
        NotifyCenter::RegisterPanel(panel.Get());
        // The test counts the leave event itself, so it needs no table that could be left.
        bus->AddPersistentListener(GameCore::EventKey(GameCore::EventId::LeaveGame).Get(), count.Get());
    }
    void Click(KolviEngine::GameObject* button) { button->GetComponent<KolviEngine::UI::Button>()->get_onClick()->Invoke(); }
    int32_t Leaves()
    {
        // Events wait in the bus until it is updated, so the queue is drained before the count is
        // read. The count runs on from the start of the test and is not reset.
        while (bus->QueuedCount() > 0)
            bus->Update();
        return leaves;
    }

    KolviEngine::GameObject* object = nullptr;
    sr::Ref<LeaveConfirmPanel> panel;
    int32_t leaves = 0;
    sr::Ref<GameCore::EventCallback> count = GameCore::EventCallback::FromLambda([this](sr::Ref<GameCore::GameEvent>) { ++leaves; });
};

TEST_F(LeaveConfirmPanelTest, TheDialogOpensOnItsNoticeAndEitherButtonClosesItOnlyLeaveLeaves)
{
    NotifyCenter::Post(LeaveConfirmPanel::kShowConfirm);
    ASSERT_TRUE(object->get_activeSelf());
    Click(panel->DialogCloseButton.Get());
    // The dialog has to be closed right after the click, before the bus is updated.
    EXPECT_FALSE(object->get_activeSelf());
    EXPECT_EQ(Leaves(), 0);
    NotifyCenter::Post(LeaveConfirmPanel::kShowConfirm);
    Click(panel->ConfirmLeaveButton.Get());
    EXPECT_FALSE(object->get_activeSelf());
    // The total is 1 after both rounds, so the close button added nothing and the leave button
    // posted once.
    EXPECT_EQ(Leaves(), 1);
}
} // namespace
} // namespace Landlord
