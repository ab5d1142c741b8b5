#pragma once
// The rendering device interface and its API-independent base. Every caller reaches the one
// device of the process through GetGfxDevice (GfxDeviceSetup.h) and never calls the graphics
// API itself. The base class keeps the state every device shares (built-in shader values,
// statistics, matrices, buffer lists, the immediate-mode record, geometry jobs, the dynamic
// batch) and gives working default bodies; a device replaces what its API does differently.
#include <atomic>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "Runtime/GfxDevice/DynamicBatching.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDeviceCompute.h"
#include "Runtime/GfxDevice/GeometryJobs.h"
#include "Runtime/GfxDevice/GfxDeviceStates.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/ImageReference.h"
#include "Runtime/GfxDevice/ImmediateMode.h"

// The renderer kinds a device reports. Code that depends on the API branches on this value.
enum GfxDeviceRenderer : int32_t
{
    kGfxRendererNull = 4,
    kGfxRendererOpenGLES20 = 8,
    kGfxRendererOpenGLES3x = 11,
    kGfxRendererMetal = 16,
    kGfxRendererOpenGLCore = 17,
};

// One group of drawing counters, added to by the draw and batch bookkeeping.
struct GfxDrawStatsGroup
{
    int32_t calls = 0;
    int32_t objects = 0;
    int32_t primitives = 0;
    int32_t vertices = 0;
};

// The per-frame drawing statistics of a device. ResetFrameStats zeroes the counters; the
// screen parameters stay. The present step copies them into the shell's frame record.
struct GfxDeviceStats
{
    // Counters, zeroed every frame.
    int32_t apiDrawCalls = 0;  // every draw submitted to the API
    int32_t batches = 0;       // the first range of every draw
    int32_t primitives = 0;
    int32_t triangles = 0;
    int32_t vertices = 0;
    GfxDrawStatsGroup drawCalls;    // AddDrawCallStats
    GfxDrawStatsGroup staticBatches;  // AddBatchStats
    int32_t setPassCalls = 0;       // IncrementStatsCounter
    int32_t shadowCasters = 0;
    int32_t renderTargetChanges = 0;
    int32_t vertexBufferUploads = 0;
    int32_t indexBufferUploads = 0;
    // Meshes and vertices skinned on the GPU.
    int32_t gpuSkinnedMeshes = 0;
    int32_t gpuSkinnedVertices = 0;
    int32_t usedTextureCount = 0;
    uint64_t usedTextureBytes = 0;
    int32_t renderTextureCount = 0;
    int32_t renderTextureBytes = 0;

    // Screen parameters: the back buffer's size and bytes per pixel.
    int32_t screenWidth = 64;
    int32_t screenHeight = 64;
    int32_t colorBytes = 4;
    int32_t depthBytes = 4;
    int32_t stencilBytes = 4;
    int32_t samples = 0;
    int32_t screenBytes = 64 * 64 * (4 + 4 + 4);

    // Machine time spent in dynamic batching, in seconds.
    double dynamicBatchingTime = 0.0;

    // Frame timing: the start of the frame being counted, the accumulated frame time.
    double frameStartTime = 0.0;
    float frameTime = 0.0f;
    bool insideFrame = false;

    // A negative byte or sample count keeps the previous value.
    void SetScreenParams(int32_t width, int32_t height, int32_t colorBytesPerPixel, int32_t depthBytesPerPixel,
                         int32_t stencilBytesPerPixel, int32_t sampleCount);
    void ResetCounters();
    // Copies the counters, times and in-frame flag (not the screen parameters) from another record.
    void CopyCountersFrom(const GfxDeviceStats& other);
};

// A rectangle of whole pixels: x, y, width, height.
struct GfxRect
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const GfxRect&) const = default;
};

// The rectangle between bottom-left and top-left origin in a target of the height, clamped at 0.
GfxRect FlipRectY(const GfxRect& rect, int32_t targetHeight);

// The size of one tile of a sparse texture.
struct SparseTextureTileSize
{
    int32_t width = 1;
    int32_t height = 1;
};

enum GfxClearFlags : uint32_t
{
    kGfxClearColor = 1u << 0,
    kGfxClearDepth = 1u << 1,
    kGfxClearStencil = 1u << 2,
    kGfxClearAll = kGfxClearColor | kGfxClearDepth | kGfxClearStencil,
};

// Data shared between a mesh or texture and the device that consumes it: the last reference
// dropped frees it.
class GfxSharedData
{
public:
    GfxSharedData() = default;
    GfxSharedData(const GfxSharedData&) = delete;
    GfxSharedData& operator=(const GfxSharedData&) = delete;
    void AddRef() { m_References.fetch_add(1, std::memory_order_relaxed); }
    // True when this was the last reference.
    bool Release() { return m_References.fetch_sub(1, std::memory_order_acq_rel) == 1; }
    int32_t GetReferenceCount() const { return m_References.load(std::memory_order_relaxed); }

protected:
    virtual ~GfxSharedData() = default;
    friend class GfxDevice;

private:
    std::atomic<int32_t> m_References{1};
};

// Upload flag bit 1: the GPU texture is created anew instead of its existing storage updated.
constexpr uint32_t kGfxUploadCreate = 1u << 1;

struct JobFence;
struct AsyncUploadCommand;
struct VertexChannelsLayout;
class GpuProgram;
class GpuProgramParameters;
struct GpuProgramOutput;
class ShaderPropertyValues;

class GfxDevice
{
public:
    explicit GfxDevice(GfxDeviceRenderer renderer);
    virtual ~GfxDevice();
    GfxDevice(const GfxDevice&) = delete;
    GfxDevice& operator=(const GfxDevice&) = delete;

    // Brings the device up (context, back buffer, capabilities record). False leaves a device
    // that may only be destroyed. Called once, by InitializeGfxDevice.
    virtual bool Initialize() = 0;

    GfxDeviceRenderer GetRenderer() const { return m_Renderer; }
    // Distinct for every device made in the process, so caches of a device's objects can tell a
    // new device from one that died at the same address.
    uint64_t GetCreationSerial() const { return m_CreationSerial; }
    // Set by BeginFrame, cleared by EndFrame; nothing else changes it.
    bool IsInsideFrame() const { return m_InsideFrame; }

    // State.
    // Forgets every cached API state so that the next setters apply it again. The base turns
    // the invert-culling flag off, the forced cull mode to none and resets the immediate vertex.
    virtual void InvalidateState();
    // Brackets foreign rendering code (plugin callbacks); both invalidate the state.
    virtual void BeforePluginCallback();
    virtual void AfterPluginCallback();
    virtual int32_t GetApiLevel() const { return 0; }
    virtual void SetDeviceParameter(int32_t value) { m_DeviceParameter = value; }
    // Flips the projection's Y: the x of "_ProjectionParams" becomes -1 (1 when off) and the
    // built-in projection's elements 5 and 13 are negated, once per change.
    virtual void SetInvertProjectionMatrix(bool invert);
    bool GetInvertProjectionMatrix() const { return m_InvertProjectionMatrix; }
    virtual void SetStencilRefBits(int32_t bits) { m_StencilRefBits = bits; }
    int32_t GetStencilRefBits() const { return m_StencilRefBits; }
    // Whether colour writes are converted to sRGB.
    virtual void SetSRGBWrite(bool enable) = 0;
    virtual bool GetSRGBWrite() const = 0;
    // The global front-face flip; the front face is flipped when it differs from the per-object
    // flag (SetNegativeScaleWinding).
    virtual void SetInvertCulling(bool invert) = 0;
    bool GetInvertCulling() const { return m_InvertCulling; }
    bool IsFrontFaceFlipped() const { return m_InvertCulling != m_NegativeScaleWinding; }
    // -1 for none. A change applies at once: the last requested raster state is set again.
    virtual void SetForceCullMode(int32_t cullMode) = 0;
    int32_t GetForceCullMode() const { return m_ForceCullMode; }
    // The integer culling state beside the forced cull mode, which the quad clear sets to 0 for
    // its draw and puts back. Only stored: the devices of this platform do not read it.
    void SetUserBackfaceMode(int32_t mode) { m_UserBackfaceMode = mode; }
    int32_t GetUserBackfaceMode() const { return m_UserBackfaceMode; }
    // Added to every raster state set afterwards.
    virtual void SetGlobalDepthBias(float bias, float slopeBias);

    // Render state objects: equal descriptions give the same object, kept until the device goes.
    virtual const DeviceBlendState* CreateBlendState(const GfxBlendState& state) = 0;
    virtual const DeviceDepthState* CreateDepthState(const GfxDepthState& state) = 0;
    virtual const DeviceStencilState* CreateStencilState(const GfxStencilState& state) = 0;
    virtual const DeviceRasterState* CreateRasterState(const GfxRasterState& state) = 0;
    // Only objects the device's own Create operations gave may be set.
    virtual void SetBlendState(const DeviceBlendState* state) = 0;
    virtual void SetDepthState(const DeviceDepthState* state) = 0;
    virtual void SetStencilState(const DeviceStencilState* state, int32_t stencilRef) = 0;
    // Null sets the last requested state again. The state made current is the requested one
    // with the global depth bias and the forced cull mode (ApplyRasterOverrides); the requested
    // state is kept, so a later change of the override or of the bias starts from it and never
    // adds the bias twice.
    virtual void SetRasterState(const DeviceRasterState* state) = 0;
    const DeviceBlendState* GetCurrentBlendState() const { return m_CurrentBlendState; }
    const DeviceDepthState* GetCurrentDepthState() const { return m_CurrentDepthState; }
    const DeviceStencilState* GetCurrentStencilState() const { return m_CurrentStencilState; }
    int32_t GetCurrentStencilRef() const { return m_CurrentStencilRef; }
    const DeviceRasterState* GetCurrentRasterState() const { return m_CurrentRasterState; }
    const DeviceRasterState* GetRequestedRasterState() const { return m_RequestedRasterState; }
    float GetGlobalDepthBias() const { return m_GlobalDepthBias; }
    float GetGlobalSlopeDepthBias() const { return m_GlobalSlopeDepthBias; }

    // Clears the active targets: colour (rgba), depth and stencil as the flags ask.
    virtual void Clear(uint32_t clearFlags, const float color[4], float depth, int32_t stencil) = 0;
    // Devices with non-coherent advanced blending insert a blend barrier.
    virtual void BlendBarrier() {}
    // Wireframe drawing; the OpenGL ES device ignores it.
    virtual void SetWireframe(bool wireframe) = 0;
    virtual bool GetWireframe() const = 0;

    // Viewport and scissor, in pixels of the active target.
    virtual void SetViewport(const GfxRect& rect) = 0;
    virtual GfxRect GetViewport() const = 0;
    // Enables scissoring.
    virtual void SetScissorRect(const GfxRect& rect) = 0;
    virtual void DisableScissor() = 0;
    virtual bool IsScissorEnabled() const = 0;
    virtual GfxRect GetScissorRect() const = 0;

    // Matrices. Setting the view or the projection also writes the built-in view, projection
    // (the device-adjusted one) and view-projection matrices.
    // SetWorldMatrix, then the per-object winding flip from bit 2 of the transform type.
    virtual void SetWorldMatrixAndType(const Matrix4x4f& matrix, uint32_t transformType);
    virtual void SetWorldMatrix(const Matrix4x4f& matrix) = 0;
    virtual void SetViewMatrix(const Matrix4x4f& matrix) = 0;
    virtual void SetProjectionMatrix(const Matrix4x4f& matrix) = 0;
    // View x world, computed again only after the world or the view changed.
    virtual const Matrix4x4f& GetWorldViewMatrix() const = 0;
    virtual const Matrix4x4f& GetWorldMatrix() const = 0;
    virtual const Matrix4x4f& GetViewMatrix() const = 0;
    // As passed to SetProjectionMatrix.
    virtual const Matrix4x4f& GetProjectionMatrix() const = 0;
    virtual const Matrix4x4f& GetDeviceProjectionMatrix() const = 0;
    // Unchanged with the OpenGL depth range; otherwise row 1 negated when inverting Y and clip
    // depth mapped from -1..1 to 0..1.
    static void CalculateDeviceProjectionMatrix(Matrix4x4f& matrix, bool usesOpenGLDepthRange, bool invertY);
    // "kolvi_LODFade" becomes (fade, min(floor(16 fade), 15) / 16, 0, 0).
    virtual void SetLODFadeParams(float fade);
    virtual void SetNegativeScaleWinding(bool flip) = 0;
    bool GetNegativeScaleWinding() const { return m_NegativeScaleWinding; }

    BuiltinValuesBlock& GetBuiltinValues() { return m_BuiltinValues; }
    const BuiltinValuesBlock& GetBuiltinValues() const { return m_BuiltinValues; }
    virtual void CopyBuiltinParameters(const GfxDevice& other) { m_BuiltinValues = other.m_BuiltinValues; }

    // Programs.
    virtual GpuProgram* CreateGpuProgram(int32_t programType, const char* source, GpuProgramOutput& output);
    // The device's GLSL program of a type its API level builds; null without GLSL programs.
    virtual GpuProgram* CreateGlslGpuProgram(int32_t, const char*, GpuProgramOutput&) { return nullptr; }
    // Destroys the program; null does nothing.
    virtual void DestroyGpuProgram(GpuProgram* program);
    // Threadable devices take a pass's programs with the values the caller prepared, through
    // SetShadersThreadable (arrays indexed by shader stage, six entries); on the others each
    // program applies its values itself (GpuProgram::ApplyGpuProgram).
    // True for the GfxThreadableDevice kind.
    virtual bool IsThreadable() const { return false; }
    // Writes the sheet's values into the bound programs' parameters. Shared: the sheet outlives
    // the call, so a device may keep it instead of a copy.
    virtual void SetShaderPropertiesCopied(const ShaderPropertyValues& sheet) = 0;
    virtual void SetShaderPropertiesShared(const ShaderPropertyValues& sheet) { SetShaderPropertiesCopied(sheet); }
    // Binds each texture to its unit for the stage.
    virtual void SetTextures(int32_t shaderStage, int32_t count, const struct GfxTextureBinding* bindings) = 0;

    // Whether a program is bound for the stage (4 and 5 are the tessellation stages).
    virtual bool IsShaderActive(int32_t stage) const = 0;
    // Constant buffers by (name, size); the OpenGL ES device makes one per pair, once.
    virtual void RegisterConstantBuffer(int32_t, int32_t) {}
    // Applies pending matrices, built-in values and program state; every draw calls it first.
    virtual void BeforeDrawCall() = 0;

    // Buffers. The base has no buffers: creation gives null and writes do nothing.
    virtual VertexBuffer* CreateVertexBuffer() { return nullptr; }
    virtual IndexBuffer* CreateIndexBuffer() { return nullptr; }
    // (Re)allocates the buffer's storage and copies the data when given.
    virtual void UpdateBuffer(GfxBuffer* buffer, GfxBufferUsage usage, int32_t mode, uint32_t size, const void* data);
    // Null means the write cannot start; the caller skips its draw.
    virtual void* BeginBufferWrite(GfxBuffer*, uint32_t offset, uint32_t size);
    virtual void EndBufferWrite(GfxBuffer*, uint32_t bytesWritten);
    // Null does nothing.
    virtual void DeleteBuffer(GfxBuffer*) {}
    virtual void DrawBuffers(GfxBuffer* indexBuffer, const VertexStream* streams, int32_t streamCount,
                             const DrawBuffersRange* ranges, int32_t rangeCount, const VertexDeclaration* declaration,
                             const ChannelAssignments& channels);
    // Null in the base; a device answers from its VertexDeclarationCache, so equal layouts give
    // the same declaration.
    virtual VertexDeclaration* GetVertexDeclaration(const VertexChannelsLayout&) { return nullptr; }
    // A vertex buffer of 8-byte vertices for channels a mesh lacks (kind 0: 0xFFFFFFFF, 0; kind 1:
    // 0x00FF0000, 0x000000FF), at least max(vertexCount, 1) vertices, grown to powers of two.
    VertexBuffer* GetDefaultVertexBuffer(int32_t kind, uint32_t vertexCount, uint32_t& stride);
    // Links the buffer at the front of the device's list of its kind; unlinks it.
    void RegisterBuffer(GfxBuffer& buffer);
    static void UnregisterBuffer(GfxBuffer& buffer);
    size_t CountRegisteredBuffers(GfxBufferKind kind) const;

    // The dynamic vertex buffer, created on first use.
    DynamicVBO* GetDynamicVBO();
    // Destroys the dynamic vertex buffer; the next GetDynamicVBO makes a new one.
    void ReleaseDynamicVBO();

    // Geometry jobs.
    GeometryJobHandle AllocateGeometryJob() { return m_GeometryJobs.handles.Allocate(); }
    virtual void ScheduleGeometryJobs(GeometryJobFunction function, const GeometryJobDesc* jobs, int32_t count);
    // All jobs share one chunk of the dynamic buffer, given back in chunk.
    virtual void ScheduleDynamicVBOGeometryJobs(GeometryJobFunction function, const GeometryJobDesc* jobs,
                                                int32_t count, GfxPrimitiveType topology, DynamicVBOChunkHandle& chunk);
    // Waits for the job and unmaps its buffers (or closes the shared chunk); a handle that is
    // not current is ignored.
    virtual void SyncGeometryJob(GeometryJobHandle handle);
    // Synchronises every job of the frame and frees every handle.
    virtual void EndGeometryJobFrame();

    // Shared data handed to the device: each drops one reference, the last frees it.
    virtual void ReleaseSharedMeshData(GfxSharedData* data) { ReleaseShared(data); }
    virtual void ReleaseSharedTextureData(GfxSharedData* data) { ReleaseShared(data); }
    virtual void ReleaseSharedData(GfxSharedData* data) { ReleaseShared(data); }

    // GPU skinning. The base skins nothing: no pose buffer is made, so callers skin on the CPU.
    virtual GPUSkinPoseBuffer* CreateGPUSkinPoseBuffer() { return nullptr; }
    virtual void DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* pose) { delete pose; }
    virtual void UpdateSkinPoseBuffer(GPUSkinPoseBuffer*, const Matrix4x4f*, int32_t) {}
    virtual void SkinOnGPU(const GPUSkinningInfo&) {}

    // Dynamic batching: meshes merged into one chunk of the dynamic buffer and drawn once. A layout
    // without positions, or a stride other than its mask's batch stride, batches nothing.
    virtual void BeginDynamicBatching(const ChannelAssignments& channels, uint32_t channelMask, uint32_t stride,
                                      const VertexDeclaration* declaration, uint32_t vertexCount,
                                      uint32_t indexCount, GfxPrimitiveType topology);
    // vertexData holds vertices of the batch's layout; firstVertex is the sub-mesh's first vertex.
    virtual void DynamicBatchMesh(const Matrix4x4f& matrix, const uint8_t* vertexData, uint32_t firstVertex,
                                  uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount, uint32_t flags);
    virtual void EndDynamicBatching(uint32_t transformType);
    const DynamicBatchState& GetDynamicBatchState() const { return m_DynamicBatch; }

    // Statistics.
    virtual void AddBatchStats(int32_t primitives, int32_t vertices, int32_t objects);
    virtual void AddDrawCallStats(int32_t primitives, int32_t vertices, int32_t objects);
    virtual void IncrementStatsCounter() { ++m_Stats.setPassCalls; }
    void AddShadowCasterStats(int32_t count) { m_Stats.shadowCasters += count; }
    virtual void ResetFrameStats();
    virtual void BeginFrameStats();
    virtual void EndFrameStats();
    virtual void SaveStats() { m_SavedStats.CopyCountersFrom(m_Stats); }
    virtual void RestoreStats() { m_Stats.CopyCountersFrom(m_SavedStats); }
    virtual void SynchronizeStats() {}
    const GfxDeviceStats& GetFrameStats() const { return m_Stats; }
    GfxDeviceStats& GetFrameStatsForUpdate() { return m_Stats; }

    // Render surfaces.
    virtual RenderSurfaceBase* CreateRenderColorSurface(TextureID texture, int32_t width, int32_t height,
                                                        int32_t samples, int32_t depth, int32_t dimension,
                                                        int32_t colorFormat, uint32_t flags);
    virtual RenderSurfaceBase* CreateRenderDepthSurface(TextureID texture, int32_t width, int32_t height,
                                                        int32_t samples, int32_t dimension, int32_t depthFormat,
                                                        uint32_t flags);
    // Destroys the surface and clears the reference; null and back-buffer records are left alone.
    virtual void DestroyRenderSurface(RenderSurfaceBase*& surface);
    virtual RenderSurfaceBase* GetBackBufferColorSurface() { return m_BackBufferColor; }
    virtual RenderSurfaceBase* GetBackBufferDepthSurface() { return m_BackBufferDepth; }
    // Copies each given record over the back-buffer record of its kind, marked as back buffer.
    virtual void SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth);
    // The size of the device's own surface record type.
    virtual size_t GetRenderSurfaceStructSize() const = 0;
    // A zeroed record of the device's size, one sample, colour or depth.
    virtual RenderSurfaceBase* AllocRenderSurface(bool isColor);
    // Frees a record the device made; null, a record of another device and the device's own
    // back-buffer records are left alone.
    virtual void DeallocRenderSurface(RenderSurfaceBase* surface);
    virtual void CopyRenderSurfaceDesc(RenderSurfaceBase& destination, const RenderSurfaceBase& source);
    // The API's part of a surface; false marks the surface as failed (0x40).
    virtual bool CreateColorRenderSurfacePlatform(RenderSurfaceBase& surface, int32_t colorFormat) = 0;
    virtual bool CreateDepthRenderSurfacePlatform(RenderSurfaceBase& surface, int32_t depthFormat) = 0;
    virtual void DestroyRenderSurfacePlatform(RenderSurfaceBase& surface) = 0;
    // Both sides at most the maxRenderTextureSize capability.
    virtual bool IsRenderTargetConfigValid(int32_t width, int32_t height) const;
    // Both real devices ignore it; render textures ask for (surface, 2, -4).
    virtual void UpdateRenderSurfaceFlags(RenderSurfaceBase& surface, uint32_t set, uint32_t keep) = 0;

    // Render targets.
    virtual void SetRenderTargets(const RenderTargetSet& targets) = 0;
    // Null when the index is not an active colour surface.
    virtual RenderSurfaceBase* GetActiveRenderColorSurface(int32_t index) const = 0;
    virtual RenderSurfaceBase* GetActiveRenderDepthSurface() const = 0;
    virtual int32_t GetActiveRenderTargetCount() const = 0;
    // The size of active colour surface 0; 0 without one.
    virtual int32_t GetCurrentTargetWidth() const;
    virtual int32_t GetCurrentTargetHeight() const;
    virtual void ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination) = 0;
    virtual void ResolveDepthIntoTexture(RenderSurfaceBase*, RenderSurfaceBase*) {}
    // The surface's contents need not be kept.
    virtual void DiscardContents(RenderSurfaceBase*& surface) = 0;
    virtual void ResetActiveTargetsContentState() {}
    virtual void ResetTargetContentState(RenderSurfaceBase*) {}
    // Copies a rectangle of the active target into the surface; back-buffer surfaces are ignored.
    virtual void GrabIntoRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth, int32_t x, int32_t y,
                                       int32_t width, int32_t height) = 0;
    // Reads a rectangle of the active target as 32-bit RGBA pixels; false when it cannot.
    virtual bool CaptureScreenshot(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* destination) = 0;
    // Reads a rectangle of the active target into the image at a destination position, in the
    // image's format; false when it cannot.
    virtual bool ReadbackImage(const ImageReference& image, int32_t x, int32_t y, int32_t width, int32_t height,
                               int32_t destinationX, int32_t destinationY) = 0;
    // The render texture formats the defaults (7 and 9) resolve to.
    virtual int32_t GetDefaultRTFormat() const { return 0; }
    virtual int32_t GetDefaultHDRRTFormat() const { return 2; }
    // Render textures' bookkeeping: the memory their creation registered, and their grabs.
    void AddRenderTextureMemory(int64_t bytes) { m_RenderTextureMemory += bytes; }
    int64_t GetRenderTextureMemory() const { return m_RenderTextureMemory; }
    void IncrementGrabCount() { ++m_GrabCount; }
    int32_t GetGrabCount() const { return m_GrabCount; }

    // Textures by identifier: 11, 12, 13, ... process-wide, never reused.
    virtual TextureID CreateTextureID();
    virtual void FreeTextureID(TextureID) {}
    // The native texture behind an identifier, as registered by the texture's owner.
    virtual void RegisterNativeTexture(TextureID texture, void* nativeTexture, int32_t dimension);
    virtual void UnregisterNativeTexture(TextureID texture) { m_NativeTextures.erase(texture); }
    // Null in the base; a device answers with its API object.
    virtual void* GetNativeTexturePointer(TextureID) const { return nullptr; }
    void* FindRegisteredNativeTexture(TextureID texture) const;
    // Arguments after the size: mip level, x, y, width, height, format.
    virtual bool UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t size, int32_t mipLevel,
                                        int32_t x, int32_t y, int32_t width, int32_t height, int32_t format) = 0;
    // Arguments after the size: width, height, depth, format, mip count, upload flags.
    virtual bool UploadTexture3D(TextureID texture, const uint8_t* data, size_t size, int32_t width, int32_t height,
                                 int32_t depth, int32_t format, int32_t mipCount, uint32_t uploadFlags) = 0;
    virtual void DeleteTexture(TextureID texture) = 0;
    // Arguments after the texture: width, height, texture format, mip count. Without sparse
    // textures every tile is one pixel.
    virtual SparseTextureTileSize CreateSparseTexture(TextureID, int32_t, int32_t, int32_t, int32_t) { return {}; }
    // Arguments after the texture: tile x, tile y, mip level, data (null releases the tile),
    // size, row bytes.
    virtual void UploadSparseTextureTile(TextureID, int32_t, int32_t, int32_t, const uint8_t*, size_t, int32_t) {}

    // Frames.
    virtual bool IsReadyToBeginFrame() const = 0;
    virtual void BeginFrame() = 0;
    virtual void EndFrame() = 0;
    // Shows the back buffer; on this platform through the present function the player layer
    // installed (PresentThroughPlatform).
    virtual void PresentBackBuffer() = 0;
    // The render loop passes null after EndFrame: present the back buffer.
    virtual void PresentFrame(RenderSurfaceBase* surface);
    // Ends the frame of the dynamic vertex buffer (creating it first when there is none); the
    // player loop passes the frame AdvanceDynamicVBOFrame ended.
    virtual void EndDynamicVBOFrame(uint64_t frameNumber);
    virtual bool IsValidState() const = 0;
    // Tries to recover from an invalid state; false when the device stays lost this frame.
    virtual bool HandleInvalidState() { return true; }
    // Waits until the API has finished all submitted work.
    virtual void FinishRendering() = 0;
    virtual void NotifyRealDevice() {}
    // Real devices run on the caller's thread: there is nothing to fence.
    virtual uint32_t InsertCPUFence() { return 0; }
    virtual uint32_t GetNextCPUFence() { return 0; }
    virtual void WaitOnCPUFence(uint32_t) {}
    // Selects (or creates) the data of the API context the key names.
    virtual void SetActiveContext(void*) {}
    // Rebuilds the API objects after the API context was made again.
    virtual void RecreateResources() = 0;
    // Hands the commands issued so far on without waiting for them, so the API (or the render
    // thread) starts on them while the caller goes on.
    virtual void FlushCommands() = 0;
    virtual void ReservedHook() {}
    // Null without a native device object.
    virtual void* GetNativeGfxDevice() { return nullptr; }
    // Debug labels.
    virtual void SetRenderSurfaceName(RenderSurfaceBase*, const char*) {}
    virtual void SetBufferName(GfxBuffer*, const char*) {}
    virtual void SetGpuProgramName(GpuProgram*, const char*) {}
    // Waits for the fence when one is given, then runs function(argument) on this thread.
    virtual void ExecuteAsync(void (*function)(void* argument), void* argument, JobFence* fence);

    // Immediate mode: the geometry of a begin/end pair goes through the dynamic vertex buffer in
    // chunks of 768 vertices.
    virtual void ImmediateBegin(GfxPrimitiveType type, const ChannelAssignments* channels);
    virtual void ImmediateVertex(float x, float y, float z);
    virtual void ImmediateNormal(float x, float y, float z);
    virtual void ImmediateColor(float r, float g, float b, float a);
    virtual void ImmediateTexCoordAll(float x, float y, float z);
    // Units above 3 are ignored.
    virtual void ImmediateTexCoord(int32_t unit, float x, float y, float z);
    virtual void ImmediateEnd();
    // Shape 0 a cube of half-extent size, 1 a sphere (a dodecahedron around it); any other
    // logs "Unknown ImmediateShape".
    virtual void ImmediateShape(int32_t shape, float x, float y, float z, float size);
    const ImmediateModeRecord& GetImmediateModeRecord() const { return *m_Immediate; }

    // Plugins: the callback with the event between BeforePluginCallback and AfterPluginCallback.
    virtual void IssuePluginEvent(void (*callback)(int32_t eventId), int32_t eventId);

    // Compute. The base has no compute support: programs are null, buffers hold nothing and
    // dispatches do nothing; identifiers are handed out all the same.
    // 1, 2, 3, ... process-wide, never reused.
    virtual ComputeBufferID CreateComputeBufferID();
    virtual void FreeComputeBufferID(ComputeBufferID) {}
    virtual ComputeProgram* CreateComputeProgram(const uint8_t*, size_t) { return nullptr; }
    // Destroys the program and clears the reference.
    virtual void DestroyComputeProgram(ComputeProgram*& program);
    virtual void ResolveComputeProgramResources(ComputeProgram*, ComputeProgramResources&, bool) {}
    virtual void SetComputeUniform(ComputeProgram*, const ComputeUniformDesc&, size_t, const void*) {}
    virtual void CreateComputeBuffer(ComputeBufferID, size_t, size_t, uint32_t) {}
    virtual void DestroyComputeBuffer(ComputeBufferID) {}
    virtual void SetComputeBufferData(ComputeBufferID, const void*, size_t) {}
    virtual void GetComputeBufferData(ComputeBufferID, void*, size_t) {}
    virtual void CopyComputeBufferCount(ComputeBufferID, ComputeBufferID, uint32_t) {}
    // Without compute support every identifier written out is 0.
    virtual void CreateComputeConstantBuffers(int32_t count, const uint32_t* sizes, ComputeBufferID* buffers);
    virtual void DestroyComputeConstantBuffers(int32_t count, ComputeBufferID* buffers);
    virtual void UpdateComputeConstantBuffers(int32_t, const ComputeBufferID*, uint32_t, const uint32_t*,
                                              const uint8_t*, const uint32_t*, const int32_t*)
    {
    }
    virtual void UpdateComputeResources(const ComputeResourceBindings&) {}
    virtual void PrepareDispatch(ComputeProgram*) {}
    virtual void DispatchComputeProgram(ComputeProgram*, uint32_t, uint32_t, uint32_t) {}
    // Draws without vertex buffers.
    virtual void DrawNullGeometry(GfxPrimitiveType, int32_t, int32_t) {}
    virtual void DrawNullGeometryIndirect(GfxPrimitiveType, ComputeBufferID, uint32_t) {}
    // Targets ordinary draws write to, indices 0 to 7: setting one kind at an index clears the
    // other kind there; any other index logs "Random write target index out of bounds" and
    // changes nothing.
    virtual void SetRandomWriteTargetTexture(int32_t index, TextureID texture);
    virtual void SetRandomWriteTargetBuffer(int32_t index, ComputeBufferID buffer);
    virtual void ClearRandomWriteTargets();
    virtual bool HasActiveRandomWriteTarget() const { return m_RandomWriteTargets.highestIndex != -1; }
    const RandomWriteTargets& GetRandomWriteTargets() const { return m_RandomWriteTargets; }

    // Hooks for a VR device, and queries no caller depends on.
    virtual void VRHookA(int32_t) {}
    virtual void VRHookB(int32_t) {}
    virtual void VRHookC(int32_t) {}
    virtual bool ReservedQueryA() const { return true; }
    virtual int32_t ReservedQueryB() const { return 0; }
    virtual int32_t ReservedQueryC() const { return 0; }

    // Displays and stereo: the render loop selects each display before drawing its cameras
    // (returns 0), and the right eye (1) for the second pass of a stereo frame, then 0.
    virtual int32_t SetActiveDisplay(int32_t displayIndex);
    virtual void SetStereoTarget(int32_t eye);

    // Runs one pass of the asynchronous upload manager with the quality level's values.
    virtual void SetAsyncUploadParams(int32_t timeSliceMs, int32_t bufferSizeMB);
    // Runs passes of 2 ms until the queued command has completed (its completion counter moved
    // from the remembered count); true then.
    virtual bool AsyncResourceUpload(AsyncUploadCommand& command, uint32_t rememberedCount, int32_t bufferSizeMB);
    // Texture uploads of the asynchronous upload manager; false when the device rejects them.
    // The usage mode is the texture's; colour-space value 1 stores the pixels sRGB-encoded.
    virtual bool UploadTexture2D(TextureID texture, int32_t dimension, const uint8_t* data, size_t size,
                                 int32_t width, int32_t height, int32_t format, int32_t mipCount,
                                 uint32_t uploadFlags, int32_t usageMode, int32_t colorSpace) = 0;
    virtual bool UploadTextureCube(TextureID texture, const uint8_t* data, size_t size, int32_t faceWidth,
                                   int32_t format, int32_t mipCount, uint32_t uploadFlags) = 0;
    // The sampler state of a texture. Depth compare mode 0 compares against the reference, 1
    // reads raw depth, 2 leaves the device's setting alone; the colour-space value is the stored
    // one when the project renders in linear space, else 0.
    virtual void SetTextureParams(TextureID texture, int32_t dimension, int32_t filterMode, int32_t wrapMode,
                                  int32_t anisotropy, bool hasMipmaps, int32_t colorSpace, int32_t depthCompareMode,
                                  float mipBias) = 0;
    virtual void SetTextureName(TextureID, const char*) {}

protected:
    // The device's one dynamic vertex buffer for geometry rebuilt every frame.
    virtual std::unique_ptr<DynamicVBO> CreateDynamicVBO() = 0;
    // Hands the finished frame to the platform layer's present function, when one is installed.
    void PresentThroughPlatform();
    // Destroys what the base made through the device's own operations (the default vertex
    // buffers); a device calls it from its destructor while it can still delete buffers.
    void ReleaseBaseResources();
    // The built-in view, device projection and view-projection matrices that the view and the
    // projection setters of every device write.
    void WriteViewProjectionBuiltins(const Matrix4x4f& view, const Matrix4x4f& deviceProjection);

    GfxDeviceRenderer m_Renderer;
    bool m_InsideFrame = false;
    bool m_InvertProjectionMatrix = false;
    bool m_InvertCulling = false;
    bool m_NegativeScaleWinding = false;
    int32_t m_ForceCullMode = -1;
    int32_t m_UserBackfaceMode = 0;
    int32_t m_StencilRefBits = 0;
    int32_t m_DeviceParameter = 0;
    float m_GlobalDepthBias = 0.0f;
    float m_GlobalSlopeDepthBias = 0.0f;
    BuiltinValuesBlock m_BuiltinValues;
    GfxDeviceStats m_Stats;
    GfxDeviceStats m_SavedStats;
    // The states a device's Set operations made current (a device's own objects).
    const DeviceBlendState* m_CurrentBlendState = nullptr;
    const DeviceDepthState* m_CurrentDepthState = nullptr;
    const DeviceStencilState* m_CurrentStencilState = nullptr;
    int32_t m_CurrentStencilRef = 0;
    const DeviceRasterState* m_RequestedRasterState = nullptr;
    const DeviceRasterState* m_CurrentRasterState = nullptr;
    // The base's back-buffer records, made by SetBackBufferColorDepthSurface and freed with the device.
    RenderSurfaceBase* m_BackBufferColor = nullptr;
    RenderSurfaceBase* m_BackBufferDepth = nullptr;
    int64_t m_RenderTextureMemory = 0;
    int32_t m_GrabCount = 0;

private:
    static void ReleaseShared(GfxSharedData* data);
    void WriteImmediateVertex();
    void DrawImmediateChunk();
    bool OpenImmediateChunk();
    void SyncGeometryJobEntry(GeometryJobEntry& entry);

    RandomWriteTargets m_RandomWriteTargets;
    std::unordered_map<TextureID, void*> m_NativeTextures;
    VertexBuffer* m_DefaultVertexBuffers[2] = {};
    std::unique_ptr<ImmediateModeRecord> m_Immediate;
    GeometryJobTable m_GeometryJobs;
    std::unique_ptr<DynamicVBO> m_DynamicVBO;
    GfxListElement m_BufferLists[2];
    DynamicBatchState m_DynamicBatch;
    uint64_t m_CreationSerial;
};

// A texture bound to a unit: the unit, the sampler index and the texture.
struct GfxTextureBinding
{
    int32_t unit = 0;
    int32_t samplerIndex = -1;
    TextureID texture = 0;
};
