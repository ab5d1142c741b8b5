#include "Runtime/Player/Modules/RaycastBoxes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Boxes that touch on a face count as intersecting.
bool Intersects(const AABB& a, const AABB& b)
{
    for (int axis = 0; axis < 3; ++axis)
        if (std::fabs(a.m_Center[axis] - b.m_Center[axis]) > a.m_Extent[axis] + b.m_Extent[axis])
            return false;
    return true;
}

void Encapsulate(MinMaxAABB& bounds, const Vector3f& point)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        bounds.m_Min[axis] = std::min(bounds.m_Min[axis], point[axis]);
        bounds.m_Max[axis] = std::max(bounds.m_Max[axis], point[axis]);
    }
}
} // namespace

bool AabbIntersectsAnyBox(const MinMaxAABB& box, const AABB* boxes, size_t count)
{
    const Vector3f halfSize = (box.m_Max - box.m_Min) * 0.5f;
    const AABB centred{(box.m_Max + box.m_Min) * 0.5f,
                       Vector3f(std::fabs(halfSize.x), std::fabs(halfSize.y), std::fabs(halfSize.z))};
    return std::any_of(boxes, boxes + count, [&](const AABB& other) { return Intersects(centred, other); });
}

MinMaxAABB BoundsOfBoxPairs(const PaddedPointPair* pairs, size_t count)
{
    const float infinity = std::numeric_limits<float>::infinity();
    MinMaxAABB bounds{Vector3f(infinity, infinity, infinity), Vector3f(-infinity, -infinity, -infinity)};
    for (size_t i = 0; i < count; ++i)
    {
        Encapsulate(bounds, pairs[i].first);
        Encapsulate(bounds, pairs[i].second);
    }
    return bounds;
}
