// The shadow-distance adapter over real physics queries: the main camera's height above the ground
// (a ray down to it) mapped between the limits onto the quality settings' shadow distance and the
// sun's bias and strength.
#include <gtest/gtest.h>

#include "Host/ScriptRuntime/Core/RaisedForTests.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "Tools/Samples/Camera/CameraMotion.h"
#include "Tools/Samples/Testing/EffectSceneTestFixture.h"

namespace KolviSamples {
namespace {

using KolviEngine::GameObject;
using KolviEngine::Vector3;

class ShadowDistanceAdapterTest : public Testing::EffectSceneTest
{
protected:
    ShadowDistanceAdapterTest()
    {
        m_Quality->Reset();
        SetManagerAt(kQualitySettingsSlot, m_Quality);
    }
    ~ShadowDistanceAdapterTest() override { SetManagerAt(kQualitySettingsSlot, nullptr); }

    QualitySettings* m_Quality = CreateObject<QualitySettings>(kMemBaseObject);
};

TEST_F(ShadowDistanceAdapterTest, HalfWayUpTheShadowsReachHalfWayWithThreeQuartersOfTheBiasRangeAndHalfStrength)
{
    // The ground: a large sphere whose top is at y = 0.
    NewObjectAt("Ground", Vector3(0, -1000, 0), 1000, false);
    GameObject* eye = NewObjectAt("Eye", Vector3(0, 505, 0), 0, false);
    eye->AddComponent<KolviEngine::Camera>();
    eye->set_tag(Text("MainCamera"));
    GameObject* sun = NewGameObject("Sun");
    const sr::Ref<KolviEngine::Light> light = sun->AddComponent<KolviEngine::Light>();
    light->set_shadowStrength(0.8f);
    const sr::Ref<ShadowDistanceAdapter> adapter = eye->AddComponent<ShadowDistanceAdapter>();
    adapter->sunLight = light;
    adapter->smoothHeight = 505; // settled: within a unit, no further smoothing
    RunFrames(1);

    EXPECT_NEAR(m_Quality->GetShadowDistance(), 5040.0f, 0.01f);
    const ::Light* engineLight = EngineObjectOrNull<::Light>(light.Get());
    ASSERT_NE(engineLight, nullptr);
    EXPECT_NEAR(engineLight->GetShadowBias(), 0.325f, 1e-5f);
    EXPECT_NEAR(engineLight->GetShadowStrength(), 0.4f, 1e-5f);
}

TEST_F(ShadowDistanceAdapterTest, TheSmoothedHeightFollowsTheGroundDistanceAndAMissingSunFailsAtStart)
{
    NewObjectAt("Ground", Vector3(0, -1000, 0), 1000, false);
    GameObject* eye = NewObjectAt("Eye", Vector3(0, 1000, 0), 0, false);
    eye->AddComponent<KolviEngine::Camera>();
    eye->set_tag(Text("MainCamera"));
    const sr::Ref<KolviEngine::Light> light = NewGameObject("Sun")->AddComponent<KolviEngine::Light>();
    const sr::Ref<ShadowDistanceAdapter> adapter = eye->AddComponent<ShadowDistanceAdapter>();
    adapter->sunLight = light;
    RunFrames(10);
    EXPECT_LT(adapter->smoothHeight, 900.0f) << "eased, not jumped";
    RunFrames(90);
    EXPECT_NEAR(adapter->smoothHeight, 1000.0f, 1.0f) << "eased toward the ray's distance";
    EXPECT_NEAR(m_Quality->GetShadowDistance(), 10000.0f, 11.0f);

    const sr::Ref<ShadowDistanceAdapter> unlit = NewGameObject("Unlit")->AddComponent<ShadowDistanceAdapter>();
    unlit->set_enabled(false);
    EXPECT_EQ(sr::RaisedClassName([&] { unlit->Start(); }), "System.NullReferenceException");
}

} // namespace
} // namespace KolviSamples
