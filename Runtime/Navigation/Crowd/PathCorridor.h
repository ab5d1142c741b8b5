#pragma once
// The polygon path an agent follows: from the polygon under the agent (its position) to the
// polygon of its target. Kept valid while the agent and the mesh move: shortened as the agent
// advances, shortcut where it can see further, and replaced by new paths from the request
// queue. A corridor belongs to one agent; the crowd's job of that agent's batch changes it.
#include <cstdint>

#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Navigation/NavMesh/dtNavMeshQuery.h"

constexpr uint8_t CorridorValid = 1;
constexpr uint8_t CorridorPartial = 2;

// Corners of the path ahead, as the steering uses them.
struct CorridorCorners
{
    static constexpr int kMax = 4;
    float points[3 * kMax];
    uint8_t flags[kMax];
    PolyRef refs[kMax];
    int count = 0;
};

class PathCorridor
{
public:
    PathCorridor();

    // Room for growthStep polygons, no path, valid, made at the mesh's current counter; false
    // when the room cannot be had.
    bool Init(const dtNavMesh* mesh, int growthStep);
    // The path becomes [polygon] with position and target at the point; invalid for polygon 0.
    void Reset(PolyRef polygon, const float* position);
    // Takes the polygons (grown to the next multiple of the growth step, cut to the room there
    // is when that fails) and puts the target on the last one's surface.
    void SetPath(const float* target, const PolyRef* polygons, int count, bool partial, const dtNavMeshQuery& query);
    void MarkStale() { m_MeshVersion = 0; }
    void ClearValid() { m_Flags &= uint8_t(~CorridorValid); }
    void SetMeshVersion(int32_t version) { m_MeshVersion = version; }
    bool IsStale() const;
    // Position = target; the path is its last polygon.
    void JumpToTarget();
    // Moves the target point without a new path.
    void SetTarget(const float* target);

    // The length still to go along the corners; +infinity when it cannot be told from them.
    float RemainingDistance(const CorridorCorners& corners) const;
    // Slides the position along the surface to the new one and merges the polygons crossed into
    // the start; clears the valid flag when the slide fails.
    void MovePosition(const float* position, dtNavMeshQuery& query, const dtQueryFilter& filter);
    // Up to 4 corners ahead, cut after the first that enters an off-mesh connection; false when
    // the straight path fails. outPartial: the path broke off before the target.
    bool FindCorners(const dtNavMeshQuery& query, CorridorCorners& corners, bool* outPartial) const;
    // Cuts the corner when point can be seen from the position.
    void OptimiseVisibility(const float* point, const dtNavMeshQuery& query, const dtQueryFilter& filter);
    // A short local search from the first polygon that may replace the start of the path.
    void OptimiseTopology(dtNavMeshQuery& query, const dtQueryFilter& filter);
    // Drops the path up to and including the connection and puts the position at its far end;
    // false when the connection is not on the path.
    bool MoveOverConnection(PolyRef connection, const dtNavMeshQuery& query, float* outStart, float* outEnd);

    const float* Position() const { return m_Position; }
    const float* Target() const { return m_Target; }
    void SetPosition(const float* position);
    // The polygon the agent now stands on replaces the path's first.
    void ReplaceFirstPolygon(PolyRef polygon)
    {
        if (m_Count > 0)
            m_Path[0] = polygon;
    }
    const PolyRef* Path() const { return m_Path.data(); }
    int PathCount() const { return m_Count; }
    int Capacity() const { return m_Capacity; }
    PolyRef FirstPolygon() const { return m_Count > 0 ? m_Path[0] : 0; }
    PolyRef LastPolygon() const { return m_Count > 0 ? m_Path[size_t(m_Count - 1)] : 0; }
    uint8_t Flags() const { return m_Flags; }
    bool IsValid() const { return (m_Flags & CorridorValid) != 0; }
    bool IsPartial() const { return (m_Flags & CorridorPartial) != 0; }
    int32_t MeshVersion() const { return m_MeshVersion; }

    // The polygons crossed by a move (from the old first polygon on) become the path's start.
    void MergeMoved(const PolyRef* visited, int visitedCount);
    // The polygons of a shortcut (from the first polygon on) replace the path's start.
    void MergeShortcut(const PolyRef* visited, int visitedCount);
    // Room for at least count polygons, in growth steps; false (room kept) when that fails.
    bool Reserve(int count);

private:
    float m_Position[3] = {};
    float m_Target[3] = {};
    const dtNavMesh* m_Mesh = nullptr;
    dynamic_array<PolyRef> m_Path;
    int m_Count = 0;
    int m_Capacity = 0;
    int m_GrowthStep = 32;
    uint8_t m_Flags = 0;
    int32_t m_MeshVersion = 0;
};
