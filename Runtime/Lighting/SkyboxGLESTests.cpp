// The skybox on the OpenGL ES device (Mesa's software rasteriser): a camera clearing with the
// skybox draws a six-pass material face by face and any other material as the sky sphere, its
// own skybox component before the scene's material, read back as pixels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Lighting/ReflectionProbes.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Lighting/Skybox.h"
#include "Runtime/Lighting/SkyboxGLESTestSupport.h"

namespace skyboxtest
{
using glestest::Pixel;

// The centre pixel lies on the view axis, so its colour tells which face the camera looks at.
TEST_F(SkyboxGLESTest, ASixPassSkyShowsFaceZeroAlongPlusZAndFaceOneAlongMinusZ)
{
    GiveCameraSkybox(NewSixFacedSky());
    EXPECT_EQ(RenderCentre(), kFaceColors[0]);
    LookAlong(3.14159265f);
    EXPECT_EQ(RenderCentre(), kFaceColors[1]);
    // LookAlong sets the rotation outright and does not add to the half turn before it, so this is
    // a quarter turn from +z.
    LookAlong(3.14159265f * 0.5f);
    EXPECT_EQ(RenderCentre(), kFaceColors[2]) << "a quarter turn looks along +x";
}

TEST_F(SkyboxGLESTest, OtherPassCountsDrawTheSphereWithEveryEligiblePassInOrder)
{
    // Five passes: the last one drawn covers the others.
    std::vector<std::string> five;
    // Five passes miss the count of six that selects the cube, so all of them go over the whole
    // sphere.
    for (int i = 0; i < 5; ++i)
        five.push_back(ColorPass(kFaceColors[i]));
    GiveCameraSkybox(*Material::CreateMaterial(CompileShader(SkyShaderText(five)), 0));
    EXPECT_EQ(RenderCentre(), kFaceColors[4]);

    // Seven: a shadow-caster pass last is not drawn on the sphere; a forward-base one is.
    std::vector<std::string> seven;
    for (int i = 0; i < 5; ++i)
        seven.push_back(ColorPass(kFaceColors[i]));
    // The expected colour. It comes after five passes of other colours, so it shows only if this
    // light mode is accepted.
    seven.push_back(ColorPass(kFaceColors[5], "ForwardBase"));
    // Has the colour of face 0, so drawing this pass by mistake would turn the centre red.
    seven.push_back(ColorPass(kFaceColors[0], "ShadowCaster"));
    // The camera already has a skybox component from the first half; the fixture reuses it and
    // swaps the material.
    GiveCameraSkybox(*Material::CreateMaterial(CompileShader(SkyShaderText(seven)), 0));
    EXPECT_EQ(RenderCentre(), kFaceColors[5]);
}

TEST_F(SkyboxGLESTest, ADisabledSkyboxComponentLeavesTheScenesMaterial)
{
    // A single pass, so the scene's sky is a sphere of one colour, different from the red that the
    // camera's own sky shows at the centre.
    std::vector<std::string> scenePasses = {ColorPass(kFaceColors[3])};
    Material& sceneSky = *Material::CreateMaterial(CompileShader(SkyShaderText(scenePasses)), 0);
    RenderSettings& settings = *CreateObject<RenderSettings>(kMemBaseObject);
    settings.Reset();
    settings.m_SkyboxMaterial = sceneSky.GetInstanceID();
    // Puts the settings where GetRenderSettings finds them; without this the fallback would have
    // no material to return.
    SetManagerAt(kRenderSettingsSlot, &settings);

    Skybox& own = GiveCameraSkybox(NewSixFacedSky());
    // Both skies are available at this point, so this checks precedence and not just lookup.
    EXPECT_EQ(GetCameraSkyboxMaterial(*m_Camera), own.GetMaterial());
    own.SetEnabled(false);
    EXPECT_EQ(GetCameraSkyboxMaterial(*m_Camera), &sceneSky);
    EXPECT_EQ(RenderCentre(), kFaceColors[3]);
    // Enabled again but with an empty reference, which tests the second reason for falling back
    // apart from the first.
    own.m_CustomSkybox = PPtr<Material>();
    own.SetEnabled(true);
    EXPECT_EQ(GetCameraSkyboxMaterial(*m_Camera), &sceneSky) << "a reference that does not resolve";
    // The slot is global state, so it is emptied to keep these settings out of later tests.
    SetManagerAt(kRenderSettingsSlot, nullptr);
}

TEST_F(SkyboxGLESTest, ACameraClearingWithAColourDrawsNoSky)
{
    GiveCameraSkybox(NewSixFacedSky());
    // The camera still has a working six-faced sky; the expected pixel matches none of its
    // colours, so any sky drawn at the centre would fail the test.
    m_Camera->SetClearFlags(2);
    EXPECT_EQ(RenderCentre(), (Pixel{64, 128, 191, 255}));
}

TEST_F(SkyboxGLESTest, TheSkyHasTheSunsDirectionButNoColourWhileAProbeIsCapturedAndNoAmbientLight)
{
    int32_t position = 0, color = 0, shar = 0;
    ASSERT_TRUE(FindBuiltinVector("_WorldSpaceLightPos0", position));
    ASSERT_TRUE(FindBuiltinVector("_LightColor0", color));
    ASSERT_TRUE(FindBuiltinVector("kolvi_SHAr", shar));
    Vector4Values* values = Device().GetBuiltinValues().vectors;
    // Starts from ones so that the zeros expected below prove the ambient term was written and not
    // merely left at zero.
    values[shar] = {1.0f, 1.0f, 1.0f, 1.0f};

    SetupSkyboxLighting(Device(), *GetGlobalPassApplyContext());
    EXPECT_EQ(values[position], (Vector4Values{0.0f, 0.0f, -1.0f, 0.0f})) << "no sun";
    EXPECT_EQ(values[color], (Vector4Values{0.0f, 0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(values[shar], (Vector4Values{0.0f, 0.0f, 0.0f, 0.0f}));

    RenderSettings& settings = *CreateObject<RenderSettings>(kMemBaseObject);
    settings.Reset();
    SetManagerAt(kRenderSettingsSlot, &settings);
    Light& sun = NewLight(kLightDirectional, ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f), Vector3f(0, 0, 0));
    // A quarter turn about y takes the light's local (0, 0, -1) to (-1, 0, 0), the direction
    // expected below.
    sun.GetGameObject().QueryTransform()->SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), 3.14159265f * 0.5f));
    sun.Precalc();
    // Fatal on failure, because the later checks mean nothing if another light, or none, counts as
    // the sun.
    ASSERT_EQ(settings.GetSunLight(), &sun);
    SetupSkyboxLighting(Device(), *GetGlobalPassApplyContext());
    EXPECT_NEAR(values[position].x, -1.0f, 1e-5f);
    EXPECT_NEAR(values[position].z, 0.0f, 1e-5f);
    EXPECT_GT(values[color].x, 0.0f);
    {
        // Raises the capture count for this block only; the check after the block confirms that it
        // drops back to zero.
        ReflectionProbeCaptureScope capture;
        SetupSkyboxLighting(Device(), *GetGlobalPassApplyContext());
        EXPECT_EQ(values[color], (Vector4Values{0.0f, 0.0f, 0.0f, 0.0f})) << "black while a probe is captured";
        EXPECT_NEAR(values[position].x, -1.0f, 1e-5f) << "the direction still set";
    }
    EXPECT_EQ(GetReflectionProbeCaptureCount(), 0);
    SetManagerAt(kRenderSettingsSlot, nullptr);
}

TEST_F(SkyboxGLESTest, AnOrthographicCameraDrawsTheSkyWithAnInfinitePerspectiveOfFocalLengthOne)
{
    m_Camera->SetOrthographic(true);
    // Halving a float is exact, so 0.5f * 0.01f equals 0.005f to the bit and the projection can be
    // compared without a tolerance.
    m_Camera->SetNear(0.5f);
    const Matrix4x4f projection = CalculateSkyboxProjection(*m_Camera);
    EXPECT_EQ(projection.Get(2, 2), -0.99999899f);
    EXPECT_EQ(projection.Get(3, 2), -1.0f);
    EXPECT_EQ(projection.Get(2, 3), 0.005f * -1.99999905f);
    // Left over from the identity; the projection function does not write this element.
    EXPECT_EQ(projection.Get(3, 3), 1.0f);
    EXPECT_EQ(projection.Get(0, 0), 1.0f);
    EXPECT_EQ(projection.Get(1, 1), 1.0f);
    GiveCameraSkybox(NewSixFacedSky());
    EXPECT_EQ(RenderCentre(), kFaceColors[0]);
}
} // namespace skyboxtest
