#include "Runtime/Camera/Culling/PerObjectLightLists.h"

#include <gtest/gtest.h>

#include "Runtime/Camera/Culling/PerObjectLightListsTestSupport.h"

TEST(PerObjectLightListsOnWorkers, ListsMatchTheOracleWithAndWithoutWorkers)
{
    for (uint32_t workers : {0u, 4u})
    {
        JobQueue queue(workers, "Light List Job Queue", "Light List Worker");
        LitTestScene scene;
        AddSixTestLights(scene);
        scene.AddRandomNodes(200, 114 + workers);
        JobFence fence;
        dynamic_array<LightImportancePair> pairs(kMemTempJobAlloc);
        dynamic_array<uint32_t> offsets = dynamic_array<uint32_t>(kMemTempJobAlloc);
        BuildPerObjectLightLists(fence, {}, scene.nodes, scene.Groups(), pairs, offsets, &queue);
        SyncFence(fence);
        EXPECT_EQ(DescribeOracleMismatch(scene, pairs, offsets), "") << workers << " workers";
    }
}
