#include "Runtime/Camera/Culling/SceneCulling.h"

#include <algorithm>

#include "Runtime/Camera/Occlusion/IOcclusionCulling.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Meshes/Geometry/Intersection.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"

namespace
{
// A range larger than the list's room is cut to the room rather than overrunning it.
int32_t RangeEndWithinCapacity(int32_t first, int32_t end, const IndexList& out)
{
    if (end - first <= out.capacity)
        return end;
    KV_LOG_ERROR("Culling range exceeds its visible list");
    return first + std::max(out.capacity, 0);
}

template <typename Keep>
void FilterList(IndexList& list, Keep keep)
{
    int32_t kept = 0;
    for (int32_t i = 0; i < list.count; ++i)
    {
        const int32_t index = list.indices[i];
        if (keep(index))
            list.indices[kept++] = index;
    }
    list.count = kept;
}

bool PassesCullingPlanes(const SceneCullingParameters& parameters, const AABB& box)
{
    return IntersectAABBPlanesSIMD(box, parameters.packedCullingPlanes, parameters.packedCullingPlaneCount);
}
} // namespace

void SceneCullingParameters::SetCullingPlanes(const Plane* planes, int count)
{
    cullingPlaneCount = std::clamp(count, 0, kMaxCullingPlanes);
    std::copy(planes, planes + cullingPlaneCount, cullingPlanes);
    packedCullingPlaneCount = TransposePlanes(cullingPlanes, cullingPlaneCount, packedCullingPlanes);
}

bool IsNodeVisibleByMask(const SceneNode& node, const SceneCullingParameters& parameters)
{
    if ((parameters.cullingMask & (1u << (uint32_t(node.layer) & 31u))) == 0 || node.renderer == nullptr ||
        node.pendingRemoval)
        return false;
    if (node.lodMask == 0)
        return true;
    if (node.lodSetIndex >= parameters.lodSetCount)
        return false;
    const CullingLODSet& set = parameters.lodSets[node.lodSetIndex];
    if (node.lodGroupIndex >= set.groupCount)
        return false;
    return (set.activeMasks[node.lodGroupIndex] & node.lodMask) != 0;
}

void CullNodeRangeByMask(const SceneCullingParameters& parameters, const SceneNode* nodes, int32_t first,
                         int32_t end, IndexList& out)
{
    const int32_t last = RangeEndWithinCapacity(first, end, out);
    out.count = 0;
    for (int32_t index = first; index < last; ++index)
        if (IsNodeVisibleByMask(nodes[index], parameters))
            out.indices[out.count++] = index;
}

void CullListByPlanes(const SceneCullingParameters& parameters, const AABB* bounds, IndexList& list)
{
    FilterList(list, [&](int32_t index) { return PassesCullingPlanes(parameters, bounds[index]); });
}

void CullListByOcclusion(const AABB* bounds, const OcclusionBuffer* occlusion, IndexList& list,
                         const SceneCullingParameters& parameters)
{
    CullListByPlanes(parameters, bounds, list);
    if (IOcclusionCulling* occlusionModule = GetIOcclusionCulling(); occlusionModule != nullptr && occlusion != nullptr && list.count > 0)
    {
        static_assert(sizeof(AABB) == 6 * sizeof(float));
        occlusionModule->CullBoxes(reinterpret_cast<const float*>(bounds), occlusion, list);
    }
}

bool IsWithinLayerCullDistance(const SceneNode& node, const AABB& bounds, const SceneCullingParameters& parameters)
{
    const float distance = parameters.layerFarCullDistances[uint32_t(node.layer) & 31u];
    switch (parameters.layerCullMode)
    {
        case kLayerCullSpherical:
            return distance == 0.0f || SqrMagnitude(bounds.m_Center - parameters.position) <= distance * distance;
        case kLayerCullPlanar:
        {
            const Plane plane{parameters.layerCullPlaneNormal, distance};
            return IntersectAABBPlaneBounds(bounds, &plane, 1);
        }
        default:
            return true;
    }
}

void CullListByLayerDistance(const SceneCullingParameters& parameters, const SceneNode* nodes, const AABB* bounds,
                             IndexList& list)
{
    if (parameters.layerCullMode != kLayerCullPlanar && parameters.layerCullMode != kLayerCullSpherical)
        return;
    FilterList(list, [&](int32_t index) { return IsWithinLayerCullDistance(nodes[index], bounds[index], parameters); });
}

void CullListByMaskAndDistance(const SceneCullingParameters& parameters, const SceneNode* nodes, const AABB* bounds,
                               IndexList& list)
{
    FilterList(list, [&](int32_t index) {
        return IsNodeVisibleByMask(nodes[index], parameters) &&
               IsWithinLayerCullDistance(nodes[index], bounds[index], parameters);
    });
}

void CullNodeRangeByShadowPlanes(const SceneCullingParameters& parameters, const AABB* bounds, int32_t first,
                                 int32_t end, IndexList& out)
{
    const int32_t last = RangeEndWithinCapacity(first, end, out);
    out.count = 0;
    for (int32_t index = first; index < last; ++index)
        if (PassesCullingPlanes(parameters, bounds[index]))
            out.indices[out.count++] = index;
}

void CullSceneNodeBatch(const SceneCullingParameters& parameters, const SceneNode* nodes, const AABB* bounds,
                        int32_t first, int32_t end, const OcclusionBuffer* occlusion, IndexList& out)
{
    CullNodeRangeByMask(parameters, nodes, first, end, out);
    if (occlusion != nullptr)
        CullListByOcclusion(bounds, occlusion, out, parameters);
    else
        CullListByPlanes(parameters, bounds, out);
    CullListByLayerDistance(parameters, nodes, bounds, out);
    if (parameters.customCull != nullptr)
        parameters.customCull(nodes, bounds, out, parameters.customCullUserData);
}
