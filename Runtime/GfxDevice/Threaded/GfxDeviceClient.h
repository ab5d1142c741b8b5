#pragma once
// The main thread's device when the real device is driven through a client. Threaded, every call
// becomes a command in the 8 MiB ring that the worker's render thread replays on the real device;
// unthreaded, calls go straight to the real device, which the worker made on this thread. State
// the callers read back (matrices, viewport, scissor, targets, the state objects it handed out)
// is kept here, so queries never wait for the render thread. A display list being recorded
// collects the commands instead. Operations the ring does not carry borrow the real device: the
// client takes its thread ownership, calls it and hands it back.
#include <memory>
#include <vector>

#include "Runtime/Core/Threads/StreamBuffer.h"
#include "Runtime/GfxDevice/GfxThreadableDevice.h"
#include "Runtime/GfxDevice/Threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/Threaded/ThreadedDisplayList.h"
#include "Runtime/GfxDevice/Threaded/ThreadedResources.h"

class GfxDeviceWorker;

// Threadable, so that shader passes hand it their programs with the values they prepared,
// which it sends to the real device.
class GfxDeviceClient final : public GfxThreadableDevice
{
public:
    static constexpr int32_t kMainRingSize = 8 * 1024 * 1024;

    // The ring's size is the threaded client's; tests give a small one to make it wrap.
    GfxDeviceClient(bool threaded, int32_t ringSize = kMainRingSize);
    ~GfxDeviceClient() override;

    // Creates the real device through the worker and links the client to it; false when there
    // is none. A threaded client whose render thread cannot start forwards instead.
    bool StartWorker(GfxDeviceRenderer renderer);
    bool IsThreaded() const { return m_Threaded; }
    GfxThreadableDevice& GetRealDevice() const { return *m_Real; }
    GfxDeviceWorker& GetWorker() const { return *m_Worker; }
    const StreamBuffer& GetMainRing() const { return m_MainRing; }

    // The real device is already initialised when the client is made.
    bool Initialize() override { return true; }

    // Thread ownership of the real device; nests, and only the outermost pair hands it over.
    bool AcquireThreadOwnership() override;
    void ReleaseThreadOwnership() override;

    // Display lists: the commands from BeginRecording to EndRecording are kept in a list that
    // CallDisplayList plays, its patched shader values taken from the sheet given (may be null)
    // and the built-in values. EndRecording plays the new list once with its sheet. A recording
    // that holds an operation that cannot be played again (an upload, a name) is kept as no
    // list: EndRecording answers false.
    bool BeginRecording();
    bool EndRecording(ThreadedDisplayList** list, const ShaderPropertyValues* patchValues);
    bool IsRecording() const { return m_RecordDepth > 0; }
    void CallDisplayList(ThreadedDisplayList* list, const ShaderPropertyValues* patchValues);

    // State.
    void InvalidateState() override;
    void BeforePluginCallback() override;
    void AfterPluginCallback() override;
    int32_t GetApiLevel() const override { return m_ApiLevel; }
    void SetDeviceParameter(int32_t value) override;
    void SetInvertProjectionMatrix(bool invert) override;
    void SetSRGBWrite(bool enable) override;
    bool GetSRGBWrite() const override { return m_SRGBWrite; }
    void SetInvertCulling(bool invert) override;
    void SetForceCullMode(int32_t cullMode) override;
    void SetGlobalDepthBias(float bias, float slopeBias) override;
    const DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    const DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    const DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    const DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    void SetBlendState(const DeviceBlendState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int32_t stencilRef) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void Clear(uint32_t clearFlags, const float color[4], float depth, int32_t stencil) override;
    void SetWireframe(bool wireframe) override;
    bool GetWireframe() const override { return m_Wireframe; }
    void SetViewport(const GfxRect& rect) override;
    GfxRect GetViewport() const override { return m_Viewport; }
    void SetScissorRect(const GfxRect& rect) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override { return m_ScissorEnabled; }
    GfxRect GetScissorRect() const override { return m_ScissorRect; }

    // Matrices, kept here as well.
    void SetWorldMatrix(const Matrix4x4f& matrix) override;
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    const Matrix4x4f& GetWorldViewMatrix() const override;
    const Matrix4x4f& GetWorldMatrix() const override { return m_WorldMatrix; }
    const Matrix4x4f& GetViewMatrix() const override { return m_ViewMatrix; }
    const Matrix4x4f& GetProjectionMatrix() const override { return m_ProjectionMatrix; }
    const Matrix4x4f& GetDeviceProjectionMatrix() const override { return m_DeviceProjectionMatrix; }
    void SetLODFadeParams(float fade) override;
    void SetNegativeScaleWinding(bool flip) override;

    // Programs: threaded, the render thread makes them while this thread waits.
    GpuProgram* CreateGlslGpuProgram(int32_t programType, const char* source, GpuProgramOutput& output) override;
    void DestroyGpuProgram(GpuProgram* program) override;
    void SetShaderPropertiesCopied(const ShaderPropertyValues& sheet) override;
    void SetShaderPropertiesShared(const ShaderPropertyValues& sheet) override;
    void SetTextures(int32_t shaderStage, int32_t count, const GfxTextureBinding* bindings) override;
    // The stages the last binding gave a program.
    bool IsShaderActive(int32_t stage) const override;
    void SetShadersThreadable(GpuProgram* const* programs, const GpuProgramParameters* const* parameters,
                              const uint8_t* const* values) override;
    // The same, with what preparing each stage's values reported as patchable (by stage, null
    // for none; offsets into the stage's values): a display list being recorded refreshes those
    // values at every call.
    void SetShadersWithPatches(GpuProgram* const* programs, const GpuProgramParameters* const* parameters,
                               const uint8_t* const* values, const GpuProgramPatchLists* const* patches);
    void SetStencilRefBits(int32_t bits) override;
    void BeforeDrawCall() override {}

    // Buffers are proxies whose real buffers the render thread makes.
    VertexBuffer* CreateVertexBuffer() override;
    IndexBuffer* CreateIndexBuffer() override;
    void UpdateBuffer(GfxBuffer* buffer, GfxBufferUsage usage, int32_t mode, uint32_t size, const void* data) override;
    // Threaded, the bytes are staged here and cross the ring at EndBufferWrite.
    void* BeginBufferWrite(GfxBuffer* buffer, uint32_t offset, uint32_t size) override;
    void EndBufferWrite(GfxBuffer* buffer, uint32_t bytesWritten) override;
    void DeleteBuffer(GfxBuffer* buffer) override;
    void DrawBuffers(GfxBuffer* indexBuffer, const VertexStream* streams, int32_t streamCount,
                     const DrawBuffersRange* ranges, int32_t rangeCount, const VertexDeclaration* declaration,
                     const ChannelAssignments& channels) override;
    VertexDeclaration* GetVertexDeclaration(const VertexChannelsLayout& layout) override;

    void ReleaseSharedMeshData(GfxSharedData* data) override;
    void ReleaseSharedTextureData(GfxSharedData* data) override;
    void ReleaseSharedData(GfxSharedData* data) override;
    GPUSkinPoseBuffer* CreateGPUSkinPoseBuffer() override;
    void DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* pose) override;
    void UpdateSkinPoseBuffer(GPUSkinPoseBuffer* pose, const Matrix4x4f* bones, int32_t boneCount) override;
    void SkinOnGPU(const GPUSkinningInfo& info) override;

    // Statistics: the client keeps its own and mirrors every call onto the real device's.
    void ResetFrameStats() override;
    void BeginFrameStats() override;
    void EndFrameStats() override;
    void SaveStats() override;
    void RestoreStats() override;
    void SynchronizeStats() override;

    // Render surfaces: the client's records, whose real records the render thread makes.
    RenderSurfaceBase* GetBackBufferColorSurface() override { return m_BackBufferColorRecord.get(); }
    RenderSurfaceBase* GetBackBufferDepthSurface() override { return m_BackBufferDepthRecord.get(); }
    void SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth) override;
    size_t GetRenderSurfaceStructSize() const override { return sizeof(ClientRenderSurface); }
    RenderSurfaceBase* AllocRenderSurface(bool isColor) override;
    void DeallocRenderSurface(RenderSurfaceBase* surface) override;
    void CopyRenderSurfaceDesc(RenderSurfaceBase& destination, const RenderSurfaceBase& source) override;
    bool CreateColorRenderSurfacePlatform(RenderSurfaceBase& surface, int32_t colorFormat) override;
    bool CreateDepthRenderSurfacePlatform(RenderSurfaceBase& surface, int32_t depthFormat) override;
    void DestroyRenderSurfacePlatform(RenderSurfaceBase& surface) override;
    void UpdateRenderSurfaceFlags(RenderSurfaceBase& surface, uint32_t set, uint32_t keep) override;
    void SetRenderTargets(const RenderTargetSet& targets) override;
    RenderSurfaceBase* GetActiveRenderColorSurface(int32_t index) const override;
    RenderSurfaceBase* GetActiveRenderDepthSurface() const override { return m_ActiveTargets.depth; }
    int32_t GetActiveRenderTargetCount() const override { return m_ActiveTargets.colorCount; }
    void ResolveDepthIntoTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth) override;
    void DiscardContents(RenderSurfaceBase*& surface) override;
    void ResetActiveTargetsContentState() override;
    void ResetTargetContentState(RenderSurfaceBase* surface) override;
    void GrabIntoRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth, int32_t x, int32_t y,
                               int32_t width, int32_t height) override;
    bool CaptureScreenshot(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* destination) override;
    bool ReadbackImage(const ImageReference& image, int32_t x, int32_t y, int32_t width, int32_t height,
                       int32_t destinationX, int32_t destinationY) override;
    int32_t GetDefaultRTFormat() const override { return m_DefaultRTFormat; }
    int32_t GetDefaultHDRRTFormat() const override { return m_DefaultHDRRTFormat; }

    // Textures: identifiers are the client's own, so their commands need no proxy.
    void RegisterNativeTexture(TextureID texture, void* nativeTexture, int32_t dimension) override;
    void* GetNativeTexturePointer(TextureID texture) const override;
    // Uploads answer true once recorded; the real device's answer is not waited for.
    bool UploadTexture2D(TextureID texture, int32_t dimension, const uint8_t* data, size_t size, int32_t width,
                         int32_t height, int32_t format, int32_t mipCount, uint32_t uploadFlags, int32_t usageMode,
                         int32_t colorSpace) override;
    bool UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t size, int32_t mipLevel, int32_t x,
                                int32_t y, int32_t width, int32_t height, int32_t format) override;
    bool UploadTextureCube(TextureID texture, const uint8_t* data, size_t size, int32_t faceWidth, int32_t format,
                           int32_t mipCount, uint32_t uploadFlags) override;
    bool UploadTexture3D(TextureID texture, const uint8_t* data, size_t size, int32_t width, int32_t height,
                         int32_t depth, int32_t format, int32_t mipCount, uint32_t uploadFlags) override;
    SparseTextureTileSize CreateSparseTexture(TextureID texture, int32_t width, int32_t height, int32_t format,
                                              int32_t mipCount) override;
    void UploadSparseTextureTile(TextureID texture, int32_t tileX, int32_t tileY, int32_t mipLevel,
                                 const uint8_t* data, size_t size, int32_t rowBytes) override;
    void SetTextureParams(TextureID texture, int32_t dimension, int32_t filterMode, int32_t wrapMode, int32_t anisotropy,
                          bool hasMipmaps, int32_t colorSpace, int32_t depthCompareMode, float mipBias) override;
    void SetTextureName(TextureID texture, const char* name) override;

    // Frames, presents and fences.
    bool IsReadyToBeginFrame() const override;
    void BeginFrame() override;
    void EndFrame() override;
    void PresentBackBuffer() override { PresentFrame(nullptr); }
    void PresentFrame(RenderSurfaceBase* surface) override;
    void EndDynamicVBOFrame(uint64_t frameNumber) override;
    bool IsValidState() const override;
    bool HandleInvalidState() override;
    void FinishRendering() override;
    uint32_t InsertCPUFence() override;
    uint32_t GetNextCPUFence() override;
    void WaitOnCPUFence(uint32_t fence) override;
    void SetActiveContext(void* key) override;
    void RecreateResources() override;
    void FlushCommands() override;
    void* GetNativeGfxDevice() override;
    void SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name) override;
    void SetBufferName(GfxBuffer* buffer, const char* name) override;
    void SetGpuProgramName(GpuProgram* program, const char* name) override;
    void IssuePluginEvent(void (*callback)(int32_t eventId), int32_t eventId) override;

    // Compute: the buffers are named by the client's identifiers; programs borrow the device.
    ComputeProgram* CreateComputeProgram(const uint8_t* code, size_t size) override;
    void DestroyComputeProgram(ComputeProgram*& program) override;
    void ResolveComputeProgramResources(ComputeProgram* program, ComputeProgramResources& resources,
                                        bool resolved) override;
    void SetComputeUniform(ComputeProgram* program, const ComputeUniformDesc& uniform, size_t size,
                           const void* data) override;
    void SetComputeBufferData(ComputeBufferID buffer, const void* data, size_t size) override;
    void GetComputeBufferData(ComputeBufferID buffer, void* destination, size_t size) override;
    void CreateComputeConstantBuffers(int32_t count, const uint32_t* sizes, ComputeBufferID* buffers) override;
    void DestroyComputeConstantBuffers(int32_t count, ComputeBufferID* buffers) override;
    void UpdateComputeConstantBuffers(int32_t count, const ComputeBufferID* buffers, uint32_t dirty,
                                      const uint32_t* sizes, const uint8_t* data, const uint32_t* offsets,
                                      const int32_t* bindings) override;
    void UpdateComputeResources(const ComputeResourceBindings& bindings) override;
    void PrepareDispatch(ComputeProgram* program) override;
    void DispatchComputeProgram(ComputeProgram* program, uint32_t x, uint32_t y, uint32_t z) override;
    void SetRandomWriteTargetTexture(int32_t index, TextureID texture) override;
    void SetRandomWriteTargetBuffer(int32_t index, ComputeBufferID buffer) override;
    void ClearRandomWriteTargets() override;

    int32_t SetActiveDisplay(int32_t displayIndex) override;
    bool AsyncResourceUpload(AsyncUploadCommand& command, uint32_t rememberedCount, int32_t bufferSizeMB) override;

    // The pass-through operations the client keeps nothing of (GfxCommands.h).
#define KOLVI_CLIENT_FORWARDED_DECLARATION(name, id, kind, ...) \
    KOLVI_GFX_IF_FORWARDED(kind, void name(KOLVI_GFX_PARAMETERS(__VA_ARGS__)) override;)
    KOLVI_GFX_COMMANDS(KOLVI_CLIENT_FORWARDED_DECLARATION)
#undef KOLVI_CLIENT_FORWARDED_DECLARATION

    // Where the next command goes (the ring or the recording).
    GfxCommandWriter& GetWriter() { return m_Writer; }
    // Whether calls are recorded rather than forwarded.
    bool IsSerializing() const { return m_Serialize; }

protected:
    std::unique_ptr<DynamicVBO> CreateDynamicVBO() override;

private:
    class DeclarationCache;
    friend class ThreadedDynamicVBO;

    // Commands governed by the serialize flag.
    GfxCommandWriter* Serialized() { return m_Serialize ? &m_Writer : nullptr; }
    // Commands that a threaded client records, into a display list too, and an unthreaded one
    // forwards even while recording. While this thread owns the device they are forwarded, so
    // the worker never touches the device it gave up.
    GfxCommandWriter* Threaded() { return m_Threaded && m_Serialize ? &m_Writer : nullptr; }
    // Whether an operation the caller waits for goes to the render thread on the main ring (also
    // while a list is recorded); without a render thread, or while this thread owns the device,
    // the real device answers here.
    bool AnswersThroughTheRing() const { return m_Threaded && m_Serialize; }
    // Runs the call on the real device with the thread ownership taken.
    template <class Call>
    auto Borrow(Call&& call);
    template <class Call>
    auto Borrow(Call&& call) const
    {
        return const_cast<GfxDeviceClient*>(this)->Borrow(call);
    }
    // The command with its arguments when serializing, else the call on the real device.
    template <class... Parameters, class... Arguments>
    void SendOperation(GfxCommand command, bool published, void (GfxDevice::*operation)(Parameters...),
                       const Arguments&... arguments);
#define KOLVI_CLIENT_SEND_DECLARATION(name, id, kind, ...) \
    KOLVI_GFX_IF_PASS(kind, void Send##name(KOLVI_GFX_PARAMETERS(__VA_ARGS__));)
    KOLVI_GFX_COMMANDS(KOLVI_CLIENT_SEND_DECLARATION)
#undef KOLVI_CLIENT_SEND_DECLARATION
    void WaitForWorker();
    void MarkUnrecordable() { m_Unrecordable = m_RecordDepth > 0; }
    void WriteSurfaceCommand(GfxCommand command, RenderSurfaceBase* surface);
    void WriteObjectName(GfxCommand command, const void* object, const char* name);
    bool CreateSurfacePlatform(RenderSurfaceBase& surface, int32_t format, bool color);
    RenderTargetSet RealTargets(const RenderTargetSet& targets) const;
    void LinkToRealDevice();
    void MakePresetStates(GfxThreadableDevice& real);

    bool m_Threaded;
    bool m_Serialize;
    int32_t m_RecordDepth = 0;
    bool m_Unrecordable = false;
    // The lists the recording calls, its patches and what its shader bindings leave behind.
    std::vector<ThreadedDisplayList*> m_CalledLists;
    DisplayListPatches m_RecordingPatches;
    DisplayListShaderState m_RecordingShaderState;
    StreamBuffer m_MainRing;
    StreamBuffer m_Recording;
    GfxCommandWriter m_Writer{m_MainRing};
    std::unique_ptr<GfxDeviceWorker> m_Worker;
    GfxThreadableDevice* m_Real = nullptr;

    int32_t m_OwnershipDepth = 0;
    uint32_t m_FencesInserted = 0;
    uint32_t m_PresentsIssued = 0;
    bool m_PresentPending = false;

    int32_t m_ApiLevel = 0;
    int32_t m_DefaultRTFormat = 0;
    int32_t m_DefaultHDRRTFormat = 2;
    bool m_StageActive[6] = {};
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
    std::unique_ptr<ClientRenderSurface> m_BackBufferColorRecord;
    std::unique_ptr<ClientRenderSurface> m_BackBufferDepthRecord;

    // The common objects, made on the real device when the client is linked: the default blend
    // with each write mask, every depth state (write x 9 + function), the raster states without
    // bias by cull mode. Other descriptions go through the caches.
    std::vector<std::unique_ptr<ClientDeviceBlendState>> m_PresetBlendStates;
    std::vector<std::unique_ptr<ClientDeviceDepthState>> m_PresetDepthStates;
    std::vector<std::unique_ptr<ClientDeviceRasterState>> m_PresetRasterStates;
    GfxStateCache<GfxBlendState, ClientDeviceBlendState> m_BlendStates;
    GfxStateCache<GfxDepthState, ClientDeviceDepthState> m_DepthStates;
    GfxStateCache<GfxStencilState, ClientDeviceStencilState> m_StencilStates;
    GfxStateCache<GfxRasterState, ClientDeviceRasterState> m_RasterStates;
    std::unique_ptr<DeclarationCache> m_Declarations;

    // The block BeginBufferWrite hands out while serializing, and where it goes.
    std::vector<uint8_t> m_Staging;
    GfxBuffer* m_StagingBuffer = nullptr;
    uint32_t m_StagingOffset = 0;
};
