// The show-hand question in the running engine over a connection that keeps the requests: an
// asked question runs the three clocks and shows the buttons, a question already answered does
// not; only the local clock's end answers no, once; each chair's answer is kept, marked and
// spoken and stops its clock; the buttons answer; an answer for a chair beyond the table is a line.
#include <gtest/gtest.h>

#include "Game/Games/Landlord/ShowHandPanel.h"
#include "Game/Games/Landlord/TableNotices.h"
#include "Game/Games/Landlord/Testing/LandlordSceneTest.h"
#include "Game/Games/Landlord/Testing/SentRequests.h"
#include "UI/Controls/Button.h"

namespace Landlord
{
namespace
{
using Testing::g_Heard;
// With chair 1 as the local one, no chair's number equals its view seat, so mixing up the two
// shows in the tests.
constexpr int32_t kShowHandOwnChair = 1;

// Builds the panel's children under the names the panel looks for, and plays the server's part by
// posting the notices itself. Whatever the panel sends ends up in the connection.
class ShowHandPanelTest : public Testing::LandlordSceneTest
{
protected:
    ShowHandPanelTest()
    {
        SeatOwn(kShowHandOwnChair);
        GameHall::GameSession::get_Instance()->set_Connection(connection);
        GameController::Instance()->Attach();
        // Two seconds leave room for one check before the clocks run out and one after.
        logic.DecisionSeconds = 2;
        KolviEngine::GameObject* object = NewObject("ShowHand");
        for (const char* name : ShowHandPanel::kClocks)
        {
            KolviEngine::GameObject* clock = Child(object, name);
            for (const char* part : {ClockPanel::kLabelChild, ClockPanel::kFillChild, ClockPanel::kTensChild, ClockPanel::kUnitsChild})
                Child(clock, part);
            clock->AddComponent<ClockPanel>();
            // Clocks, marks and the button holder all start hidden, so a test that finds one shown
            // knows that the panel did it.
            clock->SetActive(false);
        }
        for (const char* name : ShowHandPanel::kMarks)
            NewGraphic<KolviEngine::UI::Image>(name, object)->get_gameObject()->SetActive(false);
        KolviEngine::GameObject* buttons = Child(object, ShowHandPanel::kButtons);
        for (const char* name : {ShowHandPanel::kYes, ShowHandPanel::kNo})
            Child(buttons, name)->AddComponent<KolviEngine::UI::Button>();
        buttons->SetActive(false);
        // Added after all the children, because Awake binds them by name.
        panel = Add<ShowHandPanel>(object);
        RunFrames(1);
        NotifyCenter::RegisterPanel(panel.Get());
        // The probe's entries in g_Heard read "Multiplier:MultiplierChanged".
        NewProbe("Multiplier", "Multiplier", {std::string(Notice::MultiplierChanged)});
    }
    // The session outlives the fixture, so the connection is taken out before later tests can send
    // through it.
    ~ShowHandPanelTest() override { GameHall::GameSession::get_Instance()->set_Connection(nullptr); }
    // Always asks the local chair; value 0 opens the question and a value above 0 says it is
    // already answered.
    void Ask(int32_t value) { NotifyCenter::Post(Notice::ShowHandAsk, RecordNotice::Of(LandlordMsg68{uint8_t(kShowHandOwnChair), value}).Get()); }
    void Answered(int32_t chair, int32_t value)
    {
        NotifyCenter::Post(Notice::ShowHandAnswered, RecordNotice::Of(LandlordMsg68{uint8_t(chair), value}).Get());
    }
    // Hands over the requests and empties the list, so each look sees just the newer ones.
    std::vector<std::pair<int32_t, std::vector<uint8_t>>> Requests() { return std::exchange(connection->Sent, {}); }
    static std::vector<std::pair<int32_t, std::vector<uint8_t>>> AnswerSent(uint8_t value)
    {
        // Request 68 carries the chair in one byte and the value in four, lowest byte first: a yes
        // from chair 1 is {1, 1, 0, 0, 0}.
        return {{68, {uint8_t(kShowHandOwnChair), value, 0, 0, 0}}};
    }
    // Looks at the holder, since that is what the panel shows and hides, not the buttons in it.
    bool ButtonsShown() const { return panel->YesButton->get_transform()->get_parent()->get_gameObject()->get_activeSelf(); }
    std::array<ClockPanel*, 3> Clocks() const { return {panel->OwnClock.Get(), panel->Seat0Clock.Get(), panel->Seat1Clock.Get()}; }

    // The same object the panel reads, so values set here take effect in the panel.
    CardLogic& logic = CardLogic::get_Instance();
    // Created with the members, so it exists when the constructor's body hands it to the session.
    sr::Ref<Testing::SentRequests> connection = sr::New<Testing::SentRequests>();
    sr::Ref<ShowHandPanel> panel;
};

TEST_F(ShowHandPanelTest, AnOpenQuestionRunsTheThreeClocksAndShowsTheButtonsAnAnsweredOneNothing)
{
    struct Case
    {
        int32_t value;
        bool asked;
    };
    // The answered questions come first: the open one leaves clocks and buttons showing, and
    // nothing here would hide them for a later case.
    for (const Case c : {Case{1, false}, Case{3, false}, Case{0, true}})
    {
        Ask(c.value);
        for (ClockPanel* clock : Clocks())
            EXPECT_EQ(clock->get_gameObject()->get_activeSelf(), c.asked) << c.value;
        EXPECT_EQ(ButtonsShown(), c.asked) << c.value;
    }
    // Only the local clock carries a chair; the -1 of the others keeps their end from being taken
    // for an answer.
    EXPECT_EQ(panel->OwnClock->get_Chair(), kShowHandOwnChair);
    EXPECT_EQ(panel->Seat0Clock->get_Chair(), -1);
    EXPECT_EQ(panel->Seat1Clock->get_Chair(), -1);
    // The units digit of the two seconds to decide.
    EXPECT_EQ(panel->OwnClock->ShownUnits, 2);
}

TEST_F(ShowHandPanelTest, OnlyTheLocalClocksEndAnswersNoAndOnce)
{
    Ask(0);
    RunFrames(150, 0.01); // 1.5 s
    EXPECT_TRUE(Requests().empty());
    RunFrames(100, 0.01); // 2.5 s: all three clocks ran out
    // Three clocks ended but a single request went out, the local chair's no.
    EXPECT_EQ(Requests(), AnswerSent(0));
    for (ClockPanel* clock : Clocks())
        EXPECT_FALSE(clock->get_gameObject()->get_activeSelf());
    // Two more seconds, a whole further countdown, must not bring a second answer.
    RunFrames(200, 0.01);
    EXPECT_TRUE(Requests().empty());
}

TEST_F(ShowHandPanelTest, EachChairsAnswerIsKeptMarkedSpokenAndStopsItsClock)
{
    // The own chair 1 sits at view seat 2, chair 2 at 0, chair 0 at 1.
    struct Case
    {
        int32_t chair, value, seat;
        uint8_t sex;
        const char* voice;
    };
    // Sex 1 speaks with the "man" clips and 0 with the "woman" ones. The own chair comes last,
    // because its answer hides the buttons that the earlier cases still expect to see.
    const Case cases[] = {
        {2, 1, 0, 1, "Landlord/Sounds/man_show_yes"},
        {0, 0, 1, 0, "Landlord/Sounds/woman_show_no"},
        {kShowHandOwnChair, 1, 2, 0, "Landlord/Sounds/woman_show_yes"},
    };
    Ask(0);
    // Ordered by view seat 0, 1, 2 so that a case's seat can index them, unlike Clocks, which puts
    // the local one first.
    std::array<KolviEngine::UI::Image*, 3> marks = {panel->Seat0Mark.Get(), panel->Seat1Mark.Get(), panel->OwnMark.Get()};
    std::array<ClockPanel*, 3> clocks = {panel->Seat0Clock.Get(), panel->Seat1Clock.Get(), panel->OwnClock.Get()};
    for (const Case& c : cases)
    {
        g_Heard.clear();
        // Set before the answer is posted, as the voice is chosen while the answer is handled.
        logic.Sexes[size_t(c.chair)] = c.sex;
        Answered(c.chair, c.value);
        EXPECT_EQ(logic.Multiplier.ShownFlags[c.chair], c.value) << c.chair;
        EXPECT_TRUE(marks[size_t(c.seat)]->get_gameObject()->get_activeSelf()) << c.chair;
        EXPECT_FALSE(clocks[size_t(c.seat)]->get_gameObject()->get_activeSelf()) << c.chair;
        EXPECT_EQ(panel->LastVoice, c.voice);
        EXPECT_EQ(ButtonsShown(), c.seat != 2) << "the own answer hides the buttons, though none was pressed";
        ASSERT_FALSE(g_Heard.empty());
        EXPECT_EQ(g_Heard.back(), "Multiplier:MultiplierChanged") << "posted last, after the mark";
    }
    // Three seconds, well past the two that the clocks were given.
    RunFrames(300, 0.01);
    EXPECT_TRUE(Requests().empty()) << "the stopped clocks answer nothing";

    NotifyCenter::Post(Notice::ClearShowHandMarks);
    for (KolviEngine::UI::Image* mark : marks)
        EXPECT_FALSE(mark->get_gameObject()->get_activeSelf());
}

// No answer is announced in between, so the question stays open and the second click sends a
// request of its own.
TEST_F(ShowHandPanelTest, TheButtonsAnswerYesAndNo)
{
    Ask(0);
    panel->YesButton->GetComponent<KolviEngine::UI::Button>()->get_onClick()->Invoke();
    EXPECT_EQ(Requests(), AnswerSent(1));
    panel->NoButton->GetComponent<KolviEngine::UI::Button>()->get_onClick()->Invoke();
    EXPECT_EQ(Requests(), AnswerSent(0));
}

TEST_F(ShowHandPanelTest, AnAnswerForAChairBeyondTheTableIsALineAndChangesNothing)
{
    GamePlatform::LogRecorder log;
    Ask(0);
    // The table has chairs 0 to 2, so 3 is the first one beyond it.
    Answered(3, 1);
    EXPECT_EQ(log.CountContaining("Show-hand answer for chair 3"), 1u);
    EXPECT_EQ(logic.Multiplier.ShownFlags[0] + logic.Multiplier.ShownFlags[1] + logic.Multiplier.ShownFlags[2], 0);
    // The question stays open: the buttons and the local clock are still showing.
    EXPECT_TRUE(ButtonsShown());
    EXPECT_TRUE(panel->OwnClock->get_gameObject()->get_activeSelf());
}
} // namespace
} // namespace Landlord
