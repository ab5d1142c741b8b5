// The camera scripts over real frames: the field-of-view kick's rise and fall as coroutines, the
// curve bob's cycles, the followers, and the pointer rotator's absolute aim.
#include <gtest/gtest.h>

#include "Host/ScriptRuntime/Core/RaisedForTests.h"
#include "Runtime/Scripting/Behaviours/UserBehaviour.h"
#include "Testing/FrameDriver.h"
#include "Tools/Samples/Camera/CameraMotion.h"
#include "Tools/Samples/SampleScripts.h"
#include "Tools/Samples/Utility/MotionUtilities.h"
#include "UI/Testing/FakeInput.h"
#include "UI/Testing/GraphicTestFixture.h"

namespace KolviSamples {
namespace {

using KolviEngine::GameObject;
using KolviEngine::Vector3;
using ScriptApiTesting::g_FrameSeconds;

class CameraMotionTest : public KolviEngine::UI::Testing::GraphicTest
{
protected:
    CameraMotionTest() : GraphicTest({kSampleScriptAssembly}, &RegisterClasses) {}
    ~CameraMotionTest() override { g_FrameSeconds = 0; }
    static void RegisterClasses(ClassRegistry& registry)
    {
        KolviEngine::UI::Testing::RegisterGraphicTestClasses(registry);
        RegisterUserBehaviourClass(registry);
    }
    void RunFrames(int count, float seconds)
    {
        g_FrameSeconds = seconds;
        for (int i = 0; i < count; ++i)
            m_Frames.RunFrame(seconds);
    }
    static void ExpectNear(const Vector3& actual, const Vector3& expected, const char* what)
    {
        EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
        EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
        EXPECT_NEAR(actual.z, expected.z, 1e-3f) << what;
    }

    FrameDriver m_Frames;
};

TEST_F(CameraMotionTest, AFovKickRisesByItsAmountOverTheRiseTimeAndFallsBackExactlyToTheBase)
{
    const sr::Ref<KolviEngine::Camera> camera = NewObject("Camera")->AddComponent<KolviEngine::Camera>();
    camera->set_fieldOfView(60);
    const sr::Ref<FovKick> kick = sr::New<FovKick>();
    EXPECT_EQ(sr::RaisedClassName([&] { kick->Setup(camera.Get()); }), "System.Exception") << "no curve";
    EXPECT_EQ(kick->kickCamera.Get(), nullptr);
    const sr::Ref<sr::Array<KolviEngine::Keyframe>> keys = sr::Array<KolviEngine::Keyframe>::New(2);
    (*keys)[0] = KolviEngine::Keyframe(0, 0, 1, 1);
    (*keys)[1] = KolviEngine::Keyframe(1, 1, 1, 1);
    kick->kickCurve = sr::New<KolviEngine::AnimationCurve>(keys.Get());
    std::string message;
    EXPECT_EQ(sr::RaisedClassName([&] { kick->Setup(nullptr); }, &message), "System.Exception");
    EXPECT_EQ(message, FovKick::kNoCamera);
    kick->Setup(camera.Get());
    EXPECT_EQ(kick->baseFov, 60);

    // The owner runs the kicks as its coroutines, a step a frame.
    const sr::Ref<MoveAndSpin> owner = NewObject("Owner")->AddComponent<MoveAndSpin>();
    owner->StartCoroutine(kick->KickUp());
    RunFrames(11, 0.1f);
    EXPECT_NEAR(camera->get_fieldOfView(), 62.7f, 0.31f) << "about base + 3 after one second";
    const float top = camera->get_fieldOfView();
    owner->StartCoroutine(kick->KickDown());
    RunFrames(5, 0.1f);
    EXPECT_LT(camera->get_fieldOfView(), top);
    EXPECT_GT(camera->get_fieldOfView(), 60.0f);
    RunFrames(10, 0.1f);
    EXPECT_EQ(camera->get_fieldOfView(), 60.0f) << "exactly the base";
}

TEST_F(CameraMotionTest, TheCurveBobWalksItsDefaultCurveAndWrapsOncePastItsEnd)
{
    GameObject* cameraObject = NewObject("Camera");
    TransformOf(cameraObject)->set_localPosition(Vector3(0, 1.5f, 0));
    const sr::Ref<KolviEngine::Camera> camera = cameraObject->AddComponent<KolviEngine::Camera>();
    const sr::Ref<CurveBob> bob = sr::New<CurveBob>();
    bob->Setup(camera.Get(), 1);
    EXPECT_EQ(bob->curveEnd, 2.0f);
    g_FrameSeconds = 0.5f;
    const struct
    {
        float cycleBefore, x;
    } steps[] = {{0, 0}, {0.5f, 0.33f}, {1.0f, 0}, {1.5f, -0.33f}, {2.0f, 0}, {0.5f, 0.33f}};
    for (const auto& step : steps)
    {
        EXPECT_FLOAT_EQ(bob->cycleX, step.cycleBefore);
        const Vector3 position = bob->DoBob(1);
        EXPECT_NEAR(position.x, step.x, 1e-5f) << step.cycleBefore;
        EXPECT_NEAR(position.y, 1.5f + step.x, 1e-5f) << "the vertical cycle runs alike at ratio 1";
    }
}

TEST_F(CameraMotionTest, TheFollowersKeepTheirOffsetAndDistance)
{
    GameObject* target = NewObject("Target");
    TransformOf(target)->set_position(Vector3(5, 0, 5));
    const sr::Ref<FollowTarget> follower = NewObject("Follower")->AddComponent<FollowTarget>();
    follower->followed = TransformOf(target);
    const sr::Ref<SmoothFollow> chaser = NewObject("Chaser")->AddComponent<SmoothFollow>();
    chaser->chaseTarget = TransformOf(target);
    chaser->get_transform()->set_position(Vector3(5, 2, -20));
    RunFrames(1, 0.1f);
    ExpectNear(follower->get_transform()->get_position(), Vector3(5, 7.5f, 5), "above the target");
    // No damping: its own yaw (0) and height (2), ten units behind.
    ExpectNear(chaser->get_transform()->get_position(), Vector3(5, 2, -5), "behind the target");
}

TEST_F(CameraMotionTest, AnAbsolutePointerRotatorAimsByThePointersPlaceOnTheScreen)
{
    const sr::Ref<PointerRotator> rotator = NewObject("Head")->AddComponent<PointerRotator>();
    rotator->relativeMode = false;
    auto& input = KolviEngine::UI::Testing::FakeInput();
    input.mousePosition = KolviEngine::Vector2(float(input.screenWidth), float(input.screenHeight) / 2);
    RunFrames(1, 0.02f);
    EXPECT_FLOAT_EQ(rotator->targetAngles.y, 35.0f) << "the right edge";
    EXPECT_FLOAT_EQ(rotator->targetAngles.x, 0.0f);
    input.mousePosition = KolviEngine::Vector2(float(input.screenWidth) / 2, float(input.screenHeight) / 2);
    RunFrames(100, 0.02f);
    EXPECT_NEAR(rotator->followAngles.y, 0.0f, 0.05f) << "the centre, after damping";
    const Vector3 forward = rotator->get_transform()->get_forward();
    ExpectNear(forward, Vector3(0, 0, 1), "aims straight ahead");
}

} // namespace
} // namespace KolviSamples
