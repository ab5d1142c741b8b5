#pragma once
// The OpenGL ES device as far as the player layer and the shell's surfaces need it. It runs in
// one of two ways, chosen at Initialize:
// - on the platform's context: when the platform layer provides one (GfxDevicePlatform's
//   createMainContext leaves a context current), the device owns no context and no back buffer;
//   the shell hands it render surfaces and the framebuffers that render into them, and the
//   device renders into the pair it was last given;
// - on its own: otherwise it takes the shared EGL display, creates an OpenGL ES 3 context (2
//   when asked for, or when 3 is not available) and renders into a framebuffer of its own whose
//   colour renderbuffer is the back buffer. This is how the engine runs headless.
// Either way a frame is a clear of the current target (no renderer draws yet), the present goes
// through the platform layer, and the full-screen copy draws a texture over the current target.
// Every GL call of the device goes through its GLWrapperGLES, initialised at the device's API
// level once a context is current, so repeated state costs no call and tests can count them.
//
// Initialize is Init at the API level of its renderer kind (GLApiLevelForRenderer: 8 gives ES 2.0;
// 11 the selected interface minus 1 for 2 to 5, else ES 3.1 with the extension pack; 17 the latest
// core level, which has no context on this platform and fails). Init makes or takes the context,
// initialises its GLWrapperGLES at that level (the detection may lower it; the renderer kind
// follows the level in use, RendererForGLApiLevel), makes its GLContextMapGLES and the
// DeviceStateGLES, makes the current context active (SetActiveContext with its key) and prints
// "OPENGL LOG: Creating OpenGL ES %d.%d graphics device" with the caps' version. It runs in one of
// two ways:
//
// On the platform's context: when createMainContext is installed and leaves a context current
// (currentContext), the device owns no context and no back buffer. The shell wraps its GL objects
// as surfaces (WrapSurface: over a texture, which gets the surface's texture identifier in the map
// and keeps it across updates, or over a renderbuffer; CreatePlaceholderSurface: no storage, one
// sample), registers the framebuffer of each surface pair (RegisterSurfaceFramebuffer), and
// SetRenderTarget / SetBackBufferSurfaces make a registered pair the current target (the latter
// also takes its size as the statistics' screen). Records are owned by the device until
// DeallocRenderSurface (which drops the pair's framebuffer and, if it was the target, the target)
// or the device's end; a pointer that is not one of its records is never written to (wrapping it
// makes a new record). Destruction acquires the context, then lets the platform delete the copy's
// objects (destroyBlitter). AcquireThreadOwnership / ReleaseThreadOwnership go through
// acquireContext / releaseContext; validity and the invalid-state handler through isContextValid /
// handleInvalidContext.
//
// On its own: (no seams, or the platform gave no context): takes the shared display (the default
// display alone with SetUseDefaultDisplay); creates an OpenGL ES 3 context, or 2 when asked for
// level 1 or when 3 fails (then at level 1). The driver may hand out a later compatible version;
// the device keeps to the level it asked for (renderer kind, API level and skinning follow it, the
// caps keep the driver's version). The back buffer is a framebuffer with one RGBA8 colour
// renderbuffer (RGBA4 on an ES 2 level without GL_OES_rgb8_rgba8), 64x64 unless set
// (SetBackBufferSize, also after initialisation), described by two back-buffer records (colour, and
// a depth placeholder) registered for it. Destruction deletes the GL objects with the context
// current, makes no context current, destroys the context and lets go of the display.
//
// Either way BeginFrame binds the current target (through the framebuffer manager) and clears it
// (colour, and depth and stencil where the target has storage for them) to the set colour, opening
// the write masks through the render states it makes current (they stay current); with no target
// yet it only starts the frame. PresentBackBuffer flushes (glFlush), counts the present and calls
// the platform seam; it does not wait for the GPU, since the platform's present reads the frame
// back and that read waits for what it needs (the flush makes the frame visible to another context
// of the sharegroup). FinishRendering is glFinish; FlushCommands does nothing, as on every real
// device (the threaded client's flush wakes its render thread). BindFramebuffer (0 draw, 1 read, 2
// both; OpenGL ES 2 has one binding for both) is the platform's bind: through the current
// framebuffer manager (BindFramebufferForPlatform), so a draw binding other than the target's makes
// the target pending and the device's next use binds it back; InvalidateState resets the device
// state (and so GL and the wrapper's cache) for the context, with the context's default framebuffer
// bound and the default render states current, and marks the target pending. Render states: the
// base's state objects (one per description) are applied by SetBlendState, SetDepthState,
// SetStencilState and SetRasterState, which compare with what GL holds and issue only the calls of
// the fields that differ (capabilities through the wrapper's cache, the stencil state through its
// record cache, so equal state and reference cost nothing). A depth state on a target without depth
// storage applies as depth off; a blend state on a colour surface without storage writes no colour,
// and one writing no colour applies as the colour-off state (no blending, no alpha-to-coverage);
// blend records with their GL factors and equations are made once per state object (advanced
// equations only with hasAdvancedBlend, min and max only with hasBlendMinMax). The raster state
// applies as the base derives it (global depth bias, forced cull mode) with SetCullMode and
// glPolygonOffset. HasExtension matches whole names of the driver's list. The full-screen copy:
// PrepareBlitter builds the platform layer's opaque BlitProgramGLES; DestroyBlitter deletes its
// objects; BlitTexture applies the target, turns the scissor off and blits a texture of the map
// over it; the copy's GL objects are made and deleted through the active wrapper.
//
// Render states: the device's state objects are DeviceBlendStateGLES, DeviceDepthStateGLES,
// DeviceStencilStateGLES (the description and its GL form, translated once when the object is made)
// and plain raster objects, each in the device's own cache; applying one compares it with the
// current object and reaches GL only for the fields that differ, reading the GL values from the
// object itself.
//
// Front face: SetInvertCulling and SetNegativeScaleWinding store a changed flag and call
// glFrontFace(GL_CW) when the two flags are equal, GL_CCW when they differ; an unchanged flag makes
// no call. The state reset leaves GL_CW with both flags off.
//
// Viewport and scissor: the device keeps the rectangles (GetViewport, GetScissorRect) and hands
// them to the current framebuffer manager, which gives them to GL (glViewport, glScissor, each only
// when it changed) when it binds its target, at once when the target is bound; activating a set
// makes both its whole size. SetScissorRect enables and DisableScissor disables GL_SCISSOR_TEST
// through the wrapper's capability cache.
//
// Matrices: world, view and projection are the device's; the projection is taken as it is (the
// device projection is the same matrix), so SetInvertProjectionMatrix does nothing here.
//
// Thread ownership: ReleaseThreadOwnership submits the work so far and leaves no context current,
// with no GL call after: the context keeps its state, which the caches still describe.
//
// Context loss: HandleInvalidState asks the platform (handleInvalidContext); an unusable context
// fails the frame; a re-created one gets RecreateResources (buffer pool, draw resources and the
// dynamic vertex buffer released, the contexts' data forgotten and the current one taken again,
// ReloadGraphicsResources(7)) before the state is invalidated.
//
// Sparse textures: where the caps report them, CreateSparseTexture makes the sparse storage through
// the wrapper and records the texture's size, format row, tile size and sparse level count (the
// tile size is the answer); without them, or when the storage cannot be made, a 1 x 1 tile and no
// record. A tile update of a sparse level commits the tile's page (clamped to the level's size) and
// uploads the rows packed, or releases the page without data; tiles outside the level and data
// shorter than the tile are refused. Deleting the texture forgets its record.
#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GLES/BlitProgramGLES.h"
#include "Runtime/GfxDevice/GLES/ContextsGLES.h"
#include "Runtime/GfxDevice/GLES/DeviceStateGLES.h"
#include "Runtime/GfxDevice/GLES/TexturesGLES.h"
#include "Runtime/GfxDevice/GLES/GLWrapperGLES.h"
#include "Runtime/GfxDevice/GLES/GpuProgramGLES.h"
#include "Runtime/GfxDevice/GLES/SharedEGLDisplay.h"
#include "Runtime/GfxDevice/GfxThreadableDevice.h"
#include "Runtime/GfxDevice/ImageReference.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/NativeTextureMap.h"

// Framebuffer targets of the device state's binding table.
enum FramebufferTargetGLES : uint32_t
{
    kFramebufferTargetDraw = 0,
    kFramebufferTargetRead = 1,
    kFramebufferTargetDrawAndRead = 2,
};

// The API level the OpenGL ES device of a renderer kind runs at: 8 gives ES 2.0; 11 gives the
// selected rendering interface minus 1 when that is 2 to 5, else ES 3.1 with the extension pack;
// 17 gives the latest desktop core level; any other kind none.
int32_t GLApiLevelForRenderer(GfxDeviceRenderer renderer, int32_t selectedRenderingAPI);
// The renderer kind of an API level: ES 2.0 gives 8, the ES 3 levels 11, the core levels 17; any
// other level keeps `current`.
GfxDeviceRenderer RendererForGLApiLevel(int32_t level, GfxDeviceRenderer current);

class GfxDeviceGLES;
class ComputeGLES;
// The OpenGL ES device for the registry: kinds 8, 11 and 17 make a device (not yet initialised)
// that runs at the level of GLApiLevelForRenderer with the platform's selected interface; any
// other kind gives null.
std::unique_ptr<GfxDevice> CreateGfxDeviceGLES(GfxDeviceRenderer renderer);
// Makes CreateGfxDeviceGLES the device registry's back end of kinds 8, 11 and 17.
void RegisterGfxDeviceGLES();

// The render state objects of the OpenGL ES device: the description and its GL form, translated
// once when the object is made, so applying one reads its GL values from the object itself.
struct DeviceBlendStateGLES final : DeviceBlendState
{
    explicit DeviceBlendStateGLES(const GfxBlendState& state);
    BlendStateGLES gl;
};
struct DeviceDepthStateGLES final : DeviceDepthState
{
    explicit DeviceDepthStateGLES(const GfxDepthState& state);
    uint32_t glCompareFunction;
};
struct DeviceStencilStateGLES final : DeviceStencilState
{
    explicit DeviceStencilStateGLES(const GfxStencilState& state);
    StencilStateGLES gl;
};

class GfxDeviceGLES final : public GfxThreadableDevice
{
public:
    static constexpr int32_t kDefaultBackBufferSize = 64;

    // renderer: kGfxRendererOpenGLES3x or kGfxRendererOpenGLES20; on its own context the renderer
    // kind changes to the one of the context actually created. The size is that of the own back
    // buffer.
    explicit GfxDeviceGLES(GfxDeviceRenderer renderer, int32_t width = kDefaultBackBufferSize,
                           int32_t height = kDefaultBackBufferSize);
    ~GfxDeviceGLES() override;

    // Init at the level of the renderer kind and the platform's selected interface.
    bool Initialize() override;
    // Makes or takes the context, initialises the wrapper at the level (which the driver may
    // lower) and takes the renderer kind of the level in use. Desktop core levels have no
    // context on this platform and fail.
    bool Init(int32_t level);
    // Skips the surfaceless platform and takes the default display with a pbuffer (set before
    // Initialize); the path taken where Mesa's surfaceless platform is missing.
    void SetUseDefaultDisplay(bool useDefaultDisplay) { m_UseDefaultDisplay = useDefaultDisplay; }
    bool UsesPbuffer() const { return m_Display.UsesPbuffer(); }
    // True when the device renders on the platform's context.
    bool UsesPlatformContext() const { return m_UsesPlatformContext; }
    // Takes the thread: makes the rendering context current; false when there is none.
    bool AcquireThreadOwnership() override;
    // Gives the thread up: submits the work so far and leaves no context current. The context
    // keeps its GL state, which the device's caches still describe, so no GL call follows.
    void ReleaseThreadOwnership() override;

    void SetSRGBWrite(bool enable) override { m_SRGBWrite = enable; }
    bool GetSRGBWrite() const override { return m_SRGBWrite; }
    bool IsReadyToBeginFrame() const override { return true; }
    // Binds the current render target and clears it (colour, and depth and stencil where the
    // target has them) to the clear colour; with no target yet it only starts the frame.
    void BeginFrame() override;
    // Clears the current framebuffer manager's active targets after applying its pending target.
    void Clear(uint32_t clearFlags, const float color[4], float depth, int32_t stencil) override;
    void EndFrame() override;
    // Flushes and hands over to the platform's present without waiting for the GPU: that present
    // reads the frame back, and the read waits for what it needs (the flush makes the frame
    // visible to the other contexts of the sharegroup).
    void PresentBackBuffer() override;
    bool IsValidState() const override;
    // Asks the platform whether the context is usable; a re-created context gets the device's
    // GL objects again (RecreateResources) before the cached state is forgotten.
    bool HandleInvalidState() override;
    // After the context was made again: the buffer pool, the dynamic vertex buffer and the
    // context data go, every graphics resource is reloaded (ReloadGraphicsResources) and the
    // cached state is forgotten.
    void RecreateResources() override;
    void FinishRendering() override;
    // A real device hands nothing on: the driver starts on commands when it chooses (only the
    // threaded client's flush does something, waking its render thread).
    void FlushCommands() override {}
    // Brings GL and the wrapper's cache back to the device's defaults (the context's default
    // framebuffer bound): what was bound behind the device's back is forgotten.
    void InvalidateState() override;

    // Render states: the base's state objects made current, reaching GL only for the fields that
    // differ from what is applied. A depth state on a target without depth storage applies as
    // depth off; a blend state on a colour target without storage writes no colour, and one
    // writing no colour applies as the colour-off state. The raster state applies with the
    // global depth bias and the forced cull mode (see GfxDevice::SetRasterState).
    void SetBlendState(const DeviceBlendState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int32_t stencilRef) override;
    void SetRasterState(const DeviceRasterState* state) override;
    const DeviceBlendState* CreateBlendState(const GfxBlendState& state) override { return m_BlendStates.Find(state); }
    const DeviceDepthState* CreateDepthState(const GfxDepthState& state) override { return m_DepthStates.Find(state); }
    const DeviceStencilState* CreateStencilState(const GfxStencilState& state) override
    {
        return m_StencilStates.Find(state);
    }
    const DeviceRasterState* CreateRasterState(const GfxRasterState& state) override
    {
        return m_RasterStates.Find(state);
    }
    void SetForceCullMode(int32_t cullMode) override;
    // Either flag changed: glFrontFace(GL_CW) when the two are equal, else GL_CCW.
    void SetInvertCulling(bool invert) override;
    void SetNegativeScaleWinding(bool flip) override;
    // Not on OpenGL ES: ignored, and reported off.
    void SetWireframe(bool) override {}
    bool GetWireframe() const override { return false; }
    // The projection reaches the programs as it is: there is nothing to flip on this device.
    void SetInvertProjectionMatrix(bool) override {}
    // The rectangles go to the current framebuffer manager, which gives them to GL when it
    // binds its target (at once when the target is bound); the scissor test goes through the
    // wrapper's capability cache.
    void SetViewport(const GfxRect& rect) override;
    GfxRect GetViewport() const override { return m_Viewport; }
    void SetScissorRect(const GfxRect& rect) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override { return m_ScissorEnabled; }
    GfxRect GetScissorRect() const override { return m_ScissorRect; }
    // Both real devices ignore it.
    void UpdateRenderSurfaceFlags(RenderSurfaceBase&, uint32_t, uint32_t) override {}

    // The colour BeginFrame clears to (each 0..1).
    void SetClearColor(float red, float green, float blue, float alpha);
    // Resizes the own back buffer; before Initialize it only sets the size to create. False on
    // the platform's context, which has no own back buffer.
    bool SetBackBufferSize(int32_t width, int32_t height);
    int32_t GetBackBufferWidth() const { return m_Width; }
    int32_t GetBackBufferHeight() const { return m_Height; }
    // The framebuffer that holds the own back buffer; 0 on the platform's context.
    uint32_t GetBackBufferFramebuffer() const { return m_Framebuffer; }
    // The OpenGL ES version the device uses (2 or 3), whatever later version the driver gave;
    // 0 before Initialize.
    int32_t GetApiMajorVersion() const { return m_ApiMajorVersion; }
    // The wrapper's API level in use (GLApiLevel); 0 before Init.
    int32_t GetApiLevel() const override { return m_Api.GetLevel(); }
    // The wrapper every GL call of the device goes through; loaded by Init.
    GLWrapperGLES& GetGLWrapper() { return m_Api; }
    // Whether the driver lists the extension.
    bool HasExtension(const char* name) const;

    // Render surfaces. The device owns every record it makes until it is deallocated or the
    // device goes; an `existing` surface that is not one of them is never written to (a new
    // record is made instead).
    // A colour or depth surface over the GL texture, else the renderbuffer. A texture gets the
    // surface's texture identifier in the texture map (the identifier is kept across updates).
    RenderSurfaceBase* WrapSurface(RenderSurfaceBase* existing, bool color, uint32_t texture, uint32_t renderbuffer,
                                   uint32_t format, const RenderSurfaceDesc& desc);
    // A surface without storage of the description's size and one sample.
    RenderSurfaceBase* CreatePlaceholderSurface(RenderSurfaceBase* existing, bool color,
                                                const RenderSurfaceDesc& desc);
    void DeallocRenderSurface(RenderSurfaceBase* surface) override;

protected:
    std::unique_ptr<DynamicVBO> CreateDynamicVBO() override;

public:
    // The framebuffer renders into the pair (either may be null); ignored when a surface is not
    // one of the device's.
    void RegisterSurfaceFramebuffer(RenderSurfaceBase* color, RenderSurfaceBase* depth, uint32_t framebuffer);
    // The framebuffer registered for the pair, or 0.
    uint32_t FindSurfaceFramebuffer(const RenderSurfaceBase* color, const RenderSurfaceBase* depth) const;
    // Makes the pair the current render target and binds its framebuffer; false, with the target
    // unchanged, when no framebuffer renders into the pair.
    bool SetRenderTarget(RenderSurfaceBase* color, RenderSurfaceBase* depth);
    // SetRenderTarget, and the pair's size and samples become the frame statistics' screen.
    bool SetBackBufferSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth);
    RenderSurfaceBase* GetRenderTargetColor() const { return m_Target.color; }
    RenderSurfaceBase* GetRenderTargetDepth() const { return m_Target.depth; }
    // The own back buffer's records (backBuffer set; null on the platform's context).
    RenderSurfaceBase* GetBackBufferColorSurface() override;
    RenderSurfaceBase* GetBackBufferDepthSurface() override;

    // Binds a framebuffer (target 0 drawing, 1 reading, 2 both) unless the wrapper's cache already
    // holds it there; other targets are ignored. OpenGL ES 2 has one binding for both.
    void BindFramebuffer(uint32_t target, uint32_t framebuffer);
    // The GL target of a binding-table index at an API level (0 for an unknown index).
    static uint32_t FramebufferTargetFor(uint32_t target, int32_t apiMajorVersion);

    NativeTextureMap& GetNativeTextureMap() { return m_NativeTextures; }

    // The full-screen copy: builds the platform layer's opaque blit program unless it exists;
    // the context must be current and a device initialised (its wrapper is the active one).
    static void PrepareBlitter(BlitProgramGLES& blitter);
    // Deletes the program's objects and empties it.
    static void DestroyBlitter(BlitProgramGLES& blitter);
    // Draws the texture over the whole current render target. False (nothing drawn) when the
    // texture is not in the map, the program is not built or there is no target.
    bool BlitTexture(BlitProgramGLES& blitter, TextureID texture);

    uint64_t GetFrameCount() const { return m_FrameCount; }
    uint64_t GetPresentCount() const { return m_PresentCount; }

    // --- Programs, buffers and drawing (GfxDeviceGLESDraw.cpp). ---
public:
    // A GLSL program built on the device's context; null before Init.
    GpuProgram* CreateGlslGpuProgram(int32_t programType, const char* source, GpuProgramOutput& output) override;
    // A program that is current stops being current.
    void DestroyGpuProgram(GpuProgram* program) override;
    // Arrays indexed by shader stage (ShaderStageGLES); only the vertex stage is read. A GLSL
    // program there becomes current with its values applied; anything else leaves none current.
    void SetShadersThreadable(GpuProgram* const* programs, const GpuProgramParameters* const* parameters,
                              const uint8_t* const* values) override;
    // Writes the sheet's values for the current program and applies them.
    void SetShaderPropertiesCopied(const ShaderPropertyValues& sheet) override;
    bool IsShaderActive(int32_t stage) const override;
    GlslGpuProgramGLES* GetCurrentProgram() const;
    void RegisterConstantBuffer(int32_t name, int32_t size) override;
    // Uploads the built-in matrices the current program uses whose inputs changed, and the
    // changed uniform blocks.
    void BeforeDrawCall() override;
    void SetWorldMatrix(const Matrix4x4f& matrix) override;
    // Also resets the world to identity.
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    // Taken as it is: the device projection is the same matrix.
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    // View x world, computed again when the world or the view changed since.
    const Matrix4x4f& GetWorldViewMatrix() const override;
    const Matrix4x4f& GetWorldMatrix() const override { return m_WorldMatrix; }
    const Matrix4x4f& GetViewMatrix() const override { return m_ViewMatrix; }
    const Matrix4x4f& GetProjectionMatrix() const override { return m_ProjectionMatrix; }
    const Matrix4x4f& GetDeviceProjectionMatrix() const override { return m_ProjectionMatrix; }

    VertexBuffer* CreateVertexBuffer() override;
    IndexBuffer* CreateIndexBuffer() override;
    void UpdateBuffer(GfxBuffer* buffer, GfxBufferUsage usage, int32_t mode, uint32_t size, const void* data) override;
    void* BeginBufferWrite(GfxBuffer* buffer, uint32_t offset, uint32_t size) override;
    void EndBufferWrite(GfxBuffer* buffer, uint32_t bytesWritten) override;
    void DeleteBuffer(GfxBuffer* buffer) override;
    VertexDeclaration* GetVertexDeclaration(const VertexChannelsLayout& layout) override;
    // Draws each range with the current program, counting draw calls, primitives, vertices and
    // one batch a call; nothing without a declaration.
    void DrawBuffers(GfxBuffer* indexBuffer, const VertexStream* streams, int32_t streamCount,
                     const DrawBuffersRange* ranges, int32_t rangeCount, const VertexDeclaration* declaration,
                     const ChannelAssignments& channels) override;
    void DrawNullGeometry(GfxPrimitiveType topology, int32_t vertexCount, int32_t instanceCount) override;
    void DrawNullGeometryIndirect(GfxPrimitiveType topology, ComputeBufferID arguments, uint32_t byteOffset) override;
    // GPU skinning by transform feedback: pose buffers only where the caps report GPU skinning.
    GPUSkinPoseBuffer* CreateGPUSkinPoseBuffer() override;
    void DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* pose) override;
    void UpdateSkinPoseBuffer(GPUSkinPoseBuffer* pose, const Matrix4x4f* matrices, int32_t boneCount) override;
    void SkinOnGPU(const GPUSkinningInfo& job) override;
    size_t GetSkinningProgramCount() const;
    // Compute where the caps report compute shaders; otherwise the base's empty answers.
    ComputeProgram* CreateComputeProgram(const uint8_t* source, size_t size) override;
    void DestroyComputeProgram(ComputeProgram*& program) override;
    void CreateComputeBuffer(ComputeBufferID id, size_t count, size_t stride, uint32_t flags) override;
    void DestroyComputeBuffer(ComputeBufferID id) override;
    void SetComputeBufferData(ComputeBufferID id, const void* data, size_t size) override;
    void GetComputeBufferData(ComputeBufferID id, void* destination, size_t size) override;
    void CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination,
                                uint32_t destinationOffset) override;
    void ResolveComputeProgramResources(ComputeProgram* program, ComputeProgramResources& resources,
                                        bool preserve) override;
    void SetComputeUniform(ComputeProgram* program, const ComputeUniformDesc& uniform, size_t size,
                           const void* data) override;
    void CreateComputeConstantBuffers(int32_t count, const uint32_t* sizes, ComputeBufferID* buffers) override;
    void DestroyComputeConstantBuffers(int32_t count, ComputeBufferID* buffers) override;
    void UpdateComputeConstantBuffers(int32_t count, const ComputeBufferID* buffers, uint32_t dirtyMask,
                                      const uint32_t* sizes, const uint8_t* data, const uint32_t* offsets,
                                      const int32_t* bindingPoints) override;
    void UpdateComputeResources(const ComputeResourceBindings& bindings) override;
    void DispatchComputeProgram(ComputeProgram* program, uint32_t x, uint32_t y, uint32_t z) override;

private:
    struct DrawResourcesGLES;
    struct DrawResourcesDeleter
    {
        void operator()(DrawResourcesGLES* resources) const;
    };
    // Made on first use, on the device's context.
    DrawResourcesGLES& DrawResources();
    // Releases programs' bookkeeping, buffers and the buffer pool; the context must be current.
    void ReleaseDrawResources();
    // The state reset left no program current.
    void ForgetCurrentProgram();
    void UploadBuiltinMatrix(int32_t builtin, const Matrix4x4f& matrix);
    // Ends the frame of the buffer pool (fences, recycling) once the device has drawn.
    void EndDrawFrame();
    // After skinning or a dispatch used programs of their own: the current one is bound again.
    void RestoreCurrentProgram();
    // Null without compute support.
    ComputeGLES* Compute();
    std::unique_ptr<DrawResourcesGLES, DrawResourcesDeleter> m_Draw;

private:
    struct RenderTarget
    {
        RenderSurfaceGLES* color = nullptr;
        RenderSurfaceGLES* depth = nullptr;
        uint32_t framebuffer = 0;
        bool valid = false;
    };
    struct SurfaceFramebuffer
    {
        const RenderSurfaceBase* color;
        const RenderSurfaceBase* depth;
        uint32_t framebuffer;
    };

    bool InitializeOnPlatformContext(int32_t level);
    bool InitializeOnOwnContext(int32_t level);
    // Loads the wrapper at the level on the current context, makes the context's data and the
    // device state, and resets GL to the device's defaults.
    void InitializeGLLayer(int32_t level);
    bool OpenDisplay();
    bool CreateContext(int32_t majorVersion);
    void ReadExtensions();
    bool CreateBackBuffer();
    bool AllocateBackBufferStorage();
    // Releases whatever Initialize created, also after a failed one.
    void Shutdown();

    // The device's record behind a surface pointer (its own records and its back buffer), or null.
    RenderSurfaceGLES* FindSurface(RenderSurfaceBase* surface);
    RenderSurfaceGLES& ReuseOrCreateSurface(RenderSurfaceBase* existing);
    const SurfaceFramebuffer* FindPairEntry(const RenderSurfaceBase* color, const RenderSurfaceBase* depth) const;
    // The record loses its texture identifier (and its entry in the texture map).
    void ForgetTexture(RenderSurfaceGLES& surface);
    // Binds the pending target (for reading too) with its viewport.
    void ApplyTarget();
    // After a reset of GL to the wrapper's defaults: the default states are current and applied.
    void ResetRenderStates();
    void ApplyBlendState(const DeviceBlendState* state);
    void ApplyDepthState(const DeviceDepthState* state);
    void ApplyRasterState(const DeviceRasterState* state);
    void ApplyFrontFace();
    // The blend state of the description with another colour write mask.
    const DeviceBlendState* WithColorMask(const DeviceBlendState* state, uint32_t mask);
    // Opens the write masks of what the buffers (GL bits) clear, then clears the bound target.
    void ClearWithWriteMasks(uint32_t buffers, const std::array<float, 4>& color, float depth, int32_t stencil);

    int32_t m_Width;
    int32_t m_Height;
    std::array<float, 4> m_ClearColor = {0.0f, 0.0f, 0.0f, 1.0f};
    bool m_SRGBWrite = false;

    bool m_UsesPlatformContext = false;
    SharedEGLDisplay m_Display;
    EGLContextHandles m_Context;
    bool m_UseDefaultDisplay = false;
    int32_t m_ApiMajorVersion = 0;
    std::string m_Extensions;

    GLWrapperGLES m_Api;
    std::unique_ptr<DeviceStateGLES> m_State;

    // Every state object the device made (the current ones are the base's; null before the
    // first reset, after which they are what GL holds). Stable nodes: the wrapper caches the
    // stencil record's address.
    GfxStateCache<GfxBlendState, DeviceBlendStateGLES> m_BlendStates;
    GfxStateCache<GfxDepthState, DeviceDepthStateGLES> m_DepthStates;
    GfxStateCache<GfxStencilState, DeviceStencilStateGLES> m_StencilStates;
    GfxStateCache<GfxRasterState, DeviceRasterState> m_RasterStates;
    GfxRect m_Viewport;
    GfxRect m_ScissorRect;
    bool m_ScissorEnabled = false;
    Matrix4x4f m_WorldMatrix = Matrix4x4f().SetIdentity();
    Matrix4x4f m_ViewMatrix = Matrix4x4f().SetIdentity();
    Matrix4x4f m_ProjectionMatrix = Matrix4x4f().SetIdentity();
    mutable Matrix4x4f m_WorldViewMatrix = Matrix4x4f().SetIdentity();

    // The own back buffer.
    uint32_t m_Framebuffer = 0;
    RenderSurfaceGLES m_BackBufferColor;
    RenderSurfaceGLES m_BackBufferDepth;

    std::vector<std::unique_ptr<RenderSurfaceGLES>> m_Surfaces;
    std::vector<SurfaceFramebuffer> m_SurfaceFramebuffers;
    RenderTarget m_Target;
    NativeTextureMap m_NativeTextures;

    uint64_t m_FrameCount = 0;
    uint64_t m_PresentCount = 0;

    // --- Contexts and render-target switching; textures, samplers and render surfaces
    // (TexturesGLES.cpp); render surfaces, transfers and resolves (RenderSurfaceGLES.cpp). ---
public:
    // Made by Init; every platform context the device renders on has its data there.
    GLContextMapGLES& GetContextMap() { return *m_Contexts; }
    // The current context's framebuffer manager; null before Init.
    FramebufferManagerGLES* GetCurrentFramebufferManager();
    DeviceStateGLES& GetDeviceState() { return *m_State; }
    // Makes the data of the platform context the key names current (1: the master context, the
    // first one made current), with GL and the device state reset for it; mip maps still due are
    // generated and the context's targets are bound again at their next use.
    void SetActiveContext(void* key) override;

    // Binds each texture on its unit with the built-in sampler of its sampler index (0 to 3),
    // else with the texture's own parameters; an unknown texture binds none.
    void SetTextures(int32_t shaderStage, int32_t count, const GfxTextureBinding* bindings) override;
    // Sampling parameters of a texture of dimension 2, 3 or 4 (others do nothing): an unknown
    // texture gets an empty GL texture first; trilinear filtering without mip maps is bilinear.
    // Parameters the texture already holds from the last call are not set again.
    void SetTextureSampling(TextureID texture, int32_t dimension, TextureParamsGLES params);
    // An uploaded texture's sampling: the default parameters, with mip maps when the upload's
    // settings (the asynchronous upload's flags) carry more than one level.
    void SetTextureParams(TextureID texture, int32_t dimension, int32_t filterMode, int32_t wrapMode, int32_t anisotropy,
                          bool hasMipmaps, int32_t colorSpace, int32_t depthCompareMode, float mipBias) override;
    // Uploads of every mip level (and every face: the data hold each face's levels in turn). The
    // formats taken are the uncompressed ones of the format table; ARGB32 and ARGB 4:4:4:4 are
    // converted. False, with nothing uploaded, for a compressed format or too few bytes.
    // Colour-space value 1 takes the format's sRGB row.
    bool UploadTexture2D(TextureID texture, int32_t dimension, const uint8_t* data, size_t size, int32_t width,
                         int32_t height, int32_t format, int32_t mipCount, uint32_t uploadFlags, int32_t usageMode,
                         int32_t colorSpace) override;
    bool UploadTextureCube(TextureID texture, const uint8_t* data, size_t size, int32_t faceWidth, int32_t format,
                           int32_t mipCount, uint32_t uploadFlags) override;
    // Arguments after the size: width, height, depth, format, mip count, upload flags.
    bool UploadTexture3D(TextureID texture, const uint8_t* data, size_t size, int32_t width, int32_t height,
                         int32_t depth, int32_t format, int32_t mipCount, uint32_t uploadFlags) override;
    // Arguments after the size: mip level, x, y, width, height, format; into an uploaded texture.
    bool UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t size, int32_t mipLevel, int32_t x,
                                int32_t y, int32_t width, int32_t height, int32_t format) override;
    // Unbinds the texture from every unit, deletes its GL texture and forgets the identifier
    // (and its sparse record).
    void DeleteTexture(TextureID texture) override;
    // Where the caps report sparse textures: sparse storage of the size, format and mip count,
    // recorded with its tile size and sparse level count; the tile size is the answer. Without
    // them, or when the storage cannot be made, a 1 x 1 tile and no record.
    SparseTextureTileSize CreateSparseTexture(TextureID texture, int32_t width, int32_t height, int32_t format,
                                              int32_t mipCount) override;
    // Commits the tile's page of a sparse level and uploads the data there (clamped to the
    // level's size), or releases the page without data; nothing for a texture without a record,
    // a level that is not sparse, a tile outside the level or data shorter than the tile.
    void UploadSparseTextureTile(TextureID texture, int32_t tileX, int32_t tileY, int32_t mipLevel,
                                 const uint8_t* data, size_t size, int32_t rowBytes) override;
    void* GetNativeTexturePointer(TextureID texture) const override;
    // A GL texture made elsewhere (a camera frame) drawn under the identifier; unregistering it, or
    // deleting the identifier, lets go of it without deleting it.
    void RegisterNativeTexture(TextureID texture, void* nativeTexture, int32_t dimension) override;
    void UnregisterNativeTexture(TextureID texture) override;

    size_t GetRenderSurfaceStructSize() const override { return sizeof(RenderSurfaceGLES); }
    RenderSurfaceBase* AllocRenderSurface(bool isColor) override;
    // A texture of the render-texture format (sRGB with flag bit 2, a full mip chain with bit 1)
    // when the surface has a texture identifier and one sample, else a renderbuffer of the
    // samples (at most the driver's); never fails.
    bool CreateColorRenderSurfacePlatform(RenderSurfaceBase& surface, int32_t renderTextureFormat) override;
    // The same with the depth format; a depth-stencil renderbuffer is its own stencil buffer.
    bool CreateDepthRenderSurfacePlatform(RenderSurfaceBase& surface, int32_t depthFormat) override;
    // Deletes the framebuffers that use the surface (in other contexts when they are next made
    // current), then its texture and renderbuffer.
    void DestroyRenderSurfacePlatform(RenderSurfaceBase& surface) override;
    // Records the set as the active target, bound at the next draw, clear or read; the same set
    // again changes nothing unless its flag bit 4 asks for it. Each change is counted.
    void SetRenderTargets(const RenderTargetSet& targets) override;
    RenderSurfaceBase* GetActiveRenderColorSurface(int32_t index) const override;
    RenderSurfaceBase* GetActiveRenderDepthSurface() const override { return m_ActiveTargets.depth; }
    int32_t GetActiveRenderTargetCount() const override { return m_ActiveTargets.colorCount; }
    void DiscardContents(RenderSurfaceBase*& surface) override;
    // Resolves a multisampled colour surface into a colour surface with a texture. Warns "RenderTexture:
    // Resolving non-color surfaces." or "RenderTexture: Resolving NULL buffers." and does nothing when
    // they are not such.
    void ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination) override;
    // Copies the rectangle of the current target to the origin of the colour surface's texture;
    // nothing for no surface, a back-buffer surface or one without a texture.
    void GrabIntoRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth, int32_t x, int32_t y, int32_t width,
                               int32_t height) override;
    // RGBA pixels of the current target's rectangle, rows of width x 4 bytes.
    bool CaptureScreenshot(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* destination) override;
    // Reads the current target's rectangle into the image at (destinationX, destinationY), rows
    // image.rowBytes apart, converting into the image's format (Alpha8, RGB24, RGBA32, ARGB32);
    // false for another format or a rectangle outside the image.
    bool ReadbackImage(const ImageReference& image, int32_t x, int32_t y, int32_t width, int32_t height,
                       int32_t destinationX, int32_t destinationY) override;
    size_t GetPendingMipmapCount() const { return m_PendingMipmaps.Size(); }

private:
    void* CurrentContextKey() const;
    // The device's GL objects of the current context, before the context goes.
    void ReleaseDeviceObjects();
    // The texture's map entry, with a GL texture of the dimension made when it had none.
    const NativeTextureRecord& FindOrCreateTexture(TextureID texture, int32_t dimension);
    // No unit stays cached as holding a GL texture made elsewhere: given up, or adopted (again)
    // under a name its owner may have deleted and been handed back for a new texture.
    void ForgetAdoptedTexture(uint32_t name);
    // The texture's GL object is new or re-made: its next sampling sets every parameter. The entry
    // stays (no GL texture is named 0), so a frame texture adopted anew each frame allocates
    // nothing; it goes with the texture.
    void ForgetTextureSampling(TextureID texture)
    {
        if (const auto held = m_TextureSampling.find(texture); held != m_TextureSampling.end())
            held->second.name = 0;
    }
    bool UploadTextureLevels(TextureID texture, int32_t dimension, const uint8_t* data, size_t size, int32_t width,
                             int32_t height, int32_t depth, int32_t format, int32_t mipCount, uint32_t uploadFlags,
                             bool sRGB);
    // Compressed levels: as they are where the caps have the format, else decoded into RGBA32.
    bool UploadCompressedTextureLevels(TextureID texture, int32_t dimension, const uint8_t* data, size_t size,
                                       int32_t width, int32_t height, int32_t format, int32_t mipCount,
                                       uint32_t uploadFlags, bool sRGB);
    // The GL texture an upload writes, with its storage allocated when it has none. Immutable
    // storage cannot change, so a creating upload (flag bit 1) whose size, format row or level
    // count differs from the storage's gets a new GL texture.
    uint32_t PrepareTextureStorage(TextureID texture, int32_t dimension, int32_t row, int32_t mipCount, int32_t width,
                                   int32_t height, int32_t depth, uint32_t uploadFlags);
    // Only the levels given are sampled.
    void LimitSampledLevels(uint32_t name, int32_t dimension, int32_t mipCount);
    void CreateSurfaceStorage(RenderSurfaceGLES& surface, int32_t row);
    // The device's target follows the framebuffer manager's active set.
    void TakeTargetFromManager();

    std::unique_ptr<GLContextMapGLES> m_Contexts;
    // The set last given to SetRenderTargets.
    RenderTargetSet m_ActiveTargets;
    PendingMipmapsGLES m_PendingMipmaps;
    // Textures whose GL texture the device made (render surfaces, uploads): deleted with it.
    std::set<TextureID> m_OwnedTextures;
    // The immutable storage of uploaded textures, as allocated.
    struct TextureStorageGLES
    {
        int32_t row;
        int32_t width;
        int32_t height;
        int32_t depth;
        int32_t mipCount;
        friend bool operator==(const TextureStorageGLES&, const TextureStorageGLES&) = default;
    };
    std::map<TextureID, TextureStorageGLES> m_TextureStorage;
    // The parameters SetTextureSampling last gave each texture's GL object (its name kept, so a
    // changed name never matches). Frame textures are bound with the same sampling every frame.
    struct TextureSamplingGLES
    {
        uint32_t name;
        TextureParamsGLES params;
    };
    std::map<TextureID, TextureSamplingGLES> m_TextureSampling;
    struct SparseTextureGLES
    {
        int32_t row;
        int32_t width;
        int32_t height;
        int32_t tileWidth;
        int32_t tileHeight;
        int32_t sparseLevels;
    };
    std::map<TextureID, SparseTextureGLES> m_SparseTextures;
    std::set<uint32_t> m_OwnedRenderbuffers;

    // --- Textures that compute shaders write as images (GfxDeviceGLESDraw.cpp). ---
private:
    // Binds a render texture at the image unit for random writes; nothing for a texture the
    // device has no render texture for, and a warning (nothing bound) for a format GL cannot
    // write as an image.
    void BindRandomWriteTexture(ComputeGLES& compute, TextureID texture, int32_t unit);
    // The draw's random-write targets: textures at the image unit of their index, buffers at the
    // storage binding of their index with the counter the program's buffer entry there names,
    // reset to 0 for every draw.
    void BindDrawRandomWriteTargets(ComputeGLES& compute);
    // The compute resources when a compute call made them (only then can a shader have written
    // a texture), else null.
    ComputeGLES* ComputeIfMade() const;
    // The render-texture format of each colour surface's texture.
    std::map<TextureID, int32_t> m_RenderTextureFormats;
};

// The main device when it is the OpenGL ES device, else null.
GfxDeviceGLES* GetGfxDeviceGLES();
