#pragma once
// Building and transforming bounding boxes, bounding spheres of frustum corners, and the small
// point helpers that culling and shadow set-up share. Free functions on plain values, no
// allocation.
//
// Nearest points and squared distances, box transforms (by matrix, by position and rotation,
// inverse, and the eight-corner TransformAABBSlow they are checked by), containment, bounding
// spheres of frustum corners and circumspheres (computed in double; four coplanar points give NaN),
// triangle area and the nearest point of a 2D segment.
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Meshes/Geometry/MinMaxAABB.h"

// The point of the box nearest to point and its squared distance; a point inside is its own
// nearest point at distance 0.
void CalculateClosestPoint(const Vector3f& point, const AABB& box, Vector3f& outPoint, float& outSqrDistance);
// The squared distance from point to the box (0 inside). Inline: level choices call it per node.
inline float CalculateSqrDistance(const Vector3f& point, const AABB& box)
{
    float sqrDistance = 0.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
        // Without a branch: adding the zero of an axis inside changes nothing.
        float outside = Abs(point[axis] - box.m_Center[axis]) - box.m_Extent[axis];
        outside = outside > 0.0f ? outside : 0.0f;
        sqrDistance += outside * outside;
    }
    return sqrDistance;
}

// The box around the box transformed by m (affine): the centre transformed, the extent by the
// absolute 3x3 part.
void TransformAABB(const AABB& box, const Matrix4x4f& m, AABB& out);
void TransformAABBPositionRotation(const AABB& box, const Vector3f& position, const Quaternionf& rotation, AABB& out);
// Into the space of a position and rotation: the conjugate rotation of (centre - position).
void InverseTransformAABB(const AABB& box, const Vector3f& position, const Quaternionf& rotation, AABB& out);
// The same as TransformAABB through the eight transformed corners; the reference it is checked by.
void TransformAABBSlow(const AABB& box, const Matrix4x4f& m, AABB& out);
void TransformAABBByCorners(const MinMaxAABB& box, const Matrix4x4f& m, MinMaxAABB& out);
// Whether inner lies within outer on every axis (touching faces count).
bool IsContainedInAABB(const AABB& inner, const AABB& outer);

// The sphere around eight frustum corners from corners 0, 3, 5 and 7: the sphere on the 5-7
// diagonal when 0 and 3 lie in it, else the one on the 0-3 diagonal when 5 and 7 do, else the
// circumsphere of the four.
void CalculateBoundingSphere(const Vector3f (&points)[8], Vector3f& outCenter, float& outRadius);
// The sphere through four points; four coplanar points have none and give NaN centre and radius.
void CalculateCircumsphere(const Vector3f (&points)[4], Vector3f& outCenter, float& outRadius);

float TriangleArea(const Vector3f& a, const Vector3f& b, const Vector3f& c);
// The point of segment a-b nearest to p.
Vector2f ClosestPointOnSegment2D(const Vector2f& p, const Vector2f& a, const Vector2f& b);
