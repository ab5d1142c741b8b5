#pragma once
// The editable polygon mesh a carved tile is built in: filled with a baked tile's vertices and
// polygons, the obstacles' footprints cut out of the polygons they list, the pieces merged back
// into convex polygons of at most six corners, then cleaned up and linked. Every polygon keeps
// the baked polygon it came from. Coordinates are relative to the tile's centre. One job.
#include <cstdint>

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Meshes/Geometry/Plane.h"
#include "Runtime/Navigation/Carving/CarveScratch.h"
#include "Runtime/Navigation/Carving/VertexWelder.h"
#include "Runtime/Navigation/NavMesh/NavMeshTileFormat.h"

struct DynamicMeshPoly
{
    uint16_t neis[NavMaxPolyVertices]; // per edge, 1 + the polygon across it, 0 none
    uint16_t verts[NavMaxPolyVertices];
    uint8_t vertCount;
    uint8_t isNew; // 1: made by clipping or lost a corner in Finalize; 0: the baked polygon unchanged
};

// One obstacle footprint: vertical planes facing out (inside where every distance is <= 0) and
// the baked polygons it may cut, as ranges of a DetailHullList's shared arrays.
struct DetailHull
{
    int32_t firstPlane;
    int32_t planeCount;
    int32_t firstPoly;
    int32_t polyCount;
};

struct DetailHullList
{
    CarveScratchArray<DetailHull> hulls;
    CarveScratchArray<Plane> planes;
    CarveScratchArray<int32_t> polys;
};

// A piece of a cut polygon: at most six points, in the mesh's coordinates.
struct DynamicMeshPiece
{
    Vector3f points[NavMaxPolyVertices];
    int count;
};

// The corner test of merged pieces: cross(c - p, s - p) in x-z must exceed this.
constexpr float kDynamicMeshCornerLimit = 0.01f;

// Merges two convex pieces sharing an edge (exactly equal points) into outMerged when the result
// has at most six points and every corner passes the corner test.
bool MergeConvexPolygons(const DynamicMeshPiece& a, const DynamicMeshPiece& b, DynamicMeshPiece* outMerged);

class DynamicMesh
{
public:
    explicit DynamicMesh(float tolerance);

    void Reserve(int vertexCount, int polygonCount);
    // Through the welder without searching: baked vertices keep their indices.
    int AddVertex(const Vector3f& point);
    void AddPolygon(const NavPoly& bakedPoly, int32_t sourcePoly);
    // True when at least one polygon was cut.
    bool ClipPolys(const DetailHullList& hulls);
    void Finalize();

    float Tolerance() const { return m_Epsilon; }

    CarveScratchArray<DynamicMeshPoly> polys;
    CarveScratchArray<Vector3f> vertices;
    CarveScratchArray<int32_t> sourcePolys;

    // The intersection of a polygon's points with a hull of planes, and per point what the edge
    // ending there runs along: a polygon edge (the index) or a plane (kPlaneLabel | i).
    // Public for its tests: the scratch grows past its fixed part for large hulls.
    static constexpr int32_t kPlaneLabel = 0x40000000;
    using PointList = CarveSpillArray<Vector3f, 32>;
    using LabelList = CarveSpillArray<int32_t, 40>;
    void IntersectPolygonHull(const Vector3f* points, int count, const Plane* planes, int planeCount, PointList& outPoints,
        LabelList& outLabels) const;

private:
    void SubtractIntersection(const Vector3f* polygon, int count, const PointList& points, const LabelList& labels, const Plane* planes,
        CarveScratchArray<DynamicMeshPiece>& outPieces) const;
    static void MergePieces(CarveScratchArray<DynamicMeshPiece>& pieces);
    void AppendPiece(const DynamicMeshPiece& piece, int32_t sourcePoly);

    bool KeepsArea(const DynamicMeshPoly& poly) const;
    void CollapsePolygon(int index);
    void RemovePolygon(int index);
    void RemoveUnusedVertices();
    void LinkNeighbours();

    VertexWelder m_Welder;
    float m_Epsilon;
};
