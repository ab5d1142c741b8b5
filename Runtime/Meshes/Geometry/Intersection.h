#pragma once
// The overlap and hit tests of boxes, planes, spheres, rays and triangles that culling, shadows,
// physics and navigation call. Plane lists for the four-at-a-time tests are regrouped first by
// TransposePlanes: per group of four planes, four vectors holding the normals' x, y, z and the
// distance terms.
//
// The strict and inclusive box tests, box against sphere, box against planes (plain, masked, and
// four planes at a time over TransposePlanes' regrouped lanes through the compiler's vector types),
// sphere against planes, ray and segment against plane, the two-sided ray-triangle test, a sphere
// against a transformed box (unscaled, uniform, orthogonal and skewed axes) and
// DistanceOutsidePlanes. The benchmark (Benchmarks/GeometryBenchmarks.cpp) culls 10,000 boxes
// against six planes four at a time beside the plane-by-plane test.
#include <cstddef>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Ray.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Meshes/Geometry/MinMaxAABB.h"
#include "Runtime/Meshes/Geometry/Plane.h"
#include "Runtime/Meshes/Geometry/Sphere.h"

// Boxes whose faces only touch do not intersect.
bool IntersectAABBAABB(const AABB& a, const AABB& b);
// Boxes whose faces touch intersect.
bool IntersectAABBAABBInclusive(const AABB& a, const AABB& b);
// Boxes whose faces touch intersect.
bool IntersectMinMaxAABB(const MinMaxAABB& a, const MinMaxAABB& b);
// As IntersectMinMaxAABB; out becomes the common part.
bool IntersectionMinMaxAABB(const MinMaxAABB& a, const MinMaxAABB& b, MinMaxAABB& out);
bool IntersectAABBSphere(const AABB& box, const Sphere& sphere);

// False when the box lies wholly behind any of the planes; true for no planes.
bool IntersectAABBPlaneBounds(const AABB& box, const Plane* planes, int count);
bool IntersectAABBFrustum(const AABB& box, const Plane (&planes)[6]);
// The same over the planes whose bit is set in mask (bit k for plane k).
bool IntersectAABBPlanesMasked(const AABB& box, const Plane* planes, unsigned mask);
// The same over regrouped planes, four at a time; paddedCount is TransposePlanes' result.
bool IntersectAABBPlanesSIMD(const AABB& box, const Vector4f* regroupedPlanes, int paddedCount);
// The sphere packed as (x, y, z, radius); false when it lies wholly behind any plane.
bool IntersectSpherePlanesSIMD(const Vector4f& sphere, const Vector4f* regroupedPlanes, int paddedCount);

// Regroups count planes into out (paddedCount vectors, the count rounded up to a multiple of 4);
// a short last group repeats the last plane. Returns the padded count.
int TransposePlanes(const Plane* planes, int count, Vector4f* out);
// How far point lies outside the planes: minus the negative signed distance nearest zero; 0 when
// none is negative.
float DistanceOutsidePlanes(const Vector3f& point, const Plane* planes, int count);

// t is written whenever the ray is not parallel to the plane; the hit needs t > 0.
bool IntersectRayPlane(const Ray& ray, const Plane& plane, float& outT);
bool IntersectSegmentPlane(const Vector3f& p1, const Vector3f& p2, const Plane& plane, Vector3f& outPoint);
// Two-sided: a triangle is hit from either side.
bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c, float& outT);
bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c);

// Whether a sphere meets a box given in the local space of m. scaleKind is ClassifyScale's answer
// for m: 0 unscaled, 1 uniform, 2 non-uniform (skewed axes are tested on the box's face normals).
bool IntersectTransformedAABBSphere(const AABB& localBox, const Matrix4x4f& m, int scaleKind, const Sphere& sphere);
