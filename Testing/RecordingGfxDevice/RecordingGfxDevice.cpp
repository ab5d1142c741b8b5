#include "Testing/RecordingGfxDevice/RecordingGfxDevice.h"

#include <algorithm>
#include <array>

#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
constexpr std::array<std::string_view, size_t(GfxDeviceCall::Destroy) + 1> kCallNames = {
    "Initialize",      "InvalidateState",     "SetInvertProjectionMatrix", "SetSRGBWrite",
    "GetSRGBWrite",    "IsReadyToBeginFrame", "BeginFrame",                "EndFrame",
    "PresentBackBuffer", "PresentFrame",      "EndDynamicVBOFrame",        "IsValidState",
    "HandleInvalidState", "FinishRendering",  "EndGeometryJobFrame",       "SetActiveDisplay",
    "SetStereoTarget", "SetAsyncUploadParams", "ResetFrameStats",          "BeginFrameStats",
    "EndFrameStats",   "SetWorldMatrix",      "SetNegativeScaleWinding",   "CreateVertexBuffer",
    "CreateIndexBuffer", "UpdateBuffer",      "BeginBufferWrite",          "EndBufferWrite",
    "DeleteBuffer",    "BeforePluginCallback", "AfterPluginCallback",      "CreateGlslGpuProgram",
    "UploadTexture2D", "UploadTextureCube",   "SetTextureParams",          "SetTextureName",
    "CreateBlendState", "CreateDepthState",   "CreateRasterState",         "CreateStencilState",
    "SetBlendState",   "SetDepthState",       "SetRasterState",            "SetStencilState",
    "SetStencilRefBits", "Destroy",
};

// A buffer in plain memory.
template <class Base>
struct RecordingBuffer final : Base
{
    std::vector<uint8_t> bytes;
};

// A program that only remembers its type.
class RecordingGpuProgram final : public GpuProgram
{
public:
    void ApplyGpuProgram(const GpuProgramParameters&, const uint8_t*) override {}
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
    : GfxDevice(renderer), m_Config(config), m_DestroyLog(destroyLog)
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
    // OpenGL ES kinds report the API level of their kind; an unsupported GPU reports no version.
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.rendererName = "Recording device";
    caps.gles.glLevel = m_Renderer == kGfxRendererOpenGLES20 ? 1 : m_Renderer == kGfxRendererOpenGLES3x ? 2 : 0;
    caps.majorVersion = m_Config.unsupportedGPU ? 0 : caps.gles.glLevel + 1;
    caps.minorVersion = 0;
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
    GfxDevice::SetWorldMatrix(matrix);
}

void RecordingGfxDevice::SetNegativeScaleWinding(bool flip)
{
    Record(GfxDeviceCall::SetNegativeScaleWinding, flip);
    GfxDevice::SetNegativeScaleWinding(flip);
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

GpuProgram* RecordingGfxDevice::CreateGlslGpuProgram(int32_t programType, const char*, GpuProgramOutput&)
{
    Record(GfxDeviceCall::CreateGlslGpuProgram, programType);
    return new RecordingGpuProgram();
}

bool RecordingGfxDevice::UploadTexture2D(TextureID texture, int32_t, const uint8_t*, size_t size, int32_t, int32_t,
                                         int32_t, int32_t, uint32_t)
{
    Record(GfxDeviceCall::UploadTexture2D, texture, int64_t(size));
    return !m_Config.failTextureUploads;
}

bool RecordingGfxDevice::UploadTextureCube(TextureID texture, const uint8_t*, size_t size, int32_t, int32_t, int32_t,
                                           uint32_t)
{
    Record(GfxDeviceCall::UploadTextureCube, texture, int64_t(size));
    return !m_Config.failTextureUploads;
}

void RecordingGfxDevice::SetTextureParams(TextureID texture, int32_t dimension, uint32_t)
{
    Record(GfxDeviceCall::SetTextureParams, texture, dimension);
}

void RecordingGfxDevice::SetTextureName(TextureID texture, const char*)
{
    Record(GfxDeviceCall::SetTextureName, texture);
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

template <class State, class Desc>
const State* RecordingGfxDevice::FindOrCreateState(std::vector<std::unique_ptr<State>>& states, const Desc& desc,
                                                   GfxDeviceCall call)
{
    for (const auto& state : states)
        if (state->desc == desc)
            return state.get();
    Record(call, int64_t(states.size()));
    states.push_back(std::make_unique<State>(State{desc}));
    return states.back().get();
}

template <class State>
int64_t RecordingGfxDevice::StatePosition(const std::vector<std::unique_ptr<State>>& states, const State* state) const
{
    for (size_t index = 0; index < states.size(); ++index)
        if (states[index].get() == state)
            return int64_t(index);
    return -1;
}

const GfxBlendState* RecordingGfxDevice::CreateBlendState(const GfxBlendStateDesc& desc)
{
    return FindOrCreateState(m_BlendStates, desc, GfxDeviceCall::CreateBlendState);
}

const GfxDepthState* RecordingGfxDevice::CreateDepthState(const GfxDepthStateDesc& desc)
{
    return FindOrCreateState(m_DepthStates, desc, GfxDeviceCall::CreateDepthState);
}

const GfxRasterState* RecordingGfxDevice::CreateRasterState(const GfxRasterStateDesc& desc)
{
    return FindOrCreateState(m_RasterStates, desc, GfxDeviceCall::CreateRasterState);
}

const GfxStencilState* RecordingGfxDevice::CreateStencilState(const GfxStencilStateDesc& desc)
{
    return FindOrCreateState(m_StencilStates, desc, GfxDeviceCall::CreateStencilState);
}

void RecordingGfxDevice::SetBlendState(const GfxBlendState* state)
{
    m_CurrentBlend = state;
    Record(GfxDeviceCall::SetBlendState, StatePosition(m_BlendStates, state));
}

void RecordingGfxDevice::SetDepthState(const GfxDepthState* state)
{
    m_CurrentDepth = state;
    Record(GfxDeviceCall::SetDepthState, StatePosition(m_DepthStates, state));
}

void RecordingGfxDevice::SetRasterState(const GfxRasterState* state)
{
    m_CurrentRaster = state;
    Record(GfxDeviceCall::SetRasterState, StatePosition(m_RasterStates, state));
}

void RecordingGfxDevice::SetStencilState(const GfxStencilState* state, int32_t reference)
{
    m_CurrentStencil = state;
    m_CurrentStencilReference = reference;
    Record(GfxDeviceCall::SetStencilState, StatePosition(m_StencilStates, state), reference);
}

void RecordingGfxDevice::SetStencilRefBits(int32_t bits)
{
    GfxDevice::SetStencilRefBits(bits);
    Record(GfxDeviceCall::SetStencilRefBits, bits);
}
