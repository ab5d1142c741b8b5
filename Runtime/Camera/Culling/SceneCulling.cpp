/*
 * Reduces a range of scene nodes to the indices that survive the layer and LOD masks, the culling
 * planes, occlusion and the per-layer distances. Small predicates judge one node or box; range
 * functions start a list and list functions shrink it in place, so the steps can be chained.
 * CullSceneNodeBatch is the full chain: list by list when it has an occlusion buffer, otherwise in
 * one pass with four boxes per plane test. The parameters hold the planes both plain and packed,
 * and SetCullingPlanes has to fill the two before culling starts.
 */
#include "Runtime/Camera/Culling/SceneCulling.h"

#include <algorithm>
#include <bit>
#include <cmath>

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
    // For first 1, end 4 and room for 2, the range is too long by one and the end becomes 3. A
    // negative capacity counts as 0, which leaves an empty range.
    if (end - first <= out.capacity)
        return end;
    KV_LOG_ERROR("Culling range exceeds its visible list");
    return first + std::max(out.capacity, 0);
}

// The write position never passes the read position, so compacting in place cannot overwrite an
// index that is still to be read.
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

// Four lanes; the compiler maps them onto the target's vector unit.
typedef float Float4 __attribute__((vector_size(16)));
// Comparing two Float4 values gives an Int4 whose lanes are -1 where the comparison holds and 0
// elsewhere, so results can be combined with a bitwise or.
typedef int Int4 __attribute__((vector_size(16)));

// Has to equal the number of lanes in Float4, since the loops below use it to index the lanes.
constexpr int32_t kBoxesPerPlaneTest = 4;

// The culling planes with each value in every lane, for testing four boxes at a time.
struct LanePlanes
{
    // ax, ay and az are the absolute values of the normal's parts. They turn a box's extents into
    // its reach along the normal, whichever way the normal points.
    struct Plane4
    {
        Float4 nx, ny, nz, ax, ay, az, d;
    };

    // Reads the plain planes, not the packed ones. Entries from count onwards stay uninitialised,
    // so loops must stop at count.
    explicit LanePlanes(const SceneCullingParameters& parameters) : count(parameters.cullingPlaneCount)
    {
        for (int32_t i = 0; i < count; ++i)
        {
            const Vector3f& n = parameters.cullingPlanes[i].normal;
            Plane4& plane = planes[i];
            // Adding a scalar to a zero vector copies the scalar into all four lanes.
            plane.nx = Float4{} + n.x;
            plane.ny = Float4{} + n.y;
            plane.nz = Float4{} + n.z;
            plane.ax = Float4{} + std::fabs(n.x);
            plane.ay = Float4{} + std::fabs(n.y);
            plane.az = Float4{} + std::fabs(n.z);
            plane.d = Float4{} + parameters.cullingPlanes[i].distance;
        }
    }

    int32_t count;
    Plane4 planes[SceneCullingParameters::kMaxCullingPlanes];
};

// Bit k set when box k of the four passes the culling planes: PassesCullingPlanes with the boxes
// in the lanes instead of the planes (whose packed form repeats the last plane up to a multiple of
// four, which changes no answer), each plane's sums taken in the same order, so every answer is
// the same while each plane is read once for four boxes.
uint32_t PassingPlanesMask(const LanePlanes& lanePlanes, const AABB* boxes)
{
    // Turns four boxes into one vector per coordinate. All four boxes are read, so the caller must
    // have that many left.
    Float4 cx, cy, cz, ex, ey, ez;
    for (int32_t k = 0; k < kBoxesPerPlaneTest; ++k)
    {
        cx[k] = boxes[k].m_Center.x;
        cy[k] = boxes[k].m_Center.y;
        cz[k] = boxes[k].m_Center.z;
        ex[k] = boxes[k].m_Extent.x;
        ey[k] = boxes[k].m_Extent.y;
        ez[k] = boxes[k].m_Extent.z;
    }
    Int4 behind{};
    for (int32_t i = 0; i < lanePlanes.count; ++i)
    {
        const LanePlanes::Plane4& p = lanePlanes.planes[i];
        // Signed distance from the plane to the box corner furthest along its normal. With normal
        // -x and distance 10, a box centred at x = 10.5 with extent 0.5 gives 10 - 10.5 + 0.5 = 0
        // and stays; centred at 11 it gives -0.5 and goes. Regrouping the sums could round
        // differently from the one-box test.
        const Float4 reach = p.d + (p.nx * cx + p.ny * cy + p.nz * cz) + (p.ax * ex + p.ay * ey + p.az * ez);
        // One plane is enough to reject a box, and a later plane cannot clear the lane again.
        behind |= reach < Float4{};
    }
    // If only box 1 is behind a plane, the mask is binary 1101. With no planes all four bits are
    // set.
    uint32_t passing = 0;
    for (int32_t k = 0; k < kBoxesPerPlaneTest; ++k)
        passing |= behind[k] == 0 ? 1u << k : 0u;
    return passing;
}

// The tests behind IsNodeVisibleByMask and IsWithinLayerCullDistance, inlined into the batch loop,
// which calls them for every node that passes the planes.
inline bool VisibleByMask(const SceneNode& node, const SceneCullingParameters& parameters)
{
    // Masking the layer with 31 keeps the shift within the 32 bits of the culling mask.
    if ((parameters.cullingMask & (1u << (uint32_t(node.layer) & 31u))) == 0 || node.renderer == nullptr ||
        node.pendingRemoval)
        return false;
    // A node without a LOD mask is not tied to a LOD group, so its set and group indices are not
    // looked at and may hold anything.
    if (node.lodMask == 0)
        return true;
    // Both indices are checked before they are used to read the arrays, so a stale or foreign
    // index hides the node.
    if (node.lodSetIndex >= parameters.lodSetCount)
        return false;
    const CullingLODSet& set = parameters.lodSets[node.lodSetIndex];
    if (node.lodGroupIndex >= set.groupCount)
        return false;
    return (set.activeMasks[node.lodGroupIndex] & node.lodMask) != 0;
}

inline bool WithinLayerCullDistance(const SceneNode& node, const AABB& bounds, const SceneCullingParameters& parameters)
{
    const float distance = parameters.layerFarCullDistances[uint32_t(node.layer) & 31u];
    switch (parameters.layerCullMode)
    {
        case kLayerCullSpherical:
            // Squares are compared, which avoids a square root. A distance of 0 means no limit in
            // this mode only.
            return distance == 0.0f || SqrMagnitude(bounds.m_Center - parameters.position) <= distance * distance;
        case kLayerCullPlanar:
        {
            // The layer's distance becomes the plane's own distance, so 0 is a plane through the
            // origin here. The box extents count, unlike in the spherical mode.
            const Plane plane{parameters.layerCullPlaneNormal, distance};
            return IntersectAABBPlaneBounds(bounds, &plane, 1);
        }
        default:
            return true;
    }
}

bool PassesMaskAndLayerDistance(const SceneCullingParameters& parameters, const SceneNode& node, const AABB& box)
{
    return VisibleByMask(node, parameters) && WithinLayerCullDistance(node, box, parameters);
}
} // namespace

void SceneCullingParameters::SetCullingPlanes(const Plane* planes, int count)
{
    cullingPlaneCount = std::clamp(count, 0, kMaxCullingPlanes);
    std::copy(planes, planes + cullingPlaneCount, cullingPlanes);
    // Packed from the stored copy, so both forms describe the same planes. They must change
    // together, because CullSceneNodeBatch reads the plain form for groups of four and the packed
    // form for the rest. Ten planes pack to a count of 12.
    packedCullingPlaneCount = TransposePlanes(cullingPlanes, cullingPlaneCount, packedCullingPlanes);
}

bool IsNodeVisibleByMask(const SceneNode& node, const SceneCullingParameters& parameters)
{
    return VisibleByMask(node, parameters);
}

void CullNodeRangeByMask(const SceneCullingParameters& parameters, const SceneNode* nodes, int32_t first,
                         int32_t end, IndexList& out)
{
    const int32_t last = RangeEndWithinCapacity(first, end, out);
    // The list is started afresh, and what it held before is lost. The indices written are
    // positions in the whole node array, not offsets from first.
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
    // Without a module, a buffer or a surviving index, the result of the planes stands.
    if (IOcclusionCulling* occlusionModule = GetIOcclusionCulling(); occlusionModule != nullptr && occlusion != nullptr && list.count > 0)
    {
        // The module reads the boxes as a flat float array, six values per box. Padding or a new
        // member in AABB would shift each later box, and this check stops the build instead.
        static_assert(sizeof(AABB) == 6 * sizeof(float));
        occlusionModule->CullBoxes(reinterpret_cast<const float*>(bounds), occlusion, list);
    }
}

bool IsWithinLayerCullDistance(const SceneNode& node, const AABB& bounds, const SceneCullingParameters& parameters)
{
    return WithinLayerCullDistance(node, bounds, parameters);
}

void CullListByLayerDistance(const SceneCullingParameters& parameters, const SceneNode* nodes, const AABB* bounds,
                             IndexList& list)
{
    // Any other mode would keep each entry anyway, so the walk over the list is skipped.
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

// Looks at bounds alone: layer, renderer, LOD and distance are not tested here, so a caller that
// needs them has to filter the list afterwards.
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
    if (occlusion != nullptr)
    {
        // The occlusion module tests a whole list at once.
        CullNodeRangeByMask(parameters, nodes, first, end, out);
        CullListByOcclusion(bounds, occlusion, out, parameters);
        CullListByLayerDistance(parameters, nodes, bounds, out);
    }
    else
    {
        // The same tests in one pass, the planes four boxes at a time: each node and box is read
        // once and only the survivors are written, in node order.
        const int32_t last = RangeEndWithinCapacity(first, end, out);
        out.count = 0;
        const LanePlanes lanePlanes(parameters);
        int32_t index = first;
        // Groups start at first, whatever its alignment, and a group is taken only if it fits
        // before last. Nine nodes from 0 make the groups 0 to 3 and 4 to 7 and leave node 8 to the
        // loop below. Clearing the lowest set bit each time visits the survivors in rising order.
        for (; index + kBoxesPerPlaneTest <= last; index += kBoxesPerPlaneTest)
            for (uint32_t passing = PassingPlanesMask(lanePlanes, bounds + index); passing != 0; passing &= passing - 1)
            {
                const int32_t node = index + std::countr_zero(passing);
                if (PassesMaskAndLayerDistance(parameters, nodes[node], bounds[node]))
                    out.indices[out.count++] = node;
            }
        for (; index < last; ++index)
            if (PassesCullingPlanes(parameters, bounds[index]) &&
                PassesMaskAndLayerDistance(parameters, nodes[index], bounds[index]))
                out.indices[out.count++] = index;
    }
    // Runs last on both paths, even with an empty list, and edits the list in place.
    if (parameters.customCull != nullptr)
        parameters.customCull(nodes, bounds, out, parameters.customCullUserData);
}
