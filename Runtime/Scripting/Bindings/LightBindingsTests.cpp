// A light's values through its internal calls: the intensity clamp, the range floor, shadow
// values stored as given, and writes that leave a light sharing the data untouched.
#include <gtest/gtest.h>

#include <functional>

#include "Host/ScriptRuntime/Core/RaisedForTests.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Scripting/AssemblyManager.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "Runtime/Scripting/ScriptingTestAssembly.h"
#include "Runtime/Scripting/ScriptingTestBridges.h"
#include "Runtime/Scripting/ScriptingTwins.h"
#include "ScriptAPI/InternalCalls.h"
#include "Testing/ObjectModelEnvironment.h"

namespace {

namespace Calls = KolviEngine::InternalCalls;

// Gives each test a fresh object model with scripting and lighting classes, then drives real
// lights through the script-side call slots and checks the result on the engine object. The script
// bridges and the engine script assembly are set up in the constructor, after the members exist,
// and taken down in the destructor before the members go.
class LightBindingsTest : public ::testing::Test
{
protected:
    LightBindingsTest()
    {
        InstallScriptBridgesForTest();
        GetAssemblyManager().LoadAssemblies({kEngineScriptAssembly});
    }
    ~LightBindingsTest() override
    {
        // Objects go first, while the bridges are still installed and the environment that holds
        // their classes is still alive.
        DestroyAllLiveObjects();
        UninstallScriptBridgesForTest();
    }
    static void RegisterClasses(ClassRegistry& registry)
    {
        RegisterScriptingClasses(registry);
        RegisterLightingClasses(registry);
    }
    Light& NewLight(const char* name)
    {
        return *CreateGameObject(name, {"Transform", "Light"}).QueryComponent<Light>();
    }
    // The cast is unchecked; it relies on the script object of a Light being a KolviEngine::Light.
    static KolviEngine::Light* TwinOf(Light& light)
    {
        return static_cast<KolviEngine::Light*>(ToScriptObject(&light));
    }

    // Declaration order matters: the environment is built first and destroyed last, so it outlives
    // the assembly manager and the pool.
    ObjectModelEnvironment m_Environment{&RegisterClasses};
    BridgeTestAssembly::ScopedAssemblyManager m_AssemblyManager;
    sr::PoolScope m_Pool;
};

TEST_F(LightBindingsTest, WrittenValuesAreClampedOnlyWhereTheLightLimitsThem)
{
    struct ValueCase
    {
        const char* name;
        std::function<void(KolviEngine::Light*, float)> write;
        std::function<float(Light&)> read;
        float written;
        float stored;
    };
    auto intensity = [](KolviEngine::Light* self, float value) { Calls::Light_set_intensity(self, value); };
    auto range = [](KolviEngine::Light* self, float value) { Calls::Light_set_range(self, value); };
    auto strength = [](KolviEngine::Light* self, float value) { Calls::Light_set_shadowStrength(self, value); };
    auto bias = [](KolviEngine::Light* self, float value) { Calls::Light_set_shadowBias(self, value); };
    // Intensity is held between 0 and 8, and range is stopped at 0 from below. Shadow strength and
    // bias have no limit, so 2 and -0.5 come back unchanged.
    const ValueCase cases[] = {
        {"intensity above the limit", intensity, &Light::GetIntensity, 9.0f, 8.0f},
        {"negative intensity", intensity, &Light::GetIntensity, -1.0f, 0.0f},
        {"intensity within", intensity, &Light::GetIntensity, 2.5f, 2.5f},
        {"negative range", range, &Light::GetRange, -3.0f, 0.0f},
        {"shadow strength above 1", strength, &Light::GetShadowStrength, 2.0f, 2.0f},
        {"negative shadow bias", bias, &Light::GetShadowBias, -0.5f, -0.5f},
    };
    Light& light = NewLight("Lamp");
    for (const ValueCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.write(TwinOf(light), c.written);
        EXPECT_EQ(c.read(light), c.stored);
    }
    // All cases write to one light, so the getters see the last value written for each property:
    // 2.5 from the third intensity case and 2 for the strength. Reordering the cases changes these
    // numbers.
    EXPECT_EQ(Calls::Light_get_intensity(TwinOf(light)), 2.5f);
    EXPECT_EQ(Calls::Light_get_shadowStrength(TwinOf(light)), 2.0f);
}

TEST_F(LightBindingsTest, AWriteGivesTheLightItsOwnDataAndKeepsTheOtherCopy)
{
    Light& original = NewLight("Original");
    Light& copy = NewLight("Copy");
    copy.ShareLightData(original);
    // Without this check the later inequality could pass even though the two lights had never
    // shared data.
    ASSERT_EQ(&copy.GetLightData(), &original.GetLightData());

    KolviEngine::Color red(1, 0, 0, 1);
    Calls::Light_INTERNAL_set_color(TwinOf(copy), &red);
    Calls::Light_set_intensity(TwinOf(copy), 4.0f);
    EXPECT_NE(&copy.GetLightData(), &original.GetLightData());
    KolviEngine::Color read;
    Calls::Light_INTERNAL_get_color(TwinOf(copy), &read);
    EXPECT_EQ(read.r, 1.0f);
    EXPECT_EQ(read.g, 0.0f);
    // Red 1 times intensity 4 gives 4, which shows that the second write kept the colour set by
    // the first.
    EXPECT_EQ(copy.GetFinalColor().r, 4.0f) << "the final colour follows colour and intensity";
    // Green is the channel to look at: the written red has green 0, so a leak into the original
    // would turn its 1 into 0, while the red channel would be 1 either way.
    EXPECT_EQ(original.GetColor().g, 1.0f);
    EXPECT_EQ(original.GetIntensity(), 1.0f);
}

// A null script object has to surface as a script exception that the caller can catch, not as a
// crash in the engine.
TEST_F(LightBindingsTest, ANullLightRaisesNullReference)
{
    EXPECT_EQ(sr::RaisedClassName([] { Calls::Light_get_intensity(nullptr); }), "System.NullReferenceException");
}

} // namespace
