#include "Testing/RecordingGfxDevice/RecordingGfxDevice.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
constexpr std::string_view kCallNames[] = {
#define KOLVI_RECORDED_GFX_DEVICE_CALL_NAME(name) #name,
    KOLVI_RECORDED_GFX_DEVICE_CALLS(KOLVI_RECORDED_GFX_DEVICE_CALL_NAME)
#undef KOLVI_RECORDED_GFX_DEVICE_CALL_NAME
};
static_assert(std::size(kCallNames) == size_t(GfxDeviceCall::Destroy) + 1);

// A buffer in plain memory.
template <class Base>
struct RecordingBuffer final : Base
{
    std::vector<uint8_t> bytes;
};

// A program that reports its applications to its device.
class RecordingGpuProgram final : public GpuProgram
{
public:
    RecordingGpuProgram(RecordingGfxDevice& device, int32_t programType, bool supported)
        : m_Device(device), m_ProgramType(programType)
    {
        m_NotSupported = !supported;
    }
    void ApplyGpuProgram(const GpuProgramParameters& parameters, const uint8_t* values) override
    {
        m_Device.RecordProgramApplication(m_ProgramType, parameters, values);
    }

private:
    RecordingGfxDevice& m_Device;
    int32_t m_ProgramType;
};

std::vector<uint8_t>& BufferBytes(GfxBuffer& buffer)
{
    if (buffer.kind == kGfxBufferIndex)
        return static_cast<RecordingBuffer<IndexBuffer>&>(buffer).bytes;
    return static_cast<RecordingBuffer<VertexBuffer>&>(buffer).bytes;
}
}  // namespace

std::string_view GetGfxDeviceCallName(GfxDeviceCall call)
{
    return kCallNames[size_t(call)];
}

RecordingGfxDevice::RecordingGfxDevice(GfxDeviceRenderer renderer, RecordingGfxDeviceConfig config,
                                       std::vector<RecordedGfxDeviceCall>* destroyLog)
    : GfxThreadableDevice(renderer), m_Config(config), m_DestroyLog(destroyLog)
{
}

RecordingGfxDevice::~RecordingGfxDevice()
{
    ReleaseBaseResources();
    if (!m_DestroyLog)
        return;
    Record(GfxDeviceCall::Destroy);
    *m_DestroyLog = m_Calls;
}

bool RecordingGfxDevice::Initialize()
{
    Record(GfxDeviceCall::Initialize);
    if (m_Config.failInitialize)
        return false;
    // The capabilities are the process's: a device made earlier in the process (another test's)
    // must not leave its answers behind. OpenGL ES kinds report the API level of their kind; an
    // unsupported GPU reports no version.
    GraphicsCaps& caps = GetGraphicsCaps();
    caps = GraphicsCaps();
    caps.rendererName = "Recording device";
    caps.gles.glLevel = m_Renderer == kGfxRendererOpenGLES20 ? 1 : m_Renderer == kGfxRendererOpenGLES3x ? 2 : 0;
    caps.majorVersion = m_Config.unsupportedGPU ? 0 : caps.gles.glLevel + 1;
    caps.minorVersion = 0;
    if (m_Config.offersEveryRenderPath)
    {
        caps.shaderLevel = 30;
        caps.hasRenderToTexture = true;
        caps.renderTextureFormatSupported[1] = true;
        caps.hasRenderToCubemap = true;
        caps.allowsRenderPath2 = true;
        caps.allowsRenderPath3 = true;
    }
    return true;
}

void RecordingGfxDevice::InvalidateState()
{
    Record(GfxDeviceCall::InvalidateState);
    GfxDevice::InvalidateState();
}

void RecordingGfxDevice::SetInvertProjectionMatrix(bool invert)
{
    Record(GfxDeviceCall::SetInvertProjectionMatrix, invert);
    GfxDevice::SetInvertProjectionMatrix(invert);
}

void RecordingGfxDevice::SetSRGBWrite(bool enable)
{
    Record(GfxDeviceCall::SetSRGBWrite, enable);
    m_SRGBWrite = enable;
}

bool RecordingGfxDevice::GetSRGBWrite() const
{
    Record(GfxDeviceCall::GetSRGBWrite);
    return m_SRGBWrite;
}

bool RecordingGfxDevice::IsReadyToBeginFrame() const
{
    Record(GfxDeviceCall::IsReadyToBeginFrame);
    return !m_Config.notReady;
}

void RecordingGfxDevice::BeginFrame()
{
    Record(GfxDeviceCall::BeginFrame);
    m_InsideFrame = true;
}

void RecordingGfxDevice::EndFrame()
{
    Record(GfxDeviceCall::EndFrame);
    m_InsideFrame = false;
}

void RecordingGfxDevice::PresentBackBuffer()
{
    Record(GfxDeviceCall::PresentBackBuffer);
    PresentThroughPlatform();
}

void RecordingGfxDevice::PresentFrame(RenderSurfaceBase* surface)
{
    Record(GfxDeviceCall::PresentFrame, surface != nullptr);
    GfxDevice::PresentFrame(surface);
}

void RecordingGfxDevice::EndDynamicVBOFrame(uint64_t frameNumber)
{
    Record(GfxDeviceCall::EndDynamicVBOFrame, int64_t(frameNumber));
    GfxDevice::EndDynamicVBOFrame(frameNumber);
}

bool RecordingGfxDevice::IsValidState() const
{
    Record(GfxDeviceCall::IsValidState);
    return !m_Config.invalidState;
}

bool RecordingGfxDevice::HandleInvalidState()
{
    Record(GfxDeviceCall::HandleInvalidState);
    if (!m_Config.recoverFromInvalidState)
        return false;
    m_Config.invalidState = false;
    return true;
}

void RecordingGfxDevice::FinishRendering()
{
    Record(GfxDeviceCall::FinishRendering);
}

void RecordingGfxDevice::FlushCommands()
{
    Record(GfxDeviceCall::FlushCommands);
}

void RecordingGfxDevice::EndGeometryJobFrame()
{
    Record(GfxDeviceCall::EndGeometryJobFrame);
    GfxDevice::EndGeometryJobFrame();
}

int32_t RecordingGfxDevice::SetActiveDisplay(int32_t displayIndex)
{
    Record(GfxDeviceCall::SetActiveDisplay, displayIndex);
    return GfxDevice::SetActiveDisplay(displayIndex);
}

void RecordingGfxDevice::SetStereoTarget(int32_t eye)
{
    Record(GfxDeviceCall::SetStereoTarget, eye);
}

void RecordingGfxDevice::SetAsyncUploadParams(int32_t timeSliceMs, int32_t bufferSizeMB)
{
    Record(GfxDeviceCall::SetAsyncUploadParams, timeSliceMs, bufferSizeMB);
    GfxDevice::SetAsyncUploadParams(timeSliceMs, bufferSizeMB);
}

void RecordingGfxDevice::ResetFrameStats()
{
    Record(GfxDeviceCall::ResetFrameStats);
    GfxDevice::ResetFrameStats();
}

void RecordingGfxDevice::BeginFrameStats()
{
    Record(GfxDeviceCall::BeginFrameStats);
    GfxDevice::BeginFrameStats();
}

void RecordingGfxDevice::EndFrameStats()
{
    Record(GfxDeviceCall::EndFrameStats);
    GfxDevice::EndFrameStats();
}

void RecordingGfxDevice::SetWorldMatrix(const Matrix4x4f& matrix)
{
    Record(GfxDeviceCall::SetWorldMatrix);
    m_WorldMatrix = matrix;
    m_WorldViewStale = true;
}

void RecordingGfxDevice::SetViewMatrix(const Matrix4x4f& matrix)
{
    m_ViewMatrix = matrix;
    m_WorldViewStale = true;
    WriteViewProjectionBuiltins(m_ViewMatrix, m_DeviceProjectionMatrix);
}

void RecordingGfxDevice::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_ProjectionMatrix = matrix;
    m_DeviceProjectionMatrix = matrix;
    CalculateDeviceProjectionMatrix(m_DeviceProjectionMatrix, GetGraphicsCaps().usesOpenGLDepthRange,
                                    GetInvertProjectionMatrix());
    WriteViewProjectionBuiltins(m_ViewMatrix, m_DeviceProjectionMatrix);
}

const Matrix4x4f& RecordingGfxDevice::GetWorldViewMatrix() const
{
    if (m_WorldViewStale)
    {
        MultiplyMatrices4x4(m_ViewMatrix, m_WorldMatrix, m_WorldViewMatrix);
        m_WorldViewStale = false;
    }
    return m_WorldViewMatrix;
}

void RecordingGfxDevice::SetNegativeScaleWinding(bool flip)
{
    Record(GfxDeviceCall::SetNegativeScaleWinding, flip);
    m_NegativeScaleWinding = flip;
}

void RecordingGfxDevice::SetInvertCulling(bool invert)
{
    m_InvertCulling = invert;
}

void RecordingGfxDevice::SetForceCullMode(int32_t cullMode)
{
    if (cullMode == m_ForceCullMode)
        return;
    m_ForceCullMode = cullMode;
    if (m_RequestedRasterState)
        SetRasterState(m_RequestedRasterState);
}

VertexBuffer* RecordingGfxDevice::CreateVertexBuffer()
{
    Record(GfxDeviceCall::CreateVertexBuffer);
    auto* buffer = new RecordingBuffer<VertexBuffer>();
    RegisterBuffer(*buffer);
    return buffer;
}

IndexBuffer* RecordingGfxDevice::CreateIndexBuffer()
{
    Record(GfxDeviceCall::CreateIndexBuffer);
    auto* buffer = new RecordingBuffer<IndexBuffer>();
    RegisterBuffer(*buffer);
    return buffer;
}

void RecordingGfxDevice::UpdateBuffer(GfxBuffer* buffer, GfxBufferUsage usage, int32_t, uint32_t size,
                                      const void* data)
{
    Record(GfxDeviceCall::UpdateBuffer, usage, size);
    if (!buffer)
        return;
    std::vector<uint8_t>& bytes = BufferBytes(*buffer);
    bytes.assign(size, 0);
    if (data)
        std::copy_n(static_cast<const uint8_t*>(data), size, bytes.begin());
    buffer->size = size;
}

const std::vector<uint8_t>& RecordingGfxDevice::GetBufferBytes(const GfxBuffer& buffer)
{
    return BufferBytes(const_cast<GfxBuffer&>(buffer));
}

void* RecordingGfxDevice::BeginBufferWrite(GfxBuffer* buffer, uint32_t offset, uint32_t size)
{
    Record(GfxDeviceCall::BeginBufferWrite, offset, size);
    if (!buffer || m_Config.failBufferWrites || uint64_t(offset) + size > buffer->size)
        return nullptr;
    return BufferBytes(*buffer).data() + offset;
}

void RecordingGfxDevice::EndBufferWrite(GfxBuffer*, uint32_t bytesWritten)
{
    Record(GfxDeviceCall::EndBufferWrite, bytesWritten);
}

void RecordingGfxDevice::DeleteBuffer(GfxBuffer* buffer)
{
    if (!buffer)
        return;
    Record(GfxDeviceCall::DeleteBuffer);
    UnregisterBuffer(*buffer);
    delete buffer;
}

void RecordingGfxDevice::BeforePluginCallback()
{
    Record(GfxDeviceCall::BeforePluginCallback);
    GfxDevice::BeforePluginCallback();
}

void RecordingGfxDevice::AfterPluginCallback()
{
    Record(GfxDeviceCall::AfterPluginCallback);
    GfxDevice::AfterPluginCallback();
}

GpuProgram* RecordingGfxDevice::CreateGlslGpuProgram(int32_t programType, const char* source, GpuProgramOutput&)
{
    Record(GfxDeviceCall::CreateGlslGpuProgram, programType);
    const bool supported = std::string_view(source).substr(0, 11) != "unsupported";
    return new RecordingGpuProgram(*this, programType, supported);
}

void RecordingGfxDevice::RecordProgramApplication(int32_t programType, const GpuProgramParameters& parameters,
                                                  const uint8_t* values)
{
    m_LastAppliedProgramType = programType;
    m_LastAppliedValues.clear();
    // The value table: (entry index, value) pairs up to -1; matrices and arrays take 64 bytes.
    for (;;)
    {
        int32_t index = 0;
        std::memcpy(&index, values, sizeof(index));
        values += sizeof(index);
        if (index == kGpuProgramValuesEnd || size_t(index) >= parameters.GetValues().size())
            break;
        const GpuProgramParameters::ValueParameter& parameter = parameters.GetValues()[size_t(index)];
        AppliedValue applied{parameter.name, {}};
        std::memcpy(&applied.value, values, sizeof(applied.value));
        m_LastAppliedValues.push_back(applied);
        values += parameter.isMatrix || parameter.count > 1 ? 64 : 16;
    }
    Record(GfxDeviceCall::ApplyGpuProgram, programType, int64_t(m_LastAppliedValues.size()));
}

bool RecordingGfxDevice::UploadTexture2D(TextureID texture, int32_t, const uint8_t* data, size_t size, int32_t width,
                                         int32_t height, int32_t format, int32_t mipCount, uint32_t uploadFlags,
                                         int32_t usageMode, int32_t colorSpace)
{
    Record(GfxDeviceCall::UploadTexture2D, texture, int64_t(size));
    m_TextureUploads.push_back(
        {texture, data, size, width, height, format, mipCount, uploadFlags, usageMode, colorSpace});
    return !m_Config.failTextureUploads;
}

bool RecordingGfxDevice::UploadTextureCube(TextureID texture, const uint8_t* data, size_t size, int32_t faceWidth,
                                           int32_t format, int32_t mipCount, uint32_t uploadFlags)
{
    Record(GfxDeviceCall::UploadTextureCube, texture, int64_t(size));
    m_TextureUploads.push_back({texture, data, size, faceWidth, faceWidth, format, mipCount, uploadFlags});
    return !m_Config.failTextureUploads;
}

void RecordingGfxDevice::SetTextureParams(TextureID texture, int32_t dimension, int32_t filterMode, int32_t wrapMode,
                                          int32_t anisotropy, bool hasMipmaps, int32_t colorSpace,
                                          int32_t depthCompareMode, float mipBias)
{
    Record(GfxDeviceCall::SetTextureParams, texture, dimension);
    m_TextureParams.push_back(
        {texture, dimension, filterMode, wrapMode, anisotropy, hasMipmaps, colorSpace, depthCompareMode, mipBias});
}

void RecordingGfxDevice::SetTextureName(TextureID texture, const char*)
{
    Record(GfxDeviceCall::SetTextureName, texture);
}

const DeviceBlendState* RecordingGfxDevice::CreateBlendState(const GfxBlendState& state)
{
    Record(GfxDeviceCall::CreateBlendState);
    return m_BlendStates.Find(state);
}

const DeviceDepthState* RecordingGfxDevice::CreateDepthState(const GfxDepthState& state)
{
    Record(GfxDeviceCall::CreateDepthState);
    return m_DepthStates.Find(state);
}

const DeviceStencilState* RecordingGfxDevice::CreateStencilState(const GfxStencilState& state)
{
    Record(GfxDeviceCall::CreateStencilState);
    return m_StencilStates.Find(state);
}

const DeviceRasterState* RecordingGfxDevice::CreateRasterState(const GfxRasterState& state)
{
    Record(GfxDeviceCall::CreateRasterState);
    return m_RasterStates.Find(state);
}

void RecordingGfxDevice::SetBlendState(const DeviceBlendState* state)
{
    Record(GfxDeviceCall::SetBlendState, state ? state->sourceState.renderTargetWriteMask : -1,
           state ? state->sourceState.srcBlend : -1);
    m_CurrentBlendState = state;
}

void RecordingGfxDevice::SetDepthState(const DeviceDepthState* state)
{
    Record(GfxDeviceCall::SetDepthState, state ? state->sourceState.depthWrite : -1,
           state ? state->sourceState.depthFunc : -1);
    m_CurrentDepthState = state;
}

void RecordingGfxDevice::SetStencilState(const DeviceStencilState* state, int32_t stencilRef)
{
    Record(GfxDeviceCall::SetStencilState, state ? state->sourceState.stencilEnable : -1, stencilRef);
    m_CurrentStencilState = state;
    m_CurrentStencilRef = stencilRef;
}

void RecordingGfxDevice::SetRasterState(const DeviceRasterState* state)
{
    if (state)
        m_RequestedRasterState = state;
    if (m_RequestedRasterState)
        m_CurrentRasterState = m_RasterStates.Find(ApplyRasterOverrides(
            m_RequestedRasterState->sourceState, GetGlobalDepthBias(), GetGlobalSlopeDepthBias(), m_ForceCullMode));
    const DeviceRasterState* current = GetCurrentRasterState();
    Record(GfxDeviceCall::SetRasterState, current ? current->sourceState.cullMode : -1,
           current ? current->sourceState.depthBias : 0);
}

void RecordingGfxDevice::Clear(uint32_t clearFlags, const float*, float, int32_t stencil)
{
    Record(GfxDeviceCall::Clear, clearFlags, stencil);
}

void RecordingGfxDevice::SetViewport(const GfxRect& rect)
{
    Record(GfxDeviceCall::SetViewport, rect.x, rect.width);
    m_Viewport = rect;
}

void RecordingGfxDevice::SetScissorRect(const GfxRect& rect)
{
    Record(GfxDeviceCall::SetScissorRect, rect.x, rect.width);
    m_ScissorEnabled = true;
    m_ScissorRect = rect;
}

void RecordingGfxDevice::DisableScissor()
{
    Record(GfxDeviceCall::DisableScissor);
    m_ScissorEnabled = false;
}

void RecordingGfxDevice::SetRenderTargets(const RenderTargetSet& targets)
{
    Record(GfxDeviceCall::SetRenderTargets, targets.colorCount, targets.mipLevel);
    m_ActiveTargets = targets;
}

RenderSurfaceBase* RecordingGfxDevice::GetActiveRenderColorSurface(int32_t index) const
{
    if (index < 0 || index >= m_ActiveTargets.colorCount || index >= kMaxRenderTargetColorSurfaces)
        return nullptr;
    return m_ActiveTargets.color[index];
}

void RecordingGfxDevice::BeforeDrawCall()
{
    Record(GfxDeviceCall::BeforeDrawCall);
}

void RecordingGfxDevice::DrawNullGeometry(GfxPrimitiveType topology, int32_t vertexCount, int32_t)
{
    Record(GfxDeviceCall::DrawNullGeometry, topology, vertexCount);
}

void RecordingGfxDevice::DispatchComputeProgram(ComputeProgram*, uint32_t x, uint32_t y, uint32_t)
{
    Record(GfxDeviceCall::DispatchComputeProgram, x, y);
}

GPUSkinPoseBuffer* RecordingGfxDevice::CreateGPUSkinPoseBuffer()
{
    return GetGraphicsCaps().hasGPUSkinning ? new GPUSkinPoseBuffer() : nullptr;
}

void RecordingGfxDevice::SkinOnGPU(const GPUSkinningInfo& info)
{
    Record(GfxDeviceCall::SkinOnGPU, info.vertexCount, info.channels);
}

void RecordingGfxDevice::DrawBuffers(GfxBuffer* indexBuffer, const VertexStream* streams, int32_t streamCount,
                                     const DrawBuffersRange* ranges, int32_t rangeCount, const VertexDeclaration*,
                                     const ChannelAssignments&)
{
    Record(GfxDeviceCall::DrawBuffers, rangeCount, rangeCount > 0 ? ranges[0].indexCount : 0);
    m_LastDraw.indexBuffer = indexBuffer;
    m_LastDraw.streams.assign(streams, streams + std::max(streamCount, 0));
    m_LastDraw.ranges.assign(ranges, ranges + std::max(rangeCount, 0));
}

void RecordingGfxDevice::SetShaderPropertiesCopied(const ShaderPropertyValues&)
{
    Record(GfxDeviceCall::SetShaderPropertiesCopied);
}

void RecordingGfxDevice::SetTextures(int32_t shaderStage, int32_t count, const GfxTextureBinding* bindings)
{
    Record(GfxDeviceCall::SetTextures, shaderStage, count);
    m_LastTextureBindings.assign(bindings, bindings + count);
}

void RecordingGfxDevice::SetShaderPropertiesShared(const ShaderPropertyValues&)
{
    Record(GfxDeviceCall::SetShaderPropertiesShared);
}

VertexDeclaration* RecordingGfxDevice::GetVertexDeclaration(const VertexChannelsLayout& layout)
{
    return m_Declarations.GetVertexDeclaration(layout);
}

VertexDeclaration* RecordingGfxDevice::DeclarationCache::CreateDeclaration(const VertexChannelsLayout&)
{
    return new VertexDeclaration();
}

void RecordingGfxDevice::DeclarationCache::DestroyDeclaration(VertexDeclaration* declaration)
{
    delete declaration;
}

std::unique_ptr<DynamicVBO> RecordingGfxDevice::CreateDynamicVBO()
{
    return std::make_unique<RecordingDynamicVBO>();
}

std::vector<GfxDeviceCall> RecordingGfxDevice::GetCallSequence() const
{
    std::vector<GfxDeviceCall> sequence;
    sequence.reserve(m_Calls.size());
    for (const RecordedGfxDeviceCall& recorded : m_Calls)
        sequence.push_back(recorded.call);
    return sequence;
}

size_t RecordingGfxDevice::CountCalls(GfxDeviceCall call) const
{
    return size_t(std::count_if(m_Calls.begin(), m_Calls.end(),
                                [call](const RecordedGfxDeviceCall& recorded) { return recorded.call == call; }));
}

void RecordingGfxDevice::Record(GfxDeviceCall call, int64_t first, int64_t second) const
{
    m_Calls.push_back({call, first, second});
}

void RecordingGfxDevice::SetShadersThreadable(GpuProgram* const* programs, const GpuProgramParameters* const* parameters,
                                              const uint8_t* const* values)
{
    for (int32_t stage = 0; stage < 6; ++stage)
        if (programs[stage] && parameters[stage])
            programs[stage]->ApplyGpuProgram(*parameters[stage], values[stage]);
}

bool RecordingGfxDevice::AcquireThreadOwnership()
{
    Record(GfxDeviceCall::AcquireThreadOwnership);
    return true;
}

void RecordingGfxDevice::ReleaseThreadOwnership()
{
    Record(GfxDeviceCall::ReleaseThreadOwnership);
}
