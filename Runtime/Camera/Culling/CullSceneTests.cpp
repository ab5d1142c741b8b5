/*
 * Runs CullScene and CullLightData over small hand-built or random scenes and checks what they
 * leave in a CullResults. Most scene tests fill renderer lists, attach them to the results,
 * allocate the visible lists, cull, and then read visible indices, render nodes and the calls
 * recorded by global callbacks. The light tests build shared light data directly and check the
 * order of the visible lights, their per-light records and the casters found for shadowed ones.
 * Two fixtures own the shared state: one the renderer scene, camera and callback registrations,
 * the other a reference on each light it makes. The renderers, nodes, bounds and lights handed to
 * a cull stay owned by the test and have to outlive the results that point at them.
 */
#include "Runtime/Camera/Culling/CullResults.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullSceneTestSupport.h"
#include "Runtime/Camera/Shadows/ShadowTestSupport.h"
#include "Runtime/Camera/Shadows/SharedLightData.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/GameObjects/MessageIdentifiers.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightCullingTestSupport.h"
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
        // The handler belongs to the class, not to an instance, so Received is static and finds
        // its object through the receiver argument.
        RegisterMessageHandler(kClassID, kOnWillRenderObject, &Received, kMessageParameterNone);
    }

    int32_t messageCount = 0;
    // Starts at 0, which is a real handle, so that finding kInvalidSceneHandle here afterwards
    // proves both that the handler ran and that its add was refused.
    SceneHandle handleOfAddition = 0;
    // The scene handle to remove when the message arrives. With kInvalidSceneHandle the handler
    // removes nothing.
    SceneHandle removeOnMessage = kInvalidSceneHandle;

protected:
    ~WillRenderTestRenderer() override = default;

private:
    static void Received(Object& receiver, int32_t, MessageData&)
    {
        // The cast is unchecked. It holds because the handler is registered for this class's own
        // ID.
        auto& renderer = static_cast<WillRenderTestRenderer&>(receiver);
        ++renderer.messageCount;
        // This renderer dies when the handler returns, so the handler counts on the scene refusing
        // it. It is there to provoke the refusal, not to be drawn.
        CullTestRenderer added;
        renderer.handleOfAddition = GetRendererScene().AddRenderer(added);
        if (renderer.removeOnMessage != kInvalidSceneHandle)
            GetRendererScene().RemoveRenderer(renderer.removeOnMessage);
    }
};

// The fixture hands this to its ObjectModelEnvironment. CreateGameObject asks for components by
// name, so "Light" and "WillRenderTestRenderer" have to be registered before a test builds an
// object from them.
void RegisterCullSceneTestClasses(ClassRegistry& registry)
{
    RegisterTextureClasses(registry);
    RegisterCameraClasses(registry);
    RegisterLightingClasses(registry);
    RegisterClassCallbacksOf<WillRenderTestRenderer>(registry, &WillRenderTestRenderer::InitializeClass);
}

// One call of a renderer type hook. The renderers are copied out because the hook receives just a
// pointer and a count.
struct TypeHookCall
{
    int32_t type;
    std::vector<BaseRenderer*> renderers;
    Camera* camera;
};
// Global because the hooks are plain function pointers with no place for a test's own state. The
// fixture's constructor empties it, so records of one test do not reach the next.
std::vector<TypeHookCall> g_TypeHookCalls;

// The hook's arguments do not say which type it was called for. Each value of Type gives a
// separate function, so the record shows which registration fired.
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

// Sets no culling planes, so position removes nothing unless the caller adds planes or layer
// distances.
SceneCullingParameters CullAllLayers()
{
    SceneCullingParameters parameters;
    parameters.cullingMask = ~0u;
    // Lights project onto the viewport through it.
    parameters.worldToClipMatrix = Matrix4x4f::identity;
    return parameters;
}

// A box of half size 0.5 around the given centre. At x = 100 it spans 99.5 to 100.5, wholly
// outside a limit at x = 10.
AABB CullBoxAt(float x, float y = 0.0f, float z = 0.0f)
{
    return AABB{Vector3f(x, y, z), Vector3f(0.5f, 0.5f, 0.5f)};
}

// Hand-made renderer lists whose nodes point at their own renderers.
struct SmallRendererLists
{
    // Pushes to both arrays together, because node i and box i of a list describe the same
    // renderer. The renderer is kept as a raw pointer and stays owned by the caller.
    void Add(int32_t list, CullTestRenderer* renderer, const AABB& box = CullBoxAt(0.0f), int32_t layer = 0)
    {
        SceneNode node;
        node.renderer = renderer;
        node.layer = layer;
        nodes[size_t(list)].push_back(node);
        bounds[size_t(list)].push_back(box);
    }
    // Call this after the last Add. The results receive pointers into the vectors, and a later
    // push_back could reallocate them and leave those pointers dangling. The same lists can be
    // attached to several results, since they keep the arrays themselves.
    void Attach(CullResults& results)
    {
        for (int32_t list = 0; list < kRendererListCount; ++list)
            results.rendererLists[list] = RendererList{nodes[size_t(list)].data(), bounds[size_t(list)].data(),
                                                       int32_t(nodes[size_t(list)].size())};
        // Comes after the loop, once each list has its final node count.
        results.AllocateVisibleLists();
    }

    std::array<std::vector<SceneNode>, kRendererListCount> nodes;
    std::array<std::vector<AABB>, kRendererListCount> bounds;
};
// Gives each test a fresh renderer scene, empty callback records and a camera made on demand.
// m_Environment is a member, so the classes are registered before the constructor's body runs and
// are still registered while the destructor's body destroys the objects.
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
        // The callback table is reached through a global accessor and outlasts the fixture.
        // Anything left registered would also run in later tests and spoil their counts.
        GlobalCallbacks::Get().afterSceneCull.Unregister(&CountAfterCull);
        for (auto& hooks : GlobalCallbacks::Get().rendererTypeHooks)
            hooks.Clear();
        // Objects go first, while the renderer scene that some of them were added to still exists.
        DestroyAllLiveObjects();
        DestroyRendererScene();
    }

    // Makes the camera on first use and returns the same one afterwards, so a test can compare the
    // camera a hook received with this address. The fixture does not delete it itself;
    // DestroyAllLiveObjects in the destructor covers it.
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
        // A point is inside where normal · p + distance is not negative, here -x + 10 >= 0. A box
        // centred at x = 100 has its nearest face at 99.5, which gives -89.5, so it is culled.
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
    // 10000 nodes over the five lists, built once and culled four times: two layer cull modes,
    // each inline and through the queue. The scene is const, so the runs share the same input.
    const CullTestScene scene = CullTestScene::MakeRandom({2000, 5000, 1500, 500, 1000}, 71);
    // With no worker threads nothing but the calling thread can run the jobs, so a cull that
    // merely waited for workers would hang here.
    JobQueue noWorkers(0, "Cull Job Queue", "Cull Worker");
    for (LayerCullMode mode : {kLayerCullPlanar, kLayerCullSpherical})
        for (JobQueue* queue : {static_cast<JobQueue*>(nullptr), &noWorkers})
        {
            const SceneCullingParameters parameters = MakeCullTestParameters(mode, true);
            const auto expected = OracleVisibleLists(scene, parameters);
            CullResults results;
            scene.Attach(results);
            // The lists are read straight after this returns, with no WaitForJobs, so the visible
            // indices and render nodes have to be complete by then even when a queue is given.
            CullScene(parameters, TheCamera(), results, queue);
            size_t total = 0;
            for (int32_t list = 0; list < kRendererListCount; ++list)
            {
                EXPECT_EQ(VisibleOf(results, list), expected[size_t(list)])
                    << "list " << list << ", mode " << int(mode) << (queue ? ", queue" : ", inline");
                total += expected[size_t(list)].size();
            }
            // Guards against a hollow pass: if the parameters hid everything, empty lists would
            // match an empty oracle.
            EXPECT_GT(total, 0u);
            // Each visible index yields one render node, so the node count is the sum over the
            // lists.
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
    // Layer 5 is measured from x = 5 with distance 15, so its limit lies at x = 20. A centre at 20
    // is exactly 15 away and kept; 20.01 is not, although its box starts at 19.51. The centre
    // decides, not the box. Layer 0 keeps distance 0, which means no limit.
    SceneCullingParameters spherical = CullAllLayers();
    spherical.layerCullMode = kLayerCullSpherical;
    spherical.position = Vector3f(5.0f, 0.0f, 0.0f);
    spherical.layerFarCullDistances[5] = 15.0f;
    // Selects just the highest of the 32 layers. The shifted one is unsigned because bit 31 is the
    // sign bit of an int.
    SceneCullingParameters maskBit31;
    maskBit31.cullingMask = 1u << 31;
    SceneNode layer0{&renderer, 0};
    SceneNode layer5{&renderer, 5};
    SceneNode layer31{&renderer, 31};
    // A node can stay in its list after its renderer pointer is cleared. Its layer still passes
    // the mask, so the null pointer alone has to keep it from being visible.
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
        // A list of one that points into the case itself, which lives in the array for the whole
        // test.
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
    // Lists 1 and 3 stay empty to show that gaps leave no holes. The render nodes come out as 0 to
    // 2 from list 0, 3 and 4 from list 2, and 5 from list 4.
    for (auto [list, count] : {std::pair{0, 3}, std::pair{2, 2}, std::pair{4, 1}})
        for (int32_t i = 0; i < count; ++i)
        {
            // The vector already counts the new renderer when its size is read below, so the
            // values start at 1, and renderer i is later expected at x = i + 1. The nodes hold the
            // pointee's address, which stays put when the vector of unique_ptr grows.
            auto& renderer = renderers.emplace_back(std::make_unique<CullTestRenderer>(uint8_t(list + i)));
            renderer->placement.worldMatrix.SetTranslate(Vector3f(float(renderers.size()), 0.0f, 0.0f));
            renderer->placement.worldAABB = CullBoxAt(float(renderers.size()));
            // Offset along y where the world box is offset along x, so that swapping the two boxes
            // would show up in the checks.
            renderer->placement.localAABB = CullBoxAt(0.0f, float(renderers.size()));
            renderer->placement.transformType = int32_t(renderers.size() % 3);
            // Marks the placement as stale, so the cull has to refresh it before copying it into
            // the render node. The refresh count of 1 checked below shows that this happens once
            // per renderer.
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
    // Types were set to list + i, so node 3, the first of list 2, has type 2, and node 5, the
    // first of list 4, has type 4.
    EXPECT_EQ(results.renderNodes[3].renderer->GetRendererType(), 2);
    EXPECT_EQ(results.renderNodes[5].renderer->GetRendererType(), 4);
    EXPECT_EQ(g_AfterCullCalls, 1);
}

TEST_F(CullSceneTest, NodesInALODGroupGetTheirFade)
{
    CullTestRenderer renderer;
    // One entry per LOD group, with one bit per active level. Group 0 has levels 0 and 1 active
    // and is cross-fading; group 1 has just level 1 active. The fades array is indexed the same
    // way.
    const uint8_t activeMasks[] = {0x03, 0x02};
    const float fades[] = {0.25f, 0.7f};
    const CullingLODSet set{activeMasks, 2, fades};
    SceneCullingParameters parameters = CullAllLayers();
    parameters.lodSets = &set;
    parameters.lodSetCount = 1;
    // Leaves lodGroupIndex at its default and so reads group 0. Its level is the lower of the two
    // active ones, and it gets the group's fade of 0.25 unchanged.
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
    // The node's level is the sole active one of group 1, so the fade of 0.7 comes back negated.
    EXPECT_FLOAT_EQ(results.renderNodes[1].lodFade, -0.7f);
}

// Calls ComputeLODFade directly, passing each case's mask and fade as arrays for a single group,
// with group index 0.
TEST(LODFade, ByActiveLevels)
{
    struct Case
    {
        uint8_t active;
        uint32_t rendererMask;
        float fade;
        float expected;
    };
    // With two active levels, the lower one gets the fade and the upper one the rest: 0.3 gives
    // 0.3 and 0.7. A sole active level gets the negated fade, or 0 if the fade is negative. An
    // empty renderer mask, three active levels, or a renderer in both active levels give 0. While
    // two levels fade, results keep 0.0001 away from 0, 0.5 and 1, so 0.5 becomes 0.4999 and
    // 0.50005 becomes 0.5001.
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
    // At x = 100 the box lies beyond the plane at x = 10. The hook is registered and the message
    // flag is set, so being culled is the one thing left to keep both quiet.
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
    // The trail is culled at x = 100, so the hook of type 6 must not run. The two lines sit in
    // different lists yet have to arrive in one call, in list order. The mesh and type 11 have no
    // recording hook and still get render nodes, which makes four with the lines.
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
    // The scene is empty, so the three renderers get handles 0, 1 and 2 in this order. The rest of
    // the test uses those numbers directly.
    for (WillRenderTestRenderer* renderer : {&first, &second, &unflagged})
        ASSERT_NE(scene.AddRenderer(*renderer), kInvalidSceneHandle);
    for (SceneHandle handle : {0, 1})
        scene.GetNode(handle).wantsWillRenderMessage = true;
    // The first message asks to remove the third renderer while the cull is still working on a
    // list that contains it.
    first.removeOnMessage = 2;
    EXPECT_EQ(scene.GetPendingRemovalCount(), 0u);
    EXPECT_EQ(scene.GetVisibilityFlags(0), 0);

    CullResults results;
    // The list points at the scene's own node and bounds arrays. A renderer added or removed
    // during the cull would change them underneath it, which is why the scene is locked while the
    // messages are sent.
    results.rendererLists[1] = RendererList{scene.GetNodes(), scene.GetBounds(), scene.GetNodeCount()};
    results.AllocateVisibleLists();
    CullScene(CullAllLayers(), TheCamera(), results, nullptr);

    EXPECT_EQ(first.messageCount, 1);
    EXPECT_EQ(second.messageCount, 1);
    EXPECT_EQ(unflagged.messageCount, 0);
    // The field started at 0, so this value can come only from a refused add.
    EXPECT_EQ(first.handleOfAddition, kInvalidSceneHandle);
    EXPECT_EQ(second.handleOfAddition, kInvalidSceneHandle);
    // The removal is recorded but not carried out: three nodes remain with one removal pending.
    // The count drops to 2 when ApplyDeferredRemovals runs after the lock is gone.
    EXPECT_EQ(scene.GetNodeCount(), 3);
    EXPECT_EQ(scene.GetPendingRemovalCount(), 1u);
    EXPECT_FALSE(scene.IsLocked());
    scene.ApplyDeferredRemovals();
    EXPECT_EQ(scene.GetNodeCount(), 2);
}

// Lights.

namespace
{
// Settings for one light, written in the tests with designated initialisers. Those have to follow
// declaration order, so moving a field here can stop the tests from compiling.
struct CullTestLight
{
    int32_t type = kLightDirectional;
    float intensity = 1.0f;
    ColorRGBAf color{1.0f, 1.0f, 1.0f, 1.0f};
    int32_t shadows = 0;
    int32_t renderMode = 0;
    Vector3f position = Vector3f::zero;
    float range = 10.0f;
    float spotAngle = 30.0f;
    bool mixedBaked = false;
};

// Owns one reference on each light it makes and releases it in the destructor. The results are
// locals of the test bodies and are gone by then, along with the references their records hold.
class LightCullingTest : public ::testing::Test
{
protected:
    ~LightCullingTest() override
    {
        for (SharedLightData* light : m_Lights)
            light->ReleaseReference();
    }
    // Returns a light the fixture owns, so callers must not release it. A test that needs a field
    // CullTestLight lacks, such as the culling mask, casts the const away and sets it before
    // culling.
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
        light->m_SpotAngle = settings.spotAngle;
        // The cone's cached cotangent and inverse cosine are filled in by hand and have to match
        // the angle. For a 60 degree spot the half angle is 30 degrees, giving about 1.732 and
        // 1.155.
        const float halfAngle = settings.spotAngle * 0.5f * float(M_PI) / 180.0f;
        light->m_SpotCotangent = 1.0f / std::tan(halfAngle);
        light->m_SpotInverseCosine = 1.0f / std::cos(halfAngle);
        light->m_ActuallyLightmapped = settings.mixedBaked;
        // Being lightmapped in mode 1 makes a light count as mixed. With mode 4 and the
        // lightmapped flag off it counts as real-time.
        light->m_Lightmapping = settings.mixedBaked ? 1 : 4;
        m_Lights.push_back(light);
        return light;
    }
    // Everything within 20 of the origin along x.
    static SceneCullingParameters Parameters()
    {
        SceneCullingParameters parameters;
        parameters.cullingMask = ~0u;
        // Two facing planes, x + 20 >= 0 and -x + 20 >= 0.
        const Plane planes[2] = {{Vector3f::xAxis, 20.0f}, {-Vector3f::xAxis, 20.0f}};
        parameters.SetCullingPlanes(planes, 2);
        // A view down z of everything within 40 of the origin.
        parameters.worldToClipMatrix.SetOrtho(-40.0f, 40.0f, -40.0f, 40.0f, -100.0f, 100.0f);
        // Matches the depth range of the orthographic matrix above, so the plane distances and the
        // projection describe the same view.
        parameters.nearPlaneDistance = -100.0f;
        parameters.farPlaneDistance = 100.0f;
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
    // Red goes in last and has to come out first, while the other three keep their input order.
    // Merely swapping it with the first light would give red, shadowed, notImportant, dim.
    const SharedLightData* lights[] = {dim, shadowed, notImportant, red};
    EXPECT_FLOAT_EQ(LightLuminance(*dim), 1.0f);
    EXPECT_FLOAT_EQ(LightLuminance(*red), 2.0f * 0.3f);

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
    EXPECT_FLOAT_EQ(visible[0].luminance, 2.0f * 0.3f) << "the light lists add the shadow factor themselves";
    EXPECT_EQ(results.visibleLights.directionalCount, 4);
    EXPECT_TRUE(results.visibleLights.hasDirectionalShadows);
    for (const ActiveLight& light : visible)
    {
        EXPECT_TRUE(light.inShadowRange && light.visible && !light.offScreen);
        // A directional light has no position to project, so it covers the whole viewport and its
        // bounds are infinite.
        EXPECT_EQ(light.screenRect, Rectf(0.0f, 0.0f, 1.0f, 1.0f));
        EXPECT_EQ(light.fade, 1.0f);
        EXPECT_TRUE(std::isinf(light.bounds.m_Extent.x));
        // One reference is the fixture's and the other belongs to the record in the results.
        EXPECT_EQ(light.light->GetRefCount(), 2);
    }
    // Shadow records follow the order of the visible lights, red at 0 and shadowed at 2. Each side
    // refers to the other: the record by index, the light by a pointer into this array, which
    // therefore must not reallocate once the pointers are set.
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
    EXPECT_FALSE(alone.visibleLights.hasDirectionalShadows);
    EXPECT_TRUE(alone.shadowedLights.empty());

    // An intensity of 0.01 still beats 8.0, because render mode 2 rules a light out as main light
    // whatever its brightness.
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
    // The default range is 10. At x = 25 the sphere reaches back to 15, inside the plane at 20. At
    // x = 40 it ends at 30, a full range beyond the plane, so it is not even kept as a fading
    // light.
    const SharedLightData* pointInView = Make({.type = kLightPoint, .shadows = 1, .position = {25.0f, 0.0f, 0.0f}});
    const SharedLightData* pointOutside = Make({.type = kLightPoint, .position = {40.0f, 0.0f, 0.0f}});
    const SharedLightData* spotInView = Make({.type = kLightSpot, .position = {-5.0f, 0.0f, 0.0f}});
    SharedLightData* otherLayers = const_cast<SharedLightData*>(Make({}));
    otherLayers->m_CullingMask = 1u << 4;
    // Lightmapped in mode 2, this light is left out altogether, whereas the same light in mode 1
    // below stays in the list as mixed.
    SharedLightData* baked = const_cast<SharedLightData*>(Make({}));
    baked->m_ActuallyLightmapped = true;
    baked->m_Lightmapping = 2;
    SharedLightData* bakedMode1 = const_cast<SharedLightData*>(Make({}));
    bakedMode1->m_ActuallyLightmapped = true;
    bakedMode1->m_Lightmapping = 1;
    const SharedLightData* lights[] = {area, tooDim, unknown, alsoUnknown, pointInView, pointOutside,
                                       spotInView, otherLayers, baked, bakedMode1};
    SceneCullingParameters parameters = Parameters();
    // Removes layer 4, the one layer otherLayers affects, so their masks share no bit.
    parameters.cullingMask = ~(1u << 4);
    // Has to exist before the cull to catch its messages. Two lights have the unknown type 7, yet
    // a single message is expected.
    LogCapture log;
    CullResults results;
    CullLightData(lights, 10, parameters, results, nullptr);
    EXPECT_EQ(log.CountMessage("Unsupported light type"), 1u);
    const dynamic_array<ActiveLight>& visible = results.visibleLights.lights;
    ASSERT_EQ(visible.size(), 3u);
    EXPECT_EQ(visible[0].light, bakedMode1);
    EXPECT_EQ(visible[1].light, spotInView) << "spot lights in view come before point lights";
    EXPECT_EQ(visible[2].light, pointInView);
    EXPECT_EQ(visible[0].lightmapKind, kLightmapKindMixed) << "lightmapped in mode 1";
    EXPECT_EQ(visible[1].lightmapKind, kLightmapKindRealtime);
    EXPECT_EQ(results.visibleLights.directionalCount, 1);
    EXPECT_EQ(results.visibleLights.visibleSpotCount, 1);
    EXPECT_EQ(results.visibleLights.visiblePointCount, 1);
    EXPECT_EQ(results.visibleLights.GetLocalOutsideCount(), 0);
    // Without quality settings no local light casts shadows.
    EXPECT_TRUE(results.shadowedLights.empty());
}

TEST_F(LightCullingTest, TheMainLightIsTheFirstOfEqualsAndNeverRenderModeTwo)
{
    struct Case
    {
        const char* name;
        std::vector<CullTestLight> lights;
        int32_t expectedMain; // -1: none
    };
    // In the first case the earlier light wins, so a later one has to be strictly brighter to take
    // over. In the last, 0.3 x 16 = 4.8 beats the unshadowed 4.0.
    const Case cases[] = {
        {"equal luminance", {{.intensity = 0.5f}, {.intensity = 0.5f}}, 0},
        {"brighter later", {{.intensity = 0.5f}, {.intensity = 0.6f}}, 1},
        {"mode 2 brightest", {{.intensity = 0.1f}, {.intensity = 8.0f, .renderMode = 2}}, 0},
        {"all mode 2", {{.intensity = 1.0f, .renderMode = 2}, {.intensity = 2.0f, .renderMode = 2}}, -1},
        {"shadows weigh 16 times", {{.intensity = 4.0f}, {.intensity = 0.3f, .shadows = 1}}, 1},
    };
    for (const Case& testCase : cases)
    {
        std::vector<const SharedLightData*> lights;
        for (const CullTestLight& light : testCase.lights)
            lights.push_back(Make(light));
        CullResults results;
        CullLightData(lights.data(), int32_t(lights.size()), Parameters(), results, nullptr);
        const ActiveLights& active = results.visibleLights;
        ASSERT_EQ(active.lights.size(), lights.size()) << testCase.name;
        EXPECT_EQ(active.directionalCount, int32_t(lights.size())) << testCase.name;
        EXPECT_EQ(active.hasMainLight, testCase.expectedMain >= 0) << testCase.name;
        // Without a main light the lights keep their order.
        const size_t first = testCase.expectedMain >= 0 ? size_t(testCase.expectedMain) : 0;
        EXPECT_EQ(active.lights[0].light, lights[first]) << testCase.name;
    }
}

TEST_F(LightCullingTest, LightsNotGathered)
{
    struct Case
    {
        const char* name;
        CullTestLight light;
        uint32_t lightMask;
    };
    // Each case has one reason to be dropped. Points and spots have different range limits: 1e-9
    // fails for a point, while 0.0009 is already too short for a spot.
    const Case cases[] = {
        {"intensity 0.0009", {.type = kLightPoint, .intensity = 0.0009f}, ~0u},
        {"disjoint mask", {.type = kLightPoint}, 1u << 3},
        {"point range below 1e-8", {.type = kLightPoint, .range = 1e-9f}, ~0u},
        {"spot range below 0.001", {.type = kLightSpot, .range = 0.0009f}, ~0u},
        {"spot angle below 0.001", {.type = kLightSpot, .spotAngle = 0.0009f}, ~0u},
    };
    for (const Case& testCase : cases)
    {
        SharedLightData* light = const_cast<SharedLightData*>(Make(testCase.light));
        light->m_CullingMask = testCase.lightMask;
        SceneCullingParameters parameters = Parameters();
        // Takes layer 3 out of the camera's mask. This matters for the disjoint mask case alone,
        // since the other lights affect all layers.
        parameters.cullingMask = ~(1u << 3);
        GatheredLights gathered;
        const SharedLightData* lights[] = {light};
        GatherLights(lights, 1, parameters.cullingMask, gathered);
        EXPECT_TRUE(gathered.local.empty() && gathered.directional.empty()) << testCase.name;
    }
    GatheredLights kept;
    // Exactly at the limit, so the brightness comparison has to include 0.001.
    const SharedLightData* dimButUsable[] = {Make({.type = kLightPoint, .intensity = 0.001f})};
    GatherLights(dimButUsable, 1, ~0u, kept);
    EXPECT_EQ(kept.local.size(), 1u) << "0.001 is bright enough";
}

TEST_F(LightCullingTest, LocalLightsInViewOutsideFadingOrDropped)
{
    // Spheres of radius 1 on the plane x = z (the view's right edge) pushed out by the given
    // distance along its normal.
    struct Case
    {
        float outsideBy;
        bool inView;
        bool outside;
        float fade;
    };
    // The fade falls from 1 where the sphere just touches the edge to 0 one more radius out. At
    // 1.5 it is 1 - (1.5 - 1) / 1 = 0.5, at 1.9 it is 0.1, and at 2.0 nothing is left, so the
    // light gets no record.
    const Case cases[] = {{0.5f, true, false, 1.0f}, {1.5f, false, true, 0.5f}, {1.9f, false, true, 0.1f},
                          {2.0f, false, false, 0.0f}};
    // Unit length, so multiplying it by outsideBy moves the centre by exactly that distance from
    // the plane.
    const Vector3f outward = Vector3f(std::sqrt(0.5f), 0.0f, -std::sqrt(0.5f));
    for (const Case& testCase : cases)
    {
        const Vector3f onEdge(5.0f, 0.0f, 5.0f);
        const SharedLightData* lights[] = {
            Make({.type = kLightPoint, .position = onEdge + outward * testCase.outsideBy, .range = 1.0f})};
        CullResults results;
        CullLightData(lights, 1, PerspectiveLightCullingView(), results, nullptr);
        const ActiveLights& active = results.visibleLights;
        EXPECT_EQ(active.visiblePointCount, testCase.inView ? 1 : 0) << testCase.outsideBy;
        EXPECT_EQ(active.offScreenPointCount, testCase.outside ? 1 : 0) << testCase.outsideBy;
        if (!testCase.outside)
            continue;
        const ActiveLight& record = active.lights[0];
        EXPECT_NEAR(record.fade, testCase.fade, 1e-5f) << testCase.outsideBy;
        EXPECT_TRUE(record.offScreen);
        EXPECT_FALSE(record.visible);
        EXPECT_EQ(record.screenRect, Rectf(0.0f, 0.0f, 0.0f, 0.0f));
        // The index refers to the input array, not to the position in the visible list.
        EXPECT_EQ(record.lightIndex, 0);
    }
}

TEST_F(LightCullingTest, ScreenRectanglesBoundsAndPlaneFlags)
{
    const SharedLightData* ahead = Make({.type = kLightPoint, .position = {0.0f, 0.0f, 10.0f}, .range = 1.0f});
    const SharedLightData* atCamera = Make({.type = kLightPoint, .position = Vector3f::zero, .range = 1.0f});
    const SharedLightData* spot = Make({.type = kLightSpot, .range = 10.0f, .spotAngle = 60.0f});
    // The spot goes in last and comes out first, so its record is lights[0] while its lightIndex
    // stays 2.
    const SharedLightData* lights[] = {ahead, atCamera, spot};
    CullResults results;
    CullLightData(lights, 3, PerspectiveLightCullingView(), results, nullptr);
    const ActiveLights& active = results.visibleLights;
    ASSERT_EQ(active.visibleSpotCount, 1);
    ASSERT_EQ(active.visiblePointCount, 2);
    ASSERT_EQ(active.lights.size(), 3u);

    const ActiveLight& spotRecord = active.lights[0];
    // In a 90 degree view the half width at depth 10 is 10, and the cone's half width there is 10
    // x 0.577 = 5.77. The rectangle is therefore 0.577 of the viewport wide and starts at (1 -
    // 0.577) / 2 = 0.211.
    const float tan30 = std::tan(float(M_PI) / 6.0f);
    EXPECT_NEAR(spotRecord.screenRect.x, (1.0f - tan30) * 0.5f, 1e-4f) << "the cone's far square bounds the view";
    EXPECT_NEAR(spotRecord.screenRect.width, tan30, 1e-4f);
    // The box runs from the apex at z = 0 to the end of the range at z = 10. Starting at the
    // camera, it also crosses the near plane.
    EXPECT_NEAR(spotRecord.bounds.m_Center.z, 5.0f, 1e-4f);
    EXPECT_NEAR(spotRecord.bounds.m_Extent.x, 10.0f * tan30, 1e-4f);
    EXPECT_TRUE(spotRecord.crossesNearPlane);
    EXPECT_FALSE(spotRecord.crossesFarPlane);
    EXPECT_EQ(spotRecord.lightIndex, 2);

    // The cube's near face at depth 9 spans 1/9 either side of the centre.
    const ActiveLight& aheadRecord = active.lights[1];
    EXPECT_EQ(aheadRecord.light, ahead);
    EXPECT_NEAR(aheadRecord.screenRect.x, (1.0f - 1.0f / 9.0f) * 0.5f, 1e-5f);
    EXPECT_NEAR(aheadRecord.screenRect.height, 1.0f / 9.0f, 1e-5f);
    EXPECT_EQ(aheadRecord.bounds, (AABB{Vector3f(0.0f, 0.0f, 10.0f), Vector3f(1.0f, 1.0f, 1.0f)}));
    EXPECT_FALSE(aheadRecord.crossesNearPlane);
    EXPECT_TRUE(aheadRecord.inShadowRange) << "nearest depth 9 is within the shadow distance 15";
    EXPECT_TRUE(aheadRecord.visible && !aheadRecord.offScreen);

    const ActiveLight& atCameraRecord = active.lights[2];
    EXPECT_EQ(atCameraRecord.screenRect, Rectf(0.0f, 0.0f, 1.0f, 1.0f)) << "clipped at the near plane, clamped";
    EXPECT_TRUE(atCameraRecord.crossesNearPlane);
}

TEST_F(LightCullingTest, ShadowedLightsGetTheCastersOfEveryRendererListOnTheWorkers)
{
    SharedLightData* sun = const_cast<SharedLightData*>(Make({.intensity = 1.0f, .shadows = 1}));
    // Shining down and a little forward.
    const Vector3f forward = Normalize(Vector3f(0.0f, -1.0f, 0.3f));
    // Perpendicular to forward, whose x is 0, so the cross product below completes a set of
    // orthogonal axes.
    const Vector3f right = Vector3f::xAxis;
    sun->m_LocalToWorld.SetAxesAndPosition(right, Cross(forward, right), forward, Vector3f::zero);
    // The light leaves out layer 3, so nodes on that layer must not become casters. The mask is
    // expected unchanged in the caster parameters because the camera's mask holds all layers.
    sun->m_CullingMask = ~(1u << 3);
    CullTestScene scene = CullTestScene::MakeRandom({3000, 6000, 500, 500, 0}, 76);
    // Every seventh renderer casts no shadow, so the caster lists have to filter on that as well
    // as on planes and layers.
    for (size_t i = 0; i < scene.renderers.size(); i += 7)
        scene.renderers[i]->m_CastShadows = 0;

    const SharedLightData* lights[] = {sun};
    CullResults results;
    scene.Attach(results);
    // The camera's part of the shadow input has to be in the results before CullLightData runs.
    // The second half of the test leaves it out and expects empty caster lists.
    results.shadowCullInfo = MakeShadowTestInfo(Vector3f(0, 5, -40), 40.0f);
    results.shadowCullPrepared = true;
    JobQueue queue(3, "Caster List Test Queue", "Caster List Worker");
    CullLightData(lights, 1, Parameters(), results, &queue);
    // The caster lists are filled by jobs on the workers and must not be read before this returns.
    results.WaitForJobs();
    ASSERT_EQ(results.shadowedLights.size(), 1u);
    const ShadowedLightCullRecord& record = results.shadowedLights[0];
    const SceneCullingParameters& planes = record.casterParameters;
    EXPECT_GT(planes.cullingPlaneCount, 0);
    EXPECT_EQ(planes.cullingMask, ~(1u << 3));

    int32_t total = 0;
    for (int32_t list = 0; list < kRendererListCount; ++list)
    {
        std::vector<int32_t> expected;
        for (size_t i = 0; i < scene.nodes[size_t(list)].size(); ++i)
        {
            const SceneNode& node = scene.nodes[size_t(list)][i];
            if (node.renderer == nullptr || node.pendingRemoval || node.layer == 3 || node.renderer->m_CastShadows == 0)
                continue;
            // Uses the planes the cull itself produced. The loop therefore checks which nodes are
            // chosen for those planes, not whether the planes are right.
            if (IntersectAABBPlaneBounds(scene.bounds[size_t(list)][i], planes.cullingPlanes, planes.cullingPlaneCount))
                expected.push_back(int32_t(i));
        }
        const IndexList& casters = record.casterLists[list];
        EXPECT_EQ(std::vector<int32_t>(casters.indices, casters.indices + casters.count), expected) << list;
        // Something has to be culled from each filled list. List 4 has no nodes, so the extra 1
        // lets its count of 0 pass the strict comparison.
        EXPECT_LT(casters.count, int32_t(scene.nodes[size_t(list)].size()) + (list == 4 ? 1 : 0));
        total += casters.count;
    }
    EXPECT_GT(total, 100);

    // Without the camera's part there is nothing to cull casters with.
    CullResults unprepared;
    scene.Attach(unprepared);
    CullLightData(lights, 1, Parameters(), unprepared, &queue);
    unprepared.WaitForJobs();
    ASSERT_EQ(unprepared.shadowedLights.size(), 1u);
    for (const IndexList& casters : unprepared.shadowedLights[0].casterLists)
        EXPECT_EQ(casters.count, 0);
}

TEST_F(LightCullingTest, ARectangleOfAtMostTenMillionthsIsNotRendered)
{
    // At depth 10 in a 90 degree view a cube of half size r spans r / 10 either side.
    const SharedLightData* tiny = Make({.type = kLightPoint, .position = {0.0f, 0.0f, 10.0f}, .range = 5e-5f});
    const SharedLightData* small = Make({.type = kLightPoint, .position = {0.0f, 0.0f, 10.0f}, .range = 2e-4f});
    const SharedLightData* lights[] = {tiny, small};
    CullResults results;
    CullLightData(lights, 2, PerspectiveLightCullingView(), results, nullptr);
    const ActiveLights& active = results.visibleLights;
    EXPECT_EQ(active.visiblePointCount, 1);
    EXPECT_EQ(active.GetLocalOutsideCount(), 0) << "dropped, not faded in";
    ASSERT_EQ(active.lights.size(), 1u);
    EXPECT_EQ(active.lights[0].light, small);
    // The dropped light still counts in the numbering, so the survivor keeps its input index of 1.
    EXPECT_EQ(active.lights[0].lightIndex, 1);
}

TEST_F(LightCullingTest, AMixedBakedLightBeyondTheShadowDistanceIsListedButNotVisible)
{
    const SharedLightData* near = Make({.type = kLightPoint, .position = {0.0f, 0.0f, 10.0f}, .range = 1.0f, .mixedBaked = true});
    // Its nearest depth is 29, beyond the shadow distance of 15. The next light has the same
    // position and range but is not baked, so the difference in visibility comes from the baking
    // alone.
    const SharedLightData* far = Make({.type = kLightPoint, .position = {0.0f, 0.0f, 30.0f}, .range = 1.0f, .mixedBaked = true});
    const SharedLightData* realtimeFar = Make({.type = kLightPoint, .position = {0.0f, 0.0f, 30.0f}, .range = 1.0f});
    const SharedLightData* lights[] = {near, far, realtimeFar};
    CullResults results;
    CullLightData(lights, 3, PerspectiveLightCullingView(), results, nullptr);
    const ActiveLights& active = results.visibleLights;
    ASSERT_EQ(active.visiblePointCount, 3);
    EXPECT_TRUE(active.lights[0].visible && active.lights[0].inShadowRange);
    EXPECT_EQ(active.lights[1].light, far);
    EXPECT_FALSE(active.lights[1].visible) << "its lighting is baked; its shadows are out of range";
    EXPECT_FALSE(active.lights[1].inShadowRange);
    EXPECT_EQ(active.lights[1].screenRect, Rectf(0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_TRUE(active.lights[2].visible) << "a real-time light lights beyond the shadow distance";
    EXPECT_FALSE(active.lights[2].inShadowRange);

    SceneCullingParameters cullSphere = PerspectiveLightCullingView();
    // A sphere of radius 3 around z = 2. The light at z = 10 has radius 1, and 8 is more than 3 +
    // 1, so they do not meet. By depth alone it was in range in the first cull, so the sphere
    // makes the difference.
    cullSphere.shadowCullingSphere = Vector4f(0.0f, 0.0f, 2.0f, 3.0f);
    CullResults culled;
    CullLightData(lights, 1, cullSphere, culled, nullptr);
    ASSERT_EQ(culled.visibleLights.lights.size(), 1u);
    EXPECT_FALSE(culled.visibleLights.lights[0].inShadowRange) << "8 apart, radii 1 and 3";
}

TEST_F(CullSceneTest, EnabledLightsAreInTheLightListAndCulledWithTheScene)
{
    Kolvi::GameObject& object = CreateGameObject("Lamp", {"Transform", "Light"});
    ASSERT_NE(GetLightManagerPtr(), nullptr) << "the render settings' class start-up makes the ring";
    ASSERT_EQ(GetLightManagerPtr()->GetCount(), 1);
    SceneCullingParameters parameters = CullAllLayers();
    parameters.cullLights = true;
    CullResults results;
    // No renderer lists are set, so this cull works on lights alone. It gets no light array from
    // the caller and has to find the lamp through the light manager.
    CullScene(parameters, TheCamera(), results, nullptr);
    ASSERT_EQ(results.visibleLights.lights.size(), 1u);
    EXPECT_EQ(results.visibleLights.lights[0].light, &object.QueryComponent<Light>()->GetLightData());
    EXPECT_EQ(results.visibleLights.GetLocalInViewCount(), 1);

    // Disabling the component takes its light out of the manager's list at once, with no further
    // cull.
    object.QueryComponent<Light>()->SetEnabled(false);
    EXPECT_TRUE(GetLightManagerPtr()->IsEmpty());
}

TEST_F(CullSceneTest, ACullWithLightsRanksTheLightsOfEachRenderNode)
{
    // A point light of range 10 at the origin reaches the first renderer only.
    CreateGameObject("Lamp", {"Transform", "Light"});
    std::vector<std::unique_ptr<CullTestRenderer>> renderers;
    SmallRendererLists lists;
    // The second box starts at x = 29.5, well beyond the light's reach of 10.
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
    // Precedes the reads because the per-node light ranking may be left to jobs.
    results.WaitForJobs();

    ASSERT_EQ(results.renderNodes.size(), 2u);
    EXPECT_EQ(results.objectLightOffsets.size(), 3u);
    // There is one offset more than there are nodes, and node i owns the pairs from offset i up to
    // offset i + 1. Node 0 has pair 0, and node 1 has the empty range from 1 to 1.
    EXPECT_EQ(std::vector<uint32_t>(results.objectLightOffsets.begin(), results.objectLightOffsets.end()),
              (std::vector<uint32_t>{0, 1, 1}));
    ASSERT_EQ(results.objectLightPairs.size(), 1u);
    EXPECT_EQ(results.objectLightPairs[0].lightIndex, 0);
    EXPECT_FLOAT_EQ(results.objectLightPairs[0].importance, 1.0f) << "white, intensity 1, at the light's position";
    EXPECT_FALSE(results.renderNodes[0].litBySecondGroup);

    // The same lists serve a second cull with cullLights left off. The lamp is still in the scene,
    // so empty offsets show that the flag decides, not a lack of lights.
    CullResults withoutLights;
    lists.Attach(withoutLights);
    CullScene(CullAllLayers(), TheCamera(), withoutLights, nullptr);
    EXPECT_TRUE(withoutLights.objectLightOffsets.empty()) << "a cull without lights ranks none";
}
