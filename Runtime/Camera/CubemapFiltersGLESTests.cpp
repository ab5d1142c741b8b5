// The cube filters on the OpenGL ES device (Mesa's software rasteriser): blends read back face by
// face and mip by mip, and the order, depth and levels of a convolution's draws made visible by
// stand-in copy and blur shaders that write them as colours.
#include "Runtime/Camera/CubemapFilters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Content/ShaderWriter.h"
#include "Runtime/Camera/FullScreenDrawGLESTestSupport.h"

namespace cubemapfilterstest
{
using namespace fullscreentest;
using glestest::ExpectPixelNear;

// Cubes are cleared with these float colours, while read-backs are compared as bytes, so 1.0f here
// is 255 in a Pixel.
const float kRedColor[4] = {1.0f, 0.0f, 0.0f, 1.0f};
const float kBlueColor[4] = {0.0f, 0.0f, 1.0f, 1.0f};
const float kBlackColor[4] = {0.0f, 0.0f, 0.0f, 1.0f};

// Red: the draw's number in its call (from its depth, 1 for the first face); green: "_Level" / 8;
// blue: 1 for the blur, 0 for the copy.
std::string MarkingShader(const char* name, bool blur)
{
    // The quad's z is 1 - n x 2^-16 for draw n, so (1 - z) x 65536 gives n back, and adding 0.5
    // before floor absorbs rounding error. Dividing by 255 makes the byte read back equal n: the
    // 7th draw reads as 7. Level 1 becomes 1/8, which reads as 32.
    const std::string glsl =
        "\n#ifdef VERTEX\nattribute vec4 _glesVertex;\nuniform mat4 glstate_matrix_mvp;\n"
        "varying highp float xlv_DEPTH;\n"
        "void main() {\n  gl_Position = glstate_matrix_mvp * _glesVertex;\n  xlv_DEPTH = _glesVertex.z;\n}\n#endif\n"
        "#ifdef FRAGMENT\nuniform highp float _Level;\nvarying highp float xlv_DEPTH;\n"
        "void main() {\n  highp float draw = floor((1.0 - xlv_DEPTH) * 65536.0 + 0.5);\n"
        "  gl_FragColor = vec4(draw / 255.0, _Level / 8.0, " +
        std::string(blur ? "1.0" : "0.0") + ", 1.0);\n}\n#endif\n";
    // Both stages travel in the "vp" string and are told apart by the VERTEX and FRAGMENT defines.
    // ZTest Always and ZWrite Off keep the depth from deciding what is drawn, so it can serve
    // purely as a draw counter.
    return std::string("Shader \"") + name + "\" {\n SubShader {\n Pass {\n  ZTest Always Cull Off ZWrite Off\n" +
           "  Program \"vp\" { SubProgram { \"" + glsl + "\" } }\n  Program \"fp\" { SubProgram { \"\" } }\n }\n }\n}\n";
}

// The hidden shaders' place among the built-in resources, by name.
PlayerDataObject* FindGlobalShader(PlayerDataDescription& description, const std::string& name)
{
    // Sources with an empty resourceName are numbered consecutively from this identifier in source
    // order, so the count must advance exactly as the loop below does.
    int64_t identifier = kFirstHiddenShaderIdentifier;
    for (const BuiltinShaderSource& source : GetBuiltinShaderSources())
    {
        // A source with a resource name uses up no identifier: with hidden, named, hidden in the
        // list, the third one gets the first identifier + 1.
        if (!source.resourceName.empty())
            continue;
        if (source.name == name)
            for (PlayerDataObject& object : description.builtinResources)
                if (object.localIdentifier == identifier)
                    return &object;
        ++identifier;
    }
    // Reached when the name is unknown or when its object is no longer in the description, so
    // callers assert on the result before using it.
    return nullptr;
}

// Helpers for making, filling and reading cubes. FillCube and FaceAt both change the active render
// target and leave it changed, so a test that checks the active target must do so before it calls
// FaceAt.
class CubemapFiltersGLESTest : public FullScreenDrawGLESTest
{
protected:
    RenderTexture& NewCube(int32_t width, bool mipmapped = true)
    {
        RenderTexture& cube = *CreateObject<RenderTexture>(kMemBaseObject);
        cube.Reset();
        cube.SetWidth(width);
        cube.SetHeight(width);
        cube.SetDimension(4);
        cube.SetDepthFormat(RenderTexture::kDepthFormatNone);
        cube.SetMipMap(mipmapped);
        // Mips must hold just what the clears and the filters drew into them; automatic generation
        // would overwrite the levels under test.
        cube.SetGenerateMips(false);
        cube.AwakeFromLoad(kDefaultAwakeFromLoad);
        EXPECT_TRUE(cube.Create());
        return cube;
    }
    // Counts the levels of a full chain from the width alone: 32 gives 6 (32, 16, 8, 4, 2, 1) and
    // 1 gives 1. It ignores the mipmapped flag, so a cube without mips must be one pixel wide to
    // be counted correctly.
    static int32_t MipCount(const RenderTexture& cube)
    {
        int32_t count = 0;
        while ((cube.GetWidth() >> count) > 0)
            ++count;
        return count;
    }
    void FillCube(RenderTexture& cube, const float color[4])
    {
        for (int32_t mip = 0; mip < MipCount(cube); ++mip)
            for (int32_t face = 0; face < 6; ++face)
            {
                RenderTexture::SetActive(&cube, mip, face);
                ClearRenderTarget(kGfxClearColor, color, 1.0f, 0);
            }
    }
    // One corner pixel stands for the whole face, which is enough because the cubes are cleared to
    // one colour and the marking shaders write a constant over each quad.
    Pixel FaceAt(RenderTexture& cube, int32_t mip, int32_t face)
    {
        RenderTexture::SetActive(&cube, mip, face);
        Pixel pixel = {};
        EXPECT_TRUE(Device().CaptureScreenshot(0, 0, 1, 1, pixel.data()));
        return pixel;
    }
};

// The stand-in copy and blur shaders under the filters' names.
class MarkedConvolutionGLESTest : public CubemapFiltersGLESTest
{
protected:
    // The edit is stored in the constructor because googletest runs that before SetUp. An ASSERT
    // that fails inside the lambda leaves just the lambda, with the remaining shaders unreplaced.
    MarkedConvolutionGLESTest()
    {
        m_EditPlayerData = [](PlayerDataDescription& description) {
            for (const auto& [name, blur] : {std::pair{"Hidden/CubeCopy", false}, std::pair{"Hidden/CubeBlur", true}})
            {
                PlayerDataObject* object = FindGlobalShader(description, name);
                ASSERT_NE(object, nullptr) << name;
                PlayerDataObject replacement;
                ASSERT_EQ(MakeShaderObject(name, MarkingShader(name, blur), object->localIdentifier, replacement), "");
                *object = std::move(replacement);
            }
        };
    }
};

// Without the filters' hidden shaders.
class MissingCubeShadersGLESTest : public CubemapFiltersGLESTest
{
protected:
    MissingCubeShadersGLESTest()
    {
        m_EditPlayerData = [](PlayerDataDescription& description) {
            for (const char* name : {"Hidden/CubeBlend", "Hidden/CubeCopy", "Hidden/CubeBlur"})
            {
                PlayerDataObject* object = FindGlobalShader(description, name);
                ASSERT_NE(object, nullptr) << name;
                // Erasing shifts the objects behind it and invalidates the pointer, so the loop
                // looks up each name afresh. That still works after an erase because
                // FindGlobalShader matches the stored identifier, not the position.
                description.builtinResources.erase(description.builtinResources.begin() + (object - description.builtinResources.data()));
            }
        };
    }
};

TEST_F(CubemapFiltersGLESTest, BlendingMixesEveryFaceOfEveryMip)
{
    RenderTexture& red = NewCube(32);
    RenderTexture& blue = NewCube(32);
    RenderTexture& mixed = NewCube(32);
    FillCube(red, kRedColor);
    FillCube(blue, kBlueColor);
    FillCube(mixed, kBlackColor);
    EXPECT_EQ(CubemapBlend(&red, &blue, &mixed, 0.25f), 1);
    // FillCube left a face of the last cube active, so a null target here shows that the blend
    // itself switched back.
    EXPECT_EQ(RenderTexture::GetActive(), nullptr) << "the back buffer is active again";
    for (int32_t mip = 0; mip < MipCount(mixed); ++mip)
        for (int32_t face = 0; face < 6; ++face)
        {
            // A factor of 0.25 keeps 0.75 of the first cube: 0.75 x 255 = 191 red and 0.25 x 255 =
            // 64 blue.
            SCOPED_TRACE(testing::Message() << "mip " << mip << " face " << face);
            ExpectPixelNear(FaceAt(mixed, mip, face), Pixel{191, 0, 64, 255}, 2);
        }
    // The factor is clamped to 0..1.
    EXPECT_EQ(CubemapBlend(&red, &blue, &mixed, 7.0f), 1);
    // 7 acts as 1, which leaves the second cube alone: pure blue with no red.
    ExpectPixelNear(FaceAt(mixed, 3, 2), Pixel{0, 0, 255, 255}, 2);
}

TEST_F(CubemapFiltersGLESTest, AOnePixelDestinationGetsItsSixFacesOfMipZero)
{
    RenderTexture& red = NewCube(32);
    RenderTexture& blue = NewCube(32);
    // The destination has a single level while the sources have six, so the number of mips drawn
    // has to come from the destination.
    RenderTexture& tiny = NewCube(1, false);
    FillCube(red, kRedColor);
    FillCube(blue, kBlueColor);
    FillCube(tiny, kBlackColor);
    EXPECT_EQ(CubemapBlend(&red, &blue, &tiny, 0.5f), 1);
    for (int32_t face = 0; face < 6; ++face)
    {
        SCOPED_TRACE(face);
        ExpectPixelNear(FaceAt(tiny, 0, face), Pixel{128, 0, 128, 255}, 2);
    }
}

TEST_F(MarkedConvolutionGLESTest, EachFaceOfACallIsDrawnNearerThanTheLast)
{
    RenderTexture& a = NewCube(32);
    RenderTexture& b = NewCube(32);
    FillCube(a, kBlackColor);
    FillCube(b, kBlackColor);
    // Mip 1 only: the blur into b's six faces, then their copies back into a.
    EXPECT_EQ(CubemapConvolve(&a, &b, false, 63, 1, 1, false), 0);
    // Face 2, for example, must read 3 in b and 9 in a: six blurs are counted first, then the six
    // copies carry on from 7 in the same call.
    for (int32_t face = 0; face < 6; ++face)
    {
        SCOPED_TRACE(face);
        const Pixel blurred = FaceAt(b, 1, face);
        EXPECT_EQ(blurred[0], face + 1) << "the blur's draws come first";
        EXPECT_EQ(blurred[2], 255);
        const Pixel copied = FaceAt(a, 1, face);
        EXPECT_EQ(copied[0], face + 7) << "the 7th face is drawn at 1 - 7 x 2^-16";
        EXPECT_EQ(copied[2], 0);
        ExpectPixelNear(copied, Pixel{uint8_t(face + 7), 32, 0, 255}, 1);  // level 1
    }
}

TEST_F(MarkedConvolutionGLESTest, FinishingACubeOf128SamplesTheLevelsOfTheRoughnessCurve)
{
    RenderTexture& a = NewCube(128);
    RenderTexture& b = NewCube(128);
    FillCube(a, kBlackColor);
    FillCube(b, kBlackColor);
    // A cube 128 wide has mips 0 to 7, so this range reaches the last one, and mask 63 includes
    // face 5; together they make the result 1.
    EXPECT_EQ(CubemapConvolve(&a, &b, false, 63, 1, 7, true), 1);
    // The finishing copies are the last draws into a's mips 1 to 7: green is the level / 8.
    ExpectPixelNear(FaceAt(a, 1, 0), Pixel{FaceAt(a, 1, 0)[0], uint8_t(2.0633f / 8.0f * 255.0f + 0.5f), 0, 255}, 1);
    // Level 7 gives 7 / 8 x 255 = 223. The red channel is compared with itself because the draw
    // number does not matter here.
    ExpectPixelNear(FaceAt(a, 7, 5), Pixel{FaceAt(a, 7, 5)[0], 223, 0, 255}, 1);
    EXPECT_EQ(a.GetFilterMode(), 2) << "trilinear once done";
    EXPECT_EQ(b.GetFilterMode(), 2);
}

TEST_F(MarkedConvolutionGLESTest, TheSameCubeAsBothHalvesWithoutFinishingMakesNoCopies)
{
    RenderTexture& a = NewCube(32);
    FillCube(a, kBlackColor);
    // The range reaches mip 5, the last of a 32 wide cube, and the mask holds face 5, yet the
    // result is 0: a cube that is its own partner completes nothing unless finish is set.
    EXPECT_EQ(CubemapConvolve(&a, &a, false, 63, 1, 5, false), 0);
    for (int32_t mip = 1; mip <= 5; ++mip)
        for (int32_t face = 0; face < 6; ++face)
            EXPECT_EQ(FaceAt(a, mip, face)[2], 255) << "only blurs: mip " << mip << " face " << face;
}

TEST_F(CubemapFiltersGLESTest, OnlyTheCallIncludingTheLastFaceCompletesTheChain)
{
    RenderTexture& a = NewCube(128);
    RenderTexture& b = NewCube(128);
    FillCube(a, kRedColor);
    FillCube(b, kBlackColor);
    const struct
    {
        uint32_t mask;
        bool finish;
        // Mask 31 is faces 0 to 4 and 32 is face 5 alone. The chain can thus be split over two
        // calls, and just the one holding bit 5 reports 1, with or without finish.
        int32_t result;
    } cases[] = {{31, true, 0}, {32, true, 1}, {31, false, 0}, {32, false, 1}, {63, false, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mask " << c.mask << " finish " << c.finish);
        EXPECT_EQ(CubemapConvolve(&a, &b, false, c.mask, 1, 7, c.finish), c.result);
    }
    // Stopping short of the last mip completes nothing.
    EXPECT_EQ(CubemapConvolve(&a, &b, false, 63, 1, 6, false), 0);
    // Mip 7 is the last level of this cube, so a range ending at 6 yields 0 even with finish set.
    EXPECT_EQ(CubemapConvolve(&a, &b, false, 63, 1, 6, true), 0);
    // A blurred red cube stays red.
    ExpectPixelNear(FaceAt(a, 4, 3), kRed, 2);
    EXPECT_EQ(CubemapConvolve(nullptr, &b, false, 63, 1, 7, true), -1);
    EXPECT_EQ(CubemapConvolve(&a, nullptr, false, 63, 1, 7, true), -1);
}

TEST_F(MissingCubeShadersGLESTest, WithoutTheirShadersTheFiltersFailQuietly)
{
    RenderTexture& a = NewCube(32);
    RenderTexture& b = NewCube(32);
    // Drops what creating the cubes may have logged, so the final check sees messages from the two
    // filters alone.
    m_Log.Clear();
    // The two filters report a missing shader differently: 0 from the blend, -1 from the
    // convolution.
    EXPECT_EQ(CubemapBlend(&a, &b, &a, 0.5f), 0);
    EXPECT_EQ(CubemapConvolve(&a, &b, false, 63, 1, 5, true), -1);
    EXPECT_TRUE(m_Log.GetMessages().empty());
}

// Needs no device or fixture, since the level is worked out from the width and the mip alone.
TEST(ConvolutionSampleLevel, FollowsTheRoughnessCurveAndUsesSevenForTheSmallestMips)
{
    const struct
    {
        int32_t width;
        int32_t mip;
        float level;
    } cases[] = {{128, 1, 2.0633f}, {128, 6, 7.0f}, {128, 7, 7.0f}, {128, 3, 5.0718f}, {256, 8, 7.0f}};
    for (const auto& c : cases)
        EXPECT_NEAR(GetConvolutionSampleLevel(c.width, c.mip), c.level, 1e-3f) << c.width << " mip " << c.mip;
}
} // namespace cubemapfilterstest
