#include "Runtime/Camera/Culling/CullResults.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullSceneTestSupport.h"
#include "Runtime/Camera/Shadows/SharedLightData.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/GameObjects/MessageIdentifiers.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Textures/Texture.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
// A renderer component that answers "OnWillRenderObject" and, while it does, tries to add and
// remove scene renderers.
class WillRenderTestRenderer : public Kolvi::Component, public CullTestRenderer
{
    KV_DECLARE_OBJECT_CLASS_WITH_ID(WillRenderTestRenderer, Kolvi::Component, 263, false)
public:
    WillRenderTestRenderer(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    static void InitializeClass()
    {
        RegisterMessageHandler(kClassID, kOnWillRenderObject, &Received, kMessageParameterNone);
    }

    int32_t messageCount = 0;
    SceneHandle handleOfAddition = 0;
    SceneHandle removeOnMessage = kInvalidSceneHandle;

protected:
    ~WillRenderTestRenderer() override = default;

private:
    static void Received(Object& receiver, int32_t, MessageData&)
    {
        auto& renderer = static_cast<WillRenderTestRenderer&>(receiver);
        ++renderer.messageCount;
        CullTestRenderer added;
        renderer.handleOfAddition = GetRendererScene().AddRenderer(added);
        if (renderer.removeOnMessage != kInvalidSceneHandle)
            GetRendererScene().RemoveRenderer(renderer.removeOnMessage);
    }
};

void RegisterCullSceneTestClasses(ClassRegistry& registry)
{
    RegisterTextureClasses(registry);
    RegisterCameraClasses(registry);
    RegisterLightingClasses(registry);
    RegisterClassCallbacksOf<WillRenderTestRenderer>(registry, &WillRenderTestRenderer::InitializeClass);
}

struct TypeHookCall
{
    int32_t type;
    std::vector<BaseRenderer*> renderers;
    Camera* camera;
};
std::vector<TypeHookCall> g_TypeHookCalls;

template <int32_t Type>
void RecordTypeHook(BaseRenderer* const* renderers, int32_t count, Camera& camera)
{
    g_TypeHookCalls.push_back({Type, std::vector<BaseRenderer*>(renderers, renderers + count), &camera});
}

int32_t g_AfterCullCalls = 0;
void CountAfterCull(const int32_t*, size_t, const int32_t*, size_t)
{
    ++g_AfterCullCalls;
}

SceneCullingParameters CullAllLayers()
{
    SceneCullingParameters parameters;
    parameters.cullingMask = ~0u;
    return parameters;
}

AABB CullBoxAt(float x, float y = 0.0f, float z = 0.0f)
{
    return AABB{Vector3f(x, y, z), Vector3f(0.5f, 0.5f, 0.5f)};
}

// Hand-made renderer lists whose nodes point at their own renderers.
struct SmallRendererLists
{
    void Add(int32_t list, CullTestRenderer* renderer, const AABB& box = CullBoxAt(0.0f), int32_t layer = 0)
    {
        SceneNode node;
        node.renderer = renderer;
        node.layer = layer;
        nodes[size_t(list)].push_back(node);
        bounds[size_t(list)].push_back(box);
    }
    void Attach(CullResults& results)
    {
        for (int32_t list = 0; list < kRendererListCount; ++list)
            results.rendererLists[list] = RendererList{nodes[size_t(list)].data(), bounds[size_t(list)].data(),
                                                       int32_t(nodes[size_t(list)].size())};
        results.AllocateVisibleLists();
    }

    std::array<std::vector<SceneNode>, kRendererListCount> nodes;
    std::array<std::vector<AABB>, kRendererListCount> bounds;
};
class CullSceneTest : public ::testing::Test
{
protected:
    CullSceneTest()
    {
        CreateRendererScene();
        g_TypeHookCalls.clear();
        g_AfterCullCalls = 0;
        GlobalCallbacks::Get().afterSceneCull.Register(&CountAfterCull);
    }
    ~CullSceneTest() override
    {
        GlobalCallbacks::Get().afterSceneCull.Unregister(&CountAfterCull);
        for (auto& hooks : GlobalCallbacks::Get().rendererTypeHooks)
            hooks.Clear();
        DestroyAllLiveObjects();
        DestroyRendererScene();
    }

    Camera& TheCamera()
    {
        if (m_Camera == nullptr)
        {
            m_Camera = CreateObject<Camera>(kMemBaseObject);
            m_Camera->Reset();
        }
        return *m_Camera;
    }

    // Inline, every layer, nodes up to x = 10 in view.
    void CullUpToTenAlongX(SmallRendererLists& lists, CullResults& results)
    {
        SceneCullingParameters parameters = CullAllLayers();
        const Plane nearSide{-Vector3f::xAxis, 10.0f};
        parameters.SetCullingPlanes(&nearSide, 1);
        lists.Attach(results);
        CullScene(parameters, TheCamera(), results, nullptr);
    }

    ObjectModelEnvironment m_Environment{&RegisterCullSceneTestClasses};
    Camera* m_Camera = nullptr;
};

} // namespace

TEST_F(CullSceneTest, RandomScenesMatchTheOracleInlineAndOnAQueueWithoutWorkers)
{
    const CullTestScene scene = CullTestScene::MakeRandom({2000, 5000, 1500, 500, 1000}, 71);
    JobQueue noWorkers(0, "Cull Job Queue", "Cull Worker");
    for (LayerCullMode mode : {kLayerCullPlanar, kLayerCullSpherical})
        for (JobQueue* queue : {static_cast<JobQueue*>(nullptr), &noWorkers})
        {
            const SceneCullingParameters parameters = MakeCullTestParameters(mode, true);
            const auto expected = OracleVisibleLists(scene, parameters);
            CullResults results;
            scene.Attach(results);
            CullScene(parameters, TheCamera(), results, queue);
            size_t total = 0;
            for (int32_t list = 0; list < kRendererListCount; ++list)
            {
                EXPECT_EQ(VisibleOf(results, list), expected[size_t(list)])
                    << "list " << list << ", mode " << int(mode) << (queue ? ", queue" : ", inline");
                total += expected[size_t(list)].size();
            }
            EXPECT_GT(total, 0u);
            EXPECT_EQ(results.renderNodes.size(), total);
        }
}

TEST_F(CullSceneTest, NodeRulesThroughTheDriver)
{
    CullTestRenderer renderer;
    struct Case
    {
        const char* what;
        SceneCullingParameters parameters;
        SceneNode node;
        AABB box;
        bool visible;
    };
    SceneCullingParameters spherical = CullAllLayers();
    spherical.layerCullMode = kLayerCullSpherical;
    spherical.position = Vector3f(5.0f, 0.0f, 0.0f);
    spherical.layerFarCullDistances[5] = 15.0f;
    SceneCullingParameters maskBit31;
    maskBit31.cullingMask = 1u << 31;
    SceneNode layer0{&renderer, 0};
    SceneNode layer5{&renderer, 5};
    SceneNode layer31{&renderer, 31};
    SceneNode layer31Cleared{nullptr, 31};
    const Case cases[] = {
        {"no culling planes keep a far node", CullAllLayers(), layer0, CullBoxAt(1.0e6f), true},
        {"spherical distance 0 keeps its layer", spherical, layer0, CullBoxAt(1.0e6f), true},
        {"a centre exactly at the distance is kept", spherical, layer5, CullBoxAt(20.0f), true},
        {"a centre beyond the distance is not", spherical, layer5, CullBoxAt(20.01f), false},
        {"layer 31 under mask bit 31", maskBit31, layer31, CullBoxAt(0.0f), true},
        {"layer 31 with its renderer cleared", maskBit31, layer31Cleared, CullBoxAt(0.0f), false},
    };
    for (const Case& c : cases)
    {
        CullResults results;
        const RendererList list{&c.node, &c.box, 1};
        results.rendererLists[1] = list;
        results.AllocateVisibleLists();
        CullScene(c.parameters, TheCamera(), results, nullptr);
        EXPECT_EQ(results.visibleLists[1].count, c.visible ? 1 : 0) << c.what;
    }
}

TEST_F(CullSceneTest, RenderNodesFollowTheListsWithRefreshedPlacement)
{
    std::vector<std::unique_ptr<CullTestRenderer>> renderers;
    SmallRendererLists lists;
    for (auto [list, count] : {std::pair{0, 3}, std::pair{2, 2}, std::pair{4, 1}})
        for (int32_t i = 0; i < count; ++i)
        {
            auto& renderer = renderers.emplace_back(std::make_unique<CullTestRenderer>(uint8_t(list + i)));
            renderer->placement.worldMatrix.SetTranslate(Vector3f(float(renderers.size()), 0.0f, 0.0f));
            renderer->placement.worldAABB = CullBoxAt(float(renderers.size()));
            renderer->placement.localAABB = CullBoxAt(0.0f, float(renderers.size()));
            renderer->placement.transformType = int32_t(renderers.size() % 3);
            renderer->SetTransformDirty();
            lists.Add(list, renderer.get());
        }
    CullResults results;
    lists.Attach(results);
    CullScene(CullAllLayers(), TheCamera(), results, nullptr);

    ASSERT_EQ(results.renderNodes.size(), 6u);
    for (size_t i = 0; i < renderers.size(); ++i)
    {
        const VisibleRenderNode& node = results.renderNodes[i];
        EXPECT_EQ(node.renderer, renderers[i].get()) << i;
        EXPECT_EQ(renderers[i]->refreshCount, 1) << i;
        EXPECT_EQ(node.transformInfo.worldMatrix.GetPosition(), Vector3f(float(i + 1), 0.0f, 0.0f)) << i;
        EXPECT_EQ(node.transformInfo.worldAABB.m_Center, renderers[i]->placement.worldAABB.m_Center) << i;
        EXPECT_EQ(node.transformInfo.localAABB.m_Center, renderers[i]->placement.localAABB.m_Center) << i;
        EXPECT_EQ(node.transformInfo.transformType, renderers[i]->placement.transformType) << i;
        EXPECT_EQ(node.lodFade, 0.0f) << "a node in no LOD group";
    }
    EXPECT_EQ(results.renderNodes[3].renderer->GetRendererType(), 2);
    EXPECT_EQ(results.renderNodes[5].renderer->GetRendererType(), 4);
    EXPECT_EQ(g_AfterCullCalls, 1);
}

TEST_F(CullSceneTest, NodesInALODGroupGetTheirFade)
{
    CullTestRenderer renderer;
    const uint8_t activeMasks[] = {0x03, 0x02};
    const float fades[] = {0.25f, 0.7f};
    const CullingLODSet set{activeMasks, 2, fades};
    SceneCullingParameters parameters = CullAllLayers();
    parameters.lodSets = &set;
    parameters.lodSetCount = 1;
    SceneNode crossFading{&renderer, 0};
    crossFading.lodMask = 0x01;
    SceneNode single{&renderer, 0};
    single.lodMask = 0x02;
    single.lodGroupIndex = 1;
    const SceneNode nodes[] = {crossFading, single};
    const AABB bounds[] = {CullBoxAt(0.0f), CullBoxAt(0.0f)};
    CullResults results;
    results.rendererLists[1] = RendererList{nodes, bounds, 2};
    results.AllocateVisibleLists();
    CullScene(parameters, TheCamera(), results, nullptr);
    ASSERT_EQ(results.renderNodes.size(), 2u);
    EXPECT_FLOAT_EQ(results.renderNodes[0].lodFade, 0.25f);
    EXPECT_FLOAT_EQ(results.renderNodes[1].lodFade, -0.7f);
}

TEST(LODFade, ByActiveLevels)
{
    struct Case
    {
        uint8_t active;
        uint32_t rendererMask;
        float fade;
        float expected;
    };
    const Case cases[] = {
        {0x01, 0x00, 0.5f, 0.0f},     {0x01, 0x01, 0.3f, -0.3f},    {0x01, 0x01, -0.3f, 0.0f},
        {0x07, 0x01, 0.3f, 0.0f},     {0x03, 0x03, 0.3f, 0.0f},     {0x03, 0x01, 0.3f, 0.3f},
        {0x03, 0x02, 0.3f, 0.7f},     {0x06, 0x02, 0.0f, 0.0001f},  {0x06, 0x04, 0.0f, 0.9999f},
        {0x06, 0x02, 0.5f, 0.4999f},  {0x06, 0x02, 0.50005f, 0.5001f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(ComputeLODFade(0, c.rendererMask, &c.active, &c.fade), c.expected)
            << int(c.active) << " " << c.rendererMask << " " << c.fade;
}

TEST_F(CullSceneTest, NothingVisibleRunsNoHookAndSendsNoMessage)
{
    GlobalCallbacks::Get().rendererTypeHooks[1].Register(&RecordTypeHook<1>);
    Kolvi::GameObject& object = CreateGameObject("Hidden", {"Transform", "WillRenderTestRenderer"});
    auto* renderer = object.QueryComponent<WillRenderTestRenderer>();
    SmallRendererLists lists;
    lists.Add(1, renderer, CullBoxAt(100.0f));
    lists.nodes[1][0].wantsWillRenderMessage = true;
    CullResults results;
    CullUpToTenAlongX(lists, results);
    EXPECT_TRUE(results.renderNodes.empty());
    EXPECT_TRUE(g_TypeHookCalls.empty());
    EXPECT_EQ(renderer->messageCount, 0);
}

TEST_F(CullSceneTest, TypeHooksRunOnlyForTypesWithVisibleRenderers)
{
    GlobalCallbacks::Get().rendererTypeHooks[6].Register(&RecordTypeHook<6>);
    GlobalCallbacks::Get().rendererTypeHooks[7].Register(&RecordTypeHook<7>);
    CullTestRenderer trail(6), line(7), otherLine(7), mesh(1), unknownType(11);
    SmallRendererLists lists;
    lists.Add(1, &trail, CullBoxAt(100.0f));
    lists.Add(1, &line);
    lists.Add(1, &mesh);
    lists.Add(2, &otherLine);
    lists.Add(2, &unknownType);
    CullResults results;
    CullUpToTenAlongX(lists, results);
    ASSERT_EQ(g_TypeHookCalls.size(), 1u);
    EXPECT_EQ(g_TypeHookCalls[0].type, 7);
    EXPECT_EQ(g_TypeHookCalls[0].renderers, (std::vector<BaseRenderer*>{&line, &otherLine}));
    EXPECT_EQ(g_TypeHookCalls[0].camera, &TheCamera());
    EXPECT_EQ(results.renderNodes.size(), 4u);
}

TEST_F(CullSceneTest, WillRenderMessagesGoToFlaggedRenderersWhileTheSceneIsLocked)
{
    RendererScene& scene = GetRendererScene();
    auto& first = *CreateGameObject("First", {"Transform", "WillRenderTestRenderer"}).QueryComponent<WillRenderTestRenderer>();
    auto& second = *CreateGameObject("Second", {"Transform", "WillRenderTestRenderer"}).QueryComponent<WillRenderTestRenderer>();
    auto& unflagged = *CreateGameObject("Third", {"Transform", "WillRenderTestRenderer"}).QueryComponent<WillRenderTestRenderer>();
    for (WillRenderTestRenderer* renderer : {&first, &second, &unflagged})
        ASSERT_NE(scene.AddRenderer(*renderer), kInvalidSceneHandle);
    for (SceneHandle handle : {0, 1})
        scene.GetNode(handle).wantsWillRenderMessage = true;
    first.removeOnMessage = 2;
    EXPECT_EQ(scene.GetPendingRemovalCount(), 0u);
    EXPECT_EQ(scene.GetVisibilityFlags(0), 0);

    CullResults results;
    results.rendererLists[1] = RendererList{scene.GetNodes(), scene.GetBounds(), scene.GetNodeCount()};
    results.AllocateVisibleLists();
    CullScene(CullAllLayers(), TheCamera(), results, nullptr);

    EXPECT_EQ(first.messageCount, 1);
    EXPECT_EQ(second.messageCount, 1);
    EXPECT_EQ(unflagged.messageCount, 0);
    EXPECT_EQ(first.handleOfAddition, kInvalidSceneHandle);
    EXPECT_EQ(second.handleOfAddition, kInvalidSceneHandle);
    EXPECT_EQ(scene.GetNodeCount(), 3);
    EXPECT_EQ(scene.GetPendingRemovalCount(), 1u);
    EXPECT_FALSE(scene.IsLocked());
    scene.ApplyDeferredRemovals();
    EXPECT_EQ(scene.GetNodeCount(), 2);
}

// Lights.

namespace
{
struct CullTestLight
{
    int32_t type = kLightDirectional;
    float intensity = 1.0f;
    ColorRGBAf color{1.0f, 1.0f, 1.0f, 1.0f};
    int32_t shadows = 0;
    int32_t renderMode = 0;
    Vector3f position = Vector3f::zero;
    float range = 10.0f;
};

class LightCullingTest : public ::testing::Test
{
protected:
    ~LightCullingTest() override
    {
        for (SharedLightData* light : m_Lights)
            light->ReleaseReference();
    }
    const SharedLightData* Make(const CullTestLight& settings)
    {
        SharedLightData* light = KV_NEW(SharedLightData, kMemRenderer);
        light->m_Type = settings.type;
        light->m_Intensity = settings.intensity;
        light->m_Color = settings.color;
        light->m_Shadows.m_Type = settings.shadows;
        light->m_RenderMode = settings.renderMode;
        light->m_Range = settings.range;
        light->m_LocalToWorld.SetTranslate(settings.position);
        m_Lights.push_back(light);
        return light;
    }
    // Everything within 20 of the origin along x.
    static SceneCullingParameters Parameters()
    {
        SceneCullingParameters parameters;
        parameters.cullingMask = ~0u;
        const Plane planes[2] = {{Vector3f::xAxis, 20.0f}, {-Vector3f::xAxis, 20.0f}};
        parameters.SetCullingPlanes(planes, 2);
        return parameters;
    }

    std::vector<SharedLightData*> m_Lights;
};
} // namespace

TEST_F(LightCullingTest, DirectionalLightsBrightestFirstWithShadowRecords)
{
    const SharedLightData* dim = Make({.intensity = 1.0f});
    const SharedLightData* shadowed = Make({.intensity = 0.5f, .shadows = 1});
    const SharedLightData* notImportant = Make({.intensity = 8.0f, .renderMode = 2});
    const SharedLightData* red = Make({.intensity = 2.0f, .color = {1.0f, 0.0f, 0.0f, 1.0f}, .shadows = 2});
    const SharedLightData* lights[] = {dim, shadowed, notImportant, red};
    EXPECT_FLOAT_EQ(DirectionalLightBrightness(*dim), 1.0f);
    EXPECT_FLOAT_EQ(DirectionalLightBrightness(*red), 2.0f * 0.3f * 16.0f);

    CullResults results;
    CullLightData(lights, 4, Parameters(), results, nullptr);
    const dynamic_array<ActiveLight>& visible = results.visibleLights.lights;
    ASSERT_EQ(visible.size(), 4u);
    EXPECT_TRUE(results.visibleLights.hasMainLight);
    EXPECT_EQ(visible[0].light, red) << "0.5 x 16 = 8 and 2 x 0.3 x 16 = 9.6";
    EXPECT_EQ(visible[1].light, dim);
    EXPECT_EQ(visible[2].light, shadowed);
    EXPECT_EQ(visible[3].light, notImportant);
    EXPECT_EQ(visible[3].renderMode, 2);
    EXPECT_FLOAT_EQ(visible[0].brightness, 2.0f * 0.3f) << "the light lists add the shadow factor themselves";
    EXPECT_EQ(results.lightCounts[kDirectionalLightCount], 4);
    EXPECT_TRUE(results.hasDirectionalShadows);
    for (const ActiveLight& light : visible)
    {
        EXPECT_TRUE(light.hasShadows && light.isOnScreen);
        EXPECT_EQ(light.light->GetRefCount(), 2);
    }
    ASSERT_EQ(results.shadowedLights.size(), 2u);
    EXPECT_EQ(results.shadowedLights[0].visibleLightIndex, 0);
    EXPECT_EQ(results.shadowedLights[1].visibleLightIndex, 2);
    EXPECT_EQ(visible[0].shadowedLight, &results.shadowedLights[0]);
    EXPECT_EQ(visible[1].shadowedLight, nullptr);
    EXPECT_EQ(visible[2].shadowedLight, &results.shadowedLights[1]);
}

TEST_F(LightCullingTest, ARenderModeTwoLightIsNeverFirstAndNoShadowsClearsTheFlag)
{
    const SharedLightData* notImportant = Make({.intensity = 8.0f, .renderMode = 2});
    const SharedLightData* onlyNotImportant[] = {notImportant};
    CullResults alone;
    CullLightData(onlyNotImportant, 1, Parameters(), alone, nullptr);
    ASSERT_EQ(alone.visibleLights.lights.size(), 1u);
    EXPECT_FALSE(alone.visibleLights.hasMainLight);
    EXPECT_FALSE(alone.hasDirectionalShadows);
    EXPECT_TRUE(alone.shadowedLights.empty());

    const SharedLightData* faint = Make({.intensity = 0.01f});
    const SharedLightData* both[] = {notImportant, faint};
    CullResults results;
    CullLightData(both, 2, Parameters(), results, nullptr);
    ASSERT_EQ(results.visibleLights.lights.size(), 2u);
    EXPECT_EQ(results.visibleLights.lights[0].light, faint);
}

TEST_F(LightCullingTest, SkippedLightsAndLocalLightsInView)
{
    const SharedLightData* area = Make({.type = kLightArea});
    const SharedLightData* tooDim = Make({.intensity = 0.0009f});
    const SharedLightData* unknown = Make({.type = 7});
    const SharedLightData* alsoUnknown = Make({.type = 7});
    const SharedLightData* pointInView = Make({.type = kLightPoint, .shadows = 1, .position = {25.0f, 0.0f, 0.0f}});
    const SharedLightData* pointOutside = Make({.type = kLightPoint, .position = {40.0f, 0.0f, 0.0f}});
    const SharedLightData* spotInView = Make({.type = kLightSpot, .position = {-5.0f, 0.0f, 0.0f}});
    SharedLightData* otherLayers = const_cast<SharedLightData*>(Make({}));
    otherLayers->m_CullingMask = 1u << 4;
    SharedLightData* baked = const_cast<SharedLightData*>(Make({}));
    baked->m_ActuallyLightmapped = true;
    baked->m_Lightmapping = 2;
    SharedLightData* bakedMode1 = const_cast<SharedLightData*>(Make({}));
    bakedMode1->m_ActuallyLightmapped = true;
    bakedMode1->m_Lightmapping = 1;
    const SharedLightData* lights[] = {area, tooDim, unknown, alsoUnknown, pointInView, pointOutside,
                                       spotInView, otherLayers, baked, bakedMode1};
    SceneCullingParameters parameters = Parameters();
    parameters.cullingMask = ~(1u << 4);
    LogCapture log;
    CullResults results;
    CullLightData(lights, 10, parameters, results, nullptr);
    EXPECT_EQ(log.CountMessage("Unsupported light type"), 1u);
    const dynamic_array<ActiveLight>& visible = results.visibleLights.lights;
    ASSERT_EQ(visible.size(), 3u);
    EXPECT_EQ(visible[0].light, bakedMode1);
    EXPECT_EQ(visible[1].light, pointInView);
    EXPECT_EQ(visible[2].light, spotInView);
    EXPECT_TRUE(visible[1].hasShadows);
    EXPECT_FALSE(visible[2].hasShadows);
    EXPECT_TRUE(visible[0].isBakedOnly) << "lightmapped in mode 1";
    EXPECT_FALSE(visible[1].isBakedOnly);
    EXPECT_EQ(results.lightCounts[kDirectionalLightCount], 1);
    EXPECT_EQ(results.lightCounts[kOnScreenLocalLightCount], 2);
    EXPECT_EQ(results.lightSpheres.size(), 3u);
    // Without quality settings no local light casts shadows.
    EXPECT_TRUE(results.shadowedLights.empty());
}

TEST_F(CullSceneTest, EnabledLightsAreInTheLightListAndCulledWithTheScene)
{
    Kolvi::GameObject& object = CreateGameObject("Lamp", {"Transform", "Light"});
    ASSERT_EQ(GetLightList().GetCount(), 1);
    EXPECT_EQ(*GetLightList().begin(), object.QueryComponent<Light>());
    SceneCullingParameters parameters = CullAllLayers();
    parameters.cullLights = true;
    CullResults results;
    CullScene(parameters, TheCamera(), results, nullptr);
    ASSERT_EQ(results.visibleLights.lights.size(), 1u);
    EXPECT_EQ(results.visibleLights.lights[0].light, &object.QueryComponent<Light>()->GetLightData());
    EXPECT_EQ(results.lightCounts[kOnScreenLocalLightCount], 1);

    object.QueryComponent<Light>()->SetEnabled(false);
    EXPECT_EQ(GetLightList().GetCount(), 0);
}

TEST_F(CullSceneTest, ACullWithLightsRanksTheLightsOfEachRenderNode)
{
    // A point light of range 10 at the origin reaches the first renderer only.
    CreateGameObject("Lamp", {"Transform", "Light"});
    std::vector<std::unique_ptr<CullTestRenderer>> renderers;
    SmallRendererLists lists;
    for (float x : {0.0f, 30.0f})
    {
        auto& renderer = renderers.emplace_back(std::make_unique<CullTestRenderer>());
        renderer->placement.worldMatrix.SetTranslate(Vector3f(x, 0.0f, 0.0f));
        renderer->placement.worldAABB = CullBoxAt(x);
        renderer->placement.localAABB = CullBoxAt(0.0f);
        renderer->SetTransformDirty();
        lists.Add(1, renderer.get(), CullBoxAt(x));
    }
    SceneCullingParameters parameters = CullAllLayers();
    parameters.cullLights = true;
    CullResults results;
    lists.Attach(results);
    CullScene(parameters, TheCamera(), results, nullptr);
    results.WaitForJobs();

    ASSERT_EQ(results.renderNodes.size(), 2u);
    EXPECT_EQ(results.objectLightOffsets.size(), 3u);
    EXPECT_EQ(std::vector<uint32_t>(results.objectLightOffsets.begin(), results.objectLightOffsets.end()),
              (std::vector<uint32_t>{0, 1, 1}));
    ASSERT_EQ(results.objectLightPairs.size(), 1u);
    EXPECT_EQ(results.objectLightPairs[0].lightIndex, 0);
    EXPECT_FLOAT_EQ(results.objectLightPairs[0].importance, 1.0f) << "white, intensity 1, at the light's position";
    EXPECT_FALSE(results.renderNodes[0].litBySecondGroup);

    CullResults withoutLights;
    lists.Attach(withoutLights);
    CullScene(CullAllLayers(), TheCamera(), withoutLights, nullptr);
    EXPECT_TRUE(withoutLights.objectLightOffsets.empty()) << "a cull without lights ranks none";
}
