#pragma once
// A device that draws nothing and records every call it receives, in order, for the tests of
// the player loop, start-up and shutdown, and as the real device behind a threaded client. It can be told to fail its initialisation, to report
// an invalid state (recovering or not), to be not ready for a frame, and to report a GPU that is
// not supported. Its present reaches the platform layer like a real device's.
#include <cstdint>
#include <string_view>
#include <vector>

#include "Runtime/GfxDevice/GfxThreadableDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Testing/RecordingGfxDevice/RecordingDynamicVBO.h"

// Every recorded operation, in the order of the enumeration.
#define KOLVI_RECORDED_GFX_DEVICE_CALLS(X) \
    X(Initialize) \
    X(InvalidateState) \
    X(SetInvertProjectionMatrix) \
    X(SetSRGBWrite) \
    X(GetSRGBWrite) \
    X(IsReadyToBeginFrame) \
    X(BeginFrame) \
    X(EndFrame) \
    X(PresentBackBuffer) \
    X(PresentFrame) \
    X(EndDynamicVBOFrame) \
    X(IsValidState) \
    X(HandleInvalidState) \
    X(FinishRendering) \
    X(FlushCommands) \
    X(EndGeometryJobFrame) \
    X(SetActiveDisplay) \
    X(SetStereoTarget) \
    X(SetAsyncUploadParams) \
    X(ResetFrameStats) \
    X(BeginFrameStats) \
    X(EndFrameStats) \
    X(SetWorldMatrix) \
    X(SetNegativeScaleWinding) \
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
    X(DeleteTexture) \
    X(CreateBlendState) \
    X(CreateDepthState) \
    X(CreateStencilState) \
    X(CreateRasterState) \
    X(SetBlendState) \
    X(SetDepthState) \
    X(SetStencilState) \
    X(SetRasterState) \
    X(Clear) \
    X(SetViewport) \
    X(SetScissorRect) \
    X(DisableScissor) \
    X(SetRenderTargets) \
    X(BeforeDrawCall) \
    X(DrawNullGeometry) \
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

class RecordingGfxDevice final : public GfxThreadableDevice
{
public:
    explicit RecordingGfxDevice(GfxDeviceRenderer renderer, RecordingGfxDeviceConfig config = {},
                                std::vector<RecordedGfxDeviceCall>* destroyLog = nullptr);
    ~RecordingGfxDevice() override;

    bool Initialize() override;
    void InvalidateState() override;
    void SetInvertProjectionMatrix(bool invert) override;
    void SetSRGBWrite(bool enable) override;
    bool GetSRGBWrite() const override;
    bool IsReadyToBeginFrame() const override;
    void BeginFrame() override;
    void EndFrame() override;
    void PresentBackBuffer() override;
    void PresentFrame(RenderSurfaceBase* surface) override;
    void EndDynamicVBOFrame(uint64_t frameNumber) override;
    bool IsValidState() const override;
    bool HandleInvalidState() override;
    void FinishRendering() override;
    void FlushCommands() override;
    void EndGeometryJobFrame() override;
    int32_t SetActiveDisplay(int32_t displayIndex) override;
    void SetStereoTarget(int32_t eye) override;
    void SetAsyncUploadParams(int32_t timeSliceMs, int32_t bufferSizeMB) override;
    void ResetFrameStats() override;
    void BeginFrameStats() override;
    void EndFrameStats() override;
    void SetWorldMatrix(const Matrix4x4f& matrix) override;
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    // Keeps the matrix and the device-adjusted copy (CalculateDeviceProjectionMatrix with the
    // caps' depth range and the invert-projection flag).
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    const Matrix4x4f& GetWorldViewMatrix() const override;
    const Matrix4x4f& GetWorldMatrix() const override { return m_WorldMatrix; }
    const Matrix4x4f& GetViewMatrix() const override { return m_ViewMatrix; }
    const Matrix4x4f& GetProjectionMatrix() const override { return m_ProjectionMatrix; }
    const Matrix4x4f& GetDeviceProjectionMatrix() const override { return m_DeviceProjectionMatrix; }
    void SetNegativeScaleWinding(bool flip) override;
    void SetInvertCulling(bool invert) override;
    void SetForceCullMode(int32_t cullMode) override;
    void SetWireframe(bool wireframe) override { m_Wireframe = wireframe; }
    bool GetWireframe() const override { return m_Wireframe; }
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
    void DeleteTexture(TextureID texture) override { Record(GfxDeviceCall::DeleteTexture, texture); }

    // The device's dynamic vertex buffer (made on first use).
    RecordingDynamicVBO& GetRecordingDynamicVBO() { return static_cast<RecordingDynamicVBO&>(*GetDynamicVBO()); }

    // The bytes a buffer of this device holds.
    static const std::vector<uint8_t>& GetBufferBytes(const GfxBuffer& buffer);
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

    VertexDeclaration* GetVertexDeclaration(const VertexChannelsLayout& layout) override;

    // State objects: creation is recorded without arguments; setting records the state's
    // defining values (blend: write mask and source factor; depth: write flag and compare
    // function; stencil: enabled flag and reference; raster: the cull mode and depth bias made
    // current).
    const DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    const DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    const DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    const DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    void SetBlendState(const DeviceBlendState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int32_t stencilRef) override;
    void SetRasterState(const DeviceRasterState* state) override;

    // Clear records its flags and stencil; the viewport and scissor their x and width; render
    // targets the colour count and mip level; draws without geometry the topology and vertex
    // count; dispatches the x and y group counts; skinning the vertex count and channels.
    void Clear(uint32_t clearFlags, const float color[4], float depth, int32_t stencil) override;
    void SetViewport(const GfxRect& rect) override;
    GfxRect GetViewport() const override { return m_Viewport; }
    void SetScissorRect(const GfxRect& rect) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override { return m_ScissorEnabled; }
    GfxRect GetScissorRect() const override { return m_ScissorRect; }
    // The set is kept as the active one; nothing is drawn into it.
    void SetRenderTargets(const RenderTargetSet& targets) override;
    RenderSurfaceBase* GetActiveRenderColorSurface(int32_t index) const override;
    RenderSurfaceBase* GetActiveRenderDepthSurface() const override { return m_ActiveTargets.depth; }
    int32_t GetActiveRenderTargetCount() const override { return m_ActiveTargets.colorCount; }
    // The whole set of the last SetRenderTargets.
    const RenderTargetSet& GetActiveTargets() const { return m_ActiveTargets; }
    // Surfaces are plain records without storage: their platform part always fails (0x40), and
    // resolving, discarding, grabbing, reading back and capturing do nothing (false).
    size_t GetRenderSurfaceStructSize() const override { return sizeof(RenderSurfaceBase); }
    bool CreateColorRenderSurfacePlatform(RenderSurfaceBase&, int32_t) override { return false; }
    bool CreateDepthRenderSurfacePlatform(RenderSurfaceBase&, int32_t) override { return false; }
    void DestroyRenderSurfacePlatform(RenderSurfaceBase&) override {}
    void UpdateRenderSurfaceFlags(RenderSurfaceBase&, uint32_t, uint32_t) override {}
    void ResolveColorSurface(RenderSurfaceBase*, RenderSurfaceBase*) override {}
    void DiscardContents(RenderSurfaceBase*&) override {}
    void GrabIntoRenderTexture(RenderSurfaceBase*, RenderSurfaceBase*, int32_t, int32_t, int32_t, int32_t) override {}
    bool CaptureScreenshot(int32_t, int32_t, int32_t, int32_t, uint8_t*) override { return false; }
    bool ReadbackImage(const ImageReference&, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override
    {
        return false;
    }
    // Rebuilds nothing: it has no API objects.
    void RecreateResources() override {}
    // No program is ever bound: programs apply their values themselves on this device.
    bool IsShaderActive(int32_t stage) const override
    {
        return stage >= 0 && stage < 32 && (m_Config.activeShaderStages & (1u << stage)) != 0;
    }
    void BeforeDrawCall() override;
    void DrawNullGeometry(GfxPrimitiveType topology, int32_t vertexCount, int32_t instanceCount) override;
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
    // Each program applies its values, as on a device that is not threadable.
    void SetShadersThreadable(GpuProgram* const* programs, const GpuProgramParameters* const* parameters,
                              const uint8_t* const* values) override;
    // Recorded; the device has no thread state to move.
    bool AcquireThreadOwnership() override;
    void ReleaseThreadOwnership() override;

protected:
    std::unique_ptr<DynamicVBO> CreateDynamicVBO() override;

private:
    // Plain declarations, one per distinct layout.
    class DeclarationCache final : public VertexDeclarationCache
    {
    public:
        ~DeclarationCache() override { Clear(); }

    protected:
        VertexDeclaration* CreateDeclaration(const VertexChannelsLayout& layout) override;
        void DestroyDeclaration(VertexDeclaration* declaration) override;
    };

    // Queries are const in the interface but are recorded too.
    void Record(GfxDeviceCall call, int64_t first = 0, int64_t second = 0) const;

    RecordingGfxDeviceConfig m_Config;
    RecordedDraw m_LastDraw;
    std::vector<std::vector<uint32_t>> m_ScheduledJobVertexCounts;
    bool m_SRGBWrite = false;
    bool m_Wireframe = false;
    bool m_ScissorEnabled = false;
    GfxRect m_Viewport;
    GfxRect m_ScissorRect;
    Matrix4x4f m_WorldMatrix = Matrix4x4f().SetIdentity();
    Matrix4x4f m_ViewMatrix = Matrix4x4f().SetIdentity();
    Matrix4x4f m_ProjectionMatrix = Matrix4x4f().SetIdentity();
    Matrix4x4f m_DeviceProjectionMatrix = Matrix4x4f().SetIdentity();
    mutable Matrix4x4f m_WorldViewMatrix = Matrix4x4f().SetIdentity();
    mutable bool m_WorldViewStale = false;
    RenderTargetSet m_ActiveTargets;
    GfxStateCache<GfxBlendState, DeviceBlendState> m_BlendStates;
    GfxStateCache<GfxDepthState, DeviceDepthState> m_DepthStates;
    GfxStateCache<GfxStencilState, DeviceStencilState> m_StencilStates;
    GfxStateCache<GfxRasterState, DeviceRasterState> m_RasterStates;
    mutable std::vector<RecordedGfxDeviceCall> m_Calls;
    std::vector<RecordedTextureParams> m_TextureParams;
    std::vector<RecordedTextureUpload> m_TextureUploads;
    // Receives the calls and a final Destroy when the device is destroyed, so a test can see
    // what reached a device that set-up owns and deletes.
    std::vector<RecordedGfxDeviceCall>* m_DestroyLog;
    DeclarationCache m_Declarations;
    std::vector<GfxTextureBinding> m_LastTextureBindings;
    std::vector<AppliedValue> m_LastAppliedValues;
    int32_t m_LastAppliedProgramType = -1;
};
