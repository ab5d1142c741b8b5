// The landlord call in the running engine over a connection that keeps the requests: the own turn
// and another's, the answers' images, voices and kinds, the own clock running out, the buttons.
#include <gtest/gtest.h>

#include "Game/Games/Landlord/CallPanel.h"
#include "Game/Games/Landlord/CardViews.h"
#include "Game/Games/Landlord/TableNotices.h"
#include "Game/Games/Landlord/Testing/LandlordSceneTest.h"
#include "Game/Games/Landlord/Testing/SentRequests.h"
#include "UI/Controls/Button.h"
#include "UI/Testing/TestSprites.h"

namespace Landlord
{
namespace
{
constexpr int32_t kCallOwnChair = 0;

class CallPanelTest : public Testing::LandlordSceneTest
{
protected:
    // Builds the whole tree before the panel is added, because its Awake looks up the children and
    // attaches the clicks once. A child added later would stay unbound.
    CallPanelTest()
    {
        SeatOwn(kCallOwnChair);
        // This connection keeps requests in Sent, which is how the tests see what the panel sends
        // through the controller.
        GameHall::GameSession::get_Instance()->set_Connection(connection);
        GameController::Instance()->Attach();
        logic.RuleByte2 = 2; // the call's seconds
        sprites = Add<CardSpriteTable>(NewObject("Sprites"));
        // Four separate sprites cover the results 0 to 3, so comparing pointers tells which one
        // was chosen.
        for (int32_t i = 0; i < 4; ++i)
            sprites->CallResultSprites->Add(KolviEngine::UI::Testing::NewSprite(4, 4, 100));
        KolviEngine::GameObject* object = NewObject("Call");
        KolviEngine::GameObject* own = nullptr;
        for (const char* name : {LandlordCallPanel::kOwnGroup, LandlordCallPanel::kSeat0Group, LandlordCallPanel::kSeat1Group})
        {
            KolviEngine::GameObject* group = Child(object, name);
            // Keeps the first group made, the own one, since only that group gets the answer
            // buttons.
            own = own ? own : group;
            KolviEngine::GameObject* clock = Child(group, LandlordCallPanel::kClock);
            for (const char* part : {CountdownClock::kLabelChild, CountdownClock::kFillChild, CountdownClock::kTensChild,
                                     CountdownClock::kUnitsChild})
                Child(clock, part);
            clock->AddComponent<CallClock>();
            // Clock, result, group and buttons all start inactive, so whatever a test finds active
            // was switched on by the panel.
            clock->SetActive(false);
            KolviEngine::GameObject* result = Child(group, LandlordCallPanel::kResult);
            NewGraphic<KolviEngine::UI::Image>(LandlordCallPanel::kResultImage, result);
            result->SetActive(false);
            group->SetActive(false);
        }
        KolviEngine::GameObject* buttons = Child(own, "Buttons");
        // Together with "Buttons" these names form the paths kAnswerA and kAnswerB.
        for (const char* name : {"CallButton", "PassButton"})
        {
            KolviEngine::GameObject* button = Child(buttons, name);
            button->AddComponent<KolviEngine::UI::Button>();
            NewGraphic<KolviEngine::UI::Image>(LandlordCallPanel::kLabel, button);
        }
        buttons->SetActive(false);
        panel = Add<LandlordCallPanel>(object);
        RunFrames(1);
        NotifyCenter::RegisterPanel(panel.Get());
    }
    // The session is shared and outlives the fixture, so the connection is taken out again;
    // otherwise it would stay in place for the next test.
    ~CallPanelTest() override { GameHall::GameSession::get_Instance()->set_Connection(nullptr); }
    // Serves turns and answers alike: the notice it is posted under decides which handler reads
    // the record.
    static sr::Ref<RecordNotice> Answer(int32_t chair, uint8_t kind, int32_t value)
    {
        return RecordNotice::Of(LandlordRecord61{uint8_t(chair), kind, value});
    }
    // Takes the list and leaves it empty, so each check sees only the requests made since the one
    // before.
    std::vector<std::pair<int32_t, std::vector<uint8_t>>> Requests() { return std::exchange(connection->Sent, {}); }
    // Reads the object's own flag and not that of its parents, so a clock can count as active
    // inside a hidden group.
    static bool Active(KolviEngine::Component* c) { return c && c->get_gameObject()->get_activeSelf(); }
    static bool Active(KolviEngine::Transform* t) { return t && t->get_gameObject()->get_activeSelf(); }
    // The panel switches the parent of the buttons, so the parent's flag is the one to read.
    bool ButtonsShown() const { return panel->AnswerButtonA->get_transform()->get_parent()->get_gameObject()->get_activeSelf(); }

    CardLogic& logic = CardLogic::get_Instance();
    sr::Ref<Testing::SentRequests> connection = sr::New<Testing::SentRequests>();
    sr::Ref<CardSpriteTable> sprites;
    sr::Ref<LandlordCallPanel> panel;
};

TEST_F(CallPanelTest, TheOwnTurnShowsItsClockAndButtonsWithTheLabelsOfItsValue)
{
    NotifyCenter::Post(Notice::AllHandsClear);
    EXPECT_TRUE(Active(panel->OwnGroup.Get()) && Active(panel->Seat0Group.Get()) && Active(panel->Seat1Group.Get()));
    EXPECT_FALSE(ButtonsShown());
    struct Case
    {
        int32_t value, pair;
    };
    // Only 0 selects the first pair of labels; 1 and 5 show that any other value tried here
    // selects the later one.
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{5, 1}})
    {
        NotifyCenter::Post(Notice::Msg61Relay, Answer(kCallOwnChair, 0, c.value).Get());
        EXPECT_TRUE(Active(panel->OwnClock.Get()));
        EXPECT_EQ(panel->OwnClock->get_Chair(), kCallOwnChair);
        // No frame has run since the turn, so the clock still shows its full two seconds.
        EXPECT_EQ(panel->OwnClock->ShownUnits, 2) << "the call's seconds";
        EXPECT_TRUE(ButtonsShown());
        EXPECT_EQ(panel->LabelPair, c.pair) << c.value;
    }
    EXPECT_TRUE(Requests().empty());
}

TEST_F(CallPanelTest, AnotherChairsTurnShowsOnlyItsClock)
{
    NotifyCenter::Post(Notice::AllHandsClear);
    // The own chair 0: chair 1 sits at view seat 0, chair 2 at view seat 1.
    NotifyCenter::Post(Notice::Msg61Relay, Answer(2, 0, 0).Get());
    // Chair 2 maps to view seat 1, so only that clock may run.
    EXPECT_TRUE(Active(panel->Seat1Clock.Get()));
    EXPECT_FALSE(Active(panel->Seat0Clock.Get()));
    EXPECT_FALSE(Active(panel->OwnClock.Get()));
    EXPECT_FALSE(ButtonsShown());
    // The pair is set on own turns only and so keeps its initial -1.
    EXPECT_EQ(panel->LabelPair, -1);
    // Its clock running out answers nothing for the local player.
    RunFrames(250, 0.01);
    // 250 frames of 0.01 s make 2.5 s, past the clock's two seconds.
    EXPECT_FALSE(Active(panel->Seat1Clock.Get()));
    EXPECT_TRUE(Requests().empty());
}

TEST_F(CallPanelTest, AnswersShowTheirImageSpeakAndAValueOfThreeKeepsItsKind)
{
    struct Case
    {
        int32_t chair, value;
        uint8_t kind;
        int32_t image;
        std::string voice; // before a digit for 3
        bool kept;
    };
    // The second row is the edge case: 7 is clamped to image 3, but its voice falls back to clip 0
    // and its kind is not kept.
    const Case cases[] = {
        {1, 3, 7, 3, "Landlord/Sounds/woman_call_3_", true},
        {2, 7, 9, 3, "Landlord/Sounds/woman_call_0", false},
        {2, 1, 4, 1, "Landlord/Sounds/woman_call_1", false},
        {1, 0, 2, 0, "Landlord/Sounds/woman_call_0", false},
    };
    for (const Case& c : cases)
    {
        // Clearing the kinds makes 0 mean "not stored", which works because each row uses a
        // nonzero kind.
        logic.CallKinds = {};
        // The turn starts the clock first, so that the check below can see the answer hide it.
        NotifyCenter::Post(Notice::Msg61Relay, Answer(c.chair, 0, 0).Get());
        NotifyCenter::Post(Notice::Msg62Relay, Answer(c.chair, c.kind, c.value).Get());
        // Chair 1 sits at view seat 0, and chair 2, the only other one in the rows, at seat 1.
        const bool next = c.chair == 1;
        KolviEngine::UI::Image* image = (next ? panel->Seat0ResultImage : panel->Seat1ResultImage).Get();
        EXPECT_TRUE(Active(image)) << c.value;
        EXPECT_EQ(image->get_sprite(), (*sprites->CallResultSprites)[c.image].Get()) << c.value;
        EXPECT_FALSE(Active((next ? panel->Seat0Clock : panel->Seat1Clock).Get())) << c.value;
        if (c.value == 3)
        {
            // The digit is random, so the test checks the fixed part, one more character and its
            // range.
            ASSERT_EQ(panel->LastVoice.size(), c.voice.size() + 1);
            EXPECT_EQ(panel->LastVoice.substr(0, c.voice.size()), c.voice);
            const char digit = panel->LastVoice.back();
            EXPECT_TRUE(digit >= '0' && digit <= '2') << panel->LastVoice;
        }
        else
            EXPECT_EQ(panel->LastVoice, c.voice);
        EXPECT_EQ(int32_t(logic.CallKinds[size_t(c.chair)]), c.kept ? int32_t(c.kind) : 0) << c.value;
    }
    EXPECT_TRUE(Requests().empty()) << "another chair's answer sends nothing";
}

TEST_F(CallPanelTest, TheOwnClockRunningOutSendsOneAnswerOfNothingAndAnOwnAnswerNone)
{
    NotifyCenter::Post(Notice::Msg61Relay, Answer(kCallOwnChair, 0, 0).Get());
    // 1.5 s is still short of the two seconds, so nothing may be sent yet.
    RunFrames(150, 0.01);
    EXPECT_TRUE(Requests().empty());
    RunFrames(100, 0.01); // 2.5 s: the two seconds ran out
    // The six bytes are the chair, the kind and the four bytes of the value. The list holds one
    // entry, so the timeout answered once.
    EXPECT_EQ(Requests(), (std::vector<std::pair<int32_t, std::vector<uint8_t>>>{{61, {uint8_t(kCallOwnChair), 0, 0, 0, 0, 0}}}));
    // The server's answer for the own chair hides the clock and the buttons and sends nothing more.
    NotifyCenter::Post(Notice::Msg61Relay, Answer(kCallOwnChair, 0, 1).Get());
    // The answer comes while the restarted clock is still running, so the clock must be dismissed
    // without a timeout.
    NotifyCenter::Post(Notice::Msg62Relay, Answer(kCallOwnChair, 0, 2).Get());
    EXPECT_FALSE(Active(panel->OwnClock.Get()));
    EXPECT_FALSE(ButtonsShown());
    EXPECT_TRUE(Active(panel->OwnResultImage.Get()));
    // Three seconds would be enough for a clock left running to end and send a second request.
    RunFrames(300, 0.01);
    EXPECT_TRUE(Requests().empty()) << "a clock the answer ended reports nothing";
}

TEST_F(CallPanelTest, TheButtonsSendTheirAnswerAndTheHandsEdgesHideTheGroups)
{
    NotifyCenter::Post(Notice::Msg61Relay, Answer(kCallOwnChair, 0, 0).Get());
    panel->AnswerButtonA->GetComponent<KolviEngine::UI::Button>()->get_onClick()->Invoke();
    panel->AnswerButtonB->GetComponent<KolviEngine::UI::Button>()->get_onClick()->Invoke();
    // The value travels with its lowest byte first, so answer 1 is 1, 0, 0, 0. The second click
    // still sends, because sending does not hide the buttons.
    EXPECT_EQ(Requests(), (std::vector<std::pair<int32_t, std::vector<uint8_t>>>{{61, {uint8_t(kCallOwnChair), 0, 1, 0, 0, 0}},
                                                                                 {61, {uint8_t(kCallOwnChair), 0, 0, 0, 0, 0}}}));
    for (const std::string_view hide : {Notice::Msg65Relay, Notice::HandStartRelay})
    {
        // The phase is opened anew for each notice, so that both have shown groups to hide.
        NotifyCenter::Post(Notice::AllHandsClear);
        NotifyCenter::Post(hide);
        EXPECT_FALSE(Active(panel->OwnGroup.Get()) || Active(panel->Seat0Group.Get()) || Active(panel->Seat1Group.Get())) << hide;
    }
}
} // namespace
} // namespace Landlord
