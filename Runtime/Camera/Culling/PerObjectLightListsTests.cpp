/*
 * Checks the builder that gives each scene node its list of lights, partly against a reference
 * computation and partly against small scenes whose answer can be worked out by hand. A test fills
 * a scene with lights and nodes, runs the builder and waits on its fence, then reads a flat array
 * of light and importance pairs through per-node offsets. The later tests also create shaders and
 * materials, because on the deferred paths the answer depends on the passes that an object's
 * materials offer.
 */
#include "Runtime/Camera/Culling/PerObjectLightLists.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/Camera/Culling/PerObjectLightListsTestSupport.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLang/RuntimeShader.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
// Output of one build. The pairs of node k run from offsets[k] up to, but not including, offsets[k
// + 1], so offsets has one entry more than there are nodes. Both arrays stay empty when there is
// nothing to build.
struct BuiltLightLists
{
    JobFence fence;
    dynamic_array<LightImportancePair> pairs{kMemTempJobAlloc};
    dynamic_array<uint32_t> offsets = dynamic_array<uint32_t>(kMemTempJobAlloc);
};

void Build(LitTestScene& scene, BuiltLightLists& out, const LightListSettings& settings = {}, JobQueue* queue = nullptr)
{
    BuildPerObjectLightLists(out.fence, settings, scene.nodes, scene.Groups(), out.pairs, out.offsets, queue);
    // Jobs may still be filling the arrays until the fence is done, so they are read after this
    // wait.
    SyncFence(out.fence);
}

// The build must have produced offsets, and node must be below the node count, because
// offsets[node + 1] is read too. The order of the pairs is kept, and two equal neighbouring
// offsets give an empty vector.
std::vector<int32_t> LightsOfNode(const BuiltLightLists& built, size_t node)
{
    std::vector<int32_t> lights;
    for (uint32_t i = built.offsets[node]; i < built.offsets[node + 1]; ++i)
        lights.push_back(built.pairs[i].lightIndex);
    return lights;
}
} // namespace

TEST(PerObjectLightLists, InlineListsMatchTheOracle)
{
    LitTestScene scene;
    AddSixTestLights(scene);
    scene.AddRandomNodes(200, 114);
    BuiltLightLists built;
    Build(scene, built);
    EXPECT_EQ(DescribeOracleMismatch(scene, built.pairs, built.offsets), "");
    // Every local light reaches some nodes and misses others, so each test decides something.
    std::vector<int32_t> nodesReached(scene.lights.size(), 0);
    for (const LightImportancePair& pair : built.pairs)
        ++nodesReached[size_t(pair.lightIndex)];
    // Group 0 is skipped by starting at its count, as its lights are not the local ones meant
    // above.
    for (size_t i = size_t(scene.groupCounts[0]); i < scene.lights.size(); ++i)
    {
        EXPECT_GT(nodesReached[i], 0) << "light " << i;
        EXPECT_LT(nodesReached[i], int32_t(scene.nodes.size())) << "light " << i;
    }
}

TEST(PerObjectLightLists, ImportantLightsComeFirstAndUnimportantOnesLast)
{
    LitTestScene scene;
    AddSixTestLights(scene);
    scene.AddRandomNodes(200, 7);
    BuiltLightLists built;
    Build(scene, built);
    // Every brightness times its factor is below 1000, so the render mode's bias decides first.
    const auto rank = [&](const LightImportancePair& pair) {
        const int32_t mode = scene.lights[size_t(pair.lightIndex)].renderMode;
        // Mode 1 ranks first, mode 0 second and any other mode last, so modes 0, 2, 1 become ranks
        // 1, 2, 0.
        return mode == 1 ? 0 : mode == 0 ? 1 : 2;
    };
    int32_t nodesWithAllThreeModes = 0;
    for (size_t k = 0; k < scene.nodes.size(); ++k)
    {
        bool modes[3] = {};
        for (uint32_t i = built.offsets[k]; i < built.offsets[k + 1]; ++i)
        {
            modes[rank(built.pairs[i])] = true;
            // A node's first pair has no predecessor in its own list. Comparing it with pairs[i -
            // 1] would set it against the last light of an earlier node.
            if (i > built.offsets[k])
            {
                EXPECT_LE(rank(built.pairs[i - 1]), rank(built.pairs[i])) << "node " << k;
                EXPECT_GE(built.pairs[i - 1].importance, built.pairs[i].importance) << "node " << k;
            }
        }
        nodesWithAllThreeModes += modes[0] && modes[1] && modes[2];
    }
    // Lists holding a single mode would pass the order checks trivially, so at least one node must
    // see all three.
    EXPECT_GT(nodesWithAllThreeModes, 0);
}

TEST(PerObjectLightLists, BakedOnlyLightsLightOnlyObjectsWithoutBakedLighting)
{
    struct Case
    {
        const char* name;
        int32_t lightmapIndex;
        uint32_t probeUsage;
        int32_t renderingPath;
        bool kept;
    };
    // On path 1 either a lightmap index or probe usage is enough to drop the baked-only light. The
    // last row repeats the probe case on path 0, where the light stays.
    const Case cases[] = {
        {"unlightmapped, no probes", -1, 0, 1, true},
        {"lightmapped", 3, 0, 1, false},
        {"lit by probes", -1, 1, 1, false},
        {"lit by probes on the vertex-lit path", -1, 1, 0, true},
    };
    for (const Case& c : cases)
    {
        LitTestScene scene;
        scene.AddLight({.type = kLightDirectional, .intensity = 1.0f}, 0);
        // Twice as intense as light 0, so when it is kept it must also come first, giving {1, 0}.
        // When it is dropped, light 0 must remain alone.
        scene.AddLight({.type = kLightDirectional, .intensity = 2.0f, .bakedOnly = true}, 0);
        CullTestRenderer& renderer = scene.AddNode(Vector3f::zero, 1.0f);
        renderer.SetLightmapIndex(c.lightmapIndex, 0);
        renderer.m_LightProbeUsage = c.probeUsage;
        BuiltLightLists built;
        Build(scene, built, {.renderingPath = c.renderingPath, .probeLightingMode = 1});
        const std::vector<int32_t> expected = c.kept ? std::vector<int32_t>{1, 0} : std::vector<int32_t>{0};
        EXPECT_EQ(LightsOfNode(built, 0), expected) << c.name;
    }
}

TEST(PerObjectLightLists, LightsReachOnlyTheLayersInTheirMask)
{
    LitTestScene scene;
    scene.AddLight({.type = kLightDirectional, .cullingMask = 1u << 31}, 0);
    scene.AddNode(Vector3f::zero, 1.0f, 1.0f, 31);
    scene.AddNode(Vector3f::zero, 1.0f, 1.0f, 30);
    BuiltLightLists built;
    Build(scene, built);
    EXPECT_EQ(LightsOfNode(built, 0), std::vector<int32_t>{0});
    EXPECT_EQ(LightsOfNode(built, 1), std::vector<int32_t>{});
    // The offsets are 0, 1, 1: the second node adds nothing, and the last offset is the total
    // number of pairs.
    EXPECT_EQ(built.offsets[2], 1u);
}

TEST(PerObjectLightLists, NothingIsScheduledWithoutLightsOrNodes)
{
    // With a queue at hand the builder could schedule work, so the null fence group below is its
    // own decision.
    JobQueue queue(2, "Light List Test Queue", "Light List Worker");
    LitTestScene unlit;
    unlit.AddRandomNodes(50, 1);
    LitTestScene empty;
    AddSixTestLights(empty);
    for (LitTestScene* scene : {&unlit, &empty})
    {
        BuiltLightLists built;
        BuildPerObjectLightLists(built.fence, {}, scene->nodes, scene->Groups(), built.pairs, built.offsets, &queue);
        EXPECT_EQ(built.fence.group, nullptr);
        EXPECT_TRUE(built.pairs.empty());
        // Even the scene with 50 nodes gets no offsets, rather than 51 zeros, so a reader has to
        // check for an empty array before indexing by node.
        EXPECT_TRUE(built.offsets.empty());
    }
}

// Deferred paths.

namespace
{
void RegisterLightListTestClasses(ClassRegistry& registry)
{
    RegisterShaderClasses(registry);
}

// The programs are the same in each pass, so the passes built here differ in their LightMode tag
// alone.
std::string PassWithLightMode(const char* lightMode)
{
    return std::string("Pass { Tags { \"LightMode\" = \"") + lightMode +
           "\" } Program \"vp\" { SubProgram { \"code\" } } Program \"fp\" { SubProgram { \"\" } } }";
}

// A renderer whose material slots the test sets directly. The slot count follows the vector, and
// an ID of 0 is an empty slot. GetMaterialID checks no range, so index must be below the count.
class MaterialTestRenderer : public CullTestRenderer
{
public:
    int32_t GetMaterialCount() const override { return int32_t(materialIDs.size()); }
    int32_t GetMaterialID(int32_t index) const override { return materialIDs[size_t(index)]; }
    std::vector<int32_t> materialIDs;
};

class DeferredLightListTest : public ::testing::Test
{
protected:
    DeferredLightListTest()
    {
        // Property names and the shader language are set up before the first shader text is parsed
        // by MakeMaterial.
        InitializeFastPropertyNames();
        ShaderLang::InitializeShaderLang();
        const std::string prePass = PassWithLightMode("PrePassBase") + " " + PassWithLightMode("PrePassFinal");
        m_PrePass = MakeMaterial("Test/PrePass", prePass);
        // Same passes as m_PrePass, so the queue of 3000 is the one thing that makes this slot
        // count as transparent.
        m_PrePassGlass = MakeMaterial("Test/PrePassGlass", prePass, 3000);
        m_Forward = MakeMaterial("Test/Forward", PassWithLightMode("ForwardBase"));
        m_Deferred = MakeMaterial("Test/Deferred", PassWithLightMode("Deferred") + " " + PassWithLightMode("ForwardBase"));
    }
    ~DeferredLightListTest() override
    {
        // Teardown mirrors the constructor: the shaders and materials go first, while the systems
        // they were created under still exist.
        DestroyAllLiveObjects();
        ShaderLang::CleanupShaderLang();
        CleanupFastPropertyNames();
    }
    int32_t MakeMaterial(const char* name, const std::string& passes, int32_t customQueue = -1)
    {
        Shader* shader = CreateObject<Shader>(kMemShader);
        // EXPECT rather than ASSERT, because a gtest ASSERT returns without a value and this
        // function has to return an ID.
        EXPECT_TRUE(shader->SetText(std::string("Shader \"") + name + "\" { SubShader { " + passes + " } }")) << name;
        Material* material = CreateObject<Material>(kMemBaseObject);
        material->SetShader(shader);
        material->SetCustomRenderQueue(customQueue);
        return material->GetInstanceID();
    }
    // Follows material, shader and runtime shader without null checks, so the ID must name a live
    // material whose shader loaded.
    static const ShaderLang::RuntimeShader& RuntimeShaderOf(int32_t materialID)
    {
        return *PPtr<Material>(materialID).Dereference()->GetShader()->GetRuntimeShader();
    }

    // Members are constructed before the constructor body and destroyed after the destructor body,
    // so the environment spans the whole life of the objects made there.
    ObjectModelEnvironment m_Environment{&RegisterLightListTestClasses};
    int32_t m_PrePass = 0;
    int32_t m_PrePassGlass = 0;
    int32_t m_Forward = 0;
    int32_t m_Deferred = 0;
};
} // namespace

TEST_F(DeferredLightListTest, OnlyObjectsTheDeferredPassesCannotLightGetLights)
{
    ASSERT_GE(RuntimeShaderOf(m_PrePass).GetPathSubShaderIndex(ShaderLang::kPassTypeLightPrePass), 0);
    // Deferred shading passes are dropped when a shader loads, so no shader offers that path here.
    ASSERT_LT(RuntimeShaderOf(m_Deferred).GetPathSubShaderIndex(ShaderLang::kPassTypeDeferred), 0);
    struct Case
    {
        const char* name;
        int32_t renderingPath;
        std::vector<int32_t> materials;
        bool lit;
    };
    // The paths are 0 vertex lit, 1 forward, 2 light pre-pass and 3 deferred shading. One slot
    // that the deferred passes cannot draw is enough for the whole object to need its light list.
    const Case cases[] = {
        {"light pre-pass, every shader has a pre-pass sub-shader", 2, {m_PrePass, m_PrePass}, false},
        {"light pre-pass, one transparent slot", 2, {m_PrePass, m_PrePassGlass}, true},
        {"light pre-pass, a forward-only shader", 2, {m_PrePass, m_Forward}, true},
        {"light pre-pass, an empty slot drawn with the default material", 2, {m_PrePass, 0}, true},
        {"deferred shading, a shader whose deferred pass was dropped", 3, {m_Deferred}, true},
        {"deferred shading, a pre-pass shader", 3, {m_PrePass}, true},
        {"forward", 1, {m_PrePass}, true},
        {"vertex lit", 0, {m_PrePass}, true},
    };
    for (const Case& c : cases)
    {
        LitTestScene scene;
        AddSixTestLights(scene);
        auto renderer = std::make_unique<MaterialTestRenderer>();
        renderer->materialIDs = c.materials;
        scene.AddNode(Vector3f(5.0f, 0.0f, 0.0f), 2.0f);
        scene.nodes[0].renderer = renderer.get();
        // Set beforehand so that the last check also proves the build clears the flag on an object
        // that gets no lights.
        scene.nodes[0].litBySecondGroup = true;
        BuiltLightLists built;
        Build(scene, built, {.renderingPath = c.renderingPath});
        const OracleLightLists oracle = OracleLightListsOf(scene);
        // The oracle is not told the rendering path, so it lists what the node gets where it is
        // lit. Were that list empty, a count of 0 would not tell the two outcomes apart.
        ASSERT_FALSE(oracle.perNode[0].empty());
        // An unlit object still has its entry: the offsets are then 0, 0, not an empty array.
        ASSERT_EQ(built.offsets.size(), 2u) << c.name;
        EXPECT_EQ(built.offsets[1], c.lit ? oracle.perNode[0].size() : 0u) << c.name;
        EXPECT_EQ(scene.nodes[0].litBySecondGroup, c.lit && oracle.litBySecondGroup[0]) << c.name;
    }
}
