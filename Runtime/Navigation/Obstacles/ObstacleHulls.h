#pragma once
// The footprints of obstacle boxes and capsules in x and z within a band of heights: the crowd
// pushes agents out of them and avoids their edges, obstacles take their world bounds from them.
// Pure functions; any thread.
#include <cstdint>

#include "Runtime/Core/Math/Vector3.h"

// A horizontal point or vector (x, z).
struct FootprintPoint
{
    float x = 0.0f;
    float z = 0.0f;
};

inline FootprintPoint operator+(FootprintPoint a, FootprintPoint b) { return {a.x + b.x, a.z + b.z}; }
inline FootprintPoint operator-(FootprintPoint a, FootprintPoint b) { return {a.x - b.x, a.z - b.z}; }
inline FootprintPoint operator*(FootprintPoint a, float s) { return {a.x * s, a.z * s}; }
inline float Dot2D(FootprintPoint a, FootprintPoint b) { return a.x * b.x + a.z * b.z; }
// a.x b.z - a.z b.x: negative when b turns clockwise from a (x right, z up).
inline float Cross2D(FootprintPoint a, FootprintPoint b) { return a.x * b.z - a.z * b.x; }

// A box's corners and a slice's points are at most 8; its pieces between two heights at most 32.
constexpr int kBoxCornerCount = 8;
constexpr int kMaxSlicePoints = 32;

// Corner i lies on the + side of axis X, Y, Z where bit 0, 1, 2 of i is set.
void BoxCorners(const Vector3f& center, const Vector3f& extents, const Vector3f& axisX, const Vector3f& axisY, const Vector3f& axisZ,
                Vector3f (&outCorners)[kBoxCornerCount]);
Vector3f BoxWorldExtents(const Vector3f& extents, const Vector3f& axisX, const Vector3f& axisY, const Vector3f& axisZ);
// The radius is the larger of extents x and z; the half segment length extents y less it, not
// below 0.
void CapsuleRadiusAndHalfLength(const Vector3f& extents, float* outRadius, float* outHalfLength);
Vector3f CapsuleWorldExtents(const Vector3f& extents, const Vector3f& upAxis);

// The points of the box's part between the two heights, unordered; the count written.
int SliceBox(const Vector3f (&corners)[kBoxCornerCount], float yMin, float yMax, FootprintPoint (&outPoints)[kMaxSlicePoints]);
// Monotone chain, clockwise with x right and z up, without collinear points; the count written,
// never more than count (outHull holds count entries). Sorts points in place and drops
// non-finite ones.
int ConvexHull2D(FootprintPoint* points, int count, FootprintPoint* outHull);
// The slice's hull into outPoints and each hull edge pushed outwards by inflate into outEdges
// (start x, start z, end x, end z); the hull's point count, 0 below 3.
int BoxFootprintEdges(const Vector3f (&corners)[kBoxCornerCount], float yMin, float yMax, float inflate, float (&outEdges)[4 * kMaxSlicePoints],
                      FootprintPoint (&outPoints)[kMaxSlicePoints]);
// Whether a circle at the point's x and z touches the box's slice, and how deep it reaches in.
bool BoxPenetration(const Vector3f (&corners)[kBoxCornerCount], const Vector3f& point, float radius, float yMin, float yMax, float* outDepth);
// 0: the capsule misses the band; 1: a circle at outSegment[0]; 2: a segment outSegment[0] to
// outSegment[1]; both with outRadius.
int CapsuleSlice(const Vector3f& center, const Vector3f& extents, const Vector3f& upAxis, float yMin, float yMax, FootprintPoint (&outSegment)[2],
                 float* outRadius);
bool CapsulePenetration(const Vector3f& center, const Vector3f& extents, const Vector3f& upAxis, const Vector3f& point, float radius, float yMin,
                        float yMax, float* outDepth);
