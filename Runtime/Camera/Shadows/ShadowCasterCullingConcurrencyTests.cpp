// Shadow caster culls of several lights at once on the workers: batches write disjoint ranges and
// each list's combine step alone compacts it, so every list matches its inline cull. The set-up
// job's caster masks, in batches behind the fit, match the set-up run inline.
#include "Runtime/Camera/Shadows/ShadowCasterCulling.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "Runtime/Camera/Culling/IndexList.h"
#include "Runtime/Camera/Shadows/ShadowMapJob.h"
#include "Runtime/Camera/Shadows/ShadowTestSupport.h"
#include "Runtime/Camera/Shadows/SharedLightData.h"

namespace
{
TEST(ShadowCasterCullingConcurrency, SeveralLightsCullTheSameBoxesAtOnce)
{
    const CameraShadowCullInfo info = MakeShadowTestInfo(Vector3f(0, 3, 0), 50.0f);
    std::mt19937 random(11);
    std::uniform_real_distribution<float> spread(-70.0f, 70.0f);
    std::vector<AABB> boxes(30000);
    for (AABB& box : boxes)
        box = AABB{Vector3f(spread(random), spread(random), spread(random) + 30.0f), Vector3f(0.7f, 0.7f, 0.7f)};

    constexpr int kLights = 4;
    const Vector3f forwards[kLights] = {{0, -1, 0}, {0.5f, -1, 0.2f}, {-0.3f, -0.6f, 1}, {0, 0, 1}};
    SceneCullingParameters parameters[kLights];
    std::vector<int32_t> indices[kLights];
    IndexList lists[kLights];
    ShadowCasterListCull culls[kLights];
    JobFence fences[kLights];
    JobQueue queue(4, "Caster Concurrency Queue", "Caster Concurrency Worker");
    for (int l = 0; l < kLights; ++l)
    {
        SetupLightCasterCull(kLightDirectional, Vector3f::zero, Normalize(forwards[l]), info, parameters[l]);
        indices[l].resize(boxes.size());
        lists[l] = IndexList{indices[l].data(), 0, int32_t(boxes.size())};
        culls[l].parameters = &parameters[l];
        culls[l].bounds = boxes.data();
        culls[l].count = int32_t(boxes.size());
        culls[l].out = &lists[l];
        ScheduleShadowCasterListCull(culls[l], &queue, fences[l]);
    }
    for (int l = 0; l < kLights; ++l)
    {
        SyncFence(fences[l]);
        std::vector<int32_t> inlineIndices(boxes.size());
        IndexList inlineList{inlineIndices.data(), 0, int32_t(boxes.size())};
        ShadowCasterListCull inlineCull = culls[l];
        inlineCull.out = &inlineList;
        JobFence none;
        ScheduleShadowCasterListCull(inlineCull, nullptr, none);
        ASSERT_EQ(lists[l].count, inlineList.count) << l;
        EXPECT_GT(lists[l].count, 0) << l;
        EXPECT_TRUE(std::equal(lists[l].indices, lists[l].indices + lists[l].count, inlineList.indices)) << l;
    }
}
} // namespace

// The set-up job split: the fit on one worker, the casters' cascade masks in batches on the others
// behind its fence; every mask and matrix equals the set-up run on this thread.
TEST(ShadowCasterCullingConcurrency, CascadeMasksBehindTheFitMatchTheInlineSetUp)
{
    shadowtest::DirectionalScene scene;
    std::mt19937 random(76);
    std::uniform_real_distribution<float> across(-40.0f, 40.0f), depth(0.0f, 70.0f);
    scene.casterBounds.clear();
    for (int i = 0; i < 6000; ++i)
        scene.casterBounds.push_back(AABB{Vector3f(across(random), 1.0f, depth(random)), Vector3f(0.5f, 0.5f, 0.5f)});
    JobQueue queue(4, "Caster Mask Concurrency Queue", "Caster Mask Worker");
    shadowtest::HeaderHolder inlineSetup{scene.Run(Vector3f(0, 5, 0), 4, 1, 60.0f, 2048, 2048)};
    shadowtest::HeaderHolder jobs{scene.Run(Vector3f(0, 5, 0), 4, 1, 60.0f, 2048, 2048, nullptr, &queue)};
    ASSERT_GT(jobs->casterMasks.batchCount, 1);
    ASSERT_EQ(jobs->casters.size(), inlineSetup->casters.size());
    int32_t partial = 0;
    for (size_t i = 0; i < jobs->casters.size(); ++i)
    {
        ASSERT_EQ(jobs->casters[i].cascadeMask, inlineSetup->casters[i].cascadeMask) << i;
        partial += jobs->casters[i].cascadeMask != 15 ? 1 : 0;
    }
    // The masks did cut cascades: the scene reaches beyond the nearest ones.
    EXPECT_GT(partial, 0);
    for (int c = 0; c < kMaxShadowCascades; ++c)
        EXPECT_EQ(jobs->worldToShadow[c], inlineSetup->worldToShadow[c]) << c;
}
