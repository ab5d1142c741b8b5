#pragma once
// The device of the null renderer kind: it draws nothing, yet answers every operation as a
// device would, so a player runs its frames headless without a graphics API. It keeps what
// callers read back (states, matrices, viewport, scissor, targets), gives buffers plain memory
// (writes land somewhere and deletes free them), accepts uploads without keeping them and
// reports capabilities it honours: no compute, no GPU skinning, no readback. Main thread, or the
// render thread of a threaded client that drives it.
#include <cstdint>
#include <vector>

#include "Runtime/GfxDevice/GfxThreadableDevice.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"

class GfxDeviceNull : public GfxThreadableDevice
{
public:
    explicit GfxDeviceNull(GfxDeviceRenderer renderer = kGfxRendererNull);
    ~GfxDeviceNull() override;

    // Fills the capabilities with the null device's answers.
    bool Initialize() override;

    void SetSRGBWrite(bool enable) override { m_SRGBWrite = enable; }
    bool GetSRGBWrite() const override { return m_SRGBWrite; }
    void SetInvertCulling(bool invert) override { m_InvertCulling = invert; }
    // A change sets the last requested raster state again, with the override applied.
    void SetForceCullMode(int32_t cullMode) override;
    void SetWireframe(bool wireframe) override { m_Wireframe = wireframe; }
    bool GetWireframe() const override { return m_Wireframe; }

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
    void SetDepthState(const DeviceDepthState* state) override { m_CurrentDepthState = state; }
    void SetStencilState(const DeviceStencilState* state, int32_t stencilRef) override;
    void SetRasterState(const DeviceRasterState* state) override;

    void Clear(uint32_t, const float*, float, int32_t) override {}
    void SetViewport(const GfxRect& rect) override { m_Viewport = rect; }
    GfxRect GetViewport() const override { return m_Viewport; }
    void SetScissorRect(const GfxRect& rect) override;
    void DisableScissor() override { m_ScissorEnabled = false; }
    bool IsScissorEnabled() const override { return m_ScissorEnabled; }
    GfxRect GetScissorRect() const override { return m_ScissorRect; }

    void SetWorldMatrix(const Matrix4x4f& matrix) override;
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    // Keeps the matrix and the device-adjusted copy (the capabilities' depth range and the
    // invert-projection flag).
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    const Matrix4x4f& GetWorldViewMatrix() const override;
    const Matrix4x4f& GetWorldMatrix() const override { return m_WorldMatrix; }
    const Matrix4x4f& GetViewMatrix() const override { return m_ViewMatrix; }
    const Matrix4x4f& GetProjectionMatrix() const override { return m_ProjectionMatrix; }
    const Matrix4x4f& GetDeviceProjectionMatrix() const override { return m_DeviceProjectionMatrix; }
    void SetNegativeScaleWinding(bool flip) override { m_NegativeScaleWinding = flip; }

    // Programs apply their own values here; no stage ever has a program bound.
    void SetShaderPropertiesCopied(const ShaderPropertyValues&) override {}
    void SetTextures(int32_t, int32_t, const GfxTextureBinding*) override {}
    bool IsShaderActive(int32_t) const override { return false; }
    void BeforeDrawCall() override {}
    void SetShadersThreadable(GpuProgram* const* programs, const GpuProgramParameters* const* parameters,
                              const uint8_t* const* values) override;

    // Buffers hold their bytes in plain memory, registered with the device until deleted.
    VertexBuffer* CreateVertexBuffer() override;
    IndexBuffer* CreateIndexBuffer() override;
    void UpdateBuffer(GfxBuffer* buffer, GfxBufferUsage usage, int32_t mode, uint32_t size, const void* data) override;
    // Null past the buffer's storage.
    void* BeginBufferWrite(GfxBuffer* buffer, uint32_t offset, uint32_t size) override;
    void EndBufferWrite(GfxBuffer*, uint32_t) override {}
    void DeleteBuffer(GfxBuffer* buffer) override;
    // The bytes a buffer of a null device holds.
    static const std::vector<uint8_t>& GetBufferBytes(const GfxBuffer& buffer);
    VertexDeclaration* GetVertexDeclaration(const VertexChannelsLayout& layout) override;

    // Surfaces are records without storage; their platform part succeeds, since nothing is
    // ever drawn into them. Resolving, discarding and grabbing do nothing; readbacks answer false.
    size_t GetRenderSurfaceStructSize() const override { return sizeof(RenderSurfaceBase); }
    bool CreateColorRenderSurfacePlatform(RenderSurfaceBase&, int32_t) override { return true; }
    bool CreateDepthRenderSurfacePlatform(RenderSurfaceBase&, int32_t) override { return true; }
    void DestroyRenderSurfacePlatform(RenderSurfaceBase&) override {}
    void UpdateRenderSurfaceFlags(RenderSurfaceBase&, uint32_t, uint32_t) override {}
    void SetRenderTargets(const RenderTargetSet& targets) override { m_ActiveTargets = targets; }
    RenderSurfaceBase* GetActiveRenderColorSurface(int32_t index) const override;
    RenderSurfaceBase* GetActiveRenderDepthSurface() const override { return m_ActiveTargets.depth; }
    int32_t GetActiveRenderTargetCount() const override { return m_ActiveTargets.colorCount; }
    const RenderTargetSet& GetActiveTargets() const { return m_ActiveTargets; }
    void ResolveColorSurface(RenderSurfaceBase*, RenderSurfaceBase*) override {}
    void DiscardContents(RenderSurfaceBase*&) override {}
    void GrabIntoRenderTexture(RenderSurfaceBase*, RenderSurfaceBase*, int32_t, int32_t, int32_t, int32_t) override {}
    bool CaptureScreenshot(int32_t, int32_t, int32_t, int32_t, uint8_t*) override { return false; }
    bool ReadbackImage(const ImageReference&, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override
    {
        return false;
    }

    // Uploads are accepted and dropped: nothing samples them.
    bool UploadTextureSubData2D(TextureID, const uint8_t*, size_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                int32_t) override
    {
        return true;
    }
    bool UploadTexture3D(TextureID, const uint8_t*, size_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                         uint32_t) override
    {
        return true;
    }
    bool UploadTexture2D(TextureID, int32_t, const uint8_t*, size_t, int32_t, int32_t, int32_t, int32_t, uint32_t,
                         int32_t, int32_t) override
    {
        return true;
    }
    bool UploadTextureCube(TextureID, const uint8_t*, size_t, int32_t, int32_t, int32_t, uint32_t) override
    {
        return true;
    }
    void SetTextureParams(TextureID, int32_t, int32_t, int32_t, int32_t, bool, int32_t, int32_t, float) override {}
    void DeleteTexture(TextureID) override {}

    // Frames: always ready and valid; the present reaches the platform layer like a real one's.
    bool IsReadyToBeginFrame() const override { return true; }
    void BeginFrame() override { m_InsideFrame = true; }
    void EndFrame() override { m_InsideFrame = false; }
    void PresentBackBuffer() override { PresentThroughPlatform(); }
    bool IsValidState() const override { return true; }
    void FinishRendering() override {}
    void RecreateResources() override {}
    void FlushCommands() override {}

    // No thread state to move.
    bool AcquireThreadOwnership() override { return true; }
    void ReleaseThreadOwnership() override {}

protected:
    // The installed buffer over this device's own plain-memory buffers; none without a factory.
    std::unique_ptr<DynamicVBO> CreateDynamicVBO() override;

private:
    // Plain declarations, one per distinct layout.
    class DeclarationCache final : public VertexDeclarationCache
    {
    public:
        ~DeclarationCache() override { Clear(); }

    protected:
        VertexDeclaration* CreateDeclaration(const VertexChannelsLayout&) override { return new VertexDeclaration(); }
        void DestroyDeclaration(VertexDeclaration* declaration) override { delete declaration; }
    };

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
    DeclarationCache m_Declarations;
};
