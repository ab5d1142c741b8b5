// The camera shake in the running engine on the 1/60 s clock: the view matrix a shake writes
// frame by frame, cycles and the end step, several shakes on one camera, both cancels, and the
// class-level operations without a component.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Core/Common/CameraShake.h"
#include "Game/Core/Common/EffectTestFixture.h"

namespace GameCore
{
namespace
{
using KolviEngine::Matrix4x4;
using KolviEngine::Quaternion;
using KolviEngine::Vector3;

// The fishing games' shake: five cycles, positional only, speed 50, no decay, no GUI offset.
const ShakeSettings kFishShake{5, Vector3(1, 1, 1), Vector3(0, 0, 0), 0.1f, 50, 0, 0, false};

// Puts a camera and its shake on one object and collects the raised events and the completion
// callbacks in a single list, so a test can check their order relative to each other as well as
// their number.
class CameraShakeTest : public EffectTest
{
protected:
    CameraShakeTest()
    {
        // The object stays inactive until both components are on it, so the shake is enabled with
        // the camera already beside it.
        KolviEngine::GameObject* object = NewObject("camera");
        object->SetActive(false);
        camera = Add<KolviEngine::Camera>(object);
        shake = Add<CameraShake>(object);
        object->SetActive(true);
        shake->add_ShakeBegan(Record("began"));
        shake->add_AllShakesEnded(Record("ended"));
    }
    // The registered component is a static reference that outlives the fixture; clearing it keeps
    // the next test from starting with this one's component.
    ~CameraShakeTest() override { CameraShake::Instance = nullptr; }
    sr::Ref<SimpleCallback> Record(std::string name)
    {
        // The lambda owns its copy of the name but holds the fixture by pointer, so it must not be
        // raised after the fixture is gone.
        return SimpleCallback::FromLambda([this, name] { events.push_back(name); });
    }
    Matrix4x4 View() { return camera->get_worldToCameraMatrix(); }
    Vector3 Translation()
    {
        const Matrix4x4 view = View();
        // Elements 12 to 14 are the translation column, and 0, 5 and 10 the diagonal the other
        // checks read.
        return {view.m[12], view.m[13], view.m[14]};
    }
    // The camera's own view: it sits at the origin unturned, so only z is mirrored.
    void ExpectOwnView()
    {
        const Matrix4x4 view = View();
        EXPECT_FLOAT_EQ(view.m[0], 1.0f);
        EXPECT_FLOAT_EQ(view.m[5], 1.0f);
        EXPECT_FLOAT_EQ(view.m[10], -1.0f);
        ExpectNearVector(Translation(), Vector3());
    }

    sr::Ref<KolviEngine::Camera> camera;
    sr::Ref<CameraShake> shake;
    std::vector<std::string> events;
};

// No frame is run before the checks: starting a shake already writes the first offset within the
// call. The vertical offset is compared by size only, as its sign is not fixed.
TEST_F(CameraShakeTest, TheFirstFrameHasOnlyTheVerticalOffsetAtItsExtremeInAnEnlargedView)
{
    EXPECT_EQ(CameraShake::get_Instance().Get(), shake.Get());
    shake->StartShake(kFishShake);
    EXPECT_TRUE(CameraShake::IsShaking());
    EXPECT_EQ(events, std::vector<std::string>({"began"}));
    const Vector3 offset = Translation();
    EXPECT_FLOAT_EQ(offset.x, 0.0f);
    EXPECT_FLOAT_EQ(offset.z, 0.0f);
    EXPECT_FLOAT_EQ(std::abs(offset.y), 0.1f);
    const Matrix4x4 view = View();
    EXPECT_FLOAT_EQ(view.m[0], 1.1f);
    EXPECT_FLOAT_EQ(view.m[5], 1.1f);
    EXPECT_FLOAT_EQ(view.m[10], -1.1f);
}

// At speed 50 a 1/60 s frame advances about 0.833. Seven frames make 5.83 and eight make 6.67, the
// first total past a full turn of 6.28, which fits a cycle of eight frames and five cycles of
// forty.
TEST_F(CameraShakeTest, ACycleTakesEightFramesAndFiveCyclesEndInTheFortyFirst)
{
    shake->StartShake(kFishShake, Record("done"));
    std::vector<Vector3> offsets;
    // Entry k - 1 holds frame k. Forty entries allow 32 comparisons of frames eight apart, the
    // last between entries 39 and 31.
    for (int frame = 1; frame <= 40; ++frame)
    {
        RunFrames(1);
        ASSERT_TRUE(shake->get_IsShaking()) << frame;
        offsets.push_back(Translation());
    }
    // The phase restarts after every eighth frame, so frame k + 8 repeats frame k.
    for (int frame = 1; frame <= 32; ++frame)
        ExpectNearVector(offsets[size_t(frame + 7)], offsets[size_t(frame - 1)], 1e-4f);
    // Without this, offsets that were all zero would pass the repetition check.
    EXPECT_GT(std::abs(offsets[0].x), 0.01f);
    RunFrames(1);
    EXPECT_FALSE(shake->get_IsShaking());
    EXPECT_EQ(events, std::vector<std::string>({"began", "ended", "done"}));
    ExpectOwnView();
    EXPECT_EQ(shake->CountOf(camera.Get()), 0);
}

TEST_F(CameraShakeTest, OfTwoShakesOnlyTheLastToEndResetsAndRaisesBeforeItsCallback)
{
    shake->StartShake(kFishShake, Record("first done"));
    shake->StartShake(kFishShake, Record("second done"));
    EXPECT_EQ(shake->CountOf(camera.Get()), 2);
    EXPECT_EQ(shake->StateCountOf(camera.Get()), 2);
    RunFrames(41);
    // Both shakes finish in the same frame. The first leaves one still counted, so only its
    // callback runs; the second empties the count, which raises "ended" before its own callback.
    // "began" appears once because the second shake joined one already running.
    EXPECT_EQ(events, std::vector<std::string>({"began", "first done", "ended", "second done"}));
    EXPECT_EQ(shake->StateCountOf(camera.Get()), 0);
    EXPECT_EQ(shake->GuiRect.x, 0.0f);
    EXPECT_EQ(shake->GuiRect.y, 0.0f);
    ExpectOwnView();
}

TEST_F(CameraShakeTest, EqualAndOppositeOffsetsAverageToNoTranslation)
{
    sr::Vector<sr::Ref<CameraShakeState>> states;
    for (float sign : {1.0f, -1.0f})
    {
        const sr::Ref<CameraShakeState> state = sr::New<CameraShakeState>();
        state->positionOffset = Vector3(0.3f, -0.1f, 0.05f) * sign;
        state->rotationOffset = Quaternion::get_identity();
        states.push_back(state);
    }
    ExpectNearVector(CameraShake::AverageOffset(states), Vector3());
    // Both states now hold the same offset, so the sum is twice it, the division by two restores
    // it and the sign flips: -(0.3 + 0.3) / 2 = -0.3 in x.
    states[1]->positionOffset = Vector3(0.3f, -0.1f, 0.05f);
    ExpectNearVector(CameraShake::AverageOffset(states), Vector3(-0.3f, 0.1f, -0.05f));
    // The first rotation is subtracted from the zero sum; the result is normalised all the same.
    const Quaternion average = CameraShake::AverageRotation(states);
    // A quaternion and its negative are the same rotation, so only the size of w matters.
    EXPECT_FLOAT_EQ(std::abs(average.w), 1.0f);
}

TEST_F(CameraShakeTest, AnImmediateCancelResetsAtOnceAndRaisesNothing)
{
    shake->StartShake(kFishShake, Record("done"));
    RunFrames(5);
    CameraShake::Cancel();
    EXPECT_FALSE(CameraShake::IsShaking());
    ExpectOwnView();
    EXPECT_EQ(shake->CountOf(camera.Get()), 0);
    // The whole shake would end in frame 41, so 60 more frames give a routine that survived the
    // cancel time to add an event.
    RunFrames(60);
    EXPECT_EQ(events, std::vector<std::string>({"began"}));
}

TEST_F(CameraShakeTest, ATimedCancelReturnsOverItsTimeAndIgnoresFurtherCancels)
{
    // Nothing is shaking yet, so this cancel is ignored and must not leave the cancelling flag set
    // for the shake that follows.
    CameraShake::Cancel(0.1f);
    EXPECT_FALSE(CameraShake::IsCancelling());
    shake->StartShake(kFishShake, Record("done"));
    RunFrames(3);
    CameraShake::Cancel(0.1f);
    EXPECT_TRUE(CameraShake::IsCancelling());
    // An immediate cancel would clear the shaking flag at once; that it stays set shows the call
    // was ignored during the timed return.
    CameraShake::Cancel();
    EXPECT_TRUE(CameraShake::IsShaking());
    RunFrames(3);
    EXPECT_TRUE(CameraShake::IsCancelling());
    // The return's frames use scale 1: the enlargement is gone at once.
    EXPECT_NEAR(View().m[5], 1.0f, 1e-4f);
    // The return's 0.1 s is six frames: three have run, leaving it halfway, and four more carry it
    // past its end.
    RunFrames(4);
    EXPECT_FALSE(CameraShake::IsCancelling());
    EXPECT_FALSE(CameraShake::IsShaking());
    ExpectOwnView();
    EXPECT_EQ(events, std::vector<std::string>({"began"}));
}

TEST_F(CameraShakeTest, ACountOfZeroEndsInItsFirstStep)
{
    ShakeSettings none = kFishShake;
    none.shakeCount = 0;
    CameraShake::Shake(none, Record("done"));
    // No frame has been run, so the start, the end and the callback all happened inside the call,
    // in that order.
    EXPECT_EQ(events, std::vector<std::string>({"began", "ended", "done"}));
    EXPECT_FALSE(CameraShake::IsShaking());
    EXPECT_EQ(shake->CountOf(camera.Get()), 0);
}

TEST_F(CameraShakeTest, WithoutCamerasAShakeStartsNothingAndWithoutAComponentNothingHappens)
{
    KolviEngine::GameObject* bare = NewObject("no camera");
    const sr::Ref<CameraShake> empty = Add<CameraShake>(bare);
    EXPECT_EQ(m_Log.CountMessage(CameraShake::kNoCameraText), 1u);
    // The component enabled last takes over the registration, so the class-level calls below reach
    // this one and not the fixture's, which does have a camera.
    EXPECT_EQ(CameraShake::get_Instance().Get(), empty.Get());
    std::vector<std::string> seen;
    CameraShake::Shake(kFishShake, SimpleCallback::FromLambda([&seen] { seen.push_back("done"); }));
    // Fifty frames outlast the 41 this shake would take, so a missing callback means that no
    // routine was started, not that one is still running.
    RunFrames(50);
    EXPECT_TRUE(seen.empty());
    EXPECT_FALSE(CameraShake::IsShaking());
    // From here the class-level calls have no component to reach: they must return quietly, and
    // the two questions must answer false.
    CameraShake::Instance = nullptr;
    CameraShake::Shake();
    CameraShake::Cancel(1);
    EXPECT_FALSE(CameraShake::IsShaking());
    EXPECT_FALSE(CameraShake::IsCancelling());
}
} // namespace
} // namespace GameCore
