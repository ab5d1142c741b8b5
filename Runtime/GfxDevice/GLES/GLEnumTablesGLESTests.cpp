/*
 * Checks the translation tables in two ways: the constant tables and the state translations are
 * called as statics with no object, while the format, target and vertex-type tables are read from
 * an object after Init has received a level and capabilities. Two differently equipped devices are
 * set up, which shows that one row number can hold different GL formats. The expected values are
 * literal engine numbers and row indices, so renumbering either one breaks these tests.
 */
#include "Runtime/GfxDevice/GLES/GLEnumTablesGLES.h"

#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GLES/GLDefinesGLES.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
TEST(GLEnumTablesGLES, ConstantTablesTranslateEngineValues)
{
    // Both members are uint32_t, so the byte-sized attribute codes and the GL constants widen to
    // one unsigned type and a single EXPECT_EQ can compare them.
    struct Case
    {
        uint32_t actual;
        uint32_t expected;
    };
    // EXPECT_EQ does not stop the loop, so one wrong translation does not hide the entries after
    // it.
    for (const Case& c : {
             Case{GLEnumTablesGLES::CompareFunction(0), GL_ALWAYS},
             Case{GLEnumTablesGLES::CompareFunction(8), GL_ALWAYS},
             Case{GLEnumTablesGLES::CompareFunction(4), GL_LEQUAL},
             Case{GLEnumTablesGLES::StencilOperation(7), GL_DECR_WRAP},
             Case{GLEnumTablesGLES::BlendFactor(10), GL_ONE_MINUS_SRC_ALPHA},
             Case{GLEnumTablesGLES::BlendEquation(4), GL_MAX},
             Case{GLEnumTablesGLES::BlendEquation(12), kGLInvalidEnum},
             Case{GLEnumTablesGLES::BlendEquation(35), GL_HSL_LUMINOSITY_KHR},
             Case{GLEnumTablesGLES::ShaderStage(4), GL_FRAGMENT_SHADER},
             Case{GLEnumTablesGLES::ShaderStageIndex(GL_COMPUTE_SHADER), 5},
             Case{GLEnumTablesGLES::ShaderStageIndex(GL_TEXTURE_2D), kGLInvalidEnum},
             Case{GLEnumTablesGLES::Topology(2), kGLInvalidEnum},
             Case{GLEnumTablesGLES::Topology(5), GL_POINTS},
             Case{GLEnumTablesGLES::DrawBuffer(10), GL_COLOR_ATTACHMENT7},
             // A trilinear filter without mip maps is rejected by GL.
             Case{GLEnumTablesGLES::MinFilter(2, false), kGLInvalidEnum},
             Case{GLEnumTablesGLES::MinFilter(2, true), GL_LINEAR_MIPMAP_LINEAR},
             Case{GLEnumTablesGLES::MagFilter(2), GL_LINEAR},
             Case{GLEnumTablesGLES::Wrap(1), GL_CLAMP_TO_EDGE},
             Case{GLEnumTablesGLES::BufferBits(3), GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT},
             Case{GLEnumTablesGLES::Capability(kCapStencilTest), GL_STENCIL_TEST},
             Case{GLEnumTablesGLES::Capability(kCapProgramPointSize), GL_PROGRAM_POINT_SIZE},
             Case{GLEnumTablesGLES::BarrierBit(12), GL_SHADER_STORAGE_BARRIER_BIT},
             Case{GLEnumTablesGLES::AttributeTypeCode(2), 0x30},
             Case{GLEnumTablesGLES::AttributeComponentsCode(4), 12},
         })
        EXPECT_EQ(c.actual, c.expected);
    // EXPECT_STREQ compares the characters; EXPECT_EQ on two char pointers would compare
    // addresses.
    EXPECT_STREQ(GLEnumTablesGLES::ShaderStageName(3), "geometry evaluation shader");
    EXPECT_EQ(GLEnumTablesGLES::Swizzle(8)[0], uint32_t(GL_ALPHA));
}

TEST(GLEnumTablesGLES, FormatRowsFollowLevelAndCapabilities)
{
    GraphicsCaps caps;
    caps.gles.hasTextureStorage = true;
    caps.gles.hasSRGBTextures = true;
    caps.gles.hasPackedDepthStencil = true;
    caps.gles.textureSwizzleMode = 2;
    caps.hasStencil = true;
    GLEnumTablesGLES tables;
    tables.Init(caps, 2);

    // Texture format 21 has no row; render texture format 21 none at all, 7 is resolved before.
    EXPECT_EQ(tables.TextureFormatRow(21, false), 0);
    EXPECT_EQ(tables.RenderTextureFormatRow(21, false), -1);
    EXPECT_EQ(tables.RenderTextureFormatRow(7, false), 0);
    EXPECT_EQ(tables.TextureFormatRow(4, false), 3);
    // The sRGB flag moves the plain result, row 3, to its twin, row 4, whose internal format is
    // checked below.
    EXPECT_EQ(tables.TextureFormatRow(4, true), 4);
    EXPECT_EQ(tables.TextureFormatRow(54, false), 61);
    EXPECT_EQ(tables.SRGBTwin(61), 62);
    // Row 12 has no separate twin and maps to itself.
    EXPECT_EQ(tables.SRGBTwin(12), 12);
    EXPECT_EQ(tables.Row(4).internalFormat, uint32_t(GL_SRGB8_ALPHA8));
    EXPECT_EQ(tables.Row(13).internalFormat, uint32_t(GL_R8));
    // With packed depth-stencil available row 30 carries stencil as well; the default capabilities
    // further down give the same row plain 16-bit depth.
    EXPECT_EQ(tables.Row(30).internalFormat, uint32_t(GL_DEPTH24_STENCIL8));
    EXPECT_TRUE(tables.IsDepthStencilRow(30));
    EXPECT_FALSE(tables.IsDepthStencilRow(29));
    EXPECT_TRUE(tables.IsFloatRow(19));
    EXPECT_TRUE(tables.IsIntegerRow(28));
    EXPECT_EQ(tables.Row(3).flags, uint32_t(kGLFormatImmutable));
    // The whole mask is compared, 1 | 2 | 4 = 7, so an extra flag such as depth or float would
    // fail too.
    EXPECT_EQ(tables.Row(55).flags, uint32_t(kGLFormatCompressed | kGLFormatBlockAligned | kGLFormatImmutable));
    EXPECT_EQ(tables.TextureTarget(kTexDim3D), kGLInvalidEnum);
    EXPECT_EQ(tables.BufferTarget(kBufferTargetQuery), uint32_t(GL_QUERY_BUFFER));

    // An ES 2.0 device without texture storage or sRGB: unsized rows, half floats of the extension.
    GLEnumTablesGLES es2;
    es2.Init(GraphicsCaps(), 1);
    EXPECT_EQ(es2.Row(3).internalFormat, uint32_t(GL_RGBA8));
    EXPECT_EQ(es2.Row(4).internalFormat, uint32_t(GL_RGBA));
    EXPECT_EQ(es2.Row(13).internalFormat, uint32_t(GL_ALPHA));
    EXPECT_EQ(es2.VertexType(1), uint32_t(GL_HALF_FLOAT_OES));
    EXPECT_EQ(es2.Row(30).internalFormat, uint32_t(GL_DEPTH_COMPONENT16));
}

TEST(GLEnumTablesGLES, ReverseLookupAndStateTranslation)
{
    EXPECT_EQ(GLEnumTablesGLES::RowOfInternalFormat(GL_RGBA8), 3);
    EXPECT_EQ(GLEnumTablesGLES::RowOfInternalFormat(GL_DEPTH24_STENCIL8), 30);
    EXPECT_EQ(GLEnumTablesGLES::RowOfInternalFormat(GL_COMPRESSED_SRGB8_ALPHA8_ASTC_12x12_KHR), 72);
    // The fallback equals the answer for GL_RGBA8, so the result alone cannot tell an unknown
    // format from a real RGBA8 one.
    EXPECT_EQ(GLEnumTablesGLES::RowOfInternalFormat(0x1234), 3);

    BlendDescGLES blend;
    blend.colorEquation = 3;
    blend.alphaEquation = 21;
    const BlendStateGLES blendState = GLEnumTablesGLES::TranslateBlend(blend);
    // Colour equation 3 contributes bit 1 and alpha equation 21 contributes bit 2, so kind is 3:
    // the bits of both equations are combined.
    EXPECT_EQ(blendState.kind, kBlendKindMinMax | kBlendKindAdvanced);
    EXPECT_EQ(blendState.srcColor, GL_ONE);
    EXPECT_EQ(blendState.alphaEquation, GL_MULTIPLY_KHR);

    StencilDescGLES stencil;
    stencil.frontPass = 2;
    stencil.backCompare = 3;
    const StencilStateGLES stencilState = GLEnumTablesGLES::TranslateStencil(stencil);
    EXPECT_EQ(stencilState.frontPass, GL_REPLACE);
    EXPECT_EQ(stencilState.backCompare, GL_EQUAL);
    // frontCompare kept its default of 8, so the GL_EQUAL chosen for the back face must not reach
    // it.
    EXPECT_EQ(stencilState.frontCompare, GL_ALWAYS);
}
}  // namespace
