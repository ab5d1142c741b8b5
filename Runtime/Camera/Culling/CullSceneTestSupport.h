#pragma once
// What the cull tests and benchmarks share: stand-in renderers, a random scene split over the
// five renderer lists, and the brute-force oracle of which nodes a cull keeps.
#include <array>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Meshes/Geometry/Intersection.h"

// A renderer whose placement is whatever the test sets; counts its refreshes.
class CullTestRenderer : public BaseRenderer
{
public:
    explicit CullTestRenderer(uint8_t type = 1, int32_t layer = 0) : BaseRenderer(type), m_Layer(layer) {}
    void Render(int32_t, const ChannelAssignments&) override {}
    int32_t GetLayer() const override { return m_Layer; }
    int32_t GetMaterialCount() const override { return 0; }
    int32_t GetMaterialID(int32_t) const override { return 0; }
    void UpdateTransformInfo() override
    {
        m_TransformInfo = placement;
        ++refreshCount;
    }

    TransformInfo placement;
    int32_t refreshCount = 0;

private:
    int32_t m_Layer;
};

// Nodes, bounds and renderers of the five lists, sized as given.
struct CullTestScene
{
    std::array<std::vector<SceneNode>, kRendererListCount> nodes;
    std::array<std::vector<AABB>, kRendererListCount> bounds;
    std::vector<std::unique_ptr<CullTestRenderer>> renderers;

    // Random boxes in a cube of 100 and random layers; about 5 % of the nodes wait for removal
    // and 1 % have no renderer.
    static CullTestScene MakeRandom(const std::array<int32_t, kRendererListCount>& counts, uint32_t seed)
    {
        CullTestScene scene;
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> position(-50.0f, 50.0f);
        std::uniform_real_distribution<float> extent(0.1f, 3.0f);
        std::uniform_int_distribution<int32_t> layer(0, 31);
        std::uniform_int_distribution<int32_t> percent(0, 99);
        for (int32_t list = 0; list < kRendererListCount; ++list)
            for (int32_t i = 0; i < counts[size_t(list)]; ++i)
            {
                SceneNode node;
                node.layer = layer(random);
                const int32_t roll = percent(random);
                if (roll != 0)
                {
                    scene.renderers.push_back(std::make_unique<CullTestRenderer>(uint8_t(1), node.layer));
                    node.renderer = scene.renderers.back().get();
                }
                node.pendingRemoval = roll >= 95;
                scene.nodes[size_t(list)].push_back(node);
                const float e = extent(random);
                scene.bounds[size_t(list)].push_back(
                    AABB{Vector3f(position(random), position(random), position(random)), Vector3f(e, e, e)});
            }
        return scene;
    }

    // nodeCount nodes: a fifth in each list but list 1, which takes the rest.
    static CullTestScene MakeRandomSplit(int64_t nodeCount, uint32_t seed)
    {
        const int32_t fifth = int32_t(nodeCount / 5);
        return MakeRandom({fifth, int32_t(nodeCount) - 4 * fifth, fifth, fifth, fifth}, seed);
    }

    // Hands the lists to the results and gives them their visible lists.
    void Attach(CullResults& results) const
    {
        for (int32_t list = 0; list < kRendererListCount; ++list)
            results.rendererLists[list] = RendererList{nodes[size_t(list)].data(), bounds[size_t(list)].data(),
                                                       int32_t(nodes[size_t(list)].size())};
        results.AllocateVisibleLists();
    }
};

// Keeps the even node indices only.
inline void DropOddNodeIndices(const SceneNode*, const AABB*, IndexList& list, void*)
{
    int32_t kept = 0;
    for (int32_t i = 0; i < list.count; ++i)
        if (list.indices[i] % 2 == 0)
            list.indices[kept++] = list.indices[i];
    list.count = kept;
}

// Node by node, every rule of the cull without occlusion, the custom function applied as the
// even-index filter it is in these tests.
inline std::array<std::vector<int32_t>, kRendererListCount> OracleVisibleLists(const CullTestScene& scene,
                                                                               const SceneCullingParameters& p)
{
    std::array<std::vector<int32_t>, kRendererListCount> visible;
    for (int32_t list = 0; list < kRendererListCount; ++list)
        for (size_t i = 0; i < scene.nodes[size_t(list)].size(); ++i)
        {
            const SceneNode& node = scene.nodes[size_t(list)][i];
            const AABB& box = scene.bounds[size_t(list)][i];
            if ((p.cullingMask >> uint32_t(node.layer & 31)) % 2 == 0 || node.renderer == nullptr || node.pendingRemoval)
                continue;
            if (!IntersectAABBPlaneBounds(box, p.cullingPlanes, p.cullingPlaneCount))
                continue;
            const float distance = p.layerFarCullDistances[node.layer & 31];
            if (p.layerCullMode == kLayerCullSpherical && distance != 0.0f)
            {
                const Vector3f d = box.m_Center - p.position;
                if (d.x * d.x + d.y * d.y + d.z * d.z > distance * distance)
                    continue;
            }
            if (p.layerCullMode == kLayerCullPlanar)
            {
                const Plane plane{p.layerCullPlaneNormal, distance};
                if (!IntersectAABBPlaneBounds(box, &plane, 1))
                    continue;
            }
            if (p.customCull == &DropOddNodeIndices && i % 2 != 0)
                continue;
            visible[size_t(list)].push_back(int32_t(i));
        }
    return visible;
}

// All layers but 3 and 17, the box |x|, |y|, |z| <= 30, the given layer distances.
inline SceneCullingParameters MakeCullTestParameters(LayerCullMode mode, bool dropOdd)
{
    SceneCullingParameters parameters;
    parameters.cullingMask = ~((1u << 3) | (1u << 17));
    const Plane planes[6] = {{Vector3f::xAxis, 30.0f}, {-Vector3f::xAxis, 30.0f}, {Vector3f::yAxis, 30.0f},
                             {-Vector3f::yAxis, 30.0f}, {Vector3f::zAxis, 30.0f}, {-Vector3f::zAxis, 30.0f}};
    parameters.SetCullingPlanes(planes, 6);
    parameters.layerCullMode = mode;
    parameters.position = Vector3f(5.0f, 0.0f, 0.0f);
    parameters.layerCullPlaneNormal = -Vector3f::zAxis;
    for (int32_t layer = 0; layer < SceneCullingParameters::kLayerCount; ++layer)
        parameters.layerFarCullDistances[layer] = layer % 4 == 0 ? 0.0f : float(10 + layer);
    if (mode == kLayerCullPlanar)
        for (float& distance : parameters.layerFarCullDistances)
            distance = distance == 0.0f ? 1000.0f : distance;
    if (dropOdd)
        parameters.customCull = &DropOddNodeIndices;
    return parameters;
}

inline std::vector<int32_t> VisibleOf(const CullResults& results, int32_t list)
{
    const VisibleNodeList& visible = results.visibleLists[list];
    return std::vector<int32_t>(visible.indices, visible.indices + visible.count);
}
