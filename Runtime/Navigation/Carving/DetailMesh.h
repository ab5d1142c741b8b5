#pragma once
// A baked tile's detail meshes, read for carving: per-polygon box trees over the detail
// triangles, the triangle query, and its three users: the obstacles' footprints on the ground,
// the ground height under a point, and the detail meshes of the polygons clipping made.
// Coordinates are relative to the centre of the tile being carved. One job.
#include <cstdint>

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Meshes/Geometry/MinMaxAABB.h"
#include "Runtime/Meshes/Geometry/Plane.h"
#include "Runtime/Navigation/Carving/CarveScratch.h"
#include "Runtime/Navigation/Carving/DynamicMesh.h"
#include "Runtime/Navigation/NavMesh/NavMeshTileFormat.h"
#include "Runtime/Navigation/Obstacles/ObstacleHulls.h"

// The sections of a baked tile that passed ValidateNavTileData, read in place.
struct CarveTileView
{
    const NavTileHeader* header;
    const float* verts;
    const NavPoly* polys;
    const NavDetailRange* detailRanges;
    const float* detailVerts;
    const NavDetailTriangle* detailTris;
};

// The view of a sound, 4-byte aligned blob; false for anything the mesh would refuse.
bool ReadCarveTileView(const uint8_t* data, size_t size, CarveTileView* outView);

struct DetailMesh
{
    struct PolyDetail
    {
        int32_t vertBase;  // first of the polygon's vertices: corners, then detail vertices
        int32_t vertCount;
        int32_t triBase;   // as in the baked tile
        int32_t triCount;
        int32_t bvBase;
        int32_t bvCount;   // 0: no tree
    };
    struct BVNode
    {
        float bmin[3];
        float bmax[3];
        int32_t i; // leaf: triangle number within its polygon; inner: -(nodes below it)
    };

    CarveScratchArray<Vector3f> vertices;
    CarveScratchArray<uint16_t> tris; // four per triangle, copied unchanged
    CarveScratchArray<PolyDetail> polys;
    CarveScratchArray<BVNode> nodes;
};

// Polygons with more detail triangles than this get a tree; smaller ones are scanned whole.
constexpr int kDetailTreeMinTriangles = 7;

// Fills the detail mesh from the tile, every point minus center, with the trees.
void BuildDetailMesh(DetailMesh& mesh, const CarveTileView& tile, const Vector3f& center);
void BuildDetailBVTree(DetailMesh& mesh, int polygon);

class QueryDetailBVTreeCallback
{
public:
    // Triangle numbers index tris directly (four entries each); at most 32 per call.
    virtual void process(const DetailMesh& mesh, const DetailMesh::PolyDetail& poly, const int32_t* tris, int count) = 0;

protected:
    ~QueryDetailBVTreeCallback() = default;
};

// The polygon's triangles whose boxes meet the query box in x and z (touching counts).
void QueryDetailBVTree(const DetailMesh& mesh, const DetailMesh::PolyDetail& poly, const Vector3f& boxMin, const Vector3f& boxMax,
    QueryDetailBVTreeCallback& callback);

enum class PlaneClip
{
    Inside,
    Outside,
    Clipped,
};

// The part of the polygon with distance <= 0 into outResult when the plane cuts it.
PlaneClip ClipPolygonByPlane(const CarveScratchArray<Vector3f>& polygon, const Plane& plane, CarveScratchArray<Vector3f>& outResult);
// By every plane in turn; the polygon ends empty when a plane leaves nothing.
void ClipPolygonByPlanes(CarveScratchArray<Vector3f>& polygon, const Plane* planes, int planeCount, CarveScratchArray<Vector3f>& scratch);
// Drops points closer than tolerance to the segment between their neighbours, down to 2 points.
void SimplifyHull(CarveScratchArray<FootprintPoint>& hull, float tolerance);
// One vertical plane per edge of a closed 2D outline, facing out of a clockwise outline; the zero
// plane for an edge no longer than 1e-5.
void AppendOutlinePlanes(const FootprintPoint* outline, int count, CarveScratchArray<Plane>& planes);

// Appends the footprints of one obstacle (its carve planes and widened box): one per connected
// set of baked polygons whose detail box meets the box, cutting those whose ground it reaches.
void BuildDetailHulls(DetailHullList& list, const Plane* carvePlanes, int carvePlaneCount, const MinMaxAABB& obstacleBox,
    const DetailMesh& mesh, const CarveTileView& tile);

// The ground height of the baked polygon's detail mesh at the point: on a triangle under it, else
// on the nearest triangle edge, else the point's own y.
float PickDetailPolyHeight(const DetailMesh& mesh, int polygon, const Vector3f& position);

// The detail meshes of the new polygons whose source polygon had detail vertices or another
// corner count, cut from the source's triangles, in tile coordinates.
struct ClippedDetailMeshes
{
    struct Entry
    {
        int32_t firstVertex;
        int32_t vertexCount;
        int32_t firstIndex;
        int32_t indexCount; // three per triangle, into the entry's own vertices
        bool present;
    };
    CarveScratchArray<Entry> perPoly; // one per DynamicMesh polygon
    CarveScratchArray<Vector3f> vertices;
    CarveScratchArray<uint16_t> indices;
};

void ClipDetailMeshes(ClippedDetailMeshes& out, const DynamicMesh& dynamicMesh, const DetailMesh& mesh, const Vector3f& center, float tolerance);
