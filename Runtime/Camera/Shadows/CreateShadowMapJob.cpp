/*
 * Turns one light's culled casters into a shadow map job that is already scheduled when it is
 * returned. CreateShadowMapJob goes from cheap to costly: it checks its inputs, waits for the
 * light's caster culling, derives the cascade splits and the map layout, and only then allocates
 * the header. It fills the header from the cull results, the light and the quality settings,
 * calling AddShadowCasterDraws for each caster that has a renderer. Scheduling comes last, and
 * from then on the caller syncs setupFence before reading what the job writes.
 */
#include "Runtime/Camera/Shadows/CreateShadowMapJob.h"

#include <algorithm>
#include <cstdint>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/RenderLoops/ReplacementPasses.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/Shadows/ShadowMapJob.h"
#include "Runtime/Camera/Shadows/ShadowMapSetupJob.h"
#include "Runtime/Camera/Shadows/SharedLightData.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
// One corner lying wholly at its infinity is enough, so a finite minimum with a maximum of
// -infinity on all three axes is empty too. A box that is infinite on one axis only is not.
bool IsEmpty(const MinMaxAABB& box)
{
    const Vector3f& lo = box.m_Min;
    const Vector3f& hi = box.m_Max;
    constexpr float inf = MinMaxAABB::kInfinity;
    return (lo.x == inf && lo.y == inf && lo.z == inf) || (hi.x == -inf && hi.y == -inf && hi.z == -inf);
}

} // namespace

void AddShadowCasterDraws(ShadowMapJobHeader& header, BaseRenderer& renderer, int32_t list, int32_t index,
                    ShadowCasterRecord& caster)
{
    caster.nodeIndex = renderer.AddAsRenderNode(header.nodes, list, index, -1);
    // The caster's draws are the half-open range from firstDraw to endDraw. Skipped slots leave no
    // gap: with 5 draws present and three slots, the middle one without a shader, the range is 5
    // to 7. If no slot qualifies, both ends are equal.
    caster.firstDraw = int64_t(header.draws.size());
    const RenderNode& node = header.nodes.GetNode(size_t(caster.nodeIndex));
    const RenderNodeMaterial* materials = header.nodes.GetMaterials(node);
    const int32_t* subsets = header.nodes.GetSubsetIndices(node);
    for (int32_t slot = 0; slot < node.materialCount; ++slot)
    {
        SharedMaterialData* material = materials[slot].sharedData;
        Shader* shader = material ? material->shader : nullptr;
        if (!shader)
            continue;
        const int32_t subShader = SelectCasterSubShader(*shader, nullptr, -1, materials[slot].tagValue);
        int32_t passIndex = -1;
        if (subShader < 0 || !shader->GetShadowCasterPass(subShader, passIndex))
            continue;
        ShadowDrawRecord draw;
        draw.subMeshIndex = subsets[slot];
        draw.subShaderIndex = subShader;
        draw.shader = shader;
        draw.materialData = material;
        // Draws of one material's data share a key and so their pass set-up.
        draw.materialIdentifier = uint32_t(reinterpret_cast<uintptr_t>(material) >> 4);
        header.draws.push_back(draw);
    }
    caster.endDraw = int64_t(header.draws.size());
}
ShadowMapJobHeader* CreateShadowMapJob(const CullResults& results, const ActiveLight& light,
                                       const MinMaxAABB& receiverBounds, const ShadowEnvironment& environment,
                                       JobQueue* queue)
{
    if (IsEmpty(receiverBounds) || light.shadowedLight == nullptr || !results.shadowCullPrepared)
        return nullptr;
    ShadowedLightCullRecord& record = *light.shadowedLight;
    // The lists are counted and walked below, so the caster culling has to be finished first.
    record.WaitForCasters();
    int32_t casterCount = 0;
    for (const IndexList& list : record.casterLists)
        casterCount += list.count;
    if (casterCount == 0)
        return nullptr;

    const SharedLightData& data = *light.light;
    const CameraShadowCullInfo& info = results.shadowCullInfo;
    // The splits come before the layout because the cascade count is one of its inputs.
    const ShadowCascadeSplits splits = ComputeShadowCascadeSplits(data.m_Type, info.orthographic, info.nearDistance,
                                                                  info.shadowDistance, environment);
    // Size and format before anything is allocated: a light whose map cannot exist costs nothing.
    ShadowMapLayout layout;
    // Without a graphics device no render texture memory counts as used.
    const int64_t usedBytes = IsGfxDevice() ? GetGfxDevice().GetRenderTextureMemory() : 0;
    const Vector2f extent(light.screenRect.width, light.screenRect.height);
    if (!ChooseShadowMapLayout(data.m_Type, GetShadowResolutionSetting(data, environment.quality),
                               splits.cascadeCount, info.viewportSize, extent, environment.caps, usedBytes, layout))
        return nullptr;

    ShadowMapJobHeader* header = KV_NEW(ShadowMapJobHeader, kMemTempJobAlloc);
    header->cullInfo = info;
    header->receiverBounds = receiverBounds;
    header->width = layout.width;
    header->height = layout.height;
    header->format = layout.format;
    header->cube = layout.cube;
    // Setting 3 gives shift 0 and setting 0 gives shift 3; values outside 0 to 3 are clamped
    // first, so 5 also gives 0.
    header->resolutionShift = 3 - std::clamp(GetShadowResolutionSetting(data, environment.quality), 0, 3);
    CopyShadowLightParameters(data, *header);
    header->light = light.light;
    header->shadowProjection = environment.quality.shadowProjection;
    header->shadowNearPlaneOffset = environment.quality.shadowNearPlaneOffset;
    header->splits = splits;
    header->cascadeCount = splits.cascadeCount;
    header->fieldOfView = info.fieldOfView;
    header->aspect = info.aspect;
    header->casters.reserve(size_t(casterCount));
    // Reserved whole, so the records' pointers into it stay put.
    header->casterWorldBounds.reserve(size_t(casterCount));
    // Only a first estimate of one draw per caster. A renderer with several materials can outgrow
    // it, which is harmless because the casters hold indices into draws, not pointers.
    header->draws.reserve(size_t(casterCount));
    for (int32_t list = 0; list < kRendererListCount; ++list)
    {
        const IndexList& casters = record.casterLists[list];
        const RendererList& renderers = results.rendererLists[list];
        for (int32_t i = 0; i < casters.count; ++i)
        {
            // The caster list holds positions in the renderer list of the same number, which index
            // both its bounds and its nodes.
            const int32_t index = casters.indices[i];
            header->casterWorldBounds.push_back(renderers.bounds[index]);
            ShadowCasterRecord caster;
            caster.worldBounds = &header->casterWorldBounds.back();
            caster.nodeIndex = -1;
            // An entry without a renderer still becomes a caster with its bounds, but keeps node
            // index -1 and gets no draws.
            if (BaseRenderer* renderer = renderers.nodes ? renderers.nodes[index].renderer : nullptr)
                AddShadowCasterDraws(*header, *renderer, list, index, caster);
            header->casters.push_back(caster);
        }
    }
    // Has to follow the loop: the job works on this header, so its casters, bounds and draws must
    // be complete by now.
    ScheduleShadowMapSetup(*header, queue);
    return header;
}
