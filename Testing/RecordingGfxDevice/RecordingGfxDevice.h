#pragma once
// The null device recording the calls it receives, in order, for the tests of the player loop,
// start-up and shutdown, and as the real device behind a threaded client. Every pass-through
// operation of the command list is recorded with its integer arguments; the others it records
// are listed below. It can be told to fail its initialisation, to report an invalid state
// (recovering or not), to be not ready for a frame, and to report a GPU that is not supported.
#include <cstdint>
#include <string_view>
#include <vector>

#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/Null/GfxDeviceNull.h"
#include "Runtime/GfxDevice/Threaded/GfxCommands.h"
#include "Testing/RecordingGfxDevice/RecordingDynamicVBO.h"

// The operations it records besides the command list's pass-through ones; those come after
// these in the enumeration.
#define KOLVI_RECORDED_GFX_DEVICE_CALLS(X) \
    X(Initialize) \
    X(GetSRGBWrite) \
    X(IsReadyToBeginFrame) \
    X(BeginFrame) \
    X(PresentBackBuffer) \
    X(PresentFrame) \
    X(EndDynamicVBOFrame) \
    X(IsValidState) \
    X(HandleInvalidState) \
    X(FinishRendering) \
    X(FlushCommands) \
    X(EndGeometryJobFrame) \
    X(SetActiveDisplay) \
    X(CreateVertexBuffer) \
    X(CreateIndexBuffer) \
    X(UpdateBuffer) \
    X(BeginBufferWrite) \
    X(EndBufferWrite) \
    X(DeleteBuffer) \
    X(BeforePluginCallback) \
    X(AfterPluginCallback) \
    X(CreateGlslGpuProgram) \
    X(UploadTexture2D) \
    X(UploadTextureCube) \
    X(SetTextureParams) \
    X(SetTextureName) \
    X(CreateBlendState) \
    X(CreateDepthState) \
    X(CreateStencilState) \
    X(CreateRasterState) \
    X(SetRasterState) \
    X(Clear) \
    X(SetRenderTargets) \
    X(BeforeDrawCall) \
    X(DispatchComputeProgram) \
    X(SkinOnGPU) \
    X(DrawBuffers) \
    X(SetShaderPropertiesCopied) \
    X(SetShaderPropertiesShared) \
    X(SetTextures) \
    X(ApplyGpuProgram) \
    X(AcquireThreadOwnership) \
    X(ReleaseThreadOwnership) \
    X(Destroy)

enum class GfxDeviceCall : uint8_t
{
#define KOLVI_RECORDED_GFX_DEVICE_CALL_ENUM(name) name,
    KOLVI_RECORDED_GFX_DEVICE_CALLS(KOLVI_RECORDED_GFX_DEVICE_CALL_ENUM)
#undef KOLVI_RECORDED_GFX_DEVICE_CALL_ENUM
#define KOLVI_RECORDED_GFX_PASS_ENUM(name, id, kind, ...) KOLVI_GFX_IF_PASS(kind, name, )
        KOLVI_GFX_COMMANDS(KOLVI_RECORDED_GFX_PASS_ENUM)
#undef KOLVI_RECORDED_GFX_PASS_ENUM
    Count
};

// The operation's name as it appears in messages, e.g. "BeginFrame".
std::string_view GetGfxDeviceCallName(GfxDeviceCall call);

struct RecordedGfxDeviceCall
{
    GfxDeviceCall call;
    // The call's integer arguments (bools as 0 or 1), zero where it has none.
    int64_t first = 0;
    int64_t second = 0;

    bool operator==(const RecordedGfxDeviceCall&) const = default;
};

struct RecordingGfxDeviceConfig
{
    bool failInitialize = false;
    // IsValidState answers false until HandleInvalidState recovers (when allowed to).
    bool invalidState = false;
    bool recoverFromInvalidState = true;
    bool notReady = false;
    // The capabilities then name a driver below the API level's version.
    bool unsupportedGPU = false;
    // BeginBufferWrite gives null, as when a buffer cannot be mapped.
    bool failBufferWrites = false;
    // Texture uploads are rejected.
    bool failTextureUploads = false;
    // The capabilities claim everything the light pre-pass and deferred paths need.
    bool offersEveryRenderPath = false;
    // Bit n: IsShaderActive answers true for stage n.
    uint32_t activeShaderStages = 0;
};

struct RecordedTextureParams
{
    TextureID texture = 0;
    int32_t dimension = 0;
    int32_t filterMode = 0;
    int32_t wrapMode = 0;
    int32_t anisotropy = 0;
    bool hasMipmaps = false;
    int32_t colorSpace = 0;
    int32_t depthCompareMode = 0;
    float mipBias = 0.0f;
};

// One UploadTexture2D or UploadTextureCube call (a cube's face width as both sides); the pixels
// are remembered by address only.
struct RecordedTextureUpload
{
    TextureID texture = 0;
    const uint8_t* data = nullptr;
    size_t size = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t format = 0;
    int32_t mipCount = 0;
    uint32_t uploadFlags = 0;
    int32_t usageMode = 0;
    int32_t colorSpace = 0;
};

class RecordingGfxDevice final : public GfxDeviceNull
{
public:
    // The pass-through operations: recorded, then done as the null device does them.
#define KOLVI_RECORDING_PASS(name, id, kind, ...) \
    KOLVI_GFX_IF_PASS(kind, void name(KOLVI_GFX_PARAMETERS(__VA_ARGS__)) override;)
    KOLVI_GFX_COMMANDS(KOLVI_RECORDING_PASS)
#undef KOLVI_RECORDING_PASS

    explicit RecordingGfxDevice(GfxDeviceRenderer renderer, RecordingGfxDeviceConfig config = {},
                                std::vector<RecordedGfxDeviceCall>* destroyLog = nullptr);
    ~RecordingGfxDevice() override;

    bool Initialize() override;
    bool GetSRGBWrite() const override;
    bool IsReadyToBeginFrame() const override;
    void BeginFrame() override;
    void PresentBackBuffer() override;
    void PresentFrame(RenderSurfaceBase* surface) override;
    void EndDynamicVBOFrame(uint64_t frameNumber) override;
    bool IsValidState() const override;
    bool HandleInvalidState() override;
    void FinishRendering() override;
    void FlushCommands() override;
    void EndGeometryJobFrame() override;
    int32_t SetActiveDisplay(int32_t displayIndex) override;
    VertexBuffer* CreateVertexBuffer() override;
    IndexBuffer* CreateIndexBuffer() override;
    void UpdateBuffer(GfxBuffer* buffer, GfxBufferUsage usage, int32_t mode, uint32_t size, const void* data) override;
    void* BeginBufferWrite(GfxBuffer* buffer, uint32_t offset, uint32_t size) override;
    void EndBufferWrite(GfxBuffer* buffer, uint32_t bytesWritten) override;
    void DeleteBuffer(GfxBuffer* buffer) override;
    void BeforePluginCallback() override;
    void AfterPluginCallback() override;
    // A program whose source starts with "unsupported" is made but cannot run. Applying a
    // program records its type and the number of values it was given.
    GpuProgram* CreateGlslGpuProgram(int32_t programType, const char* source, GpuProgramOutput& output) override;
    // The vectors (first four floats of each value) of the last applied program's value table,
    // by property identifier, and that program's type (-1 before any).
    struct AppliedValue
    {
        int32_t name;
        Vector4Values value;
    };
    const std::vector<AppliedValue>& GetLastAppliedValues() const { return m_LastAppliedValues; }
    int32_t GetLastAppliedProgramType() const { return m_LastAppliedProgramType; }
    void RecordProgramApplication(int32_t programType, const GpuProgramParameters& parameters, const uint8_t* values);
    bool UploadTexture2D(TextureID texture, int32_t dimension, const uint8_t* data, size_t size, int32_t width,
                         int32_t height, int32_t format, int32_t mipCount, uint32_t uploadFlags, int32_t usageMode,
                         int32_t colorSpace) override;
    bool UploadTextureCube(TextureID texture, const uint8_t* data, size_t size, int32_t faceWidth, int32_t format,
                           int32_t mipCount, uint32_t uploadFlags) override;
    void SetTextureParams(TextureID texture, int32_t dimension, int32_t filterMode, int32_t wrapMode, int32_t anisotropy,
                          bool hasMipmaps, int32_t colorSpace, int32_t depthCompareMode, float mipBias) override;
    // Every SetTextureParams call with all its values, in order.
    const std::vector<RecordedTextureParams>& GetTextureParams() const { return m_TextureParams; }
    void ClearTextureParams() { m_TextureParams.clear(); }
    void SetTextureName(TextureID texture, const char* name) override;
    // Every UploadTexture2D and UploadTextureCube call with its values, in order.
    const std::vector<RecordedTextureUpload>& GetTextureUploads() const { return m_TextureUploads; }
    void ClearTextureUploads() { m_TextureUploads.clear(); }
    // The device keeps no texture storage: partial and volume uploads are rejected, deleting
    // does nothing.
    bool UploadTextureSubData2D(TextureID, const uint8_t*, size_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                int32_t) override
    {
        return false;
    }
    bool UploadTexture3D(TextureID, const uint8_t*, size_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                         uint32_t) override
    {
        return false;
    }

    // The device's dynamic vertex buffer (made on first use).
    RecordingDynamicVBO& GetRecordingDynamicVBO() { return static_cast<RecordingDynamicVBO&>(*GetDynamicVBO()); }

    // The arguments of the last DrawBuffers.
    struct RecordedDraw
    {
        const GfxBuffer* indexBuffer = nullptr;
        std::vector<VertexStream> streams;
        std::vector<DrawBuffersRange> ranges;
    };
    const RecordedDraw& GetLastDraw() const { return m_LastDraw; }

    // Dynamic-buffer geometry jobs are scheduled as the base does; their vertex counts are kept,
    // one list per scheduling call.
    void ScheduleDynamicVBOGeometryJobs(GeometryJobFunction function, const GeometryJobDesc* jobs, int32_t count,
                                        GfxPrimitiveType topology, DynamicVBOChunkHandle& chunk) override
    {
        std::vector<uint32_t>& vertexCounts = m_ScheduledJobVertexCounts.emplace_back();
        bool mixedStrides = false;
        for (int32_t i = 0; i < count; ++i)
        {
            vertexCounts.push_back(jobs[i].vertexCount);
            mixedStrides = mixedStrides || jobs[i].vertexStride != jobs[0].vertexStride;
        }
        // Jobs of different strides leave gaps between their vertices, which tests read as zero.
        RecordingDynamicVBO& vbo = GetRecordingDynamicVBO();
        vbo.clearNextChunk = mixedStrides;
        GfxThreadableDevice::ScheduleDynamicVBOGeometryJobs(function, jobs, count, topology, chunk);
        vbo.clearNextChunk = false;
    }
    const std::vector<std::vector<uint32_t>>& GetScheduledJobVertexCounts() const { return m_ScheduledJobVertexCounts; }

    RecordingGfxDeviceConfig& Config() { return m_Config; }
    const std::vector<RecordedGfxDeviceCall>& GetCalls() const { return m_Calls; }
    // Only the operations, in order.
    std::vector<GfxDeviceCall> GetCallSequence() const;
    size_t CountCalls(GfxDeviceCall call) const;
    void ClearCalls() { m_Calls.clear(); }
    // Makes room for this many more calls, so that recording them allocates nothing (for tests
    // that count the allocations of the code driving the device).
    void ReserveCalls(size_t count) { m_Calls.reserve(m_Calls.size() + count); }
    // Adds to the frame statistics as drawing would, so the present's copy can be checked.
    GfxDeviceStats& MutableFrameStats() { return m_Stats; }

    // State objects: creation is recorded without arguments; setting records the state's
    // defining values (blend: write mask and source factor; depth: write flag and compare
    // function; stencil: enabled flag and reference; raster: the cull mode and depth bias made
    // current).
    const DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    const DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    const DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    const DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    void SetRasterState(const DeviceRasterState* state) override;

    // Clear records its flags and stencil; render targets the colour count and mip level;
    // dispatches the x and y group counts; skinning the vertex count and channels. A
    // pass-through operation records its first two integer arguments (a rectangle its x and
    // width; floats, matrices and other pointers nothing).
    void Clear(uint32_t clearFlags, const float color[4], float depth, int32_t stencil) override;
    // The set is kept as the active one; nothing is drawn into it.
    void SetRenderTargets(const RenderTargetSet& targets) override;
    // Unlike the null device's, a surface's platform part fails (0x40): tests see a surface
    // without storage.
    bool CreateColorRenderSurfacePlatform(RenderSurfaceBase&, int32_t) override { return false; }
    bool CreateDepthRenderSurfacePlatform(RenderSurfaceBase&, int32_t) override { return false; }
    // No program is ever bound: programs apply their values themselves on this device.
    bool IsShaderActive(int32_t stage) const override
    {
        return stage >= 0 && stage < 32 && (m_Config.activeShaderStages & (1u << stage)) != 0;
    }
    void BeforeDrawCall() override;
    void DispatchComputeProgram(ComputeProgram* program, uint32_t x, uint32_t y, uint32_t z) override;
    // A pose buffer while the capabilities claim GPU skinning; poses are not kept.
    GPUSkinPoseBuffer* CreateGPUSkinPoseBuffer() override;
    void SkinOnGPU(const GPUSkinningInfo& info) override;
    // The range count and the first range's index count.
    void DrawBuffers(GfxBuffer* indexBuffer, const VertexStream* streams, int32_t streamCount,
                     const DrawBuffersRange* ranges, int32_t rangeCount, const VertexDeclaration* declaration,
                     const ChannelAssignments& channels) override;
    void SetShaderPropertiesCopied(const ShaderPropertyValues& sheet) override;
    // The stage and the count; the bindings are kept (GetLastTextureBindings).
    void SetTextures(int32_t shaderStage, int32_t count, const GfxTextureBinding* bindings) override;
    const std::vector<GfxTextureBinding>& GetLastTextureBindings() const { return m_LastTextureBindings; }
    // Recorded as shared; the base's call of the copying form is not recorded again.
    void SetShaderPropertiesShared(const ShaderPropertyValues& sheet) override;
    // Recorded; the device has no thread state to move.
    bool AcquireThreadOwnership() override;
    void ReleaseThreadOwnership() override;

protected:
    std::unique_ptr<DynamicVBO> CreateDynamicVBO() override;

private:
    // Queries are const in the interface but are recorded too.
    void Record(GfxDeviceCall call, int64_t first = 0, int64_t second = 0) const;
    template <class... Arguments>
    void RecordOperation(GfxDeviceCall call, const Arguments&... arguments);

    RecordingGfxDeviceConfig m_Config;
    RecordedDraw m_LastDraw;
    std::vector<std::vector<uint32_t>> m_ScheduledJobVertexCounts;
    mutable std::vector<RecordedGfxDeviceCall> m_Calls;
    std::vector<RecordedTextureParams> m_TextureParams;
    std::vector<RecordedTextureUpload> m_TextureUploads;
    // Receives the calls and a final Destroy when the device is destroyed, so a test can see
    // what reached a device that set-up owns and deletes.
    std::vector<RecordedGfxDeviceCall>* m_DestroyLog;
    std::vector<GfxTextureBinding> m_LastTextureBindings;
    std::vector<AppliedValue> m_LastAppliedValues;
    int32_t m_LastAppliedProgramType = -1;
};
