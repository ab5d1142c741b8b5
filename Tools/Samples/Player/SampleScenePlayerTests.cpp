// The sample scene in the started player, on the player's own frames: a finger drags the on-screen
// joystick to the right, its channel in the virtual input registry drives a body sideways while
// the thrust cone pushes it along its axis, and a runner steering at the progress tracker's target
// goes once round the square route. Nothing logs a script exception.
#include <gtest/gtest.h>

#include <algorithm>

#include "Content/Samples/SampleScene.h"
#include "Host/ScriptRuntime/Core/Reflect.h"
#include "Host/ScriptRuntime/Core/String.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Player/Initialization/PlayerScriptTestFixture.h"
#include "Runtime/Player/Input/TouchTestSupport.h"
#include "Runtime/Player/iOS/EntryPoints.h"
#include "Runtime/Player/Screen/ScreenManagerIPhone.h"
#include "ScriptAPI/ScriptTypes.h"
#include "Tools/Samples/Input/VirtualInputRegistry.h"
#include "Tools/Samples/SampleScripts.h"
#include "Tools/Samples/Testing/SampleInputTestFixture.h"
#include "Tools/Samples/Utility/WaypointRoute.h"

namespace KolviSamples {

// What steers the scene's objects here: the body is pushed sideways by the registry's horizontal
// axis, the runner walks straight at its tracker's target.
class AxisPushedBody final : public KolviEngine::UserBehaviour
{
    KV_CLASS(AxisPushedBody, KolviEngine::UserBehaviour)
public:
    static constexpr float kPush = 20.0f;
    void FixedUpdate()
    {
        const float axis = VirtualInputRegistry::GetAxis(KV_STR(u"Horizontal"));
        GetComponent<KolviEngine::Rigidbody>()->AddForce(KolviEngine::Vector3(axis * kPush, 0, 0),
                                                          KolviEngine::ForceMode::Force);
    }
};

class TargetWalker final : public KolviEngine::UserBehaviour
{
    KV_CLASS(TargetWalker, KolviEngine::UserBehaviour)
public:
    static constexpr float kSpeed = 10.0f;
    void LateUpdate()
    {
        const sr::Ref<RouteProgressTracker> tracker = GetComponent<RouteProgressTracker>();
        const sr::Ref<KolviEngine::Transform> transform = get_transform();
        transform->set_position(KolviEngine::Vector3::MoveTowards(
            transform->get_position(), tracker->target->get_position(), kSpeed * KolviEngine::Time::get_deltaTime()));
    }
};

KV_REFLECT(AxisPushedBody, "Kolvi.Samples.Tests", "AxisPushedBody", kSampleScriptAssembly)
{
    KV_M(FixedUpdate);
}

KV_REFLECT(TargetWalker, "Kolvi.Samples.Tests", "TargetWalker", kSampleScriptAssembly)
{
    KV_M(LateUpdate);
}

namespace {

constexpr int kFrames = 300;

::Kolvi::GameObject* FindObject(const char* name)
{
    dynamic_array<::Object*> found(kMemTempAlloc);
    FindObjectsOfClass(::Kolvi::GameObject::kClassID, found, true);
    for (::Object* object : found)
        if (std::string(static_cast<::Kolvi::GameObject*>(object)->GetName()) == name)
            return static_cast<::Kolvi::GameObject*>(object);
    return nullptr;
}

class SampleScenePlayerTest : public PlayerScriptTest
{
protected:
    // The joystick writes to the touch backend; the names go again when the test ends.
    SampleScenePlayerTest()
    {
        m_Names(KolviEngine::UI::StandaloneInputModule::kDefaultHorizontalAxis);
        m_Names(KolviEngine::UI::StandaloneInputModule::kDefaultVerticalAxis);
        VirtualInputRegistry::SelectBackend(InputBackendKind::Touch);
    }

    static void Touch(int32_t phase, Vector2f location, Vector2f previous)
    {
        const AppTouch touch = touchtest::MakeTouch(touchtest::Finger(0), phase, location, previous);
        const void* eventTouches[] = {touch.touch};
        if (phase == ::Touch::kBegan)
            AppTouchesBegan(&touch, 1, eventTouches, 1);
        else if (phase == ::Touch::kMoved)
            AppTouchesMoved(&touch, 1, eventTouches, 1);
        else
            AppTouchesEnded(&touch, 1, eventTouches, 1);
    }

    Testing::RegistryNames m_Names;
};

TEST_F(SampleScenePlayerTest, AJoystickDragDrivesABodyWhileTheConePushesItAndTheRunnerLapsTheRoute)
{
    PlayerDataDescription description = MinimalPlayerData();
    AddSampleScene(description, 1,
                   {{&AxisPushedBody::Class(), &TargetWalker::Class()},
                    {UiContent::Behave<AxisPushedBody>()},
                    {UiContent::Behave<TargetWalker>()}});
    LogCapture log;
    StartPlayer(description);
    ASSERT_TRUE(IsRuntimeInitialized());
    // The shell gives the screen and, once its surface exists, the size drawn at, which the
    // overlay canvas follows.
    AppSetScreenSize(int32_t(touchtest::kScreenSize.x), int32_t(touchtest::kScreenSize.y), 1);
    static_cast<ScreenManagerIPhone&>(GetScreenManager())
        .SetCurrentRenderingSize(int32_t(touchtest::kScreenSize.x), int32_t(touchtest::kScreenSize.y));

    ::Kolvi::GameObject* body = FindObject(kSampleBodyName);
    ::Kolvi::GameObject* runner = FindObject(kSampleRunnerName);
    ASSERT_NE(body, nullptr);
    ASSERT_NE(runner, nullptr);
    const Vector3f bodyStart = body->QueryTransform()->GetPosition();
    const Vector3f runnerStart = runner->QueryTransform()->GetPosition();

    // The finger goes down on the joystick at the screen's centre and drags 100 points (200
    // pixels, past the range) to the right over ten frames, then holds.
    const Vector2f centre = touchtest::kMainViewSize * 0.5f;
    RunFrames(2);
    Touch(::Touch::kBegan, centre, centre);
    RunFrames(1);
    for (int step = 1; step <= 10; ++step)
    {
        Touch(::Touch::kMoved, centre + Vector2f(10.0f * step, 0), centre + Vector2f(10.0f * (step - 1), 0));
        RunFrames(1);
    }
    const float horizontal = VirtualInputRegistry::GetAxis(
        KV_STR(u"Horizontal"));
    EXPECT_FLOAT_EQ(horizontal, 1.0f) << "the knob at the end of its range";
    EXPECT_FLOAT_EQ(VirtualInputRegistry::GetAxis(
                        KV_STR(u"Vertical")),
                    0.0f)
        << "a drag along x only";

    float travelled = 0;
    float closestAfterHalfALap = 1e9f;
    Vector3f last = runner->QueryTransform()->GetPosition();
    for (int frame = 13; frame < kFrames - 1; ++frame)
    {
        RunFrames(1);
        const Vector3f now = runner->QueryTransform()->GetPosition();
        travelled += Magnitude(now - last);
        last = now;
        if (travelled > 2 * kSampleRouteSide)
            closestAfterHalfALap = std::min(closestAfterHalfALap, Magnitude(now - runnerStart));
    }
    Touch(::Touch::kEnded, centre + Vector2f(100, 0), centre + Vector2f(100, 0));
    RunFrames(1);

    EXPECT_GE(travelled, 4 * kSampleRouteSide) << "once round";
    EXPECT_LT(closestAfterHalfALap, 0.5f) << "back at the start";
    const Vector3f bodyNow = body->QueryTransform()->GetPosition();
    EXPECT_GT(bodyNow.x - bodyStart.x, 1.0f) << "pushed sideways by the joystick's channel";
    EXPECT_GT(bodyNow.z - bodyStart.z, 1.0f) << "pushed along the cone";
    EXPECT_FLOAT_EQ(VirtualInputRegistry::GetAxis(
                        KV_STR(u"Horizontal")),
                    0.0f)
        << "released";
    ExpectNoScriptTrouble(log);
}

} // namespace
} // namespace KolviSamples
