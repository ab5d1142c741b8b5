/*
 * Translates the engine's small integer codes into OpenGL ES enums, and its texture formats into
 * rows that say how GL stores and uploads them. Codes whose meaning is fixed live in constant
 * tables read by static methods; what depends on the driver lives in members that the constructor
 * fills with defaults and Init overwrites from the capabilities and the level. A format goes
 * through two steps: a format code gives a row number, optionally moved to its sRGB twin, and Row
 * gives the entry. Row entries are all zero until Init has run, so format queries belong after it.
 */
#include "Runtime/GfxDevice/GLES/GLEnumTablesGLES.h"

#include "Runtime/GfxDevice/GLES/GLDefinesGLES.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
// T is deduced from both the table and the fallback, so the two must agree exactly; that is why
// callers write uint8_t(0) or 0u, as a plain 0 would not compile. A negative index or one past the
// end gives the fallback and never reads the table.
template <typename T, size_t N>
T LookUp(const std::array<T, N>& table, int32_t index, T outside)
{
    return index >= 0 && static_cast<size_t>(index) < N ? table[static_cast<size_t>(index)] : outside;
}


// Codes 0 and 8 both mean GL_ALWAYS, so two different engine values can give the same GL state.
// Codes 1 to 7 follow GL's own order from GL_NEVER to GL_GEQUAL.
constexpr std::array<uint32_t, 9> kCompareFunctions = {GL_ALWAYS, GL_NEVER,    GL_LESS,     GL_EQUAL, GL_LEQUAL,
                                                       GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
constexpr std::array<uint32_t, 8> kStencilOperations = {GL_KEEP, GL_ZERO,   GL_REPLACE,   GL_INCR,
                                                        GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
constexpr std::array<uint32_t, 11> kBlendFactors = {
    GL_ZERO,      GL_ONE,           GL_DST_COLOR,          GL_SRC_COLOR,          GL_ONE_MINUS_DST_COLOR, GL_SRC_ALPHA,
    GL_ONE_MINUS_SRC_COLOR, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_SRC_ALPHA_SATURATE, GL_ONE_MINUS_SRC_ALPHA};
// TranslateBlend tests these positions by number: 3 and 4 are minimum and maximum, 5 to 20 have no
// equation, and 21 to 35 are the KHR advanced equations. Moving an entry means changing the ranges
// there too.
constexpr std::array<uint32_t, 36> kBlendEquations = {
    GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX,
    // The logical operations have no OpenGL ES equation.
    kGLInvalidEnum, kGLInvalidEnum, kGLInvalidEnum, kGLInvalidEnum, kGLInvalidEnum, kGLInvalidEnum, kGLInvalidEnum, kGLInvalidEnum, kGLInvalidEnum, kGLInvalidEnum, kGLInvalidEnum, kGLInvalidEnum, kGLInvalidEnum, kGLInvalidEnum, kGLInvalidEnum, kGLInvalidEnum,
    GL_MULTIPLY_KHR, GL_SCREEN_KHR, GL_OVERLAY_KHR, GL_DARKEN_KHR, GL_LIGHTEN_KHR, GL_COLORDODGE_KHR,
    GL_COLORBURN_KHR, GL_HARDLIGHT_KHR, GL_SOFTLIGHT_KHR, GL_DIFFERENCE_KHR, GL_EXCLUSION_KHR, GL_HSL_HUE_KHR,
    GL_HSL_SATURATION_KHR, GL_HSL_COLOR_KHR, GL_HSL_LUMINOSITY_KHR};
// The order is shared with kShaderStageNames, and ShaderStageIndex returns positions in this
// table, so both tables have to change together.
constexpr std::array<uint32_t, 6> kShaderStages = {GL_VERTEX_SHADER,   GL_TESS_CONTROL_SHADER, GL_TESS_EVALUATION_SHADER,
                                                   GL_GEOMETRY_SHADER, GL_FRAGMENT_SHADER,     GL_COMPUTE_SHADER};
constexpr std::array<const char*, 6> kShaderStageNames = {
    "vertex shader",   "tessellation control shader", "tessellation evaluation shader", "geometry evaluation shader",
    "fragment evaluation shader", "compute evaluation shader"};
// Code 2 has no GL primitive and translates to kGLInvalidEnum, so geometry of that kind has to be
// converted before it is drawn.
constexpr std::array<uint32_t, 6> kTopologies = {GL_TRIANGLES, GL_TRIANGLE_STRIP, kGLInvalidEnum, GL_LINES, GL_LINE_STRIP, GL_POINTS};
// Colour attachment n sits at code n + 3: code 3 is GL_COLOR_ATTACHMENT0 and code 10 is
// GL_COLOR_ATTACHMENT7.
constexpr std::array<uint32_t, 11> kDrawBuffers = {
    GL_NONE, kGLInvalidEnum, GL_BACK, GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1, GL_COLOR_ATTACHMENT2, GL_COLOR_ATTACHMENT3,
    GL_COLOR_ATTACHMENT4, GL_COLOR_ATTACHMENT5, GL_COLOR_ATTACHMENT6, GL_COLOR_ATTACHMENT7};
// Filter 2 blends between mip levels, so it has no entry for a texture without them.
constexpr std::array<uint32_t, 3> kMinFilters = {GL_NEAREST, GL_LINEAR, kGLInvalidEnum};
constexpr std::array<uint32_t, 3> kMinFiltersMipmapped = {GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_NEAREST,
                                                          GL_LINEAR_MIPMAP_LINEAR};
// Magnification never reads a second mip level, so filter 2 falls back to GL_LINEAR here instead
// of being invalid.
constexpr std::array<uint32_t, 3> kMagFilters = {GL_NEAREST, GL_LINEAR, GL_LINEAR};
constexpr std::array<uint32_t, 2> kWrapModes = {GL_REPEAT, GL_CLAMP_TO_EDGE};
// Code 3 combines colour and depth and leaves stencil out.
constexpr std::array<uint32_t, 4> kBufferBits = {GL_COLOR_BUFFER_BIT, GL_DEPTH_BUFFER_BIT, GL_STENCIL_BUFFER_BIT,
                                                 GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT};
// Callers pass a position in this list, so an entry added in the middle shifts the index of each
// one after it.
constexpr std::array<uint32_t, kCapabilityCount> kCapabilities = {
    GL_BLEND,
    GL_COLOR_LOGIC_OP,
    GL_CULL_FACE,
    GL_DEBUG_OUTPUT,
    GL_DEBUG_OUTPUT_SYNCHRONOUS,
    GL_DEPTH_CLAMP,
    GL_DEPTH_TEST,
    GL_DITHER,
    GL_FRAMEBUFFER_SRGB,
    GL_LINE_SMOOTH,
    GL_MULTISAMPLE,
    GL_POLYGON_OFFSET_FILL,
    GL_POLYGON_OFFSET_LINE,
    GL_POLYGON_OFFSET_POINT,
    GL_POLYGON_SMOOTH,
    GL_PRIMITIVE_RESTART,
    GL_PRIMITIVE_RESTART_FIXED_INDEX,
    GL_RASTERIZER_DISCARD,
    GL_SAMPLE_ALPHA_TO_COVERAGE,
    GL_SAMPLE_ALPHA_TO_ONE,
    GL_SAMPLE_COVERAGE,
    GL_SAMPLE_SHADING,
    GL_SAMPLE_MASK,
    GL_SCISSOR_TEST,
    GL_STENCIL_TEST,
    GL_TEXTURE_CUBE_MAP_SEAMLESS,
    GL_PROGRAM_POINT_SIZE,
};
constexpr std::array<uint32_t, 13> kBarrierBits = {
    GL_VERTEX_ATTRIB_ARRAY_BARRIER_BIT, GL_ELEMENT_ARRAY_BARRIER_BIT,  GL_UNIFORM_BARRIER_BIT,
    GL_TEXTURE_FETCH_BARRIER_BIT,       GL_SHADER_IMAGE_ACCESS_BARRIER_BIT, GL_COMMAND_BARRIER_BIT,
    GL_PIXEL_BUFFER_BARRIER_BIT,        GL_TEXTURE_UPDATE_BARRIER_BIT, GL_BUFFER_UPDATE_BARRIER_BIT,
    GL_FRAMEBUFFER_BARRIER_BIT,         GL_TRANSFORM_FEEDBACK_BARRIER_BIT, GL_ATOMIC_COUNTER_BARRIER_BIT,
    GL_SHADER_STORAGE_BARRIER_BIT};
// The kind takes bits 0 and 1, the component count bits 2 and 3, and the type bits 4 to 6, so the
// three codes can be joined in one byte without overlap. Kind 1, three components and type 2 give
// 1 + 8 + 0x30 = 0x39.
constexpr std::array<uint8_t, 4> kAttributeKindCodes = {0, 1, 2, 3};
constexpr std::array<uint8_t, 4> kAttributeComponentCodes = {0, 4, 8, 12};
constexpr std::array<uint8_t, 5> kAttributeTypeCodes = {0, 0x10, 0x30, 0x20, 0x40};
// Each entry names the sources of the red, green, blue and alpha channels in turn. Kind 4 is the
// identity, 5 and 6 exchange red and blue, and 7 reads alpha from the red channel. The fifth value
// of the format rows uses the same numbering.
constexpr std::array<std::array<uint32_t, 4>, 9> kSwizzles = {{
    {GL_ZERO, GL_ZERO, GL_ZERO, GL_ONE},
    {GL_RED, GL_ZERO, GL_ZERO, GL_ONE},
    {GL_RED, GL_GREEN, GL_ZERO, GL_ONE},
    {GL_RED, GL_GREEN, GL_BLUE, GL_ONE},
    {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA},
    {GL_BLUE, GL_GREEN, GL_RED, GL_ONE},
    {GL_BLUE, GL_GREEN, GL_RED, GL_ALPHA},
    {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED},
    {GL_ALPHA, GL_RED, GL_GREEN, GL_BLUE},
}};

// Engine texture formats 0..61 to rows.
constexpr std::array<int8_t, kTextureFormatCount> kTextureFormatRows = {
    0,  13, 18, 1,  3,  9,  25, 15, 5,  14, 33, 35, 37, 17, 7,  19, 20, 21, 22, 23, 25, 0,
    0,  24, 0,  0,  0,  0,  0,  0,  39, 43, 41, 45, 49, 47, 48, 0,  0,  0,  0,  57, 58, 59,
    60, 51, 53, 55, 61, 63, 65, 67, 69, 71, 61, 63, 65, 67, 69, 71, 0,  0};
// Render texture formats 0..21 to rows; 21 has none at all.
constexpr std::array<int8_t, kRenderTextureFormatCount> kRenderTextureFormatRows = {
    3, 0, 21, 0, 15, 17, 16, 0, 11, 0, 0, 25, 23, 20, 22, 19, 12, 28, 27, 26, 7, -1};
// Depth format 0 means no depth buffer row and leads to the empty row.
constexpr std::array<int8_t, 3> kDepthFormatRows = {0, kGLFormatDepth16, kGLFormatDepth24};

}  // namespace

// Gives the tables usable values before the capabilities are known: one framebuffer target for
// drawing and reading, and no 3D textures. The buffer targets and label namespaces are complete
// here, as Init leaves them alone.
GLEnumTablesGLES::GLEnumTablesGLES()
{
    m_FramebufferTargets.fill(GL_FRAMEBUFFER);
    m_TextureTargets = {GL_TEXTURE_2D, kGLInvalidEnum, GL_TEXTURE_CUBE_MAP};
    m_VertexTypes = {GL_FLOAT, GL_HALF_FLOAT, GL_UNSIGNED_BYTE, GL_BYTE, GL_UNSIGNED_INT};
    m_BufferTargets = {GL_ELEMENT_ARRAY_BUFFER,
                       GL_ARRAY_BUFFER,
                       GL_COPY_WRITE_BUFFER,
                       GL_COPY_READ_BUFFER,
                       GL_PIXEL_PACK_BUFFER,
                       GL_PIXEL_UNPACK_BUFFER,
                       GL_DISPATCH_INDIRECT_BUFFER,
                       GL_DRAW_INDIRECT_BUFFER,
                       GL_PARAMETER_BUFFER_ARB,
                       GL_QUERY_BUFFER,
                       GL_UNIFORM_BUFFER,
                       GL_TRANSFORM_FEEDBACK_BUFFER,
                       GL_SHADER_STORAGE_BUFFER,
                       GL_ATOMIC_COUNTER_BUFFER};
    m_LabelNamespaces = {GL_BUFFER_OBJECT_EXT,  GL_SHADER_OBJECT_EXT,           GL_PROGRAM_OBJECT_EXT,
                         GL_VERTEX_ARRAY_OBJECT_EXT, GL_QUERY_OBJECT_EXT, GL_PROGRAM_PIPELINE_OBJECT_EXT,
                         GL_TRANSFORM_FEEDBACK, GL_SAMPLER,                     GL_TEXTURE,
                         GL_RENDERBUFFER,       GL_FRAMEBUFFER};
    // With zeroed rows every flag test answers false and every internal format is 0 until Init.
    m_Rows = {};
}

// Rebuilds the driver-dependent tables from scratch, so it can be called again with other
// capabilities; references handed out by Row then see the new contents. The capabilities must be
// filled in before the call, as they are read here and not kept.
void GLEnumTablesGLES::Init(const GraphicsCaps& caps, int32_t level)
{
    const GraphicsCapsGLES& gles = caps.gles;
    const bool hasMultisampleResolve = gles.hasMultisampleResolve;
    // Entry 0 is the target for drawing and entry 1 the one for reading. Without multisample
    // resolve both are GL_FRAMEBUFFER, so binding one replaces the other.
    m_FramebufferTargets = {hasMultisampleResolve ? uint32_t(GL_DRAW_FRAMEBUFFER) : uint32_t(GL_FRAMEBUFFER),
                            hasMultisampleResolve ? uint32_t(GL_READ_FRAMEBUFFER) : uint32_t(GL_FRAMEBUFFER)};
    m_TextureTargets = {GL_TEXTURE_2D, caps.has3DTextures ? uint32_t(GL_TEXTURE_3D) : kGLInvalidEnum, GL_TEXTURE_CUBE_MAP};
    // The OES extension's half float token has a different value from the core one, so level 1
    // needs its own. The half float rows below use the same choice as the vertex types.
    const uint32_t halfFloat = level == 1 ? uint32_t(GL_HALF_FLOAT_OES) : uint32_t(GL_HALF_FLOAT);
    m_VertexTypes[1] = halfFloat;

    const bool storage = gles.hasTextureStorage;
    // Unsized internal formats are for level 1 without texture storage: glTexStorage accepts only
    // sized formats, while glTexImage2D in ES 2 wants the internal format to equal the upload
    // format.
    const bool sized = level != 1 || storage;
    const bool sRGB = gles.hasSRGBTextures;
    const bool desktop = level >= 6 && level <= 13;
    // These four are flag sets for the rows. The immutable flag follows texture storage, except
    // that the S3TC rows lose it under the Vivante workaround; the ETC and EAC rows also carry the
    // block-aligned flag.
    const uint32_t S = storage ? uint32_t(kGLFormatImmutable) : 0u;
    const uint32_t C = gles.requiresVivanteWorkaround ? kGLFormatCompressed : (kGLFormatCompressed | S);
    const uint32_t E = kGLFormatCompressed | kGLFormatBlockAligned | S;
    const uint32_t P = kGLFormatCompressed | S;
    // Without stencil support this is 0, so the 24-bit depth row is then not reported as
    // depth-stencil by IsDepthStencilRow.
    const uint32_t stencil = caps.hasStencil ? uint32_t(kGLFormatStencil) : 0u;

    const uint32_t rgb = sized ? GL_RGB8 : GL_RGB;
    const uint32_t rgba = sized ? GL_RGBA8 : GL_RGBA;
    // Without sRGB textures the sRGB rows fall back to the linear format, so texels are sampled
    // without conversion. With them, the unsized case uses the sRGB token for the upload format as
    // well, because the two must match there; the sized case uploads as plain GL_RGB.
    const uint32_t srgbInternal = sRGB ? (sized ? GL_SRGB8 : GL_SRGB_EXT) : rgb;
    const uint32_t srgbFormat = sRGB && !sized ? GL_SRGB_EXT : GL_RGB;
    const uint32_t srgbaInternal = sRGB ? (sized ? GL_SRGB8_ALPHA8 : GL_SRGB_ALPHA_EXT) : rgba;
    const uint32_t srgbaFormat = sRGB && !sized ? GL_SRGB_ALPHA_EXT : GL_RGBA;
    // In mode 1 GL takes BGRA data directly. In the other modes the bytes go up as RGBA, which
    // leaves blue in the red channel; the row's fifth value, 6, is the swizzle that exchanges them
    // again.
    const bool bgraUpload = gles.textureSwizzleMode == 1;
    const uint32_t bgraInternal =
        bgraUpload ? (desktop ? GL_RGBA8 : (storage ? GL_BGRA8_EXT : GL_BGRA_EXT)) : rgba;
    const uint32_t bgraFormat = bgraUpload ? GL_BGRA_EXT : GL_RGBA;
    // In mode 2 alpha textures are stored as GL_R8 and rely on swizzle 7 to return red as alpha.
    const bool redAlpha = gles.textureSwizzleMode == 2;
    // The alpha row has its own condition for the immutable flag: besides storage it needs a level
    // other than 1 and a swizzle mode other than 0.
    const uint32_t alphaFlags = level != 1 && storage && gles.textureSwizzleMode != 0 ? uint32_t(kGLFormatImmutable) : 0u;
    const uint32_t depth16 = gles.hasNonlinearDepth ? GL_DEPTH_COMPONENT16_NONLINEAR_NV : GL_DEPTH_COMPONENT16;
    const bool packed = gles.hasPackedDepthStencil;
    // The choice goes from packed depth-stencil to plain 24-bit depth to the 16-bit format. With
    // neither feature the row holds depth16, uploaded as GL_DEPTH_COMPONENT with
    // GL_UNSIGNED_SHORT.
    const uint32_t depth24Internal = packed ? GL_DEPTH24_STENCIL8 : (gles.hasDepth24 ? GL_DEPTH_COMPONENT24 : depth16);
    const uint32_t depth24Format = packed ? GL_DEPTH_STENCIL : GL_DEPTH_COMPONENT;
    const uint32_t depth24Type =
        packed ? GL_UNSIGNED_INT_24_8 : (gles.hasDepth24 ? GL_UNSIGNED_BYTE : GL_UNSIGNED_SHORT);
    // S3TC and PVRTC each have their own sRGB capability; where it is absent, the sRGB row repeats
    // the linear enum, so the row stays usable but is sampled as linear.
    const bool srgbS3TC = gles.hasSRGBCompressed;
    const bool srgbPVRTC = gles.hasPVRTCSRGB;
    // ETC2 decoders read ETC1 data, so levels other than 1 load it as ETC2, which also brings an
    // sRGB form. At level 1 both rows hold the same ETC1 enum.
    const uint32_t etc1Linear = level == 1 ? GL_ETC1_RGB8_OES : GL_COMPRESSED_RGB8_ETC2;
    const uint32_t etc1SRGB = level == 1 ? GL_ETC1_RGB8_OES : GL_COMPRESSED_SRGB8_ETC2;

    // Each row holds the internal format, upload format, upload type, flags, swizzle kind and a
    // size; for the uncompressed colour rows 1 to 28 that is bytes per pixel, such as 2 for
    // GL_RGB565. Compressed rows have no upload format or type, as GL's compressed uploads take
    // only the internal format. Row numbers are positions here and are written out in the format
    // tables, SRGBTwin and RowOfInternalFormat, so a row inserted in the middle breaks all of
    // them.
    m_Rows = {{
        {0, 0, 0, 0, 0, 0},
        {GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE, S, 3, 3},
        {srgbInternal, srgbFormat, GL_UNSIGNED_BYTE, S, 3, 3},
        {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, S, 4, 4},
        {srgbaInternal, srgbaFormat, GL_UNSIGNED_BYTE, S, 4, 4},
        {GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE, S, 5, 3},
        {srgbInternal, srgbFormat, GL_UNSIGNED_BYTE, S, 5, 3},
        {bgraInternal, bgraFormat, GL_UNSIGNED_BYTE, S, 6, 4},
        {srgbaInternal, bgraFormat, GL_UNSIGNED_BYTE, S, 6, 4},
        {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, S, 8, 4},
        {sized ? uint32_t(GL_SRGB8_ALPHA8) : uint32_t(GL_SRGB_ALPHA_EXT), GL_RGBA, GL_UNSIGNED_BYTE, S, 8, 4},
        {GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, S, 4, 4},
        {GL_R8, GL_RED, GL_UNSIGNED_BYTE, S, 1, 1},
        {redAlpha ? uint32_t(GL_R8) : uint32_t(GL_ALPHA), redAlpha ? uint32_t(GL_RED) : uint32_t(GL_ALPHA),
         GL_UNSIGNED_BYTE, alphaFlags, 7, 1},
        {GL_R16, GL_RED, GL_UNSIGNED_SHORT, S, 7, 2},
        {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, S, 3, 2},
        {GL_RGB5_A1, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, S, 4, 2},
        {GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, S, 4, 2},
        {GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, S, 6, 2},
        {GL_R16F, GL_RED, halfFloat, S | kGLFormatHalf, 1, 2},
        {GL_RG16F, GL_RG, halfFloat, S | kGLFormatHalf, 2, 4},
        {GL_RGBA16F, GL_RGBA, halfFloat, S | kGLFormatHalf, 4, 8},
        {GL_R32F, GL_RED, GL_FLOAT, S | kGLFormatFloat, 1, 4},
        {GL_RG32F, GL_RG, GL_FLOAT, S | kGLFormatFloat, 2, 8},
        {GL_RGB32F, GL_RGB, GL_FLOAT, S | kGLFormatFloat, 3, 12},
        {GL_RGBA32F, GL_RGBA, GL_FLOAT, S | kGLFormatFloat, 4, 16},
        {GL_R32I, GL_RED_INTEGER, GL_INT, S | kGLFormatInteger, 1, 4},
        {GL_RG32I, GL_RG_INTEGER, GL_INT, S | kGLFormatInteger, 2, 8},
        {GL_RGBA32I, GL_RGBA_INTEGER, GL_INT, S | kGLFormatInteger, 4, 16},
        {depth16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, S | kGLFormatDepth, 4, 2},
        {depth24Internal, depth24Format, depth24Type, S | kGLFormatDepth | stencil, 4, 3},
        {GL_STENCIL_INDEX8, 0, 0, S | stencil, 4, 1},
        {GL_COVERAGE_COMPONENT4_NV, 0, 0, S, 4, 0},
        {GL_COMPRESSED_RGB_S3TC_DXT1_EXT, 0, 0, C, 3, 8},
        {srgbS3TC ? uint32_t(GL_COMPRESSED_SRGB_S3TC_DXT1_EXT) : uint32_t(GL_COMPRESSED_RGB_S3TC_DXT1_EXT), 0, 0, C, 3,
         8},
        {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, C, 4, 16},
        {srgbS3TC ? uint32_t(GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT) : uint32_t(GL_COMPRESSED_RGBA_S3TC_DXT3_EXT), 0,
         0, C, 4, 16},
        {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, C, 4, 16},
        {srgbS3TC ? uint32_t(GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT) : uint32_t(GL_COMPRESSED_RGBA_S3TC_DXT5_EXT), 0,
         0, C, 4, 16},
        {GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, 0, 0, P, 3, 32},
        {srgbPVRTC ? uint32_t(GL_COMPRESSED_SRGB_PVRTC_2BPPV1_EXT) : uint32_t(GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG), 0,
         0, P, 3, 32},
        {GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, 0, 0, P, 3, 32},
        {srgbPVRTC ? uint32_t(GL_COMPRESSED_SRGB_PVRTC_4BPPV1_EXT) : uint32_t(GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG), 0,
         0, P, 3, 32},
        {GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, 0, 0, P, 4, 32},
        {srgbPVRTC ? uint32_t(GL_COMPRESSED_SRGB_ALPHA_PVRTC_2BPPV1_EXT)
                   : uint32_t(GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG),
         0, 0, P, 4, 32},
        {GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, 0, 0, P, 4, 32},
        {srgbPVRTC ? uint32_t(GL_COMPRESSED_SRGB_ALPHA_PVRTC_4BPPV1_EXT)
                   : uint32_t(GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG),
         0, 0, P, 4, 32},
        {GL_ATC_RGB_AMD, 0, 0, P, 3, 8},
        {GL_ATC_RGBA_INTERPOLATED_ALPHA_AMD, 0, 0, P, 4, 16},
        {etc1Linear, 0, 0, E, 3, 16},
        {etc1SRGB, 0, 0, E, 3, 16},
        {GL_COMPRESSED_RGB8_ETC2, 0, 0, E, 3, 8},
        {GL_COMPRESSED_SRGB8_ETC2, 0, 0, E, 3, 8},
        {GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2, 0, 0, E, 4, 8},
        {GL_COMPRESSED_SRGB8_PUNCHTHROUGH_ALPHA1_ETC2, 0, 0, E, 4, 8},
        {GL_COMPRESSED_RGBA8_ETC2_EAC, 0, 0, E, 4, 16},
        {GL_COMPRESSED_SRGB8_ALPHA8_ETC2_EAC, 0, 0, E, 4, 16},
        {GL_COMPRESSED_R11_EAC, 0, 0, E, 1, 8},
        {GL_COMPRESSED_SIGNED_R11_EAC, 0, 0, E, 1, 8},
        {GL_COMPRESSED_RG11_EAC, 0, 0, E, 2, 16},
        {GL_COMPRESSED_SIGNED_RG11_EAC, 0, 0, E, 2, 16},
        {GL_COMPRESSED_RGBA_ASTC_4x4_KHR, 0, 0, P, 4, 16},
        {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_4x4_KHR, 0, 0, P, 4, 16},
        {GL_COMPRESSED_RGBA_ASTC_5x5_KHR, 0, 0, P, 4, 16},
        {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_5x5_KHR, 0, 0, P, 4, 16},
        {GL_COMPRESSED_RGBA_ASTC_6x6_KHR, 0, 0, P, 4, 16},
        {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_6x6_KHR, 0, 0, P, 4, 16},
        {GL_COMPRESSED_RGBA_ASTC_8x8_KHR, 0, 0, P, 4, 16},
        {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_8x8_KHR, 0, 0, P, 4, 16},
        {GL_COMPRESSED_RGBA_ASTC_10x10_KHR, 0, 0, P, 4, 16},
        {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_10x10_KHR, 0, 0, P, 4, 16},
        {GL_COMPRESSED_RGBA_ASTC_12x12_KHR, 0, 0, P, 4, 16},
        {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_12x12_KHR, 0, 0, P, 4, 16},
    }};
}

uint32_t GLEnumTablesGLES::CompareFunction(int32_t value) { return LookUp(kCompareFunctions, value, kGLInvalidEnum); }
uint32_t GLEnumTablesGLES::StencilOperation(int32_t value) { return LookUp(kStencilOperations, value, kGLInvalidEnum); }
uint32_t GLEnumTablesGLES::BlendFactor(int32_t value) { return LookUp(kBlendFactors, value, kGLInvalidEnum); }
uint32_t GLEnumTablesGLES::BlendEquation(int32_t value) { return LookUp(kBlendEquations, value, kGLInvalidEnum); }
uint32_t GLEnumTablesGLES::ShaderStage(int32_t stage) { return LookUp(kShaderStages, stage, kGLInvalidEnum); }

// The reverse of ShaderStage, found by searching the same table. An unknown type gives
// kGLInvalidEnum, which must be checked before the result is used as an index.
uint32_t GLEnumTablesGLES::ShaderStageIndex(uint32_t shaderType)
{
    for (size_t i = 0; i < kShaderStages.size(); ++i)
        if (kShaderStages[i] == shaderType)
            return static_cast<uint32_t>(i);
    return kGLInvalidEnum;
}

// An unknown stage gives an empty string, never null, so the result can go straight into a
// message.
const char* GLEnumTablesGLES::ShaderStageName(int32_t stage) { return LookUp(kShaderStageNames, stage, ""); }
uint32_t GLEnumTablesGLES::Topology(int32_t value) { return LookUp(kTopologies, value, kGLInvalidEnum); }
uint32_t GLEnumTablesGLES::DrawBuffer(int32_t value) { return LookUp(kDrawBuffers, value, kGLInvalidEnum); }

uint32_t GLEnumTablesGLES::MinFilter(int32_t filter, bool hasMipmaps)
{
    // Both tables have three entries and thus one type, which the conditional needs. Filter 2
    // gives GL_LINEAR_MIPMAP_LINEAR with mip maps and kGLInvalidEnum without.
    return LookUp(hasMipmaps ? kMinFiltersMipmapped : kMinFilters, filter, kGLInvalidEnum);
}

uint32_t GLEnumTablesGLES::MagFilter(int32_t filter) { return LookUp(kMagFilters, filter, kGLInvalidEnum); }
uint32_t GLEnumTablesGLES::Wrap(int32_t value) { return LookUp(kWrapModes, value, kGLInvalidEnum); }
// This and BarrierBit give masks, so an unknown code becomes 0 and adds no bits when combined with
// others.
uint32_t GLEnumTablesGLES::BufferBits(int32_t value) { return LookUp(kBufferBits, value, 0u); }
uint32_t GLEnumTablesGLES::Capability(int32_t index) { return LookUp(kCapabilities, index, kGLInvalidEnum); }
uint32_t GLEnumTablesGLES::BarrierBit(int32_t value) { return LookUp(kBarrierBits, value, 0u); }
uint8_t GLEnumTablesGLES::AttributeKindCode(int32_t kind) { return LookUp(kAttributeKindCodes, kind, uint8_t(0)); }

uint8_t GLEnumTablesGLES::AttributeComponentsCode(int32_t components)
{
    // Counts run from 1 to 4 and the table from 0: three components read entry 2 and give 8. A
    // count of 0 or 5 gives 0, the same code as one component.
    return LookUp(kAttributeComponentCodes, components - 1, uint8_t(0));
}

uint8_t GLEnumTablesGLES::AttributeTypeCode(int32_t type) { return LookUp(kAttributeTypeCodes, type, uint8_t(0)); }

const std::array<uint32_t, 4>& GLEnumTablesGLES::Swizzle(int32_t kind)
{
    // An unknown kind gets the identity swizzle, so the texture is sampled as stored. The
    // reference is to constant data and stays valid.
    return kSwizzles[kind >= 0 && kind < static_cast<int32_t>(kSwizzles.size()) ? kind : 4];
}

uint32_t GLEnumTablesGLES::TextureTarget(int32_t dimension) const
{
    // Dimensions are counted from kTexDim2D: the next value is 3D, which is kGLInvalidEnum when
    // the driver has no 3D textures, and the one after it is the cube map.
    return LookUp(m_TextureTargets, dimension - kTexDim2D, kGLInvalidEnum);
}

uint32_t GLEnumTablesGLES::VertexType(int32_t type) const { return LookUp(m_VertexTypes, type, kGLInvalidEnum); }
uint32_t GLEnumTablesGLES::BufferTarget(int32_t index) const { return LookUp(m_BufferTargets, index, kGLInvalidEnum); }
uint32_t GLEnumTablesGLES::LabelNamespace(int32_t index) const { return LookUp(m_LabelNamespaces, index, kGLInvalidEnum); }

int32_t GLEnumTablesGLES::TextureFormatRow(int32_t textureFormat, bool sRGB) const
{
    const int32_t row = LookUp(kTextureFormatRows, textureFormat, int8_t(0));
    // Format 10 gives row 33, or 34 when sRGB is asked for. Format 7 gives row 15, which has no
    // twin, so the sRGB request is dropped without notice.
    return sRGB ? SRGBTwin(row) : row;
}

// An unknown format gives 0 but format 21 gives -1, so a caller can tell the two apart; only rows
// above 0 are moved to a twin. Format 0 gives row 3, or 4 for sRGB.
int32_t GLEnumTablesGLES::RenderTextureFormatRow(int32_t renderTextureFormat, bool sRGB) const
{
    const int32_t row = LookUp(kRenderTextureFormatRows, renderTextureFormat, int8_t(0));
    return sRGB && row > 0 ? SRGBTwin(row) : row;
}

int32_t GLEnumTablesGLES::DepthFormatRow(int32_t depthFormat) const
{
    return LookUp(kDepthFormatRows, depthFormat, int8_t(0));
}

const GLFormatRowGLES& GLEnumTablesGLES::Row(int32_t row) const
{
    // Any number outside the table, including the -1 of a render texture format, gives the empty
    // row 0, so callers always get a valid reference.
    return m_Rows[row >= 0 && row < kGLFormatRowCount ? static_cast<size_t>(row) : 0];
}

// The ranges leave out odd rows whose neighbour is something else: after 47 comes the ATC format
// with alpha, and after 57 the signed form of the same format. sRGB rows are even and come back
// unchanged, so applying this twice does no harm: 33 gives 34, and 34 gives 34.
int32_t GLEnumTablesGLES::SRGBTwin(int32_t row)
{
    // Each linear row with an sRGB form has it in the next row.
    const bool hasTwin = row % 2 == 1 && ((row >= 1 && row <= 9) || (row >= 33 && row <= 45) ||
                                          (row >= 49 && row <= 55) || (row >= 61 && row <= 71));
    return hasTwin ? row + 1 : row;
}

bool GLEnumTablesGLES::IsDepthStencilRow(int32_t row) const
{
    const uint32_t both = kGLFormatDepth | kGLFormatStencil;
    // Both bits have to be set. Testing for either one would also accept the 16-bit depth row and
    // the stencil-only row.
    return (Row(row).flags & both) == both;
}

bool GLEnumTablesGLES::IsFloatRow(int32_t row) const
{
    // Half and full floats carry separate flags, and either one counts here.
    return (Row(row).flags & (kGLFormatFloat | kGLFormatHalf)) != 0;
}

bool GLEnumTablesGLES::IsIntegerRow(int32_t row) const { return (Row(row).flags & kGLFormatInteger) != 0; }

// Goes from a GL internal format back to a row without using the rows Init builds, so it works
// before Init. Several rows can share an internal format and only one is returned: GL_RGBA4 gives
// 17, never 18, whose channel order differs.
int32_t GLEnumTablesGLES::RowOfInternalFormat(uint32_t internalFormat)
{
    struct Entry
    {
        uint32_t internalFormat;
        int32_t row;
    };
    // Different enums may lead to one row, as Init picks one of them by capability: plain and
    // nonlinear 16-bit depth both give 29, and 24-bit depth with or without stencil gives 30.
    static constexpr Entry kEntries[] = {
        {GL_RGB8, 1},
        {GL_SRGB8, 2},
        {GL_SRGB_ALPHA_EXT, 4},
        {GL_SRGB8_ALPHA8, 4},
        {GL_BGRA8_EXT, 7},
        {GL_RGB10_A2, 11},
        {GL_ALPHA, 13},
        {GL_ALPHA8, 13},
        {GL_ALPHA16, 14},
        {GL_RGB565, 15},
        {GL_RGB5_A1, 16},
        {GL_RGBA4, 17},
        {GL_R16, 19},
        {GL_R16F, 19},
        {GL_RG16F, 20},
        {GL_RGBA16F, 21},
        {GL_R32F, 22},
        {GL_RG32F, 23},
        {GL_RGB32F, 24},
        {GL_RGBA32F, 25},
        {GL_DEPTH_COMPONENT16, 29},
        {GL_DEPTH_COMPONENT16_NONLINEAR_NV, 29},
        {GL_DEPTH_COMPONENT24, 30},
        {GL_DEPTH24_STENCIL8, 30},
        {GL_COMPRESSED_RGB_S3TC_DXT1_EXT, 33},
        {GL_COMPRESSED_SRGB_S3TC_DXT1_EXT, 34},
        {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 35},
        {GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT, 36},
        {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 37},
        {GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT, 38},
        {GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, 39},
        {GL_COMPRESSED_SRGB_PVRTC_2BPPV1_EXT, 40},
        {GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, 41},
        {GL_COMPRESSED_SRGB_PVRTC_4BPPV1_EXT, 42},
        {GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, 43},
        {GL_COMPRESSED_SRGB_ALPHA_PVRTC_2BPPV1_EXT, 44},
        {GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, 45},
        {GL_COMPRESSED_SRGB_ALPHA_PVRTC_4BPPV1_EXT, 46},
        {GL_ATC_RGB_AMD, 47},
        {GL_ATC_RGBA_INTERPOLATED_ALPHA_AMD, 48},
        {GL_ETC1_RGB8_OES, 49},
        {GL_COMPRESSED_RGB8_ETC2, 51},
        {GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2, 53},
        {GL_COMPRESSED_RGBA8_ETC2_EAC, 55},
        {GL_COMPRESSED_R11_EAC, 57},
        {GL_COMPRESSED_SIGNED_R11_EAC, 58},
        {GL_COMPRESSED_RG11_EAC, 59},
        {GL_COMPRESSED_SIGNED_RG11_EAC, 60},
        {GL_COMPRESSED_RGBA_ASTC_4x4_KHR, 61},
        {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_4x4_KHR, 62},
        {GL_COMPRESSED_RGBA_ASTC_5x5_KHR, 63},
        {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_5x5_KHR, 64},
        {GL_COMPRESSED_RGBA_ASTC_6x6_KHR, 65},
        {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_6x6_KHR, 66},
        {GL_COMPRESSED_RGBA_ASTC_8x8_KHR, 67},
        {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_8x8_KHR, 68},
        {GL_COMPRESSED_RGBA_ASTC_10x10_KHR, 69},
        {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_10x10_KHR, 70},
        {GL_COMPRESSED_RGBA_ASTC_12x12_KHR, 71},
        {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_12x12_KHR, 72},
    };
    for (const Entry& entry : kEntries)
        if (entry.internalFormat == internalFormat)
            return entry.row;
    // GL_RGBA8 is not in the list and arrives here, as does any unknown format, so the result does
    // not tell the two apart.
    return kGLFormatRGBA8;
}

// Keeps the engine's description beside the translated values. The factors and equations are
// stored in 16 bits, which is enough for the GL enums in the blend tables.
BlendStateGLES GLEnumTablesGLES::TranslateBlend(const BlendDescGLES& desc)
{
    // Zeroing the state matters because the kind bits are only added below, never assigned.
    BlendStateGLES state{};
    state.desc = desc;
    state.srcColor = static_cast<uint16_t>(BlendFactor(desc.srcColor));
    state.dstColor = static_cast<uint16_t>(BlendFactor(desc.dstColor));
    state.srcAlpha = static_cast<uint16_t>(BlendFactor(desc.srcAlpha));
    state.dstAlpha = static_cast<uint16_t>(BlendFactor(desc.dstAlpha));
    state.colorEquation = static_cast<uint16_t>(BlendEquation(desc.colorEquation));
    state.alphaEquation = static_cast<uint16_t>(BlendEquation(desc.alphaEquation));
    // These tests take engine codes, not GL enums, and use the positions in kBlendEquations.
    const auto isMinMax = [](uint8_t equation) { return equation == 3 || equation == 4; };
    const auto isAdvanced = [](uint8_t equation) { return equation >= 21 && equation <= 35; };
    // One of the two equations is enough to set a bit, and both bits can be set at once: colour
    // equation 3 with alpha equation 21 gives minimum/maximum and advanced together.
    if (isMinMax(desc.colorEquation) || isMinMax(desc.alphaEquation))
        state.kind |= kBlendKindMinMax;
    if (isAdvanced(desc.colorEquation) || isAdvanced(desc.alphaEquation))
        state.kind |= kBlendKindAdvanced;
    return state;
}

// Front and back faces are translated separately, with the engine's description kept alongside. A
// front compare of 4 with a pass operation of 2 becomes GL_LEQUAL and GL_REPLACE. Since compare
// codes 0 and 8 both become GL_ALWAYS, two states can differ in their description and still be
// equal for GL.
StencilStateGLES GLEnumTablesGLES::TranslateStencil(const StencilDescGLES& desc)
{
    StencilStateGLES state{};
    state.desc = desc;
    state.frontCompare = static_cast<uint16_t>(CompareFunction(desc.frontCompare));
    state.frontPass = static_cast<uint16_t>(StencilOperation(desc.frontPass));
    state.frontFail = static_cast<uint16_t>(StencilOperation(desc.frontFail));
    state.frontDepthFail = static_cast<uint16_t>(StencilOperation(desc.frontDepthFail));
    state.backCompare = static_cast<uint16_t>(CompareFunction(desc.backCompare));
    state.backPass = static_cast<uint16_t>(StencilOperation(desc.backPass));
    state.backFail = static_cast<uint16_t>(StencilOperation(desc.backFail));
    state.backDepthFail = static_cast<uint16_t>(StencilOperation(desc.backDepthFail));
    return state;
}
