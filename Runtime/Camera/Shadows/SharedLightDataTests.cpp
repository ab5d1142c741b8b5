// The lights' shared data: reset values, the consistency rules, the derived values, copies.
#include "Runtime/Camera/Shadows/SharedLightData.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Camera/CommandBuffers/RenderingCommandBuffer.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Serialize/ObjectModel/ObjectModelTestSupport.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
// Owns the single reference of a fresh record for one scope. The record's destructor is private,
// so it can be neither a local variable nor deleted directly; dropping the reference here is what
// frees it, also when a failed ASSERT leaves the test early. Copying this struct would drop one
// reference twice, so each scope makes its own.
struct LightData
{
    SharedLightData* data = KV_NEW(SharedLightData, kMemRenderer);
    ~LightData() { data->ReleaseReference(); }
    SharedLightData* operator->() { return data; }
};

// Every field set first differs from its default, so a value Reset leaves alone shows up. The
// cookie, the owner and the baked flag are set for the opposite reason: they must come through
// unchanged.
TEST(SharedLightData, ResetTakesTheDefaultsAndKeepsTheReferences)
{
    LightData light;
    light->m_Type = 0;
    light->m_Range = 3.0f;
    light->m_SpotAngle = 90.0f;
    light->m_Shadows.m_Type = 2;
    light->m_Cookie = 77;
    light->m_OwnerInstanceID = 12;
    light->m_ActuallyLightmapped = true;
    light->Reset();
    EXPECT_EQ(light->m_Type, kLightPoint);
    EXPECT_EQ(light->m_Range, 10.0f);
    EXPECT_EQ(light->m_SpotAngle, 30.0f);
    // These belong to the default angle of 30 degrees and are taken at half of it: cot 15° =
    // 3.7320508 and 1 / cos 15° = 1.0352762.
    EXPECT_FLOAT_EQ(light->m_SpotCotangent, 3.7320508f);
    EXPECT_FLOAT_EQ(light->m_SpotInverseCosine, 1.0352762f);
    EXPECT_EQ(light->m_CullingMask, 0xFFFFFFFFu);
    EXPECT_EQ(light->m_Lightmapping, 4);
    EXPECT_EQ(light->m_Shadows.m_Type, 0);
    EXPECT_EQ(light->m_Shadows.m_Resolution, -1);
    EXPECT_EQ(light->m_Shadows.m_Strength, 1.0f);
    EXPECT_EQ(light->m_Shadows.m_Bias, 0.05f);
    EXPECT_EQ(light->m_Shadows.m_NormalBias, 0.4f);
    EXPECT_EQ(light->m_Shadows.m_NearPlane, 0.2f);
    EXPECT_EQ(light->m_Cookie, 77) << "references are the loader's";
    EXPECT_EQ(light->m_OwnerInstanceID, 12);
    EXPECT_TRUE(light->m_ActuallyLightmapped);
}

TEST(SharedLightData, ValidateClampsIntoRange)
{
    // One row sets a field, runs Validate and reads a field back. The lambdas capture nothing, so
    // they convert to plain function pointers; integer fields are read as float, which holds such
    // small values exactly.
    struct Case
    {
        const char* what;
        void (*set)(SharedLightData&);
        float (*get)(const SharedLightData&);
        float expected;
    };
    // The near plane's lower limit depends on the range: 5 gives 0.05, a hundredth of it, while 50
    // gives 0.1 and not 0.5. Its upper limit is 10. Lightmapping is not clamped to a neighbour: 3
    // and 8 both fall back to 4, while 2 is valid and stays. A type outside the enum goes to the
    // nearest end, -1 to spot and 9 to area. Shadow strength has no upper limit at 1, so 5 stays
    // 5.
    const Case cases[] = {
        {"spot angle 0", [](SharedLightData& d) { d.m_SpotAngle = 0.0f; }, [](const SharedLightData& d) { return d.m_SpotAngle; }, 1.0f},
        {"spot angle 200", [](SharedLightData& d) { d.m_SpotAngle = 200.0f; }, [](const SharedLightData& d) { return d.m_SpotAngle; }, 179.0f},
        {"near plane 0, range 5", [](SharedLightData& d) { d.m_Range = 5.0f; d.m_Shadows.m_NearPlane = 0.0f; },
         [](const SharedLightData& d) { return d.m_Shadows.m_NearPlane; }, 0.05f},
        {"near plane 0, range 50", [](SharedLightData& d) { d.m_Range = 50.0f; d.m_Shadows.m_NearPlane = 0.0f; },
         [](const SharedLightData& d) { return d.m_Shadows.m_NearPlane; }, 0.1f},
        {"near plane 20", [](SharedLightData& d) { d.m_Shadows.m_NearPlane = 20.0f; },
         [](const SharedLightData& d) { return d.m_Shadows.m_NearPlane; }, 10.0f},
        {"lightmapping 3", [](SharedLightData& d) { d.m_Lightmapping = 3; }, [](const SharedLightData& d) { return float(d.m_Lightmapping); }, 4.0f},
        {"lightmapping 8", [](SharedLightData& d) { d.m_Lightmapping = 8; }, [](const SharedLightData& d) { return float(d.m_Lightmapping); }, 4.0f},
        {"lightmapping 2", [](SharedLightData& d) { d.m_Lightmapping = 2; }, [](const SharedLightData& d) { return float(d.m_Lightmapping); }, 2.0f},
        {"type -1", [](SharedLightData& d) { d.m_Type = -1; }, [](const SharedLightData& d) { return float(d.m_Type); }, 0.0f},
        {"type 9", [](SharedLightData& d) { d.m_Type = 9; }, [](const SharedLightData& d) { return float(d.m_Type); }, 3.0f},
        {"range -2", [](SharedLightData& d) { d.m_Range = -2.0f; }, [](const SharedLightData& d) { return d.m_Range; }, 0.0f},
        {"cookie size -1", [](SharedLightData& d) { d.m_CookieSize = -1.0f; }, [](const SharedLightData& d) { return d.m_CookieSize; }, 0.0f},
        {"bias 11", [](SharedLightData& d) { d.m_Shadows.m_Bias = 11.0f; }, [](const SharedLightData& d) { return d.m_Shadows.m_Bias; }, 10.0f},
        {"normal bias 4", [](SharedLightData& d) { d.m_Shadows.m_NormalBias = 4.0f; },
         [](const SharedLightData& d) { return d.m_Shadows.m_NormalBias; }, 3.0f},
        {"strength 5", [](SharedLightData& d) { d.m_Shadows.m_Strength = 5.0f; },
         [](const SharedLightData& d) { return d.m_Shadows.m_Strength; }, 5.0f},
    };
    for (const Case& c : cases)
    {
        // A new record for each row, since limits depend on other fields: a range left over from
        // one row would change the next row's near plane.
        LightData light;
        c.set(*light.data);
        light->Validate();
        EXPECT_FLOAT_EQ(c.get(*light.data), c.expected) << c.what;
    }
}

// Intensity is multiplied in before the conversion to linear. Red is 1 * 2 = 2, then 2^2.2 =
// 4.594793; green is 0.5 * 2 = 1, which the power leaves at exactly 1. Converting first would give
// green about 0.435.
TEST(SharedLightData, PrecalcConvertsTheColourAndDerivesTheSpotValues)
{
    LightData light;
    light->m_Intensity = 2.0f;
    light->m_Color = ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f);
    light->m_SpotAngle = 60.0f;
    light->Precalc();
    // powf and the rounded constant may differ in the last bit.
    EXPECT_NEAR(light->m_LinearColor.r, 4.594793f, 4.594793f * 1e-6f) << "2^2.2";
    EXPECT_EQ(light->m_LinearColor.g, 1.0f);
    EXPECT_EQ(light->m_LinearColor.b, 0.0f);
    EXPECT_EQ(light->m_LinearColor.a, 2.0f) << "alpha times intensity, unconverted";
    // Half of 60 degrees again: cot 30° = 1.7320508 and 1 / cos 30° = 1.1547005.
    EXPECT_NEAR(light->m_SpotCotangent, 1.7320508f, 1e-6f);
    EXPECT_NEAR(light->m_SpotInverseCosine, 1.1547005f, 1e-6f);
    EXPECT_FALSE(light->m_HasCookie);
}

TEST(SharedLightData, ACopyHasOneReferenceAndEveryValue)
{
    LightData light;
    // Raises the source's count to 2, so a copy that took over the count along with the values
    // would not report 1.
    light->Retain();
    light->m_Range = 33.0f;
    light->m_Shadows.m_Resolution = 2;
    light->m_LocalToWorld.SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    SharedLightData* copy = KV_NEW(SharedLightData, kMemRenderer, *light.data);
    EXPECT_EQ(copy->GetRefCount(), 1);
    EXPECT_EQ(copy->m_Range, 33.0f);
    EXPECT_EQ(copy->m_Shadows.m_Resolution, 2);
    EXPECT_EQ(copy->m_LocalToWorld.GetPosition().z, 3.0f);
    copy->ReleaseReference();
    light->ReleaseReference();
    EXPECT_EQ(light->GetRefCount(), 1);
}

// The source buffer's count tells who holds it: one reference from its creation here and one from
// the light's list make 2. Copying the light must leave it at 2, because the copy's list holds a
// different buffer of the same name.
TEST(SharedLightData, ACopyGetsItsOwnCopiesOfTheCommandBuffersAndTheLastReferenceDropsThem)
{
    LightData light;
    ASSERT_EQ(light->m_CommandBuffers.GetEventCount(), kLightEventCount);
    RenderingCommandBuffer* buffer = KV_NEW(RenderingCommandBuffer, RenderingCommandBuffer::kLabel, "Shadow");
    light->m_CommandBuffers.AddCommandBuffer(kLightEventBeforeShadowMap, *buffer);
    SharedLightData* copy = KV_NEW(SharedLightData, kMemRenderer, *light.data);
    // Refers into the copy's own lists, so it must not be used once the copy is released below.
    const auto& copied = copy->m_CommandBuffers.GetCommandBuffers(kLightEventBeforeShadowMap);
    ASSERT_EQ(copied.size(), 1u);
    EXPECT_NE(copied[0], buffer);
    EXPECT_EQ(copied[0]->GetName(), "Shadow");
    EXPECT_EQ(buffer->GetRefCount(), 2) << "the copy holds none of the source's buffers";
    copy->ReleaseReference();
    // Empties the light's lists while the light itself lives on, which leaves only the reference
    // this test took when it created the buffer.
    light->ReleaseLightCommandBuffers();
    EXPECT_EQ(buffer->GetRefCount(), 1);
    buffer->ReleaseReference();
}

// Cookies are stored in the light as instance IDs, so these tests need real texture objects. The
// environment member registers their classes and is built anew for each test, before its body
// runs.
class LightCookieTest : public ::testing::Test
{
protected:
    Texture2D& MakeCookie(int32_t width, int32_t height)
    {
        Texture2D& texture = *CreateObject<Texture2D>(kMemBaseObject);
        texture.InitTexture(width, height, 4, 0);
        return texture;
    }

    ObjectModelEnvironment m_Environment{&RegisterTextureClasses};
};

// A point light keeps only a cube cookie, a spot light only a square flat one, and a directional
// light a flat one of any shape. Just the non-square spot cookie logs an error; a cookie of the
// wrong texture kind is dropped silently.
TEST_F(LightCookieTest, CookiesOfTheWrongKindAreDropped)
{
    Texture2D& flat = MakeCookie(32, 32);
    Texture2D& wide = MakeCookie(64, 32);
    Cubemap& cube = *CreateObject<Cubemap>(kMemBaseObject);
    ASSERT_TRUE(cube.InitTexture(16, 16, 4, 0));
    struct Case
    {
        const char* what;
        int32_t type;
        int32_t cookie;
        bool kept;
        size_t errors;
    };
    const Case cases[] = {
        {"flat cookie on a point light", kLightPoint, flat.GetInstanceID(), false, 0},
        {"cube cookie on a point light", kLightPoint, cube.GetInstanceID(), true, 0},
        {"cube cookie on a spot light", kLightSpot, cube.GetInstanceID(), false, 0},
        {"cube cookie on a directional light", kLightDirectional, cube.GetInstanceID(), false, 0},
        {"square flat cookie on a spot light", kLightSpot, flat.GetInstanceID(), true, 0},
        {"wide cookie on a spot light", kLightSpot, wide.GetInstanceID(), false, 1},
        {"wide cookie on a directional light", kLightDirectional, wide.GetInstanceID(), true, 0},
    };
    for (const Case& c : cases)
    {
        LightData light;
        light->m_Type = c.type;
        light->m_Cookie = c.cookie;
        // Declared inside the loop so that each row counts only its own messages.
        LogCapture log;
        light->Validate();
        EXPECT_EQ(light->m_Cookie != 0, c.kept) << c.what;
        EXPECT_EQ(log.CountMessage("Spotlight cookies must be square (width and height must be equal)"), c.errors)
            << c.what;
        // Precalc has to follow Validate: it derives the flag from the cookie ID, which Validate
        // may just have set to 0.
        light->Precalc();
        EXPECT_EQ(light->m_HasCookie, c.kept) << c.what;
    }
}
} // namespace
