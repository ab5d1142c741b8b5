#pragma once
// The rendering device interface and its API-independent base. Every caller reaches the one
// device of the process through GetGfxDevice (GfxDeviceSetup.h) and never calls the graphics
// API itself. The base class keeps the state every device shares (built-in shader values,
// statistics, matrices, buffer lists, the immediate-mode record, geometry jobs, the dynamic
// batch) and gives working default bodies; a device replaces what its API does differently.
#include <cstdint>
#include <memory>
#include <vector>

#include "Runtime/GfxDevice/DynamicBatching.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GeometryJobs.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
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

// Render state descriptions; a device turns each distinct one into one immutable state object.
// Factors, operations, comparisons and cull modes use the engine's codes (comparison 0 is off,
// 8 always; cull 0 off, 1 front, 2 back).
struct GfxBlendStateDesc
{
    uint32_t colorWriteMask = 15;
    uint8_t srcColor = 1, dstColor = 0, srcAlpha = 1, dstAlpha = 0;
    uint8_t colorOperation = 0, alphaOperation = 0;
    uint8_t alphaToMask = 0;
    bool operator==(const GfxBlendStateDesc&) const = default;
};
struct GfxDepthStateDesc
{
    uint8_t write = 1;
    uint8_t comparison = 4;
    bool operator==(const GfxDepthStateDesc&) const = default;
};
struct GfxRasterStateDesc
{
    int32_t cullMode = 2;
    int32_t depthBias = 0;
    float slopeDepthBias = 0.0f;
    bool operator==(const GfxRasterStateDesc&) const = default;
};
struct GfxStencilFaceDesc
{
    uint8_t comparison = 8, pass = 0, fail = 0, depthFail = 0;
    bool operator==(const GfxStencilFaceDesc&) const = default;
};
struct GfxStencilStateDesc
{
    uint8_t enabled = 0, readMask = 255, writeMask = 255;
    GfxStencilFaceDesc front, back;
    bool operator==(const GfxStencilStateDesc&) const = default;
};
// A device's state objects begin with their description.
struct GfxBlendState { GfxBlendStateDesc desc; };
struct GfxDepthState { GfxDepthStateDesc desc; };
struct GfxRasterState { GfxRasterStateDesc desc; };
struct GfxStencilState { GfxStencilStateDesc desc; };

struct AsyncUploadCommand;
class GpuProgramParameters;
struct VertexChannelsLayout;
class GpuProgram;
struct GpuProgramOutput;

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
    virtual void SetInvertCulling(bool invert) { m_InvertCulling = invert; }
    bool GetInvertCulling() const { return m_InvertCulling; }
    // -1 for none.
    virtual void SetForceCullMode(int32_t cullMode) { m_ForceCullMode = cullMode; }
    int32_t GetForceCullMode() const { return m_ForceCullMode; }
    virtual void SetGlobalDepthBias(float bias, float slopeBias);
    float GetGlobalDepthBias() const { return m_GlobalDepthBias; }
    float GetGlobalSlopeDepthBias() const { return m_GlobalSlopeDepthBias; }

    // Matrices. Setting the view or the projection also writes the built-in view, projection
    // (the device-adjusted one) and view-projection matrices.
    // SetWorldMatrix, then the per-object winding flip from bit 2 of the transform type.
    virtual void SetWorldMatrixAndType(const Matrix4x4f& matrix, uint32_t transformType);
    virtual void SetWorldMatrix(const Matrix4x4f& matrix);
    virtual void SetViewMatrix(const Matrix4x4f& matrix);
    virtual void SetProjectionMatrix(const Matrix4x4f& matrix);
    const Matrix4x4f& GetWorldMatrix() const { return m_WorldMatrix; }
    const Matrix4x4f& GetViewMatrix() const { return m_ViewMatrix; }
    // As passed to SetProjectionMatrix.
    const Matrix4x4f& GetProjectionMatrix() const { return m_ProjectionMatrix; }
    const Matrix4x4f& GetDeviceProjectionMatrix() const { return m_DeviceProjectionMatrix; }
    // Unchanged with the OpenGL depth range; otherwise row 1 negated when inverting Y and clip
    // depth mapped from -1..1 to 0..1.
    static void CalculateDeviceProjectionMatrix(Matrix4x4f& matrix, bool usesOpenGLDepthRange, bool invertY);
    // "kolvi_LODFade" becomes (fade, min(floor(16 fade), 15) / 16, 0, 0).
    virtual void SetLODFadeParams(float fade);
    virtual void SetNegativeScaleWinding(bool flip) { m_NegativeScaleWinding = flip; }
    bool GetNegativeScaleWinding() const { return m_NegativeScaleWinding; }

    BuiltinValuesBlock& GetBuiltinValues() { return m_BuiltinValues; }
    const BuiltinValuesBlock& GetBuiltinValues() const { return m_BuiltinValues; }
    virtual void CopyBuiltinParameters(const GfxDevice& other) { m_BuiltinValues = other.m_BuiltinValues; }

    // State objects: the device keeps one per distinct description for its lifetime; the base
    // has none and sets nothing.
    virtual const GfxBlendState* CreateBlendState(const GfxBlendStateDesc&) { return nullptr; }
    virtual const GfxDepthState* CreateDepthState(const GfxDepthStateDesc&) { return nullptr; }
    virtual const GfxRasterState* CreateRasterState(const GfxRasterStateDesc&) { return nullptr; }
    virtual const GfxStencilState* CreateStencilState(const GfxStencilStateDesc&) { return nullptr; }
    virtual void SetBlendState(const GfxBlendState*) {}
    virtual void SetDepthState(const GfxDepthState*) {}
    virtual void SetRasterState(const GfxRasterState*) {}
    virtual void SetStencilState(const GfxStencilState*, int32_t /*reference*/) {}

    // Programs.
    virtual GpuProgram* CreateGpuProgram(int32_t programType, const char* source, GpuProgramOutput& output);
    // The device's GLSL program of a type its API level builds; null without GLSL programs.
    virtual GpuProgram* CreateGlslGpuProgram(int32_t, const char*, GpuProgramOutput&) { return nullptr; }
    // Destroys the program; null does nothing.
    virtual void DestroyGpuProgram(GpuProgram* program);
    // Binds each texture to its unit for the stage.
    virtual void SetTextures(int32_t shaderStage, int32_t count, const struct GfxTextureBinding* bindings);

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
                                                int32_t count, GfxPrimitiveType topology, DynamicVBOChunk& chunk);
    // Waits for the job and unmaps its buffers (or closes the shared chunk); a handle that is
    // not current is ignored.
    virtual void SyncGeometryJob(GeometryJobHandle handle);
    // Synchronises every job of the frame and frees every handle.
    virtual void EndGeometryJobFrame();

    // Dynamic batching: meshes merged into one chunk of the dynamic buffer and drawn once.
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
    virtual size_t GetRenderSurfaceStructSize() const { return sizeof(RenderSurfaceBase); }
    // A zeroed record of the device's size, one sample, colour or depth.
    virtual RenderSurfaceBase* AllocRenderSurface(bool isColor);
    // Frees a record the device made; null, a record of another device and the device's own
    // back-buffer records are left alone.
    virtual void DeallocRenderSurface(RenderSurfaceBase* surface);
    virtual void CopyRenderSurfaceDesc(RenderSurfaceBase& destination, const RenderSurfaceBase& source);
    // The API's part of a surface; false marks the surface as failed (0x40).
    virtual bool CreateColorRenderSurfacePlatform(RenderSurfaceBase&, int32_t) { return false; }
    virtual bool CreateDepthRenderSurfacePlatform(RenderSurfaceBase&, int32_t) { return false; }
    virtual void DestroyRenderSurfacePlatform(RenderSurfaceBase&) {}
    // Both sides at most the maxRenderTextureSize capability.
    virtual bool IsRenderTargetConfigValid(int32_t width, int32_t height) const;

    // Textures by identifier: 11, 12, 13, ... process-wide, never reused.
    virtual TextureID CreateTextureID();
    virtual void FreeTextureID(TextureID) {}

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
    // player loop passes its graphics frame number.
    virtual void EndDynamicVBOFrame(uint64_t frameNumber);
    virtual bool IsValidState() const = 0;
    // Tries to recover from an invalid state; false when the device stays lost this frame.
    virtual bool HandleInvalidState() { return true; }
    // Waits until the API has finished all submitted work.
    virtual void FinishRendering() = 0;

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
    virtual bool UploadTexture2D(TextureID texture, int32_t dimension, const uint8_t* data, size_t size,
                                 int32_t width, int32_t height, int32_t format, int32_t mipCount, uint32_t uploadFlags);
    virtual bool UploadTextureCube(TextureID texture, const uint8_t* data, size_t size, int32_t faceWidth,
                                   int32_t format, int32_t mipCount, uint32_t uploadFlags);
    virtual void SetTextureParams(TextureID texture, int32_t dimension, uint32_t settings);
    virtual void SetTextureName(TextureID, const char*) {}

protected:
    // The device's one dynamic vertex buffer for geometry rebuilt every frame.
    virtual std::unique_ptr<DynamicVBO> CreateDynamicVBO() = 0;
    // Hands the finished frame to the platform layer's present function, when one is installed.
    void PresentThroughPlatform();
    // Destroys what the base made through the device's own operations (the default vertex
    // buffers); a device calls it from its destructor while it can still delete buffers.
    void ReleaseBaseResources();

    GfxDeviceRenderer m_Renderer;
    bool m_InsideFrame = false;
    bool m_InvertProjectionMatrix = false;
    bool m_InvertCulling = false;
    bool m_NegativeScaleWinding = false;
    int32_t m_ForceCullMode = -1;
    int32_t m_StencilRefBits = 0;
    int32_t m_DeviceParameter = 0;
    float m_GlobalDepthBias = 0.0f;
    float m_GlobalSlopeDepthBias = 0.0f;
    BuiltinValuesBlock m_BuiltinValues;
    GfxDeviceStats m_Stats;
    GfxDeviceStats m_SavedStats;
    Matrix4x4f m_WorldMatrix = Matrix4x4f().SetIdentity();
    Matrix4x4f m_ViewMatrix = Matrix4x4f().SetIdentity();
    Matrix4x4f m_ProjectionMatrix = Matrix4x4f().SetIdentity();
    Matrix4x4f m_DeviceProjectionMatrix = Matrix4x4f().SetIdentity();
    // The base's back-buffer records, made by SetBackBufferColorDepthSurface and freed with the device.
    RenderSurfaceBase* m_BackBufferColor = nullptr;
    RenderSurfaceBase* m_BackBufferDepth = nullptr;

private:
    void UpdateViewProjectionBuiltins();
    void WriteImmediateVertex();
    void DrawImmediateChunk();
    bool OpenImmediateChunk();
    void SyncGeometryJobEntry(GeometryJobEntry& entry);

    VertexBuffer* m_DefaultVertexBuffers[2] = {};
    std::unique_ptr<ImmediateModeRecord> m_Immediate;
    GeometryJobTable m_GeometryJobs;
    std::unique_ptr<DynamicVBO> m_DynamicVBO;
    GfxListElement m_BufferLists[2];
    DynamicBatchState m_DynamicBatch;
};

// A texture bound to a unit: the unit, the sampler index and the texture.
struct GfxTextureBinding
{
    int32_t unit = 0;
    int32_t samplerIndex = -1;
    TextureID texture = 0;
};
