// The shadow values a light pass reads, written into the recording device's built-ins.
#include "Runtime/Camera/Shadows/ShadowParameters.h"

#include <gtest/gtest.h>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Testing/RecordingGfxDevice/RecordingGfxDevice.h"

namespace
{
// Gives each test a fresh recording device and destroys it afterwards. The slot indices cached by
// the code under test outlive the device; only the values start anew.
class ShadowParametersTest : public ::testing::Test
{
protected:
    ShadowParametersTest()
    {
        SetGfxDevice(new RecordingGfxDevice(kGfxRendererOpenGLES3x));
        // GoogleTest's ASSERT macros return from the function and can't be used in a constructor,
        // hence EXPECT.
        EXPECT_TRUE(GetGfxDevice().Initialize());
        InitializeBuiltinShaderParamNames();
    }
    ~ShadowParametersTest() override { DestroyGfxDevice(); }

    static Vector4Values Vector(const char* name)
    {
        int32_t index = -1;
        EXPECT_TRUE(FindBuiltinVector(name, index)) << name;
        // An unknown name has already failed the EXPECT. The default value then keeps the test
        // running without indexing at -1.
        return index >= 0 ? GetGfxDevice().GetBuiltinValues().vectors[index] : Vector4Values{};
    }
    static Matrix4x4f Matrix(const char* name)
    {
        int32_t index = -1;
        EXPECT_TRUE(FindBuiltinMatrix(name, index)) << name;
        return index >= 0 ? GetGfxDevice().GetBuiltinValues().matrices[index] : Matrix4x4f();
    }
};

void ExpectVector(const Vector4Values& v, float x, float y, float z, float w)
{
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, z);
    EXPECT_FLOAT_EQ(v.w, w);
}

TEST_F(ShadowParametersTest, CascadeLayoutReachesTheBuiltins)
{
    Matrix4x4f matrices[4];
    // The x scales are 1, 2, 4 and 8, so the cascade scales relative to matrix 0 should be 1, 0.5,
    // 0.25 and 0.125.
    for (int i = 0; i < 4; ++i)
        matrices[i].SetScale(Vector3f(float(1 << i), 1.0f, 1.0f));
    const float splits[5] = {0.3f, 5.0f, 12.0f, 25.0f, 50.0f};
    // The w values are the squares of radii 2 to 5 and should come back unchanged as the squared
    // radii.
    const Vector4f spheres[4] = {{1, 2, 3, 4}, {5, 6, 7, 9}, {8, 9, 10, 16}, {11, 12, 13, 25}};
    ShaderKeywordSet keywords;
    PublishCascadeParameters(GetGfxDevice(), matrices, 4, splits, spheres, keywords);
    EXPECT_EQ(Matrix("_World2Shadow2"), matrices[2]);
    EXPECT_EQ(Matrix("_World2Shadow3"), matrices[3]);
    EXPECT_EQ(Matrix("_World2Shadow"), Matrix4x4f()) << "matrix 0 is the light pass's";
    ExpectVector(Vector("_LightSplitsNear"), 0.3f, 5.0f, 12.0f, 25.0f);
    ExpectVector(Vector("_LightSplitsFar"), 5.0f, 12.0f, 25.0f, 50.0f);
    ExpectVector(Vector("kolvi_ShadowSplitSpheres1"), 5, 6, 7, 9);
    ExpectVector(Vector("kolvi_ShadowSplitSqRadii"), 4, 9, 16, 25);
    const Vector4Values scales = Vector("kolvi_ShadowCascadeScales");
    EXPECT_FLOAT_EQ(scales.x, 1.0f);
    // Compared with a tolerance because a small constant is added to each matrix scale before the
    // division.
    EXPECT_NEAR(scales.y, 0.5f, 1e-5f);
    EXPECT_NEAR(scales.w, 0.125f, 1e-5f);
    EXPECT_FALSE(keywords.IsEnabled(kKeywordShadowsSingleCascade));
    // Uses the same keyword set again, so the keyword has to change from off to on.
    PublishCascadeParameters(GetGfxDevice(), matrices, 1, splits, spheres, keywords);
    EXPECT_TRUE(keywords.IsEnabled(kKeywordShadowsSingleCascade));
}

TEST_F(ShadowParametersTest, ForwardValuesCarryTheMatrixDataAndHalfTexelOffsets)
{
    ForwardShadowValues values;
    values.worldToShadow0.SetTranslate(Vector3f(1, 2, 3));
    values.pointLight = true;
    values.lightPosition = Vector3f(4, 5, 6);
    values.lightRange = 8.0f;
    values.shadowData = Vector4f(0.25f, 20.0f, 0.1f, -4.0f);
    // Width and height differ, so swapped axes would show up in the offsets.
    values.mapWidth = 1024;
    values.mapHeight = 512;
    SetForwardShadowValues(GetGfxDevice(), values);
    EXPECT_EQ(Matrix("_World2Shadow"), values.worldToShadow0);
    // The fourth component is the inverse range, 1 / 8 = 0.125.
    ExpectVector(Vector("_LightPositionRange"), 4, 5, 6, 0.125f);
    ExpectVector(Vector("_LightShadowData"), 0.25f, 20.0f, 0.1f, -4.0f);
    ExpectVector(Vector("kolvi_LightmapFade"), 0.25f, 20.0f, 0.1f, -4.0f);
    const float x = 0.5f / 1024.0f, y = 0.5f / 512.0f;
    ExpectVector(Vector("_ShadowOffsets0"), -x, -y, 0, 0);
    ExpectVector(Vector("_ShadowOffsets1"), x, -y, 0, 0);
    ExpectVector(Vector("_ShadowOffsets2"), -x, y, 0, 0);
    ExpectVector(Vector("_ShadowOffsets3"), x, y, 0, 0);

    // A directional light leaves the point light's value alone.
    values.pointLight = false;
    // If the value were written for this light, its w would become 1 / 2 = 0.5. Seeing 0.125 shows
    // that the first call's value is still there.
    values.lightRange = 2.0f;
    SetForwardShadowValues(GetGfxDevice(), values);
    EXPECT_FLOAT_EQ(Vector("_LightPositionRange").w, 0.125f);
}
} // namespace
