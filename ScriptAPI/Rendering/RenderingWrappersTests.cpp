// The small rendering and settings wrappers: what each adds to its internal calls, and the
// finaliser shape of the handle classes.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "Host/ScriptRuntime/Core/GCHandle.h"
#include "Host/ScriptRuntime/Core/Heap.h"
#include "Host/ScriptRuntime/Core/RaisedForTests.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "ScriptAPI/Attributes.h"
#include "ScriptAPI/EngineTestFixture.h"
#include "ScriptAPI/Rendering/RenderingWrappers.h"
#include "ScriptAPI/Rendering/Settings.h"

namespace {

using namespace KolviEngine;

// The recorders are registered as plain function pointers, which carry no state, so what they
// receive lands in these globals. They are not cleared between tests; a test that reads one first
// makes the call that fills it.
std::vector<float> g_WrapperLine;
std::vector<int32_t> g_WrapperResolution;
// Atomic, so the clean-up reads it correctly from whichever thread runs the finaliser.
std::atomic<bool> g_FailGradientCleanup{false};

void RecordWrapperLine(Vector3* from, Vector3* to)
{
    g_WrapperLine = {from->x, from->y, from->z, to->x, to->y, to->z};
}
void RecordWrapperResolution(int32_t width, int32_t height, bool fullScreen, int32_t refreshRate)
{
    // The flag becomes 0 or 1 among the integers, so full screen at 800 by 600 is recorded as 800,
    // 600, 1, 0.
    g_WrapperResolution = {width, height, fullScreen, refreshRate};
}
Resolution WrapperResolution()
{
    // A fixed answer, so the expected text does not depend on a real display.
    return {640, 480, 60};
}
// The engine's clean-up, which then raises when told to.
void CleanupGradientAndRaiseWhenTold(Gradient* gradient)
{
    // The real clean-up comes first, so the ramp is released even when the failure is then raised.
    ICALL_Gradient_Cleanup(gradient);
    if (g_FailGradientCleanup)
        sr::Throw<KolviException>("the ramp could not be freed");
}

// Runs each test with the scripting and lighting classes registered and four internal calls
// replaced. Calls without a replacement, such as the other gizmo and the light ones, reach the
// engine sides.
class RenderingWrappersTest : public ScriptApiTesting::EngineTest
{
protected:
    RenderingWrappersTest() : EngineTest(&RegisterClasses, {})
    {
        // Recorders in place of the engine sides.
        sr::RegisterInternalCall("KolviEngine.Gizmos::INTERNAL_CALL_DrawLine", &RecordWrapperLine);
        sr::RegisterInternalCall("KolviEngine.Screen::SetResolution", &RecordWrapperResolution);
        sr::RegisterInternalCall("KolviEngine.Screen::get_currentResolution", &WrapperResolution);
        // While the flag is off this does just what the engine's own clean-up does, so gradients
        // in the other tests behave normally.
        sr::RegisterInternalCall("KolviEngine.Gradient::Cleanup", &CleanupGradientAndRaiseWhenTold);
    }
    // Static, because the constructor hands its address to the base class before this object is
    // constructed.
    static void RegisterClasses(ClassRegistry& registry)
    {
        RegisterScriptingClasses(registry);
        RegisterLightingClasses(registry);
    }
};

TEST_F(RenderingWrappersTest, ARayIsTheLineFromItsStartToStartPlusDirection)
{
    Gizmos::DrawRay({1, 2, 3}, {1, 0, 0});
    EXPECT_EQ(g_WrapperLine, (std::vector<float>{1, 2, 3, 2, 2, 3}));
}

// Harmless here means that the calls return and log nothing. DrawLine is left out because the
// fixture has a recorder in its place.
TEST_F(RenderingWrappersTest, EveryOtherGizmoCallIsHarmless)
{
    Gizmos::DrawWireSphere({0, 0, 0}, 1);
    Gizmos::DrawSphere({0, 0, 0}, 1);
    Gizmos::DrawWireCube({0, 0, 0}, {1, 1, 1});
    Gizmos::DrawIcon({0, 0, 0}, Text("icon"));
    Gizmos::set_color(Color{1, 0, 0, 1});
    Gizmos::set_matrix(Matrix4x4{});
    Gizmos::DrawFrustum({0, 0, 0}, 60, 100, 0.3f, 1.5f);
    EXPECT_TRUE(m_Log.GetMessages().empty());
}

TEST_F(RenderingWrappersTest, TheThreeArgumentResolutionPassesRefreshRateZero)
{
    // The three-argument form goes through the four-argument one, so the recorder sees the default
    // rate as its last value.
    Screen::SetResolution(800, 600, true);
    EXPECT_EQ(g_WrapperResolution, (std::vector<int32_t>{800, 600, 1, 0}));
    const Resolution current = Screen::get_currentResolution();
    EXPECT_EQ(current.get_width(), 640);
    EXPECT_EQ(current.get_height(), 480);
    EXPECT_EQ(current.ToString()->View(), u"640 x 480 @ 60Hz");
}

TEST_F(RenderingWrappersTest, QuaternionElementsByIndex)
{
    Quaternion q{1, 2, 3, 4};
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(q.get_Item(i), float(i + 1));
    // Index 3 is w, so the write must show in the named member too.
    q.set_Item(3, 9);
    EXPECT_EQ(q.w, 9);
    // The nearest invalid index on either side of 0 to 3; both the read and the write must refuse
    // it.
    for (const int32_t index : {4, -1})
    {
        EXPECT_EQ(sr::RaisedClassName([&] { q.get_Item(index); }), "System.IndexOutOfRangeException");
        EXPECT_EQ(sr::RaisedClassName([&] { q.set_Item(index, 0); }), "System.IndexOutOfRangeException");
    }
}

TEST_F(RenderingWrappersTest, AttributesKeepWhatTheirConstructorsGive)
{
    EXPECT_EQ(sr::New<SpacingAttribute>()->m_Height, 8.0f);
    EXPECT_EQ(sr::New<SpacingAttribute>(3.0f)->m_Height, 3.0f);
    const sr::Ref<TextAreaLinesAttribute> lines = sr::New<TextAreaLinesAttribute>(2, 5);
    EXPECT_EQ(lines->m_MinimumLines, 2);
    EXPECT_EQ(lines->m_MaximumLines, 5);
    EXPECT_TRUE(sr::IsSubclassOf(&SpacingAttribute::Class(), &PropertyAttribute::Class()));
    // Qualified because the engine's own Light in the global namespace is visible here as well.
    sr::RuntimeType* type = sr::TypeOf<KolviEngine::Light>();
    EXPECT_EQ(sr::New<ComponentRequirementAttribute>(type)->m_Type.Get(), type);
}

TEST_F(RenderingWrappersTest, AGradientOwnsAnEngineRampUntilItIsCleanedUp)
{
    const sr::Ref<Gradient> gradient = sr::New<Gradient>();
    EXPECT_NE(gradient->m_Native, sr::IntPtr(0));
    // Cleaned up directly rather than through the finaliser, so that the field can still be read.
    // The finaliser calls Cleanup again later, which is why a second call on a zero field has to
    // be harmless.
    InternalCalls::Gradient_Cleanup(gradient.Get());
    EXPECT_EQ(gradient->m_Native, sr::IntPtr(0));
    InternalCalls::Gradient_Cleanup(gradient.Get()); // nothing left to free
}

TEST_F(RenderingWrappersTest, AGradientsFailingCleanUpReachesTheCollectorAfterItsFinaliserHasRun)
{
    // Gradients left over from other tests would otherwise be finalised while the flag is on, log
    // the same message and spoil the count of one.
    sr::RunPendingFinalizers(); // objects of earlier tests
    sr::GCHandle watch;
    {
        const sr::Ref<Gradient> gradient = sr::New<Gradient>();
        // A weak handle does not keep the gradient alive, so its target turning null shows that
        // the object was collected.
        watch = sr::NewGCHandle(gradient.Get(), sr::GCHandleKind::Weak);
    }
    g_FailGradientCleanup = true;
    sr::RunPendingFinalizers();
    // Switched off before the checks, so that a failing expectation cannot leave later clean-ups
    // raising.
    g_FailGradientCleanup = false;
    EXPECT_EQ(m_Log.CountMessage("Exception in the finaliser of KolviEngine.Gradient: the ramp could not be freed"), 1u);
    EXPECT_EQ(sr::GetGCHandleTarget(watch).Get(), nullptr) << "the gradient is gone all the same";
    sr::FreeGCHandle(watch);
}

TEST_F(RenderingWrappersTest, TheBaseFinaliserRunsAfterTheCleanUpAndACleanUpFailurePassesOnAfterIt)
{
    for (const bool cleanupRaises : {false, true})
    {
        SCOPED_TRACE(cleanupRaises ? "the clean-up raises" : "the clean-up succeeds");
        // Made anew for each case; otherwise the second run would add to the steps of the first.
        std::vector<std::string> steps;
        const std::string raised = sr::RaisedClassName([&] {
            FinalizeAfter(
                [&] {
                    steps.push_back("clean-up");
                    if (cleanupRaises)
                        sr::Throw<KolviException>("clean-up failed");
                },
                [&] { steps.push_back("base"); });
        });
        // The same two steps are expected in both cases: a raising clean-up must not skip the base
        // finaliser.
        EXPECT_EQ(steps, (std::vector<std::string>{"clean-up", "base"}));
        // RaisedClassName gives an empty text when nothing was raised.
        EXPECT_EQ(raised, cleanupRaises ? "KolviEngine.KolviException" : "");
    }
}

// Two classes named Light take part: the engine's component and its script twin. Each value is
// written through the twin, then read from the engine's object and, where the twin has a getter,
// through the twin as well.
TEST_F(RenderingWrappersTest, ALightsValuesGoToItsEngineLightAndComeBack)
{
    ::Light& engineLight = *CreateGameObject("Lamp", {"Transform", "Light"}).QueryComponent<::Light>();
    const sr::Ref<KolviEngine::Light> light = CastTo<KolviEngine::Light>(sr::Ref<KolviEngine::Object>(ToScriptObject(&engineLight)));
    ASSERT_TRUE(light);
    struct Case
    {
        const char* what;
        std::function<void()> write;
        // Null for shadow bias and range, which the script class can only write; the loop then
        // skips this read.
        std::function<float()> readByScript;
        std::function<float()> readByEngine;
        float expected;
    };
    const Case cases[] = {
        {"colour", [&] { light->set_color(Color{0.25f, 0.5f, 0.75f, 1}); }, [&] { return light->get_color().b; },
         [&] { return engineLight.GetColor().b; }, 0.75f},
        {"intensity, within the engine's limit", [&] { light->set_intensity(2.5f); },
         [&] { return light->get_intensity(); }, [&] { return engineLight.GetIntensity(); }, 2.5f},
        {"intensity above the engine's limit", [&] { light->set_intensity(9); },
         [&] { return light->get_intensity(); }, [&] { return engineLight.GetIntensity(); }, 8.0f},
        {"shadow strength", [&] { light->set_shadowStrength(0.4f); }, [&] { return light->get_shadowStrength(); },
         [&] { return engineLight.GetShadowStrength(); }, 0.4f},
        {"shadow bias", [&] { light->set_shadowBias(-0.5f); }, nullptr, [&] { return engineLight.GetShadowBias(); },
         -0.5f},
        {"range", [&] { light->set_range(12); }, nullptr, [&] { return engineLight.GetRange(); }, 12.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.write();
        EXPECT_EQ(c.readByEngine(), c.expected);
        if (c.readByScript)
        {
            EXPECT_EQ(c.readByScript(), c.expected);
        }
    }
    // The table compares only the blue channel. This reads all four, after the other setters have
    // run, so it also shows that those left the colour alone.
    const Color color = light->get_color();
    EXPECT_EQ((std::vector<float>{color.r, color.g, color.b, color.a}), (std::vector<float>{0.25f, 0.5f, 0.75f, 1}))
        << "every channel comes back";
}

TEST_F(RenderingWrappersTest, TheSortingLayerOfIdentifierZeroOrAnUnknownOneIsZero)
{
    EXPECT_EQ(SortingLayer::GetLayerValueFromID(0), 0);
    EXPECT_EQ(SortingLayer::GetLayerValueFromID(12345), 0);
}

TEST_F(RenderingWrappersTest, TheProcessorCountComesFromTheEngine)
{
    // Only a lower bound can be checked, since the count depends on the machine running the test.
    EXPECT_GE(SystemInfo::get_processorCount(), 1);
}

} // namespace
