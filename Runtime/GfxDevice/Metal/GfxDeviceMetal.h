#pragma once
// The rendering device on Metal. It runs on the main thread, never waits for the GPU except in
// read-backs, creates every Metal state object once per distinct description and sends state
// to the encoder lazily at the next draw. Passes open at the first draw or clear after the
// targets changed and close when they change again or the frame is presented.
#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>

#include "Host/Metal/Metal.h"
#include "Runtime/GfxDevice/AsyncUploadConversion.h"
#include "Runtime/GfxDevice/GfxThreadableDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Metal/BuffersMetal.h"
#include "Runtime/GfxDevice/Metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/Metal/MetalContext.h"
#include "Runtime/GfxDevice/Metal/RenderSurfaceMetal.h"
#include "Runtime/GfxDevice/Metal/TexturesMetal.h"

// Everything the draw's pipeline depends on, zero-filled and compared byte by byte.
struct MetalPipelineKey
{
    const void* vertexProgram;
    const void* fragmentProgram;
    const void* declaration;
    const void* blendState;
    ChannelAssignments channels;
    uint8_t strides[4];
    uint64_t colorFormats[kMaxRenderTargetColorSurfaces];
    uint64_t depthFormat;
    uint64_t stencilFormat;
    int32_t sampleCount;
    uint8_t depthWrite;
    uint8_t hasStencil;
    uint8_t needsDefaultStream;
    uint8_t padding;
};
static_assert(std::is_trivially_copyable_v<ChannelAssignments>, "the pipeline key is compared byte by byte");

struct MetalDepthStencilKey
{
    const void* depthState;
    const void* stencilState;
    uint8_t invertProjection;
    uint8_t hasDepth;
    uint8_t hasStencil;
    uint8_t padding[5];
};

template <class Key>
struct MetalBytewiseLess
{
    bool operator()(const Key& a, const Key& b) const { return std::memcmp(&a, &b, sizeof(Key)) < 0; }
};

// The pipeline of the final blit into the drawable and the quad it draws.
struct MetalFinalBlitState
{
    mtl::FunctionRef vertexFunction;
    mtl::FunctionRef fragmentFunction;
    mtl::BufferRef vertexBuffer;
    mtl::BufferRef indexBuffer;
    mtl::VertexDescriptor vertexDescriptor;
    mtl::RenderPipelineStateRef pipeline;
    RenderSurfaceMetal* target = nullptr;
    bool prepared = false;
};
// A pipeline state from the system device; Metal's refusal is printed and gives null.
mtl::RenderPipelineStateRef NewMetalPipelineState(const mtl::RenderPipelineDescriptor& descriptor);

// The embedded shader source of the final blit (functions "vprog" and "fshader").
const char* GetMetalFinalBlitSource();

class GfxDeviceMetal final : public GfxThreadableDevice
{
public:
    GfxDeviceMetal();
    ~GfxDeviceMetal() override;

    bool Initialize() override;
    // Metal objects belong to no thread: any thread may take the device over, and the frame's
    // command buffer is committed at present, not at a hand-over.
    bool AcquireThreadOwnership() override { return true; }
    void ReleaseThreadOwnership() override {}

    // State.
    void InvalidateState() override;
    void SetInvertProjectionMatrix(bool invert) override;
    void SetSRGBWrite(bool enable) override { m_SRGBWrite = enable; }
    bool GetSRGBWrite() const override { return m_SRGBWrite; }
    void SetInvertCulling(bool invert) override;
    void SetForceCullMode(int32_t cullMode) override;
    void SetGlobalDepthBias(float bias, float slopeBias) override;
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
    void SetBlendState(const DeviceBlendState* state) override { m_CurrentBlendState = state; }
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int32_t stencilRef) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetWireframe(bool wireframe) override;
    bool GetWireframe() const override { return m_Wireframe; }
    void SetNegativeScaleWinding(bool flip) override;

    // Clears, viewport and scissor.
    void Clear(uint32_t clearFlags, const float color[4], float depth, int32_t stencil) override;
    void SetViewport(const GfxRect& rect) override;
    GfxRect GetViewport() const override { return m_Viewport; }
    void SetScissorRect(const GfxRect& rect) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override { return false; }
    GfxRect GetScissorRect() const override { return m_Scissor; }

    // Transforms.
    void SetWorldMatrix(const Matrix4x4f& matrix) override;
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    const Matrix4x4f& GetWorldViewMatrix() const override;
    const Matrix4x4f& GetWorldMatrix() const override { return m_World; }
    const Matrix4x4f& GetViewMatrix() const override { return m_View; }
    const Matrix4x4f& GetProjectionMatrix() const override { return m_Projection; }
    const Matrix4x4f& GetDeviceProjectionMatrix() const override { return m_DeviceProjection; }

    // Programs.
    GpuProgram* CreateGpuProgram(int32_t programType, const char* source, GpuProgramOutput& output) override;
    void DestroyGpuProgram(GpuProgram* program) override;
    void SetShadersThreadable(GpuProgram* const* programs, const GpuProgramParameters* const* parameters,
                              const uint8_t* const* values) override;
    void SetShaderPropertiesCopied(const ShaderPropertyValues& sheet) override;
    void SetTextures(int32_t shaderStage, int32_t count, const GfxTextureBinding* bindings) override;
    bool IsShaderActive(int32_t stage) const override;
    void SetGpuProgramName(GpuProgram* program, const char* name) override;
    void BeforeDrawCall() override;

    // Buffers.
    VertexBuffer* CreateVertexBuffer() override;
    IndexBuffer* CreateIndexBuffer() override;
    void UpdateBuffer(GfxBuffer* buffer, GfxBufferUsage usage, int32_t mode, uint32_t size, const void* data) override;
    void* BeginBufferWrite(GfxBuffer* buffer, uint32_t offset, uint32_t size) override;
    void EndBufferWrite(GfxBuffer* buffer, uint32_t bytesWritten) override;
    void DeleteBuffer(GfxBuffer* buffer) override { DestroyMetalBuffer(buffer); }
    void SetBufferName(GfxBuffer* buffer, const char* name) override;
    VertexDeclaration* GetVertexDeclaration(const VertexChannelsLayout& layout) override
    {
        return m_Declarations.GetVertexDeclaration(layout);
    }
    void DrawBuffers(GfxBuffer* indexBuffer, const VertexStream* streams, int32_t streamCount,
                     const DrawBuffersRange* ranges, int32_t rangeCount, const VertexDeclaration* declaration,
                     const ChannelAssignments& channels) override;

    // Surfaces and targets.
    size_t GetRenderSurfaceStructSize() const override { return sizeof(RenderSurfaceMetal); }
    RenderSurfaceBase* AllocRenderSurface(bool isColor) override;
    void DeallocRenderSurface(RenderSurfaceBase* surface) override;
    void CopyRenderSurfaceDesc(RenderSurfaceBase& destination, const RenderSurfaceBase& source) override;
    bool CreateColorRenderSurfacePlatform(RenderSurfaceBase& surface, int32_t colorFormat) override;
    bool CreateDepthRenderSurfacePlatform(RenderSurfaceBase& surface, int32_t depthFormat) override;
    void DestroyRenderSurfacePlatform(RenderSurfaceBase& surface) override;
    void UpdateRenderSurfaceFlags(RenderSurfaceBase&, uint32_t, uint32_t) override {}
    void SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name) override;
    void SetRenderTargets(const RenderTargetSet& targets) override;
    RenderSurfaceBase* GetActiveRenderColorSurface(int32_t index) const override;
    RenderSurfaceBase* GetActiveRenderDepthSurface() const override { return m_ActiveTargets.depth; }
    int32_t GetActiveRenderTargetCount() const override { return m_ActiveTargets.colorCount; }
    void ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination) override;
    void DiscardContents(RenderSurfaceBase*& surface) override;
    void GrabIntoRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth, int32_t x, int32_t y,
                               int32_t width, int32_t height) override;
    bool CaptureScreenshot(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* destination) override;
    bool ReadbackImage(const ImageReference& image, int32_t x, int32_t y, int32_t width, int32_t height,
                       int32_t destinationX, int32_t destinationY) override;

    // Textures.
    void RegisterNativeTexture(TextureID texture, void* nativeTexture, int32_t dimension) override;
    void UnregisterNativeTexture(TextureID texture) override;
    void* GetNativeTexturePointer(TextureID texture) const override;
    bool UploadTexture2D(TextureID texture, int32_t dimension, const uint8_t* data, size_t size, int32_t width,
                         int32_t height, int32_t format, int32_t mipCount, uint32_t uploadFlags, int32_t usageMode,
                         int32_t colorSpace) override;
    bool UploadTextureCube(TextureID texture, const uint8_t* data, size_t size, int32_t faceWidth, int32_t format,
                           int32_t mipCount, uint32_t uploadFlags) override;
    bool UploadTexture3D(TextureID texture, const uint8_t* data, size_t size, int32_t width, int32_t height,
                         int32_t depth, int32_t format, int32_t mipCount, uint32_t uploadFlags) override;
    bool UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t size, int32_t mipLevel, int32_t x,
                                int32_t y, int32_t width, int32_t height, int32_t format) override;
    void DeleteTexture(TextureID texture) override;
    // The upload behind the interface's forms (which upload in the linear colour space); size is
    // the bytes of every face, a cube's six faces one after another. Data shorter than the image
    // uploads nothing.
    bool UploadMetalTexture(TextureID texture, int32_t dimension, const uint8_t* data, size_t size, int32_t width,
                            int32_t height, int32_t depth, int32_t format, int32_t mipCount, bool sRGB);
    // Filter, wrap and anisotropy reach the texture's sampler; Metal samplers have no depth
    // compare mode of their own here, and the colour space is the texture's format.
    void SetTextureParams(TextureID texture, int32_t dimension, int32_t filterMode, int32_t wrapMode, int32_t anisotropy,
                          bool hasMipmaps, int32_t colorSpace, int32_t depthCompareMode, float mipBias) override;
    // Filter (0 point, 1 bilinear, 2 trilinear), wrap (0 repeat, 1 clamp) and anisotropy of the
    // texture's sampler; an identifier without a texture is ignored.
    void SetTextureSampling(TextureID texture, int32_t filter, int32_t wrap, int32_t anisotropy);
    void SetTextureName(TextureID texture, const char* name) override;
    // Registers a Metal texture under the identifier (render surfaces, the shell's textures).
    void RegisterMetalTexture(TextureID texture, mtl::TextureRef metalTexture, bool external);
    // Registers the 4 x 4 placeholder under the identifier, bilinear and clamped.
    void BindPlaceholderTexture(TextureID texture);
    // Pixel conversions and decompression come from the texture module.
    void SetImageServices(const AsyncUploadImageServices& services) { m_ImageServices = services; }

    // Frames.
    bool IsReadyToBeginFrame() const override { return true; }
    void BeginFrame() override;
    void EndFrame() override { m_InsideFrame = false; }
    void PresentBackBuffer() override;
    bool IsValidState() const override { return true; }
    void FinishRendering() override {}
    // The frame's one command buffer is committed at the frame's end: committing earlier would
    // end the render pass, and encoded commands are the GPU's at that commit anyway.
    void FlushCommands() override {}
    void RecreateResources() override {}
    void* GetNativeGfxDevice() override { return GetMetalContext().device.get(); }
    int32_t SetActiveDisplay(int32_t) override { return 0; }

    // Passes (the free functions of the frame reach them through the device).
    void SetRenderTargetsDirect(const RenderTargetSet& targets);
    void EndRenderPass();
    void BeginRenderPass(uint32_t clearFlags, const float color[4], int32_t stencil, float depth);
    void EnsureRenderPass();
    void TakePassPipelineKey();
    bool IsPassOpen() const { return m_PassOpen; }
    // Called at each frame's start with the main display's surfaces.
    void StartFrame(RenderSurfaceBase* color, RenderSurfaceBase* depth);
    RenderSurfaceMetal& GetBackBufferColor() { return *static_cast<RenderSurfaceMetal*>(m_BackBufferColor); }
    RenderSurfaceMetal& GetBackBufferDepth() { return *static_cast<RenderSurfaceMetal*>(m_BackBufferDepth); }
    const RenderTargetSet& GetActiveTargets() const { return m_ActiveTargets; }

    // The final blit of an off-screen colour target into the drawable.
    bool PrepareFinalBlit(MetalFinalBlitState& state, RenderSurfaceMetal& target);
    void FinalBlit(MetalFinalBlitState& state, TextureID source);

    // Parts tests and the draw path read.
    const mtl::RenderPipelineStateRef& GetPipelineState(const MetalPipelineKey& key);
    mtl::DepthStencilStateRef GetDepthStencilState(const MetalDepthStencilKey& key);
    MetalConstantBufferRing& GetConstantRing() { return m_ConstantRing; }
    MetalTextureTable& GetTextures() { return m_Textures; }
    MetalSamplerCache& GetSamplerCache() { return m_Samplers; }
    size_t GetPipelineCacheSize() const { return m_Pipelines.size(); }
    GpuProgramMetal* GetStageProgram(int32_t stage) const { return m_Programs[size_t(stage)]; }

protected:
    std::unique_ptr<DynamicVBO> CreateDynamicVBO() override;

private:
    struct ReadImage
    {
        std::unique_ptr<uint8_t[]> bytes;
        ImageReference image;
    };
    ReadImage ReadbackSurface(RenderSurfaceMetal& surface, int32_t x, int32_t y, int32_t width, int32_t height);
    void ResetLoadActionsForReadback();
    void FinishReadback();
    void ApplyDepthStencil(bool hasDepth, bool hasStencil);
    void ApplyRaster();
    void BindTextures();
    bool BindTexture(int32_t stage, int32_t unit, int32_t samplerIndex, TextureID texture);
    void ApplyViewport();
    void ApplyScissor();
    void WriteBuiltinMatrices(int32_t stage);
    GfxRect FlipForActiveSurface(const GfxRect& rect) const;

    // Transforms.
    Matrix4x4f m_World;
    Matrix4x4f m_View;
    Matrix4x4f m_Projection;
    Matrix4x4f m_DeviceProjection;
    mutable Matrix4x4f m_WorldView;
    mutable uint32_t m_TransformDirty = 0;

    MetalConstantBufferRing m_ConstantRing;
    std::array<GpuProgramMetal*, kMetalStageCount> m_Programs{};
    std::array<const GpuProgramParameters*, kMetalStageCount> m_Parameters{};
    // Per stage, a bit for each built-in matrix whose binding lies inside the constant buffer:
    // found once when the programs are set, not at every draw.
    std::array<uint32_t, kMetalStageCount> m_BuiltinMatrixEntries{};

    std::map<MetalPipelineKey, mtl::RenderPipelineStateRef, MetalBytewiseLess<MetalPipelineKey>> m_Pipelines;
    // The last looked-up key and its pipeline: consecutive draws with unchanged state skip the map.
    // m_Pipelines never loses an entry, so the last one's address stays valid.
    MetalPipelineKey m_LastPipelineKey{};
    // The part of a draw's pipeline key the open pass fixes (target formats, samples, stencil),
    // everything else zero: taken when the pass opens, so a draw copies it instead of reading
    // every target.
    MetalPipelineKey m_PassPipelineKey{};
    const mtl::RenderPipelineStateRef* m_LastPipeline = nullptr;
    // Whether a draw of the open pass looked up the last key: its target part is then the
    // pass's, and the next draw compares only the rest.
    bool m_LastPipelineInPass = false;
    std::map<MetalDepthStencilKey, mtl::DepthStencilStateRef, MetalBytewiseLess<MetalDepthStencilKey>>
        m_DepthStencilStates;
    GfxStateCache<GfxBlendState, DeviceBlendState> m_BlendStates;
    GfxStateCache<GfxDepthState, DeviceDepthState> m_DepthStates;
    GfxStateCache<GfxStencilState, DeviceStencilState> m_StencilStates;
    GfxStateCache<GfxRasterState, DeviceRasterState> m_RasterStates;
    bool m_RasterDirty = true;
    bool m_DepthStencilDirty = true;

    struct StreamBinding
    {
        const mtl::Buffer* buffer = nullptr;
        int64_t offset = -1;
    };
    std::array<StreamBinding, 4> m_Streams{};
    std::array<std::array<TextureID, 32>, kMetalStageCount> m_BoundTextures{};
    bool m_TexturesDirty = true;
    const mtl::RenderPipelineState* m_CurrentPipeline = nullptr;

    VertexDeclarationCacheMetal m_Declarations;
    GfxRect m_Viewport;
    GfxRect m_Scissor;
    GfxRect m_SurfaceViewport;
    GfxRect m_SurfaceScissor;
    MetalSamplerCache m_Samplers;
    MetalTextureTable m_Textures;
    mtl::TextureRef m_Placeholder;
    AsyncUploadImageServices m_ImageServices;
    mtl::BufferRef m_DefaultAttributes;
    VertexChannelDesc m_DefaultChannel{4, 0, 0, 4};

    RenderTargetSet m_ActiveTargets;
    bool m_PassOpen = false;
    int32_t m_SurfacesFetchedFrame = -1;
    bool m_Wireframe = false;
    bool m_SRGBWrite = false;
};

// The Metal device, or null (after the screen-size line) when the shell has no Metal device.
std::unique_ptr<GfxDeviceMetal> CreateGfxDeviceMetal();
// Writes the device's capabilities into the record.
void InitMetalGraphicsCaps(GraphicsCaps& caps, const mtl::Device& device, uint64_t physicalMemoryMB);
// Registers the Metal device as the back end of renderer kind 16.
void RegisterGfxDeviceMetal();

// The frame, called by the player's frame start and end: the start increments the frame
// counter and makes the main display's surfaces the target; the end hands over the command
// buffer (the caller commits it) with a handler that records the frame as completed.
void MetalStartFrame(RenderSurfaceBase* color, RenderSurfaceBase* depth);
mtl::CommandBufferRef MetalEndFrame();
void MetalSetBackBufferSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth);
