#include "Runtime/Camera/Culling/CullResults.h"

#include <gtest/gtest.h>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullSceneTestSupport.h"
#include "Runtime/Camera/Shadows/SharedLightData.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Textures/Texture.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
void RegisterCullWorkerTestClasses(ClassRegistry& registry)
{
    RegisterTextureClasses(registry);
    RegisterCameraClasses(registry);
}

int32_t g_TypeOneRenderers = 0;
void CountTypeOne(BaseRenderer* const*, int32_t count, Camera&)
{
    g_TypeOneRenderers += count;
}
} // namespace

TEST(CullSceneOnWorkers, RandomScenesMatchTheOracleAndEveryVisibleRendererGetsItsNode)
{
    ObjectModelEnvironment environment(&RegisterCullWorkerTestClasses);
    CreateRendererScene();
    Camera& camera = *CreateObject<Camera>(kMemBaseObject);
    camera.Reset();
    GlobalCallbacks::Get().rendererTypeHooks[1].Register(&CountTypeOne);
    JobQueue queue(4, "Cull Job Queue", "Cull Worker");
    const CullTestScene scene = CullTestScene::MakeRandom({2000, 5000, 1500, 500, 1000}, 71);
    for (LayerCullMode mode : {kLayerCullPlanar, kLayerCullSpherical})
    {
        const SceneCullingParameters parameters = MakeCullTestParameters(mode, true);
        const auto expected = OracleVisibleLists(scene, parameters);
        g_TypeOneRenderers = 0;
        CullResults results;
        scene.Attach(results);
        CullScene(parameters, camera, results, &queue);
        size_t node = 0;
        for (int32_t list = 0; list < kRendererListCount; ++list)
        {
            EXPECT_EQ(VisibleOf(results, list), expected[size_t(list)]) << "list " << list << ", mode " << int(mode);
            for (int32_t index : expected[size_t(list)])
            {
                ASSERT_LT(node, results.renderNodes.size());
                EXPECT_EQ(results.renderNodes[node++].renderer, scene.nodes[size_t(list)][size_t(index)].renderer);
            }
        }
        EXPECT_EQ(node, results.renderNodes.size());
        EXPECT_EQ(size_t(g_TypeOneRenderers), node);
    }
    GlobalCallbacks::Get().rendererTypeHooks[1].Unregister(&CountTypeOne);
    DestroyAllLiveObjects();
    DestroyRendererScene();
}

TEST(CullSceneOnWorkers, LocalLightsAreCulledInBatches)
{
    JobQueue queue(4, "Cull Job Queue", "Cull Worker");
    std::vector<SharedLightData*> lights;
    for (int32_t i = 0; i < 100; ++i)
    {
        SharedLightData* light = KV_NEW(SharedLightData, kMemRenderer);
        light->m_Type = kLightPoint;
        light->m_Range = 1.0f;
        light->m_LocalToWorld.SetTranslate(Vector3f(float(i), 0.0f, 0.0f));
        lights.push_back(light);
    }
    SceneCullingParameters parameters;
    parameters.cullingMask = ~0u;
    const Plane below50{-Vector3f::xAxis, 49.5f};
    parameters.SetCullingPlanes(&below50, 1);
    parameters.worldToClipMatrix.SetOrtho(-100.0f, 100.0f, -100.0f, 100.0f, -10.0f, 10.0f);
    parameters.nearPlaneDistance = -10.0f;
    parameters.farPlaneDistance = 10.0f;
    {
        CullResults results;
        CullLightData(const_cast<const SharedLightData* const*>(lights.data()), int32_t(lights.size()), parameters,
                      results, &queue);
        ASSERT_EQ(results.visibleLights.GetLocalInViewCount(), 51);
        for (int32_t i = 0; i < 51; ++i)
            EXPECT_EQ(results.visibleLights.lights[size_t(i)].light, lights[size_t(i)]);
        // The next sphere lies 1.5 radii outside the plane: it fades at half strength.
        ASSERT_EQ(results.visibleLights.GetLocalOutsideCount(), 1);
        EXPECT_EQ(results.visibleLights.lights[51].light, lights[51]);
        EXPECT_FLOAT_EQ(results.visibleLights.lights[51].fade, 0.5f);
        EXPECT_TRUE(results.visibleLights.lights[51].offScreen);
    }
    for (SharedLightData* light : lights)
        light->ReleaseReference();
}
