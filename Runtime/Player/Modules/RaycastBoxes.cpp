#include "Runtime/Player/Modules/RaycastBoxes.h"

#include <algorithm>

#include "Runtime/Meshes/Geometry/Intersection.h"

bool AabbIntersectsAnyBox(const MinMaxAABB& box, const AABB* boxes, size_t count)
{
    MinMaxAABB ordered;
    ordered.Encapsulate(box.m_Min);
    ordered.Encapsulate(box.m_Max);
    return std::any_of(boxes, boxes + count,
                       [&](const AABB& other) { return IntersectMinMaxAABB(ordered, MinMaxAABB::FromAABB(other)); });
}

MinMaxAABB BoundsOfBoxPairs(const PaddedPointPair* pairs, size_t count)
{
    MinMaxAABB bounds;
    for (size_t i = 0; i < count; ++i)
    {
        bounds.Encapsulate(pairs[i].first);
        bounds.Encapsulate(pairs[i].second);
    }
    return bounds;
}
