#pragma once
// The command ids of the threaded device: the client writes them, the worker reads them. One
// table serves both sides; the ids are fixed (a recording or a ring holds nothing else).
#include <cstdint>

#define KOLVI_GFX_COMMANDS(X) \
    X(InvalidateState, 10001) \
    X(SetStateWord, 10003) \
    X(Clear, 10004) \
    X(SetInvertCulling, 10005) \
    X(SetForceCullMode, 10006) \
    X(SetInvertProjectionMatrix, 10007) \
    X(BlendBarrier, 10008) \
    X(CreateBlendState, 10009) \
    X(CreateDepthState, 10010) \
    X(CreateStencilState, 10011) \
    X(CreateRasterState, 10012) \
    X(SetBlendState, 10013) \
    X(SetDepthState, 10014) \
    X(SetStencilState, 10015) \
    X(SetRasterState, 10016) \
    X(SetSRGBWrite, 10017) \
    X(SetWorldMatrix, 10018) \
    X(SetViewMatrix, 10019) \
    X(SetProjectionMatrix, 10020) \
    X(SetLODFadeParams, 10021) \
    X(SetNegativeScaleWinding, 10022) \
    X(SetViewport, 10023) \
    X(SetScissorRect, 10024) \
    X(DisableScissor, 10025) \
    X(SetTextures, 10026) \
    X(SetTextureParams, 10027) \
    X(CreateGpuProgram, 10030) \
    X(SetShadersMainThread, 10031) \
    X(RegisterConstantBuffer, 10033) \
    X(ReleaseSharedMeshData, 10044) \
    X(ReleaseSharedTextureData, 10045) \
    X(ReleaseSharedData, 10046) \
    X(CreateColorRenderSurfacePlatform, 10051) \
    X(CreateDepthRenderSurfacePlatform, 10052) \
    X(DestroyRenderSurfacePlatform, 10053) \
    X(DiscardContents, 10054) \
    X(SetRenderTargets, 10055) \
    X(ResolveColorSurface, 10056) \
    X(ResolveDepthIntoTexture, 10057) \
    X(RegisterNativeTexture, 10059) \
    X(UnregisterNativeTexture, 10060) \
    X(UploadTexture2D, 10061) \
    X(UploadTextureSubData2D, 10062) \
    X(UploadTextureCube, 10063) \
    X(UploadTexture3D, 10064) \
    X(DeleteTexture, 10065) \
    X(BeginFrame, 10068) \
    X(EndFrame, 10069) \
    X(PresentFrame, 10070) \
    X(FinishRendering, 10072) \
    X(InsertCPUFence, 10073) \
    X(CaptureScreenshot, 10081) \
    X(ReadbackImage, 10082) \
    X(GrabIntoRenderTexture, 10083) \
    X(ResetFrameStats, 10085) \
    X(BeginFrameStats, 10086) \
    X(EndFrameStats, 10087) \
    X(SaveStats, 10088) \
    X(RestoreStats, 10089) \
    X(SynchronizeStats, 10090) \
    X(SetGlobalDepthBias, 10091) \
    X(SetWireframe, 10093) \
    X(Shutdown, 10094) \
    X(CreateIndexBuffer, 10095) \
    X(CreateVertexBuffer, 10096) \
    X(DeleteBuffer, 10097) \
    X(UpdateBuffer, 10098) \
    X(EndBufferWrite, 10099) \
    X(GetVertexDeclaration, 10100) \
    X(DrawBuffers, 10101) \
    X(DynamicVBOChunk, 10102) \
    X(DynamicVBODraw, 10103) \
    X(EndDynamicVBOFrame, 10104) \
    X(CallDisplayList, 10105) \
    X(EndDisplayList, 10106) \
    X(AllocRenderSurface, 10113) \
    X(CopyRenderSurfaceDesc, 10114) \
    X(DeallocRenderSurface, 10115) \
    X(ReleaseThreadOwnership, 10116) \
    X(AcquireThreadOwnership, 10117) \
    X(IssuePluginEventCallback, 10128) \
    X(SetComputeBufferData, 10129) \
    X(GetComputeBufferData, 10130) \
    X(CopyComputeBufferCount, 10131) \
    X(SetRandomWriteTargetTexture, 10132) \
    X(SetRandomWriteTargetBuffer, 10133) \
    X(ClearRandomWriteTargets, 10134) \
    X(CreateComputeBuffer, 10140) \
    X(DestroyComputeBuffer, 10141) \
    X(DrawNullGeometry, 10146) \
    X(DrawNullGeometryIndirect, 10147) \
    X(DestroyGpuProgram, 10149) \
    X(SetStereoTarget, 10150) \
    X(VRHookA, 10151) \
    X(VRHookB, 10152) \
    X(VRHookC, 10153) \
    X(SetTextureName, 10156) \
    X(SetRenderSurfaceName, 10157) \
    X(SetBufferName, 10158) \
    X(SetGpuProgramName, 10159) \
    X(SetActiveDisplay, 10160) \
    X(SetAsyncUploadParams, 10161)

enum GfxCommand : uint32_t
{
#define KOLVI_GFX_COMMAND_ENUM(name, id) kGfxCmd##name = id,
    KOLVI_GFX_COMMANDS(KOLVI_GFX_COMMAND_ENUM)
#undef KOLVI_GFX_COMMAND_ENUM
};

// The first and one past the last id the stream format has; ids inside the range that no writer
// uses are reported as not handled.
constexpr uint32_t kGfxCommandFirst = 10001;
constexpr uint32_t kGfxCommandEnd = 10164;
