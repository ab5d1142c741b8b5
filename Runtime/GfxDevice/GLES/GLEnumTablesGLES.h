#pragma once
// The translation of engine values to OpenGL ES values: compare functions, blend factors,
// topologies, capabilities, buffer targets, texture formats and the rest. Part of the tables is
// constant; the rest is filled when the device initialises, from its API level and capabilities.
// A slot a device cannot use holds kGLInvalidEnum, which GL rejects.
//
// Enum and format tables: constant tables (compare, stencil, blend, topology, capability, barrier,
// swizzle, ...; 0xBEEFBEEF where GL has no value) and the 73-row format table filled from level and
// caps, with the engine-format maps, sRGB twins, the reverse lookup and the blend and stencil
// translations. Each wrapper fills its own tables.
#include <array>
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

struct GraphicsCaps;

constexpr uint32_t kGLInvalidEnum = 0xBEEFBEEFu;

// Buffer target indices of the binding caches.
enum BufferTargetGLES : int32_t
{
    kBufferTargetElementArray = 0,
    kBufferTargetArray = 1,
    kBufferTargetCopyWrite = 2,
    kBufferTargetCopyRead = 3,
    kBufferTargetPixelPack = 4,
    kBufferTargetPixelUnpack = 5,
    kBufferTargetDispatchIndirect = 6,
    kBufferTargetDrawIndirect = 7,
    kBufferTargetParameter = 8,
    kBufferTargetQuery = 9,
    kBufferTargetUniform = 10,
    kBufferTargetTransformFeedback = 11,
    kBufferTargetShaderStorage = 12,
    kBufferTargetAtomicCounter = 13,
    kBufferTargetCount = 14,
    // The targets that have one binding each (the others are indexed).
    kBufferTargetGenericCount = 10,
};

// Capability indices; an index is also its bit in the wrapper's enabled-capability cache.
enum CapabilityGLES : int32_t
{
    kCapBlend = 0,
    kCapColorLogicOp = 1,
    kCapCullFace = 2,
    kCapDebugOutput = 3,
    kCapDebugOutputSynchronous = 4,
    kCapDepthClamp = 5,
    kCapDepthTest = 6,
    kCapDither = 7,
    kCapFramebufferSRGB = 8,
    kCapLineSmooth = 9,
    kCapMultisample = 10,
    kCapPolygonOffsetFill = 11,
    kCapPolygonOffsetLine = 12,
    kCapPolygonOffsetPoint = 13,
    kCapPolygonSmooth = 14,
    kCapPrimitiveRestart = 15,
    kCapPrimitiveRestartFixedIndex = 16,
    kCapRasterizerDiscard = 17,
    kCapSampleAlphaToCoverage = 18,
    kCapSampleAlphaToOne = 19,
    kCapSampleCoverage = 20,
    kCapSampleShading = 21,
    kCapSampleMask = 22,
    kCapScissorTest = 23,
    kCapStencilTest = 24,
    kCapTextureCubeMapSeamless = 25,
    kCapProgramPointSize = 26,
    kCapabilityCount = 27,
};

// Object-label namespaces.
enum LabelNamespaceGLES : int32_t
{
    kLabelBuffer = 0,
    kLabelShader = 1,
    kLabelProgram = 2,
    kLabelVertexArray = 3,
    kLabelQuery = 4,
    kLabelProgramPipeline = 5,
    kLabelTransformFeedback = 6,
    kLabelSampler = 7,
    kLabelTexture = 8,
    kLabelRenderbuffer = 9,
    kLabelFramebuffer = 10,
    kLabelNamespaceCount = 11,
};

// Flags of a format row.
enum GLFormatFlags : uint32_t
{
    kGLFormatCompressed = 1u << 0,
    kGLFormatBlockAligned = 1u << 1,
    kGLFormatImmutable = 1u << 2,
    kGLFormatDepth = 1u << 3,
    kGLFormatStencil = 1u << 4,
    kGLFormatFloat = 1u << 5,
    kGLFormatHalf = 1u << 6,
    kGLFormatInteger = 1u << 7,
};

// One row of the GL format table. The size is bytes per pixel for uncompressed rows; nothing in
// this layer reads it.
struct GLFormatRowGLES
{
    uint32_t internalFormat;
    uint32_t format;
    uint32_t type;
    uint32_t flags;
    uint32_t swizzle;
    uint32_t bytes;
};

constexpr int32_t kGLFormatRowCount = 73;
constexpr int32_t kGLFormatRGBA8 = 3;
constexpr int32_t kGLFormatDepth16 = 29;
constexpr int32_t kGLFormatDepth24 = 30;

// The engine's stencil description, one byte a field; operations and compare functions are
// engine values.
struct StencilDescGLES
{
    uint8_t enabled = 0;
    uint8_t readMask = 255;
    uint8_t writeMask = 255;
    uint8_t frontCompare = 8;
    uint8_t frontPass = 0;
    uint8_t frontFail = 0;
    uint8_t frontDepthFail = 0;
    uint8_t backCompare = 8;
    uint8_t backPass = 0;
    uint8_t backFail = 0;
    uint8_t backDepthFail = 0;
};

// A stencil description with its GL values.
struct StencilStateGLES
{
    StencilDescGLES desc;
    uint16_t frontCompare, frontPass, frontFail, frontDepthFail;
    uint16_t backCompare, backPass, backFail, backDepthFail;
};

// The engine's blend description: colour write mask, factors and equations as engine values.
struct BlendDescGLES
{
    uint8_t colorWriteMask = 15;
    uint8_t srcColor = 1;
    uint8_t dstColor = 0;
    uint8_t srcAlpha = 1;
    uint8_t dstAlpha = 0;
    uint8_t colorEquation = 0;
    uint8_t alphaEquation = 0;
    bool alphaToMask = false;
};

enum BlendKindGLES : uint16_t
{
    kBlendKindMinMax = 1,
    kBlendKindAdvanced = 2,
};

// A blend description with its GL values; kind holds BlendKindGLES bits.
struct BlendStateGLES
{
    BlendDescGLES desc;
    uint16_t srcColor, dstColor, srcAlpha, dstAlpha;
    uint16_t colorEquation, alphaEquation;
    uint16_t kind;
};

class GLEnumTablesGLES
{
public:
    GLEnumTablesGLES();

    // Fills the device tables for the API level and the capabilities.
    void Init(const GraphicsCaps& caps, int32_t level);

    static uint32_t CompareFunction(int32_t value);
    static uint32_t StencilOperation(int32_t value);
    static uint32_t BlendFactor(int32_t value);
    static uint32_t BlendEquation(int32_t value);
    static uint32_t ShaderStage(int32_t stage);
    // The stage index of a GL shader type, kGLInvalidEnum when unknown.
    static uint32_t ShaderStageIndex(uint32_t shaderType);
    static const char* ShaderStageName(int32_t stage);
    static uint32_t Topology(int32_t value);
    static uint32_t DrawBuffer(int32_t value);
    static uint32_t MinFilter(int32_t filter, bool hasMipmaps);
    static uint32_t MagFilter(int32_t filter);
    static uint32_t Wrap(int32_t value);
    static uint32_t BufferBits(int32_t value);
    static uint32_t Capability(int32_t index);
    static uint32_t BarrierBit(int32_t value);
    // The codes of a vertex-attribute record: kind 0..3, components 1..4, type 0..4.
    static uint8_t AttributeKindCode(int32_t kind);
    static uint8_t AttributeComponentsCode(int32_t components);
    static uint8_t AttributeTypeCode(int32_t type);
    // The four sources (GL_TEXTURE_SWIZZLE_R to _A) of a swizzle kind 0..8.
    static const std::array<uint32_t, 4>& Swizzle(int32_t kind);

    uint32_t FramebufferTarget(int32_t index) const { return m_FramebufferTargets[index & 1]; }
    uint32_t TextureTarget(int32_t dimension) const;
    uint32_t VertexType(int32_t type) const;
    uint32_t BufferTarget(int32_t index) const;
    uint32_t LabelNamespace(int32_t index) const;

    // Rows of the format table; with sRGB the row's sRGB twin. Out-of-range numbers give row 0;
    // render-texture format 21 gives -1.
    int32_t TextureFormatRow(int32_t textureFormat, bool sRGB) const;
    int32_t RenderTextureFormatRow(int32_t renderTextureFormat, bool sRGB) const;
    int32_t DepthFormatRow(int32_t depthFormat) const;
    const GLFormatRowGLES& Row(int32_t row) const;
    static int32_t SRGBTwin(int32_t row);
    bool IsDepthRow(int32_t row) const { return (Row(row).flags & kGLFormatDepth) != 0; }
    bool IsDepthStencilRow(int32_t row) const;
    bool IsFloatRow(int32_t row) const;
    bool IsIntegerRow(int32_t row) const;
    // The row of a GL internal format made outside the engine; row 3 for anything unknown.
    static int32_t RowOfInternalFormat(uint32_t internalFormat);

    static BlendStateGLES TranslateBlend(const BlendDescGLES& desc);
    static StencilStateGLES TranslateStencil(const StencilDescGLES& desc);

private:
    std::array<uint32_t, 2> m_FramebufferTargets;
    std::array<uint32_t, 3> m_TextureTargets;
    std::array<uint32_t, 5> m_VertexTypes;
    std::array<uint32_t, kBufferTargetCount> m_BufferTargets;
    std::array<uint32_t, kLabelNamespaceCount> m_LabelNamespaces;
    std::array<GLFormatRowGLES, kGLFormatRowCount> m_Rows;
};
