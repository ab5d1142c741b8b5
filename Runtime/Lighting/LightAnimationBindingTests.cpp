// Animation clips driving a light: which attribute names bind, the value types, and what each
// property write does to the light.
#include "Runtime/Lighting/LightAnimationBinding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

#include "Runtime/Animator/RecordingAnimationModule.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Hashing/CRC32.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Lighting/HaloManager.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Player/Settings/PlayerManagerClasses.h"
#include "Runtime/Serialize/ObjectModel/ObjectModelTestSupport.h"
#include "Testing/ObjectModelEnvironment.h"

namespace lightbinding
{
// Handed by address to the object model environment, in the fixture and in the test without a
// module, so both start the same set of classes.
void RegisterBindingTestClasses(ClassRegistry& registry)
{
    RegisterPlayerManagerClasses(registry);
    RegisterLightingClasses(registry);
}

class LightAnimationBindingTest : public ::testing::Test
{
protected:
    // The members are built before this body runs, so the classes are already started when the
    // halo manager appears.
    LightAnimationBindingTest() { InitializeHaloManager(); }
    ~LightAnimationBindingTest() override
    {
        // Lights go before the halo manager, because a light whose halo is on still holds a handle
        // into it.
        DestroyAllLiveObjects();
        CleanupHaloManager();
    }

    // The game object stays among the live objects until the fixture's destructor, so a test never
    // frees the light.
    Light& NewLight()
    {
        Kolvi::GameObject& gameObject = CreateGameObject("Lamp", {"Transform", "Light"});
        return *gameObject.QueryComponent<Light>();
    }

    // The curve bound for the name on the light, or none when the name does not bind.
    std::optional<BoundCurve> Bind(Light& light, const char* name, int32_t* valueType = nullptr)
    {
        GenericBinding generic;
        if (!Binding().GenerateBinding(name, false, generic))
            return std::nullopt;
        BoundCurve bound;
        // Only the target is filled in here; the attribute hash that later reads and writes look
        // up has to come out of BindValue.
        bound.targetObject = &light;
        const int32_t type = Binding().BindValue(light, generic, bound);
        if (valueType)
            *valueType = type;
        return bound;
    }

    // Returns void because ASSERT_TRUE needs it. A failed assertion leaves only this helper, and
    // the calling test goes on.
    void Animate(Light& light, const char* name, float value)
    {
        const std::optional<BoundCurve> bound = Bind(light, name);
        ASSERT_TRUE(bound) << name;
        Binding().SetFloatValue(*bound, value);
    }

    // Reached through the module's registration, so the tests call the object the animation module
    // was actually given.
    IAnimationBinding& Binding() { return *animation.registrations.at(0).binding; }

    // Declaration order matters: the module must be in place before the environment runs the
    // light's class start-up, or no binding is made. Destruction runs in reverse, so the classes
    // shut down while the module is still there.
    RecordingAnimationModule animation;
    ScopedAnimationModule module{animation};
    ObjectModelEnvironment m_Environment{&RegisterBindingTestClasses};
};

TEST_F(LightAnimationBindingTest, TheClassStartUpRegistersOneBindingForLights)
{
    // An assertion, not an expectation: the lines below index the first registration.
    ASSERT_EQ(animation.registrations.size(), 1u);
    EXPECT_EQ(animation.registrations[0].binding, GetLightPropertyBinding());
    // The class and kind are written as plain numbers, so that changing a constant in the code
    // fails here.
    EXPECT_EQ(animation.registrations[0].classID, 108);
    EXPECT_EQ(animation.registrations[0].kind, 25);
}

TEST_F(LightAnimationBindingTest, ThePropertyHashesAreTheEngineCRC32OfTheirNames)
{
    const LightPropertyBinding& binding = *GetLightPropertyBinding();
    for (int32_t i = 0; i < LightPropertyBinding::kPropertyCount; ++i)
    {
        const char* name = LightPropertyBinding::kPropertyNames[i];
        // Compares index by index, so hashes stored in a different order from the names fail too.
        EXPECT_EQ(binding.GetPropertyHash(i), ComputeCRC32(name, std::strlen(name))) << name;
    }
    // The standard check value of this CRC-32 pins the table form.
    EXPECT_EQ(ComputeCRC32("123456789", 9), 0xCBF43926u);
}

TEST_F(LightAnimationBindingTest, OnlyTheTwelvePropertiesBindWithTheirValueTypes)
{
    Light& light = NewLight();
    struct Case
    {
        const char* name;
        bool binds;
        int32_t valueType;
    };
    // Nine of the twelve properties; the green and blue components and the shadow bias are bound
    // by later tests. The last three names are light fields, or a whole colour, that must not
    // bind.
    const Case cases[] = {
        {"m_Color.r", true, 100002},          {"m_Color.a", true, 100002},    {"m_CookieSize", true, 100002},
        {"m_DrawHalo", true, 100001},         {"m_Intensity", true, 100002},  {"m_Range", true, 100002},
        {"m_Shadows.m_Strength", true, 100002}, {"m_Shadows.m_NormalBias", true, 100002},
        {"m_SpotAngle", true, 100002},        {"m_Color", false, 0},          {"m_Shadows.m_Type", false, 0},
        {"m_Type", false, 0},
    };
    for (const Case& c : cases)
    {
        GenericBinding generic;
        EXPECT_EQ(Binding().GenerateBinding(c.name, false, generic), c.binds) << c.name;
        EXPECT_EQ(generic.attribute, ComputeCRC32(c.name, std::strlen(c.name))) << "stored whether or not it binds";
        BoundCurve bound;
        const int32_t type = Binding().BindValue(light, generic, bound);
        // An unbound name expects -1, so the zero in its table row is never compared.
        EXPECT_EQ(type, c.binds ? c.valueType : -1) << c.name;
    }
    GenericBinding reference;
    Binding().GenerateBinding("m_Intensity", true, reference);
    // The name is one that binds as a float, so the refusal can only come from the curve being one
    // of references.
    reference.isPPtrCurve = 1;
    BoundCurve bound;
    EXPECT_EQ(Binding().BindValue(light, reference, bound), -1) << "a curve of object references";
}

TEST_F(LightAnimationBindingTest, WritesGoThroughTheLightsRules)
{
    Light& light = NewLight();
    Animate(light, "m_SpotAngle", 200.0f);
    EXPECT_EQ(light.GetLightData().m_SpotAngle, 179.0f) << "the consistency check clamps";
    // Half of 179 degrees is 89.5, whose cotangent is about 0.0087. At 180 it would reach zero,
    // and the culling code divides the range by it to size the spot's pyramid.
    EXPECT_NEAR(light.GetLightData().m_SpotCotangent, std::cos(179.0f * 0.5f * 3.1415927f / 180.0f) /
                                                          std::sin(179.0f * 0.5f * 3.1415927f / 180.0f),
                1e-5f)
        << "and the derived values follow";
    Animate(light, "m_CookieSize", -4.0f);
    EXPECT_EQ(light.GetLightData().m_CookieSize, 0.0f);
    Animate(light, "m_Intensity", 12.0f);
    EXPECT_EQ(light.GetIntensity(), 8.0f);
    // NaN compares false with everything, so a plain "less than zero" test would let it through;
    // the range must still end at zero.
    Animate(light, "m_Range", std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(light.GetRange(), 0.0f);
    Animate(light, "m_Range", -3.0f);
    EXPECT_EQ(light.GetRange(), 0.0f);
    Animate(light, "m_Range", 6.0f);
    EXPECT_EQ(light.GetRange(), 6.0f);
    Animate(light, "m_Color.g", 0.25f);
    EXPECT_EQ(light.GetColor().g, 0.25f);
    EXPECT_EQ(light.GetColor().r, 1.0f) << "the other components stay";
    // Depends on the intensity of 8 left by the clamped write above: 0.25 * 8 is 2, and 2 to the
    // power 2.2 is about 4.59.
    EXPECT_NEAR(light.GetLightData().m_LinearColor.g, std::pow(0.25f * 8.0f, 2.2f), 1e-4f)
        << "the colour goes through the setter, which recomputes the linear colour";
}

TEST_F(LightAnimationBindingTest, DrawHaloTurnsTheHaloOnForAnyNonZeroValue)
{
    Light& light = NewLight();
    // One half would become zero if cut to an integer, so this tells a non-zero test from a cast.
    Animate(light, "m_DrawHalo", 0.5f);
    EXPECT_TRUE(light.GetLightData().m_DrawHalo);
    EXPECT_NE(light.GetHaloHandle(), 0);
    EXPECT_EQ(GetHaloManager()->GetHalos().size(), 1u);
    // The property is stored as a bool, so 0.5 reads back as 1.
    EXPECT_EQ(Binding().GetFloatValue(*Bind(light, "m_DrawHalo")), 1.0f);
    Animate(light, "m_DrawHalo", 0.0f);
    EXPECT_EQ(light.GetHaloHandle(), 0);
    EXPECT_TRUE(GetHaloManager()->GetHalos().empty());
    EXPECT_EQ(Binding().GetFloatValue(*Bind(light, "m_DrawHalo")), 0.0f);
}

TEST_F(LightAnimationBindingTest, ShadowValuesAreStoredWithoutClampOrRecompute)
{
    Light& light = NewLight();
    // A colour written behind the light's back: a recompute would refresh the linear colour.
    const_cast<SharedLightData&>(light.GetLightData()).m_Color = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
    // Taken after the direct write, so it is already out of step with the colour and any recompute
    // would move it.
    const ColorRGBAf linearBefore = light.GetLightData().m_LinearColor;
    // Clamping to the range 0 to 1 would change each of these three values.
    Animate(light, "m_Shadows.m_Bias", 20.0f);
    Animate(light, "m_Shadows.m_NormalBias", -2.0f);
    Animate(light, "m_Shadows.m_Strength", 3.0f);
    const ShadowSettings& shadows = light.GetLightData().m_Shadows;
    EXPECT_EQ(shadows.m_Bias, 20.0f);
    EXPECT_EQ(shadows.m_NormalBias, -2.0f);
    EXPECT_EQ(shadows.m_Strength, 3.0f);
    EXPECT_EQ(light.GetLightData().m_LinearColor.r, linearBefore.r);
    EXPECT_EQ(Binding().GetFloatValue(*Bind(light, "m_Shadows.m_Bias")), 20.0f);
}

TEST_F(LightAnimationBindingTest, ReadsGiveTheCurrentValues)
{
    Light& light = NewLight();
    // Four different components, so a read that mixes up two of them fails.
    light.SetColor(ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
    light.SetIntensity(2.5f);
    light.SetRange(7.0f);
    // Spot angle, cookie size and the shadow values are not set above; their rows expect what a
    // new light starts with. Equality is exact because the values are only stored and read back.
    const struct
    {
        const char* name;
        float value;
    } cases[] = {{"m_Color.r", 0.1f},  {"m_Color.g", 0.2f},   {"m_Color.b", 0.3f}, {"m_Color.a", 0.4f},
                 {"m_Intensity", 2.5f}, {"m_Range", 7.0f},    {"m_SpotAngle", 30.0f}, {"m_CookieSize", 10.0f},
                 {"m_Shadows.m_Strength", 1.0f}, {"m_Shadows.m_NormalBias", 0.4f}};
    for (const auto& c : cases)
        EXPECT_EQ(Binding().GetFloatValue(*Bind(light, c.name)), c.value) << c.name;
    // Built by hand because Bind returns nothing for a name that is no property.
    BoundCurve unknown;
    unknown.targetObject = &light;
    unknown.attribute = 12345u;
    EXPECT_EQ(Binding().GetFloatValue(unknown), 0.0f);
    Binding().SetFloatValue(unknown, 4.0f);
    EXPECT_EQ(light.GetRange(), 7.0f) << "an unknown hash writes nothing";
}

// Does not use the fixture, which would install an animation module. The light class still starts
// up here, so the null comes from the absent module alone.
TEST(LightAnimationBindingWithoutModule, NoAnimationModuleMakesNoBinding)
{
    ObjectModelEnvironment environment{&RegisterBindingTestClasses};
    EXPECT_EQ(GetLightPropertyBinding(), nullptr);
}
} // namespace lightbinding
