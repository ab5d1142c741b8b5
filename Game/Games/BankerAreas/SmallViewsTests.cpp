// The banker table's small views in the running engine: the countdown's digit pictures and its
// tick in betting only, the deal start's hand and arrow, the slide panel's one tween, the message
// line's restart, and the side panel's state.
#include <gtest/gtest.h>

#include <cmath>

#include "Game/Games/BankerAreas/SmallViews.h"
#include "Game/Games/BankerAreas/Testing/BankerSceneTest.h"

namespace BankerAreas
{
namespace
{
// Counts its object's enables: a restarted appear animation.
class EnableProbe final : public KolviEngine::UserBehaviour
{
    KV_CLASS(EnableProbe, KolviEngine::UserBehaviour)
public:
    void OnEnable() { ++enables; }
    // Read as a difference: adding the probe to a visible object may already count one enable.
    int32_t enables = 0;
};
KV_REFLECT(EnableProbe, "Kolvi.Game.BankerAreas.Tests", "EnableProbe", GameCore::kGameAssembly) { KV_M(OnEnable); }

// Angles in 0-360, so that -90 and 270 compare equal.
KolviEngine::Vector3 Wrapped(KolviEngine::Vector3 angles)
{
    // The inner fmod keeps the angle's sign, so its result lies between -360 and 360; adding 360
    // and taking fmod again makes it positive. -90 gives 270, and 270 gives 630, then 270 again.
    const auto wrap = [](float angle) { return std::fmod(std::fmod(angle, 360.0f) + 360.0f, 360.0f); };
    return {wrap(angles.x), wrap(angles.y), wrap(angles.z)};
}
KolviEngine::Vector3 Turned(KolviEngine::GameObject* object) { return Wrapped(object->get_transform()->get_localEulerAngles()); }

class BankerSmallViewsTest : public Testing::BankerSceneTest
{
protected:
    // Builds the scene the countdown needs before it starts: the digit pictures first, then the
    // two named children, then the view itself.
    BankerSmallViewsTest()
    {
        const sr::Ref<TableResources> resources = Add<TableResources>(NewObject("Resources"));
        for (int32_t digit = 0; digit < 10; ++digit)
        {
            // All twenty sprites look alike; `Digit` tells them apart by object identity, so each
            // digit needs its own sprite in both lists.
            digits.push_back(KolviEngine::UI::Testing::NewSprite(4, 4, 100));
            alerts.push_back(KolviEngine::UI::Testing::NewSprite(4, 4, 100));
            resources->digitSprites->Add(digits.back());
            resources->alertSprites->Add(alerts.back());
        }
        KolviEngine::GameObject* object = NewObject("Countdown");
        // The names must match those the view binds by, and the children must exist before `Start`
        // runs.
        tens = NewGraphic<KolviEngine::UI::Image>("Tens", object).Get();
        units = NewGraphic<KolviEngine::UI::Image>("Units", object).Get();
        countdown = Add<CountdownView>(object);
        countdown->Start();
        // Set after `Start`, so that nothing `Start` assigns can replace the test's clip.
        countdown->tickClip = clip;
    }
    // The digit a picture shows, 'a' before an alert digit; '-' for none.
    std::string Digit(KolviEngine::UI::Image* image) const
    {
        // The index in the lists is the digit. A picture with no sprite, or one from elsewhere,
        // matches neither list and ends as '-'.
        for (size_t digit = 0; digit < 10; ++digit)
        {
            if (image->get_sprite().Get() == digits[digit].Get())
                return std::to_string(digit);
            if (image->get_sprite().Get() == alerts[digit].Get())
                return "a" + std::to_string(digit);
        }
        return "-";
    }
    // Both digits; the tens hidden show as '_'.
    std::string Shown() const { return (tens->get_gameObject()->get_activeSelf() ? Digit(tens) : "_") + "|" + Digit(units); }

    sr::Vector<sr::Ref<KolviEngine::Sprite>> digits;
    sr::Vector<sr::Ref<KolviEngine::Sprite>> alerts;
    KolviEngine::UI::Image* tens = nullptr;
    KolviEngine::UI::Image* units = nullptr;
    sr::Ref<CountdownView> countdown;
};

TEST_F(BankerSmallViewsTest, TheCountdownShowsTwoDigitsAndTheLastThreeInAlertPictures)
{
    // One-digit and two-digit counts alternate, so the hidden tens picture has to come back: 3
    // hides it, 10 shows it again. 3 takes the alert picture and 4 the normal one, as
    // `kAlertBelow` is 4. 150 is drawn as 99, and -7 as an alert 0.
    const std::pair<int32_t, std::string> cases[] = {{12, "1|2"}, {3, "_|a3"}, {10, "1|0"}, {4, "_|4"},
                                                     {0, "_|a0"}, {99, "9|9"}, {150, "9|9"}, {-7, "_|a0"}};
    for (const auto& [seconds, shown] : cases)
    {
        CountdownModel::get_Instance().SetSeconds(seconds);
        EXPECT_EQ(CountdownModel::get_Instance().seconds, seconds);
        // The limits apply to the pictures alone: after 150 the model and the view both still hold
        // 150, while 9 and 9 are shown.
        EXPECT_EQ(countdown->remaining, seconds);
        EXPECT_EQ(Shown(), shown) << seconds;
    }
}

TEST_F(BankerSmallViewsTest, AtZeroItTicksEverySecondInBettingAndIsSilentWhileDealing)
{
    // 21 is the betting status that `OnGameStart` sets; the tick depends on it.
    TableData::get_Instance().phase = 21;
    CountdownModel::get_Instance().SetSeconds(5);
    // Drops the plays counted so far, so that the first entry of `ticks` covers the first second
    // alone.
    Plays();
    std::vector<std::string> shown;
    std::vector<size_t> ticks;
    for (int second = 0; second < 8; ++second)
    {
        // Sixty steps of a sixtieth can add up to slightly less than a second in floating point;
        // the extra millisecond frame carries the count over the edge.
        RunFrames(60, 1.0 / 60.0);
        RunFrames(1, 0.001);
        shown.push_back(Shown());
        ticks.push_back(Plays());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"_|4", "_|a3", "_|a2", "_|a1", "_|a0", "_|a0", "_|a0", "_|a0"}));
    // Going from 5 to 4 is silent, since ticks start at `kTickFrom`, 3. After that every second
    // ticks, including those in which the count stays at 0.
    EXPECT_EQ(ticks, (std::vector<size_t>{0, 1, 1, 1, 1, 1, 1, 1}));

    // 22 is the dealing status. 305 frames are a little over five seconds, time enough for several
    // ticks if the phase were ignored.
    TableData::get_Instance().phase = 22;
    RunFrames(5 * 61, 1.0 / 60.0);
    EXPECT_EQ(Plays(), 0u);
    EXPECT_EQ(Shown(), "_|a0");
}

TEST_F(BankerSmallViewsTest, ADealStartStoresItsHandAndTheArrowTurnsToIt)
{
    KolviEngine::GameObject* object = NewObject("DealArrow");
    KolviEngine::GameObject* arrow = Child(object, "Arrow");
    const sr::Ref<DealStartArrow> view = Add<DealStartArrow>(object);
    view->Start();
    struct Case
    {
        int32_t value;
        int32_t hand;
        KolviEngine::Vector3 angles;
    };
    // The hand is the value modulo 5, brought above zero: 9 gives 4, and -3 gives -3 + 5 = 2, the
    // same hand and angle as 7.
    const Case cases[] = {{9, 4, {0, 0, 270}}, {7, 2, {-90, 0, 0}}, {5, 0, {0, 0, 0}}, {-3, 2, {-90, 0, 0}},
                          {-1, 4, {0, 0, 270}}, {1, 1, {0, 0, 90}}, {3, 3, {0, 0, 180}}};
    for (const Case& item : cases)
    {
        // Hidden before each case, so that the visible arrow below is the work of `OnDealStart`.
        arrow->SetActive(false);
        DealStartArrow::OnDealStart(item.value);
        EXPECT_EQ(TableData::get_Instance().dealStartHand, item.hand) << item.value;
        // The table data counts hands from 0 and the view from 1: value 9 is stored as 4 and held
        // by the view as 5.
        EXPECT_EQ(view->hand, item.hand + 1) << item.value;
        EXPECT_TRUE(arrow->get_activeSelf());
        DealStartArrow::Turn();
        // Both sides are wrapped, because an angle set as -90 may be read back as 270.
        GameCore::ExpectNearVector(Turned(arrow), Wrapped(item.angles), 0.05f);
    }
    // 9 lies outside hands 1 to 5, so `Turn` must leave the arrow alone. The angle set next is not
    // zero, so a reset to zero would be noticed too.
    view->hand = 9;
    arrow->get_transform()->set_localEulerAngles({0, 0, 90});
    DealStartArrow::Turn();
    GameCore::ExpectNearVector(Turned(arrow), {0, 0, 90}, 0.01f);

    view->HideLater();
    // Twenty frames end before `kHideSeconds` has passed, the next twenty after it.
    RunFrames(20);
    EXPECT_TRUE(arrow->get_activeSelf()) << "hidden half a second later";
    RunFrames(20);
    EXPECT_FALSE(arrow->get_activeSelf());
}

TEST_F(BankerSmallViewsTest, ASlidePanelShownTwiceTweensOnceAndHidesBack)
{
    const sr::Ref<SlidePanel> panel = Add<SlidePanel>(NewObject("Slide"));
    // The y of 5 shows that the slide moves x alone.
    panel->get_transform()->set_localPosition({287, 5, 0});
    panel->Show();
    panel->Show();
    // The second `Show` finds the panel already marked as shown and adds no tween.
    EXPECT_EQ(Tweening::TweenManager::ActiveCount(), 1);
    RunFrames(40);
    GameCore::ExpectNearVector(panel->get_transform()->get_localPosition(), {180, 5, 0}, 0.01f);
    EXPECT_TRUE(panel->shown);
    // `Toggle` hides the shown panel, so the `Hide` after it has nothing left to start and one
    // tween runs.
    panel->Toggle();
    panel->Hide();
    EXPECT_EQ(Tweening::TweenManager::ActiveCount(), 1);
    RunFrames(40);
    EXPECT_NEAR(panel->get_transform()->get_localPosition().x, 287, 0.01f);
    EXPECT_FALSE(panel->shown);
}

TEST_F(BankerSmallViewsTest, AMessageWhileOneIsVisibleRestartsWithTheNewText)
{
    const sr::Ref<MessageView> view = NewTextView<MessageView>("Messages", {MessageView::kTextChild});
    KolviEngine::GameObject* line = view->messageText->get_gameObject().Get();
    const sr::Ref<EnableProbe> probe = Add<EnableProbe>(line);
    // The baseline is taken after the probe was added, so only the enables caused by messages
    // count.
    const int32_t before = probe->enables;
    MessageView::Say(u"first");
    EXPECT_EQ(TextOf(view->messageText.Get()), "first");
    MessageView::Say(u"second");
    EXPECT_TRUE(line->get_activeSelf());
    EXPECT_EQ(TextOf(view->messageText.Get()), "second");
    // An object that is already active gets no new enable, so a count of 2 means the second
    // message switched the line off and on again.
    EXPECT_EQ(probe->enables - before, 2) << "each message restarts the line";
    EXPECT_EQ(lines.CountAt(GamePlatform::LogLevel::Error), 0u);
}

TEST_F(BankerSmallViewsTest, TheSidePanelEndsOppositeToWhatWasSetAndAMissingChildIsALine)
{
    KolviEngine::GameObject* whole = NewObject("SideA");
    Add<SidePanelA>(whole);
    KolviEngine::GameObject* partsObject = NewObject("SideB");
    // Only "Moving" is made; without "Rest", `Start` must write its error line and the panel must
    // still work.
    KolviEngine::GameObject* moving = Child(partsObject, "Moving");
    const sr::Ref<SidePanelB> parts = Add<SidePanelB>(partsObject);
    parts->Start();
    EXPECT_EQ(ErrorCount("SidePanelB: no child Rest"), 1u) << "the missing resting part";

    // Opening slides the whole part out to `kOutX` and starts the moving part's delayed entry, yet
    // the stored flag ends false.
    SidePanel::Set(true);
    EXPECT_FALSE(TableData::get_Instance().sidePanelOpen);
    RunFrames(35);
    EXPECT_TRUE(moving->get_activeSelf()) << "the moving part comes in after half a second";
    // With the first 35 frames this outlasts the moving part's 0.5 second delay and its 0.3 second
    // move.
    RunFrames(30);
    EXPECT_NEAR(whole->get_transform()->get_localPosition().x, -780, 0.01f);
    EXPECT_NEAR(moving->get_transform()->get_localPosition().x, -200, 0.01f);

    SidePanel::Set(false);
    EXPECT_TRUE(TableData::get_Instance().sidePanelOpen);
    EXPECT_FALSE(moving->get_activeSelf());
    // Checked before another frame runs: closing hides the moving part and puts it back at its
    // starting place at once.
    GameCore::ExpectNearVector(moving->get_transform()->get_localPosition(), {-297, 78.3f, 0}, 0.01f);
    RunFrames(35);
    EXPECT_NEAR(whole->get_transform()->get_localPosition().x, -250, 0.01f);
}
// Each path plays from its run's start, a backward one stopped by the other's play (the stop
// leaves it at progress 0, its end) again from 1, and runs on.
TEST_F(BankerSmallViewsTest, TheAnimationSwitchPlaysEachPathFromItsRunsStart)
{
    KolviEngine::GameObject* object = NewObject("Paths");
    const sr::Ref<AnimationSwitch> paths = Add<AnimationSwitch>(object);
    KolviEngine::GameObject* marker = NewObject("Marker");
    // The loop's order sets the indices used below: 0 plays forward, 1 backward.
    for (const GameCore::PlaybackMode mode : {GameCore::PlaybackMode::OnceForward, GameCore::PlaybackMode::OnceBackward})
    {
        KolviEngine::GameObject* route = NewObject("Path");
        const sr::Ref<GameCore::AnimationPath> path = Add<GameCore::AnimationPath>(route);
        for (int32_t point = 0; point < 2; ++point)
            path->AddPoint()->get_transform()->set_position({10.0f * float(point), 0, 0});
        // The points have to be in place before the path is rebuilt from them.
        path->Rebuild();
        const sr::Ref<GameCore::PathAnimator> animator = Add<GameCore::PathAnimator>(route);
        // Only `Play` may start a run, or the progress values below would not be its doing.
        animator->playOnStart = false;
        animator->cameraTarget = false;
        animator->target = marker->get_transform();
        animator->playbackMode = int32_t(mode);
        animator->duration = 1;
        paths->animations->Add(animator);
    }
    const sr::Ref<GameCore::PathAnimator> forward = (*paths->animations)[0], backward = (*paths->animations)[1];
    paths->Play(1);
    EXPECT_TRUE(backward->get_IsPlaying());
    EXPECT_FLOAT_EQ(backward->get_Progress(), 1.0f);
    paths->Play(0);
    EXPECT_FALSE(backward->get_IsPlaying());
    EXPECT_TRUE(forward->get_IsPlaying());
    EXPECT_FLOAT_EQ(forward->get_Progress(), 0.0f);
    paths->Play(1);
    EXPECT_FALSE(forward->get_IsPlaying());
    EXPECT_FLOAT_EQ(backward->get_Progress(), 1.0f);
    // Three frames are a small part of the one second run, so the progress must lie strictly
    // between its ends.
    RunFrames(3);
    EXPECT_TRUE(backward->get_IsPlaying()) << "the backward run goes on from its start";
    EXPECT_LT(backward->get_Progress(), 1.0f);
    EXPECT_GT(backward->get_Progress(), 0.0f);
}

// A global, because the replaced engine calls are plain function pointers and their lambdas can't
// capture a local.
std::vector<std::string> g_Played;

TEST_F(BankerSmallViewsTest, TheStateTriggerPlaysTheDealersState)
{
    g_Played.clear();
    sr::RegisterInternalCall("KolviEngine.Animator::Play", +[](KolviEngine::Animator*, int32_t hash, int32_t, float) {
        g_Played.push_back(std::to_string(hash));
    });
    // Records the name and returns a fixed 5, so the log shows both which state was hashed and
    // that this very hash was played.
    sr::RegisterInternalCall("KolviEngine.Animator::StringToHash", +[](sr::String* name) {
        g_Played.push_back(name->ToUtf8());
        return int32_t(5);
    });
    KolviEngine::GameObject* object = NewObject("Trigger");
    // The child exists but carries no animator, which leaves the trigger's reference null for the
    // first `Fire`.
    Child(object, "Dealer");
    const sr::Ref<StateTrigger> trigger = Add<StateTrigger>(object);
    trigger->Start();
    EXPECT_EQ(ErrorCount("StateTrigger: no component on Dealer"), 1u);
    trigger->Fire();
    EXPECT_TRUE(g_Played.empty()) << "no animator: nothing plays";
    trigger->animator = sr::New<KolviEngine::Animator>();
    trigger->Fire();
    // The name comes before the hash: `Fire` hashes the state and then plays the result.
    EXPECT_EQ(g_Played, (std::vector<std::string>{StateTrigger::kState, "5"}));
}
} // namespace
} // namespace BankerAreas
