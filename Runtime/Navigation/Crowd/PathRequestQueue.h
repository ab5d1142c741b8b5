#pragma once
// The crowd's one sliced path search at a time, run a budget of iterations per frame, and the
// list of agents waiting for it in the order they asked. Owned by the crowd; used from its
// serial steps on the main thread.
#include <cstdint>

#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Navigation/NavMesh/dtNavMeshQuery.h"

class PathRequestQueue
{
public:
    static constexpr int kResultStep = 32;

    PathRequestQueue();
    ~PathRequestQueue();
    PathRequestQueue(const PathRequestQueue&) = delete;
    PathRequestQueue& operator=(const PathRequestQueue&) = delete;

    // A query of its own with maxNodes search nodes; false when it cannot be had.
    bool Init(const dtNavMesh* mesh, int maxNodes);

    // A new search; 0 while another one is active. Handles are never 0.
    int32_t Request(PolyRef startRef, PolyRef endRef, const float* startPos, const float* endPos, const dtQueryFilter& filter);
    // Starts or advances the active search; the iterations it used.
    int Update(int budget);
    // Running, succeeded (with its detail bits) or failed; failed for any handle but the active one.
    NavStatus Status(int32_t handle) const;
    int ResultSize(int32_t handle) const;
    // Copies the finished search's polygons and ends it. outMeshVersion: the mesh's connection
    // counter when the search began, 0 when it ran out of nodes or was marked stale.
    NavStatus TakeResult(int32_t handle, PolyRef* outPath, int* outCount, int capacity, float* outEndPos, int32_t* outMeshVersion);
    // Ends the active search (its result is dropped).
    void Cancel(int32_t handle);
    // While the search runs: its result will come out stale.
    void MarkResultStale(int32_t handle);
    int32_t ActiveHandle() const { return m_Handle; }

    // The waiting agents, first come first served.
    bool Append(int32_t slot) { return m_Waiting.push_back(slot); }
    void RemoveAt(int index);
    int WaitingCount() const { return int(m_Waiting.size()); }
    int32_t WaitingAt(int index) const { return m_Waiting[size_t(index)]; }

private:
    void Clear();

    dtNavMeshQuery* m_Query = nullptr;
    const dtNavMesh* m_Mesh = nullptr;
    int32_t m_Handle = 0;
    int32_t m_NextHandle = 1;
    PolyRef m_StartRef = 0;
    PolyRef m_EndRef = 0;
    float m_StartPos[3] = {};
    float m_EndPos[3] = {};
    dtQueryFilter m_Filter;
    NavStatus m_Status = 0;
    int m_UpdatesSinceDone = 0;
    int32_t m_MeshVersion = 0;
    bool m_Stale = false;
    dynamic_array<PolyRef> m_Result;
    int m_ResultCount = 0;
    dynamic_array<int32_t> m_Waiting;
};
