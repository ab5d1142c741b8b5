#pragma once
// Geometry on float triples shared by the mesh and its queries.

// The point of triangle abc closest to p (vertex, edge and face regions).
void closestPointOnTriangle(const float* p, const float* a, const float* b, const float* c, float* out);

// Squared distance from p to segment ab in x and z; outT gets the projection clamped to [0, 1]
// (0 for a zero-length segment).
float pointSegmentDistanceSquared2D(const float* p, const float* a, const float* b, float* outT);
// The same in 3D.
float pointSegmentDistanceSquared(const float* p, const float* a, const float* b, float* outT);
// True when p lies over triangle abc in x and z (with a margin of 0.0001); outHeight then gets the
// triangle's height there.
bool heightInTriangle(const float* p, const float* a, const float* b, const float* c, float* outHeight);
// Even-odd crossing test in x and z; for every edge i (vertex i - 1 to vertex i) also the squared
// distance from p and its parameter.
bool pointInPolyWithEdgeDistances(const float* p, const float* verts, int count, float* outDist, float* outT);
float distance3D(const float* a, const float* b);
