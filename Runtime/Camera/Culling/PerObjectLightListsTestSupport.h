/*
 * Builds a scene by hand, without a cull, and checks light lists against a plain double loop.
 * LitTestScene owns the renderers and light data and hands out the same node array and light
 * groups that the builder takes. OracleLightListsOf reads that scene to work out the expected
 * pairs, and DescribeOracleMismatch compares them with the built ones. The oracle models neither
 * probe lighting nor the deferred paths, so it fits calls on the forward path whose nodes are not
 * probe-lit. The fence must be done before the comparison, because the builder writes flags into
 * the scene's nodes.
 */
#pragma once
// A small lit scene for the per-object light lists: nodes placed at random, lights in the visible
// lights' group order, and a brute-force oracle that follows the ranking rules one node at a time.
#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <cmath>
#include <vector>

#include "Runtime/Camera/Culling/CullSceneTestSupport.h"
#include "Runtime/Camera/Culling/PerObjectLightLists.h"
#include "Runtime/Camera/DeviceMatrices.h"
#include "Runtime/Camera/Shadows/SharedLightData.h"
#include "Runtime/Core/Memory/MemoryManager.h"

// AddSixTestLights names these fields in designated initialisers, which must follow the order of
// declaration, so moving a field here can stop it compiling.
struct LitTestLight
{
    int32_t type = kLightDirectional;
    float intensity = 1.0f;
    int32_t shadows = 0;
    int32_t renderMode = 0;
    Vector3f position = Vector3f::zero;
    float range = 10.0f;
    bool bakedOnly = false;
    uint32_t cullingMask = ~0u;
};

class LitTestScene
{
public:
    LitTestScene() = default;
    // Not copyable, since a second scene would release the same light data again.
    LitTestScene(const LitTestScene&) = delete;
    LitTestScene& operator=(const LitTestScene&) = delete;
    ~LitTestScene()
    {
        // Gives up the reference each light has held since AddLight created its data.
        for (ActiveLight& light : lights)
            light.light->ReleaseReference();
    }

    // Lights go in group order: directional, then the first local group, then the second.
    void AddLight(const LitTestLight& settings, int32_t group)
    {
        SharedLightData* data = KV_NEW(SharedLightData, kMemRenderer);
        data->m_Type = settings.type;
        data->m_Intensity = settings.intensity;
        data->m_Shadows.m_Type = settings.shadows;
        data->m_RenderMode = settings.renderMode;
        data->m_Range = settings.range;
        // A cotangent of 1 is a half angle of 45 degrees.
        data->m_SpotCotangent = 1.0f;
        data->m_LocalToWorld.SetTranslate(settings.position);
        // The exact inverse of the matrix above, as the light is only moved and never turned. Both
        // must change together if a test light is ever given a rotation.
        data->m_WorldToLocal.SetTranslate(-settings.position);
        ActiveLight& active = *lights.emplace_back();
        active.light = data;
        active.cullingMask = settings.cullingMask;
        active.brightness = LightBrightness(*data);
        active.renderMode = settings.renderMode;
        active.isBakedOnly = settings.bakedOnly;
        // Lights are appended whatever their group, and only these counts say where one group
        // ends. Adding a group 0 light after a group 1 light would therefore shift the borders and
        // put lights in the wrong group. The group must be 0, 1 or 2.
        ++groupCounts[group];
    }

    // Boxes within 40 of the origin on random layers; a third of them scaled by 2, a fifth lightmapped.
    void AddRandomNodes(int32_t count, uint32_t seed)
    {
        // A fixed seed repeats the same scene, so a failing node number can be looked up again in
        // another run with the same library.
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> position(-40.0f, 40.0f);
        std::uniform_real_distribution<float> extent(0.2f, 3.0f);
        std::uniform_int_distribution<int32_t> layer(0, 31);
        for (int32_t i = 0; i < count; ++i)
        {
            const Vector3f p(position(random), position(random), position(random));
            const float e = extent(random);
            CullTestRenderer& renderer = AddNode(p, e, i % 3 == 0 ? 2.0f : 1.0f, layer(random));
            // Nodes 1, 6, 11 and so on, with lightmap indices 0 to 3. Node 6 is also scaled, since
            // it divides by 3, so the two traits occur together as well as apart.
            if (i % 5 == 1)
                renderer.SetLightmapIndex(i % 4, 0);
        }
    }

    CullTestRenderer& AddNode(const Vector3f& position, float extent, float scale = 1.0f, int32_t layer = 0)
    {
        // Held by pointer, so the renderer stays put when the vector grows, and both the node's
        // raw pointer and the returned reference remain valid.
        renderers.push_back(std::make_unique<CullTestRenderer>(uint8_t(1), layer));
        VisibleRenderNode& node = *nodes.emplace_back();
        node.renderer = renderers.back().get();
        node.transformInfo.worldMatrix.SetScale(Vector3f(scale, scale, scale));
        // Elements 12 to 14 are the translation. Writing them directly leaves the scale set above
        // in place.
        node.transformInfo.worldMatrix.m_Data[12] = position.x;
        node.transformInfo.worldMatrix.m_Data[13] = position.y;
        node.transformInfo.worldMatrix.m_Data[14] = position.z;
        node.transformInfo.localAABB = AABB{Vector3f::zero, Vector3f(extent, extent, extent)};
        // Exact because the scale is uniform and nothing is turned: extent 1.5 at scale 2 gives a
        // world extent of 3.
        const float worldExtent = extent * scale;
        node.transformInfo.worldAABB = AABB{position, Vector3f(worldExtent, worldExtent, worldExtent)};
        node.transformInfo.transformType = scale == 1.0f ? 0 : 1;
        return *renderers.back();
    }

    // Points into the lights array, so the result is stale once another light is added.
    VisibleLightGroups Groups() const { return {lights.data(), groupCounts[0], groupCounts[1], groupCounts[2]}; }

    std::vector<std::unique_ptr<CullTestRenderer>> renderers;
    dynamic_array<VisibleRenderNode> nodes{kMemTempJobAlloc};
    dynamic_array<ActiveLight> lights{kMemTempJobAlloc};
    int32_t groupCounts[3] = {};
};

struct OracleLightLists
{
    std::vector<std::vector<LightImportancePair>> perNode;
    std::vector<bool> litBySecondGroup;
};

// Every light tested against every node as the ranking rules say, on the forward path.
inline OracleLightLists OracleLightListsOf(const LitTestScene& scene)
{
    OracleLightLists oracle;
    const int32_t directional = scene.groupCounts[0];
    // Index of the first light in the second group. Counts 2, 2 and 2 give 4, so lights 4 and 5
    // set the flag.
    const int32_t secondGroup = directional + scene.groupCounts[1];
    for (const VisibleRenderNode& node : scene.nodes)
    {
        const TransformInfo& t = node.transformInfo;
        std::vector<LightImportancePair> pairs;
        bool second = false;
        const bool lightmapped = node.renderer->GetLightmapIndex(0) <= 0xFFFD;
        for (int32_t i = 0; i < int32_t(scene.lights.size()); ++i)
        {
            const ActiveLight& active = scene.lights[size_t(i)];
            const SharedLightData& light = *active.light;
            if ((active.cullingMask >> (node.renderer->GetLayer() & 31) & 1) == 0 || (active.isBakedOnly && lightmapped))
                continue;
            const Vector3f position = light.m_LocalToWorld.GetPosition();
            float factor = 1.0f;
            if (i < directional)
                factor = light.m_Shadows.m_Type != 0 ? 16.0f : 1.0f;
            else
            {
                const Vector3f d = t.worldAABB.m_Center - position;
                // The attenuation is written out here instead of calling the builder's helper, so
                // an error in that helper would show. Range 20 at distance 4 gives 1 / (1 + 25 *
                // 16 / 400) = 0.5.
                factor = 1.0f / (1.0f + 25.0f * (d.x * d.x + d.y * d.y + d.z * d.z) / (light.m_Range * light.m_Range));
                const Sphere sphere{position, light.m_Range};
                const AABB lightBox{position, Vector3f(light.m_Range, light.m_Range, light.m_Range)};
                if (light.m_Type == kLightSpot)
                {
                    Matrix4x4f projection;
                    projection.SetPerspectiveCotan(light.m_SpotCotangent, std::max(light.m_Range * 0.00001f, 0.0001f),
                                                   light.m_Range);
                    Matrix4x4f flip;
                    flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
                    Plane planes[kFrustumPlaneCount];
                    // Must be the same product as the builder's, with the node's matrix last, so
                    // that the planes suit the local box.
                    ExtractProjectionPlanes(projection * flip * light.m_WorldToLocal * t.worldMatrix, planes);
                    if (!IntersectAABBAABB(lightBox, t.worldAABB) || !IntersectAABBFrustum(t.localAABB, planes))
                        continue;
                }
                else if (!IntersectAABBSphere(t.worldAABB, sphere) ||
                         !IntersectTransformedAABBSphere(t.localAABB, t.worldMatrix, t.transformType & 3, sphere))
                    continue;
            }
            const float bias = active.renderMode == 1 ? 1000.0f : active.renderMode == 2 ? -1000.0f : 0.0f;
            // The bias is added after the factor, so the 1000 of mode 1 counts in full at any
            // distance.
            pairs.push_back({i, active.brightness * factor + bias});
            second |= i >= secondGroup;
        }
        std::sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.importance > b.importance; });
        oracle.perNode.push_back(pairs);
        oracle.litBySecondGroup.push_back(second);
    }
    return oracle;
}

// Two directional lights (one shadowed), then a spot and a point in each local group; render
// modes 0, 1 and 2 among them, one light for the lower half of the layers and one baked only.
inline void AddSixTestLights(LitTestScene& scene)
{
    // The mask covers layers 0 to 15, while random nodes use 0 to 31, so this light has nodes to
    // skip and nodes to light.
    scene.AddLight({.type = kLightDirectional, .intensity = 0.7f, .renderMode = 0, .cullingMask = 0xFFFFu}, 0);
    scene.AddLight({.type = kLightDirectional, .intensity = 0.4f, .shadows = 1, .renderMode = 1}, 0);
    scene.AddLight({.type = kLightSpot, .intensity = 3.0f, .renderMode = 0, .position = {0, 0, -30}, .range = 50}, 1);
    scene.AddLight({.type = kLightPoint, .intensity = 2.0f, .renderMode = 2, .position = {15, 5, 0}, .range = 20}, 1);
    // First light of the second group. The ones before it are counted in groups 0 and 1, so a node
    // reached by them alone must keep its flag false.
    scene.AddLight({.type = kLightSpot, .intensity = 1.5f, .renderMode = 1, .position = {10, 0, -20}, .range = 35}, 2);
    scene.AddLight(
        {.type = kLightPoint, .intensity = 5.0f, .renderMode = 0, .position = {-20, 0, 10}, .range = 25, .bakedOnly = true}, 2);
}

// Node k's pairs as written against the oracle (same lights, order, importances to 1e-5 relative,
// second-group flags, offsets ending at the total); empty when all agree, else the first difference.
inline std::string DescribeOracleMismatch(const LitTestScene& scene, const dynamic_array<LightImportancePair>& pairs,
                                          const dynamic_array<uint32_t>& offsets)
{
    const OracleLightLists oracle = OracleLightListsOf(scene);
    // The size is checked first, so back() is read only from a non-empty array, and the offsets[k
    // + 1] reads below stay inside it.
    if (offsets.size() != scene.nodes.size() + 1 || offsets.back() != pairs.size())
        return "offsets do not end at the pair count";
    for (size_t k = 0; k < scene.nodes.size(); ++k)
    {
        const std::vector<LightImportancePair>& expected = oracle.perNode[k];
        const std::string node = "node " + std::to_string(k) + ": ";
        // Compared before the pairs, so that the loop below has an expected entry for each built
        // one.
        if (offsets[k + 1] - offsets[k] != expected.size())
            return node + std::to_string(offsets[k + 1] - offsets[k]) + " lights, expected " + std::to_string(expected.size());
        for (size_t j = 0; j < expected.size(); ++j)
        {
            const LightImportancePair& got = pairs[offsets[k] + j];
            // The tolerance scales with the expected value: about 0.01 at 1000, 0.000005 at 0.5.
            // The order has to match exactly, and std::sort leaves ties in no set order, so a
            // scene needs lights whose importances differ on each node.
            if (got.lightIndex != expected[j].lightIndex ||
                std::abs(got.importance - expected[j].importance) > 1e-5f * std::abs(expected[j].importance))
                return node + "pair " + std::to_string(j) + " is light " + std::to_string(got.lightIndex) + " at " +
                       std::to_string(got.importance);
        }
        if (scene.nodes[k].litBySecondGroup != oracle.litBySecondGroup[k])
            return node + "second-group flag differs";
    }
    return {};
}
