#pragma once
// The per-scene tables that tie renderers and terrains to the real-time GI systems and to the
// atlases holding the systems' output: lookups by renderer, terrain, system hash and index, the
// renderer-to-entry map, the scene ranges, and the appending and removing of one scene's part
// when scenes load additively and unload. Indices read from stored data are checked before use.
//
// RealtimeGISceneMapping, the tables tying renderers and terrains to the real-time GI systems and
// their atlases: lookups by renderer (a sorted map keeping a renderer's first entry), terrain
// chunk, system hash and index, the scene ranges, and AppendScene / RemoveSceneRange, which move
// every index past the appended or removed part (stored indices are cut to the tables) and answer
// the atlas shift of the lightmap indices.
#include <cstdint>
#include <utility>
#include <vector>

#include "Runtime/Core/Hashing/Hash128.h"

class Object;

struct RealtimeGIRendererInformation
{
    int32_t renderer = 0;
    // Scale x, scale y, offset x, offset y of the renderer within its system.
    float dynamicLightmapSTInSystem[4] = {1.0f, 1.0f, 0.0f, 0.0f};
    int32_t systemId = 0;
    Hash128 instanceHash;
};

struct RealtimeGISystemInformation
{
    uint32_t rendererIndex = 0;
    uint32_t rendererSize = 0;
    int32_t atlasIndex = 0;
    int32_t atlasOffsetX = 0;
    int32_t atlasOffsetY = 0;
    Hash128 inputSystemHash;
    Hash128 radiositySystemHash;
};

struct RealtimeGISystemAtlasInformation
{
    int32_t atlasSize = 0;
    Hash128 atlasHash;
    int32_t firstSystemId = 0;
};

struct RealtimeGITerrainChunksInformation
{
    int32_t firstSystemId = 0;
    int32_t numChunksInX = 0;
    int32_t numChunksInY = 0;
};

// One scene's systems (or lightmaps) within the tables.
struct SceneRange
{
    uint64_t reserved[2] = {0, 0};
    int32_t sceneHandle = 0;
    int32_t firstIndex = 0;
    int32_t count = 0;
};
using SceneRangeList = std::vector<SceneRange>;

// Index of the first range of the scene, or -1.
int32_t FindSceneRange(const SceneRangeList& ranges, int32_t sceneHandle);
SceneRange& AddSceneRange(SceneRangeList& ranges, int32_t sceneHandle, int32_t firstIndex, int32_t count);

// The GI runtime's output of one system: whether it holds the renderer and where in the atlas
// the system lies.
class RealtimeGISystemOutput
{
public:
    virtual ~RealtimeGISystemOutput() = default;
    virtual bool HoldsRenderer(const RealtimeGIRendererInformation& renderer) const = 0;
    // Scale x, scale y, offset x, offset y.
    virtual void GetScaleOffset(float scaleOffset[4]) const = 0;
};

class RealtimeGISceneMapping
{
public:
    std::vector<RealtimeGIRendererInformation> m_Renderers;
    std::vector<RealtimeGISystemInformation> m_Systems;
    std::vector<Hash128> m_Probesets;
    std::vector<RealtimeGISystemAtlasInformation> m_SystemAtlases;
    std::vector<RealtimeGITerrainChunksInformation> m_TerrainChunks;

    const RealtimeGIRendererInformation* GetRendererInformationForSystem(int32_t systemIndex) const;
    uint32_t GetRendererCountForSystem(int32_t systemIndex) const;
    const RealtimeGIRendererInformation* FindRendererInformation(int32_t rendererInstanceID) const;
    // Zero hashes for unknown renderers.
    Hash128 GetInputSystemHash(int32_t rendererInstanceID) const;
    // A listed terrain's first system's renderer entry, else the renderer's own.
    Hash128 GetInstanceHash(int32_t instanceID) const;
    void GetRadiositySystemHashes(std::vector<Hash128>& hashes) const;
    void GetProbesetHashes(std::vector<Hash128>& hashes) const;

    bool GetTerrainChunks(int32_t terrainInstanceID, int32_t& firstSystem, int32_t& chunksInX,
                          int32_t& chunksInY) const;
    bool GetTerrainChunkScaleOffset(int32_t terrainInstanceID, const Hash128& systemHash,
                                    float scaleOffset[4]) const;
    bool GetTerrainChunkCounts(const Hash128& systemHash, int32_t& chunksInX, int32_t& chunksInY) const;

    int32_t FindSystemIndex(const Hash128& inputSystemHash) const;
    const RealtimeGISystemInformation* FindSystem(const Hash128& inputSystemHash) const;
    const RealtimeGISystemAtlasInformation* GetSystemAtlas(const RealtimeGISystemInformation& system) const;
    const RealtimeGISystemAtlasInformation* GetSystemAtlasForHash(const Hash128& inputSystemHash) const;

    // The renderer's scale-offset within its system, mapped into the output's atlas area when the
    // output holds the renderer.
    static void GetLightmapScaleOffset(const RealtimeGISystemOutput* output,
                                       const RealtimeGIRendererInformation& renderer, float scaleOffset[4]);

    const SceneRangeList& GetSceneRanges() const { return m_SceneRanges; }
    // One range (handle, 0, system count) when there are systems, none otherwise.
    void ResetSceneRanges(int32_t sceneHandle);
    // Appends the other mapping's renderers, systems, atlases and terrain chunks (not its probe
    // sets) as the scene's range, their indices moved past the present entries.
    void AppendScene(int32_t sceneHandle, const RealtimeGISceneMapping& other);
    // Removes the range's renderers, systems, atlases and terrain chunks and closes the gaps. The
    // result (D, shift): lightmap indices at or above D move by shift; (-1, 0) for no change (no range
    // left, or an index outside the list).
    std::pair<int32_t, int32_t> RemoveSceneRange(int32_t rangeIndex);

    // After the tables were read or changed: the sorted map, the first entry of a renderer kept.
    void RebuildRendererMap();

private:
    const RealtimeGISystemInformation* SystemAt(int64_t index) const;
    const RealtimeGIRendererInformation* FirstRendererOfSystem(int64_t systemIndex) const;

    SceneRangeList m_SceneRanges;
    std::vector<std::pair<int32_t, int32_t>> m_RendererMap;
};

// Every renderer that is not stored in a file.
void CollectSceneRenderers(std::vector<Object*>& renderers);
