// The scene culling jobs on worker queues: the five renderer lists culled in batches against a
// brute-force oracle, empty lists, and the occlusion query's fan-out with its fallback to plane
// culling when a part fails.
#include "Runtime/Lighting/SceneCullingJobs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

#include "Runtime/Camera/Culling/CullSceneTestSupport.h"
#include "Runtime/Camera/Occlusion/OcclusionQueryJobs.h"
#include "Runtime/Camera/Occlusion/OcclusionTestSupport.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"

namespace
{
// Culls the scene's five lists on the queue and returns the visible indices of each list. The
// schedule call gets an empty dependency, so the batches have nothing to wait for. The call itself
// returns before the lists are ready.
std::array<std::vector<int32_t>, kRendererListCount> CullOnQueue(const CullTestScene& scene,
                                                                  const SceneCullingParameters& parameters,
                                                                  JobQueue& queue)
{
    CullResults results;
    scene.Attach(results);
    JobFence fence;
    ScheduleSceneCullingJobs(fence, JobFence(), parameters, results, &queue);
    // A list's visible count is written by the combine step after its last batch, so the lists may
    // be read only once this fence is done.
    SyncFence(fence);
    std::array<std::vector<int32_t>, kRendererListCount> visible;
    for (int32_t list = 0; list < kRendererListCount; ++list)
        visible[size_t(list)] = VisibleOf(results, list);
    return visible;
}

// Counts the batches that reach the per-renderer callback, keeping every node.
void CountBatches(const SceneNode*, const AABB*, IndexList&, void* userData)
{
    // Batches of one list, and of different lists, can run on several workers at once, so the
    // counter has to be atomic.
    static_cast<std::atomic<int32_t>*>(userData)->fetch_add(1);
}

// The occlusion double installed as the module for one test.
class InstalledOcclusionDouble
{
public:
    InstalledOcclusionDouble()
    {
        module.makesVisibility = true;
        SetIOcclusionCulling(&module);
    }
    // Leaves no module installed instead of restoring an earlier one, so two of these must not
    // overlap. The tests declare it before their queue, so the queue is destroyed while the module
    // still exists.
    ~InstalledOcclusionDouble() { SetIOcclusionCulling(nullptr); }

    OcclusionDouble module;
};

// Stands for the scene's occlusion data, which the double never reads.
const OcclusionData* FakeOcclusionData()
{
    // Static, so that the address stays valid after the return. The pointer serves as a non-null
    // token and must not be read as occlusion data.
    static int32_t data = 0;
    return reinterpret_cast<const OcclusionData*>(&data);
}
} // namespace

TEST(SceneCullingJobs, TenThousandRandomNodesMatchTheOracleOnZeroOneAndFourWorkers)
{
    // The sizes add up to 10000 nodes and cover both ways of batching: with at least 256 nodes to
    // a batch, the 500-node list fits only one, while the 5000-node list can be split among
    // workers.
    const CullTestScene scene = CullTestScene::MakeRandom({2000, 5000, 1500, 500, 1000}, 89);
    // Zero workers is not the inline path: the queue pointer is still set, so a group is made and
    // the lists are scheduled as jobs. Only a null queue makes the scheduler cull inline.
    for (const uint32_t workers : {0u, 1u, 4u})
    {
        // One queue serves all six mode and drop combinations, so the culls also run on a queue
        // that earlier groups have used.
        JobQueue queue(workers, "Cull Test Queue", "Cull Test Worker");
        for (const LayerCullMode mode : {kLayerCullNone, kLayerCullPlanar, kLayerCullSpherical})
            for (const bool dropOdd : {false, true})
            {
                SCOPED_TRACE(testing::Message() << workers << " workers, mode " << int(mode) << ", drop " << dropOdd);
                const SceneCullingParameters parameters = MakeCullTestParameters(mode, dropOdd);
                const auto expected = OracleVisibleLists(scene, parameters);
                const auto visible = CullOnQueue(scene, parameters, queue);
                // Counts visible nodes beyond 45 units on layers divisible by 4. It proves that
                // the random scene really holds the case checked at the end of the loop, which
                // matching the oracle alone would not show.
                int32_t farOnLayerWithoutDistance = 0;
                for (int32_t list = 0; list < kRendererListCount; ++list)
                {
                    // Vectors compare element by element, so the order counts too. Batches may
                    // finish in any order, but the combine step packs them by batch index: if
                    // batches starting at 0 and 256 keep 3 and 2 nodes, those land in slots 0 to 2
                    // and 3 to 4.
                    EXPECT_EQ(visible[size_t(list)], expected[size_t(list)]) << "list " << list;
                    for (const int32_t index : visible[size_t(list)])
                    {
                        const SceneNode& node = scene.nodes[size_t(list)][size_t(index)];
                        // Checked on the node itself, so a layer mask mistake that the oracle
                        // shared would still show.
                        EXPECT_NE(node.layer, 3) << "a layer outside the mask is never visible";
                        EXPECT_NE(node.layer, 17);
                        const Vector3f offset = scene.bounds[size_t(list)][size_t(index)].m_Center - parameters.position;
                        // Compares squared lengths: a node on layer 8 at distance 50 gives 2500
                        // against 2025 and is counted.
                        if (node.layer % 4 == 0 && SqrMagnitude(offset) > 45.0f * 45.0f)
                            ++farOnLayerWithoutDistance;
                    }
                }
                if (mode == kLayerCullSpherical)
                {
                    EXPECT_GT(farOnLayerWithoutDistance, 0) << "layer distance 0 in sphere mode never culls";
                }
            }
    }
}

TEST(SceneCullingJobs, EmptyListsScheduleNothing)
{
    JobQueue queue(4, "Cull Test Queue", "Cull Test Worker");
    std::atomic<int32_t> batches{0};
    SceneCullingParameters parameters = MakeCullTestParameters(kLayerCullNone, false);
    // The callback runs once per batch, not once per node, so its count equals the number of
    // batches that ran.
    parameters.customCull = &CountBatches;
    parameters.customCullUserData = &batches;

    const CullTestScene empty = CullTestScene::MakeRandom({0, 0, 0, 0, 0}, 1);
    CullResults none;
    empty.Attach(none);
    EXPECT_EQ(CountNonEmptyRendererLists(none.rendererLists), 0);
    // The record count is compared before and after the call, because a group could be created and
    // completed without leaving a trace in the visible lists.
    const uint32_t groupsBefore = queue.GetGroupRecordCount();
    JobFence fence;
    ScheduleSceneCullingJobs(fence, JobFence(), parameters, none, &queue);
    EXPECT_EQ(fence.group, nullptr) << "no group and no fence slot";
    EXPECT_EQ(queue.GetGroupRecordCount(), groupsBefore);
    EXPECT_EQ(batches.load(), 0);

    // Two lists with nodes: one slot each, one batch each (at most 256 nodes).
    const CullTestScene some = CullTestScene::MakeRandom({0, 200, 0, 0, 5}, 2);
    CullResults results;
    some.Attach(results);
    EXPECT_EQ(CountNonEmptyRendererLists(results.rendererLists), 2);
    // The fence can be reused because the scheduler resets it before doing anything else.
    ScheduleSceneCullingJobs(fence, JobFence(), parameters, results, &queue);
    SyncFence(fence);
    EXPECT_EQ(batches.load(), 2);
    const auto expected = OracleVisibleLists(some, parameters);
    for (int32_t list = 0; list < kRendererListCount; ++list)
        EXPECT_EQ(VisibleOf(results, list), expected[size_t(list)]) << list;
}

// Runs the query alone, without list jobs, and checks how it is split, merged and cleaned up from
// what the double recorded.
TEST(SceneCullingJobs, TheOcclusionQueryRunsAsOneJobBelowThreeWorkersAndAsSixFromThem)
{
    InstalledOcclusionDouble occlusion;
    SceneCullingParameters parameters = MakeCullTestParameters(kLayerCullNone, false);
    parameters.occlusionData = FakeOcclusionData();
    const struct
    {
        uint32_t workers;
        bool singleQuery;
        int32_t jobs;
    } cases[] = {{2, false, 1}, {4, false, 6}, {4, true, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.workers << " workers, single " << c.singleQuery);
        // The double is shared by the cases, so its logs are emptied for each one. The destroyed
        // count keeps running and is compared as a difference instead.
        occlusion.module.queriedParts.clear();
        occlusion.module.mergedCounts.clear();
        const int32_t destroyedBefore = occlusion.module.destroyedVisibilities;
        // The single-query flag is the observer's query: one part.
        static const int32_t observer = 0;
        parameters.occlusionObserver = c.singleQuery ? &observer : nullptr;
        JobQueue queue(c.workers, "Cull Test Queue", "Cull Test Worker");
        OcclusionRecord record;
        record.enabled = true;
        record.visibility = occlusion.module.CreateVisibility(parameters.occlusionData, nullptr, kMemTempJobAlloc);
        JobFence fence;
        ScheduleOcclusionQueryJobs(fence, parameters, record, &queue);
        SyncFence(fence);
        std::vector<std::pair<int32_t, int32_t>> parts = occlusion.module.queriedParts;
        // Parts can be recorded in any order when workers run them, so they are sorted before
        // comparing. Each pair is a part index and the number of parts: six jobs give (0, 6) to
        // (5, 6).
        std::sort(parts.begin(), parts.end());
        std::vector<std::pair<int32_t, int32_t>> expected;
        for (int32_t k = 0; k < c.jobs; ++k)
            expected.emplace_back(k, c.jobs);
        EXPECT_EQ(parts, expected);
        // Exactly one merge over all parts is expected, also when there is just one part.
        EXPECT_EQ(occlusion.module.mergedCounts, std::vector<int32_t>{c.jobs});
        EXPECT_TRUE(record.enabled);
        // One buffer outlives the merge: six jobs destroy five, a single job destroys none.
        EXPECT_EQ(occlusion.module.destroyedVisibilities - destroyedBefore, c.jobs - 1) << "the extra buffers go";
    }
}

// Runs the query and the list jobs chained as in a frame, once with every part succeeding and once
// with one failing, and compares list 0 with and without the hidden nodes.
TEST(SceneCullingJobs, AFailedQueryPartMakesTheFramesListsCullByPlanes)
{
    InstalledOcclusionDouble occlusion;
    const CullTestScene scene = CullTestScene::MakeRandom({3000, 2000, 0, 0, 0}, 3);
    SceneCullingParameters parameters = MakeCullTestParameters(kLayerCullSpherical, true);
    parameters.occlusionData = FakeOcclusionData();
    const auto planes = OracleVisibleLists(scene, parameters);
    // Hide every third node the planes keep in list 0.
    for (size_t i = 0; i < planes[0].size(); i += 3)
        occlusion.module.hiddenIndices.push_back(planes[0][i]);
    // Without hidden nodes both runs would expect the same list 0, and the fallback could not be
    // told from working occlusion.
    ASSERT_FALSE(occlusion.module.hiddenIndices.empty());

    JobQueue queue(4, "Cull Test Queue", "Cull Test Worker");
    // -1 matches no part, so that run succeeds; 3 fails one part, which must be enough to discard
    // occlusion for the whole list.
    for (const int32_t failingPart : {-1, 3})
    {
        SCOPED_TRACE(failingPart);
        occlusion.module.failingPart = failingPart;
        CullResults results;
        scene.Attach(results);
        results.occlusion.visibleObjects = &results.visibleLists[0];
        results.occlusion.visibility =
            occlusion.module.CreateVisibility(parameters.occlusionData, nullptr, kMemTempJobAlloc);
        results.occlusion.enabled = true;
        // As the camera's cull chains them: the list jobs wait for the query's combine step.
        ScheduleOcclusionQueryJobs(results.occlusionFence, parameters, results.occlusion, &queue);
        // List 0's job is scheduled while the query may still be running. Its batch reads the
        // enabled flag when it runs, so it must depend on the query's fence to see a failure.
        ScheduleSceneCullingJobs(results.sceneCullFence, results.occlusionFence, parameters, results, &queue);
        // The list jobs depend on the query, so this one wait covers both. The jobs point into the
        // results, which therefore have to stay alive until here.
        SyncFence(results.sceneCullFence);

        // With 7 nodes kept by the planes, positions 0, 3 and 6 are hidden: a good query leaves 4
        // nodes, a failed one all 7.
        std::vector<int32_t> expected;
        for (const int32_t index : planes[0])
            if (failingPart >= 0 || std::find(occlusion.module.hiddenIndices.begin(),
                                              occlusion.module.hiddenIndices.end(),
                                              index) == occlusion.module.hiddenIndices.end())
                expected.push_back(index);
        EXPECT_EQ(results.occlusion.enabled, failingPart < 0);
        EXPECT_EQ(VisibleOf(results, 0), expected);
        EXPECT_EQ(VisibleOf(results, 1), planes[1]) << "the other lists never use occlusion";
    }
}
