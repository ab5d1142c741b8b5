/*
 * Joins the realtime GI systems, renderers, atlases and terrain chunks of several scenes in flat
 * tables whose rows refer to one another by index. A query finds a row by instance ID or system
 * hash and follows its indices with bounds checks. AppendScene adds another mapping's rows at the
 * end and shifts their indices; RemoveSceneRange cuts one scene out and shifts the later rows
 * back. Both depend on a scene's rows staying together in scene order, and both finish by
 * rebuilding the sorted map that the renderer lookup searches.
 */
#include "Runtime/Textures/GISceneMapping.h"

#include <algorithm>

#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Core/Objects/BaseObject.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Objects/ClassRegistry.h"

// Linear search; of two ranges with one handle the first wins. The -1 for no match can be passed
// on to RemoveSceneRange, which then removes nothing.
int32_t FindSceneRange(const SceneRangeList& ranges, int32_t sceneHandle)
{
    for (size_t i = 0; i < ranges.size(); ++i)
        if (ranges[i].sceneHandle == sceneHandle)
            return int32_t(i);
    return -1;
}

SceneRange& AddSceneRange(SceneRangeList& ranges, int32_t sceneHandle, int32_t firstIndex, int32_t count)
{
    if (ranges.size() == ranges.capacity())
        ranges.reserve(std::max<size_t>(1, ranges.capacity() * 2));
    SceneRange& range = ranges.emplace_back();
    range.sceneHandle = sceneHandle;
    range.firstIndex = firstIndex;
    range.count = count;
    return range;
}

// The index is 64 bits wide so that callers can pass a sum of two indices without overflow.
// Negative values, such as a failed search's -1, give null.
const RealtimeGISystemInformation* RealtimeGISceneMapping::SystemAt(int64_t index) const
{
    return index >= 0 && index < int64_t(m_Systems.size()) ? &m_Systems[size_t(index)] : nullptr;
}

const RealtimeGIRendererInformation* RealtimeGISceneMapping::FirstRendererOfSystem(int64_t systemIndex) const
{
    const RealtimeGISystemInformation* system = SystemAt(systemIndex);
    if (!system || system->rendererIndex >= m_Renderers.size())
        return nullptr;
    return &m_Renderers[system->rendererIndex];
}

const RealtimeGIRendererInformation* RealtimeGISceneMapping::GetRendererInformationForSystem(int32_t systemIndex) const
{
    return FirstRendererOfSystem(systemIndex);
}

uint32_t RealtimeGISceneMapping::GetRendererCountForSystem(int32_t systemIndex) const
{
    const RealtimeGISystemInformation* system = SystemAt(systemIndex);
    return system ? system->rendererSize : 0;
}

// Binary search in the map that RebuildRendererMap sorts by instance ID. After a change to the
// renderer table the map must be rebuilt, or the index found here can name the wrong row.
const RealtimeGIRendererInformation* RealtimeGISceneMapping::FindRendererInformation(int32_t rendererInstanceID) const
{
    const auto found = std::lower_bound(m_RendererMap.begin(), m_RendererMap.end(), rendererInstanceID,
                                        [](const auto& entry, int32_t key) { return entry.first < key; });
    // The cast to size_t turns a negative index into a huge one, so one comparison checks both
    // ends of the table.
    if (found == m_RendererMap.end() || found->first != rendererInstanceID ||
        size_t(found->second) >= m_Renderers.size())
        return nullptr;
    return &m_Renderers[size_t(found->second)];
}

Hash128 RealtimeGISceneMapping::GetInputSystemHash(int32_t rendererInstanceID) const
{
    const RealtimeGIRendererInformation* renderer = FindRendererInformation(rendererInstanceID);
    const RealtimeGISystemInformation* system = renderer ? SystemAt(renderer->systemId) : nullptr;
    return system ? system->inputSystemHash : Hash128();
}

// An ID is tried as a terrain first, since a terrain can span several systems; its hash is that of
// the first chunk's renderer.
Hash128 RealtimeGISceneMapping::GetInstanceHash(int32_t instanceID) const
{
    int32_t firstSystem = 0, chunksInX = 0, chunksInY = 0;
    // The result needs no null check: GetTerrainChunks returns true only after the same lookup on
    // firstSystem found a renderer.
    if (GetTerrainChunks(instanceID, firstSystem, chunksInX, chunksInY))
        return FirstRendererOfSystem(firstSystem)->instanceHash;
    const RealtimeGIRendererInformation* renderer = FindRendererInformation(instanceID);
    return renderer ? renderer->instanceHash : Hash128();
}

void RealtimeGISceneMapping::GetRadiositySystemHashes(std::vector<Hash128>& hashes) const
{
    hashes.resize(m_Systems.size());
    for (size_t i = 0; i < m_Systems.size(); ++i)
        hashes[i] = m_Systems[i].radiositySystemHash;
}

void RealtimeGISceneMapping::GetProbesetHashes(std::vector<Hash128>& hashes) const
{
    hashes = m_Probesets;
}

// The terrain is recognised by the first renderer of the entry's first system. The outputs are
// left untouched when nothing matches.
bool RealtimeGISceneMapping::GetTerrainChunks(int32_t terrainInstanceID, int32_t& firstSystem, int32_t& chunksInX,
                                              int32_t& chunksInY) const
{
    for (const RealtimeGITerrainChunksInformation& chunks : m_TerrainChunks)
    {
        const RealtimeGIRendererInformation* renderer = FirstRendererOfSystem(chunks.firstSystemId);
        if (renderer && renderer->renderer == terrainInstanceID)
        {
            firstSystem = chunks.firstSystemId;
            chunksInX = chunks.numChunksInX;
            chunksInY = chunks.numChunksInY;
            return true;
        }
    }
    return false;
}

// Finds which chunk of the terrain has the given system and returns its part of the terrain as
// scale and offset. With 4 x 2 chunks from system 10, a match at system 16 gives j = 6, column 2
// and row 1: scale 0.25, 0.5 and offset 0.5, 0.5.
bool RealtimeGISceneMapping::GetTerrainChunkScaleOffset(int32_t terrainInstanceID, const Hash128& systemHash,
                                                        float scaleOffset[4]) const
{
    for (const RealtimeGITerrainChunksInformation& chunks : m_TerrainChunks)
    {
        const RealtimeGIRendererInformation* renderer = FirstRendererOfSystem(chunks.firstSystemId);
        if (!renderer || renderer->renderer != terrainInstanceID || chunks.numChunksInX <= 0 ||
            chunks.numChunksInY <= 0)
            continue;
        const int64_t chunkCount = int64_t(chunks.numChunksInX) * int64_t(chunks.numChunksInY);
        for (int64_t j = 0; j < chunkCount; ++j)
        {
            const RealtimeGISystemInformation* system = SystemAt(int64_t(chunks.firstSystemId) + j);
            // A terrain's systems are consecutive, so once one lies past the table the rest do
            // too. The break leaves this terrain only; later entries are still tried.
            if (!system)
                break;
            if (!(system->inputSystemHash == systemHash))
                continue;
            const float nx = float(chunks.numChunksInX);
            const float ny = float(chunks.numChunksInY);
            scaleOffset[0] = 1.0f / nx;
            scaleOffset[1] = 1.0f / ny;
            scaleOffset[2] = float(j % chunks.numChunksInX) / nx;
            scaleOffset[3] = float(j / chunks.numChunksInX) / ny;
            return true;
        }
    }
    return false;
}

// Matches the hash of a terrain's first system only, unlike GetTerrainChunkScaleOffset, which goes
// through the terrain's chunks.
bool RealtimeGISceneMapping::GetTerrainChunkCounts(const Hash128& systemHash, int32_t& chunksInX,
                                                   int32_t& chunksInY) const
{
    for (const RealtimeGITerrainChunksInformation& chunks : m_TerrainChunks)
    {
        const RealtimeGISystemInformation* system = SystemAt(chunks.firstSystemId);
        if (system && system->inputSystemHash == systemHash)
        {
            chunksInX = chunks.numChunksInX;
            chunksInY = chunks.numChunksInY;
            return true;
        }
    }
    return false;
}

int32_t RealtimeGISceneMapping::FindSystemIndex(const Hash128& inputSystemHash) const
{
    for (size_t i = 0; i < m_Systems.size(); ++i)
        if (m_Systems[i].inputSystemHash == inputSystemHash)
            return int32_t(i);
    return -1;
}

const RealtimeGISystemInformation* RealtimeGISceneMapping::FindSystem(const Hash128& inputSystemHash) const
{
    return SystemAt(FindSystemIndex(inputSystemHash));
}

const RealtimeGISystemAtlasInformation* RealtimeGISceneMapping::GetSystemAtlas(
    const RealtimeGISystemInformation& system) const
{
    if (system.atlasIndex < 0 || size_t(system.atlasIndex) >= m_SystemAtlases.size())
        return nullptr;
    return &m_SystemAtlases[size_t(system.atlasIndex)];
}

const RealtimeGISystemAtlasInformation* RealtimeGISceneMapping::GetSystemAtlasForHash(
    const Hash128& inputSystemHash) const
{
    const RealtimeGISystemInformation* system = FindSystem(inputSystemHash);
    return system ? GetSystemAtlas(*system) : nullptr;
}

void RealtimeGISceneMapping::GetLightmapScaleOffset(const RealtimeGISystemOutput* output,
                                                    const RealtimeGIRendererInformation& renderer,
                                                    float scaleOffset[4])
{
    const float* st = renderer.dynamicLightmapSTInSystem;
    if (!output || !output->HoldsRenderer(renderer))
    {
        std::copy(st, st + 4, scaleOffset);
        return;
    }
    float system[4];
    output->GetScaleOffset(system);
    // This is the output's transform undone and the renderer's then applied: st0 * (x - s2) / s0 +
    // st2, multiplied out. With scale 0.5 and offset 0.25 for both the renderer and the output,
    // the scale is 1 and the offset 0.25 - 0.5 * 0.25 / 0.5 = 0.
    scaleOffset[0] = st[0] / system[0];
    scaleOffset[1] = st[1] / system[1];
    scaleOffset[2] = st[2] - st[0] * system[2] / system[0];
    scaleOffset[3] = st[3] - st[1] * system[3] / system[1];
}

void RealtimeGISceneMapping::ResetSceneRanges(int32_t sceneHandle)
{
    m_SceneRanges.clear();
    if (!m_Systems.empty())
        AddSceneRange(m_SceneRanges, sceneHandle, 0, int32_t(m_Systems.size()));
}

void RealtimeGISceneMapping::AppendScene(int32_t sceneHandle, const RealtimeGISceneMapping& other)
{
    // The old sizes are both the first new row and the amount its indices move by, so they are
    // taken before the inserts. With 3 systems and 10 renderers present, an incoming rendererIndex
    // of 4 becomes 14 and a systemId of 1 becomes 4.
    const size_t renderers = m_Renderers.size();
    const size_t systems = m_Systems.size();
    const size_t atlases = m_SystemAtlases.size();
    const size_t chunks = m_TerrainChunks.size();
    AddSceneRange(m_SceneRanges, sceneHandle, int32_t(systems), int32_t(other.m_Systems.size()));
    m_Renderers.insert(m_Renderers.end(), other.m_Renderers.begin(), other.m_Renderers.end());
    m_Systems.insert(m_Systems.end(), other.m_Systems.begin(), other.m_Systems.end());
    m_SystemAtlases.insert(m_SystemAtlases.end(), other.m_SystemAtlases.begin(), other.m_SystemAtlases.end());
    m_TerrainChunks.insert(m_TerrainChunks.end(), other.m_TerrainChunks.begin(), other.m_TerrainChunks.end());
    for (size_t i = renderers; i < m_Renderers.size(); ++i)
        m_Renderers[i].systemId += int32_t(systems);
    for (size_t i = systems; i < m_Systems.size(); ++i)
    {
        m_Systems[i].rendererIndex += uint32_t(renderers);
        m_Systems[i].atlasIndex += int32_t(atlases);
    }
    for (size_t i = atlases; i < m_SystemAtlases.size(); ++i)
        m_SystemAtlases[i].firstSystemId += int32_t(systems);
    for (size_t i = chunks; i < m_TerrainChunks.size(); ++i)
        m_TerrainChunks[i].firstSystemId += int32_t(systems);
    RebuildRendererMap();
}

// Returns where the atlas table closed up: the old index of the first atlas after the gap and the
// negative shift for it. Removing atlases 2 to 4 gives {5, -3}, so old atlas 5 is now 2. {-1, 0}
// means a bad index or that no range is left, in which case the rows have still been removed.
std::pair<int32_t, int32_t> RealtimeGISceneMapping::RemoveSceneRange(int32_t rangeIndex)
{
    if (rangeIndex < 0 || size_t(rangeIndex) >= m_SceneRanges.size())
        return {-1, 0};
    const SceneRange range = m_SceneRanges[size_t(rangeIndex)];
    // Stored ranges and indices are cut to the tables they name.
    const size_t first = std::min(size_t(std::max(range.firstIndex, 0)), m_Systems.size());
    const size_t count = std::min(size_t(std::max(range.count, 0)), m_Systems.size() - first);
    const int32_t removedSystems = int32_t(count);

    size_t rendererBegin = m_Renderers.size(), rendererEnd = m_Renderers.size();
    size_t atlasBegin = m_SystemAtlases.size(), atlasEnd = m_SystemAtlases.size();
    if (count > 0)
    {
        const RealtimeGISystemInformation& firstSystem = m_Systems[first];
        const RealtimeGISystemInformation& lastSystem = m_Systems[first + count - 1];
        // The scene's renderers run from the first system's start to the last system's end. Adding
        // in size_t avoids a 32-bit wrap, and the clamp keeps the end from falling before the
        // begin.
        rendererBegin = std::min(size_t(firstSystem.rendererIndex), m_Renderers.size());
        rendererEnd = std::clamp(size_t(lastSystem.rendererIndex) + size_t(lastSystem.rendererSize), rendererBegin,
                                 m_Renderers.size());
        // Systems need not be in atlas order, so the span comes from the smallest and largest
        // index: 3, 2, 4 gives 2 up to but not including 5. If each index is -1 the span is 0 to 0
        // and no atlas is cut.
        int64_t smallest = int64_t(m_SystemAtlases.size()), largest = -1;
        for (size_t i = first; i < first + count; ++i)
        {
            smallest = std::min<int64_t>(smallest, m_Systems[i].atlasIndex);
            largest = std::max<int64_t>(largest, m_Systems[i].atlasIndex);
        }
        atlasBegin = size_t(std::clamp<int64_t>(smallest, 0, int64_t(m_SystemAtlases.size())));
        atlasEnd = size_t(std::clamp<int64_t>(largest + 1, int64_t(atlasBegin), int64_t(m_SystemAtlases.size())));
    }
    const uint32_t rendererShift = uint32_t(rendererEnd - rendererBegin);
    const int32_t atlasShift = int32_t(atlasEnd - atlasBegin);

    m_Renderers.erase(m_Renderers.begin() + ptrdiff_t(rendererBegin), m_Renderers.begin() + ptrdiff_t(rendererEnd));
    m_Systems.erase(m_Systems.begin() + ptrdiff_t(first), m_Systems.begin() + ptrdiff_t(first + count));
    m_SceneRanges.erase(m_SceneRanges.begin() + rangeIndex);
    m_SystemAtlases.erase(m_SystemAtlases.begin() + ptrdiff_t(atlasBegin),
                          m_SystemAtlases.begin() + ptrdiff_t(atlasEnd));

    // Rows that closed the gap now start at the old begin index; rows before it belong to earlier
    // scenes and keep their values.
    for (size_t i = rendererBegin; i < m_Renderers.size(); ++i)
        m_Renderers[i].systemId -= removedSystems;
    for (size_t i = first; i < m_Systems.size(); ++i)
    {
        m_Systems[i].rendererIndex -= rendererShift;
        m_Systems[i].atlasIndex -= atlasShift;
    }
    for (size_t i = size_t(rangeIndex); i < m_SceneRanges.size(); ++i)
        m_SceneRanges[i].firstIndex -= removedSystems;
    for (size_t i = atlasBegin; i < m_SystemAtlases.size(); ++i)
        m_SystemAtlases[i].firstSystemId -= removedSystems;
    // Chunk entries are picked by their first system, not by position. Those inside the removed
    // span go before the shift, which tests against the old indices.
    const int64_t removedBegin = int64_t(first), removedEnd = int64_t(first + count);
    std::erase_if(m_TerrainChunks, [&](const RealtimeGITerrainChunksInformation& chunks) {
        return chunks.firstSystemId >= removedBegin && chunks.firstSystemId < removedEnd;
    });
    for (RealtimeGITerrainChunksInformation& chunks : m_TerrainChunks)
        if (chunks.firstSystemId >= removedEnd)
            chunks.firstSystemId -= removedSystems;
    RebuildRendererMap();

    if (m_SceneRanges.empty())
        return {-1, 0};
    return {int32_t(atlasEnd), int32_t(atlasBegin) - int32_t(atlasEnd)};
}

// Keeps pairs of instance ID and table index. IDs 7, 3, 7 sort to (3,1), (7,0), (7,2), and the
// duplicate removal drops (7,2).
void RealtimeGISceneMapping::RebuildRendererMap()
{
    m_RendererMap.clear();
    m_RendererMap.reserve(m_Renderers.size());
    for (size_t i = 0; i < m_Renderers.size(); ++i)
        m_RendererMap.emplace_back(m_Renderers[i].renderer, int32_t(i));
    std::stable_sort(m_RendererMap.begin(), m_RendererMap.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // Of equal keys the first entry stays, which the stable order put first.
    m_RendererMap.erase(std::unique(m_RendererMap.begin(), m_RendererMap.end(),
                                    [](const auto& a, const auto& b) { return a.first == b.first; }),
                        m_RendererMap.end());
}

// Appends to the caller's list without clearing it, and leaves out persistent objects.
void CollectSceneRenderers(std::vector<Object*>& renderers)
{
    dynamic_array<Object*> found(kMemTempAlloc);
    FindObjectsOfClass(kClassID_Renderer, found, false);
    for (Object* object : found)
        if (!object->IsPersistent())
            renderers.push_back(object);
}
