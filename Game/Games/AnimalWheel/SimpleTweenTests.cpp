// The wheel's own tween in the engine at 60 frames a second (starting part-way, the full run, the
// rotation variant, its events) and its ease functions at their ends and marked points.
#include <cmath>

#include "Game/Games/AnimalWheel/SimpleTween.h"
#include "Game/Games/AnimalWheel/Testing/WheelSceneSupport.h"

namespace AnimalWheel
{
namespace
{
// Each test gets a new object with one tween on it. Time passes only where a test calls RunFrames,
// so the state after Play can be checked before the first step.
class SimpleTweenTest : public Testing::WheelSceneTest
{
protected:
    SimpleTweenTest()
    {
        object = NewObject("Tweened");
        tween = Add<SimpleTween>(object);
    }
    // Frames until the tween turns itself off; the count run.
    int FramesUntilDone(int limit)
    {
        // The enabled flag is read before each frame: a tween that is already off gives 0, and one
        // that never stops gives the limit. A test therefore needs a limit well above the count it
        // expects.
        int frames = 0;
        for (; frames < limit && tween->get_enabled(); ++frames)
            RunFrames(1);
        return frames;
    }

    KolviEngine::GameObject* object = nullptr;
    sr::Ref<SimpleTween> tween;
};

TEST_F(SimpleTweenTest, ItRestsDisabledUntilPlayedAndEasesLinearlyByDefault)
{
    EXPECT_FALSE(tween->get_enabled());
    EXPECT_EQ(tween->easeX, &EaseLibrary::Linear);
    EXPECT_EQ(tween->easeZ, &EaseLibrary::Linear);
    // A place other than zero, so that a write by the unplayed tween would show.
    object->get_transform()->set_localPosition(KolviEngine::Vector3(1, 2, 3));
    RunFrames(10);
    EXPECT_EQ(object->get_transform()->get_localPosition(), KolviEngine::Vector3(1, 2, 3));
}

// One call of Play; expectedSeconds is the smaller of secondsLeft and duration.
struct PartWayCase
{
    float secondsLeft;
    float duration;
    float expectedSeconds;
};

TEST_F(SimpleTweenTest, PlayTakesTheSecondsLeftOfTheWholeDurationAndEndsOnTheTargetExactly)
{
    // 1 of 4 seconds left means 3 are gone and about 60 frames remain. 5 of 4 is cut to the whole
    // 4, so nothing is gone and about 240 frames run, the same as for 4 of 4.
    for (const PartWayCase& c : {PartWayCase{1.0f, 4.0f, 1.0f}, PartWayCase{5.0f, 4.0f, 4.0f}, PartWayCase{4.0f, 4.0f, 4.0f}})
    {
        SCOPED_TRACE(c.secondsLeft);
        // The case before left the object on the target, where the final check would pass without
        // any movement.
        object->get_transform()->set_localPosition(KolviEngine::Vector3(0, 0, 0));
        // The leading true asks for local space; the world-space test passes false.
        tween->Play(true, c.secondsLeft, c.duration, 8.0f, -4.0f, 2.0f);
        EXPECT_EQ(tween->elapsed, c.duration - c.expectedSeconds) << "the time already gone";
        EXPECT_TRUE(tween->get_enabled());
        const int frames = FramesUntilDone(1000);
        // Frame sums of 1/60 s land within a frame of the whole seconds.
        EXPECT_NEAR(frames, c.expectedSeconds * 60.0f, 1.5f);
        EXPECT_FALSE(tween->get_enabled());
        EXPECT_EQ(object->get_transform()->get_localPosition(), KolviEngine::Vector3(8, -4, 2));
    }
}

TEST_F(SimpleTweenTest, PartWayTheFirstStepStartsFromTheShareAlreadyGone)
{
    tween->Play(true, 1.0f, 4.0f, 40.0f, 0.0f, 0.0f);
    EXPECT_EQ(tween->elapsed, 3.0f);
    RunFrames(1);
    // One frame takes the elapsed time from 3 to 3.0167 of 4 seconds, so x is about 30.17. A tween
    // that began at zero would stand near 0.17.
    EXPECT_NEAR(object->get_transform()->get_localPosition().x, 40.0f * (3.0f + 1.0f / 60.0f) / 4.0f, 1e-3f);
}

TEST_F(SimpleTweenTest, InWorldSpaceTheParentsPlaceCountsAndEachChannelHasItsEase)
{
    KolviEngine::GameObject* parent = NewObject("Parent");
    parent->get_transform()->set_position(KolviEngine::Vector3(100, 0, 0));
    // With false the child keeps its local zero under the new parent, so its world x becomes 100,
    // which is what the tween must capture as its start.
    object->get_transform()->SetParent(parent->get_transform().Get(), false);
    tween->SetEasing(&EaseLibrary::Linear, &EaseLibrary::InQuad, &EaseLibrary::OutQuad);
    tween->Play(false, 2.0f, 2.0f, 110.0f, 10.0f, 10.0f);
    EXPECT_EQ(tween->from, KolviEngine::Vector3(100, 0, 0)) << "captured in the world";
    // 60 of 120 frames is a share of 0.5. Linear gives 100 + 5 = 105, InQuad 10 x 0.25 = 2.5 and
    // OutQuad 10 x 0.75 = 7.5, so channels with swapped eases would be noticed.
    RunFrames(60);
    const KolviEngine::Vector3 half = object->get_transform()->get_position();
    EXPECT_NEAR(half.x, 105.0f, 0.1f);
    EXPECT_NEAR(half.y, 2.5f, 0.1f);
    EXPECT_NEAR(half.z, 7.5f, 0.1f);
    FramesUntilDone(200);
    // The world target (110, 10, 10) less the parent's (100, 0, 0) is local (10, 10, 10).
    EXPECT_EQ(object->get_transform()->get_localPosition(), KolviEngine::Vector3(10, 10, 10));
}

TEST_F(SimpleTweenTest, TheRotationVariantTurnsTheEulerAngles)
{
    const sr::Ref<SimpleRotationTween> turn = Add<SimpleRotationTween>(NewObject("Turned"));
    EXPECT_FALSE(turn->get_enabled());
    turn->Play(1.0f, 1.0f, 0.0f, 90.0f, 0.0f);
    // Half of the 60 frames gives half of 90 degrees. One frame is 1.5 degrees, so the tolerance
    // of 1 does not hide a missing or extra step.
    RunFrames(30);
    EXPECT_NEAR(turn->get_transform()->get_localEulerAngles().y, 45.0f, 1.0f);
    // 70 frames in all, past the 60 of the run, so the end value has been written.
    RunFrames(40);
    EXPECT_FALSE(turn->get_enabled());
    EXPECT_NEAR(turn->get_transform()->get_localEulerAngles().y, 90.0f, 1e-3f);
}

TEST_F(SimpleTweenTest, ATweenOfNoLengthEndsAtItsFirstFrame)
{
    tween->Play(0.0f, 0.0f, 3.0f, 0.0f, 0.0f);
    // One frame and not none: Play leaves the tween enabled even with no duration, and the first
    // step finishes it.
    EXPECT_EQ(FramesUntilDone(10), 1);
    EXPECT_EQ(object->get_transform()->get_localPosition(), KolviEngine::Vector3(3, 0, 0));
}

TEST_F(SimpleTweenTest, EventsComeInTheirOrderAndRemovingOneNeverAddedLeavesTheList)
{
    std::vector<std::string> raised;
    // Every call makes a new callback object, so a second one with the same text would still be a
    // different listener. The lambdas write to the local list by reference.
    const auto note = [&raised](const char* what) {
        return SimpleTween::Callback::FromLambda([&raised, what] { raised.push_back(what); });
    };
    const sr::Ref<SimpleTween::Callback> started = note("start");
    const sr::Ref<SimpleTween::Callback> completed = note("complete");
    const sr::Ref<SimpleTween::Callback> alsoCompleted = note("complete too");
    int updates = 0;
    tween->AddOnStart(started);
    tween->AddOnComplete(completed);
    tween->AddOnComplete(alsoCompleted);
    tween->AddOnUpdate(SimpleTween::Callback::FromLambda([&updates] { ++updates; }));

    // This callback matches no entry, so both completion listeners must stay.
    tween->RemoveOnComplete(note("never added"));
    // An ASSERT, because the next line goes through this reference.
    ASSERT_TRUE(tween->onComplete);
    EXPECT_EQ(tween->onComplete->InvocationList().size(), 2u);

    tween->Play(0.5f, 0.5f, 1.0f, 1.0f, 1.0f);
    const int frames = FramesUntilDone(100);
    EXPECT_EQ(raised, (std::vector<std::string>{"start", "complete", "complete too"}));
    // The last step counts too: it raises an update as well as the completion.
    EXPECT_EQ(updates, frames) << "one update a step";

    // Only the first completion listener goes. The start listener and the other completion
    // listener must live on into a second run of the same tween.
    tween->RemoveOnComplete(completed);
    raised.clear();
    tween->Play(0.1f, 0.1f, 0.0f, 0.0f, 0.0f);
    FramesUntilDone(100);
    EXPECT_EQ(raised, (std::vector<std::string>{"start", "complete too"}));

    // The tween still runs after this, but with no listener left the list stays empty.
    tween->ClearEvents();
    raised.clear();
    tween->Play(0.1f, 0.1f, 0.0f, 0.0f, 0.0f);
    FramesUntilDone(100);
    EXPECT_TRUE(raised.empty());
}

struct EaseCase
{
    const char* name;
    EaseFunction ease;
};

// Curves that meet both ends within 1e-5. The exponential ones are left out because they miss an
// end by more than that, and Punch because it takes two arguments.
const EaseCase kEases[] = {
    {"Linear", &EaseLibrary::Linear},         {"Spring", &EaseLibrary::Spring},
    {"InQuad", &EaseLibrary::InQuad},         {"OutQuad", &EaseLibrary::OutQuad},
    {"InOutQuad", &EaseLibrary::InOutQuad},   {"InCubic", &EaseLibrary::InCubic},
    {"OutCubic", &EaseLibrary::OutCubic},     {"InOutCubic", &EaseLibrary::InOutCubic},
    {"InQuart", &EaseLibrary::InQuart},       {"OutQuart", &EaseLibrary::OutQuart},
    {"InOutQuart", &EaseLibrary::InOutQuart}, {"InQuint", &EaseLibrary::InQuint},
    {"OutQuint", &EaseLibrary::OutQuint},     {"InOutQuint", &EaseLibrary::InOutQuint},
    {"InSine", &EaseLibrary::InSine},         {"OutSine", &EaseLibrary::OutSine},
    {"InOutSine", &EaseLibrary::InOutSine},   {"InCirc", &EaseLibrary::InCirc},
    {"OutCirc", &EaseLibrary::OutCirc},       {"InOutCirc", &EaseLibrary::InOutCirc},
    {"InBounce", &EaseLibrary::InBounce},     {"OutBounce", &EaseLibrary::OutBounce},
    {"InOutBounce", &EaseLibrary::InOutBounce}, {"InBack", &EaseLibrary::InBack},
    {"OutBack", &EaseLibrary::OutBack},       {"InOutBack", &EaseLibrary::InOutBack},
    {"InElastic", &EaseLibrary::InElastic},   {"OutElastic", &EaseLibrary::OutElastic},
    {"InOutElastic", &EaseLibrary::InOutElastic},
};

TEST(EaseLibraryTest, EveryCurveRunsFromItsStartToItsEnd)
{
    for (const EaseCase& c : kEases)
    {
        SCOPED_TRACE(c.name);
        // Running from 2 to 6 instead of 0 to 1 catches a curve that forgets to add its start or
        // to scale by the difference.
        EXPECT_NEAR(c.ease(2.0f, 6.0f, 0.0f), 2.0f, 1e-5f);
        EXPECT_NEAR(c.ease(2.0f, 6.0f, 1.0f), 6.0f, 1e-5f);
    }
    // The exponential curves stop 2^-10 of the way short of their far end (half that for the
    // in-out one): a tween's finish writes its end exactly.
    EXPECT_NEAR(EaseLibrary::InExpo(0.0f, 1.0f, 0.0f), 1.0f / 1024.0f, 1e-7f);
    EXPECT_EQ(EaseLibrary::InExpo(0.0f, 1.0f, 1.0f), 1.0f);
    EXPECT_EQ(EaseLibrary::OutExpo(0.0f, 1.0f, 0.0f), 0.0f);
    EXPECT_NEAR(EaseLibrary::OutExpo(0.0f, 1.0f, 1.0f), 1.0f - 1.0f / 1024.0f, 1e-7f);
    // The in-out curve misses at both ends, by 0.5 / 1024 or about 0.0005, while InExpo misses
    // only its start and OutExpo only its end.
    EXPECT_NEAR(EaseLibrary::InOutExpo(0.0f, 1.0f, 0.0f), 0.5f / 1024.0f, 1e-7f);
    EXPECT_NEAR(EaseLibrary::InOutExpo(0.0f, 1.0f, 0.5f), 0.5f, 1e-7f);
    EXPECT_NEAR(EaseLibrary::InOutExpo(0.0f, 1.0f, 1.0f), 1.0f - 0.5f / 1024.0f, 1e-7f);
}

TEST(EaseLibraryTest, MarkedPointsOfTheCurves)
{
    // The way from 350 to 10 is taken as 20 degrees up to 370, so the middle is 360; the result is
    // not wrapped back to 0.
    EXPECT_EQ(EaseLibrary::AngleLerp(350.0f, 10.0f, 0.5f), 360.0f) << "through 0, not back through 180";
    // The other way round 350 counts as -10, and the middle of 10 and -10 is 0.
    EXPECT_EQ(EaseLibrary::AngleLerp(10.0f, 350.0f, 0.5f), 0.0f);
    // A difference of 90 is already the short way, so this is a plain 10 + 45.
    EXPECT_EQ(EaseLibrary::AngleLerp(10.0f, 100.0f, 0.5f), 55.0f);
    EXPECT_EQ(EaseLibrary::OutBounce(0.0f, 1.0f, 1.0f), 1.0f);
    EXPECT_EQ(EaseLibrary::InBack(0.0f, 1.0f, 1.0f), 1.0f);
    EXPECT_EQ(EaseLibrary::Punch(1.0f, 0.0f), 0.0f);
    EXPECT_EQ(EaseLibrary::Punch(1.0f, 1.0f), 0.0f);
    // The decay's exponent is -10 x 0.075 = -0.75, so a punch of 2 reaches about 1.19 here.
    EXPECT_NEAR(EaseLibrary::Punch(2.0f, 0.075f), 2.0f * std::exp2(-0.75f), 1e-5f) << "the first crest";
    EXPECT_EQ(EaseLibrary::Linear(0.0f, 10.0f, 1.5f), 10.0f) << "clamped";
    EXPECT_NEAR(EaseLibrary::InQuad(0.0f, 10.0f, 0.5f), 2.5f, 1e-6f);
    EXPECT_NEAR(EaseLibrary::InOutCubic(0.0f, 10.0f, 0.5f), 5.0f, 1e-5f);
    EXPECT_NEAR(EaseLibrary::OutBounce(0.0f, 1.0f, 1.0f / 2.75f), 1.0f, 1e-5f) << "the first landing";
    // Leaving the range of start and end is part of the back curves, so only the side is checked,
    // not the amount.
    EXPECT_LT(EaseLibrary::InBack(0.0f, 1.0f, 0.3f), 0.0f) << "backs up first";
    EXPECT_GT(EaseLibrary::OutBack(0.0f, 1.0f, 0.7f), 1.0f) << "overshoots";
    EXPECT_NEAR(EaseLibrary::InOutElastic(0.0f, 1.0f, 0.5f), 0.5f, 1e-5f);
}
} // namespace
} // namespace AnimalWheel
