#include "Runtime/GfxDevice/GLES/FramebufferManagerGLES.h"

#include <algorithm>
#include <cstring>

#include "Runtime/GfxDevice/GLES/GLDefinesGLES.h"
#include "Runtime/GfxDevice/GLES/GLWrapperGLES.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureIdMap.h"

RenderTargetSetGLES RenderTargetSetGLES::Of(RenderSurfaceGLES* color, RenderSurfaceGLES* depth)
{
    RenderTargetSetGLES set;
    set.colors[0] = color;
    set.colorCount = color ? 1 : 0;
    set.depth = depth;
    return set;
}

FramebufferKeyGLES FramebufferKeyGLES::Of(const RenderTargetSetGLES& set)
{
    FramebufferKeyGLES key;
    key.colorCount = std::min<uint32_t>(set.colorCount, kMaxRenderTargetColors);
    // A single colour without storage renders no colour at all.
    if (key.colorCount == 1 && !HasStorage(set.colors[0]))
        key.colorCount = 0;
    for (uint32_t i = 0; i < key.colorCount; ++i)
        if (const RenderSurfaceGLES* color = set.colors[i])
            key.colors[i] = {color->textureID, color->renderbuffer};
    key.hasDepth = HasStorage(set.depth);
    if (key.hasDepth)
    {
        key.depthRenderbuffer = set.depth->renderbuffer;
        key.depthTexture = set.depth->textureID;
        key.stencilRenderbuffer = set.depth->stencilRenderbuffer;
    }
    key.mipLevel = set.mipLevel;
    key.face = set.face;
    return key;
}

bool FramebufferKeyGLES::References(const RenderSurfaceGLES& surface) const
{
    for (uint32_t i = 0; i < colorCount; ++i)
    {
        if (surface.textureID != 0 && colors[i].texture == surface.textureID)
            return true;
        if (surface.renderbuffer != 0 && colors[i].renderbuffer == surface.renderbuffer)
            return true;
    }
    // Names of 0 stand for "none" and match nothing, or every renderbuffer-less surface would
    // reference every texture-less depth.
    const auto same = [](uint32_t a, uint32_t b) { return a != 0 && a == b; };
    return hasDepth && (same(uint32_t(depthTexture), uint32_t(surface.textureID)) ||
                        same(depthRenderbuffer, surface.renderbuffer) ||
                        same(stencilRenderbuffer, surface.stencilRenderbuffer));
}

FramebufferManagerGLES::FramebufferManagerGLES(GLWrapperGLES& api, const TextureIdMap& textures)
    : m_Api(api), m_Textures(textures)
{
}

FramebufferManagerGLES::~FramebufferManagerGLES()
{
    for (auto& [key, entry] : m_Framebuffers)
        if (entry.owned)
            m_Api.DeleteFramebuffer(entry.framebuffer, 0);
}

uint32_t FramebufferManagerGLES::GetOrCreateFramebuffer(const RenderTargetSetGLES& set)
{
    const FramebufferKeyGLES key = FramebufferKeyGLES::Of(set);
    if (auto found = m_Framebuffers.find(key); found != m_Framebuffers.end())
        return found->second.framebuffer;
    const uint32_t framebuffer = CreateFramebuffer(set);
    m_Framebuffers.emplace(key, Entry{framebuffer, true});
    return framebuffer;
}

uint32_t FramebufferManagerGLES::GetColorFramebuffer(RenderSurfaceGLES* color)
{
    return GetOrCreateFramebuffer(RenderTargetSetGLES::Of(color, nullptr));
}

uint32_t FramebufferManagerGLES::GetDepthOnlyFramebuffer(RenderSurfaceGLES* depth)
{
    return GetOrCreateFramebuffer(RenderTargetSetGLES::Of(nullptr, depth));
}

void FramebufferManagerGLES::RegisterFramebuffer(const RenderTargetSetGLES& set, uint32_t framebuffer)
{
    Entry& entry = m_Framebuffers[FramebufferKeyGLES::Of(set)];
    if (entry.owned && entry.framebuffer != framebuffer)
        m_Api.DeleteFramebuffer(entry.framebuffer, 0);
    entry = {framebuffer, false};
}

uint32_t FramebufferManagerGLES::TextureName(int32_t textureID) const
{
    if (textureID == 0)
        return 0;
    const NativeTextureRecord* record = m_Textures.Find(textureID);
    return record ? record->name : 0;
}

uint32_t FramebufferManagerGLES::CreateFramebuffer(const RenderTargetSetGLES& set)
{
    const GraphicsCaps& caps = m_Api.GetCaps();
    const uint32_t framebuffer = m_Api.GenFramebuffer();
    const uint32_t previous = m_Api.GetFramebufferBinding(kFramebufferBindingDraw);
    m_Api.BindFramebuffer(kFramebufferBindingDraw, framebuffer);

    const uint32_t colorCount = std::min<uint32_t>(set.colorCount, kMaxRenderTargetColors);
    for (uint32_t i = 0; i < colorCount; ++i)
        if (HasStorage(set.colors[i]))
            AttachColor(set, i);
    if (HasStorage(set.depth))
        AttachDepth(*set.depth);

    if (colorCount > 0 && caps.gles.hasMRT)
    {
        std::array<uint32_t, kMaxRenderTargetColors> buffers = {};
        for (uint32_t j = 0; j < colorCount; ++j)
            buffers[j] = HasStorage(set.colors[j]) ? GL_COLOR_ATTACHMENT0 + j : GL_NONE;
        m_Api.DrawBuffers(static_cast<int32_t>(colorCount), buffers.data());
    }
    else if (colorCount == 0 && caps.gles.requiresCoreProfileWorkaround)
    {
        const uint32_t none = GL_NONE;
        m_Api.DrawBuffers(1, &none);
    }
    if (caps.gles.hasDebugLabel)
        LabelFramebuffer(set, framebuffer);

    m_Api.BindFramebuffer(kFramebufferBindingDraw, previous == kGLNoName ? 0 : previous);
    return framebuffer;
}

void FramebufferManagerGLES::AttachColor(const RenderTargetSetGLES& set, uint32_t index)
{
    const RenderSurfaceGLES& surface = *set.colors[index];
    const GLenum target = m_Api.GetCaps().gles.framebufferTarget;
    const GLenum attachment = GL_COLOR_ATTACHMENT0 + index;
    const uint32_t texture = TextureName(surface.textureID);
    if (texture == 0 || surface.format == 0)
    {
        m_Api.gl.glFramebufferRenderbuffer(target, attachment, GL_RENDERBUFFER, surface.renderbuffer);
        return;
    }
    if (surface.dimension == kRenderSurfaceDimensionCube)
    {
        const GLenum faceTarget = GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<GLenum>(std::clamp(set.face, 0, 5));
        m_Api.gl.glFramebufferTexture2D(target, attachment, faceTarget, texture, set.mipLevel);
    }
    else if (surface.samples > 1 && m_Api.GetCaps().hasMultisampledRenderToTexture &&
             m_Api.gl.glFramebufferTexture2DMultisample)
    {
        m_Api.gl.glFramebufferTexture2DMultisample(target, attachment, GL_TEXTURE_2D, texture, set.mipLevel,
                                                   surface.samples);
    }
    else
    {
        m_Api.gl.glFramebufferTexture2D(target, attachment, GL_TEXTURE_2D, texture, set.mipLevel);
    }
}

void FramebufferManagerGLES::AttachDepth(const RenderSurfaceGLES& depth)
{
    const GraphicsCaps& caps = m_Api.GetCaps();
    const GLenum target = caps.gles.framebufferTarget;
    const bool wantsStencil =
        caps.hasStencil && m_Api.GetTables().IsDepthStencilRow(GLEnumTablesGLES::RowOfInternalFormat(depth.format));
    const uint32_t texture = TextureName(depth.textureID);
    if (texture != 0)
    {
        m_Api.gl.glFramebufferTexture2D(target, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture, 0);
        if (wantsStencil && caps.hasStencilWithDepthTexture)
        {
            if (depth.stencilRenderbuffer != 0)
                m_Api.gl.glFramebufferRenderbuffer(target, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                                   depth.stencilRenderbuffer);
            else
                m_Api.gl.glFramebufferTexture2D(target, GL_STENCIL_ATTACHMENT, GL_TEXTURE_2D, texture, 0);
        }
        else
        {
            m_Api.gl.glFramebufferTexture2D(target, GL_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
        }
        return;
    }
    m_Api.gl.glFramebufferRenderbuffer(target, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth.renderbuffer);
    const uint32_t stencil =
        wantsStencil ? (depth.stencilRenderbuffer != 0 ? depth.stencilRenderbuffer : depth.renderbuffer) : 0;
    m_Api.gl.glFramebufferRenderbuffer(target, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencil);
}

void FramebufferManagerGLES::LabelFramebuffer(const RenderTargetSetGLES& set, uint32_t framebuffer)
{
    // The framebuffer takes its attachments' label when they all carry the same one.
    char common[GLWrapperGLES::kObjectLabelLength] = {};
    bool haveLabel = false;
    const auto read = [&](const RenderSurfaceGLES& surface) {
        char label[GLWrapperGLES::kObjectLabelLength] = {};
        const uint32_t texture = TextureName(surface.textureID);
        if (texture != 0)
            m_Api.GetObjectLabel(kLabelTexture, texture, label);
        else
            m_Api.GetObjectLabel(kLabelRenderbuffer, surface.renderbuffer, label);
        if (!haveLabel)
        {
            std::memcpy(common, label, sizeof(common));
            haveLabel = true;
            return true;
        }
        return std::strncmp(common, label, sizeof(common)) == 0;
    };
    const uint32_t colorCount = std::min<uint32_t>(set.colorCount, kMaxRenderTargetColors);
    for (uint32_t i = 0; i < colorCount; ++i)
        if (HasStorage(set.colors[i]) && !read(*set.colors[i]))
            return;
    if (HasStorage(set.depth) && !read(*set.depth))
        return;
    if (haveLabel && common[0] != '\0')
        m_Api.SetObjectLabel(kLabelFramebuffer, framebuffer, common);
}
