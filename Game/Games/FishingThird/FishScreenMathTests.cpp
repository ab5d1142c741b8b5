// The design space's way to the world through a camera of the running engine, and the signed
// angle's edges.
#include <cmath>

#include <gtest/gtest.h>

#include "Game/Games/FishingThird/FishScreenMath.h"
#include "Game/Games/FishingThird/FishTableViews.h"
#include "Game/Platform/TestSupport/LogRecorder.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Scripting/AssemblyManager.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "ScriptAPI/EngineTestFixture.h"
#include "Runtime/Scripting/ScriptingTestBridges.h"
#include "Runtime/Scripting/ScriptingTwins.h"
#include "Host/ScriptRuntime/Core/ICall.h"
#include "ScriptAPI/Rendering/Settings.h"
#include "Testing/ObjectModelEnvironment.h"

namespace FishingThird
{
namespace
{
// EXPECT_FLOAT_EQ allows four units in the last place, so the two ways of reaching a point may
// round a little differently.
void ExpectSamePoint(const KolviEngine::Vector3& actual, const KolviEngine::Vector3& expected)
{
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
    EXPECT_FLOAT_EQ(actual.z, expected.z);
}

// The screen's size calls belong to the player, which the games' tests do not run: a 1024 x 768
// screen stands in.
int32_t StandInScreenWidth() { return 1024; }
int32_t StandInScreenHeight() { return 768; }

// An engine with cameras on a 1024 x 768 display.
class FishScreenMathTest : public ::testing::Test
{
protected:
    FishScreenMathTest()
    {
        InstallScriptBridgesForTest();
        GetAssemblyManager().LoadAssemblies({kEngineScriptAssembly});
        GetCameraManager().SetDisplaySize(Vector2f(1024.0f, 768.0f));
        sr::RegisterInternalCall("KolviEngine.Screen::get_width", &StandInScreenWidth);
        sr::RegisterInternalCall("KolviEngine.Screen::get_height", &StandInScreenHeight);
    }
    ~FishScreenMathTest() override
    {
        // The panel belongs to the test body, whose reference is gone by now. Left alone, the
        // static pointer would carry over into the next test.
        FishTablePanel::Instance = nullptr;
        DestroyAllLiveObjects();
        GetCameraManager().SetDisplaySize(Vector2f(0.0f, 0.0f));
        UninstallScriptBridgesForTest();
    }
    static void RegisterClasses(ClassRegistry& registry)
    {
        RegisterScriptingClasses(registry);
        RegisterCameraClasses(registry);
    }

    // Members are built in this order before the constructor's body, so the object environment
    // stands before assemblies are loaded. They go in reverse order after the destructor's body,
    // which still needs them to destroy the live objects.
    ObjectModelEnvironment m_Environment{&RegisterClasses};
    ScriptApiTesting::ScopedAssemblyManager m_AssemblyManager;
    sr::PoolScope m_Pool;
    GamePlatform::LogRecorder log;
};

TEST_F(FishScreenMathTest, TheDesignCornersAreTheScreenCornersOfThePanelCamera)
{
    // The panel's camera looks at the table straight on: orthographic, so every screen point has
    // its own world point at distance 0.
    Camera& camera = *CreateGameObject("table panel camera", {"Transform", "Camera"}).QueryComponent<Camera>();
    camera.SetOrthographic(true);
    const sr::Ref<FishTablePanel> panel = sr::New<FishTablePanel>();
    panel->Camera = static_cast<KolviEngine::Camera*>(ToScriptObject(&camera));
    ASSERT_TRUE(panel->Camera);
    // Instance is a bare pointer here, so the local reference above has to outlive the
    // DesignToWorld calls.
    FishTablePanel::Instance = panel.Get();
    const float width = float(KolviEngine::Screen::get_width()), height = float(KolviEngine::Screen::get_height());
    ASSERT_EQ(width, 1024);
    ASSERT_EQ(height, 768);

    const FishScreenMath& math = FishScreenMath::Instance();
    const KolviEngine::Vector3 bottomLeft = panel->Camera->ScreenToWorldPoint({0, 0, 0});
    const KolviEngine::Vector3 topRight = panel->Camera->ScreenToWorldPoint({width, height, 0});
    // If the camera gave one point for every pixel, the comparisons below would pass without
    // proving anything.
    ASSERT_NE(bottomLeft.x, topRight.x);
    ASSERT_NE(bottomLeft.y, topRight.y);
    // Design y 900 is the bottom edge: (900 - 900) / 900 is 0, so the point is pixel (0, 0).
    ExpectSamePoint(math.DesignToWorld(0, 900), bottomLeft);
    ExpectSamePoint(math.DesignToWorld(1400, 0), topRight);
    // 700 of 1400 and 450 of 900 are both one half, which is pixel (512, 384).
    ExpectSamePoint(math.DesignToWorld(700, 450), panel->Camera->ScreenToWorldPoint({width / 2, height / 2, 0}));
}

TEST_F(FishScreenMathTest, WithoutAPanelCameraThePointIsTheOriginAndOneLine)
{
    // No panel is set in this test, so the member passes a null camera on and the static one logs
    // and returns zeros.
    ExpectSamePoint(FishScreenMath::Instance().DesignToWorld(1400, 0), {0, 0, 0});
    EXPECT_EQ(log.CountContaining("No table camera"), 1u);
}

TEST(FishSignedAngleTest, IsZeroOnTheReferenceMinusNinetyOnTheSideAndNeverNaN)
{
    const KolviEngine::Vector3 reference{0, 1, 0}, side{1, 0, 0};
    EXPECT_FLOAT_EQ(FishScreenMath::SignedAngle(reference, reference, side), 0);
    // The dot with the reference is 0, so the arc cosine gives 90; the dot with the side axis is
    // 1, above 0, which turns it into -90.
    EXPECT_FLOAT_EQ(FishScreenMath::SignedAngle(side, reference, side), -90);
    EXPECT_FLOAT_EQ(FishScreenMath::SignedAngle({-1, 0, 0}, reference, side), 90);
    // A dot just beyond 1, as normalizing can leave it.
    const float beyond = FishScreenMath::SignedAngle({0, 1.0000001f, 0}, reference, side);
    EXPECT_FALSE(std::isnan(beyond));
    EXPECT_FLOAT_EQ(beyond, 0);
    // The clamp's lower end: the dot becomes -1 and the angle 180. The direction is at right
    // angles to the side axis, so the sign stays positive.
    EXPECT_FLOAT_EQ(FishScreenMath::SignedAngle({0, -1.0000001f, 0}, reference, side), 180);
}
} // namespace
} // namespace FishingThird
