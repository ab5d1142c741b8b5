// The wheel's small views in the engine at 60 frames a second, over the game's bundle made in
// memory: the extra-spin count's digits and its slide, the sprite number growing to the left and
// its carry, the real-time countdown, the kind banners, the spinner and the static event.
#include <string>
#include <vector>

#include "Game/Games/AnimalWheel/ConstantSpinner.h"
#include "Game/Games/AnimalWheel/KindBannerView.h"
#include "Game/Games/AnimalWheel/SecondCountdown.h"
#include "Game/Games/AnimalWheel/SpinCountPopupView.h"
#include "Game/Games/AnimalWheel/SpriteNumber.h"
#include "Game/Games/AnimalWheel/Testing/WheelBundleSupport.h"
#include "Game/Games/AnimalWheel/WheelEvents.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "UI/Graphics/Text.h"

namespace AnimalWheel
{
namespace
{
// Puts digit pictures into the test bundle before any view is made. The number tests below build
// on the same fixture.
class SmallViewsTest : public Testing::WheelBundleTest
{
protected:
    SmallViewsTest()
    {
        // The sprite number makes its digits by cloning a template image, which needs this
        // internal call registered first.
        sr::RegisterInternalCall("KolviEngine.Object::Internal_CloneSingle", &ICALL_Object_Internal_CloneSingle);
        // Each digit's picture of its own width, so that a wrong picture shows in the layout.
        for (int32_t digit = 0; digit <= 9; ++digit)
        {
            spinDigits.push_back(AddSprite(Scene::SpinCountPopup::kDigitPrefix + std::to_string(digit), 40 + digit));
            // All number digits are 30 wide, so places in the number tests are multiples of 30.
            // The minus is 10 wide, which would show if its width were used for a digit's.
            numberDigits.push_back(AddSprite("n" + std::to_string(digit), 30));
        }
        minus = AddSprite(std::string("n") + Scene::SpriteNumber::kMinusName, 10);
    }
    sr::Ref<KolviEngine::UI::Image> NewImage(const char* name, KolviEngine::GameObject* parent)
    {
        return Add<KolviEngine::UI::Image>(NewRectObject(name, parent));
    }
    static float X(KolviEngine::Component* component) { return component->get_transform()->get_localPosition().x; }

    // Filled in order from 0 to 9, so the index is the digit itself.
    sr::Vector<sr::Ref<KolviEngine::Sprite>> spinDigits;
    sr::Vector<sr::Ref<KolviEngine::Sprite>> numberDigits;
    sr::Ref<KolviEngine::Sprite> minus;
};

TEST_F(SmallViewsTest, TheSpinCountShowsOneCentredDigitOrTwoApartAndSlidesInStaysAndHides)
{
    KolviEngine::GameObject* object = NewRectObject("SpinCount");
    // Both images must exist under these names before the popup is added, because it looks them up
    // when it wakes.
    const sr::Ref<KolviEngine::UI::Image> tens = NewImage(Scene::SpinCountPopup::kTensPath, object);
    const sr::Ref<KolviEngine::UI::Image> units = NewImage(Scene::SpinCountPopup::kUnitsPath, object);
    // The popup's own outY, so the slide starts from its resting place.
    object->get_transform()->set_localPosition(KolviEngine::Vector3(0, 600, 0));
    const sr::Ref<Scene::SpinCountPopup> popup = Add<Scene::SpinCountPopup>(object);
    EXPECT_EQ(SpinCountPopup::Instance(), popup.Get());
    EXPECT_FALSE(object->get_activeSelf()) << "hidden when it wakes";

    popup->Show(7);
    EXPECT_TRUE(object->get_activeSelf());
    // A single digit uses the tens image, moved to the centre; the units image is switched off.
    EXPECT_TRUE(tens->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(units->get_gameObject()->get_activeSelf());
    EXPECT_EQ(tens->get_transform()->get_localPosition(), KolviEngine::Vector3(0, 0, 0));
    EXPECT_EQ(tens->get_sprite().Get(), spinDigits[7].Get());
    EXPECT_EQ(tens->get_preferredWidth(), 47.0f) << "the digit's native size";

    // Shown again while the first sequence is still pending. The popup kills that one and starts
    // anew, so the frames below count from this call.
    popup->Show(12);
    EXPECT_EQ(tens->get_transform()->get_localPosition(), KolviEngine::Vector3(-50, 0, 0));
    EXPECT_EQ(units->get_transform()->get_localPosition(), KolviEngine::Vector3(50, 0, 0));
    EXPECT_TRUE(units->get_gameObject()->get_activeSelf());
    EXPECT_EQ(tens->get_sprite().Get(), spinDigits[1].Get());
    EXPECT_EQ(units->get_sprite().Get(), spinDigits[2].Get());

    // 60 frames make the one-second slide; the extra one covers rounding in the summed frame
    // times.
    RunFrames(61);
    EXPECT_NEAR(object->get_transform()->get_localPosition().y, 160.0f, 0.01f) << "in after a second";
    RunFrames(60);
    // At 121 frames the stay is just over and the slide out may have begun. Its cubic start moves
    // the object far less than the tolerance of 1.
    EXPECT_NEAR(object->get_transform()->get_localPosition().y, 160.0f, 1.0f) << "stays a second";
    EXPECT_TRUE(object->get_activeSelf());
    // 183 frames are 3.05 seconds, past the 3 seconds of slide, stay and slide.
    RunFrames(62);
    EXPECT_NEAR(object->get_transform()->get_localPosition().y, 600.0f, 0.01f);
    EXPECT_FALSE(object->get_activeSelf()) << "hidden once out";
}

TEST_F(SmallViewsTest, ASpinCountBeyondTwoDigitsIsOneLineAndShowsNothing)
{
    KolviEngine::GameObject* object = NewRectObject("SpinCount");
    NewImage(Scene::SpinCountPopup::kTensPath, object);
    NewImage(Scene::SpinCountPopup::kUnitsPath, object);
    const sr::Ref<Scene::SpinCountPopup> popup = Add<Scene::SpinCountPopup>(object);
    // The nearest values beyond each end of the range. Each call returns before it switches the
    // object on, so the popup stays as hidden as its wake left it, with one log line per call.
    for (const int32_t count : {100, -1})
        popup->Show(count);
    EXPECT_FALSE(object->get_activeSelf());
    EXPECT_EQ(log.CountContaining("outside 0 to 99"), 2u);
}

// Adds a number whose digits are cloned from one template image. The prefix must match the names
// the base fixture gave its sprites, such as "n5".
class SpriteNumberTest : public SmallViewsTest
{
protected:
    SpriteNumberTest()
    {
        KolviEngine::GameObject* object = NewRectObject("Number");
        number = Add<Scene::SpriteNumber>(object);
        number->prefix = sr::String::New(u"n");
        number->templateImage = NewImage("DigitTemplate", nullptr);
    }
    // The units come first: 300 reads as 0, 0, 3.
    std::vector<int32_t> Values() const
    {
        std::vector<int32_t> values;
        for (int32_t i = 0; i < number->digitValues->Count(); ++i)
            values.push_back((*number->digitValues)[i]);
        return values;
    }
    // Local x of each digit image, in the same order as Values.
    std::vector<float> Xs() const
    {
        std::vector<float> xs;
        for (int32_t i = 0; i < number->digits->Count(); ++i)
            xs.push_back(X((*number->digits)[i].Get()));
        return xs;
    }

    sr::Ref<Scene::SpriteNumber> number;
};

TEST_F(SpriteNumberTest, ANegativeNumberShowsItsDigitsAndTheSignRightToLeftAndAShorterOneGivesDigitsBack)
{
    number->SetNumber(-45);
    EXPECT_EQ(Values(), (std::vector<int32_t>{5, 4, Scene::SpriteNumber::kMinus}));
    // The 5 stands at 0, the 4 at -30 and the sign at -60. The sign's own width of 10 moves
    // nothing, since nothing stands left of it.
    EXPECT_EQ(Xs(), (std::vector<float>{0, -30, -60})) << "each digit its right neighbour's width further left";
    EXPECT_EQ((*number->digits)[0]->get_sprite().Get(), numberDigits[5].Get());
    EXPECT_EQ((*number->digits)[2]->get_sprite().Get(), minus.Get());
    // The value holds the size without the sign.
    EXPECT_EQ(number->value, 45);

    number->SetNumber(1);
    EXPECT_EQ(Values(), (std::vector<int32_t>{1}));
    // Going from three images to one puts two in the pool, switched off but kept.
    EXPECT_EQ(number->pool->Count(), 2);
    EXPECT_FALSE((*number->pool)[0]->get_gameObject()->get_activeSelf());

    // Three digits again use up exactly the two pooled images beside the one already out.
    number->SetNumber(300);
    EXPECT_EQ(Values(), (std::vector<int32_t>{0, 0, 3}));
    EXPECT_EQ(number->pool->Count(), 0) << "the pooled digits come back before new clones";
}

TEST_F(SpriteNumberTest, IncrementCarriesFromTheUnitsAndAddsADigitPastTheLast)
{
    struct Case
    {
        int64_t start;
        std::vector<int32_t> after;
    } const cases[] = {{19, {0, 2}}, {99, {0, 0, 1}}, {0, {1}}, {41, {2, 4}}};
    // 19 turns its 9 to 0 and carries into the tens; 99 carries through both digits and needs a
    // third; 0 and 41 change the units alone.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.start);
        number->SetNumber(c.start);
        number->Increment();
        EXPECT_EQ(Values(), c.after);
        EXPECT_EQ(number->value, c.start + 1);
    }
}

TEST_F(SpriteNumberTest, TheAnchorGoesLeftOfTheLastDigitAndTheContainerMovesByTheAlignmentsShare)
{
    number->anchor = NewRectObject("Anchor")->get_transform();
    number->container = NewRectObject("Container")->get_transform();
    struct Case
    {
        int32_t alignment;
        float moved;
    } const cases[] = {{0, 60}, {1, 30}, {2, -60}, {3, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.alignment);
        number->alignment = c.alignment;
        // Puts the container back to 0; otherwise the shift of the case before would still be in
        // its place.
        number->ResetDigits();
        EXPECT_EQ(X(number->container.Get()), 0.0f);
        number->SetNumber(45);
        // The last digit stands at -30 and is 30 wide, so its left edge is at -60.
        EXPECT_EQ(X(number->anchor.Get()), -60.0f);
        EXPECT_EQ(X(number->container.Get()), c.moved);
    }
}

TEST_F(SmallViewsTest, TheCountdownShowsEachSecondOnRealTimeAndFinishesASecondAfterZero)
{
    KolviEngine::GameObject* object = NewRectObject("Countdown");
    const sr::Ref<Scene::SecondCountdown> countdown = Add<Scene::SecondCountdown>(object);
    countdown->label = Add<KolviEngine::UI::Text>(NewRectObject("Label", object));
    EXPECT_EQ(Scene::SecondCountdown::Current(), countdown.Get());
    std::vector<std::pair<std::string, int>> shown;
    int finishedAt = -1;
    // Declared outside the loop because the finish callback reads it by reference to note when it
    // was raised.
    int frame = 0;
    countdown->AddFinished(Scene::SecondCountdown::Callback::FromLambda([&] { finishedAt = frame; }));
    // A start other than 0 shows that the countdown measures from the moment of StartCount and not
    // from the clock's zero.
    ScriptApiTesting::g_RealtimeSeconds = 10.0f;
    countdown->StartCount(3);
    shown.emplace_back(countdown->label->get_text()->ToUtf8(), 0);
    // Real time in steps of 1/64 s, exact in floats, so each second is 64 frames.
    for (frame = 1; frame <= 64 * 6; ++frame)
    {
        // The clock is set before the frame that reads it. Frames advance game time by 1/60 s but
        // this clock by 1/64 s, so a countdown on game time would change at other frames.
        ScriptApiTesting::g_RealtimeSeconds = 10.0f + float(frame) / 64.0f;
        RunFrames(1);
        // Only changes are recorded, each with the frame in which it first showed.
        if (countdown->label->get_text()->ToUtf8() != shown.back().first)
            shown.emplace_back(countdown->label->get_text()->ToUtf8(), frame);
    }
    EXPECT_EQ(shown, (std::vector<std::pair<std::string, int>>{{"3", 0}, {"2", 64}, {"1", 128}, {"0", 192}}));
    // 256 is 4 x 64: three seconds down to "0" and one more with it showing. The loop runs on to
    // frame 384, so a later change of the label would be caught.
    EXPECT_EQ(finishedAt, 256);
    EXPECT_FALSE(countdown->running);
}

TEST_F(SmallViewsTest, HeldTheCountdownStandsStill)
{
    const sr::Ref<Scene::SecondCountdown> countdown = Add<Scene::SecondCountdown>(NewRectObject("Countdown"));
    ScriptApiTesting::g_RealtimeSeconds = 0.0f;
    countdown->StartCount(2);
    countdown->hold = true;
    // 200 steps are 3.125 seconds, more than the whole count of 2, so a countdown that ignored the
    // hold would have moved.
    for (int frame = 1; frame <= 200; ++frame)
    {
        ScriptApiTesting::g_RealtimeSeconds = float(frame) / 64.0f;
        RunFrames(1);
    }
    EXPECT_EQ(countdown->remaining, 2);
    countdown->hold = false;
    // One more second takes off one only: the time spent on hold is not caught up.
    ScriptApiTesting::g_RealtimeSeconds = ScriptApiTesting::g_RealtimeSeconds + 1.0f;
    RunFrames(1);
    EXPECT_EQ(countdown->remaining, 1) << "a second after the hold let go";
}

TEST_F(SmallViewsTest, EachSpecialKindFliesItsOwnBannerAndOtherKindsNone)
{
    KolviEngine::GameObject* object = NewObject("KindBanner");
    const sr::Ref<Scene::KindBanner> banner = Add<Scene::KindBanner>(object);
    EXPECT_EQ(KindBanner::Instance(), banner.Get());
    const auto newFlight = [&](const char* name) {
        KolviEngine::GameObject* flightObject = Child(object, name);
        // Every banner starts switched off, so an active one was switched on by Show.
        flightObject->SetActive(false);
        return Add<Scene::BannerFlight>(flightObject);
    };
    banner->kind2Banner = newFlight("Kind2");
    banner->kind4Sub2Banner = newFlight("Kind4Sub2");
    banner->kind4Sub3Banner = newFlight("Kind4Sub3");
    struct Case
    {
        int32_t kind, subKind;
        const char* shown;
    } const cases[] = {{2, 0, "Kind2"}, {4, 3, "Kind4Sub3"}, {4, 2, "Kind4Sub2"}, {4, 1, nullptr}, {1, 0, nullptr}, {5, 2, nullptr}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.kind) + "/" + std::to_string(c.subKind));
        // A banner shown for the case before would still be active and fail this one.
        for (Scene::BannerFlight* flight : {banner->kind2Banner.Get(), banner->kind4Sub2Banner.Get(), banner->kind4Sub3Banner.Get()})
            flight->get_gameObject()->SetActive(false);
        banner->Show(c.kind, c.subKind);
        // A case without a name expects all three off; the null test comes first, so the name is
        // not compared with null.
        for (Scene::BannerFlight* flight : {banner->kind2Banner.Get(), banner->kind4Sub2Banner.Get(), banner->kind4Sub3Banner.Get()})
            EXPECT_EQ(flight->get_gameObject()->get_activeSelf(),
                      c.shown && flight->get_gameObject()->get_name()->ToUtf8() == c.shown);
    }
}

TEST_F(SmallViewsTest, TheSpinnerTurnsAboutYAtItsSpeedOfFrameTime)
{
    const sr::Ref<Scene::ConstantSpinner> spinner = Add<Scene::ConstantSpinner>(NewObject("Spinner"));
    spinner->speed = 90.0f;
    // One second of frame time at 90 degrees a second is a quarter turn.
    RunFrames(60);
    const KolviEngine::Vector3 angles = spinner->get_transform()->get_localEulerAngles();
    EXPECT_NEAR(angles.y, 90.0f, 0.05f);
    EXPECT_NEAR(angles.x, 0.0f, 1e-3f);
}

TEST_F(SmallViewsTest, TheStaticEventRaisesItsListenersAndLeavesTheListForOneNeverAdded)
{
    int first = 0;
    int second = 0;
    const sr::Ref<WheelEvents::Callback> a = WheelEvents::Callback::FromLambda([&first] { ++first; });
    const sr::Ref<WheelEvents::Callback> b = WheelEvents::Callback::FromLambda([&second] { ++second; });
    // Raising with no listener must do nothing.
    WheelEvents::Raise();
    WheelEvents::Add(a);
    WheelEvents::Add(b);
    WheelEvents::Remove(WheelEvents::Callback::FromLambda([] {}));
    WheelEvents::Raise();
    // Both have been raised once by now. From here only the second listener counts on, which gives
    // the 1 and 2 below.
    WheelEvents::Remove(a);
    WheelEvents::Raise();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    // The list is static and outlives the test, while the listeners write to its local variables,
    // so none may stay behind.
    WheelEvents::Clear();
    WheelEvents::Raise();
    EXPECT_EQ(second, 2);
}
} // namespace
} // namespace AnimalWheel
