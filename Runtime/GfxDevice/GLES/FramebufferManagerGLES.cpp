/*
 * Keeps one context's framebuffer objects, cached by what is attached to them, and switches render
 * targets lazily. Activating a set finds or creates its framebuffer and marks it pending;
 * ApplyPending then binds it, applies viewport and scissor and settles discards, and Clear calls
 * it first. The active set is the one last asked for, the current set the one last bound, and the
 * back buffer is the fallback when a destroyed surface invalidates them. Surfaces are held by
 * plain pointer, so each must be removed here before it goes away.
 */
#include "Runtime/GfxDevice/GLES/FramebufferManagerGLES.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/GfxDevice/GLES/BlitProgramGLES.h"
#include "Runtime/GfxDevice/GLES/ContextsGLES.h"
#include "Runtime/GfxDevice/GLES/GLDefinesGLES.h"
#include "Runtime/GfxDevice/GLES/TexturesGLES.h"
#include "Runtime/GfxDevice/GLES/GLWrapperGLES.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/NativeTextureMap.h"

// A null colour gives a count of 0, so Of(nullptr, depth) describes a depth-only target.
RenderTargetSetGLES RenderTargetSetGLES::Of(RenderSurfaceGLES* color, RenderSurfaceGLES* depth)
{
    RenderTargetSetGLES set;
    set.colors[0] = color;
    set.colorCount = color ? 1 : 0;
    set.depth = depth;
    return set;
}

// The key is made of texture IDs and renderbuffer names, not surface pointers, so two surfaces
// over the same storage share a framebuffer. The count is cut to the array size before it is used
// as a bound.
FramebufferKeyGLES FramebufferKeyGLES::Of(const RenderTargetSetGLES& set)
{
    FramebufferKeyGLES key;
    key.colorCount = std::min<uint32_t>(set.colorCount, kMaxRenderTargetColors);
    // A single colour without storage renders no colour at all.
    if (key.colorCount == 1 && !HasStorage(set.colors[0]))
        key.colorCount = 0;
    // A null colour leaves its slot at the default, so the colours after it keep their index.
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

// One shared name is enough: a key with stencil renderbuffer 7 references a surface whose stencil
// renderbuffer is 7, whatever its depth part is.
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

// The default clear captures this, so the manager has to stay at the address where it was
// constructed.
FramebufferManagerGLES::FramebufferManagerGLES(GLWrapperGLES& api, const NativeTextureMap& textures)
    : m_Api(api), m_Textures(textures),
      m_DeviceClear([this](uint32_t flags, const std::array<float, 4>& color, float depth, int32_t stencil) {
          ClearWithOpenWriteMasks(flags, color, depth, stencil);
      })
{
}

// Deletes through GL, so the context must be current, or ForgetGLObjects must have emptied the map
// beforehand. Framebuffers registered by the platform are left alone.
FramebufferManagerGLES::~FramebufferManagerGLES()
{
    for (auto& [key, entry] : m_Framebuffers)
        if (entry.owned)
            m_Api.DeleteFramebuffer(entry.framebuffer, 0);
    if (m_BlitProgram)
        m_BlitProgram->Destroy(m_Api);
}

namespace
{
// Compares by pointer and looks no further than the counted colours. The surface must not be null,
// since null would match a set without depth.
bool SetUses(const RenderTargetSetGLES& set, const RenderSurfaceGLES* surface)
{
    const uint32_t count = std::min<uint32_t>(set.colorCount, kMaxRenderTargetColors);
    return set.depth == surface ||
           std::find(set.colors.begin(), set.colors.begin() + count, surface) != set.colors.begin() + count;
}

// Drops the surface from the set (its colours closed up); whether it was there.
bool RemoveFromSet(RenderTargetSetGLES& set, const RenderSurfaceGLES* surface)
{
    bool removed = false;
    if (set.depth == surface)
    {
        set.depth = nullptr;
        removed = true;
    }
    const uint32_t count = std::min<uint32_t>(set.colorCount, kMaxRenderTargetColors);
    // std::remove moves the kept colours forward and leaves the tail unspecified, hence the fill
    // with null. Removing B from {A, B, C} gives {A, C, null} with a count of 2.
    const auto end = std::remove(set.colors.begin(), set.colors.begin() + count, surface);
    const auto kept = static_cast<uint32_t>(end - set.colors.begin());
    std::fill(end, set.colors.begin() + count, nullptr);
    removed = removed || kept != count;
    set.colorCount = kept;
    return removed;
}
} // namespace

void FramebufferManagerGLES::SetBackBuffer(RenderSurfaceGLES* color, RenderSurfaceGLES* depth, uint32_t framebuffer)
{
    m_BackBufferSet = RenderTargetSetGLES::Of(color, depth);
    m_BackBufferFramebuffer = framebuffer;
    // Registering the platform's framebuffer under this set's key lets ActivateSet find it instead
    // of creating one.
    RegisterFramebuffer(m_BackBufferSet, framebuffer);
}

// Copies the chosen set into the current one and binds its framebuffer with the wanted viewport
// and scissor. It leaves m_Pending alone, so an activation that is still waiting is applied by the
// next ApplyPending.
void FramebufferManagerGLES::Bind(WhichSet which)
{
    if (which == WhichSet::BackBuffer)
    {
        m_CurrentSet = m_BackBufferSet;
        m_CurrentFramebuffer = m_BackBufferFramebuffer;
    }
    else
    {
        m_CurrentSet = m_ActiveSet;
        m_CurrentFramebuffer = m_ActiveFramebuffer;
    }
    m_CurrentValid = true;
    m_Api.BindFramebuffer(kFramebufferBindingDraw, m_CurrentFramebuffer);
    ApplyViewport();
    ApplyScissor();
}

void FramebufferManagerGLES::ActivateBackBuffer()
{
    // Until the back buffer's surfaces are known, its framebuffer alone stands for it.
    if (m_BackBufferSet.colorCount == 0 && !m_BackBufferSet.depth)
    {
        // Going around ActivateSet means that no framebuffer is created for an empty set and that
        // the wanted viewport and scissor stay as they were.
        m_ActiveSet = m_BackBufferSet;
        m_ActiveFramebuffer = m_BackBufferFramebuffer;
        m_ActiveValid = true;
        m_Pending = true;
        return;
    }
    ActivateSet(m_BackBufferSet);
}

// Repairs whichever set lost its validity. An invalid current set is replaced by a valid active
// one, two invalid sets both fall back to the back buffer, and a valid current set stays bound
// while just the active one changes. With both valid nothing happens.
void FramebufferManagerGLES::Reestablish()
{
    if (!m_CurrentValid && m_ActiveValid)
        Bind(WhichSet::Active);
    else if (!m_CurrentValid && !m_ActiveValid)
    {
        // Binding comes first because ActivateSet reads the surfaces of m_CurrentSet for
        // outstanding discards, and the invalid set may still point to the surface being
        // destroyed.
        Bind(WhichSet::BackBuffer);
        ActivateBackBuffer();
    }
    else if (!m_ActiveValid)
        ActivateBackBuffer();
}

// Takes over whatever draw framebuffer the wrapper has bound and makes the next ApplyPending bind
// the active set again. With the applied rectangles back at their default, any other wanted
// rectangle reaches GL again.
void FramebufferManagerGLES::BeginFrame()
{
    m_Pending = true;
    m_CurrentFramebuffer = m_Api.GetFramebufferBinding(kFramebufferBindingDraw);
    m_AppliedViewport = TargetRectGLES{};
    m_AppliedScissor = TargetRectGLES{};
}

void FramebufferManagerGLES::OnContextMadeCurrent()
{
    // The order matters. BeginFrame drops what was remembered of GL's viewport and scissor,
    // Reestablish moves off targets that a scheduled purge invalidated, and after that the purge
    // can delete their framebuffers and restore a binding that survives.
    BeginFrame();
    Reestablish();
    ProcessPendingPurges();
}

// A read binding is passed on without further effect. A different draw framebuffer leaves
// m_CurrentSet as it was but marks the active set pending, so the next ApplyPending takes the
// target back.
void FramebufferManagerGLES::BindFramebufferForPlatform(int32_t binding, uint32_t framebuffer)
{
    m_Api.BindFramebuffer(binding, framebuffer);
    if (binding == kFramebufferBindingDraw && framebuffer != m_CurrentFramebuffer)
    {
        // The platform may set its own viewport for what it draws there.
        m_Pending = true;
        m_CurrentFramebuffer = framebuffer;
        m_AppliedViewport = TargetRectGLES{};
        m_AppliedScissor = TargetRectGLES{};
    }
}

// Removes each entry whose key the predicate picks, and the GL object too if the manager made it.
// Detaching needs the framebuffer bound, so the draw binding found at the start is restored at the
// end, unless its own entry was among those removed.
template <typename Picks>
void FramebufferManagerGLES::DeleteFramebuffersWhere(Picks picks)
{
    const GLenum target = m_Api.GetCaps().gles.framebufferTarget;
    const uint32_t remembered = m_Api.GetFramebufferBinding(kFramebufferBindingDraw);
    bool deletedRemembered = false;
    for (auto entry = m_Framebuffers.begin(); entry != m_Framebuffers.end();)
    {
        const FramebufferKeyGLES& key = entry->first;
        if (!picks(key))
        {
            ++entry;
            continue;
        }
        uint32_t framebuffer = entry->second.framebuffer;
        deletedRemembered = deletedRemembered || framebuffer == remembered;
        // Framebuffers the platform made are its own to delete; only the record goes.
        if (entry->second.owned && framebuffer != 0)
        {
            // The detaching calls below act on the bound framebuffer.
            m_Api.BindFramebuffer(kFramebufferBindingDraw, framebuffer);
            for (uint32_t i = 0; i < key.colorCount; ++i)
                m_Api.gl.glFramebufferTexture2D(target, GL_COLOR_ATTACHMENT0 + i, GL_TEXTURE_2D, 0, 0);
            if (key.hasDepth)
            {
                // Renderbuffer 0 detaches whatever image is at the attachment point, so this also
                // covers depth and stencil that came from a texture.
                m_Api.gl.glFramebufferRenderbuffer(target, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
                m_Api.gl.glFramebufferRenderbuffer(target, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
            }
            m_Api.DeleteFramebuffer(framebuffer, m_BackBufferFramebuffer);
        }
        // erase returns the following entry, so this path must not advance the iterator itself.
        // The key reference is dead from here on.
        entry = m_Framebuffers.erase(entry);
    }
    if (!deletedRemembered)
        m_Api.BindFramebuffer(kFramebufferBindingDraw, remembered);
}

// Takes the surface out of everything that could still reach it and returns whether the active set
// used it. Framebuffers are matched by name through their keys, the sets by pointer. The surface
// must still hold its texture ID and renderbuffer names at this point.
bool FramebufferManagerGLES::RemoveSurface(const RenderSurfaceGLES& surface, GLContextMapGLES* contexts)
{
    // The other contexts cannot delete their framebuffers now, so they queue the names.
    if (contexts)
        contexts->SchedulePurge(surface);
    if (m_PendingMipmaps)
        m_PendingMipmaps->Forget(&surface);
    DeleteFramebuffersWhere([&surface](const FramebufferKeyGLES& key) { return key.References(surface); });

    // Deleting framebuffers may have changed the draw binding.
    m_CurrentFramebuffer = m_Api.GetFramebufferBinding(kFramebufferBindingDraw);
    // Noted before Reestablish replaces the active set, or the caller could not tell that an
    // active target was removed.
    const bool activeUsed = SetUses(m_ActiveSet, &surface);
    m_ActiveValid = m_ActiveValid && !activeUsed;
    m_CurrentValid = m_CurrentValid && !SetUses(m_CurrentSet, &surface);
    // Has to precede Reestablish, which may bind the back buffer set and would bring the surface
    // back.
    RemoveFromSet(m_BackBufferSet, &surface);
    Reestablish();
    return activeUsed;
}

void FramebufferManagerGLES::DestroySurface(const RenderSurfaceGLES& surface, GLContextMapGLES* contexts)
{
    // The surface is removed in either case; just the message depends on whether it was active.
    if (RemoveSurface(surface, contexts))
        LogMessage("RenderTexture warning: Destroying active render texture. Switching to main context.", 0, __FILE__,
                   __LINE__, kLogModeError);
}

void FramebufferManagerGLES::ForgetSurface(const RenderSurfaceGLES& surface, GLContextMapGLES* contexts)
{
    // Same removal as DestroySurface, with the result ignored and nothing logged.
    RemoveSurface(surface, contexts);
}

// Runs while this manager's context is not current, so it makes no GL calls. Pointers to the
// surface are dropped at once because it may not outlive the call, and its names are copied for
// ProcessPendingPurges.
void FramebufferManagerGLES::ScheduleSurfacePurge(const RenderSurfaceGLES& surface)
{
    if (RemoveFromSet(m_ActiveSet, &surface))
        m_ActiveValid = false;
    if (RemoveFromSet(m_CurrentSet, &surface))
        m_CurrentValid = false;
    RemoveFromSet(m_BackBufferSet, &surface);
    if (surface.textureID != 0)
        m_PurgeTextures.push_back(surface.textureID);
    for (uint32_t renderbuffer : {surface.renderbuffer, surface.stencilRenderbuffer})
        if (renderbuffer != 0)
            m_PurgeRenderbuffers.push_back(renderbuffer);
}

void FramebufferManagerGLES::ProcessPendingPurges()
{
    // Without queued names the walk over the framebuffers and its rebinding are skipped.
    if (m_PurgeTextures.empty() && m_PurgeRenderbuffers.empty())
        return;
    DeleteFramebuffersWhere([this](const FramebufferKeyGLES& key) {
        // A scratch surface that carries one name at a time, so that References does the matching.
        RenderSurfaceGLES named;
        for (int32_t texture : m_PurgeTextures)
        {
            named.textureID = texture;
            if (key.References(named))
                return true;
        }
        // Cleared so that the renderbuffer pass does not match the last texture again.
        named.textureID = 0;
        for (uint32_t renderbuffer : m_PurgeRenderbuffers)
        {
            named.renderbuffer = renderbuffer;
            // The queue does not say whether a name was a main or a stencil renderbuffer, so it is
            // tried as both.
            named.stencilRenderbuffer = renderbuffer;
            if (key.References(named))
                return true;
        }
        return false;
    });
    m_PurgeTextures = {};
    m_PurgeRenderbuffers = {};
}

// Works at two moments. If the surface is being rendered into, a request is left that ActivateSet
// carries out when the set is left; in addition the load action tells ApplyPending not to keep the
// old contents at the next bind.
void FramebufferManagerGLES::MarkDiscard(RenderSurfaceGLES& surface)
{
    // SetUses also matches the depth slot, so a colour surface must be found there and not be the
    // set's depth.
    const bool inCurrent = surface.colorSurface ? SetUses(m_CurrentSet, &surface) && m_CurrentSet.depth != &surface
                                                : m_CurrentSet.depth == &surface;
    if (inCurrent && m_Api.GetCaps().gles.hasInvalidateFramebuffer)
        surface.invalidateRequested = 1;
    surface.loadAction = kRenderSurfaceDontCare;
}

// Makes no framebuffer deletions, because the names belong to a context that is gone and could by
// now mean other objects. Both sets turn invalid, so the next Reestablish goes to the back buffer.
void FramebufferManagerGLES::ForgetGLObjects()
{
    m_Framebuffers.clear();
    m_PurgeTextures = {};
    m_PurgeRenderbuffers = {};
    if (m_BlitProgram)
        m_BlitProgram->Forget();
    m_CurrentValid = false;
    m_ActiveValid = false;
    m_Pending = true;
}

BlitProgramGLES& FramebufferManagerGLES::GetBlitProgram()
{
    if (!m_BlitProgram)
        m_BlitProgram = std::make_unique<BlitProgramGLES>();
    // Called on each request, not just the first, so a program that ForgetGLObjects made forget
    // its GL objects is set up again before use.
    m_BlitProgram->Create(m_Api, kBlitOutputWithAlpha, false);
    return *m_BlitProgram;
}

// Sets with equal keys get the same framebuffer. One created here is recorded as owned, so the
// manager deletes it later.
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

// An owned framebuffer already stored under the key is deleted, unless it is the very one being
// registered. In both cases the entry then counts as the platform's.
void FramebufferManagerGLES::RegisterFramebuffer(const RenderTargetSetGLES& set, uint32_t framebuffer)
{
    Entry& entry = m_Framebuffers[FramebufferKeyGLES::Of(set)];
    if (entry.owned && entry.framebuffer != framebuffer)
        m_Api.DeleteFramebuffer(entry.framebuffer, 0);
    entry = {framebuffer, false};
}

// An ID missing from the texture map gives 0 just like ID 0, and the attach methods then use the
// surface's renderbuffer.
uint32_t FramebufferManagerGLES::TextureName(int32_t textureID) const
{
    if (textureID == 0)
        return 0;
    const NativeTextureRecord* record = m_Textures.Find(textureID);
    return record ? record->name : 0;
}

// Binds the new framebuffer to attach to it and puts the previous draw binding back, so creating
// one in the middle of rendering does not change the target. Surfaces without storage are not
// attached.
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

    // Slot i may name attachment i or none, so a gap is filled with GL_NONE rather than closed:
    // colours {A, null, C} give {attachment 0, none, attachment 2}, and shader outputs keep their
    // index.
    if (colorCount > 0 && caps.gles.hasMRT)
    {
        std::array<uint32_t, kMaxRenderTargetColors> buffers = {};
        for (uint32_t j = 0; j < colorCount; ++j)
            buffers[j] = HasStorage(set.colors[j]) ? GL_COLOR_ATTACHMENT0 + j : GL_NONE;
        m_Api.DrawBuffers(static_cast<int32_t>(colorCount), buffers.data());
    }
    else if (colorCount == 0 && caps.gles.requiresCoreProfileWorkaround)
    {
        // A new framebuffer draws to colour attachment 0 by default, which a depth-only one does
        // not have.
        const uint32_t none = GL_NONE;
        m_Api.DrawBuffers(1, &none);
    }
    if (caps.gles.hasDebugLabel)
        LabelFramebuffer(set, framebuffer);

    // kGLNoName is not a framebuffer that could be bound, so 0 takes its place.
    m_Api.BindFramebuffer(kFramebufferBindingDraw, previous == kGLNoName ? 0 : previous);
    return framebuffer;
}

// Picks one of four ways to attach: renderbuffer, cube face, implicitly resolved multisampled
// texture, or plain 2D texture. The caller has checked that the surface is not null and has
// storage.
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
        // The six face targets are consecutive values, so the face is an offset: 2 gives positive
        // Y. Clamping keeps the target valid, so 7 is treated as 5, negative Z.
        const GLenum faceTarget = GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<GLenum>(std::clamp(set.face, 0, 5));
        m_Api.gl.glFramebufferTexture2D(target, attachment, faceTarget, texture, set.mipLevel);
    }
    else if (surface.samples > 1 && m_Api.GetCaps().hasMultisampledRenderToTexture &&
             m_Api.gl.glFramebufferTexture2DMultisample)
    {
        // Renders with several samples into a single-sampled texture, which the driver resolves.
        // The function pointer is tested as well as the capability, since it may be null.
        m_Api.gl.glFramebufferTexture2DMultisample(target, attachment, GL_TEXTURE_2D, texture, set.mipLevel,
                                                   surface.samples);
    }
    else
    {
        m_Api.gl.glFramebufferTexture2D(target, attachment, GL_TEXTURE_2D, texture, set.mipLevel);
    }
}

// Attaches depth from the texture if there is one, else from the renderbuffer, and decides about
// stencil separately. A depth texture is attached at level 0; the set's mip level applies to
// colours.
void FramebufferManagerGLES::AttachDepth(const RenderSurfaceGLES& depth)
{
    const GraphicsCaps& caps = m_Api.GetCaps();
    const GLenum target = caps.gles.framebufferTarget;
    // Needs both a stencil capability and a combined depth-stencil format.
    const bool wantsStencil =
        caps.hasStencil && m_Api.GetTables().IsDepthStencilRow(GLEnumTablesGLES::RowOfInternalFormat(depth.format));
    const uint32_t texture = TextureName(depth.textureID);
    if (texture != 0)
    {
        m_Api.gl.glFramebufferTexture2D(target, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture, 0);
        if (wantsStencil && caps.hasStencilWithDepthTexture)
        {
            // A separate stencil renderbuffer wins; otherwise the depth texture itself supplies
            // the stencil.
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
    // Without a separate stencil renderbuffer the packed one is attached at both points. Name 0
    // leaves the framebuffer without stencil.
    const uint32_t stencil =
        wantsStencil ? (depth.stencilRenderbuffer != 0 ? depth.stencilRenderbuffer : depth.renderbuffer) : 0;
    m_Api.gl.glFramebufferRenderbuffer(target, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencil);
}

void FramebufferManagerGLES::LabelFramebuffer(const RenderTargetSetGLES& set, uint32_t framebuffer)
{
    // The framebuffer takes its attachments' label when they all carry the same one.
    char common[GLWrapperGLES::kObjectLabelLength] = {};
    bool haveLabel = false;
    // Returns whether the surface's label agrees with the first one read, which becomes the common
    // label. Attachments labelled "Main" and "Shadow" make the method return early and leave the
    // framebuffer unlabelled.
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
        // The comparison is bounded by the array, so a label that fills it completely is not read
        // past its end.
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

void FramebufferManagerGLES::ActivateSet(const RenderTargetSetGLES& set)
{
    // Discards asked for while the current set was rendered into happen before it is left.
    uint32_t requestedColors = 0;
    const uint32_t currentColors = std::min<uint32_t>(m_CurrentSet.colorCount, kMaxRenderTargetColors);
    for (uint32_t i = 0; i < currentColors; ++i)
    {
        RenderSurfaceGLES* color = m_CurrentSet.colors[i];
        if (color && color->invalidateRequested == 1)
        {
            color->invalidateRequested = 0;
            // One bit per colour slot: colours 0 and 2 give a mask of 5.
            requestedColors |= 1u << i;
        }
    }
    RenderSurfaceGLES* currentDepth = m_CurrentSet.depth;
    const bool requestedDepth = currentDepth && currentDepth->invalidateRequested == 1;
    if (requestedDepth)
        currentDepth->invalidateRequested = 0;
    // Must happen while the old set is still m_CurrentSet and bound, because Invalidate works on
    // those.
    if (requestedColors != 0 || requestedDepth)
        Invalidate(requestedColors, requestedDepth);

    m_ActiveSet = set;
    // A surface with no width or height takes its size from elsewhere, so the back buffer's
    // surface replaces it.
    const auto sizeless = [](const RenderSurfaceGLES* surface) {
        return surface && (surface->width == 0 || surface->height == 0);
    };
    if (sizeless(m_ActiveSet.colors[0]))
        m_ActiveSet.colors[0] = m_BackBufferSet.colors[0];
    if (sizeless(m_ActiveSet.depth))
        m_ActiveSet.depth = m_BackBufferSet.depth;
    m_ActiveValid = true;
    m_Pending = true;
    // Colour 0 gives the size, or the depth surface when there is no colour.
    const RenderSurfaceGLES* sized = m_ActiveSet.colors[0] ? m_ActiveSet.colors[0] : m_ActiveSet.depth;
    // Each activation resets viewport and scissor to the whole target, so a smaller rectangle has
    // to be set after it.
    m_WantedViewport = sized ? TargetRectGLES{0, 0, sized->width, sized->height} : TargetRectGLES{};
    m_WantedScissor = m_WantedViewport;
    // Looked up after the replacements above, so that the key describes the surfaces really used.
    // The bind itself waits for ApplyPending.
    m_ActiveFramebuffer = GetOrCreateFramebuffer(m_ActiveSet);
}

// While an activation is pending the old target is still bound, so the rectangle is just recorded
// and Bind applies it with the new one. SetScissor works the same way.
void FramebufferManagerGLES::SetViewport(const TargetRectGLES& viewport)
{
    m_WantedViewport = viewport;
    if (!m_Pending)
        ApplyViewport();
}

void FramebufferManagerGLES::SetScissor(const TargetRectGLES& scissor)
{
    m_WantedScissor = scissor;
    if (!m_Pending)
        ApplyScissor();
}

void FramebufferManagerGLES::ApplyScissor()
{
    // Skips rectangles GL already has. This holds as long as whatever changes them behind the
    // manager's back is followed by a reset of the applied copies, as in BeginFrame.
    if (m_AppliedScissor == m_WantedScissor)
        return;
    m_AppliedScissor = m_WantedScissor;
    m_Api.gl.glScissor(m_WantedScissor.x, m_WantedScissor.y, m_WantedScissor.width, m_WantedScissor.height);
}

void FramebufferManagerGLES::ApplyViewport()
{
    if (m_AppliedViewport == m_WantedViewport)
        return;
    m_AppliedViewport = m_WantedViewport;
    m_Api.gl.glViewport(m_WantedViewport.x, m_WantedViewport.y, m_WantedViewport.width, m_WantedViewport.height);
}

// Carries out the last activation, however many came before it, and does nothing when none is
// waiting. Bind has made the active set current by the time the load actions are read, so
// m_CurrentSet is the new target below.
void FramebufferManagerGLES::ApplyPending()
{
    if (!m_Pending)
        return;
    Bind(WhichSet::Active);
    m_Pending = false;
    // Runs before this set's surfaces are queued further down. A surface queued now therefore gets
    // its mipmaps at a later switch, after it has been rendered into.
    if (m_PendingMipmaps)
        m_PendingMipmaps->Generate(m_Api, m_Textures);

    // Surfaces whose previous contents are not needed: tile-based drivers want them discarded
    // or cleared, so they never load what was there before.
    uint32_t discardedColors = 0;
    const uint32_t colorCount = std::min<uint32_t>(m_CurrentSet.colorCount, kMaxRenderTargetColors);
    for (uint32_t i = 0; i < colorCount; ++i)
    {
        RenderSurfaceGLES* color = m_CurrentSet.colors[i];
        if (color && color->loadAction == kRenderSurfaceDontCare)
        {
            discardedColors |= 1u << i;
            // A discard counts once; without this reset the next bind would throw away what is
            // rendered now.
            color->loadAction = kRenderSurfaceLoad;
        }
        if (color && m_PendingMipmaps && (color->flags & kRenderSurfaceAutoMipMaps) == kRenderSurfaceAutoMipMaps)
            m_PendingMipmaps->Queue(color);
    }
    RenderSurfaceGLES* depth = m_CurrentSet.depth;
    const bool depthDiscarded = depth && depth->loadAction == kRenderSurfaceDontCare;
    if (depth)
        depth->loadAction = kRenderSurfaceLoad;

    const GraphicsCapsGLES& gles = m_Api.GetCaps().gles;
    if (gles.requiresTargetSwitchDiscard)
        Invalidate(discardedColors, depthDiscarded);
    if (gles.requiresTargetSwitchClear)
    {
        // Colour 0 alone decides whether colour is cleared. A mask of 3 with depth discarded
        // clears colour, depth and stencil; a mask of 2 with depth kept gives no flags and no
        // clear.
        const uint32_t flags = ((discardedColors & 1u) ? kGfxClearColor : 0u) |
                               (depthDiscarded ? kGfxClearDepth | kGfxClearStencil : 0u);
        if (flags != 0)
            m_DeviceClear(flags, {0.0f, 0.0f, 0.0f, 1.0f}, 1.0f, 0);
    }
}

// Tells the driver that contents of the bound framebuffer are no longer needed. Colour bits map to
// attachments, and depth brings stencil along: a mask of 5 with depth names attachments 0 and 2,
// depth and stencil, four in all.
void FramebufferManagerGLES::Invalidate(uint32_t colorMask, bool depth)
{
    if (!m_Api.GetCaps().gles.hasInvalidateFramebuffer)
        return;
    const bool defaultFramebuffer = m_CurrentFramebuffer == 0;
    // Room for each colour plus depth and stencil.
    std::array<GLenum, kMaxRenderTargetColors + 2> attachments = {};
    GLsizei count = 0;
    if (defaultFramebuffer)
    {
        // GL names the default framebuffer's buffers differently from attachments, and it has a
        // single colour, so any bit in the mask means that one.
        if (colorMask != 0)
            attachments[count++] = GL_COLOR;
    }
    else
    {
        for (uint32_t j = 0; j < kMaxRenderTargetColors; ++j)
            if (colorMask & (1u << j))
                attachments[count++] = GL_COLOR_ATTACHMENT0 + j;
    }
    // The default framebuffer's depth is named only when it has one.
    const RenderSurfaceGLES* currentDepth = m_CurrentSet.depth;
    if (depth && (!defaultFramebuffer ||
                  (currentDepth && m_Api.GetTables().IsDepthRow(GLEnumTablesGLES::RowOfInternalFormat(currentDepth->format)))))
    {
        attachments[count++] = defaultFramebuffer ? GL_DEPTH : GL_DEPTH_ATTACHMENT;
        attachments[count++] = defaultFramebuffer ? GL_STENCIL : GL_STENCIL_ATTACHMENT;
    }
    if (count > 0)
        m_Api.gl.glInvalidateFramebuffer(GL_FRAMEBUFFER, count, attachments.data());
}

void FramebufferManagerGLES::InvalidateBackBufferDepth()
{
    // Does nothing while another framebuffer is bound, since Invalidate would hit that one's depth
    // instead.
    if (m_CurrentFramebuffer == m_BackBufferFramebuffer)
        Invalidate(0, true);
}

void FramebufferManagerGLES::Clear(uint32_t flags, const std::array<float, 4>& color, float depth, int32_t stencil)
{
    RenderSurfaceGLES* activeColor = m_ActiveSet.colors[0];
    RenderSurfaceGLES* activeDepth = m_ActiveSet.depth;
    // A clear of the whole target replaces the target-switch clear of its discarded contents.
    if (m_Api.GetCaps().gles.requiresTargetSwitchClear && m_Pending && activeColor &&
        m_WantedViewport == TargetRectGLES{0, 0, activeColor->width, activeColor->height})
    {
        // With the load action back at load, ApplyPending no longer sees the surface as discarded
        // and runs no switch clear for it. A pending 256 by 256 target qualifies if the wanted
        // viewport is {0, 0, 256, 256}; a smaller viewport does not.
        activeColor->loadAction = kRenderSurfaceLoad;
        if (activeDepth)
            activeDepth->loadAction = kRenderSurfaceLoad;
    }
    // The clear must hit the active set, which may not be bound yet.
    ApplyPending();

    // Keeps the requested parts that the target really has. Asking for colour and depth on a
    // colour-only target clears just colour, and if nothing remains no clear is issued.
    uint32_t cleared = 0;
    if ((flags & kGfxClearColor) && HasStorage(activeColor))
        cleared |= kGfxClearColor;
    if ((flags & kGfxClearDepth) && HasStorage(activeDepth))
        cleared |= kGfxClearDepth;
    if ((flags & kGfxClearStencil) && HasStorage(activeDepth) &&
        (activeDepth->backBuffer ||
         m_Api.GetTables().IsDepthStencilRow(GLEnumTablesGLES::RowOfInternalFormat(activeDepth->format))))
        cleared |= kGfxClearStencil;
    if (cleared != 0)
        m_DeviceClear(cleared, color, depth, stencil);
}

// GL's clears obey the write masks, so a mask left closed by earlier drawing would keep old values
// in place. Masks of parts that are not cleared are neither read nor changed.
void FramebufferManagerGLES::ClearWithOpenWriteMasks(uint32_t flags, const std::array<float, 4>& color, float depth,
                                                     int32_t stencil)
{
    // Opens the masks of what is cleared and puts back what GL held, so no cached state changes.
    GLint colorMask[4] = {1, 1, 1, 1};
    GLint depthMask = 1;
    GLint stencilMask = 255;
    uint32_t bits = 0;
    if (flags & kGfxClearColor)
    {
        // These calls bypass the wrapper, so its idea of the masks stays true just because they
        // are restored below.
        m_Api.gl.glGetIntegerv(GL_COLOR_WRITEMASK, colorMask);
        m_Api.gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & kGfxClearDepth)
    {
        m_Api.gl.glGetIntegerv(GL_DEPTH_WRITEMASK, &depthMask);
        m_Api.gl.glDepthMask(GL_TRUE);
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if (flags & kGfxClearStencil)
    {
        m_Api.gl.glGetIntegerv(GL_STENCIL_WRITEMASK, &stencilMask);
        // 255 opens all bits of an 8-bit stencil buffer.
        m_Api.gl.glStencilMask(255);
        bits |= GL_STENCIL_BUFFER_BIT;
    }
    // Stencil comes before depth here, the reverse of this method's own parameters.
    m_Api.Clear(bits, color, stencil, depth);
    // GL reports the masks as integers, so each is turned back into a boolean.
    if (flags & kGfxClearColor)
        m_Api.gl.glColorMask(GLboolean(colorMask[0] != 0), GLboolean(colorMask[1] != 0), GLboolean(colorMask[2] != 0),
                             GLboolean(colorMask[3] != 0));
    if (flags & kGfxClearDepth)
        m_Api.gl.glDepthMask(GLboolean(depthMask != 0));
    if (flags & kGfxClearStencil)
        m_Api.gl.glStencilMask(static_cast<GLuint>(stencilMask));
}
