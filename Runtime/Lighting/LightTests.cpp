// The light component: its stored form and upgrades, the consistency check, the render data of
// each type, the halo and flare it keeps registered, and the copy a write makes while render
// code holds the settings.
#include "Runtime/Lighting/Light.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Lighting/Flare.h"
#include "Runtime/Lighting/FlareManager.h"
#include "Runtime/Lighting/HaloManager.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Lighting/LightingTestSupport.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Player/Settings/PlayerManagerClasses.h"
#include "Runtime/Serialize/ObjectModel/ObjectModelTestSupport.h"
#include "Runtime/Serialize/Transfer/TypeTree.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
// The tests need the lights, flares and render settings along with the game object and transform
// classes.
void RegisterLightTestClasses(ClassRegistry& registry)
{
    RegisterPlayerManagerClasses(registry);
    RegisterLightingClasses(registry);
}

// Offers two kinds of light: one on a game object, for behaviour that needs a transform or the
// light ring, and a loose one for the stored form.
class LightTest : public ::testing::Test
{
protected:
    // m_Environment is a member and so is built before this body runs; the classes are registered
    // by the time the halo manager starts.
    LightTest() { InitializeHaloManager(); }
    ~LightTest() override
    {
        // The lights go first, while the halo manager still exists, so none is left holding a
        // handle into a manager already cleaned up. The environment follows as a member.
        DestroyAllLiveObjects();
        CleanupHaloManager();
    }

    // The transform is named before the light, and the reference stays valid until the game object
    // is destroyed.
    Light& NewLight(const char* name = "Lamp")
    {
        Kolvi::GameObject& gameObject = CreateGameObject(name, {"Transform", "Light"});
        return *gameObject.QueryComponent<Light>();
    }
    // A light without a game object, so TransformOf must not be used on it.
    static Light& LooseLight() { return *CreateObject<Light>(kMemBaseObject); }
    static Transform& TransformOf(Light& light) { return *light.GetGameObjectPtr()->QueryTransform(); }
    // The light's settings as stored, read back by a checked read that believes the data is of
    // the given version.
    static Light& ReadAsVersion(Light& written, int32_t version)
    {
        const std::vector<uint8_t> bytes = WriteObjectBytes(written);
        TypeTree tree = TreeOf(written);
        // The bytes keep the current layout and only the version in the tree changes. The read
        // therefore runs the upgrade steps of that version over otherwise known values.
        tree.GetNode(tree.Root()).m_Version = int16_t(version);
        Light& read = LooseLight();
        ReadObjectBytes<CheckedReadTransfer>(read, bytes, 0, nullptr, &tree);
        return read;
    }
    // Writes the light's settings directly, as a loaded file would (the light holds the only
    // reference to them).
    template <class Change>
    static void Edit(Light& light, Change change)
    {
        // The setters are bypassed, so the values derived from the settings, such as
        // m_VertexLight, the halo and the flare, stay as they were until Precalc or a recomputing
        // setter runs.
        change(const_cast<SharedLightData&>(light.GetLightData()));
    }

    ObjectModelEnvironment m_Environment{&RegisterLightTestClasses};
};

TEST_F(LightTest, OldIntensitiesAreDoubledAndInLinearSpaceTakenToGamma)
{
    Light& written = LooseLight();
    written.SetIntensity(1.0f);
    EXPECT_FLOAT_EQ(ReadAsVersion(written, 5).GetIntensity(), 2.0f) << "gamma colour space";
    EXPECT_FLOAT_EQ(ReadAsVersion(written, 6).GetIntensity(), 1.0f) << "the current version is read as stored";
    // The linear colour space applies from here to the end of the test, so the gamma checks have
    // to come before it.
    ScopedLinearColorSpace linear;
    // The doubled 2.0 is taken as linear and becomes 2^(1/2.2) = 1.37035. The tolerance tells this
    // plain power from the sRGB curve, which would give 1.055 x 2^(1/2.4) - 0.055, about 1.353.
    EXPECT_NEAR(ReadAsVersion(written, 5).GetIntensity(), 1.37035f, 0.000005f);
}

TEST_F(LightTest, DataWithoutCookieSizeTakesTwiceTheSpotAngle)
{
    Light& written = LooseLight();
    Edit(written, [](SharedLightData& data) {
        data.m_SpotAngle = 40.0f;
        data.m_CookieSize = 10.0f;
    });
    // 2 x 40 = 80. The stored 10 must be overruled, because data of this version is treated as
    // having no cookie size.
    EXPECT_EQ(ReadAsVersion(written, 2).GetLightData().m_CookieSize, 80.0f);
    // From version 3 on the stored size counts.
    EXPECT_EQ(ReadAsVersion(written, 3).GetLightData().m_CookieSize, 10.0f);
}

TEST_F(LightTest, TheStoredFieldsRoundTripInEveryByteOrderAndTheCheckedRead)
{
    // A live flare supplies a real instance ID for the reference to carry through each read.
    Flare& flare = *CreateObject<Flare>(kMemBaseObject);
    Light& written = LooseLight();
    Edit(written, [&](SharedLightData& data) {
        data.m_Type = kLightSpot;
        data.m_Color = ColorRGBAf(0.25f, 0.5f, 0.75f, 0.125f);
        data.m_Intensity = 3.0f;
        data.m_Range = 12.5f;
        data.m_SpotAngle = 45.0f;
        data.m_CookieSize = 7.0f;
        // Filled by position: the type comes first, then the resolution, and the near plane is
        // last.
        data.m_Shadows = {2, 1024, 0.5f, 0.25f, 1.5f, 0.3f};
        data.m_DrawHalo = true;
        data.m_ActuallyLightmapped = true;
        data.m_Flare = flare.GetInstanceID();
        data.m_RenderMode = 2;
        data.m_CullingMask = 0x00F0000Fu;
        data.m_Lightmapping = 1;
    });
    // Every read goes through the same checks. The shadow values not compared here are covered
    // where the object is written again and its bytes are compared.
    const auto expectFields = [&](Light& light) {
        const SharedLightData& data = light.GetLightData();
        EXPECT_EQ(data.m_Type, kLightSpot);
        EXPECT_EQ(data.m_Color.b, 0.75f);
        EXPECT_EQ(data.m_Color.a, 0.125f);
        EXPECT_EQ(data.m_Intensity, 3.0f);
        EXPECT_EQ(data.m_Range, 12.5f);
        EXPECT_EQ(data.m_SpotAngle, 45.0f);
        EXPECT_EQ(data.m_CookieSize, 7.0f);
        EXPECT_EQ(data.m_Shadows.m_Type, 2);
        EXPECT_EQ(data.m_Shadows.m_Resolution, 1024);
        EXPECT_EQ(data.m_Shadows.m_NearPlane, 0.3f);
        EXPECT_TRUE(data.m_DrawHalo);
        EXPECT_TRUE(data.m_ActuallyLightmapped);
        EXPECT_EQ(data.m_Flare, flare.GetInstanceID());
        EXPECT_EQ(data.m_RenderMode, 2);
        EXPECT_EQ(data.m_CullingMask, 0x00F0000Fu);
        EXPECT_EQ(data.m_Lightmapping, 1);
        // Nothing above sets the bounce intensity, so this is its starting value of 1 carried
        // through the stored form.
        EXPECT_EQ(light.GetBounceIntensity(), 1.0f);
    };
    const std::vector<uint8_t> bytes = WriteObjectBytes(written);
    const TypeTree tree = TreeOf(written);
    {
        Light& read = LooseLight();
        EXPECT_EQ(ReadObjectBytes<ReadTransfer>(read, bytes), bytes.size());
        expectFields(read);
        EXPECT_EQ(WriteObjectBytes(read), bytes);
    }
    const std::vector<uint8_t> other = OtherByteOrder(tree, bytes);
    // Without a real difference the swapped reads would prove nothing about byte order.
    ASSERT_NE(other, bytes);
    {
        Light& swapped = LooseLight();
        // Swapping moves bytes within values and adds none, so the count read equals the length of
        // the plain data.
        EXPECT_EQ(ReadObjectBytes<SwappedReadTransfer>(swapped, other), bytes.size());
        expectFields(swapped);
    }
    {
        Light& checked = LooseLight();
        // Tree and swap flag together: the fields are matched against the tree while their bytes
        // are turned around.
        ReadObjectBytes<CheckedReadTransfer>(checked, other, kTransferSwapEndian, nullptr, &tree);
        expectFields(checked);
        EXPECT_EQ(WriteObjectBytes(checked), bytes);
    }
}

TEST_F(LightTest, TheTypeTreeNamesTheFieldsInTheirOrder)
{
    const TypeTree tree = TreeOf(LooseLight());
    const char* const names[] = {"m_Type", "m_Color", "m_Intensity", "m_Range", "m_SpotAngle", "m_CookieSize",
                                 "m_Shadows", "m_Cookie", "m_DrawHalo", "m_ActuallyLightmapped", "m_Flare",
                                 "m_RenderMode", "m_CullingMask", "m_Lightmapping", "m_BounceIntensity"};
    // Starts behind m_Enabled, so the fields stored ahead of the light's own are skipped.
    TypeTreeCursor field = tree.Root().FindChildByPath("m_Enabled").NextSibling();
    for (const char* name : names)
    {
        // An assertion and not an expectation, because the next lines would use an empty cursor.
        ASSERT_FALSE(field.IsNull()) << name;
        EXPECT_STREQ(field.Name(), name);
        field = field.NextSibling();
    }
    // Nothing may follow the last name, so a field added to the stored form has to be added to the
    // list too.
    EXPECT_TRUE(field.IsNull());
    // The upgrade tests above treat 6 as the current version; raising it means looking at them as
    // well.
    EXPECT_EQ(tree.Root().GetNode().m_Version, 6);
    EXPECT_STREQ(tree.Root().FindChildByPath("m_Flare").Type(), "PPtr<Flare>");
    EXPECT_STREQ(tree.Root().FindChildByPath("m_CullingMask").Type(), "BitField");
}

TEST_F(LightTest, TheConsistencyCheckClampsTheTypeAndTheRenderDataReportsAnUncheckedOne)
{
    Light& light = NewLight();
    // 9 is no light type; written directly, it gets past the consistency check, as bad stored data
    // would.
    Edit(light, [](SharedLightData& data) { data.m_Type = 9; });
    {
        LogCapture log;
        light.Precalc();
        EXPECT_EQ(log.CountMessage("Unsupported light type"), 1u);
        // Precalc reports the type but doesn't correct it: the render record keeps the 9.
        EXPECT_EQ(light.GetLightData().m_VertexLight.kind, 9);
    }
    light.CheckConsistency();
    // The value is clamped to the nearest end of the range, so 9 becomes the area type and not a
    // default one.
    EXPECT_EQ(light.GetLightData().m_Type, kLightArea);
    // A new capture, so the message logged before the check isn't counted here.
    LogCapture log;
    light.Precalc();
    EXPECT_EQ(log.CountMessage("Unsupported light type"), 0u) << "an area light is a known type";
}

TEST_F(LightTest, TheRenderDataFollowsTheType)
{
    Light& light = NewLight();
    Transform& transform = TransformOf(light);
    transform.SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    // A quarter turn about y: the forward axis becomes +x.
    transform.SetLocalRotation(AxisAngleToQuaternion(Vector3f(0.0f, 1.0f, 0.0f), 1.5707964f));
    // The expected render values for one light type, with the position and directions as four
    // components.
    struct TypeCase
    {
        int32_t type;
        // The fourth component tells a place from a direction: 1 for spot and point lights, 0 for
        // a directional light, whose forward axis stands here instead of its position.
        float position[4];
        float spotDirection[4];
        float attenuation;
        // -1 for the types without a cone.
        float spotAngle;
    };
    const TypeCase cases[] = {
        {kLightSpot, {1, 2, 3, 1}, {1, 0, 0, 0}, 0.25f, 50.0f},
        {kLightDirectional, {1, 0, 0, 0}, {1, 0, 0, 0}, 0.0f, -1.0f},
        {kLightPoint, {1, 2, 3, 1}, {1, 0, 0, 0}, 0.25f, -1.0f},
    };
    light.SetColor(ColorRGBAf(0.5f, 0.25f, 1.0f, 0.5f));
    // The record holds colour times intensity without an upper limit: 0.5, 0.25, 1 and alpha 0.5
    // become 1, 0.5, 2 and 1.
    light.SetIntensity(2.0f);
    for (const TypeCase& c : cases)
    {
        SCOPED_TRACE(c.type);
        Edit(light, [&](SharedLightData& data) {
            data.m_Type = c.type;
            data.m_SpotAngle = 50.0f;
        });
        // The range is already 10; the call is here because the setter recomputes the render data.
        // Without it the record would still describe the previous case.
        light.SetRange(10.0f);
        // Fetched after the setter, because a write may move the light to a new settings record.
        const VertexLightRecord& record = light.GetLightData().m_VertexLight;
        for (int i = 0; i < 4; ++i)
        {
            // The rotation leaves rounding errors near zero, so positions and directions get a
            // tolerance; the plain products below are compared exactly.
            EXPECT_NEAR(record.values[VertexLightRecord::kPosition + i], c.position[i], 1e-6f) << i;
            EXPECT_NEAR(record.values[VertexLightRecord::kSpotDirection + i], c.spotDirection[i], 1e-6f) << i;
        }
        EXPECT_EQ(record.values[VertexLightRecord::kColor], 1.0f);
        EXPECT_EQ(record.values[VertexLightRecord::kColor + 1], 0.5f);
        EXPECT_EQ(record.values[VertexLightRecord::kColor + 2], 2.0f);
        EXPECT_EQ(record.values[VertexLightRecord::kColor + 3], 1.0f) << "alpha is scaled too";
        EXPECT_EQ(record.values[VertexLightRecord::kRange], 10.0f);
        EXPECT_FLOAT_EQ(record.values[VertexLightRecord::kAttenuation], c.attenuation);
        EXPECT_EQ(record.values[VertexLightRecord::kSpotAngle], c.spotAngle);
        EXPECT_EQ(record.kind, c.type);
    }
}

TEST_F(LightTest, ALightOfNoRangeGetsAnInfiniteAttenuation)
{
    Light& light = NewLight();
    // A negative range is raised to 0, which then leads to the division by zero whose result is
    // checked below.
    light.SetRange(-3.0f);
    EXPECT_EQ(light.GetRange(), 0.0f);
    const float attenuation = light.GetLightData().m_VertexLight.values[VertexLightRecord::kAttenuation];
    // The sign is checked too, and a NaN would fail isinf.
    EXPECT_TRUE(std::isinf(attenuation) && attenuation > 0.0f);
}

TEST_F(LightTest, InLinearSpaceTheRenderColourIsConvertedButNotItsAlpha)
{
    // Has to be in force before SetColor, since that call computes the render colour.
    ScopedLinearColorSpace linear;
    Light& light = NewLight();
    light.SetColor(ColorRGBAf(0.5f, 0.0f, 1.0f, 0.5f));
    const float* color = light.GetLightData().m_VertexLight.values + VertexLightRecord::kColor;
    // The sRGB curve takes 0.5 to about 0.214. The ends 0 and 1 map to themselves and are compared
    // exactly.
    EXPECT_FLOAT_EQ(color[0], std::pow((0.5f + 0.055f) / 1.055f, 2.4f));
    EXPECT_EQ(color[1], 0.0f);
    EXPECT_EQ(color[2], 1.0f);
    // With the intensity at 1, alpha comes through as it was set.
    EXPECT_EQ(color[3], 0.5f);
}

TEST_F(LightTest, AHaloFollowsTheLightAndTheRenderSettingsStrength)
{
    Light& light = NewLight();
    light.GetGameObjectPtr()->SetLayer(4);
    TransformOf(light).SetPosition(Vector3f(5.0f, 6.0f, 7.0f));
    // For halos a handle of 0 means that none is registered.
    EXPECT_EQ(light.GetHaloHandle(), 0);
    Edit(light, [](SharedLightData& data) {
        data.m_DrawHalo = true;
        data.m_Color = ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f);
        data.m_Range = 4.0f;
    });
    // Edit registers nothing by itself; Precalc is what creates the halo from the changed
    // settings.
    light.Precalc();
    ASSERT_NE(light.GetHaloHandle(), 0);
    ASSERT_EQ(GetHaloManager()->GetHalos().size(), 1u);
    const HaloRecord& halo = GetHaloManager()->GetHalos()[0];
    EXPECT_EQ(halo.identifier, light.GetHaloHandle());
    EXPECT_EQ(halo.position, Vector3f(5.0f, 6.0f, 7.0f));
    // Layer 4 becomes the single bit 16 in the mask.
    EXPECT_EQ(halo.layerMask, 1u << 4);
    // Without render settings the default strength 0.5 applies: colour x LinearToGammaSpace(0.5).
    const float scale = 1.055f * std::pow(0.5f, 0.4166667f) - 0.055f;
    EXPECT_EQ(halo.color, ColorRGBA32(uint8_t(scale * 255.0f + 0.5f), uint8_t(0.5f * scale * 255.0f + 0.5f),
                                      uint8_t(0.25f * scale * 255.0f + 0.5f), uint8_t(scale * 255.0f + 0.5f)));
    // Half of the light's range of 4.
    EXPECT_EQ(halo.size, 2.0f);

    light.SetEnabled(false);
    // Disabling both removes the record and resets the handle, so enabling the light again can't
    // touch a halo that is no longer there.
    EXPECT_EQ(light.GetHaloHandle(), 0);
    EXPECT_TRUE(GetHaloManager()->GetHalos().empty());
}

TEST_F(LightTest, ADirectionalFlareIsInfiniteAlongTheForwardAxisAndAPointFlareAtThePosition)
{
    Flare& flare = *CreateObject<Flare>(kMemBaseObject);
    Light& sun = NewLight("Sun");
    // A position far from the origin, so a directional flare that used it by mistake would be
    // noticed.
    TransformOf(sun).SetPosition(Vector3f(9.0f, 9.0f, 9.0f));
    Light& lamp = NewLight("Lamp");
    TransformOf(lamp).SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    Edit(sun, [&](SharedLightData& data) {
        data.m_Type = kLightDirectional;
        data.m_Flare = flare.GetInstanceID();
    });
    Edit(lamp, [&](SharedLightData& data) { data.m_Flare = flare.GetInstanceID(); });
    // The setter recomputes the derived data and thereby registers the sun's flare; the lamp,
    // changed only through Edit, needs the explicit Precalc.
    sun.SetIntensity(2.0f);
    lamp.Precalc();
    // Flare handles are slot indices, so 0 is a valid one and -1 means none, unlike the halo
    // handle.
    ASSERT_NE(sun.GetFlareHandle(), -1);
    ASSERT_NE(lamp.GetFlareHandle(), -1);
    const FlareSlot& sunSlot = GetFlareManager().GetSlots()[size_t(sun.GetFlareHandle())];
    EXPECT_TRUE(sunSlot.directional);
    // The sun isn't rotated, so its forward axis is +z; the slot holds this direction in place of
    // a position.
    EXPECT_EQ(sunSlot.position, Vector3f(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(sunSlot.flare, flare.GetInstanceID());
    EXPECT_EQ(sunSlot.color.r, 2.0f) << "colour times intensity";
    // 6 is binary 110: layers 1 and 2.
    EXPECT_EQ(sunSlot.ignoreLayers, 6u);
    // No render settings object is made here, so their default strength and fade speed apply.
    EXPECT_EQ(sunSlot.brightness, RenderSettings::kDefaultFlareStrength);
    EXPECT_EQ(sunSlot.fadeSpeed, RenderSettings::kDefaultFlareFadeSpeed);
    const FlareSlot& lampSlot = GetFlareManager().GetSlots()[size_t(lamp.GetFlareHandle())];
    EXPECT_FALSE(lampSlot.directional);
    EXPECT_EQ(lampSlot.position, Vector3f(1.0f, 2.0f, 3.0f));

    // Remembered first, because deactivating the object resets the light's handle to -1.
    const int32_t lampSlotIndex = lamp.GetFlareHandle();
    lamp.GetGameObjectPtr()->SetActive(false);
    EXPECT_EQ(lamp.GetFlareHandle(), -1);
    // The slot is marked free and stays in the list, so the indices held by other lights remain
    // right.
    EXPECT_FALSE(GetFlareManager().GetSlots()[size_t(lampSlotIndex)].used);
}

TEST_F(LightTest, ShadowValuesFromScriptRecomputeNothing)
{
    Light& light = NewLight();
    // The range and halo are changed without recomputing, so any later recomputation would become
    // visible in the record.
    Edit(light, [](SharedLightData& data) {
        data.m_Range = 20.0f;
        data.m_DrawHalo = true;
    });
    light.SetShadowStrength(0.5f);
    light.SetShadowBias(0.125f);
    // Still the 10 from before the edit. Had a shadow setter run Precalc, this would be 20.
    EXPECT_EQ(light.GetLightData().m_VertexLight.values[VertexLightRecord::kRange], 10.0f);
    EXPECT_EQ(light.GetHaloHandle(), 0) << "the halo waits for the next precalc";
    EXPECT_EQ(light.GetShadowStrength(), 0.5f);
    EXPECT_EQ(light.GetShadowBias(), 0.125f);
}

TEST_F(LightTest, ARecordHeldByRenderCodeSurvivesAWrite)
{
    Light& light = NewLight();
    // Done before anyone else holds the record; a direct edit later would change the held one as
    // well.
    Edit(light, [](SharedLightData& data) { data.m_Type = kLightDirectional; });
    const SharedLightData* lights[] = {&light.GetLightData()};
    ActiveLights active;
    // Adding the light takes a reference to its record, which the test has to give back at the
    // end.
    AddDirectionalActiveLights(lights, 1, active);
    ASSERT_EQ(active.lights.size(), 1u);
    SharedLightData* held = active.lights[0].light;
    // Holding makes no copy: render code and light share one record until the light writes.
    ASSERT_EQ(held, &light.GetLightData());

    // The record now has two holders, so this write gives the light its own copy. The second write
    // finds a single holder and changes that copy in place.
    light.SetIntensity(4.0f);
    light.SetColor(ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_NE(&light.GetLightData(), held) << "the first write copies";
    // The held record keeps the intensity of 1 and the white colour it had when it was collected.
    EXPECT_EQ(held->m_Intensity, 1.0f);
    EXPECT_EQ(held->m_Color.g, 1.0f);
    EXPECT_EQ(held->GetRefCount(), 1) << "only the render code holds the old record";
    EXPECT_EQ(light.GetIntensity(), 4.0f);
    // Gives back the last reference, so held must not be used after this.
    held->ReleaseReference();
}

TEST_F(LightTest, TransformChangesReachTheRenderDataOnlyWhileTheLightIsListed)
{
    Light& light = NewLight();
    TransformOf(light).SetPosition(Vector3f(4.0f, 0.0f, 0.0f));
    // While the light is enabled, a move reaches the record at once, with no Precalc call.
    EXPECT_EQ(light.GetLightData().m_VertexLight.values[VertexLightRecord::kPosition], 4.0f);
    light.SetEnabled(false);
    TransformOf(light).SetPosition(Vector3f(8.0f, 0.0f, 0.0f));
    // Disabled, the light has left the list and isn't told of the move, so the old x of 4 remains.
    EXPECT_EQ(light.GetLightData().m_VertexLight.values[VertexLightRecord::kPosition], 4.0f);
    light.SetEnabled(true);
    // Nothing moves after the light is enabled, so the 8 can only come from the copy made on
    // joining.
    EXPECT_EQ(light.GetLightData().m_LocalToWorld.GetPosition().x, 8.0f) << "joining copies the transform";
}

TEST_F(LightTest, ResetKeepsTheReferencesAndSetsTheBounceIntensity)
{
    Flare& flare = *CreateObject<Flare>(kMemBaseObject);
    Light& light = LooseLight();
    // One reference and one plain value are changed, to show that Reset treats them differently.
    Edit(light, [&](SharedLightData& data) {
        data.m_Flare = flare.GetInstanceID();
        data.m_Range = 3.0f;
    });
    light.Reset();
    EXPECT_EQ(light.GetLightData().m_Flare, flare.GetInstanceID());
    // The plain value returns to its default of 10 while the flare above is kept.
    EXPECT_EQ(light.GetRange(), 10.0f);
    EXPECT_EQ(light.GetBounceIntensity(), 1.0f);
}
} // namespace

TEST_F(LightTest, TheRingKeepsJoiningOrderAndItsFirstOfEqualDirectionalLightsIsTheSun)
{
    LightManager* ring = GetLightManagerPtr();
    ASSERT_NE(ring, nullptr) << "the render settings' class start-up makes the ring";
    // The creation order matters: each light joins the ring as its game object is made, and the
    // checks below depend on who came first.
    Light& first = NewLight("First");
    Light& second = NewLight("Second");
    NewLight("Point");
    for (Light* light : {&first, &second})
        Edit(*light, [](SharedLightData& data) { data.m_Type = kLightDirectional; });
    // Clears bit 5 alone, so the second light lights every layer but that one.
    Edit(second, [](SharedLightData& data) { data.m_CullingMask = ~(1u << 5); });
    EXPECT_EQ(ring->GetCount(), 3);
    // Both have the same colour and intensity, so the one that joined earlier wins.
    EXPECT_EQ(FindBrightestDirectionalLight(false), &first);

    // The second light's mask leaves out layer 5, and the point light is of another type, so one
    // light remains.
    dynamic_array<Light*> onLayer5 = ring->GetLightsOfType(kLightDirectional, 5);
    ASSERT_EQ(onLayer5.size(), 1u);
    EXPECT_EQ(onLayer5[0], &first);
    EXPECT_EQ(ring->GetLightsOfType(kLightDirectional, 0).size(), 2u);
    EXPECT_EQ(ring->GetLightsOfType(kLightPoint, 0).size(), 1u);
    // The mask has 32 bits for layers 0 to 31. A shift by 32 would be undefined in C++, so the
    // layer has to be tested before the mask is.
    EXPECT_TRUE(ring->GetLightsOfType(kLightDirectional, 32).empty()) << "no such layer";

    // Enabled again, the first light joins at the end.
    first.SetEnabled(false);
    // Disabling takes the light out of the ring instead of skipping it there, which is why its
    // place is lost.
    EXPECT_EQ(ring->GetCount(), 2);
    first.SetEnabled(true);
    // The order is now second, point, first, so the tie between the equal lights goes the other
    // way.
    EXPECT_EQ(FindBrightestDirectionalLight(false), &second);

    // Dimmer than the usability limit: still the sun unless only usable lights count.
    Edit(second, [](SharedLightData& data) { data.m_Intensity = 0.0009f; });
    // Both lights are now under the limit, and the second is the brighter as well as the earlier
    // one.
    Edit(first, [](SharedLightData& data) { data.m_Intensity = 0.0005f; });
    EXPECT_EQ(FindBrightestDirectionalLight(false), &second);
    // With only usable lights counted none is left, so the answer is null and callers must expect
    // it.
    EXPECT_EQ(FindBrightestDirectionalLight(true), nullptr);
}
