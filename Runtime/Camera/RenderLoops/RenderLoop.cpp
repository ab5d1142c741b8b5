/*
 * Renders one camera by sorting what the cull found into an opaque and a transparent list and
 * drawing them in turn. DoRenderLoop drives it: SetupRenderLoop first refreshes the camera data
 * and empties the lists, then AddRenderObjects fills them using that data, so the two cannot be
 * swapped. The RenderLoop object carries the queue range, lists and loop textures between the
 * passes. Skybox and opaque image effects sit between the two lists, so transparent objects blend
 * over the finished opaque picture. The loop-texture functions let passes share textures by slot.
 */
#include "Runtime/Camera/RenderLoops/RenderLoop.h"

#include <cmath>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/RenderLoops/DeferredShadingLoop.h"
#include "Runtime/Camera/RenderLoops/ForwardRenderLoop.h"
#include "Runtime/Camera/RenderLoops/ReplacementPasses.h"
#include "Runtime/Camera/RenderNodes.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/Skybox.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLang/RuntimeShader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TemporaryRenderTexturePool.h"

namespace
{
// Shadows-only renderers are drawn by the shadow passes alone.
constexpr uint8_t kCastShadowsOnly = 3;
constexpr uint32_t kClearFlagsSkybox = 1;

// After the opaque objects, so the sky fills only what they left uncovered.
void DrawCameraSkybox(Camera& camera)
{
    // With other clear flags neither the sky nor the two command buffer events around it run.
    if (camera.GetClearFlags() != kClearFlagsSkybox)
        return;
    PassApplyContext& context = *GetGlobalPassApplyContext();
    Material* material = GetCameraSkyboxMaterial(camera);
    camera.GetCommandBuffers().ExecuteEvent(kCameraEventBeforeSkybox, context);
    RenderSkybox(material, camera);
    camera.GetCommandBuffers().ExecuteEvent(kCameraEventAfterSkybox, context);
}

void SetupRenderLoop(RenderLoop& loop, bool skipRenderQueueHooks)
{
    Camera& camera = *loop.camera;
    loop.worldToCamera = camera.GetWorldToCameraMatrix();
    loop.cameraPosition = camera.GetPosition();
    // A target texture is covered from its origin at full size, so the camera's screen viewport
    // counts only when there is no current target.
    if (const RenderTexture* target = camera.GetCurrentTargetTexture())
        loop.renderRect = Rectf(0.0f, 0.0f, float(target->GetWidth()), float(target->GetHeight()));
    else
        loop.renderRect = camera.GetScreenViewportRect();
    const int32_t sortMode = camera.GetTransparencySortMode();
    // Mode 2 forces view depth and mode 1 forces distance; any other value follows the projection,
    // giving depth for an orthographic camera.
    loop.sortByDepth = sortMode == 2 ? true : sortMode == 1 ? false : camera.GetOrthographic();
    loop.skipRenderQueueHooks = skipRenderQueueHooks;
    loop.replacementActive = false;
    loop.opaqueObjects.clear();
    loop.transparentObjects.clear();
    // This only forgets the pointers. ReleaseLoopTextures is what hands them to the pool, so it
    // has to run before the next render gets here.
    for (RenderTexture*& texture : loop.loopTextures)
        texture = nullptr;
}

void AddRenderObjects(RenderLoop& loop, const CullResults& results)
{
    const Matrix4x4f& view = loop.worldToCamera;
    const size_t nodeCount = results.renderNodes.size();
    for (size_t nodeIndex = 0; nodeIndex < nodeCount; ++nodeIndex)
    {
        const VisibleRenderNode& node = results.renderNodes[nodeIndex];
        BaseRenderer* renderer = node.renderer;
        if (!renderer || renderer->m_CastShadows == kCastShadowsOnly)
            continue;
        const Vector3f centre = node.transformInfo.worldAABB.m_Center;
        // The matrix's third row applied to the bounds centre as a point, so the translation in
        // column 3 counts.
        const float viewZ = view.Get(2, 0) * centre.x + view.Get(2, 1) * centre.y + view.Get(2, 2) * centre.z + view.Get(2, 3);
        const Vector3f offset = centre - loop.cameraPosition;
        // Both forms grow towards the camera: centres 2 and 10 units away give -4 and -100. The
        // square root is not needed for ordering.
        float sortDistance = loop.sortByDepth ? viewZ : -Dot(offset, offset);
        // A positive fudge lowers the value, so the renderer sorts as if it were farther away.
        sortDistance -= renderer->GetSortingFudge();
        const uint16_t mirrored = (node.transformInfo.transformType & 4) ? kSubShaderMirroredBit : 0;
        // Two indices share one key, the first in the low half: 3 and 1 pack to 0x00010003.
        // Objects with the same pair can then be grouped by one comparison.
        const uint32_t lightmapIndices =
            uint32_t(renderer->GetLightmapIndex(0)) | (uint32_t(renderer->GetLightmapIndex(1)) << 16);
        const int32_t materialCount = renderer->GetMaterialCount();
        for (int32_t slot = 0; slot < materialCount; ++slot)
        {
            Material* material = PPtr<Material>(renderer->GetMaterialID(slot)).Dereference();
            // An empty slot still draws, with the default material; the slot is skipped only when
            // that is missing too.
            if (!material)
                material = Material::GetDefaultMaterial();
            if (!material)
                continue;
            RenderObjectEntry entry;
            entry.material = material;
            entry.queue = int16_t(material->GetActualRenderQueue());
            entry.subset = int16_t(renderer->GetSubsetIndex(slot));
            // Gives 0x7fff for a plain node and 0xffff for a mirrored one; the low 15 bits wait
            // for a loop to choose the sub-shader.
            entry.subShader = uint16_t(mirrored | kSubShaderNotChosen);
            entry.materialIndex = uint16_t(slot);
            entry.lightmapIndices = lightmapIndices;
            entry.staticBatchKey = renderer->GetStaticBatchKey();
            entry.sortDistance = sortDistance;
            entry.depth = -viewZ;
            // Points into the cull results' own array, so that array must not be resized or freed
            // while the entries are in use.
            entry.node = &node;
            entry.nodeIndex = int32_t(nodeIndex);
            entry.shader = material->GetShader();
            entry.extraOrder = renderer->GetDrawOrderAtEqualDistance();
            entry.sortingKey = renderer->m_SortingKey;
            // Later passes get no entry without a runtime shader. The split below then sends queue
            // 2500 to the opaque list and 2501 to the transparent one.
            if (!entry.shader || !entry.shader->GetRuntimeShader())
                continue;
            (entry.queue < kTransparentQueueStart ? loop.opaqueObjects : loop.transparentObjects).push_back(entry);
        }
    }
}
} // namespace

RenderLoop* CreateRenderLoop(Camera& camera)
{
    // The caller owns the result and ends it with DestroyRenderLoop. The loop keeps a plain
    // pointer to the camera, which must therefore outlive its use.
    return new RenderLoop(camera);
}

void DestroyRenderLoop(RenderLoop* loop)
{
    delete loop;
}

ImageFilters& GetImageFilters(RenderLoop& loop)
{
    return loop.imageFilters;
}

void SetLoopTexture(RenderLoop& loop, int32_t slot, RenderTexture* texture)
{
    // The previous pointer in the slot is overwritten without going back to the pool.
    if (slot >= 0 && slot < kLoopTextureCount)
        loop.loopTextures[slot] = texture;
}

RenderTexture* GetLoopTexture(const RenderLoop& loop, int32_t slot)
{
    // Answered before the array is read, so a texture stored in slot 1 is not returned here,
    // although ReleaseLoopTextures still gives it back.
    if (slot == kLoopTextureCurrentTarget)
        return RenderTexture::GetActive();
    return slot >= 0 && slot < kLoopTextureCount ? loop.loopTextures[slot] : nullptr;
}

void ReleaseLoopTextures(RenderLoop& loop)
{
    TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool();
    for (RenderTexture*& texture : loop.loopTextures)
    {
        if (texture && pool)
            pool->ReleaseTemporary(texture->GetInstanceID());
        // Cleared even when there is no pool, so no stale pointer stays behind and a second call
        // releases nothing.
        texture = nullptr;
    }
}

void DoRenderLoop(RenderLoop& loop, int32_t renderingPath, CullResults& results, ShadowMapCache* shadowCache,
                  bool skipRenderQueueHooks)
{
    loop.cullResults = &results;
    loop.shadowCache = shadowCache;
    GfxDevice& device = GetGfxDevice();
    // Remembered here and put back after the last pass, so a change made by the passes does not
    // reach the next user of the device.
    const bool wireframe = device.GetWireframe();
    SetupRenderLoop(loop, skipRenderQueueHooks);
    AddRenderObjects(loop, results);
    device.SetSRGBWrite(GetActiveColorSpace() == 1);

    // The vertex-lit path renders forward.
    loop.queueFirst = 0;
    loop.queueEnd = kTransparentQueueStart;
    // Stays at its defaults on the forward path, where the late depth call at the end still reads
    // it.
    DeferredShadingResult deferred;
    PassApplyContext& context = *GetGlobalPassApplyContext();
    if (renderingPath == Camera::kRenderPathDeferredShading || renderingPath == Camera::kRenderPathLightPrePass)
    {
        // Receives the opaque objects the deferred or pre-pass path leaves to forward rendering;
        // it must live until the late depth pass below has used it.
        dynamic_array<RenderObjectEntry> forwardObjects(kMemTempAlloc);
        deferred = renderingPath == Camera::kRenderPathDeferredShading
                       ? RenderDeferredShading(loop, loop.opaqueObjects, forwardObjects, results.visibleLights)
                       : RenderLightPrepass(loop, loop.opaqueObjects, forwardObjects, results.visibleLights);
        // Without a G-buffer the forward loop draws everything and clears the target first.
        RenderForwardObjects(loop, forwardObjects, true, deferred.drawn, !deferred.drawn);
        if (deferred.drawn)
            RenderDepthTexturesLate(*loop.camera, deferred.lateDepthTarget, deferred.depthNormals, forwardObjects,
                                    ReplacementInfo{}, deferred.lateDepthOwnDepth, true, context);
    }
    else
        RenderForwardObjects(loop, loop.opaqueObjects, true, false, true);
    DrawCameraSkybox(*loop.camera);

    // Runs after the sky so the opaque filters see it, and before the transparent objects so they
    // are left unfiltered by this group.
    DoImageEffects(loop, loop.camera->GetTargetTexture().Dereference(), true);

    // The range moves on to begin where the opaque one ended, so it must change before the
    // transparent pass.
    loop.queueFirst = kTransparentQueueStart;
    loop.queueEnd = kQueueRangeEnd;
    // The last argument is false because clearing now would erase the opaque objects and the sky.
    RenderForwardObjects(loop, loop.transparentObjects, false, false, false);
    // The forward path made its depth textures before the loop and hands on no late-depth target.
    RenderDepthTexturesLate(*loop.camera, deferred.lateDepthTarget, deferred.depthNormals, loop.transparentObjects,
                            ReplacementInfo{}, deferred.lateDepthOwnDepth, false, context);

    device.SetWireframe(wireframe);
    // Both belong to the caller and are lent for this call only.
    loop.cullResults = nullptr;
    loop.shadowCache = nullptr;
}

void DoImageEffects(RenderLoop& loop, RenderTexture* target, bool opaqueOnly)
{
    Camera& camera = *loop.camera;
    PassApplyContext& context = *GetGlobalPassApplyContext();
    // The before and after events run even when the group has no filters, so command buffers
    // attached there still execute.
    camera.GetCommandBuffers().ExecuteEvent(opaqueOnly ? kCameraEventBeforeImageEffectsOpaque : kCameraEventBeforeImageEffects,
                                            context);
    ImageFilters& filters = loop.imageFilters;
    const bool hasFilters = opaqueOnly ? filters.HasAfterOpaqueFilters() : filters.HasFinalFilters();
    if (hasFilters)
    {
        // A camera drawing to the back buffer hands the filters what it drew there.
        const bool grab = camera.GetCurrentTargetTexture() == nullptr;
        if (grab)
            if (RenderTexture* source = filters.GetGroupSource(opaqueOnly, false, false))
            {
                Graphics::Blit(nullptr, source);
                source->SetTexelHeightSign(true);
            }
        filters.DoRender(target, false, opaqueOnly, false, camera.IsUsingHDR());
        // The transparent objects draw over the filtered image.
        if (!grab && opaqueOnly)
            camera.SetCurrentTargetTexture(filters.GetLastTarget());
    }
    else if (!opaqueOnly && (filters.GetFirstTemporary() || filters.GetSecondTemporary()))
    {
        // The final group gives back the temporaries the set-up took, also without filters of its
        // own; a camera that drew into one of them (a deferred path forces that) copies it into
        // its target first, or its image would be lost.
        RenderTexture* drawn = camera.GetCurrentTargetTexture();
        // True only if the image sits in one of the two temporaries and not already in the target;
        // drawing straight into the target needs no copy.
        const bool intermediate = drawn && drawn != target &&
                                  (drawn == filters.GetFirstTemporary() || drawn == filters.GetSecondTemporary());
        filters.DoRender(target, intermediate, false, false, camera.IsUsingHDR());
    }
    camera.GetCommandBuffers().ExecuteEvent(opaqueOnly ? kCameraEventAfterImageEffectsOpaque : kCameraEventAfterImageEffects,
                                            context);
}
