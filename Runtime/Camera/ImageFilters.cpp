/*
 * Runs registered image filters as a chain over pooled render textures, and provides the
 * full-screen blit that carries an image from one texture to another. Filters form two groups,
 * after-opaque and final, each kept in the order of the components on their game object. Prepare
 * takes two temporaries, DoRender runs the after-opaque group and then the final one, and the
 * final run gives the temporaries back. While a group runs, g_FilterRun records its source and
 * target, and GetTargetSurfaces reads it so that a filter drawing to the group's target gets the
 * source's depth.
 */
#include "Runtime/Camera/ImageFilters.h"

#include <algorithm>
#include <cstdio>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/DeviceMatrices.h"
#include "Runtime/Camera/MaterialPasses.h"
#include "Runtime/Camera/MeshDrawing.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Core/GameObjects/Component.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/PictureChanges.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TemporaryRenderTexturePool.h"

namespace
{
constexpr uint32_t kBlitMaterialHideFlags = 61;
constexpr float kFullScreenNear = -1.0f;
constexpr float kFullScreenFar = 100.0f;
// The device clears the back buffer's depth when it is next bound.
constexpr uint8_t kLoadActionClear = 1;
// SetBlitTarget's flag for a multisampled active target.
constexpr uint32_t kBlitTargetMultisampled = 2;

// Which filter is running, and the source and target of its group: the blit's target surfaces
// depend on them.
struct FilterRunState
{
    // True while a filter's target is prepared and its callback or the replacing copy runs.
    // GetTargetSurfaces lends the source's depth during that time and at no other.
    bool insideFilter = false;
    // The source the group started with. It stays the same while DoRender's local source moves
    // along the chain, because the depth to lend belongs to that first texture.
    RenderTexture* currentSource = nullptr;
    RenderTexture* currentFinalTarget = nullptr;
};
FilterRunState g_FilterRun;
// Held by identifier, so a destroyed material is made again.
PPtr<Material> g_BlitCopyMaterial;
// Keeps the error from being logged again on each Prepare.
bool g_WarnedFiltersUnavailable = false;

bool RenderTexturesOfAnySizeAvailable()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    return caps.hasRenderToTexture && caps.npotRenderTextureSupport != 0;
}

void ReleaseToPool(RenderTexture* texture)
{
    // Accepts null and does nothing when there is no pool. The caller's pointer is left as it is,
    // so the caller must stop using it.
    TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool();
    if (texture && pool)
        pool->ReleaseTemporary(texture->GetInstanceID());
}

int32_t GetComponentPosition(const Kolvi::Component* component)
{
    const Kolvi::GameObject* owner = component ? component->GetGameObjectPtr() : nullptr;
    // A null component, or one without a game object, counts as position 0 and so sorts among the
    // first.
    return owner ? owner->GetComponentIndex(component) : 0;
}

// A filter is known by its component and callback.
bool SameFilter(const ImageFilter& a, const ImageFilter& b)
{
    // The group and the low-range flag are not compared, so a filter can be removed without
    // knowing which group it was added to.
    return a.component == b.component && a.callback == b.callback;
}

bool IsRegistered(const dynamic_array<ImageFilter>& group, const ImageFilter& filter)
{
    return std::any_of(group.begin(), group.end(), [&](const ImageFilter& entry) { return SameFilter(entry, filter); });
}

void SetBlitTarget(RenderSurfaceBase* color, RenderSurfaceBase* depth, int32_t cubeFace, uint32_t flags)
{
    SetRenderTargetsFromSurfaces(GetGfxDevice(), 1, &color, depth, 0, cubeFace, flags);
}
} // namespace

RenderTexture* GetImageEffectsTemp(bool withDepth, bool hdr, int32_t antiAliasing, bool halfWidth, bool halfHeight)
{
    TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool();
    // Null is an ordinary answer here, also when the pool's identifier finds no texture below.
    // Callers have to allow for it.
    if (!pool || !IsGfxDevice())
        return nullptr;
    const GfxDevice& device = GetGfxDevice();
    const int32_t format = hdr ? device.GetDefaultHDRRTFormat() : device.GetDefaultRTFormat();
    // A full side is requested as -1 and a halved one as -2, so no pixel size is worked out here.
    const int32_t instanceID = pool->GetTemporary(halfWidth ? -2 : -1, halfHeight ? -2 : -1,
                                                  withDepth ? RenderTexture::kDepthFormat24 : RenderTexture::kDepthFormatNone,
                                                  format, 0, 0, antiAliasing);
    RenderTexture* texture = PPtr<RenderTexture>(instanceID).Dereference();
    if (!texture)
        return nullptr;
    texture->SetName("ImageEffects Temp");
    // BlitWithMaterial looks at the sign of a source's texel height to decide whether to flip, so
    // it is set on each texture handed out, whatever an earlier user left.
    texture->SetTexelHeightSign(true);
    return texture;
}

void ImageFilters::AddImageFilter(const ImageFilter& filter)
{
    dynamic_array<ImageFilter>& group = filter.afterOpaque ? m_AfterOpaqueFilters : m_FinalFilters;
    const int32_t position = GetComponentPosition(filter.component);
    // The place is just after the last entry whose position is not greater. With positions 1 and 3
    // in the group and 2 being added, insertAt becomes 1, and the new entry is pushed to index 2
    // and swapped down once, giving 1, 2, 3. Equal positions keep the order in which they were
    // added. Duplicates are not looked for, so a filter added twice runs twice.
    size_t insertAt = 0;
    for (size_t index = 0; index < group.size(); ++index)
        if (GetComponentPosition(group[index].component) <= position)
            insertAt = index + 1;
    group.push_back(filter);
    for (size_t index = group.size() - 1; index > insertAt; --index)
        std::swap(group[index], group[index - 1]);
}

void ImageFilters::RemoveImageFilter(const ImageFilter& filter)
{
    const auto matches = [&](const ImageFilter& entry) { return SameFilter(entry, filter); };
    // Removes all matching entries from both groups and keeps the order of the rest. A filter that
    // is not registered changes nothing.
    for (dynamic_array<ImageFilter>* group : {&m_AfterOpaqueFilters, &m_FinalFilters})
        group->erase(std::remove_if(group->begin(), group->end(), matches), group->end());
}

void ImageFilters::Prepare(bool force, bool hdr, int32_t antiAliasing)
{
    // With force the temporaries are taken even when no filter is registered, for an image that is
    // drawn through an intermediate texture.
    if (m_AfterOpaqueFilters.empty() && m_FinalFilters.empty() && !force)
        return;
    if (!RenderTexturesOfAnySizeAvailable())
    {
        if (!g_WarnedFiltersUnavailable)
        {
            g_WarnedFiltersUnavailable = true;
            KV_LOG_ERROR("can't use image filters (npot-RT are not supported or RT are disabled completely)");
        }
        return;
    }
    // The second temporary receives the after-opaque group's result, so one filter in that group
    // that converts to low range is enough to make it low range. The final filters have no say in
    // it.
    bool secondHDR = hdr;
    for (const ImageFilter& filter : m_AfterOpaqueFilters)
        secondHDR = secondHDR && !filter.transformsToLDR;
    // Only the first has depth of its own. The fields are overwritten without a release, so the
    // final DoRender must have returned the previous pair before Prepare takes another.
    m_FirstTemporary = GetImageEffectsTemp(true, hdr, antiAliasing);
    m_SecondTemporary = GetImageEffectsTemp(false, secondHDR, antiAliasing);
}

RenderTexture* ImageFilters::ReplaceTempWithLDR(RenderTexture* texture)
{
    if (!texture)
        return nullptr;
    // Taken before the old texture goes back, so the pool cannot hand out the same one again. The
    // matching field follows the change, which lets the end of DoRender release the replacement
    // and not the old texture.
    RenderTexture* replacement = GetImageEffectsTemp(false, false, 1);
    ReleaseToPool(texture);
    if (texture == m_FirstTemporary)
        m_FirstTemporary = replacement;
    else if (texture == m_SecondTemporary)
        m_SecondTemporary = replacement;
    return replacement;
}

void ImageFilters::ReleaseTemp(RenderTexture*& texture)
{
    ReleaseToPool(texture);
    // Clearing the field as well as the caller's pointer prevents a second release when the final
    // group ends.
    if (texture == m_FirstTemporary)
        m_FirstTemporary = nullptr;
    else if (texture == m_SecondTemporary)
        m_SecondTemporary = nullptr;
    texture = nullptr;
}

RenderTexture* ImageFilters::GetGroupSource(bool afterOpaque, bool usesIntermediate, bool keep) const
{
    if (afterOpaque)
        return m_FirstTemporary;
    // Mirrors the choice of target in DoRender, and the two must change together. The second
    // temporary is the source exactly when the after-opaque group has filters and wrote there.
    // With one filter in each group and both usesIntermediate and keep false, the first run writes
    // to the second temporary and the final run reads it. With keep true instead, both runs start
    // from the first.
    const bool fromFirst = m_AfterOpaqueFilters.empty() || (m_FinalFilters.empty() && !usesIntermediate) ||
                           (!usesIntermediate && keep);
    return fromFirst ? m_FirstTemporary : m_SecondTemporary;
}

void ImageFilters::DoRender(RenderTexture* target, bool usesIntermediate, bool afterOpaque, bool keep, bool hdr)
{
    if (!RenderTexturesOfAnySizeAvailable() || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    // The answer for a run that writes nothing. It is replaced by target further down if a filter
    // or the copy ran.
    m_LastTarget = RenderTexture::FindBySurface(device.GetActiveRenderColorSurface(0));

    RenderTexture* source = GetGroupSource(afterOpaque, usesIntermediate, keep);
    if (afterOpaque && (usesIntermediate || (!keep && !m_FinalFilters.empty())))
        target = m_SecondTemporary;

    // Restored at the end, so that a callback which itself reaches DoRender does not disturb the
    // outer run.
    const FilterRunState saved = g_FilterRun;
    g_FilterRun = FilterRunState{false, source, target};

    // A filter may add or remove filters while it runs.
    const dynamic_array<ImageFilter> filters(afterOpaque ? m_AfterOpaqueFilters : m_FinalFilters);
    const size_t count = filters.size();
    // Source and scratch change places after each filter but the last. With three filters, source
    // A and target T, the chain is A to S, S to A, then A to T, so one extra texture is enough and
    // A's first image is overwritten.
    RenderTexture* scratch = nullptr;
    bool groupHDR = hdr;
    for (size_t index = 0; index < count; ++index)
    {
        const ImageFilter& filter = filters[index];
        const bool last = index + 1 == count;
        RenderTexture* destination = target;
        if (!last)
        {
            // From this filter on, the image fits a low-range texture. If scratch is still null
            // the replacement is null too, and the next check takes a new texture in the low-range
            // format. The last filter skips this because it writes straight to target.
            if (filter.transformsToLDR && groupHDR)
            {
                scratch = ReplaceTempWithLDR(scratch);
                groupHDR = false;
            }
            if (!scratch)
                scratch = GetImageEffectsTemp(false, groupHDR, 1);
            destination = scratch;
        }

        // Set before the surfaces are looked up, because GetTargetSurfaces reads it.
        g_FilterRun.insideFilter = true;
        RenderSurfaceBase* color = nullptr;
        RenderSurfaceBase* depth = nullptr;
        if (GetTargetSurfaces(destination, color, depth))
        {
            // The previous pixels of the destination are not needed, so the device does not have
            // to keep them. The back buffer is left alone.
            if (color && !color->backBuffer)
                device.DiscardContents(color);
            const RenderTexture* groupSource = g_FilterRun.currentSource;
            // Depth lent by the group's source is not discarded, since it still holds the scene's
            // depth for this filter and for later drawing.
            if (depth && !depth->backBuffer && !(groupSource && depth == groupSource->GetDepthSurface()))
                device.DiscardContents(depth);
            // A filter an earlier one removed (its component disabled or destroyed) is not called:
            // its component may be gone. The image is carried on in its place.
            if (IsRegistered(afterOpaque ? m_AfterOpaqueFilters : m_FinalFilters, filter))
            {
                if (filter.callback)
                {
                    // A script's filter may change anything the next frame shows.
                    NotePictureChangeFromDrawing();
                    filter.callback(filter.component, source, destination);
                }
            }
            else
                Graphics::Blit(source, destination);
        }
        g_FilterRun.insideFilter = false;

        // Once the result is in low range, the high-range source has no further use. Source
        // becomes null here, so after the swap below scratch is null and the next filter that
        // needs one takes a low-range texture.
        if (hdr && filter.transformsToLDR && source && !groupHDR)
            ReleaseTemp(source);
        // A callback may have changed the sign, and this texture can serve again as scratch and
        // then as source.
        if (source)
            source->SetTexelHeightSign(true);
        if (!last)
        {
            RenderTexture* previousSource = source;
            source = destination;
            scratch = previousSource;
        }
    }

    bool blitted = false;
    // With no final filter to write the target, the intermediate image would never arrive there,
    // so it is copied as it stands.
    if (usesIntermediate && !afterOpaque && count == 0)
    {
        if (!target)
            if (RenderSurfaceBase* backDepth = device.GetBackBufferDepthSurface())
                backDepth->loadAction = kLoadActionClear;
        Graphics::Blit(source, target);
        blitted = true;
    }

    // Later drawing keeps testing against the filtered image's depth.
    const RenderTexture* groupSource = g_FilterRun.currentSource;
    RenderSurfaceBase* sourceDepth = groupSource ? groupSource->GetDepthSurface() : nullptr;
    RenderSurfaceBase* activeDepth = device.GetActiveRenderDepthSurface();
    // Colour and depth bound together must agree in size and sample count, so a source that
    // differs keeps the depth already bound. A null final target, which is the back buffer, is
    // left out as well.
    if (sourceDepth && g_FilterRun.currentFinalTarget && activeDepth && sourceDepth != activeDepth &&
        sourceDepth->width == activeDepth->width && sourceDepth->height == activeDepth->height &&
        sourceDepth->samples == activeDepth->samples)
    {
        RenderSurfaceBase* activeColor = device.GetActiveRenderColorSurface(0);
        SetRenderTargetsFromSurfaces(device, 1, &activeColor, sourceDepth, 0, -1, 0);
    }

    if (count > 0 || blitted)
        m_LastTarget = target;

    // The two fields are skipped: after the opaque group they are still needed by the final one,
    // and after the final group they are released just below. The last filter does not swap, so
    // target is not one of these. In the three-filter chain above, S is what goes back here.
    for (RenderTexture* leftover : {source, scratch})
        if (leftover && leftover != m_FirstTemporary && leftover != m_SecondTemporary)
            ReleaseToPool(leftover);

    if (!afterOpaque)
    {
        // The second temporary is about to return to the pool, so it must not remain as the last
        // target.
        if (m_LastTarget && m_LastTarget == m_SecondTemporary)
            m_LastTarget = nullptr;
        ReleaseToPool(m_FirstTemporary);
        ReleaseToPool(m_SecondTemporary);
        m_FirstTemporary = nullptr;
        m_SecondTemporary = nullptr;
    }
    g_FilterRun = saved;
}

bool GetTargetSurfaces(RenderTexture* texture, RenderSurfaceBase*& color, RenderSurfaceBase*& depth)
{
    GfxDevice& device = GetGfxDevice();
    // Null stands for the back buffer, which keeps its own depth even during a filter.
    if (!texture)
    {
        color = device.GetBackBufferColorSurface();
        depth = device.GetBackBufferDepthSurface();
        return true;
    }
    // On failure the two output references are not written, so the caller must not use them.
    if (!texture->IsCreated() && !texture->Create())
        return false;
    color = texture->GetColorSurface();
    depth = texture->GetDepthSurface();
    const RenderTexture* source = g_FilterRun.currentSource;
    // Sizes have to match: a 320 x 240 source lends its depth to a 320 x 240 target, while a 640 x
    // 480 target keeps its own. The lent surface still belongs to the source.
    if (texture == g_FilterRun.currentFinalTarget && g_FilterRun.insideFilter && source &&
        source->GetWidth() == texture->GetWidth() && source->GetHeight() == texture->GetHeight())
        depth = source->GetDepthSurface();
    return true;
}

Material* GetBlitCopyMaterial()
{
    if (Material* cached = g_BlitCopyMaterial.Dereference())
        return cached;
    const ScriptMapper* mapper = GetScriptMapper();
    Shader* shader = mapper ? mapper->FindShader("Hidden/BlitCopy") : nullptr;
    // Nothing is cached in this case, so a later call looks for the shader again.
    if (!shader)
    {
        KV_LOG_ERROR("Unable to use Blit. Shader is not yet initialized!");
        return nullptr;
    }
    Material* material = Material::CreateMaterial(shader, kBlitMaterialHideFlags);
    g_BlitCopyMaterial = material;
    return material;
}

namespace Graphics
{
void Blit(Texture* source, RenderTexture* destination)
{
    if (!IsGfxDevice())
        return;
    // A null source with a null destination also goes this way, and so destination is known to be
    // non-null in the code below.
    if (source || !destination)
    {
        if (Material* material = GetBlitCopyMaterial())
            BlitWithMaterial(source, destination, *material, kAllMaterialPasses, true);
        return;
    }
    // No source: what the current camera shows of the screen goes into the destination.
    Rectf rect(0.0f, 0.0f, float(destination->GetWidth()), float(destination->GetHeight()));
    if (const Camera* camera = GetCameraManager().GetCurrentCamera())
    {
        const RenderTexture* active = RenderTexture::GetActive();
        const RenderTexture* cameraTarget = camera->GetTargetTexture().Dereference();
        // While the camera's own target is bound, just its viewport is grabbed. With another
        // texture bound, that whole texture is taken, and with no current camera the area has the
        // destination's size.
        rect = !active || active == cameraTarget
                   ? camera->GetScreenViewportRect()
                   : Rectf(0.0f, 0.0f, float(active->GetWidth()), float(active->GetHeight()));
    }
    // The rectangle is converted to the device's vertical direction before the pixels are read.
    const RectInt pixels = FlipScreenRectIfNeeded(GetGfxDevice(), RectfToRectInt(rect));
    destination->GrabPixels(pixels.x, pixels.y, pixels.width, pixels.height);
}

void BlitWithMaterial(Texture* source, RenderTexture* destination, Material& material, int32_t pass, bool setTarget,
                      int32_t cubeFace, const Vector2f& scale, const Vector2f& offset)
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    const RenderTexture* active = RenderTexture::GetActive();
    const bool multisampled = active && active->GetAntiAliasing() > 1;
    // The destination is also bound without setTarget when the active texture is multisampled or a
    // random-write target is active. Otherwise, drawing goes to the target that is already bound.
    if (multisampled || setTarget || device.HasActiveRandomWriteTarget())
    {
        RenderSurfaceBase* color = nullptr;
        RenderSurfaceBase* depth = nullptr;
        // Drawing into whatever happens to be bound would put the image in the wrong place.
        if (!GetTargetSurfaces(destination, color, depth))
            return;
        SetBlitTarget(color, depth, cubeFace, multisampled ? kBlitTargetMultisampled : 0);
    }

    const int32_t mainTexture = PropertyNameToId("_MainTex");
    // A material without this property is still drawn, but the source is neither bound before nor
    // cleared afterwards.
    const bool boundSource = source && material.HasProperty(mainTexture);
    if (boundSource)
    {
        material.SetTexture(mainTexture, source);
        material.SetTextureScaleAndOffset(mainTexture, scale, offset);
    }
    const bool flip = source && source->GetTexelSizeY() < 0.0f;

    {
        // The inner block limits the life of savedMatrices to the drawing, which replaces the
        // projection and world matrices.
        DeviceMatricesState savedMatrices(device);
        LoadFullScreenOrthoMatrix(false, device, kFullScreenNear, kFullScreenFar);
        device.SetWorldMatrix(Matrix4x4f::identity);
        const int32_t passCount = material.GetPassCount();
        PassApplyContext* context = GetGlobalPassApplyContext();
        // A bad pass number is logged and nothing is drawn, but control still reaches the end,
        // where the source is unbound.
        if (!IsValidMaterialPass(pass, passCount))
        {
            char message[512];
            std::snprintf(message, sizeof(message), "Invalid pass number (%d) for Graphics.Blit. Material=%s, npasses=%d",
                          pass, material.GetName(), passCount);
            KV_LOG_ERROR_OBJECT(message, material.GetInstanceID());
        }
        else if (context)
        {
            // Stands in for a pass that reports no channels, so the quad is drawn with an empty
            // assignment.
            static const ChannelAssignments kNoChannels{};
            ForEachSelectedPass(material, pass, *context, [&](const ChannelAssignments* channels) {
                DrawFullScreenQuad(device, channels ? *channels : kNoChannels, flip, 1.0f, 1.0f);
            });
        }
    }
    // Keeps the material, which for a plain Blit is the cached one, from holding on to a texture
    // that may soon return to the pool. A texture the caller had set there before is not put back,
    // and the scale and offset stay as set above.
    if (boundSource)
        material.SetTexture(mainTexture, nullptr);
}
} // namespace Graphics
