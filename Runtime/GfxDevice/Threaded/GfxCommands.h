#pragma once
// The device operations that cross to the render thread, with their fixed command ids: the
// client writes them, the worker reads them, the recording device records them. One table
// serves every side; the ids are fixed (a recording or a ring holds nothing else).
//
// X(name, id, kind, ...). The kind says how the command is written and replayed:
//   Pass           the operation's parameters cross as they are (the types follow) and the
//                  worker makes the same call; the client's method, the worker's replay and the
//                  recording device's record are all expanded from this entry.
//   PassPublished  the same, made visible to the render thread at once.
//   Kept           the same, but the client also keeps what callers read back, so its method
//                  is written by hand around the expanded sending (Send<name>).
//   Own            a record of its own (payloads, proxies, arrays), written by hand on both
//                  sides; the operation it carries follows when its name differs.
//   Sync           the caller waits for the worker's answer; the operation follows likewise.
//   Stream         framing of the stream itself, no device operation.
// A Pass parameter crosses as one piece: a bool as a 32-bit word, a pointer or an 8-byte
// integer 8-aligned, anything else as its bytes. Client proxies become the real device's
// objects on the way (GfxRealArgument).
#include <cstdint>

#define KOLVI_GFX_COMMANDS(X) \
    X(InvalidateState, 10001, Kept) \
    X(SetStateWord, 10003, Own, SetDeviceParameter) \
    X(Clear, 10004, Own) \
    X(SetInvertCulling, 10005, Kept, bool) \
    X(SetForceCullMode, 10006, Kept, int32_t) \
    X(SetInvertProjectionMatrix, 10007, Kept, bool) \
    X(BlendBarrier, 10008, Pass) \
    X(CreateBlendState, 10009, Own) \
    X(CreateDepthState, 10010, Own) \
    X(CreateStencilState, 10011, Own) \
    X(CreateRasterState, 10012, Own) \
    X(SetBlendState, 10013, Kept, const DeviceBlendState*) \
    X(SetDepthState, 10014, Kept, const DeviceDepthState*) \
    X(SetStencilState, 10015, Kept, const DeviceStencilState*, int32_t) \
    X(SetRasterState, 10016, Own) \
    X(SetSRGBWrite, 10017, Kept, bool) \
    X(SetWorldMatrix, 10018, Kept, const Matrix4x4f&) \
    X(SetViewMatrix, 10019, Kept, const Matrix4x4f&) \
    X(SetProjectionMatrix, 10020, Kept, const Matrix4x4f&) \
    X(SetLODFadeParams, 10021, Kept, float) \
    X(SetNegativeScaleWinding, 10022, Kept, bool) \
    X(SetViewport, 10023, Kept, const GfxRect&) \
    X(SetScissorRect, 10024, Kept, const GfxRect&) \
    X(DisableScissor, 10025, Kept) \
    X(SetTextures, 10026, Own) \
    X(SetTextureParams, 10027, Own) \
    X(CreateGpuProgram, 10030, Sync, CreateGlslGpuProgram) \
    X(SetShadersMainThread, 10031, Own, SetShadersThreadable) \
    X(RegisterConstantBuffer, 10033, Pass, int32_t, int32_t) \
    X(ReleaseSharedMeshData, 10044, Own) \
    X(ReleaseSharedTextureData, 10045, Own) \
    X(ReleaseSharedData, 10046, Own) \
    X(CreateColorRenderSurfacePlatform, 10051, Own) \
    X(CreateDepthRenderSurfacePlatform, 10052, Own) \
    X(DestroyRenderSurfacePlatform, 10053, Own) \
    X(DiscardContents, 10054, Own) \
    X(SetRenderTargets, 10055, Own) \
    X(ResolveColorSurface, 10056, Pass, RenderSurfaceBase*, RenderSurfaceBase*) \
    X(ResolveDepthIntoTexture, 10057, Own) \
    X(RegisterNativeTexture, 10059, Own) \
    X(UnregisterNativeTexture, 10060, PassPublished, TextureID) \
    X(UploadTexture2D, 10061, Own) \
    X(UploadTextureSubData2D, 10062, Own) \
    X(UploadTextureCube, 10063, Own) \
    X(UploadTexture3D, 10064, Own) \
    X(DeleteTexture, 10065, Pass, TextureID) \
    X(BeginFrame, 10068, Own) \
    X(EndFrame, 10069, Kept) \
    X(PresentFrame, 10070, Own) \
    X(FinishRendering, 10072, Sync) \
    X(InsertCPUFence, 10073, Own) \
    X(CaptureScreenshot, 10081, Sync) \
    X(ReadbackImage, 10082, Sync) \
    X(GrabIntoRenderTexture, 10083, Own) \
    X(ResetFrameStats, 10085, Kept) \
    X(BeginFrameStats, 10086, Kept) \
    X(EndFrameStats, 10087, Kept) \
    X(SaveStats, 10088, Kept) \
    X(RestoreStats, 10089, Kept) \
    X(SynchronizeStats, 10090, Own) \
    X(SetGlobalDepthBias, 10091, Kept, float, float) \
    X(SetWireframe, 10093, Kept, bool) \
    X(Shutdown, 10094, Stream) \
    X(CreateIndexBuffer, 10095, Own) \
    X(CreateVertexBuffer, 10096, Own) \
    X(DeleteBuffer, 10097, Own) \
    X(UpdateBuffer, 10098, Own) \
    X(EndBufferWrite, 10099, Own) \
    X(GetVertexDeclaration, 10100, Own) \
    X(DrawBuffers, 10101, Own) \
    X(DynamicVBOChunk, 10102, Stream) \
    X(DynamicVBODraw, 10103, Stream) \
    X(EndDynamicVBOFrame, 10104, Own) \
    X(CallDisplayList, 10105, Stream) \
    X(EndDisplayList, 10106, Stream) \
    X(AllocRenderSurface, 10113, Own) \
    X(CopyRenderSurfaceDesc, 10114, Own) \
    X(DeallocRenderSurface, 10115, Own) \
    X(ReleaseThreadOwnership, 10116, Sync) \
    X(AcquireThreadOwnership, 10117, Sync) \
    X(IssuePluginEventCallback, 10128, Own, IssuePluginEvent) \
    X(SetComputeBufferData, 10129, Own) \
    X(GetComputeBufferData, 10130, Sync) \
    X(CopyComputeBufferCount, 10131, Pass, ComputeBufferID, ComputeBufferID, uint32_t) \
    X(SetRandomWriteTargetTexture, 10132, Kept, int32_t, TextureID) \
    X(SetRandomWriteTargetBuffer, 10133, Kept, int32_t, ComputeBufferID) \
    X(ClearRandomWriteTargets, 10134, Kept) \
    X(CreateComputeBuffer, 10140, Pass, ComputeBufferID, size_t, size_t, uint32_t) \
    X(DestroyComputeBuffer, 10141, Pass, ComputeBufferID) \
    X(DrawNullGeometry, 10146, Pass, GfxPrimitiveType, int32_t, int32_t) \
    X(DrawNullGeometryIndirect, 10147, Pass, GfxPrimitiveType, ComputeBufferID, uint32_t) \
    X(DestroyGpuProgram, 10149, Own) \
    X(SetStereoTarget, 10150, Pass, int32_t) \
    X(VRHookA, 10151, Pass, int32_t) \
    X(VRHookB, 10152, Pass, int32_t) \
    X(VRHookC, 10153, Pass, int32_t) \
    X(SetTextureName, 10156, Own) \
    X(SetRenderSurfaceName, 10157, Own) \
    X(SetBufferName, 10158, Own) \
    X(SetGpuProgramName, 10159, Own) \
    X(SetActiveDisplay, 10160, Own) \
    X(SetAsyncUploadParams, 10161, PassPublished, int32_t, int32_t)

// The device operations that never become a command of their own: they answer on the calling
// thread, from state the calling device keeps, by building on other operations, or by borrowing
// the real device while the caller waits.
#define KOLVI_GFX_SYNCHRONOUS_OPERATIONS(X) \
    X(Initialize) X(BeforePluginCallback) X(AfterPluginCallback) X(GetApiLevel) X(SetStencilRefBits) \
    X(GetSRGBWrite) X(GetWireframe) X(GetViewport) X(IsScissorEnabled) X(GetScissorRect) \
    X(SetWorldMatrixAndType) X(GetWorldViewMatrix) X(GetWorldMatrix) X(GetViewMatrix) X(GetProjectionMatrix) \
    X(GetDeviceProjectionMatrix) X(CopyBuiltinParameters) X(CreateGpuProgram) X(IsThreadable) \
    X(SetShaderPropertiesCopied) X(SetShaderPropertiesShared) X(IsShaderActive) X(BeforeDrawCall) \
    X(BeginBufferWrite) X(ScheduleGeometryJobs) X(ScheduleDynamicVBOGeometryJobs) X(SyncGeometryJob) \
    X(EndGeometryJobFrame) X(CreateGPUSkinPoseBuffer) X(DeleteGPUSkinPoseBuffer) X(UpdateSkinPoseBuffer) \
    X(SkinOnGPU) X(BeginDynamicBatching) X(DynamicBatchMesh) X(EndDynamicBatching) X(AddBatchStats) \
    X(AddDrawCallStats) X(IncrementStatsCounter) X(CreateRenderColorSurface) X(CreateRenderDepthSurface) \
    X(DestroyRenderSurface) X(GetBackBufferColorSurface) X(GetBackBufferDepthSurface) \
    X(SetBackBufferColorDepthSurface) X(GetRenderSurfaceStructSize) X(IsRenderTargetConfigValid) \
    X(UpdateRenderSurfaceFlags) X(GetActiveRenderColorSurface) X(GetActiveRenderDepthSurface) \
    X(GetActiveRenderTargetCount) X(GetCurrentTargetWidth) X(GetCurrentTargetHeight) \
    X(ResetActiveTargetsContentState) X(ResetTargetContentState) X(GetDefaultRTFormat) X(GetDefaultHDRRTFormat) \
    X(CreateTextureID) X(FreeTextureID) X(GetNativeTexturePointer) X(CreateSparseTexture) \
    X(UploadSparseTextureTile) X(IsReadyToBeginFrame) X(PresentBackBuffer) X(IsValidState) \
    X(HandleInvalidState) X(NotifyRealDevice) X(GetNextCPUFence) X(WaitOnCPUFence) X(SetActiveContext) \
    X(RecreateResources) X(FlushCommands) X(ReservedHook) X(GetNativeGfxDevice) X(ExecuteAsync) \
    X(ImmediateBegin) X(ImmediateVertex) X(ImmediateNormal) X(ImmediateColor) X(ImmediateTexCoordAll) \
    X(ImmediateTexCoord) X(ImmediateEnd) X(ImmediateShape) X(CreateComputeBufferID) X(FreeComputeBufferID) \
    X(CreateComputeProgram) X(DestroyComputeProgram) X(ResolveComputeProgramResources) X(SetComputeUniform) \
    X(CreateComputeConstantBuffers) X(DestroyComputeConstantBuffers) X(UpdateComputeConstantBuffers) \
    X(UpdateComputeResources) X(PrepareDispatch) X(DispatchComputeProgram) X(HasActiveRandomWriteTarget) \
    X(ReservedQueryA) X(ReservedQueryB) X(ReservedQueryC) X(AsyncResourceUpload) X(CreateDynamicVBO) \
    X(OnCreatedByClient)

enum GfxCommand : uint32_t
{
#define KOLVI_GFX_COMMAND_ENUM(name, id, ...) kGfxCmd##name = id,
    KOLVI_GFX_COMMANDS(KOLVI_GFX_COMMAND_ENUM)
#undef KOLVI_GFX_COMMAND_ENUM
};

// The first and one past the last id the stream format has; ids inside the range that no writer
// uses are reported as not handled.
constexpr uint32_t kGfxCommandFirst = 10001;
constexpr uint32_t kGfxCommandEnd = 10164;

// Expansion helpers. KOLVI_GFX_IF_<kind>(...) keeps its arguments for the kinds it names.
#define KOLVI_GFX_IF_PASS_Pass(...) __VA_ARGS__
#define KOLVI_GFX_IF_PASS_PassPublished(...) __VA_ARGS__
#define KOLVI_GFX_IF_PASS_Kept(...) __VA_ARGS__
#define KOLVI_GFX_IF_PASS_Own(...)
#define KOLVI_GFX_IF_PASS_Sync(...)
#define KOLVI_GFX_IF_PASS_Stream(...)
#define KOLVI_GFX_IF_FORWARDED_Pass(...) __VA_ARGS__
#define KOLVI_GFX_IF_FORWARDED_PassPublished(...) __VA_ARGS__
#define KOLVI_GFX_IF_FORWARDED_Kept(...)
#define KOLVI_GFX_IF_FORWARDED_Own(...)
#define KOLVI_GFX_IF_FORWARDED_Sync(...)
#define KOLVI_GFX_IF_FORWARDED_Stream(...)
// Every operation the ring carries as its parameters (Pass, PassPublished, Kept).
#define KOLVI_GFX_IF_PASS(kind, ...) KOLVI_GFX_IF_PASS_##kind(__VA_ARGS__)
// Those whose client method is expanded too (Pass, PassPublished).
#define KOLVI_GFX_IF_FORWARDED(kind, ...) KOLVI_GFX_IF_FORWARDED_##kind(__VA_ARGS__)
#define KOLVI_GFX_PUBLISHED_Pass false
#define KOLVI_GFX_PUBLISHED_PassPublished true
#define KOLVI_GFX_PUBLISHED_Kept false
#define KOLVI_GFX_PUBLISHED(kind) KOLVI_GFX_PUBLISHED_##kind

// Named parameters and the matching arguments for a list of up to four parameter types.
#define KOLVI_GFX_CAT_(a, b) a##b
#define KOLVI_GFX_CAT(a, b) KOLVI_GFX_CAT_(a, b)
#define KOLVI_GFX_COUNT_(zero, a, b, c, d, count, ...) count
#define KOLVI_GFX_COUNT(...) KOLVI_GFX_COUNT_(0 __VA_OPT__(, ) __VA_ARGS__, 4, 3, 2, 1, 0)
#define KOLVI_GFX_PARAMETERS_0()
#define KOLVI_GFX_PARAMETERS_1(a) a p0
#define KOLVI_GFX_PARAMETERS_2(a, b) a p0, b p1
#define KOLVI_GFX_PARAMETERS_3(a, b, c) a p0, b p1, c p2
#define KOLVI_GFX_PARAMETERS_4(a, b, c, d) a p0, b p1, c p2, d p3
#define KOLVI_GFX_ARGUMENTS_0
#define KOLVI_GFX_ARGUMENTS_1 p0
#define KOLVI_GFX_ARGUMENTS_2 p0, p1
#define KOLVI_GFX_ARGUMENTS_3 p0, p1, p2
#define KOLVI_GFX_ARGUMENTS_4 p0, p1, p2, p3
#define KOLVI_GFX_PARAMETERS(...) KOLVI_GFX_CAT(KOLVI_GFX_PARAMETERS_, KOLVI_GFX_COUNT(__VA_ARGS__))(__VA_ARGS__)
#define KOLVI_GFX_ARGUMENTS(...) KOLVI_GFX_CAT(KOLVI_GFX_ARGUMENTS_, KOLVI_GFX_COUNT(__VA_ARGS__))
