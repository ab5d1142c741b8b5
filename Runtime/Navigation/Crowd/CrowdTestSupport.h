#pragma once
// A crowd over a tiled grid for the crowd's tests: the mesh, the crowd bound to it as the
// navigation manager binds it (4096 search nodes, horizon 2, budget 100, the quality rows), and
// a process-wide job queue of a chosen worker count.
#include <memory>
#include <vector>

#include "Runtime/Core/Jobs/JobQueue.h"
#include "Runtime/Core/Threads/ProcessorCount.h"
#include "Runtime/Navigation/Crowd/CrowdSimulation.h"
#include "Runtime/Navigation/NavMesh/NavMeshTestGrids.h"
#include "Runtime/Navigation/NavMesh/dtNavMesh.h"

class CrowdOnGrid
{
public:
    CrowdOnGrid(std::vector<std::vector<uint8_t>> tiles, float tileSize) : m_Tiles(std::move(tiles))
    {
        m_Mesh = createNavMesh();
        m_Mesh->setup({tileSize, 2.0f, 0.5f, 0.4f, 1.0f});
        for (std::vector<uint8_t>& tile : m_Tiles)
            m_Mesh->insertTile(tile.data(), int32_t(tile.size()), 0, 0, nullptr);
        m_Crowd = std::make_unique<CrowdSimulation>();
        m_Crowd->Init(4);
        const uint8_t shapes[5][3] = {{7, 3, 3}, {5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
        for (int row = 1; row < CrowdSimulation::kAvoidanceRows; ++row)
        {
            ObstacleAvoidanceParams params;
            params.divisions = shapes[row][0];
            params.rings = shapes[row][1];
            params.depth = shapes[row][2];
            m_Crowd->SetAvoidanceParams(row, params);
        }
        m_Crowd->SetAvoidanceHorizon(2.0f);
        m_Crowd->SetPathSearchBudget(100);
        m_Crowd->InitNavigation(m_Mesh, nullptr, 4096, 5.0f);
    }
    ~CrowdOnGrid()
    {
        m_Crowd.reset();
        destroyNavMesh(m_Mesh);
    }

    CrowdSimulation& Crowd() { return *m_Crowd; }
    // Takes tile k out and puts it back: its polygons come back under new references, so every
    // path through it holds polygons that no longer pass.
    void ReinsertTile(size_t k, int32_t tileX, int32_t tileY)
    {
        m_Mesh->eraseTile(m_Mesh->tileRefAt(0, tileX, tileY), nullptr, nullptr);
        m_Mesh->insertTile(m_Tiles[k].data(), int32_t(m_Tiles[k].size()), 0, 0, nullptr);
    }
    dtNavMesh& Mesh() { return *m_Mesh; }

private:
    std::vector<std::vector<uint8_t>> m_Tiles;
    dtNavMesh* m_Mesh = nullptr;
    std::unique_ptr<CrowdSimulation> m_Crowd;
};

// A process-wide queue with the given workers for the scope (0: none at all).
class ScopedCrowdJobQueue
{
public:
    explicit ScopedCrowdJobQueue(int workers) : m_Created(workers > 0)
    {
        if (!m_Created)
            return;
        SetProcessorCountOverride(workers + 1);
        CreateJobQueue("Crowd test", "Crowd worker");
    }
    ~ScopedCrowdJobQueue()
    {
        if (!m_Created)
            return;
        DestroyJobQueue();
        SetProcessorCountOverride(0);
    }

private:
    bool m_Created;
};
