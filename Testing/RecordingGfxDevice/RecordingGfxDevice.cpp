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
#define KOLVI_RECORDED_GFX_PASS_NAME(name, id, kind, ...) KOLVI_GFX_IF_PASS(kind, #name, )
        KOLVI_GFX_COMMANDS(KOLVI_RECORDED_GFX_PASS_NAME)
#undef KOLVI_RECORDED_GFX_PASS_NAME
};
static_assert(std::size(kCallNames) == size_t(GfxDeviceCall::Count));

// The integer values a pass-through operation is recorded with, its arguments' in order.
struct RecordedValues
{
    int64_t values[2] = {};
    int32_t count = 0;
    void Add(int64_t value)
    {
        if (count < 2)
            values[count++] = value;
    }
};

template <class T>
void AddRecorded(RecordedValues& recorded, const T& value)
{
    if constexpr (std::is_integral_v<T> || std::is_enum_v<T>)
        recorded.Add(int64_t(value));
}
void AddRecorded(RecordedValues& recorded, const GfxRect& rect)
{
    recorded.Add(rect.x);
    recorded.Add(rect.width);
}
// A state records its defining values, -1 for none.
void AddRecorded(RecordedValues& recorded, const DeviceBlendState* state)
{
    recorded.Add(state ? state->sourceState.renderTargetWriteMask : -1);
    recorded.Add(state ? state->sourceState.srcBlend : -1);
}
void AddRecorded(RecordedValues& recorded, const DeviceDepthState* state)
{
    recorded.Add(state ? state->sourceState.depthWrite : -1);
    recorded.Add(state ? state->sourceState.depthFunc : -1);
}
void AddRecorded(RecordedValues& recorded, const DeviceStencilState* state)
{
    recorded.Add(state ? state->sourceState.stencilEnable : -1);
}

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
}  // namespace

std::string_view GetGfxDeviceCallName(GfxDeviceCall call)
{
    return kCallNames[size_t(call)];
}

RecordingGfxDevice::RecordingGfxDevice(GfxDeviceRenderer renderer, RecordingGfxDeviceConfig config,
                                       std::vector<RecordedGfxDeviceCall>* destroyLog)
    : GfxDeviceNull(renderer), m_Config(config), m_DestroyLog(destroyLog)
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

bool RecordingGfxDevice::GetSRGBWrite() const
{
    Record(GfxDeviceCall::GetSRGBWrite);
    return GfxDeviceNull::GetSRGBWrite();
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

VertexBuffer* RecordingGfxDevice::CreateVertexBuffer()
{
    Record(GfxDeviceCall::CreateVertexBuffer);
    return GfxDeviceNull::CreateVertexBuffer();
}

IndexBuffer* RecordingGfxDevice::CreateIndexBuffer()
{
    Record(GfxDeviceCall::CreateIndexBuffer);
    return GfxDeviceNull::CreateIndexBuffer();
}

void RecordingGfxDevice::UpdateBuffer(GfxBuffer* buffer, GfxBufferUsage usage, int32_t mode, uint32_t size,
                                      const void* data)
{
    Record(GfxDeviceCall::UpdateBuffer, usage, size);
    GfxDeviceNull::UpdateBuffer(buffer, usage, mode, size, data);
}

void* RecordingGfxDevice::BeginBufferWrite(GfxBuffer* buffer, uint32_t offset, uint32_t size)
{
    Record(GfxDeviceCall::BeginBufferWrite, offset, size);
    return m_Config.failBufferWrites ? nullptr : GfxDeviceNull::BeginBufferWrite(buffer, offset, size);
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
    GfxDeviceNull::DeleteBuffer(buffer);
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
    return GfxDeviceNull::CreateBlendState(state);
}

const DeviceDepthState* RecordingGfxDevice::CreateDepthState(const GfxDepthState& state)
{
    Record(GfxDeviceCall::CreateDepthState);
    return GfxDeviceNull::CreateDepthState(state);
}

const DeviceStencilState* RecordingGfxDevice::CreateStencilState(const GfxStencilState& state)
{
    Record(GfxDeviceCall::CreateStencilState);
    return GfxDeviceNull::CreateStencilState(state);
}

const DeviceRasterState* RecordingGfxDevice::CreateRasterState(const GfxRasterState& state)
{
    Record(GfxDeviceCall::CreateRasterState);
    return GfxDeviceNull::CreateRasterState(state);
}

void RecordingGfxDevice::SetRasterState(const DeviceRasterState* state)
{
    GfxDeviceNull::SetRasterState(state);
    const DeviceRasterState* current = GetCurrentRasterState();
    Record(GfxDeviceCall::SetRasterState, current ? current->sourceState.cullMode : -1,
           current ? current->sourceState.depthBias : 0);
}

void RecordingGfxDevice::Clear(uint32_t clearFlags, const float*, float, int32_t stencil)
{
    Record(GfxDeviceCall::Clear, clearFlags, stencil);
}

void RecordingGfxDevice::SetRenderTargets(const RenderTargetSet& targets)
{
    Record(GfxDeviceCall::SetRenderTargets, targets.colorCount, targets.mipLevel);
    GfxDeviceNull::SetRenderTargets(targets);
}

void RecordingGfxDevice::BeforeDrawCall()
{
    Record(GfxDeviceCall::BeforeDrawCall);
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

template <class... Arguments>
void RecordingGfxDevice::RecordOperation(GfxDeviceCall call, const Arguments&... arguments)
{
    RecordedValues recorded;
    (AddRecorded(recorded, arguments), ...);
    Record(call, recorded.values[0], recorded.values[1]);
}

#define KOLVI_RECORDING_PASS(name, id, kind, ...)                                                     \
    KOLVI_GFX_IF_PASS(kind, void RecordingGfxDevice::name(KOLVI_GFX_PARAMETERS(__VA_ARGS__)) {        \
        RecordOperation(GfxDeviceCall::name __VA_OPT__(, ) KOLVI_GFX_ARGUMENTS(__VA_ARGS__));         \
        GfxDeviceNull::name(KOLVI_GFX_ARGUMENTS(__VA_ARGS__));                                       \
    })
KOLVI_GFX_COMMANDS(KOLVI_RECORDING_PASS)
#undef KOLVI_RECORDING_PASS

bool RecordingGfxDevice::AcquireThreadOwnership()
{
    Record(GfxDeviceCall::AcquireThreadOwnership);
    return true;
}

void RecordingGfxDevice::ReleaseThreadOwnership()
{
    Record(GfxDeviceCall::ReleaseThreadOwnership);
}
