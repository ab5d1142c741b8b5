/*
 * Runs the scene cull and the light cull on a queue of four worker threads and compares their
 * output with results computed one item at a time on the test's thread. The scene test checks
 * visible lists, render nodes, copied placements and the per-type hook against the brute-force
 * oracle of the support header. The light tests check which lights are listed, in what order and
 * with what fade, then who holds their references. The lower-level light tests schedule the cull,
 * sync its fence and only then append the lists, since appending reads what the jobs wrote.
 * Repeated rounds feed in the same input, so only thread timing can change between them.
 */
#include "Runtime/Camera/Culling/CullResults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <thread>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullSceneTestSupport.h"
#include "Runtime/Camera/Shadows/SharedLightData.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Lighting/LightCullingTestSupport.h"
#include "Runtime/Textures/Texture.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
// The environment takes this as a plain function; the scene test needs the camera classes
// registered before it creates its Camera.
void RegisterCullWorkerTestClasses(ClassRegistry& registry)
{
    RegisterTextureClasses(registry);
    RegisterCameraClasses(registry);
}

// A global because the hook is a bare function without user data. It adds up over calls, so the
// test resets it before each cull.
int32_t g_TypeOneRenderers = 0;
void CountTypeOne(BaseRenderer* const*, int32_t count, Camera&)
{
    g_TypeOneRenderers += count;
}
} // namespace

// Culls 10,000 nodes in five lists. Render nodes must come out list by list and by rising index
// within a list, so one running counter can walk them beside the oracle's lists.
TEST(CullSceneOnWorkers, RandomScenesMatchTheOracleAndEveryVisibleRendererGetsItsNode)
{
    ObjectModelEnvironment environment(&RegisterCullWorkerTestClasses);
    CreateRendererScene();
    Camera& camera = *CreateObject<Camera>(kMemBaseObject);
    camera.Reset();
    // Slot 1 matches the type MakeRandom gives its renderers, so the hook should count each
    // visible renderer once.
    GlobalCallbacks::Get().rendererTypeHooks[1].Register(&CountTypeOne);
    JobQueue queue(4, "Cull Job Queue", "Cull Worker");
    const CullTestScene scene = CullTestScene::MakeRandom({2000, 5000, 1500, 500, 1000}, 71);
    // Every third renderer's placement is stale: the workers copy the fresh ones and leave these
    // to the main thread, which refreshes them.
    for (size_t k = 0; k < scene.renderers.size(); ++k)
    {
        // The x position is the renderer's own index, so a placement copied from the wrong
        // renderer shows up. Culling reads the separate bounds, so moving a placement changes no
        // visibility.
        CullTestRenderer& renderer = *scene.renderers[k];
        renderer.placement.worldMatrix.SetTranslate(Vector3f(float(k), 0.0f, 0.0f));
        renderer.GetTransformInfo();
        if (k % 3 != 0)
            continue;
        // The cached placement keeps y = 0 while the true one moves to y = 1. Renderer 3 is cached
        // at (3, 0, 0) but must reach its node as (3, 1, 0); copying the stale cache would fail
        // the position check.
        renderer.placement.worldMatrix.SetTranslate(Vector3f(float(k), 1.0f, 0.0f));
        renderer.SetTransformDirty();
    }
    // Staleness is not set again between the modes. Renderers the first cull refreshed are fresh
    // in the second, which finds stale only those the first left out.
    for (LayerCullMode mode : {kLayerCullPlanar, kLayerCullSpherical})
    {
        // The true turns on the custom function that drops odd node indices, so that step runs in
        // both modes too.
        const SceneCullingParameters parameters = MakeCullTestParameters(mode, true);
        const auto expected = OracleVisibleLists(scene, parameters);
        g_TypeOneRenderers = 0;
        CullResults results;
        // Must come before CullScene, which reads the renderer lists and fills the visible lists
        // set here. The results point into the scene's vectors, so the scene has to outlive them.
        scene.Attach(results);
        CullScene(parameters, camera, results, &queue);
        size_t node = 0;
        for (int32_t list = 0; list < kRendererListCount; ++list)
        {
            EXPECT_EQ(VisibleOf(results, list), expected[size_t(list)]) << "list " << list << ", mode " << int(mode);
            for (int32_t index : expected[size_t(list)])
            {
                // Stops the test before an index past the end when the cull made too few nodes.
                ASSERT_LT(node, results.renderNodes.size());
                const VisibleRenderNode& rendered = results.renderNodes[node++];
                const auto* renderer = static_cast<const CullTestRenderer*>(scene.nodes[size_t(list)][size_t(index)].renderer);
                EXPECT_EQ(rendered.renderer, renderer);
                // A stale renderer that is visible must also be refreshed itself, not merely get a
                // correct copy in its node.
                EXPECT_NE(renderer->GetFreshTransformInfo(), nullptr);
                EXPECT_EQ(rendered.transformInfo.worldMatrix.GetPosition(), renderer->placement.worldMatrix.GetPosition());
            }
        }
        // Catches surplus nodes, which the walk above would not reach.
        EXPECT_EQ(node, results.renderNodes.size());
        EXPECT_EQ(size_t(g_TypeOneRenderers), node);
    }
    // The hook table is global, so an entry left behind would still be called by later culls in
    // this process.
    GlobalCallbacks::Get().rendererTypeHooks[1].Unregister(&CountTypeOne);
    DestroyAllLiveObjects();
    DestroyRendererScene();
}

// One plane decides everything: with range 1 and lights at x = 0 to 99, each light's distance to
// the plane alone gives its group.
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
    // The signed distance is 49.5 - x, positive inside. Light 50 lies 0.5 outside, less than its
    // radius, so it is in view; light 51 lies 1.5 outside, within two radii; light 52 lies 2.5
    // outside and is dropped.
    const Plane below50{-Vector3f::xAxis, 49.5f};
    parameters.SetCullingPlanes(&below50, 1);
    // The view spans x from -100 to 100, so every light projects to a rectangle and none is lost
    // for lack of one.
    parameters.worldToClipMatrix.SetOrtho(-100.0f, 100.0f, -100.0f, 100.0f, -10.0f, 10.0f);
    parameters.nearPlaneDistance = -10.0f;
    parameters.farPlaneDistance = 10.0f;
    {
        // The inner block ends the results before the test gives up its own references below.
        CullResults results;
        CullLightData(const_cast<const SharedLightData* const*>(lights.data()), int32_t(lights.size()), parameters,
                      results, &queue);
        ASSERT_EQ(results.visibleLights.GetLocalInViewCount(), 51);
        for (int32_t i = 0; i < 51; ++i)
            EXPECT_EQ(results.visibleLights.lights[size_t(i)].light, lights[size_t(i)]);
        // The next sphere lies 1.5 radii outside the plane: it fades at half strength.
        ASSERT_EQ(results.visibleLights.GetLocalOutsideCount(), 1);
        // Lights in view come first in the array, so index 51 is the first one outside.
        EXPECT_EQ(results.visibleLights.lights[51].light, lights[51]);
        EXPECT_FLOAT_EQ(results.visibleLights.lights[51].fade, 0.5f);
        EXPECT_TRUE(results.visibleLights.lights[51].offScreen);
    }
    for (SharedLightData* light : lights)
        light->ReleaseReference();
}

TEST(CullSceneOnWorkers, RandomSpotAndPointLightsAreListedInTheOrderOfAPlainCull)
{
    // Lights all around the camera, some crossing its near plane: on 4 workers each listed light's
    // record (made as the cull jobs finish, or by AddLocalActiveLights) and its place match a plain cull written here: spot then point
    // lights in view with a rectangle, then those outside within two radii followed by those in
    // view whose volume projects to nothing (fade 1); rectangles of at most 1e-5 dropped.
    JobQueue queue(4, "Cull Job Queue", "Cull Worker");
    const SceneCullingParameters parameters = PerspectiveLightCullingView();
    // The seed and the order of the draws fix the scene. Changing either moves the lights, and the
    // minimum group sizes asserted below may no longer hold.
    std::mt19937 random(74);
    std::uniform_real_distribution<float> across(-8.0f, 8.0f), depth(-3.0f, 30.0f), range(0.5f, 6.0f), angle(10.0f, 120.0f);
    std::vector<SharedLightData*> owned;
    std::vector<const SharedLightData*> data;
    for (int32_t i = 0; i < 5000; ++i)
    {
        SharedLightData* light = KV_NEW(SharedLightData, kMemRenderer);
        light->m_Type = i % 3 == 0 ? kLightSpot : kLightPoint;
        light->m_Range = range(random);
        light->m_SpotAngle = angle(random);
        const Vector3f position(across(random), across(random), depth(random));
        // Every other spot light faces the camera's back: near the camera its cone can lie wholly
        // behind the near plane while its sphere reaches into the view.
        light->m_LocalToWorld.SetTRS(position, AxisAngleToQuaternion(Vector3f::yAxis, i % 2 == 0 ? kPI : 0.0f),
                                     Vector3f::one);
        light->ComputeRenderData();
        owned.push_back(light);
        data.push_back(light);
    }
    // Counts around the batch and job sizes: one batch on the calling thread, the first count
    // with helpers, many batches, past 1,024 lights, and batches larger than 16.
    for (const int32_t count : {64, 65, 700, 1025, 5000})
    {
        SCOPED_TRACE(count);
        // The jobs get raw pointers into these arrays, so they must stay alive and unchanged until
        // the fence is synced.
        GatheredLights gathered;
        GatherLights(data.data(), count, ~0u, gathered);

        struct Expected
        {
            // An index into gathered.local, not into the test's own light array; the records'
            // lightIndex counts the same way.
            int32_t index;
            float fade;
            LightRectangle rect;
        };
        // Slot 0 holds spot lights and slot 1 point lights, the order in which they are listed.
        std::vector<Expected> inView[2], outside[2], unprojected[2];
        for (int32_t i = 0; i < int32_t(gathered.local.size()); ++i)
        {
            const Vector4f& sphere = gathered.localSpheres[size_t(i)];
            // The farthest the centre lies beyond any one plane, or 0 when it is inside them all.
            // Distances are positive inside, hence the minus sign.
            float outsideBy = 0.0f;
            for (int32_t p = 0; p < parameters.cullingPlaneCount; ++p)
                outsideBy = std::max(outsideBy, -parameters.cullingPlanes[p].GetDistanceToPoint(Vector3f(sphere.x, sphere.y, sphere.z)));
            const int32_t kind = gathered.local[size_t(i)]->m_Type == kLightSpot ? 0 : 1;
            // With radius 4, a centre 3 outside is in view, one 5 outside is listed off screen
            // with fade 1 - (5 - 4) / 4 = 0.75, and one 8 outside is dropped because the
            // comparison is strict.
            if (outsideBy < sphere.w)
            {
                const LightRectangle rect = ComputeLightRectangle(*gathered.local[size_t(i)], parameters);
                if (!rect.hasRectangle)
                    unprojected[kind].push_back({i, 1.0f, rect});
                else if (rect.width > 1e-5f && rect.height > 1e-5f)
                    inView[kind].push_back({i, 1.0f, rect});
            }
            else if (outsideBy < 2.0f * sphere.w)
                outside[kind].push_back({i, 1.0f - (outsideBy - sphere.w) / sphere.w, {}});
        }
        std::vector<Expected> order;
        for (int32_t kind = 0; kind < 2; ++kind)
            order.insert(order.end(), inView[kind].begin(), inView[kind].end());
        // Marks where the on-screen records end; from this index on each record must be flagged
        // off screen.
        const size_t inViewCount = order.size();
        for (int32_t kind = 0; kind < 2; ++kind)
        {
            order.insert(order.end(), outside[kind].begin(), outside[kind].end());
            order.insert(order.end(), unprojected[kind].begin(), unprojected[kind].end());
        }
        // Makes sure the larger scenes really fill the groups, so the comparison cannot pass on
        // empty lists. The small counts may leave a group empty and are exempt.
        if (count >= 700)
        {
            ASSERT_GT(inView[0].size(), 10u);
            ASSERT_GT(inView[1].size(), 10u);
            ASSERT_GT(outside[0].size() + outside[1].size(), 10u);
            ASSERT_GT(unprojected[0].size(), 0u);
        }

        for (int round = 0; round < (count == 700 ? 20 : 5); ++round)
        {
            LightCullingOutput output;
            ActiveLights active;
            JobFence fence;
            // The empty fence means the cull depends on no earlier job.
            ScheduleLightCulling(fence, JobFence(), parameters, gathered.local.data(), gathered.localSpheres.data(),
                                 int32_t(gathered.local.size()), output, &queue);
            SyncFence(fence);
            AddLocalActiveLights(parameters, gathered, output, active);
            ASSERT_EQ(active.lights.size(), order.size()) << "round " << round;
            EXPECT_EQ(active.visibleSpotCount, int32_t(inView[0].size()));
            EXPECT_EQ(active.visiblePointCount, int32_t(inView[1].size()));
            // Lights in view without a rectangle count as off screen, though their fade stays 1.
            EXPECT_EQ(active.offScreenSpotCount, int32_t(outside[0].size() + unprojected[0].size()));
            EXPECT_EQ(active.offScreenPointCount, int32_t(outside[1].size() + unprojected[1].size()));
            for (size_t k = 0; k < order.size(); ++k)
            {
                const ActiveLight& record = active.lights[k];
                EXPECT_EQ(record.lightIndex, order[k].index) << k;
                EXPECT_EQ(record.light, gathered.local[size_t(order[k].index)]) << k;
                EXPECT_EQ(record.offScreen, k >= inViewCount) << k;
                EXPECT_FLOAT_EQ(record.fade, order[k].fade) << k;
                // Off-screen records have no expected rectangle to compare with.
                if (k < inViewCount)
                {
                    EXPECT_FLOAT_EQ(record.screenRect.x, order[k].rect.x) << k;
                    EXPECT_FLOAT_EQ(record.screenRect.width, order[k].rect.width) << k;
                    EXPECT_FLOAT_EQ(record.screenRect.height, order[k].rect.height) << k;
                }
                // Each listed light holds one reference more than the test's own.
                EXPECT_EQ(record.light->GetRefCount(), 2) << k;
            }
            // The list's references are given back by hand. Left in place, they would make the
            // next round find a count of 3 instead of 2.
            for (ActiveLight& record : active.lights)
                record.light->ReleaseReference();
        }
    }
    for (SharedLightData* light : owned)
        light->ReleaseReference();
}

TEST(CullSceneOnWorkers, CulledRecordsHoldOneReferenceEachUntilAppendedOrDropped)
{
    // The scheduling thread makes the records while it waits on the fence, and takes their
    // references then; the list building makes those it did not. Whoever made them, each listed
    // light ends with one reference in the list, and a cull never appended gives its back.
    JobQueue queue(4, "Cull Job Queue", "Cull Worker");
    const SceneCullingParameters parameters = PerspectiveLightCullingView();
    std::mt19937 random(17);
    std::uniform_real_distribution<float> across(-60.0f, 60.0f), depth(1.0f, 90.0f), range(1.0f, 4.0f);
    std::vector<SharedLightData*> owned;
    std::vector<const SharedLightData*> data;
    for (int32_t i = 0; i < 512; ++i)
    {
        SharedLightData* light = KV_NEW(SharedLightData, kMemRenderer);
        light->m_Range = range(random);
        light->m_LocalToWorld.SetTranslate(Vector3f(across(random), across(random), depth(random)));
        owned.push_back(light);
        data.push_back(light);
    }
    // Shared by all cases. It holds no references of its own, as the counts are checked to be 1
    // while it is still alive.
    GatheredLights gathered;
    GatherLights(data.data(), int32_t(data.size()), ~0u, gathered);
    const auto schedule = [&](LightCullingOutput& output, JobFence& fence, bool onWorkers) {
        ScheduleLightCulling(fence, JobFence(), parameters, gathered.local.data(), gathered.localSpheres.data(),
                             int32_t(gathered.local.size()), output, onWorkers ? &queue : nullptr);
    };
    // Holds only once the output is gone and any appended list has been released, leaving the
    // test's own reference.
    const auto everyCountIsOne = [&] {
        return std::all_of(owned.begin(), owned.end(), [](const SharedLightData* light) { return light->GetRefCount() == 1; });
    };
    struct Case
    {
        const char* name;
        // The scheduling thread waits this long before the fence, so the workers cull alone.
        int32_t delayMicroseconds;
        // Culls again into the same output, so the references of the first cull, never appended,
        // must be given back as well.
        bool scheduleTwice;
        bool append;
        // Without a queue the scheduling thread culls and makes every record itself.
        bool onWorkers = true;
    };
    const Case cases[] = {
        {"waited on at once, appended", 0, false, true},
        {"waited on late, appended", 2000, false, true},
        {"scheduled twice, appended", 0, true, true},
        {"waited on at once, dropped", 0, false, false},
        {"waited on late, dropped", 2000, false, false},
        {"inline, appended", 0, false, true, false},
        {"inline, dropped", 0, false, false, false},
    };
    // Zero means not set yet. The first appended case sets it, and later ones, late, repeated or
    // inline, must list as many lights.
    size_t expectedListed = 0;
    for (const Case& c : cases)
    {
        for (int round = 0; round < 10; ++round)
        {
            {
                // The block destroys the output before the counts are checked; in the dropped
                // cases that is what returns the references.
                LightCullingOutput output;
                ActiveLights active;
                JobFence fence;
                schedule(output, fence, c.onWorkers);
                if (c.scheduleTwice)
                {
                    // The first cull's jobs must be done before the same output is handed to a
                    // second one.
                    SyncFence(fence);
                    schedule(output, fence, c.onWorkers);
                }
                if (c.delayMicroseconds > 0)
                    std::this_thread::sleep_for(std::chrono::microseconds(c.delayMicroseconds));
                SyncFence(fence);
                if (c.append)
                {
                    AddLocalActiveLights(parameters, gathered, output, active);
                    if (expectedListed == 0)
                        expectedListed = active.lights.size();
                    ASSERT_GT(active.lights.size(), 100u) << c.name;
                    EXPECT_EQ(active.lights.size(), expectedListed) << c.name;
                    for (const ActiveLight& record : active.lights)
                        EXPECT_EQ(record.light->GetRefCount(), 2) << c.name << " light " << record.lightIndex;
                    for (ActiveLight& record : active.lights)
                        record.light->ReleaseReference();
                }
            }
            EXPECT_TRUE(everyCountIsOne()) << c.name << " round " << round;
        }
    }
    for (SharedLightData* light : owned)
        light->ReleaseReference();
}
