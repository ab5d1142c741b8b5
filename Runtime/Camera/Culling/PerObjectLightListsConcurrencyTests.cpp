/*
 * Runs the light lists through a real job queue and checks what comes out after the fence. One
 * test calls the builder directly on a small lit scene and compares with the brute-force oracle;
 * the other goes through a whole cull with one lamp and works out the expected pairs itself. Both
 * wait for the jobs before they read any output.
 */
#include "Runtime/Camera/Culling/PerObjectLightLists.h"

#include <gtest/gtest.h>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Culling/PerObjectLightListsTestSupport.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Textures/Texture.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
void RegisterLitCullTestClasses(ClassRegistry& registry)
{
    RegisterTextureClasses(registry);
    RegisterCameraClasses(registry);
    RegisterLightingClasses(registry);
}
} // namespace

TEST(PerObjectLightListsOnWorkers, ListsMatchTheOracleWithAndWithoutWorkers)
{
    // Zero workers still hands over a queue, so both rounds take the scheduled path and not the
    // inline one. The seed follows the worker count, so each round has its own nodes.
    for (uint32_t workers : {0u, 4u})
    {
        JobQueue queue(workers, "Light List Job Queue", "Light List Worker");
        LitTestScene scene;
        AddSixTestLights(scene);
        scene.AddRandomNodes(200, 114 + workers);
        JobFence fence;
        dynamic_array<LightImportancePair> pairs(kMemTempJobAlloc);
        dynamic_array<uint32_t> offsets = dynamic_array<uint32_t>(kMemTempJobAlloc);
        // Default settings mean path 1, on which every node takes lights.
        BuildPerObjectLightLists(fence, {}, scene.nodes, scene.Groups(), pairs, offsets, &queue);
        SyncFence(fence);
        EXPECT_EQ(DescribeOracleMismatch(scene, pairs, offsets), "") << workers << " workers";
    }
}

TEST(PerObjectLightListsOnWorkers, ACullOnWorkersRanksTheLampOfEveryRenderNodeItReaches)
{
    ObjectModelEnvironment environment(&RegisterLitCullTestClasses);
    CreateRendererScene();
    Camera& camera = *CreateObject<Camera>(kMemBaseObject);
    camera.Reset();
    // A white point light of intensity 1 and range 10 at the origin.
    CreateGameObject("Lamp", {"Transform", "Light"});
    CullTestScene scene = CullTestScene::MakeRandom({0, 3000, 0, 0, 0}, 114);
    for (size_t i = 0; i < scene.nodes[1].size(); ++i)
        if (auto* renderer = static_cast<CullTestRenderer*>(scene.nodes[1][i].renderer))
        {
            const AABB& box = scene.bounds[1][i];
            // The matrix only moves the local box, centred on zero, to the world box's centre, so
            // both boxes describe the same volume.
            renderer->placement.worldMatrix.SetTranslate(box.m_Center);
            renderer->placement.worldAABB = box;
            renderer->placement.localAABB = AABB{Vector3f::zero, box.m_Extent};
        }
    SceneCullingParameters parameters;
    parameters.cullingMask = ~0u;
    parameters.cullLights = true;
    JobQueue queue(4, "Lit Cull Job Queue", "Lit Cull Worker");
    CullResults results;
    scene.Attach(results);
    CullScene(parameters, camera, results, &queue);
    results.WaitForJobs();

    ASSERT_EQ(results.visibleLights.lights.size(), 1u);
    const size_t nodeCount = results.renderNodes.size();
    ASSERT_GT(nodeCount, 2000u);
    ASSERT_EQ(results.objectLightOffsets.size(), nodeCount + 1);
    EXPECT_EQ(results.objectLightOffsets[nodeCount], results.objectLightPairs.size());
    const Sphere lamp{Vector3f::zero, 10.0f};
    size_t lit = 0;
    for (size_t k = 0; k < nodeCount; ++k)
    {
        const TransformInfo& placement = results.renderNodes[k].transformInfo;
        // With no turn or scale, this one test stands for both the box test and the oriented-box
        // test of the builder.
        const bool reached = IntersectAABBSphere(placement.worldAABB, lamp);
        const uint32_t first = results.objectLightOffsets[k];
        // With a single light a node has one pair or none.
        ASSERT_EQ(results.objectLightOffsets[k + 1] - first, reached ? 1u : 0u) << "node " << k;
        if (!reached)
            continue;
        ++lit;
        const Vector3f c = placement.worldAABB.m_Center;
        const float sqrDistance = c.x * c.x + c.y * c.y + c.z * c.z;
        EXPECT_EQ(results.objectLightPairs[first].lightIndex, 0);
        // The lamp sits at the origin with range 10: a centre 2 away gives 1 / (1 + 25 * 4 / 100)
        // = 0.5.
        EXPECT_FLOAT_EQ(results.objectLightPairs[first].importance, 1.0f / (1.0f + 25.0f * sqrDistance / 100.0f));
    }
    // Lit and unlit nodes must both occur, or one branch of the loop would have gone unchecked.
    EXPECT_GT(lit, 0u);
    EXPECT_LT(lit, nodeCount);
    DestroyAllLiveObjects();
    DestroyRendererScene();
}
