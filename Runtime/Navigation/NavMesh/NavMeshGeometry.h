#pragma once
// Geometry on float triples shared by the mesh and its queries.

// The point of triangle abc closest to p (vertex, edge and face regions).
void closestPointOnTriangle(const float* p, const float* a, const float* b, const float* c, float* out);
