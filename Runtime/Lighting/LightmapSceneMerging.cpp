// Keeps the active scene's lightmap settings merged across loaded scenes: an additive load
// appends its lightmaps and GI systems and moves its renderers' indices past the present ones,
// an unload cuts its part out and moves the later indices back, and a newly active scene takes
// over the merged state.
#include <algorithm>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Serialize/Persistent/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/Scenes/RuntimeScene.h"
#include "Runtime/Serialize/Scenes/RuntimeSceneManager.h"

namespace
{
// Additive with the extra flag 4.
constexpr int32_t kLoadModeAdditiveFlagged = kSceneLoadAdditive | 4;

// Moves a real index and leaves the no-lightmap markers alone: with an offset of 3, index 2
// becomes 5, while values from kNoLightmapIndexAlternate up come back unchanged.
uint16_t OffsetIndex(uint16_t index, int32_t offset)
{
    return index < kNoLightmapIndexAlternate ? uint16_t(index + offset) : index;
}

// Calls the action on every loaded object of the class or a class derived from it that is
// still in memory, in the queue's order.
template <class T, class Action>
void ForEachLoaded(const AwakeFromLoadQueue& loaded, Action action)
{
    // An action that returns false ends the whole walk, not just the current bucket. The class ID
    // filters first; the cast then drops IDs whose object is gone.
    for (int32_t bucket = 0; bucket < AwakeFromLoadQueue::kBucketCount; ++bucket)
        for (const AwakeFromLoadQueue::Item& item : loaded.GetBucket(bucket))
            if (IsDerivedFrom(item.classID, T::kClassID))
                if (T* object = dynamic_cast<T*>(LookUpLiveObject(item.instanceID)))
                    if (!action(*object))
                        return;
}

// Null when the handle is 0, there is no scene manager, the scene isn't found, or its slot holds
// no LightmapSettings.
LightmapSettings* LightmapSettingsOfScene(int32_t sceneHandle)
{
    const RuntimeSceneManager* scenes = GetRuntimeSceneManager();
    const RuntimeScene* scene = scenes && sceneHandle != 0 ? scenes->GetSceneByHandle(sceneHandle) : nullptr;
    return scene ? dynamic_cast<LightmapSettings*>(scene->GetLevelManager(kLightmapSettingsSlot)) : nullptr;
}
} // namespace

// An additive load merges into the settings already active. For other modes the settings in the
// slot are taken as the scene's own and only their ranges are set up. The real-time GI kit is
// called last in both cases, when the mapping and ranges are up to date.
void LightmapSettings::OnSceneLoaded(int32_t sceneHandle, AwakeFromLoadQueue* loaded, int32_t loadMode)
{
    if (loadMode == kSceneLoadAdditive || loadMode == kLoadModeAdditiveFlagged)
    {
        if (loaded)
            MergeAdditiveScene(sceneHandle, *loaded);
    }
    else if (LightmapSettings* settings = GetLightmapSettings())
    {
        // Gives the whole state to this one scene, so that a later unload or additive load has
        // ranges to work from.
        ResetSceneRanges(*settings, sceneHandle);
    }
    if (IGIKit* realtimeGI = GetIGIKit())
        realtimeGI->LoadSceneData(sceneHandle);
}

void LightmapSettings::ResetSceneRanges(LightmapSettings& settings, int32_t sceneHandle)
{
    settings.m_RealtimeGISceneMapping.ResetSceneRanges(sceneHandle);
    if (!settings.m_Lightmaps.empty())
    {
        // One range replaces whatever was there and covers the full list: four lightmaps give
        // first index 0 and count 4.
        settings.m_LightmapSceneRanges.clear();
        AddSceneRange(settings.m_LightmapSceneRanges, sceneHandle, 0, int32_t(settings.m_Lightmaps.size()));
    }
}

// Works on objects that are loaded but still carry indices local to their own scene. Renderers and
// terrains are shifted by the sizes of the active lists, then the scene's entries are appended at
// exactly those positions.
void LightmapSettings::MergeAdditiveScene(int32_t sceneHandle, const AwakeFromLoadQueue& loaded)
{
    // The first LightmapSettings in the queue is used; the walk stops there.
    LightmapSettings* scene = nullptr;
    ForEachLoaded<LightmapSettings>(loaded, [&](LightmapSettings& settings) {
        scene = &settings;
        return false;
    });
    LightmapSettings* active = GetLightmapSettings();
    // Merging the active settings into themselves would duplicate their entries, and
    // AppendLightmaps would insert a vector's own elements into itself.
    if (!scene || !active || scene == active)
        return;

    // A scene with neither lightmaps nor GI systems adds nothing to the lists, but may still bring
    // light probes below.
    if (!scene->m_Lightmaps.empty() || !scene->m_RealtimeGISceneMapping.m_Systems.empty())
    {
        if (scene->m_LightmapsMode != active->m_LightmapsMode)
            KV_LOG_WARNING(FormatString("The loaded level has a different lightmaps mode than the current one. "
                                        "Current: %d. Loaded: %d. Will use: %d.",
                                        active->m_LightmapsMode, scene->m_LightmapsMode, active->m_LightmapsMode));
        // Both offsets must be read before anything is appended, or they would count the new
        // entries too. With 3 lightmaps and 1 system atlas present, a loaded renderer with static
        // index 0 and real-time index 0 ends up with 3 and 1.
        const int32_t lightmapOffset = int32_t(active->m_Lightmaps.size());
        // Real-time indices are offset by the number of system atlases, not the number of systems.
        const int32_t realtimeOffset = int32_t(active->m_RealtimeGISceneMapping.m_SystemAtlases.size());
        if (lightmapOffset != 0 || realtimeOffset != 0)
        {
            // Index 0 is the static lightmap and index 1 the real-time one; each has its own
            // offset.
            ForEachLoaded<Renderer>(loaded, [&](Renderer& renderer) {
                renderer.SetLightmapIndex(OffsetIndex(renderer.GetLightmapIndex(0), lightmapOffset), 0);
                renderer.SetLightmapIndex(OffsetIndex(renderer.GetLightmapIndex(1), realtimeOffset), 1);
                return true;
            });
            if (ITerrainManager* terrains = GetITerrainManager())
                terrains->OffsetLoadedTerrainLightmapIndices(loaded, lightmapOffset, realtimeOffset);
        }
        AppendLightmaps(*active, sceneHandle, scene->m_Lightmaps);
        if (!scene->m_RealtimeGISceneMapping.m_Systems.empty())
            active->m_RealtimeGISceneMapping.AppendScene(sceneHandle, scene->m_RealtimeGISceneMapping);
    }
    // Probes are replaced, not merged. A scene without probe positions leaves the active probes in
    // place.
    if (scene->HasLightProbePositions())
        active->m_LightProbes = scene->m_LightProbes;
}

// Appends all the lightmaps or none, and records them as one contiguous range of the scene. The
// source must not be the settings' own list.
void LightmapSettings::AppendLightmaps(LightmapSettings& settings, int32_t sceneHandle,
                                       const std::vector<LightmapData>& lightmaps)
{
    if (lightmaps.empty())
        return;
    const size_t count = lightmaps.size();
    const size_t present = settings.m_Lightmaps.size();
    if (present + count > size_t(kMaxLightmapCount))
    {
        // The count is clamped so that the cast to int for the message can't overflow.
        KV_LOG_ERROR(FormatString("Can't append %i lightmaps, since that would exceed the %i lightmaps limit. ",
                                  int(std::min(count, size_t(INT32_MAX))), kMaxLightmapCount));
        return;
    }
    settings.m_Lightmaps.insert(settings.m_Lightmaps.end(), lightmaps.begin(), lightmaps.end());
    AddSceneRange(settings.m_LightmapSceneRanges, sceneHandle, int32_t(present), int32_t(count));
    // The texture IDs run parallel to m_Lightmaps, so they are rebuilt after each change to the
    // list.
    settings.RebuildLightmapTextureIDs();
}

// Cuts out the scene's range and returns how indices behind it must move. With ranges (0, 2), (2,
// 3) and (5, 1) as first index and count, removing the middle one erases entries 2 to 4, moves the
// last range to 2 and returns {5, -3}: old index 5 becomes 2.
LightmapIndexShift LightmapSettings::RemoveSceneLightmaps(LightmapSettings& settings, int32_t sceneHandle)
{
    SceneRangeList& ranges = settings.m_LightmapSceneRanges;
    const int32_t rangeIndex = FindSceneRange(ranges, sceneHandle);
    if (rangeIndex < 0)
        return {};
    const SceneRange removed = ranges[size_t(rangeIndex)];
    // Ranges are ours, but a list changed behind them must not be cut out of bounds.
    const size_t first = std::min(size_t(std::max(removed.firstIndex, 0)), settings.m_Lightmaps.size());
    // Both ends are clamped to the list, and a negative count erases nothing.
    const size_t last = std::min(first + size_t(std::max(removed.count, 0)), settings.m_Lightmaps.size());
    settings.m_Lightmaps.erase(settings.m_Lightmaps.begin() + std::ptrdiff_t(first),
                               settings.m_Lightmaps.begin() + std::ptrdiff_t(last));
    ranges.erase(ranges.begin() + rangeIndex);
    // After the erase, an index equal to the new size means the removed range stood at the end, so
    // no later index has to move.
    const bool wasLast = size_t(rangeIndex) == ranges.size();
    for (size_t later = size_t(rangeIndex); later < ranges.size(); ++later)
        ranges[later].firstIndex -= removed.count;
    settings.RebuildLightmapTextureIDs();
    if (wasLast)
        return {};
    return {removed.firstIndex + removed.count, -removed.count};
}

// Removes the scene's real-time systems and its lightmaps from the active settings, collecting one
// index shift from each, then applies both shifts in a single pass over renderers and terrains.
void LightmapSettings::OnSceneUnloading(int32_t sceneHandle)
{
    LightmapSettings* active = GetLightmapSettings();
    if (!active)
        return;
    // Stays without a delta when the scene has no systems, so real-time indices are then kept.
    LightmapIndexShift realtimeShift;
    RealtimeGISceneMapping& mapping = active->m_RealtimeGISceneMapping;
    const int32_t systemRange = FindSceneRange(mapping.GetSceneRanges(), sceneHandle);
    if (systemRange >= 0)
    {
        const std::pair<int32_t, int32_t> shift = mapping.RemoveSceneRange(systemRange);
        realtimeShift = {shift.first, shift.second};
        if (IGIKit* realtimeGI = GetIGIKit())
            realtimeGI->LoadGIData("");
    }
    const LightmapIndexShift lightmapShift = RemoveSceneLightmaps(*active, sceneHandle);
    // Neither list had entries behind the removed part, so the renderers needn't be visited.
    if (lightmapShift.delta == 0 && realtimeShift.delta == 0)
        return;
    std::vector<Object*> renderers;
    CollectSceneRenderers(renderers);
    for (Object* object : renderers)
        if (Renderer* renderer = dynamic_cast<Renderer*>(object))
        {
            renderer->SetLightmapIndex(lightmapShift.Apply(renderer->GetLightmapIndex(0)), 0);
            renderer->SetLightmapIndex(realtimeShift.Apply(renderer->GetLightmapIndex(1)), 1);
        }
    if (ITerrainManager* terrains = GetITerrainManager())
        terrains->ShiftTerrainLightmapIndices(lightmapShift, realtimeShift);
}

// Hands the merged state to the settings of the newly active scene by copying it. Nothing happens
// unless both scenes have settings.
void LightmapSettings::OnActiveSceneChanged(int32_t previousScene, int32_t newScene)
{
    LightmapSettings* previous = LightmapSettingsOfScene(previousScene);
    LightmapSettings* next = LightmapSettingsOfScene(newScene);
    if (!previous || !next)
        return;
    next->m_LightProbes = previous->m_LightProbes;
    // When both handles lead to the same settings there is nothing to copy, and only the texture
    // IDs are refreshed.
    if (previous != next)
    {
        next->m_Lightmaps = previous->m_Lightmaps;
        next->m_LightmapSceneRanges = previous->m_LightmapSceneRanges;
        next->m_RealtimeGISceneMapping = previous->m_RealtimeGISceneMapping;
        // These IDs come from SetRealtimeLightmapTextures and can't be rebuilt from the lightmap
        // list, so they are copied.
        next->m_RealtimeLightmapTextureIDs = previous->m_RealtimeLightmapTextureIDs;
    }
    next->RebuildLightmapTextureIDs();
}
