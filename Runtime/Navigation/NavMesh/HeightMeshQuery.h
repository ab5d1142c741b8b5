#pragma once
// Corrects an agent's height: the highest baked height-mesh or terrain surface just below a point
// a little above the position. The navigation data's height meshes and heightmaps are registered
// per surface by pointer (the data owns them and outlives its registration). A height mesh whose
// indices or nodes leave their arrays is refused when registered, with one error naming its data.
// Registration on the main thread; snapping from the crowd's jobs while no registration changes.
#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/Core/Math/Vector3.h"

class NavMeshData;
struct HeightMeshData;
struct HeightmapData;

class HeightMeshQuery
{
public:
    virtual ~HeightMeshQuery() = default;

    // Probe height: how far above the position the search starts; the column searched is
    // cellSize (at least 0.001) to each side.
    void Setup(float probeHeight, float cellSize);
    // The data's height meshes and heightmaps under the surface; nothing when it has neither.
    void AddData(int32_t surfaceId, const NavMeshData& data);
    void RemoveData(int32_t surfaceId);
    bool HasHeightMeshes() const;

    // position.y becomes the surface height found; false (position kept) when none is.
    bool SnapToGroundHeight(Vector3f& position) const;

private:
    struct Surface
    {
        std::vector<const HeightMeshData*> meshes;
        const HeightmapData* heightmaps = nullptr;
        size_t heightmapCount = 0;
    };

    bool HighestMeshSurface(const Vector3f& probe, float* outHeight) const;
    bool HighestTerrainSurface(const Vector3f& probe, float* outHeight) const;

    std::map<int32_t, Surface> m_Surfaces;
    float m_ProbeHeight = 0.0f;
    float m_ProbeHalfSize = 0.001f;
};
