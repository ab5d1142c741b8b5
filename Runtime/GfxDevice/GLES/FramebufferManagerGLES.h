#pragma once
// Framebuffer objects by combination of attachments: each distinct set of render surfaces (its
// key) gets one framebuffer object, created on first use and kept, so switching between known
// combinations is a lookup and one bind. Platform-made framebuffers are registered under the
// key of the surfaces they render into. One manager per GL context.
//
// The manager also keeps the context's render targets and defers binding: activating a set only
// records it (the active set, pending), and its framebuffer and viewport reach GL when a clear or
// draw applies it (the current set). Contents a set does not need are discarded at that point.
//
// Render-target switching: one framebuffer per combination of surfaces, binding deferred to the
// first clear, read or draw; a surface destroyed by one context leaves the others' sets at once and
// their framebuffers at their next purge.
//
// Framebuffers: one framebuffer object per key of attachments (texture identifiers resolved through
// a NativeTextureMap, renderbuffers, mip, face), created on first use with draw buffers and a
// common label, or registered from the platform; owned ones are deleted with the manager. It also
// holds the context's render targets: ActivateSet records the active set (pending; invalidations
// requested on the current set run first), ApplyPending binds it with its viewport and then
// discards (requiresTargetSwitchDiscard) or clears (requiresTargetSwitchClear) the surfaces whose
// load action says their contents are not needed; Clear applies the pending set and clears only
// what it has (a full-target clear replaces the switch clear); Invalidate names the current
// framebuffer's attachments (or GL_COLOR/GL_DEPTH/GL_STENCIL on framebuffer 0);
// InvalidateBackBufferDepth runs while the back buffer is current. The device's Clear is the
// current manager's. Clears go through a DeviceClearGLES the device may replace; the default opens
// the write masks of what it clears and puts GL's masks back.
#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "Runtime/GfxDevice/RenderSurface.h"

class BlitProgramGLES;
class GLContextMapGLES;
class GLWrapperGLES;
class PendingMipmapsGLES;
class NativeTextureMap;

constexpr int32_t kMaxRenderTargetColors = 8;

// The surfaces of one render target: colours, optional depth, the mip level and cube face (-1
// for none) rendered to.
struct RenderTargetSetGLES
{
    std::array<RenderSurfaceGLES*, kMaxRenderTargetColors> colors = {};
    RenderSurfaceGLES* depth = nullptr;
    uint32_t colorCount = 0;
    int32_t mipLevel = 0;
    int32_t face = -1;
    int32_t colorLoadAction = 0;
    uint8_t depthLoadAction = 0;

    // One colour (count 0 when null) and one depth surface.
    static RenderTargetSetGLES Of(RenderSurfaceGLES* color, RenderSurfaceGLES* depth);
};

// What tells two render targets apart: their attachments' texture identifiers and
// renderbuffers, mip level and face. Fields beyond the colour count, and depth fields without
// depth, are zero, so equal sets compare equal.
struct FramebufferKeyGLES
{
    uint32_t colorCount = 0;
    struct Attachment
    {
        int32_t texture = 0;
        uint32_t renderbuffer = 0;
        auto operator<=>(const Attachment&) const = default;
    };
    std::array<Attachment, kMaxRenderTargetColors> colors = {};
    bool hasDepth = false;
    uint32_t depthRenderbuffer = 0;
    int32_t depthTexture = 0;
    uint32_t stencilRenderbuffer = 0;
    int32_t mipLevel = 0;
    int32_t face = -1;

    auto operator<=>(const FramebufferKeyGLES&) const = default;

    static FramebufferKeyGLES Of(const RenderTargetSetGLES& set);
    // Whether any attachment of the key is (part of) the surface.
    bool References(const RenderSurfaceGLES& surface) const;
};

// A viewport or scissor rectangle.
struct TargetRectGLES
{
    int32_t x = 0, y = 0, width = 0, height = 0;
    bool operator==(const TargetRectGLES&) const = default;
};

// The device's clear of the bound target: clear flags (GfxClearFlags), colour, depth, stencil;
// it opens the write masks of what it clears.
using DeviceClearGLES = std::function<void(uint32_t flags, const std::array<float, 4>& color, float depth,
                                           int32_t stencil)>;

class FramebufferManagerGLES
{
public:
    // Textures of surfaces resolve to GL names through the map.
    FramebufferManagerGLES(GLWrapperGLES& api, const NativeTextureMap& textures);
    // Deletes the framebuffer objects it created (registered ones belong to their maker).
    ~FramebufferManagerGLES();
    FramebufferManagerGLES(const FramebufferManagerGLES&) = delete;
    FramebufferManagerGLES& operator=(const FramebufferManagerGLES&) = delete;

    uint32_t GetOrCreateFramebuffer(const RenderTargetSetGLES& set);
    uint32_t GetColorFramebuffer(RenderSurfaceGLES* color);
    uint32_t GetDepthOnlyFramebuffer(RenderSurfaceGLES* depth);
    // Records a framebuffer made elsewhere under the set's key, replacing any previous entry.
    void RegisterFramebuffer(const RenderTargetSetGLES& set, uint32_t framebuffer);
    size_t GetFramebufferCount() const { return m_Framebuffers.size(); }

    // The framebuffer the context's back buffer is rendered into (0 until set).
    void SetBackBufferFramebuffer(uint32_t framebuffer) { m_BackBufferFramebuffer = framebuffer; }
    uint32_t GetBackBufferFramebuffer() const { return m_BackBufferFramebuffer; }
    // Replaces the clear used for clears and the target-switch clear; the default clears through
    // the wrapper with every write mask of what it clears open.
    void SetDeviceClear(DeviceClearGLES clear) { m_DeviceClear = std::move(clear); }

    // The back buffer's records and the framebuffer that renders into them (recorded under their
    // key); the set a destroyed target falls back to, and what stands in for a surface of the
    // active set that has no size.
    void SetBackBuffer(RenderSurfaceGLES* color, RenderSurfaceGLES* depth, uint32_t framebuffer);
    const RenderTargetSetGLES& GetBackBufferSet() const { return m_BackBufferSet; }

    // Makes the set the active one, pending until applied, with the viewport of its colour 0
    // (of its depth when it has no colour). Invalidations requested on surfaces of the current
    // set run first. A colour 0 or depth without size stands for the back buffer's.
    void ActivateSet(const RenderTargetSetGLES& set);
    // Binds the active set when it is pending and applies its viewport. Mip maps queued when the
    // previous set was bound are generated now that rendering into them has ended, and the new
    // set's colours that want mip maps are queued. Its surfaces whose contents are not needed
    // are then discarded or cleared as the driver asks.
    void ApplyPending();
    // The render textures whose mip maps wait for the next target switch (the device's queue);
    // none: no mip maps are generated.
    void SetPendingMipmaps(PendingMipmapsGLES* queue) { m_PendingMipmaps = queue; }

    // After GL state was reset behind the manager (a new frame, a state invalidation): the next
    // use binds the active set again and gives GL its viewport anew.
    void BeginFrame();
    // The context was made current again: as BeginFrame, the targets are re-established and the
    // framebuffers of surfaces destroyed meanwhile in other contexts are deleted.
    void OnContextMadeCurrent();
    // A framebuffer bind by the platform (binding index of the wrapper): through the wrapper's
    // cache; a draw binding other than the current set's makes the set pending again, so the
    // device's next use binds its own target back.
    void BindFramebufferForPlatform(int32_t binding, uint32_t framebuffer);

    // The surface is going: the framebuffers that use it are deleted here and, through the
    // context map (may be null), in the other contexts when they are next made current; it
    // leaves the pending mip maps. A destroyed active target falls back to the back buffer, with
    // the warning "RenderTexture warning: Destroying active render texture. Switching to main
    // context.". The surface's own texture and renderbuffer are the caller's to delete.
    void DestroySurface(const RenderSurfaceGLES& surface, GLContextMapGLES* contexts);
    // The surface's record is going (it was the platform's, or is destroyed already): as
    // DestroySurface without the warning, so that no set keeps pointing at it.
    void ForgetSurface(const RenderSurfaceGLES& surface, GLContextMapGLES* contexts);
    // Another context destroys the surface: it leaves this context's targets now, and its
    // framebuffers go at the next ProcessPendingPurges.
    void ScheduleSurfacePurge(const RenderSurfaceGLES& surface);
    void ProcessPendingPurges();
    size_t GetPendingPurgeCount() const { return m_PurgeTextures.size() + m_PurgeRenderbuffers.size(); }
    // The surface's contents are not needed any more: it loads nothing at its next bind, and
    // where the driver can, it is invalidated when the current set is left.
    void MarkDiscard(RenderSurfaceGLES& surface);
    // The GL context was lost or replaced: framebuffer objects and the blit program are
    // forgotten without GL calls.
    void ForgetGLObjects();
    // The context's program that copies a texture onto the current target (output with alpha),
    // built on first use.
    BlitProgramGLES& GetBlitProgram();
    // The viewport wanted for the active set; reaches GL at once unless the set is pending.
    void SetViewport(const TargetRectGLES& viewport);
    const TargetRectGLES& GetViewport() const { return m_WantedViewport; }
    // The scissor rectangle wanted for the active set (its whole size when the set is
    // activated); reaches GL like the viewport. Whether the test is on is the device's.
    void SetScissor(const TargetRectGLES& scissor);
    const TargetRectGLES& GetScissor() const { return m_WantedScissor; }
    bool IsPending() const { return m_Pending; }
    const RenderTargetSetGLES& GetActiveSet() const { return m_ActiveSet; }
    const RenderTargetSetGLES& GetCurrentSet() const { return m_CurrentSet; }
    uint32_t GetCurrentFramebuffer() const { return m_CurrentFramebuffer; }
    // Discards the contents of the current framebuffer's colours (bit j: colour j) and, when
    // `depth`, of its depth and stencil; with invalidation support only.
    void Invalidate(uint32_t colorMask, bool depth);
    // Discards depth and stencil when the back buffer is the current framebuffer (a frame's end).
    void InvalidateBackBufferDepth();
    // Applies the pending target and clears what of `flags` (GfxClearFlags) the active set has.
    void Clear(uint32_t flags, const std::array<float, 4>& color, float depth, int32_t stencil);

private:
    struct Entry
    {
        uint32_t framebuffer;
        bool owned;
    };
    enum class WhichSet
    {
        BackBuffer,
        Active,
    };
    void Bind(WhichSet which);
    void Reestablish();
    // Whether the active set used the surface.
    bool RemoveSurface(const RenderSurfaceGLES& surface, GLContextMapGLES* contexts);
    void ActivateBackBuffer();
    // Deletes (or, when made elsewhere, drops) every framebuffer whose key the predicate picks,
    // with its attachments detached first; the draw binding is kept unless it was one of them.
    template <typename Picks>
    void DeleteFramebuffersWhere(Picks picks);
    uint32_t CreateFramebuffer(const RenderTargetSetGLES& set);
    void AttachColor(const RenderTargetSetGLES& set, uint32_t index);
    void AttachDepth(const RenderSurfaceGLES& depth);
    void LabelFramebuffer(const RenderTargetSetGLES& set, uint32_t framebuffer);
    uint32_t TextureName(int32_t textureID) const;
    void ApplyViewport();
    void ApplyScissor();
    void ClearWithOpenWriteMasks(uint32_t flags, const std::array<float, 4>& color, float depth, int32_t stencil);

    GLWrapperGLES& m_Api;
    const NativeTextureMap& m_Textures;
    std::map<FramebufferKeyGLES, Entry> m_Framebuffers;
    uint32_t m_BackBufferFramebuffer = 0;
    DeviceClearGLES m_DeviceClear;

    RenderTargetSetGLES m_CurrentSet;
    uint32_t m_CurrentFramebuffer = 0;
    TargetRectGLES m_AppliedViewport;
    TargetRectGLES m_AppliedScissor;
    RenderTargetSetGLES m_ActiveSet;
    uint32_t m_ActiveFramebuffer = 0;
    TargetRectGLES m_WantedViewport;
    TargetRectGLES m_WantedScissor;
    bool m_Pending = true;
    bool m_CurrentValid = false;
    bool m_ActiveValid = false;

    RenderTargetSetGLES m_BackBufferSet;
    PendingMipmapsGLES* m_PendingMipmaps = nullptr;
    std::unique_ptr<BlitProgramGLES> m_BlitProgram;
    // Names of surfaces other contexts destroyed, whose framebuffers wait for deletion here.
    std::vector<int32_t> m_PurgeTextures;
    std::vector<uint32_t> m_PurgeRenderbuffers;
};
