#pragma once
// Frustum corners, convex polygon clipping and the clipped volumes shadow set-up builds from
// them. Frustum corners follow MinMaxAABB::GetVertices' order: 0 to 3 on the near (z = -1) face
// as (low x, low y), (high x, low y), (high x, high y), (low x, high y), then 4 to 7 on the far face.
//
// Frustum corners of a clip-to-world matrix, frustum slices and pyramids, convex polygon clipping,
// projected bounds of clipped polygons, and a frustum clipped by a box (capped at every cut) with
// each point's exit along the light. Polygons of more than 255 points and calls of more than 255
// polygons are refused with an error and write nothing (the engine counts both in a byte).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Meshes/Geometry/MinMaxAABB.h"
#include "Runtime/Meshes/Geometry/Plane.h"

// The most points a clipped polygon, and the most polygons a projected-bounds call, may have:
// the engine counts both in a byte.
constexpr size_t kMaxClipPolygonPoints = 255;
constexpr size_t kMaxClipPolygons = 255;

// The eight corners of the clip-space cube through clipToWorld (divided by w; a corner whose |w|
// is not above 1e-7 becomes the origin).
void GetFrustumPoints(const Matrix4x4f& clipToWorld, Vector3f (&out)[8]);
// The slice of a frustum between the fractions a and b of its depth.
void LerpFrustumPoints(const Vector3f (&corners)[8], Vector3f (&out)[8], float a, float b);
// The apex (m's translation) and the four corners of a pyramid's base at distance a along m's z
// axis, at half size a / b along its x and y axes.
void GetPyramidPoints(const Matrix4x4f& m, float a, float b, Vector3f (&out)[5]);

// Keeps the part of the polygon in front of the plane (a point is cut away below distance 0).
// outPoints must hold 2 x count points; every point made on the plane is also appended to
// extraPoints at extraCount, which grows (at most count points a call). Fewer than 3 points give
// false and count 0; more than kMaxClipPolygonPoints give false, write nothing and log an error.
bool ClipPolygonByPlane(size_t count, const Vector3f* points, const Plane& plane, size_t& outCount,
                        Vector3f* outPoints, size_t& extraCount, Vector3f* extraPoints);
// Clips each polygon (points one after another, polygonCounts points each) by the plane, projects
// what is left by m (divided by w; |w| not above 1e-7 gives the origin) and grows bounds by it;
// then bounds' x and y are kept within [-1, 1]. More than kMaxClipPolygons polygons give false,
// write nothing and log an error.
bool CalculateClippedProjectedBounds(const Vector3f* points, const uint8_t* polygonCounts, size_t polygonCount,
                                     const Plane& plane, const Matrix4x4f& m, MinMaxAABB& bounds);
// Clips the frustum's six faces by the box (closing every cut with a cap), then appends every
// remaining point to out, followed by where the ray from it against lightDirection leaves the
// box when it meets the box. Nothing when no face is left.
void ClipFrustumByBoxAndExtrude(const Vector3f (&corners)[8], const Vector3f& lightDirection, const MinMaxAABB& box,
                                std::vector<Vector3f>& out);
