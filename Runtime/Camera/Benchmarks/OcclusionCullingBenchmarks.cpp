// 10,000 static renderers in 100 cells (a 10 x 10 grid of rooms with doors between neighbours,
// every third door closed): the occlusion cull (the portal query, then the scene-cull batch over
// planes and the occlusion buffer) beside the frustum-only cull of the same batch.
#include <benchmark/benchmark.h>

#include <vector>

#include "Content/OcclusionDataWriter.h"
#include "Runtime/Camera/Culling/SceneCulling.h"
#include "Runtime/Camera/Occlusion/OcclusionCullingModule.h"
#include "Runtime/Camera/Occlusion/OcclusionRecords.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Meshes/Geometry/Plane.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"

namespace
{
// One fixture writes the rooms, objects and doors through the data writer, loads the bytes into
// the occlusion module and sets up a view of the whole grid. Both benchmarks run the same cull
// function over it, with or without the portal query ahead of the batch. Nodes and bounds are
// parallel arrays, filled in the same order as the static objects, so one index means the same
// object in all of them. The module has to be initialised before loading and cleaned up after
// unloading.
constexpr int kGrid = 10;
constexpr int kObjectsPerCell = 100;
constexpr float kRoom = 10.0f;

struct OcclusionScene
{
    OcclusionScene()
    {
        InitializeOcclusionCullingModule();
        OcclusionDataWriter writer;
        // Cells are added row by row, so cell z * 10 + x is the room at (x, z). The object and
        // door loops below depend on that numbering.
        for (int z = 0; z < kGrid; ++z)
            for (int x = 0; x < kGrid; ++x)
                writer.AddCell(AABB{Vector3f(kRoom * float(x) + 5.0f, 0.0f, kRoom * float(z) + 5.0f),
                                    Vector3f(5.0f, 5.0f, 5.0f)});
        int32_t userID = 0;
        for (int cell = 0; cell < kGrid * kGrid; ++cell)
            for (int k = 0; k < kObjectsPerCell; ++k)
            {
                // Cell 23 has its corner at x = 30, z = 20, so its object 57 lands at x = 30 + 1 +
                // 7 * 0.8 = 36.6 and z = 20 + 1 + 5 * 0.8 = 25. With a half size of 0.3, the boxes
                // stay inside their room.
                const Vector3f centre(kRoom * float(cell % kGrid) + 1.0f + float(k % 10) * 0.8f, 0.0f,
                                      kRoom * float(cell / kGrid) + 1.0f + float(k / 10) * 0.8f);
                const AABB box{centre, Vector3f(0.3f, 0.3f, 0.3f)};
                // IDs 0 to 9,999 go to the objects and equal their index in the bounds and nodes;
                // the doors carry on from 10,000.
                writer.AddStaticObject(userID++, cell, box);
                bounds.push_back(box);
                SceneNode node;
                // Points at the bounds vector, not at a renderer, so nothing run on this scene may
                // follow it.
                node.renderer = reinterpret_cast<BaseRenderer*>(&bounds);
                nodes.push_back(node);
            }
        for (int z = 0; z < kGrid; ++z)
            for (int x = 0; x < kGrid; ++x)
            {
                const int cell = z * kGrid + x;
                // Doors are added only towards +x and +z, so each shared wall gets one door, and
                // the last column and row add none outwards.
                if (x + 1 < kGrid)
                    writer.AddPortal(userID++, cell, cell + 1,
                                     AABB{Vector3f(kRoom * float(x + 1), 0.0f, kRoom * float(z) + 5.0f), Vector3f(0.5f, 2.0f, 1.0f)});
                if (z + 1 < kGrid)
                    writer.AddPortal(userID++, cell, cell + kGrid,
                                     AABB{Vector3f(kRoom * float(x) + 5.0f, 0.0f, kRoom * float(z + 1)), Vector3f(1.0f, 2.0f, 0.5f)});
            }
        const std::vector<uint8_t> bytes = writer.Write();
        module = GetIOcclusionCulling();
        data = module->LoadOcclusionData(bytes.data(), uint32_t(bytes.size()));
        // 90 doors along each axis, 180 in all; this must match the number added above.
        const int32_t portals = 2 * kGrid * (kGrid - 1);
        // One bit per door, set for open: 180 bits round up to 6 words.
        states.assign(size_t(portals + 31) / 32, ~0u);
        // Closes doors 0, 3, 6 and so on, 60 of them. Door 33, for example, is bit 1 of word 1.
        for (int32_t portal = 0; portal < portals; portal += 3)
            states[size_t(portal) / 32] &= ~(1u << (portal % 32));
        // A wide orthographic view along +z from the first room, seeing the whole grid.
        parameters.worldToClipMatrix.m_Data[0] = 0.01f;
        // World x from 0 to 100 becomes clip x from -0.5 to 0.5, so the grid fits with room on
        // both sides.
        parameters.worldToClipMatrix.m_Data[12] = -0.5f;
        parameters.worldToClipMatrix.m_Data[5] = 0.1f;
        parameters.worldToClipMatrix.m_Data[10] = 0.01f;
        // With the 0.01 scale above, z from 0 to 100 maps to -1 to 0.
        parameters.worldToClipMatrix.m_Data[14] = -1.0f;
        parameters.worldToClipMatrix.m_Data[15] = 1.0f;
        // Lies inside cell 0, the room from which the doors are to be looked through.
        parameters.position = Vector3f(5.0f, 0.0f, 1.0f);
        // The planes bound z to the range 0 to 200 while the grid ends at 100, so they reject no
        // object and any drop in the visible count comes from occlusion.
        const Plane planes[] = {{Vector3f(0.0f, 0.0f, 1.0f), 0.0f}, {Vector3f(0.0f, 0.0f, -1.0f), 200.0f}};
        parameters.SetCullingPlanes(planes, 2);
        parameters.cullingMask = ~0u;
        // The parameters borrow the loaded data and the state words, so both must stay in place
        // for as long as the scene is culled.
        parameters.occlusionData = data;
        parameters.portalStates = reinterpret_cast<const PortalStates*>(states.data());
    }
    ~OcclusionScene()
    {
        module->UnloadOcclusionData(data);
        CleanupOcclusionCullingModule();
    }

    IOcclusionCulling* module = nullptr;
    OcclusionData* data = nullptr;
    std::vector<uint32_t> states;
    std::vector<AABB> bounds;
    std::vector<SceneNode> nodes;
    SceneCullingParameters parameters;
};

// Culls the scene's batch by its planes, and with occlusion through the portal query's buffer first.
void RunCull(benchmark::State& state, bool occlusion)
{
    OcclusionScene scene;
    // Room for every node, so the list can't run over even when nothing is culled.
    std::vector<int32_t> visible(scene.nodes.size());
    int32_t count = 0;
    for (auto _ : state)
    {
        IndexList list{visible.data(), 0, int32_t(visible.size())};
        Visibility* visibility = nullptr;
        if (occlusion)
        {
            // Created and destroyed in each iteration, so its cost is part of the occlusion row.
            // The query must come before the batch, which reads the occlusion buffer.
            visibility = scene.module->CreateVisibility(scene.data, visible.data(), kMemTempJobAlloc);
            scene.module->QueryPortalVisibility(visibility, scene.parameters, 0, 0, 1);
        }
        CullSceneNodeBatch(scene.parameters, scene.nodes.data(), scene.bounds.data(), 0, int32_t(scene.nodes.size()),
                           occlusion ? scene.module->GetOcclusionBuffer(visibility) : nullptr, list);
        count = list.count;
        if (occlusion)
            scene.module->DestroyVisibility(visibility, false, kMemTempJobAlloc);
        benchmark::DoNotOptimize(visible.data());
    }
    // The count of the last iteration; comparing it between the rows shows how much occlusion
    // removed.
    state.counters["visible"] = double(count);
    state.SetItemsProcessed(state.iterations() * int64_t(scene.nodes.size()));
}

void BM_FrustumOnlyCull(benchmark::State& state)
{
    RunCull(state, false);
}
BENCHMARK(BM_FrustumOnlyCull)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_OcclusionCull(benchmark::State& state)
{
    RunCull(state, true);
}
BENCHMARK(BM_OcclusionCull)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
} // namespace
