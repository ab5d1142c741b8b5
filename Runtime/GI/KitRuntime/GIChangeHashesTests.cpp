/*
 * Checks which edits to ambient settings, a material or a light change the matching hash and which
 * leave it alone. Where an exact environment hash is expected, the test builds it by passing the
 * same values, in the same order, through Feed, which pins the order and byte size of the fields.
 * The other hash tests compare results before and after an edit, or from two objects set up
 * differently. The last test covers which lights are collected under a bake-type mask.
 */
#include "Runtime/GI/KitRuntime/GIChangeHashes.h"

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/GI/KitRuntime/Testing/GILightingTestSupport.h"

namespace
{
// Chains the raw bytes of value onto hash, whose two words serve as both seed and result. The
// deduced type decides how many bytes go in: 1.5f feeds four, whereas a double literal would feed
// eight and give another hash.
template <typename T>
void Feed(Hash128& hash, const T& value)
{
    ComputeHash128(&value, sizeof(T), hash.u64[0], hash.u64[1]);
}

class GIChangeHashesTest : public GILightingTest
{
protected:
    static Material& NewMaterial()
    {
        Material& material = *CreateObject<Material>(kMemBaseObject);
        return material;
    }
};

TEST_F(GIChangeHashesTest, NoAmbientIntensityMeansNoEnvironmentInEveryMode)
{
    RenderSettings& settings = InstallRenderSettings();
    // A skybox material is assigned so that the skybox mode has something to hash; the empty
    // result must then come from the zero intensity.
    settings.m_SkyboxMaterial = NewMaterial().GetInstanceID();
    settings.m_AmbientIntensity = 0.0f;
    for (int32_t mode : {RenderSettings::kAmbientSkybox, RenderSettings::kAmbientTrilight, RenderSettings::kAmbientFlat,
                         RenderSettings::kAmbientCustom})
    {
        settings.m_AmbientMode = mode;
        EXPECT_EQ(ComputeGIEnvironmentHash(settings, false), Hash128{}) << mode;
        EXPECT_EQ(ComputeGIEnvironmentHash(settings, true), Hash128{}) << mode;
    }
}

TEST_F(GIChangeHashesTest, AFlatBlackSkyHashesOnlyTheIntensityAndTheSalt)
{
    RenderSettings& settings = InstallRenderSettings();
    settings.m_AmbientMode = RenderSettings::kAmbientFlat;
    // Alpha is 1, so this also shows that a black sky is judged without its alpha.
    settings.m_AmbientSkyColor = ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f);
    settings.m_AmbientIntensity = 1.5f;
    Hash128 expected;
    Feed(expected, 1.5f);
    Feed(expected, kGIEnvironmentHashSalt);
    EXPECT_EQ(ComputeGIEnvironmentHash(settings, true), expected);

    // A sky with colour takes the colour and the colour space in.
    settings.m_AmbientSkyColor = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
    EXPECT_NE(ComputeGIEnvironmentHash(settings, true), expected);
    EXPECT_NE(ComputeGIEnvironmentHash(settings, true), ComputeGIEnvironmentHash(settings, false));
}

TEST_F(GIChangeHashesTest, TrilightColoursEnterLinearised)
{
    RenderSettings& settings = InstallRenderSettings();
    settings.m_AmbientMode = RenderSettings::kAmbientTrilight;
    settings.m_AmbientIntensity = 1.0f;
    // The channels cover three ranges: 0.5 follows the sRGB curve to 0.21404114, 1.0 stays exactly
    // 1, and 2.0 lies above the curve's range and becomes 2 to the power 2.2, about 4.594794.
    settings.m_AmbientSkyColor = ColorRGBAf(0.5f, 2.0f, 1.0f, 1.0f);
    settings.m_AmbientEquatorColor = ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f);
    settings.m_AmbientGroundColor = ColorRGBAf(0.0f, 0.0f, 0.0f, 0.5f);
    const ColorRGBAf sky = GetAmbientSkyColorLinear(settings);
    EXPECT_EQ(sky.r, 0.21404114f);
    EXPECT_FLOAT_EQ(sky.g, 4.594794f);
    EXPECT_EQ(sky.b, 1.0f);

    Hash128 expected;
    // Green is taken from the computed colour because it was checked only approximately above, and
    // a difference in the last bit would change the whole hash.
    Feed(expected, ColorRGBAf(0.21404114f, sky.g, 1.0f, 1.0f));
    Feed(expected, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
    // The ground's alpha of 0.5 goes in unconverted, as only rgb is linearised.
    Feed(expected, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.5f));
    Feed(expected, uint32_t(0));
    Feed(expected, 1.0f);
    Feed(expected, kGIEnvironmentHashSalt);
    EXPECT_EQ(ComputeGIEnvironmentHash(settings, false), expected);
}

TEST_F(GIChangeHashesTest, QuantisationRoundsToThousandths)
{
    // 0.0004 x 1000 + 0.5 is 0.9, which truncates to 0, while 0.0006 gives 1.1 and so 1.
    EXPECT_EQ(QuantizeGIHashComponent(0.0004f), 0);
    EXPECT_EQ(QuantizeGIHashComponent(0.0f), 0);
    EXPECT_EQ(QuantizeGIHashComponent(0.0006f), 1);
    Matrix4x4f a = Matrix4x4f::identity, b = Matrix4x4f::identity, c = Matrix4x4f::identity;
    a[12] = 0.0004f;
    c[12] = 0.0006f;
    EXPECT_EQ(QuantizedMatrixHash(a), QuantizedMatrixHash(b));
    EXPECT_NE(QuantizedMatrixHash(c), QuantizedMatrixHash(b));
    EXPECT_EQ(QuantizedVector3Hash(Vector3f(0.0004f, 1.0f, 0.0f)), QuantizedVector3Hash(Vector3f(0.0f, 1.0f, 0.0f)));
}

TEST_F(GIChangeHashesTest, MovingADirectionalLightKeepsItsHashButMovingAPointLightDoesNot)
{
    Light& sun = NewLight(kLightDirectional, Vector3f(1.0f, 2.0f, 3.0f));
    Light& lamp = NewLight(kLightPoint, Vector3f(1.0f, 2.0f, 3.0f));
    const Hash128 sunBefore = ComputeGILightHash(sun), lampBefore = ComputeGILightHash(lamp);
    TransformOf(sun).SetPosition(Vector3f(-40.0f, 7.0f, 9.0f));
    TransformOf(lamp).SetPosition(Vector3f(-40.0f, 7.0f, 9.0f));
    EXPECT_EQ(ComputeGILightHash(sun), sunBefore);
    EXPECT_NE(ComputeGILightHash(lamp), lampBefore);

    TransformOf(sun).SetRotation(AxisAngleToQuaternion(Vector3f(0.0f, 1.0f, 0.0f), 0.5f));
    EXPECT_NE(ComputeGILightHash(sun), sunBefore) << "a turned sun lights differently";
    // The turned sun becomes the new baseline, so the colour check below can't pass merely because
    // of the rotation.
    const Hash128 turned = ComputeGILightHash(sun);
    sun.SetColor(ColorRGBAf(1.0f, 0.5f, 0.5f, 1.0f));
    EXPECT_NE(ComputeGILightHash(sun), turned);
}

TEST_F(GIChangeHashesTest, MaterialPropertiesHashTheSameInAnyOrderAndWithoutTheirTextures)
{
    Material& first = NewMaterial();
    Material& second = NewMaterial();
    const int32_t tint = PropertyNameToId("_Tint"), exposure = PropertyNameToId("_Exposure"),
                  front = PropertyNameToId("_FrontTex");
    MaterialTexEnv placement;
    placement.scale = Vector2f(2.0f, 1.0f);
    first.SetSavedColor(tint, ColorRGBAf(0.5f, 0.25f, 1.0f, 1.0f));
    first.SetSavedFloat(exposure, 1.25f);
    first.SetSavedTexEnv(front, placement);
    // Same properties as on the first material, set in the reverse order.
    second.SetSavedTexEnv(front, placement);
    second.SetSavedFloat(exposure, 1.25f);
    second.SetSavedColor(tint, ColorRGBAf(0.5f, 0.25f, 1.0f, 1.0f));
    EXPECT_EQ(ComputeMaterialPropertiesHash(&first), ComputeMaterialPropertiesHash(&second));
    EXPECT_EQ(ComputeMaterialPropertiesHash(nullptr), Hash128{});

    RenderSettings& settings = InstallRenderSettings();
    settings.m_AmbientMode = RenderSettings::kAmbientSkybox;
    settings.m_SkyboxMaterial = first.GetInstanceID();
    const Hash128 sky = ComputeGIEnvironmentHash(settings, false);
    // Rules out the empty hash, with which the equality below would hold without proving anything.
    EXPECT_TRUE(sky.IsValid());
    placement.texture = PPtr<Object>(CreateObject<Texture2D>(kMemBaseObject)->GetInstanceID());
    first.SetSavedTexEnv(front, placement);
    EXPECT_EQ(ComputeGIEnvironmentHash(settings, false), sky) << "only the texture changed";
    first.SetSavedFloat(exposure, 1.5f);
    EXPECT_NE(ComputeGIEnvironmentHash(settings, false), sky);
}

TEST_F(GIChangeHashesTest, LightsAreCollectedByTheirBakeType)
{
    Light& realtime = NewLight(kLightPoint);
    // Its lightmapping setting is left alone, yet the table expects it under mask 2 together with
    // the baked spot.
    Light& area = NewLight(kLightArea);
    Light& baked = NewLight(kLightSpot);
    Edit(baked, [](SharedLightData& data) { data.m_Lightmapping = 2; });
    Light& disabled = NewLight(kLightPoint);
    // Apart from this it is set up like the realtime light, and no row of the table lists it.
    disabled.SetEnabled(false);
    const struct
    {
        int32_t mask;
        std::vector<Light*> expected;
    } cases[] = {
        {4, {&realtime}},
        {2, {&area, &baked}},
        {6, {&realtime, &area, &baked}},
        {0, {}},
    };
    for (const auto& c : cases)
    {
        // The leading null shows that the call appends instead of clearing, and that the count
        // leaves out what was there: mask 4 returns 1 although the vector then holds two entries.
        std::vector<Light*> lights{nullptr};
        EXPECT_EQ(CollectGILights(lights, c.mask), int32_t(c.expected.size())) << c.mask;
        lights.erase(lights.begin());
        EXPECT_EQ(lights, c.expected) << c.mask;
    }
}
} // namespace
