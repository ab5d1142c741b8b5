// Culling groups on four workers: batches of many groups give the states of the inline cull.
#include "Runtime/Camera/CullingGroup.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Meshes/Geometry/Plane.h"

namespace
{
// The groups hold 17, 317 and so on up to 1817 spheres, 6419 in all. With at least 256 spheres to
// a batch, the one that takes group 0 must run on into group 1, so the split across groups is
// exercised.
TEST(CullingGroupConcurrency, FourWorkersGiveTheInlineStates)
{
    JobQueue queue(4, "Culling Group Queue", "Culling Group Worker");
    std::vector<std::vector<Vector4f>> spheres(7);
    std::vector<CullingGroup*> groups;
    const float thresholds[] = {25.0f, 400.0f, 2500.0f};
    for (size_t g = 0; g < spheres.size(); ++g)
    {
        for (int i = 0; i < 300 * int(g) + 17; ++i)
            spheres[g].push_back(Vector4f(float(i % 101) - 50.0f, float(i % 37), float(g), 0.25f * float(i % 5)));
        CullingGroup* group = CreateCullingGroup(nullptr);
        group->SetTargetCamera(1);
        group->SetBoundingSpheres(spheres[g].data(), uint32_t(spheres[g].size()));
        // Even groups have bands and odd ones do not, so neighbouring groups are culled in
        // different modes.
        if (g % 2 == 0)
            group->SetBandThresholds(thresholds, 3);
        groups.push_back(group);
    }
    SceneCullingParameters parameters;
    // These keep x >= -20 and y <= 30, while the centres span -50 to 50 in x and 0 to 36 in y, so
    // both planes reject some spheres.
    const Plane planes[] = {{Vector3f(1.0f, 0.0f, 0.0f), 20.0f}, {Vector3f(0.0f, -1.0f, 0.0f), 30.0f}};
    parameters.SetCullingPlanes(planes, 2);
    CullResults results;
    GetCullingGroupManager().CullAndSendEvents(parameters, 1, results, JobFence(), nullptr);
    std::vector<std::vector<uint8_t>> inlineStates;
    for (size_t g = 0; g < groups.size(); ++g)
    {
        // Copied out, because the second cull writes into the same arrays.
        inlineStates.emplace_back(groups[g]->GetCurrentStates(), groups[g]->GetCurrentStates() + spheres[g].size());
        // Back to the states the inline cull started from.
        std::fill_n(groups[g]->GetCurrentStates(), spheres[g].size(), uint8_t(0));
    }
    GetCullingGroupManager().CullAndSendEvents(parameters, 1, results, JobFence(), &queue);
    for (size_t g = 0; g < groups.size(); ++g)
    {
        // A failed EXPECT does not leave the loop, so every group is still disposed of and none
        // stays in the shared manager.
        EXPECT_EQ(std::vector<uint8_t>(groups[g]->GetCurrentStates(), groups[g]->GetCurrentStates() + spheres[g].size()),
                  inlineStates[g])
            << "group " << g;
        DisposeCullingGroup(groups[g]);
    }
}
} // namespace
