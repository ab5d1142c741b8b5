#include "Runtime/GfxDevice/Metal/GfxDeviceMetal.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/PictureChanges.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

namespace
{
constexpr std::align_val_t kMetalSurfaceAlignment{16};
constexpr uint32_t kWorldChanged = 1;
constexpr uint32_t kViewChanged = 2;
constexpr int kMetalTextureUnits = 32;
// Vertex attributes 0 to 15 are the shader input slots 12 to 27.
constexpr int kMetalFirstAttributeSlot = 12;
constexpr int kMetalAttributeCount = 16;
constexpr uint32_t kMetalAttributeSlots = ((1u << kMetalAttributeCount) - 1u) << kMetalFirstAttributeSlot;
static_assert(kMetalFirstAttributeSlot + kMetalAttributeCount <= 32, "the attribute slots fit the slot mask");
constexpr int kMetalDefaultStream = 4;

Matrix4x4f TransposedMatrix(const Matrix4x4f& matrix)
{
    Matrix4x4f result;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            result.Get(row, column) = matrix.Get(column, row);
    return result;
}

RenderSurfaceMetal* AsMetal(RenderSurfaceBase* surface)
{
    return static_cast<RenderSurfaceMetal*>(surface);
}

mtl::CompareFunction MetalCompare(uint8_t function)
{
    constexpr mtl::CompareFunction kTable[] = {
        mtl::kCompareFunctionAlways,  mtl::kCompareFunctionNever,        mtl::kCompareFunctionLess,
        mtl::kCompareFunctionEqual,   mtl::kCompareFunctionLessEqual,    mtl::kCompareFunctionGreater,
        mtl::kCompareFunctionNotEqual, mtl::kCompareFunctionGreaterEqual, mtl::kCompareFunctionAlways,
    };
    return function < std::size(kTable) ? kTable[function] : mtl::kCompareFunctionAlways;
}

mtl::BlendFactor MetalBlendFactor(uint8_t factor)
{
    constexpr mtl::BlendFactor kTable[] = {
        mtl::kBlendFactorZero,
        mtl::kBlendFactorOne,
        mtl::kBlendFactorDestinationColor,
        mtl::kBlendFactorSourceColor,
        mtl::kBlendFactorOneMinusDestinationColor,
        mtl::kBlendFactorSourceAlpha,
        mtl::kBlendFactorOneMinusSourceColor,
        mtl::kBlendFactorDestinationAlpha,
        mtl::kBlendFactorOneMinusDestinationAlpha,
        mtl::kBlendFactorSourceAlphaSaturated,
        mtl::kBlendFactorOneMinusSourceAlpha,
    };
    return factor < std::size(kTable) ? kTable[factor] : mtl::kBlendFactorZero;
}

mtl::BlendOperation MetalBlendOperation(uint8_t operation)
{
    // The logical and the advanced operations have no Metal form.
    return operation <= kBlendOpMax ? mtl::BlendOperation(operation) : mtl::kBlendOperationAdd;
}

mtl::PrimitiveType MetalPrimitive(int32_t topology)
{
    switch (topology)
    {
    case kPrimitiveTriangleStrip: return mtl::kPrimitiveTypeTriangleStrip;
    case kPrimitiveLines: return mtl::kPrimitiveTypeLine;
    case kPrimitiveLineStrip: return mtl::kPrimitiveTypeLineStrip;
    case kPrimitivePoints: return mtl::kPrimitiveTypePoint;
    default: return mtl::kPrimitiveTypeTriangle;
    }
}

std::optional<mtl::StencilDescriptor> MetalStencilFace(const GfxStencilState& state, const GfxStencilFaceState& face)
{
    if (face.func == kFuncDisabled)
        return std::nullopt;
    mtl::StencilDescriptor descriptor;
    descriptor.stencilCompareFunction = MetalCompare(face.func);
    descriptor.stencilFailureOperation = std::min<uint8_t>(face.fail, kStencilDecrementWrap);
    descriptor.depthFailureOperation = std::min<uint8_t>(face.zFail, kStencilDecrementWrap);
    descriptor.depthStencilPassOperation = std::min<uint8_t>(face.pass, kStencilDecrementWrap);
    descriptor.readMask = state.readMask;
    descriptor.writeMask = state.writeMask;
    return descriptor;
}

bool HasPixelFormat(const mtl::TextureRef& texture)
{
    return texture && texture->descriptor.pixelFormat != mtl::kPixelFormatInvalid;
}

const char kFinalBlitSource[] = R"(#include <metal_stdlib>
using namespace metal;
struct BlitVertexIn { float4 quad [[attribute(0)]]; };
struct BlitVertexOut { float4 position [[position]]; float2 uv; };
vertex BlitVertexOut vprog(BlitVertexIn input [[stage_in]])
{
    BlitVertexOut output;
    output.position = float4(input.quad.xy, 0.0, 1.0);
    output.uv = input.quad.zw;
    return output;
}
constexpr sampler blitSampler(filter::linear, address::clamp_to_edge);
fragment half4 fshader(BlitVertexOut input [[stage_in]], texture2d<half> source [[texture(0)]])
{
    return source.sample(blitSampler, input.uv);
}
)";

const char kClearSource[] = R"(#include <metal_stdlib>
using namespace metal;
struct ClearVertexOut { float4 position [[position]]; };
vertex ClearVertexOut vclear(uint id [[vertex_id]], constant float4& depth [[buffer(0)]])
{
    ClearVertexOut output;
    output.position = float4((id & 1) ? 1.0 : -1.0, (id & 2) ? -1.0 : 1.0, depth.x, 1.0);
    return output;
}
fragment float4 fclear(ClearVertexOut input [[stage_in]], constant float4& color [[buffer(0)]])
{
    return color;
}
)";

struct MetalClearResources
{
    mtl::FunctionRef vertexFunction;
    mtl::FunctionRef fragmentFunction;
    std::map<MetalPipelineKey, mtl::RenderPipelineStateRef, MetalBytewiseLess<MetalPipelineKey>> pipelines;
    std::map<uint32_t, mtl::DepthStencilStateRef> depthStencilStates;
};
} // namespace

const char* GetMetalFinalBlitSource()
{
    return kFinalBlitSource;
}

mtl::RenderPipelineStateRef NewMetalPipelineState(const mtl::RenderPipelineDescriptor& descriptor)
{
    const mtl::DeviceRef& device = GetMetalContext().device;
    if (!device)
        return nullptr;
    mtl::ErrorRef error;
    mtl::RenderPipelineStateRef pipeline = device->NewRenderPipelineState(descriptor, error);
    if (error)
        ConsolePrint("Metal: Error creating pipeline state: %s\n%s\n", error->localizedDescription.c_str(),
                     error->localizedFailureReason.c_str());
    return pipeline;
}

// ---------------------------------------------------------------------------------------------
// Creation, frames.

GfxDeviceMetal::GfxDeviceMetal() : GfxThreadableDevice(kGfxRendererMetal)
{
    RenderSurfaceBase* color = AllocRenderSurface(true);
    RenderSurfaceBase* depth = AllocRenderSurface(false);
    for (RenderSurfaceBase* record : {color, depth})
    {
        record->samples = 1;
        record->dimension = kRenderSurfaceDimension2D;
        record->backBuffer = 1;
    }
    m_BackBufferColor = color;
    m_BackBufferDepth = depth;
    m_ConstantRing.Advance();
    InvalidateState();
    ResetFrameStats();
    m_GlobalDepthBias = 0.0f;
    m_GlobalSlopeDepthBias = 0.0f;
    m_InvertCulling = false;
    const float ones[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    m_DefaultAttributes = NewMetalBuffer(ones, sizeof(ones));
}

GfxDeviceMetal::~GfxDeviceMetal()
{
    ReleaseDynamicVBO();
    ReleaseBaseResources();
    m_Declarations.Clear();
    m_ConstantRing.Release();
    m_Samplers.Clear();
    m_Textures.Clear();
    // The base frees the back-buffer records' memory.
    for (RenderSurfaceBase* record : {m_BackBufferColor, m_BackBufferDepth})
        if (record)
            AsMetal(record)->~RenderSurfaceMetal();
    MetalContext& context = GetMetalContext();
    context.renderEncoder = nullptr;
    context.commandBuffer = nullptr;
}

std::unique_ptr<GfxDeviceMetal> CreateGfxDeviceMetal()
{
    LoadMetalClasses();
    const MetalPlatform& platform = GetMetalPlatform();
    if (platform.initMainDisplayRendering)
        platform.initMainDisplayRendering();
    uint32_t width = 0, height = 0;
    if (platform.screenSize)
        platform.screenSize(width, height);
    ConsolePrint("Init: screen size %ux%u\n", width, height);
    mtl::DeviceRef device = platform.device ? platform.device() : nullptr;
    if (!device)
        return nullptr;
    GetMetalContext().device = std::move(device);
    return std::make_unique<GfxDeviceMetal>();
}

bool GfxDeviceMetal::Initialize()
{
    // Device selection resets the capabilities between making the device and initialising it.
    InitMetalGraphicsCaps(GetGraphicsCaps(), *GetMetalContext().device, GraphicsCaps::GetPhysicalMemoryMB());
    return true;
}

void InitMetalGraphicsCaps(GraphicsCaps& caps, const mtl::Device& device, uint64_t physicalMemoryMB)
{
    ConsolePrint("Initializing Metal device caps: %s\n", device.name.c_str());
    caps.rendererName = device.name;
    caps.vendorName = "Apple";
    caps.versionString = "Metal";
    caps.apiVersionName = "Metal";
    caps.driverVersion = "Metal";
    caps.shaderLevel = 30;
    uint64_t power = 1;
    while (power < physicalMemoryMB)
        power <<= 1;
    caps.videoMemoryMB = float(power) / 4.0f;
    caps.maxAnisotropy = 16;
    caps.hasAnisotropicFiltering = true;
    caps.maxTextureImageUnits = 16;
    caps.maxTextureUnits = 16;
    caps.maxTextureSize = 4096;
    caps.maxCubemapSize = 4096;
    caps.maxRenderTextureSize = 4096;
    caps.maxColorAttachments = 4;
    caps.npotSupport = 2;
    caps.npotRenderTextureSupport = 2;
    caps.has3DTextures = true;
    caps.hasMipMaxLevel = true;
    caps.hasMipLevelBias = true;
    caps.hasMultisampleRenderTexture = true;
    caps.hasDepthTexture = true;
    caps.hasDepthStencilTexture = true;
    caps.hasNativeShadowMap = true;
    caps.hasStencilWithDepthTexture = true;
    caps.hasHalfVertexFormat = true;
    caps.hasBlendMinMax = true;
    caps.hasTimerQuery = false;
    caps.hasGPUSkinning = false;
    // Fixed values the OpenGL ES caps also give, and what Metal always has.
    caps.usesOpenGLDepthRange = false;
    caps.isGLES = false;
    caps.isGLES2 = false;
    caps.isDesktopGL = false;
    caps.hasRenderToTexture = true;
    caps.hasRenderToCubemap = true;
    caps.hasRenderTo3DTexture = false;
    caps.hasStencil = true;
    caps.hasTwoSidedStencil = true;
    caps.hasSRGBReadWrite = true;
    caps.hasFullBlendFactors = true;
    caps.hasSeparateAlphaBlend = true;
    caps.hasBlendSubtract = true;
    caps.hasRenderTextureMipmaps = true;
    caps.usesGenericVertexSlots = true;
    for (int format = 14; format <= 20; ++format)
        caps.textureFormatSupported[format] = true;
    for (int format = 30; format <= 33; ++format)
        caps.textureFormatSupported[format] = true;
    for (int format = 41; format <= 47; ++format)
        caps.textureFormatSupported[format] = true;
    for (int format = 9; format <= 12; ++format)
        caps.textureFormatSupported[format] = false;
    for (int format : {0, 1, 2, 3, 4, 5, 6, 8, 11, 12, 13, 14, 15, 16, 17, 18, 19})
        caps.renderTextureFormatSupported[format] = true;
    uint32_t mask = 0;
    if (!device.RespondsToSupportsTextureSampleCount())
        mask = (1u << 2) | (1u << 4);
    else
        for (uint32_t count : {2u, 4u, 8u})
            if (device.SupportsTextureSampleCount(count))
                mask |= 1u << count;
    for (uint32_t& entry : caps.msaaSampleMask)
        entry = mask;
}

namespace
{
std::unique_ptr<GfxDevice> MakeMetalDevice(GfxDeviceRenderer renderer)
{
    if (renderer != kGfxRendererMetal)
        return nullptr;
    return CreateGfxDeviceMetal();
}
} // namespace

void RegisterGfxDeviceMetal()
{
    RegisterGfxDeviceBackEnd(kGfxRendererMetal, MakeMetalDevice);
}

void GfxDeviceMetal::BeginFrame()
{
    const int32_t frame = GetMetalContext().frameCounter.load(std::memory_order_acquire);
    if (m_SurfacesFetchedFrame != frame)
    {
        const MetalPlatform& platform = GetMetalPlatform();
        if (platform.startFrameRendering)
            platform.startFrameRendering();
        if (RenderSurfaceBase* color = platform.mainDisplayColorSurface ? platform.mainDisplayColorSurface() : nullptr)
            CopyRenderSurfaceDesc(*m_BackBufferColor, *color);
        if (RenderSurfaceBase* depth = platform.mainDisplayDepthSurface ? platform.mainDisplayDepthSurface() : nullptr)
            CopyRenderSurfaceDesc(*m_BackBufferDepth, *depth);
        m_SurfacesFetchedFrame = frame;
    }
    m_InsideFrame = true;
    MetalEnsureCommandBuffer();
}

void GfxDeviceMetal::PresentBackBuffer()
{
    EndRenderPass();
    PresentThroughPlatform();
    InvalidateState();
}

void GfxDeviceMetal::StartFrame(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    GetMetalContext().frameCounter.fetch_add(1, std::memory_order_seq_cst);
    MetalEnsureCommandBuffer();
    SetBackBufferColorDepthSurface(color, depth);
    RenderSurfaceMetal& backColor = GetBackBufferColor();
    RenderSurfaceMetal& backDepth = GetBackBufferDepth();
    backColor.loadAction = kRenderSurfaceClearDepthLoadColor;
    backDepth.loadAction = kRenderSurfaceClearDepthLoadColor;
    // The render-target operation: the surfaces' actions go into the setup and start over.
    RenderTargetSet targets;
    targets.color[0] = &backColor;
    targets.depth = &backDepth;
    targets.colorCount = 1;
    targets.colorLoadAction[0] = backColor.loadAction;
    targets.colorStoreAction[0] = backColor.storeAction;
    targets.depthLoadAction = backDepth.loadAction;
    targets.depthStoreAction = backDepth.storeAction;
    for (RenderSurfaceMetal* surface : {&backColor, &backDepth})
    {
        surface->loadAction = kRenderSurfaceLoad;
        surface->storeAction = kRenderSurfaceStore;
    }
    SetRenderTargets(targets);
    m_ConstantRing.Advance();
}

void MetalStartFrame(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    if (!IsGfxDevice() || GetRealGfxDevice().GetRenderer() != kGfxRendererMetal)
        return;
    static_cast<GfxDeviceMetal&>(GetRealGfxDevice()).StartFrame(color, depth);
}

mtl::CommandBufferRef MetalEndFrame()
{
    MetalContext& context = GetMetalContext();
    mtl::CommandBufferRef buffer = std::move(context.commandBuffer);
    context.commandBuffer = nullptr;
    if (buffer)
    {
        const int32_t frame = context.frameCounter.load(std::memory_order_seq_cst);
        buffer->AddCompletedHandler([frame](mtl::CommandBuffer&) { MetalCompleteFrame(frame); });
    }
    return buffer;
}

void MetalSetBackBufferSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    if (IsGfxDevice())
        GetRealGfxDevice().SetBackBufferColorDepthSurface(color, depth);
}

std::unique_ptr<DynamicVBO> GfxDeviceMetal::CreateDynamicVBO()
{
    const DynamicVBOFactory factory = GetDynamicVBOFactory();
    return factory ? factory(*this, 2, 4194304, 65536) : nullptr;
}

// ---------------------------------------------------------------------------------------------
// State objects.

void GfxDeviceMetal::InvalidateState()
{
    GfxThreadableDevice::InvalidateState();
    m_RasterDirty = true;
    m_DepthStencilDirty = true;
    m_TexturesDirty = true;
    m_Streams = {};
    m_CurrentPipeline = nullptr;
    m_CurrentStencilRef = -1;
}

void GfxDeviceMetal::SetInvertProjectionMatrix(bool invert)
{
    if (invert == m_InvertProjectionMatrix)
        return;
    GfxThreadableDevice::SetInvertProjectionMatrix(invert);
    m_RasterDirty = true;
    m_DepthStencilDirty = true;
}

void GfxDeviceMetal::SetInvertCulling(bool invert)
{
    if (invert == m_InvertCulling)
        return;
    m_InvertCulling = invert;
    m_RasterDirty = true;
}

void GfxDeviceMetal::SetForceCullMode(int32_t cullMode)
{
    if (cullMode == m_ForceCullMode)
        return;
    m_ForceCullMode = cullMode;
    m_RasterDirty = true;
}

void GfxDeviceMetal::SetWireframe(bool wireframe)
{
    if (wireframe == m_Wireframe)
        return;
    m_Wireframe = wireframe;
    m_RasterDirty = true;
}

void GfxDeviceMetal::SetNegativeScaleWinding(bool flip)
{
    if (flip == m_NegativeScaleWinding)
        return;
    m_NegativeScaleWinding = flip;
    m_RasterDirty = true;
}

void GfxDeviceMetal::SetGlobalDepthBias(float bias, float slopeBias)
{
    m_GlobalDepthBias = bias;
    m_GlobalSlopeDepthBias = slopeBias;
    m_RasterDirty = true;
}

void GfxDeviceMetal::SetDepthState(const DeviceDepthState* state)
{
    if (state == m_CurrentDepthState)
        return;
    m_CurrentDepthState = state;
    m_DepthStencilDirty = true;
}

void GfxDeviceMetal::SetStencilState(const DeviceStencilState* state, int32_t stencilRef)
{
    if (state == m_CurrentStencilState && stencilRef == m_CurrentStencilRef)
        return;
    m_CurrentStencilState = state;
    m_CurrentStencilRef = stencilRef;
    m_DepthStencilDirty = true;
}

void GfxDeviceMetal::SetRasterState(const DeviceRasterState* state)
{
    // Null sets the last requested state again.
    if (!state)
        state = m_RequestedRasterState;
    m_RequestedRasterState = state;
    if (state == m_CurrentRasterState)
        return;
    m_CurrentRasterState = state;
    m_RasterDirty = true;
}

namespace
{
// Word by word over the fixed size: a loop the compiler unrolls, where the library's memcmp
// pays for its size dispatch on every draw.
template <class T>
bool SameBytes(const T& a, const T& b)
{
    static_assert(sizeof(T) % sizeof(uint32_t) == 0, "compared in words");
    const auto* left = reinterpret_cast<const unsigned char*>(&a);
    const auto* right = reinterpret_cast<const unsigned char*>(&b);
    uint64_t difference = 0;
    size_t offset = 0;
    for (; offset + sizeof(uint64_t) <= sizeof(T); offset += sizeof(uint64_t))
    {
        uint64_t x, y;
        std::memcpy(&x, left + offset, sizeof(x));
        std::memcpy(&y, right + offset, sizeof(y));
        difference |= x ^ y;
    }
    if (offset < sizeof(T))
    {
        uint32_t x, y;
        std::memcpy(&x, left + offset, sizeof(x));
        std::memcpy(&y, right + offset, sizeof(y));
        difference |= x ^ y;
    }
    return difference == 0;
}
} // namespace

const mtl::RenderPipelineStateRef& GfxDeviceMetal::GetPipelineState(const MetalPipelineKey& key)
{
    if (m_LastPipeline && SameBytes(key, m_LastPipelineKey))
        return *m_LastPipeline;
    std::memcpy(static_cast<void*>(&m_LastPipelineKey), &key, sizeof(key));
    m_LastPipelineInPass = false;
    const auto found = m_Pipelines.find(key);
    if (found != m_Pipelines.end())
    {
        m_LastPipeline = &found->second;
        return found->second;
    }
    mtl::RenderPipelineDescriptor descriptor;
    descriptor.depthAttachmentPixelFormat = mtl::PixelFormat(key.depthFormat);
    descriptor.stencilAttachmentPixelFormat = mtl::PixelFormat(key.stencilFormat);
    descriptor.sampleCount = uint32_t(std::max(key.sampleCount, 1));
    const auto* blend = static_cast<const DeviceBlendState*>(key.blendState);
    for (int i = 0; i < std::min(m_ActiveTargets.colorCount, kMaxRenderTargetColorSurfaces); ++i)
    {
        mtl::RenderPipelineColorAttachmentDescriptor& attachment = descriptor.colorAttachments[size_t(i)];
        attachment.pixelFormat = mtl::PixelFormat(key.colorFormats[i]);
        if (!blend || key.colorFormats[i] == 0)
            continue;
        const GfxBlendState& state = blend->sourceState;
        const bool opaque = state.srcBlend == kBlendOne && state.dstBlend == kBlendZero &&
                            state.srcBlendAlpha == kBlendOne && state.dstBlendAlpha == kBlendZero &&
                            state.blendOp == kBlendOpAdd && state.blendOpAlpha == kBlendOpAdd &&
                            state.renderTargetWriteMask == kColorWriteAll;
        if (opaque)
            continue;
        attachment.blendingEnabled = true;
        attachment.rgbBlendOperation = MetalBlendOperation(state.blendOp);
        attachment.alphaBlendOperation = MetalBlendOperation(state.blendOpAlpha);
        attachment.sourceRGBBlendFactor = MetalBlendFactor(state.srcBlend);
        attachment.destinationRGBBlendFactor = MetalBlendFactor(state.dstBlend);
        attachment.sourceAlphaBlendFactor = MetalBlendFactor(state.srcBlendAlpha);
        attachment.destinationAlphaBlendFactor = MetalBlendFactor(state.dstBlendAlpha);
        attachment.writeMask = state.renderTargetWriteMask;
    }
    const auto* vertexProgram = static_cast<const GpuProgramMetal*>(key.vertexProgram);
    const auto* fragmentProgram = static_cast<const GpuProgramMetal*>(key.fragmentProgram);
    descriptor.vertexFunction = vertexProgram ? vertexProgram->GetFunction() : nullptr;
    descriptor.fragmentFunction = fragmentProgram ? fragmentProgram->GetFunction() : nullptr;
    if (fragmentProgram && !fragmentProgram->GetName().empty())
        descriptor.label = fragmentProgram->GetName();
    if (GetMetalContext().debugLog)
        ConsolePrint("pipeline vertex: %p '%s', fragment: %p '%s'\n", static_cast<const void*>(vertexProgram),
                     vertexProgram ? vertexProgram->GetName().c_str() : "",
                     static_cast<const void*>(fragmentProgram),
                     fragmentProgram ? fragmentProgram->GetName().c_str() : "");

    const auto* declaration = static_cast<const VertexDeclarationMetal*>(key.declaration);
    bool streamUsed[kMetalDefaultStream + 1] = {};
    for (int i = 0; i < kMetalAttributeCount; ++i)
    {
        const int slot = kMetalFirstAttributeSlot + i;
        if ((key.channels.slotMask & (1u << slot)) == 0)
            continue;
        const int8_t channel = key.channels.channels[slot];
        VertexChannelDesc source = m_DefaultChannel;
        if (declaration && channel >= 0 && channel < kVertexChannelCount &&
            declaration->layout.channels[channel].dimension != 0)
            source = declaration->layout.channels[channel];
        mtl::VertexAttributeDescriptor& attribute = descriptor.vertexDescriptor.attributes[size_t(i)];
        attribute.format = MetalVertexFormat(source.format, source.dimension);
        attribute.offset = source.offset;
        attribute.bufferIndex = uint32_t(source.stream) + 1;
        if (source.stream <= kMetalDefaultStream)
            streamUsed[source.stream] = true;
    }
    for (int k = 0; k < 4; ++k)
    {
        if (key.strides[k] == 0 || !streamUsed[k])
            continue;
        mtl::VertexBufferLayoutDescriptor& layout = descriptor.vertexDescriptor.layouts[size_t(k) + 1];
        layout.stride = key.strides[k];
        layout.stepFunction = mtl::kVertexStepFunctionPerVertex;
        layout.stepRate = 1;
    }
    if (streamUsed[kMetalDefaultStream])
    {
        mtl::VertexBufferLayoutDescriptor& layout = descriptor.vertexDescriptor.layouts[kMetalDefaultStream + 1];
        layout.stride = 16;
        layout.stepFunction = mtl::kVertexStepFunctionConstant;
        layout.stepRate = 0;
    }
    // A refused pipeline is remembered too, so its error prints once.
    m_LastPipeline = &m_Pipelines.emplace(key, NewMetalPipelineState(descriptor)).first->second;
    return *m_LastPipeline;
}

mtl::DepthStencilStateRef GfxDeviceMetal::GetDepthStencilState(const MetalDepthStencilKey& key)
{
    const auto found = m_DepthStencilStates.find(key);
    if (found != m_DepthStencilStates.end())
        return found->second;
    const auto* depth = static_cast<const DeviceDepthState*>(key.depthState);
    const auto* stencil = static_cast<const DeviceStencilState*>(key.stencilState);
    std::optional<mtl::StencilDescriptor> front, back;
    if (stencil && key.hasStencil)
    {
        front = MetalStencilFace(stencil->sourceState, stencil->sourceState.front);
        back = MetalStencilFace(stencil->sourceState, stencil->sourceState.back);
    }
    mtl::DepthStencilDescriptor descriptor;
    descriptor.depthCompareFunction = depth ? MetalCompare(depth->sourceState.depthFunc) : mtl::kCompareFunctionAlways;
    descriptor.depthWriteEnabled = depth && depth->sourceState.depthWrite && key.hasDepth;
    const auto iOS81 = GetMetalPlatform().isIOS81OrLater;
    if ((!iOS81 || !iOS81()) && key.invertProjection)
        std::swap(front, back);
    descriptor.frontFaceStencil = front;
    descriptor.backFaceStencil = back;
    char label[32];
    std::snprintf(label, sizeof(label), "DepthState_#%i", int(m_DepthStencilStates.size()));
    descriptor.label = label;
    const mtl::DeviceRef& device = GetMetalContext().device;
    mtl::DepthStencilStateRef state = device ? device->NewDepthStencilState(descriptor) : nullptr;
    m_DepthStencilStates.emplace(key, state);
    return state;
}

void GfxDeviceMetal::ApplyDepthStencil(bool hasDepth, bool hasStencil)
{
    if (!m_DepthStencilDirty)
        return;
    m_DepthStencilDirty = false;
    MetalDepthStencilKey key;
    std::memset(static_cast<void*>(&key), 0, sizeof(key));
    key.depthState = m_CurrentDepthState;
    key.stencilState = m_CurrentStencilState;
    key.invertProjection = m_InvertProjectionMatrix;
    key.hasDepth = hasDepth;
    key.hasStencil = hasStencil;
    const mtl::DepthStencilStateRef state = GetDepthStencilState(key);
    mtl::RenderCommandEncoder& encoder = *GetMetalContext().renderEncoder;
    if (hasDepth)
        encoder.SetDepthStencilState(state);
    encoder.SetStencilReferenceValue(uint32_t(m_CurrentStencilRef));
}

void GfxDeviceMetal::ApplyRaster()
{
    if (!m_RasterDirty || !m_CurrentRasterState)
        return;
    m_RasterDirty = false;
    const GfxRasterState& state = m_CurrentRasterState->sourceState;
    const int32_t cull = m_ForceCullMode != kCullUnknown ? m_ForceCullMode : state.cullMode;
    const bool counterClockwise =
        cull != kCullOff && ((m_NegativeScaleWinding == m_InvertCulling) == m_InvertProjectionMatrix);
    mtl::RenderCommandEncoder& encoder = *GetMetalContext().renderEncoder;
    encoder.SetCullMode(cull == kCullFront ? mtl::kCullModeFront : cull == kCullBack ? mtl::kCullModeBack : mtl::kCullModeNone);
    encoder.SetFrontFacingWinding(counterClockwise ? mtl::kWindingCounterClockwise : mtl::kWindingClockwise);
    encoder.SetDepthBias(float(state.depthBias) + m_GlobalDepthBias, state.slopeScaledDepthBias + m_GlobalSlopeDepthBias,
                         0.0f);
    encoder.SetTriangleFillMode(m_Wireframe ? 1 : 0);
}

// ---------------------------------------------------------------------------------------------
// Passes.

RenderSurfaceBase* GfxDeviceMetal::GetActiveRenderColorSurface(int32_t index) const
{
    if (index < 0 || index >= std::min(m_ActiveTargets.colorCount, kMaxRenderTargetColorSurfaces))
        return nullptr;
    return m_ActiveTargets.color[index];
}

void GfxDeviceMetal::SetRenderTargets(const RenderTargetSet& targets)
{
    const RenderTargetSet& active = m_ActiveTargets;
    const bool same = std::equal(std::begin(targets.color), std::end(targets.color), std::begin(active.color)) &&
                      targets.depth == active.depth && targets.colorCount == active.colorCount &&
                      targets.mipLevel == active.mipLevel && targets.cubeFace == active.cubeFace;
    if (same)
        return;
    ++m_Stats.renderTargetChanges;
    InvalidateState();
    SetRenderTargetsDirect(targets);
}

void GfxDeviceMetal::SetRenderTargetsDirect(const RenderTargetSet& targets)
{
    EndRenderPass();
    m_ActiveTargets = targets;
    m_ActiveTargets.colorCount = std::clamp(targets.colorCount, 0, kMaxRenderTargetColorSurfaces);
    const RenderSurfaceBase* color = m_ActiveTargets.color[0];
    const int32_t mip = std::clamp(targets.mipLevel, 0, 31);
    const GfxRect whole{0, 0, color ? std::max(1, color->width >> mip) : 0, color ? std::max(1, color->height >> mip) : 0};
    m_Viewport = m_Scissor = m_SurfaceViewport = m_SurfaceScissor = whole;
}

void GfxDeviceMetal::EndRenderPass()
{
    if (!m_PassOpen)
        return;
    MetalContext& context = GetMetalContext();
    if (context.renderEncoder)
        context.renderEncoder->EndEncoding();
    context.renderEncoder = nullptr;
    RenderSurfaceMetal* color = AsMetal(m_ActiveTargets.color[0]);
    if (color && color->texture && (color->flags & kRenderSurfaceMipMaps) && (color->flags & kRenderSurfaceMetalAutoMipMaps) &&
        context.commandBuffer)
    {
        const mtl::BlitCommandEncoderRef blit = context.commandBuffer->NewBlitCommandEncoder();
        blit->GenerateMipmapsForTexture(color->texture);
        blit->EndEncoding();
    }
    m_ActiveTargets.color[0] = m_BackBufferColor;
    m_ActiveTargets.depth = m_BackBufferDepth;
    m_ActiveTargets.mipLevel = 0;
    const GfxRect whole{0, 0, m_BackBufferColor->width, m_BackBufferColor->height};
    m_Viewport = m_Scissor = m_SurfaceViewport = m_SurfaceScissor = whole;
    m_PassOpen = false;
}

void GfxDeviceMetal::TakePassPipelineKey()
{
    m_LastPipelineInPass = false;
    MetalPipelineKey& key = m_PassPipelineKey;
    std::memset(static_cast<void*>(&key), 0, sizeof(key));
    const RenderSurfaceMetal* depthSurface = AsMetal(m_ActiveTargets.depth);
    const bool hasDepth = HasStorage(depthSurface) && HasPixelFormat(depthSurface->texture);
    const bool hasStencil = HasStorage(depthSurface) && HasPixelFormat(depthSurface->secondaryTexture);
    for (int i = 0; i < m_ActiveTargets.colorCount; ++i)
    {
        const RenderSurfaceMetal* surface = AsMetal(m_ActiveTargets.color[i]);
        if (HasStorage(surface) && surface->texture)
            key.colorFormats[i] = surface->texture->descriptor.pixelFormat;
    }
    key.depthFormat = hasDepth ? uint64_t(depthSurface->texture->descriptor.pixelFormat) : 0;
    key.stencilFormat = hasStencil ? uint64_t(depthSurface->secondaryTexture->descriptor.pixelFormat) : 0;
    key.sampleCount = m_ActiveTargets.color[0] ? m_ActiveTargets.color[0]->samples : 1;
    key.hasStencil = hasStencil;
}

void GfxDeviceMetal::BeginRenderPass(uint32_t clearFlags, const float color[4], int32_t stencil, float depth)
{
    TakePassPipelineKey();
    MetalEnsureCommandBuffer();
    MetalContext& context = GetMetalContext();
    if (!context.commandBuffer)
        return;
    const uint32_t slice = uint32_t(std::clamp(m_ActiveTargets.cubeFace, 0, 5));
    const uint32_t level = uint32_t(std::clamp(m_ActiveTargets.mipLevel, 0, 31));
    mtl::RenderPassDescriptor pass;
    for (int i = 0; i < m_ActiveTargets.colorCount; ++i)
    {
        const RenderSurfaceMetal* surface = AsMetal(m_ActiveTargets.color[i]);
        if (!surface || !surface->texture)
            continue;
        mtl::RenderPassColorAttachmentDescriptor& attachment = pass.colorAttachments[size_t(i)];
        attachment.texture = surface->texture;
        attachment.slice = slice;
        attachment.level = level;
        attachment.clearColor = {color[0], color[1], color[2], color[3]};
        attachment.loadAction = (clearFlags & kGfxClearColor)                           ? mtl::kLoadActionClear
                                : m_ActiveTargets.colorLoadAction[i] == kRenderSurfaceDontCare ? mtl::kLoadActionDontCare
                                                                                          : mtl::kLoadActionLoad;
        attachment.storeAction = m_ActiveTargets.colorStoreAction[i] == kRenderSurfaceStoreDontCare
                                     ? mtl::kStoreActionDontCare
                                     : mtl::kStoreActionStore;
        // A multisampled target always resolves, whatever the setup asked.
        if (surface->samples >= 2)
        {
            attachment.storeAction = mtl::kStoreActionMultisampleResolve;
            attachment.resolveTexture = surface->secondaryTexture;
        }
    }
    if (const RenderSurfaceMetal* surface = AsMetal(m_ActiveTargets.depth))
    {
        const auto load = [&](uint32_t flag) {
            if ((clearFlags & flag) || m_ActiveTargets.depthLoadAction == kRenderSurfaceClearDepthLoadColor)
                return mtl::kLoadActionClear;
            return m_ActiveTargets.depthLoadAction == kRenderSurfaceDontCare ? mtl::kLoadActionDontCare
                                                                             : mtl::kLoadActionLoad;
        };
        const mtl::StoreAction store =
            m_ActiveTargets.depthStoreAction == kRenderSurfaceStoreDontCare || surface->samples > 1
                ? mtl::kStoreActionDontCare
                : mtl::kStoreActionStore;
        if (surface->texture)
        {
            pass.depthAttachment.texture = surface->texture;
            pass.depthAttachment.slice = slice;
            pass.depthAttachment.clearDepth = depth;
            pass.depthAttachment.loadAction = load(kGfxClearDepth);
            pass.depthAttachment.storeAction = store;
        }
        if (surface->secondaryTexture)
        {
            pass.stencilAttachment.texture = surface->secondaryTexture;
            pass.stencilAttachment.slice = slice;
            pass.stencilAttachment.clearStencil = uint32_t(stencil);
            pass.stencilAttachment.loadAction = load(kGfxClearStencil);
            pass.stencilAttachment.storeAction = store;
        }
    }
    context.renderEncoder = context.commandBuffer->RenderCommandEncoderWithDescriptor(pass);
    m_PassOpen = true;
    ApplyViewport();
    ApplyScissor();
}

void GfxDeviceMetal::EnsureRenderPass()
{
    if (m_PassOpen)
        return;
    const float clear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    BeginRenderPass(0, clear, 0, 1.0f);
}

namespace
{
MetalClearResources& GetClearResources()
{
    static MetalClearResources resources;
    return resources;
}
} // namespace

void GfxDeviceMetal::Clear(uint32_t clearFlags, const float color[4], float depth, int32_t stencil)
{
    if (!m_PassOpen)
        return BeginRenderPass(clearFlags, color, stencil, depth);
    // Inside a pass the load actions are fixed: draw a full-target quad with the clear program.
    MetalContext& context = GetMetalContext();
    MetalClearResources& clear = GetClearResources();
    if (!clear.vertexFunction || !clear.fragmentFunction)
    {
        const mtl::LibraryRef library = NewMetalLibraryFromSource(kClearSource, sizeof(kClearSource) - 1);
        if (!library)
            return;
        clear.vertexFunction = library->NewFunctionWithName("vclear");
        clear.fragmentFunction = library->NewFunctionWithName("fclear");
    }
    const RenderSurfaceMetal* depthSurface = AsMetal(m_ActiveTargets.depth);
    const bool hasDepth = depthSurface && HasPixelFormat(depthSurface->texture);
    const bool hasStencil = depthSurface && HasPixelFormat(depthSurface->secondaryTexture);
    MetalPipelineKey key;
    std::memset(static_cast<void*>(&key), 0, sizeof(key));
    for (int i = 0; i < m_ActiveTargets.colorCount; ++i)
        if (const RenderSurfaceMetal* surface = AsMetal(m_ActiveTargets.color[i]); surface && surface->texture)
            key.colorFormats[i] = surface->texture->descriptor.pixelFormat;
    key.depthFormat = hasDepth ? uint64_t(depthSurface->texture->descriptor.pixelFormat) : 0;
    key.stencilFormat = hasStencil ? uint64_t(depthSurface->secondaryTexture->descriptor.pixelFormat) : 0;
    key.sampleCount = m_ActiveTargets.color[0] ? m_ActiveTargets.color[0]->samples : 1;
    key.depthWrite = (clearFlags & kGfxClearDepth) != 0;
    key.hasStencil = (clearFlags & kGfxClearStencil) != 0;
    key.needsDefaultStream = (clearFlags & kGfxClearColor) != 0;
    mtl::RenderPipelineStateRef& pipeline = clear.pipelines[key];
    if (!pipeline && context.device)
    {
        mtl::RenderPipelineDescriptor descriptor;
        descriptor.label = "Clear";
        descriptor.vertexFunction = clear.vertexFunction;
        descriptor.fragmentFunction = clear.fragmentFunction;
        descriptor.depthAttachmentPixelFormat = mtl::PixelFormat(key.depthFormat);
        descriptor.stencilAttachmentPixelFormat = mtl::PixelFormat(key.stencilFormat);
        descriptor.sampleCount = uint32_t(std::max(key.sampleCount, 1));
        for (int i = 0; i < m_ActiveTargets.colorCount; ++i)
        {
            descriptor.colorAttachments[size_t(i)].pixelFormat = mtl::PixelFormat(key.colorFormats[i]);
            descriptor.colorAttachments[size_t(i)].writeMask = key.needsDefaultStream ? 15 : 0;
        }
        pipeline = NewMetalPipelineState(descriptor);
    }
    if (!pipeline)
        return;
    const uint32_t depthStencilKey = clearFlags & (kGfxClearDepth | kGfxClearStencil);
    mtl::DepthStencilStateRef& depthStencil = clear.depthStencilStates[depthStencilKey];
    if (!depthStencil && context.device)
    {
        mtl::DepthStencilDescriptor descriptor;
        descriptor.depthCompareFunction = mtl::kCompareFunctionAlways;
        descriptor.depthWriteEnabled = (clearFlags & kGfxClearDepth) != 0;
        if (clearFlags & kGfxClearStencil)
        {
            mtl::StencilDescriptor face;
            face.depthStencilPassOperation = kStencilReplace;
            descriptor.frontFaceStencil = descriptor.backFaceStencil = face;
        }
        descriptor.label = "ClearDepthState";
        depthStencil = context.device->NewDepthStencilState(descriptor);
    }
    const float values[8] = {depth, 0.0f, 0.0f, 0.0f, color[0], color[1], color[2], color[3]};
    const mtl::BufferRef constants = NewMetalBuffer(values, sizeof(values));
    mtl::RenderCommandEncoder& encoder = *context.renderEncoder;
    encoder.SetRenderPipelineState(pipeline);
    if (hasDepth || hasStencil)
        encoder.SetDepthStencilState(depthStencil);
    encoder.SetStencilReferenceValue(uint32_t(stencil));
    encoder.SetCullMode(mtl::kCullModeNone);
    encoder.SetVertexBuffer(constants, 0, 0);
    encoder.SetFragmentBuffer(constants, 16, 0);
    encoder.DrawPrimitives(mtl::kPrimitiveTypeTriangleStrip, 0, 4);
    // The draw replaced the pipeline, depth-stencil, raster and constant bindings.
    InvalidateState();
}

GfxRect GfxDeviceMetal::FlipForActiveSurface(const GfxRect& rect) const
{
    const RenderSurfaceMetal* surface = AsMetal(m_ActiveTargets.color[0]);
    if (!surface || !surface->yFlipped)
        return rect;
    const int32_t height = surface->height;
    GfxRect flipped = rect;
    flipped.y = std::max(0, height - rect.y - rect.height);
    flipped.height = std::max(0, (height - rect.y) - flipped.y);
    return flipped;
}

void GfxDeviceMetal::SetViewport(const GfxRect& rect)
{
    m_Viewport = rect;
    m_SurfaceViewport = FlipForActiveSurface(rect);
    if (m_PassOpen)
        ApplyViewport();
}

void GfxDeviceMetal::SetScissorRect(const GfxRect& rect)
{
    m_Scissor = rect;
    m_SurfaceScissor = FlipForActiveSurface(rect);
    if (m_PassOpen)
        ApplyScissor();
}

void GfxDeviceMetal::DisableScissor()
{
    const RenderSurfaceBase* color = m_ActiveTargets.color[0];
    m_Scissor = m_SurfaceScissor = {0, 0, color ? color->width : 0, color ? color->height : 0};
    if (m_PassOpen)
        ApplyScissor();
}

void GfxDeviceMetal::ApplyViewport()
{
    if (const mtl::RenderCommandEncoderRef& encoder = GetMetalContext().renderEncoder)
        encoder->SetViewport(m_SurfaceViewport.x, m_SurfaceViewport.y, m_SurfaceViewport.width,
                             m_SurfaceViewport.height, 0.0, 1.0);
}

void GfxDeviceMetal::ApplyScissor()
{
    if (const mtl::RenderCommandEncoderRef& encoder = GetMetalContext().renderEncoder)
    {
        // Metal refuses negative origins and sizes.
        const GfxRect& r = m_SurfaceScissor;
        encoder->SetScissorRect(uint32_t(std::max(0, r.x)), uint32_t(std::max(0, r.y)), uint32_t(std::max(0, r.width)),
                                uint32_t(std::max(0, r.height)));
    }
}

// ---------------------------------------------------------------------------------------------
// Drawing.

void GfxDeviceMetal::BeforeDrawCall()
{
    GetWorldViewMatrix();
    EnsureRenderPass();
    const mtl::RenderCommandEncoderRef& encoder = GetMetalContext().renderEncoder;
    for (int32_t stage = kMetalStageVertex; stage < kMetalStageCount; ++stage)
    {
        if (!m_Programs[size_t(stage)])
            continue;
        if (m_BuiltinMatrixEntries[size_t(stage)] != 0)
            WriteBuiltinMatrices(stage);
        if (encoder)
            m_ConstantRing.BindStage(*encoder, stage);
    }
    m_ConstantRing.CommitDrawBlock();
}

namespace
{
uint32_t FindBuiltinMatrixEntries(const GpuProgramParameters* parameters)
{
    if (!parameters || parameters->GetConstantBuffers().empty())
        return 0;
    const int32_t size = parameters->GetConstantBuffers().front().size;
    const InstanceMatrixBinding* bindings = parameters->GetInstanceMatrixBindings();
    uint32_t entries = 0;
    for (int entry = 0; entry < kBuiltinInstanceMatrixCount; ++entry)
    {
        const int32_t offset = bindings[entry].registerIndex;
        if (offset >= 0 && offset + int32_t(sizeof(Matrix4x4f)) <= size)
            entries |= 1u << entry;
    }
    return entries;
}
} // namespace

void GfxDeviceMetal::WriteBuiltinMatrices(int32_t stage)
{
    uint32_t entries = m_BuiltinMatrixEntries[size_t(stage)];
    if (entries == 0)
        return;
    const InstanceMatrixBinding* bindings = m_Parameters[size_t(stage)]->GetInstanceMatrixBindings();
    uint8_t* destination = m_ConstantRing.StageData(stage);
    for (; entries != 0; entries &= entries - 1)
    {
        const int entry = std::countr_zero(entries);
        const int32_t offset = bindings[entry].registerIndex;
        Matrix4x4f value;
        switch (entry)
        {
        case 0: MultiplyMatrices4x4(m_DeviceProjection, m_WorldView, value); break;
        case 1: value = m_WorldView; break;
        case 2: value = m_World; break;
        case 3:
            if (!InvertAffineMatrix(m_World, value))
                value = Matrix4x4f();
            break;
        case 4: value = TransposedMatrix(m_WorldView); break;
        default:
            if (!InvertAffineMatrix(m_WorldView, value))
                value = Matrix4x4f();
            value = TransposedMatrix(value);
            break;
        }
        std::memcpy(destination + offset, value.m_Data, sizeof(value.m_Data));
    }
}

void GfxDeviceMetal::DrawBuffers(GfxBuffer* indexBuffer, const VertexStream* streams, int32_t streamCount,
                                 const DrawBuffersRange* ranges, int32_t rangeCount,
                                 const VertexDeclaration* declaration, const ChannelAssignments& channels)
{
    if (!declaration)
        return;
    streamCount = std::clamp(streamCount, 0, 4);
    const auto* metalDeclaration = static_cast<const VertexDeclarationMetal*>(declaration);
    // The pass fixes the target part of the key.
    EnsureRenderPass();
    const bool hasDepth = m_PassPipelineKey.depthFormat != 0;
    const bool hasStencil = m_PassPipelineKey.hasStencil != 0;
    // The key's four stride bytes, built in a register: bytes stored one by one and read back as
    // a word wait for the stores.
    constexpr bool kLittleEndian = std::endian::native == std::endian::little;
    uint32_t strides = 0;
    for (int k = 0; k < streamCount; ++k)
        strides |= uint32_t(uint8_t(streams[k].stride)) << (kLittleEndian ? 8 * k : 24 - 8 * k);
    uint32_t lastStrides;
    std::memcpy(&lastStrides, m_LastPipelineKey.strides, sizeof(lastStrides));
    const uint8_t depthWrite = hasDepth && m_CurrentDepthState ? m_CurrentDepthState->sourceState.depthWrite : 0;
    // The last draw's key in this pass, compared by its draw part alone: most draws change
    // nothing of it, and building and comparing the whole key costs more than the rest of the
    // lookup.
    const MetalPipelineKey& last = m_LastPipelineKey;
    const bool sameAsLastDraw =
        m_LastPipelineInPass && last.vertexProgram == m_Programs[kMetalStageVertex] &&
        last.fragmentProgram == m_Programs[kMetalStageFragment] && last.declaration == declaration &&
        last.blendState == m_CurrentBlendState && last.depthWrite == depthWrite &&
        lastStrides == strides && SameBytes(last.channels, channels);
    if (!sameAsLastDraw)
    {
        MetalPipelineKey key = m_PassPipelineKey;
        key.vertexProgram = m_Programs[kMetalStageVertex];
        key.fragmentProgram = m_Programs[kMetalStageFragment];
        key.declaration = declaration;
        key.blendState = m_CurrentBlendState;
        std::memcpy(&key.channels, &channels, sizeof(channels));
        std::memcpy(key.strides, &strides, sizeof(key.strides));
        key.depthWrite = depthWrite;
        for (uint32_t slots = channels.slotMask & kMetalAttributeSlots; slots != 0 && !key.needsDefaultStream;
             slots &= slots - 1)
        {
            const int8_t channel = channels.channels[std::countr_zero(slots)];
            key.needsDefaultStream = channel < 0 || channel >= kVertexChannelCount ||
                                     metalDeclaration->layout.channels[channel].dimension == 0;
        }
        GetPipelineState(key);
        m_LastPipelineInPass = true;
    }
    const bool needsDefaultStream = last.needsDefaultStream != 0;
    const mtl::RenderPipelineStateRef& pipeline = *m_LastPipeline;

    BeforeDrawCall();
    MetalContext& context = GetMetalContext();
    if (!context.renderEncoder)
        return;
    mtl::RenderCommandEncoder& encoder = *context.renderEncoder;
    // A refused pipeline draws nothing.
    if (!pipeline)
        return;
    if (pipeline.get() != m_CurrentPipeline)
    {
        encoder.SetRenderPipelineState(pipeline);
        m_CurrentPipeline = pipeline.get();
    }
    ApplyDepthStencil(hasDepth, hasStencil);
    ApplyRaster();
    if (m_TexturesDirty)
        BindTextures();

    const mtl::BufferRef* indices = GetCurrentMetalBuffer(indexBuffer);
    for (int32_t r = 0; r < rangeCount; ++r)
    {
        const DrawBuffersRange& range = ranges[r];
        if (r == 0 || range.baseVertex != ranges[r - 1].baseVertex)
        {
            for (int k = 0; k < streamCount; ++k)
            {
                const mtl::BufferRef* buffer = GetCurrentMetalBuffer(streams[k].buffer);
                const int64_t offset = int64_t(streams[k].stride) * range.baseVertex;
                const mtl::Buffer* raw = buffer ? buffer->get() : nullptr;
                if (m_Streams[size_t(k)].buffer == raw && m_Streams[size_t(k)].offset == offset)
                    continue;
                m_Streams[size_t(k)] = {raw, offset};
                encoder.SetVertexBuffer(buffer ? *buffer : nullptr, uint64_t(std::max<int64_t>(offset, 0)),
                                        uint32_t(k) + 1);
            }
        }
        if (needsDefaultStream)
            encoder.SetVertexBuffer(m_DefaultAttributes, 0, kMetalDefaultStream + 1);
        const mtl::PrimitiveType primitive = MetalPrimitive(range.topology);
        uint32_t count = range.vertexCount;
        if (indices && *indices)
        {
            count = range.indexCount;
            encoder.DrawIndexedPrimitives(primitive, range.indexCount, mtl::kIndexTypeUInt16, *indices,
                                          range.firstIndexByte);
        }
        else
            encoder.DrawPrimitives(primitive, range.firstVertex, range.vertexCount);
        const int32_t primitives = GetPrimitiveCount(int32_t(count), GfxPrimitiveType(range.topology));
        ++m_Stats.apiDrawCalls;
        m_Stats.primitives += primitives;
        m_Stats.triangles += primitives;
        m_Stats.vertices += int32_t(range.vertexCount);
        if (r == 0)
            ++m_Stats.batches;
    }
}

// ---------------------------------------------------------------------------------------------
// Transforms and programs.

void GfxDeviceMetal::SetWorldMatrix(const Matrix4x4f& matrix)
{
    m_World = matrix;
    m_TransformDirty |= kWorldChanged;
}

void GfxDeviceMetal::SetViewMatrix(const Matrix4x4f& matrix)
{
    m_TransformDirty |= kWorldChanged | kViewChanged;
    m_View = matrix;
    WriteViewProjectionBuiltins(m_View, m_DeviceProjection);
    m_World.SetIdentity();
}

void GfxDeviceMetal::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_Projection = matrix;
    m_DeviceProjection = matrix;
    CalculateDeviceProjectionMatrix(m_DeviceProjection, GetGraphicsCaps().usesOpenGLDepthRange,
                                    m_InvertProjectionMatrix);
    WriteViewProjectionBuiltins(m_View, m_DeviceProjection);
}

const Matrix4x4f& GfxDeviceMetal::GetWorldViewMatrix() const
{
    if (m_TransformDirty & (kWorldChanged | kViewChanged))
    {
        MultiplyMatrices4x4(m_View, m_World, m_WorldView);
        m_TransformDirty &= ~(kWorldChanged | kViewChanged);
    }
    return m_WorldView;
}

GpuProgram* GfxDeviceMetal::CreateGpuProgram(int32_t programType, const char* source, GpuProgramOutput& output)
{
    if (programType != kGpuProgramMetalVertex && programType != kGpuProgramMetalFragment)
        return GfxThreadableDevice::CreateGpuProgram(programType, source, output);
    return new GpuProgramMetal(*this, programType, source ? source : "", source ? std::strlen(source) : 0);
}

void GfxDeviceMetal::DestroyGpuProgram(GpuProgram* program)
{
    if (!program)
        return;
    for (int stage = 0; stage < kMetalStageCount; ++stage)
        if (m_Programs[size_t(stage)] == program)
        {
            m_Programs[size_t(stage)] = nullptr;
            m_Parameters[size_t(stage)] = nullptr;
            m_BuiltinMatrixEntries[size_t(stage)] = 0;
        }
    delete program;
}

void GfxDeviceMetal::SetGpuProgramName(GpuProgram* program, const char* name)
{
    if (auto* metal = dynamic_cast<GpuProgramMetal*>(program))
        metal->SetName(name);
}

bool GfxDeviceMetal::IsShaderActive(int32_t stage) const
{
    return stage >= 0 && stage < kMetalStageCount && m_Programs[size_t(stage)] != nullptr;
}

void GfxDeviceMetal::SetShadersThreadable(GpuProgram* const* programs, const GpuProgramParameters* const* parameters,
                                          const uint8_t* const* values)
{
    EnsureRenderPass();
    m_ConstantRing.BeginProgramBlock();
    for (int32_t stage = kMetalStageVertex; stage < kMetalStageCount; ++stage)
    {
        m_Programs[size_t(stage)] = static_cast<GpuProgramMetal*>(programs[stage]);
        m_Parameters[size_t(stage)] = parameters[stage];
        m_BuiltinMatrixEntries[size_t(stage)] = FindBuiltinMatrixEntries(parameters[stage]);
        if (m_Programs[size_t(stage)] && parameters[stage] && !parameters[stage]->GetConstantBuffers().empty())
            m_ConstantRing.ReserveStage(stage, parameters[stage]->GetConstantBuffers().front().size);
    }
    m_ConstantRing.EnsureSpace();
    for (int32_t stage = kMetalStageVertex; stage < kMetalStageCount; ++stage)
        if (m_Programs[size_t(stage)] && parameters[stage] && values[stage])
            m_Programs[size_t(stage)]->ApplyValues(*parameters[stage], values[stage]);
}

void GfxDeviceMetal::SetShaderPropertiesCopied(const ShaderPropertyValues& sheet)
{
    for (int32_t stage = kMetalStageVertex; stage < kMetalStageCount; ++stage)
    {
        GpuProgramMetal* program = m_Programs[size_t(stage)];
        const GpuProgramParameters* parameters = m_Parameters[size_t(stage)];
        if (!program || !parameters)
            continue;
        std::vector<uint8_t> values;
        bool texturesNeedResolve = false;
        // The value preparation readies a stale table first, so it takes the table as mutable.
        const_cast<GpuProgramParameters*>(parameters)->PrepareValues(&sheet, nullptr, m_BuiltinValues, values, 0,
                                                                      nullptr, texturesNeedResolve);
        program->ApplyValues(*parameters, values.data());
    }
}

// ---------------------------------------------------------------------------------------------
// Buffers.

VertexBuffer* GfxDeviceMetal::CreateVertexBuffer()
{
    auto* buffer = new VertexBufferMetal();
    RegisterBuffer(*buffer);
    return buffer;
}

IndexBuffer* GfxDeviceMetal::CreateIndexBuffer()
{
    auto* buffer = new IndexBufferMetal();
    RegisterBuffer(*buffer);
    return buffer;
}

void GfxDeviceMetal::UpdateBuffer(GfxBuffer* buffer, GfxBufferUsage usage, int32_t mode, uint32_t size,
                                  const void* data)
{
    NotePictureChange();
    if (buffer)
        UpdateMetalBuffer(*buffer, usage, mode, size, data, m_Stats);
}

void* GfxDeviceMetal::BeginBufferWrite(GfxBuffer* buffer, uint32_t offset, uint32_t size)
{
    return buffer ? BeginMetalBufferWrite(*buffer, offset, size, m_Stats) : nullptr;
}

void GfxDeviceMetal::EndBufferWrite(GfxBuffer* buffer, uint32_t)
{
    if (buffer)
        EndMetalBufferWrite(*buffer);
}

void GfxDeviceMetal::SetBufferName(GfxBuffer* buffer, const char* name)
{
    if (buffer)
        SetMetalBufferLabel(*buffer, name);
}
