#pragma once
// Framebuffer objects by combination of attachments: each distinct set of render surfaces (its
// key) gets one framebuffer object, created on first use and kept, so switching between known
// combinations is a lookup and one bind. Platform-made framebuffers are registered under the
// key of the surfaces they render into. One manager per GL context.
#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <map>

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

    GLWrapperGLES& m_Api;
    const TextureIdMap& m_Textures;
    std::map<FramebufferKeyGLES, Entry> m_Framebuffers;
};
