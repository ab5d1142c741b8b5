#pragma once
// Framebuffer objects by combination of attachments: each distinct set of render surfaces (its
// key) gets one framebuffer object, created on first use and kept, so switching between known
// combinations is a lookup and one bind. Platform-made framebuffers are registered under the
// key of the surfaces they render into. One manager per GL context.
//
// The manager also keeps the context's render targets and defers binding: activating a set only
// records it (the active set, pending), and its framebuffer and viewport reach GL when a clear or
// draw applies it (the current set). Contents a set does not need are discarded at that point.
#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <utility>

#include "Runtime/GfxDevice/RenderSurface.h"

class GLWrapperGLES;
class TextureIdMap;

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
    FramebufferManagerGLES(GLWrapperGLES& api, const TextureIdMap& textures);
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

    // Makes the set the active one, pending until applied, with the viewport of its colour 0
    // (of its depth when it has no colour). Invalidations requested on surfaces of the current
    // set run first.
    void ActivateSet(const RenderTargetSetGLES& set);
    // Binds the active set when it is pending and applies its viewport; its surfaces whose
    // contents are not needed are then discarded or cleared as the driver asks.
    void ApplyPending();
    // The viewport wanted for the active set; reaches GL at once unless the set is pending.
    void SetViewport(const TargetRectGLES& viewport);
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
    uint32_t CreateFramebuffer(const RenderTargetSetGLES& set);
    void AttachColor(const RenderTargetSetGLES& set, uint32_t index);
    void AttachDepth(const RenderSurfaceGLES& depth);
    void LabelFramebuffer(const RenderTargetSetGLES& set, uint32_t framebuffer);
    uint32_t TextureName(int32_t textureID) const;
    void ApplyViewport();
    void ClearWithOpenWriteMasks(uint32_t flags, const std::array<float, 4>& color, float depth, int32_t stencil);

    GLWrapperGLES& m_Api;
    const TextureIdMap& m_Textures;
    std::map<FramebufferKeyGLES, Entry> m_Framebuffers;
    uint32_t m_BackBufferFramebuffer = 0;
    DeviceClearGLES m_DeviceClear;

    RenderTargetSetGLES m_CurrentSet;
    uint32_t m_CurrentFramebuffer = 0;
    TargetRectGLES m_AppliedViewport;
    RenderTargetSetGLES m_ActiveSet;
    uint32_t m_ActiveFramebuffer = 0;
    TargetRectGLES m_WantedViewport;
    bool m_Pending = true;
};
