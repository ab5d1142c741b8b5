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
// True when p lies on the inner side of every edge of the convex polygon in x and z (a point on
// an edge counts as inside).
bool pointInConvexPoly2D(const float* p, const float* verts, int count);
// Clips segment p0p1 (t from 0 to 1) by the convex polygon in x and z: false when nothing is
// left. The edges (index of their first vertex) that set the entry and the exit, -1 for none.
bool clipSegmentByPoly2D(const float* p0, const float* p1, const float* verts, int count, float* outTMin, float* outTMax,
    int* outEdgeMin, int* outEdgeMax);
// Separating-axis test in x and z; projections overlapping by less than 0.0001 count as apart.
bool convexPolysOverlap2D(const float* polyA, int countA, const float* polyB, int countB);
