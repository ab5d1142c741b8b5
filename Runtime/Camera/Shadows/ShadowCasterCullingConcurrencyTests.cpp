// Shadow caster culls of several lights at once on the workers: batches write disjoint ranges and
// each list's combine step alone compacts it, so every list matches its inline cull.
#include "Runtime/Camera/Shadows/ShadowCasterCulling.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "Runtime/Camera/Culling/IndexList.h"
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
