/*
 * Copies a baked tile's detail triangles into lists relative to the tile centre and answers the
 * carve's questions about them: where an obstacle meets the ground, how high the ground lies, and
 * which triangles cover a new polygon. ReadCarveTileView has to accept the blob before
 * BuildDetailMesh copies it and builds box trees for the larger polygons. Hull building, height
 * picking and detail clipping all go through QueryDetailBVTree, which hands batches of triangles
 * to a callback. Two of the callbacks cut the triangles by planes, where a distance of at most 0
 * is inside, and weld the points that are left.
 */
#include "Runtime/Navigation/Carving/DetailMesh.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Navigation/Carving/VertexWelder.h"
#include "Runtime/Navigation/NavMesh/NavMeshGeometry.h"

namespace
{
// Triangles handed over in one call. A longer list arrives in several calls, so callbacks keep
// their results between calls.
constexpr int kBatch = 32;

// A triangle's box while its tree is built: i is its number within the polygon, key its place
// along the axis being split.
struct TreeItem
{
    float bmin[3];
    float bmax[3];
    int32_t i;
    float key;
};

// Writes the tree over items first..end-1, which must not be empty, as a flat list with each
// parent before its children. Items are halved until one is left, so n triangles give 2n - 1
// nodes.
void Subdivide(TreeItem* items, int first, int end, CarveScratchArray<DetailMesh::BVNode>& nodes)
{
    // An index and not a reference, because nodes may move in memory as the recursion adds to it.
    const int nodeIndex = nodes.size();
    DetailMesh::BVNode node {};
    for (int k = 0; k < 3; ++k)
    {
        node.bmin[k] = items[first].bmin[k];
        node.bmax[k] = items[first].bmax[k];
    }
    for (int it = first + 1; it < end; ++it)
        for (int k = 0; k < 3; ++k)
        {
            node.bmin[k] = std::min(node.bmin[k], items[it].bmin[k]);
            node.bmax[k] = std::max(node.bmax[k], items[it].bmax[k]);
        }
    nodes.push_back(node);
    if (end - first == 1)
    {
        nodes[nodeIndex].i = items[first].i;
        return;
    }
    const float extent[3] = {node.bmax[0] - node.bmin[0], node.bmax[1] - node.bmin[1], node.bmax[2] - node.bmin[2]};
    // The longest side of the box is split; on a tie the lower axis is kept.
    int axis = extent[1] > extent[0] ? 1 : 0;
    if (extent[2] > extent[axis])
        axis = 2;
    // Keyed once, non-finite centres as 0, so the sort always sees a strict ordering.
    for (int it = first; it < end; ++it)
    {
        // Twice the centre, which sorts the same as the centre itself.
        const float centre = items[it].bmin[axis] + items[it].bmax[axis];
        items[it].key = std::isfinite(centre) ? centre : 0.0f;
    }
    std::sort(items + first, items + end, [](const TreeItem& a, const TreeItem& b) { return a.key < b.key; });
    // Split by count and not by position, so both halves have at least one item even when all
    // centres are equal, and the recursion ends.
    const int split = first + (end - first) / 2;
    Subdivide(items, first, split, nodes);
    Subdivide(items, split, end, nodes);
    // A leaf holds a triangle number from 0 up, an inner node minus the number of nodes below it.
    // Three triangles make five nodes, and the root holds -4.
    nodes[nodeIndex].i = -(nodes.size() - 1 - nodeIndex);
}

// The triangle number counts over the whole mesh, but its corners count from the polygon's own
// first vertex. Each triangle has four entries in tris, of which the first three are corners.
const Vector3f& TriangleVertex(const DetailMesh& mesh, const DetailMesh::PolyDetail& poly, int32_t tri, int corner)
{
    return mesh.vertices[poly.vertBase + mesh.tris[4 * tri + corner]];
}

bool BoxesOverlap(const Vector3f& aMin, const Vector3f& aMax, const Vector3f& bMin, const Vector3f& bMax)
{
    return aMin.x <= bMax.x && aMax.x >= bMin.x && aMin.y <= bMax.y && aMax.y >= bMin.y && aMin.z <= bMax.z && aMax.z >= bMin.z;
}

// A polygon without vertices leaves the box as MinMaxAABB starts it, so the caller also checks
// vertCount.
void PolygonDetailBox(const DetailMesh& mesh, const DetailMesh::PolyDetail& poly, Vector3f* outMin, Vector3f* outMax)
{
    MinMaxAABB box;
    for (int v = 0; v < poly.vertCount; ++v)
        box.Encapsulate(mesh.vertices[poly.vertBase + v]);
    *outMin = box.m_Min;
    *outMax = box.m_Max;
}

void LoadTriangle(const DetailMesh& mesh, const DetailMesh::PolyDetail& poly, int32_t tri, CarveScratchArray<Vector3f>& polygon)
{
    polygon.clear();
    for (int corner = 0; corner < 3; ++corner)
        polygon.push_back(TriangleVertex(mesh, poly, tri, corner));
}

// Cuts each triangle by the carve planes and welds what is left into a point set that several
// polygons share. Once set, hit stays set, so each polygon needs a callback of its own.
class FootprintClipCallback final : public QueryDetailBVTreeCallback
{
public:
    FootprintClipCallback(const Plane* planes, int planeCount, VertexWelder& points) : m_Planes(planes), m_PlaneCount(planeCount), m_Points(points) {}

    void process(const DetailMesh& mesh, const DetailMesh::PolyDetail& poly, const int32_t* tris, int count) override
    {
        for (int t = 0; t < count; ++t)
        {
            LoadTriangle(mesh, poly, tris[t], m_Polygon);
            ClipPolygonByPlanes(m_Polygon, m_Planes, m_PlaneCount, m_Scratch);
            for (const Vector3f& point : m_Polygon)
                m_Points.FindOrAdd(point);
            hit = hit || !m_Polygon.empty();
        }
    }

    bool hit = false;

private:
    const Plane* m_Planes;
    int m_PlaneCount;
    VertexWelder& m_Points;
    CarveScratchArray<Vector3f> m_Polygon;
    CarveScratchArray<Vector3f> m_Scratch;
};

// Finds the ground height at a position: from a triangle that contains it in x and z, or else from
// the nearest triangle edge. With no triangles at all the height stays the position's own y.
class PickHeightCallback final : public QueryDetailBVTreeCallback
{
public:
    explicit PickHeightCallback(const Vector3f& position) : m_Position(position), height(position.y) {}

    void process(const DetailMesh& mesh, const DetailMesh::PolyDetail& poly, const int32_t* tris, int count) override
    {
        const float* p = &m_Position.x;
        for (int t = 0; t < count; ++t)
        {
            const Vector3f* corners[3] = {&TriangleVertex(mesh, poly, tris[t], 0), &TriangleVertex(mesh, poly, tris[t], 1),
                &TriangleVertex(mesh, poly, tris[t], 2)};
            float inside = 0.0f;
            if (heightInTriangle(p, &corners[0]->x, &corners[1]->x, &corners[2]->x, &inside))
            {
                height = inside;
                // No edge distance can be below 0, so from here on only another containing
                // triangle can change the height.
                m_Best = 0.0f;
                continue;
            }
            if (!(m_Best > 0.0f))
                continue;
            float nearest = 3.4028235e38f, nearestHeight = height;
            for (int e = 0; e < 3; ++e)
            {
                const Vector3f& a = *corners[e];
                const Vector3f& b = *corners[(e + 1) % 3];
                float along = 0.0f;
                const float d = pointSegmentDistanceSquared2D(p, &a.x, &b.x, &along);
                if (d < nearest)
                {
                    nearest = d;
                    // The height at the nearest point of the edge: from 1 to 3 with along at 0.25
                    // gives 1.5.
                    nearestHeight = a.y + (b.y - a.y) * along;
                }
            }
            if (nearest < m_Best)
            {
                m_Best = nearest;
                height = nearestHeight;
            }
        }
    }

private:
    Vector3f m_Position;
    float m_Best = 3.4028235e38f;

public:
    float height;
};

// Cuts the source triangles to a polygon's outline and writes the pieces as welded vertices and
// triangle indices.
class DetailClipCallback final : public QueryDetailBVTreeCallback
{
public:
    DetailClipCallback(const Plane* planes, int planeCount, VertexWelder& welder, CarveScratchArray<uint16_t>& indices)
        : m_Planes(planes), m_PlaneCount(planeCount), m_Welder(welder), m_Indices(indices)
    {
    }

    void process(const DetailMesh& mesh, const DetailMesh::PolyDetail& poly, const int32_t* tris, int count) override
    {
        for (int t = 0; t < count; ++t)
        {
            LoadTriangle(mesh, poly, tris[t], m_Polygon);
            ClipPolygonByPlanes(m_Polygon, m_Planes, m_PlaneCount, m_Scratch);
            // The first two points are read straight away, so they must exist. A piece of exactly
            // two points adds vertices but no triangle.
            if (m_Polygon.size() < 2)
                continue;
            const int first = Weld(m_Polygon[0]);
            int previous = Weld(m_Polygon[1]);
            for (int k = 2; k < m_Polygon.size(); ++k)
            {
                const int current = Weld(m_Polygon[k]);
                // Welding can bring two corners together, and such a triangle has no area and is
                // left out. The fan starts at the first point, so five points give at most three
                // triangles, in the source's winding.
                if (first != previous && previous != current && first != current)
                {
                    m_Indices.push_back(uint16_t(first));
                    m_Indices.push_back(uint16_t(previous));
                    m_Indices.push_back(uint16_t(current));
                }
                previous = current;
            }
        }
    }

private:
    int Weld(const Vector3f& point)
    {
        const int index = m_Welder.FindOrAdd(point);
        // Written as index + corner count into 16 bits.
        if (index >= 0xFFFF - NavMaxPolyVertices)
            throw CarveLimitExceeded();
        return index;
    }

    const Plane* m_Planes;
    int m_PlaneCount;
    VertexWelder& m_Welder;
    CarveScratchArray<uint16_t>& m_Indices;
    CarveScratchArray<Vector3f> m_Polygon;
    CarveScratchArray<Vector3f> m_Scratch;
};
} // namespace

// Splits the blob into its sections, which follow each other without gaps. The view points into
// data, so the blob must outlive it. On false, outView is left as it was.
bool ReadCarveTileView(const uint8_t* data, size_t size, CarveTileView* outView)
{
    // The order matters: null and alignment are settled before the validator reads the bytes, and
    // the offsets below rest on counts it has accepted.
    if (data == nullptr || (reinterpret_cast<uintptr_t>(data) & 3u) != 0 || ValidateNavTileData(data, size) != NavStatusSucceeded)
        return false;
    const auto* header = reinterpret_cast<const NavTileHeader*>(data);
    const uint8_t* cursor = data + sizeof(NavTileHeader);
    outView->header = header;
    outView->verts = reinterpret_cast<const float*>(cursor);
    cursor += NavTileVertexSize * size_t(header->vertCount);
    outView->polys = reinterpret_cast<const NavPoly*>(cursor);
    cursor += sizeof(NavPoly) * size_t(header->polyCount);
    outView->detailRanges = reinterpret_cast<const NavDetailRange*>(cursor);
    cursor += sizeof(NavDetailRange) * size_t(header->detailRangeCount);
    outView->detailVerts = reinterpret_cast<const float*>(cursor);
    cursor += NavTileDetailVertexSize * size_t(header->detailVertCount);
    outView->detailTris = reinterpret_cast<const NavDetailTriangle*>(cursor);
    return true;
}

// Expects an empty mesh: polygon numbers and triangle bases are taken over from the tile unchanged
// and would not fit behind older content.
void BuildDetailMesh(DetailMesh& mesh, const CarveTileView& tile, const Vector3f& center)
{
    const int polyCount = tile.header->polyCount;
    mesh.polys.reserve(polyCount);
    mesh.tris.reserve(4 * tile.header->detailTriCount);
    for (int p = 0; p < polyCount; ++p)
    {
        const NavPoly& poly = tile.polys[p];
        const NavDetailRange& range = tile.detailRanges[p];
        DetailMesh::PolyDetail detail {};
        detail.vertBase = mesh.vertices.size();
        // Corners come first and the extra detail vertices after them, the order in which the
        // detail triangles count their indices. Polygons do not share vertices here, so a corner
        // of several polygons is stored once for each.
        detail.vertCount = poly.vertCount + range.vertCount;
        detail.triBase = int32_t(range.triBase);
        detail.triCount = range.triCount;
        for (int k = 0; k < poly.vertCount; ++k)
        {
            const float* v = &tile.verts[3 * size_t(poly.verts[k])];
            mesh.vertices.push_back(Vector3f(v[0], v[1], v[2]) - center);
        }
        for (int k = 0; k < range.vertCount; ++k)
        {
            const float* v = &tile.detailVerts[3 * (size_t(range.vertBase) + size_t(k))];
            mesh.vertices.push_back(Vector3f(v[0], v[1], v[2]) - center);
        }
        mesh.polys.push_back(detail);
    }
    for (int t = 0; t < tile.header->detailTriCount; ++t)
        for (int k = 0; k < 4; ++k)
            mesh.tris.push_back(tile.detailTris[t].indices[k]);
    // Only after all triangles are in, since a tree reads their corners. Polygons with fewer
    // triangles keep bvCount at 0 and are searched one by one.
    for (int p = 0; p < polyCount; ++p)
        if (mesh.polys[p].triCount >= kDetailTreeMinTriangles)
            BuildDetailBVTree(mesh, p);
}

void BuildDetailBVTree(DetailMesh& mesh, int polygon)
{
    DetailMesh::PolyDetail& poly = mesh.polys[polygon];
    if (poly.triCount <= 0)
        return;
    CarveScratchArray<TreeItem> items;
    items.reserve(poly.triCount);
    for (int t = 0; t < poly.triCount; ++t)
    {
        TreeItem item {};
        const Vector3f& first = TriangleVertex(mesh, poly, poly.triBase + t, 0);
        for (int k = 0; k < 3; ++k)
            item.bmin[k] = item.bmax[k] = first[k];
        for (int corner = 1; corner < 3; ++corner)
        {
            const Vector3f& v = TriangleVertex(mesh, poly, poly.triBase + t, corner);
            for (int k = 0; k < 3; ++k)
            {
                item.bmin[k] = std::min(item.bmin[k], v[k]);
                item.bmax[k] = std::max(item.bmax[k], v[k]);
            }
        }
        // Counted within the polygon; the query adds triBase again.
        item.i = t;
        items.push_back(item);
    }
    // The nodes of all polygons share one array, so each polygon notes where its own begin.
    const int base = mesh.nodes.size();
    Subdivide(items.data(), 0, items.size(), mesh.nodes);
    mesh.polys[polygon].bvBase = base;
    mesh.polys[polygon].bvCount = mesh.nodes.size() - base;
}

// Picks by x and z only, and for a polygon without a tree hands over every triangle whatever the
// box. Callbacks must therefore make their own exact test. With nothing to hand over, the callback
// is not called.
void QueryDetailBVTree(const DetailMesh& mesh, const DetailMesh::PolyDetail& poly, const Vector3f& boxMin, const Vector3f& boxMax,
    QueryDetailBVTreeCallback& callback)
{
    int32_t batch[kBatch];
    int waiting = 0;
    // A full batch is sent when the next triangle arrives, and the rest after the search: 70
    // triangles go out as 32, 32 and 6.
    const auto hand = [&](int32_t tri) {
        if (waiting == kBatch)
        {
            callback.process(mesh, poly, batch, waiting);
            waiting = 0;
        }
        batch[waiting++] = tri;
    };
    if (poly.bvCount == 0)
    {
        for (int t = 0; t < poly.triCount; ++t)
            hand(poly.triBase + t);
    }
    else
    {
        for (int position = 0; position < poly.bvCount;)
        {
            const DetailMesh::BVNode& node = mesh.nodes[poly.bvBase + position];
            const bool meets = boxMin.x <= node.bmax[0] && boxMax.x >= node.bmin[0] && boxMin.z <= node.bmax[2] && boxMax.z >= node.bmin[2];
            const bool leaf = node.i >= 0;
            if (leaf && meets)
                hand(poly.triBase + node.i);
            // A node that meets the box, or a leaf, leads to the next in the list. An inner node
            // that misses moves on by -i to the last leaf below it, whose box lies within the one
            // just missed.
            position += meets || leaf ? 1 : -node.i;
        }
    }
    if (waiting > 0)
        callback.process(mesh, poly, batch, waiting);
}

// Keeps the part of a convex polygon on the plane's inner side. Only Clipped writes outResult; for
// Inside and Outside the caller goes by its own polygon.
PlaneClip ClipPolygonByPlane(const CarveScratchArray<Vector3f>& polygon, const Plane& plane, CarveScratchArray<Vector3f>& outResult)
{
    const int n = polygon.size();
    CarveSpillArray<float, 32> distances;
    float lowest = 3.4028235e38f, highest = -3.4028235e38f;
    for (int i = 0; i < n; ++i)
    {
        const float d = plane.GetDistanceToPoint(polygon[i]);
        distances.push_back(d);
        lowest = std::min(lowest, d);
        highest = std::max(highest, d);
    }
    // Points on the plane count as inside. An empty polygon also ends here, as highest keeps its
    // starting value.
    if (highest <= 0.0f)
        return PlaneClip::Inside;
    if (lowest > 0.0f)
        return PlaneClip::Outside;
    outResult.clear();
    for (int i = 0; i < n; ++i)
    {
        const int previous = i == 0 ? n - 1 : i - 1;
        const Vector3f& a = polygon[previous];
        const Vector3f& b = polygon[i];
        const float da = distances[previous], db = distances[i];
        if (da > 0.0f && db < 0.0f)
        {
            // The weight of the outer end, so the new point's distance is 0. With da = 3 and db =
            // -1, f is 0.25, and 3 * 0.25 - 1 * 0.75 = 0. The other branch weights its outer end
            // the same way, so an edge shared by two triangles is cut by the same arithmetic in
            // both directions.
            const float f = -db / (da - db);
            outResult.push_back(a * f + b * (1.0f - f));
        }
        else if (da < 0.0f && db > 0.0f)
        {
            const float f = -da / (db - da);
            outResult.push_back(a * (1.0f - f) + b * f);
        }
        // A point exactly on the plane is kept as it is. The strict signs above add no crossing
        // beside it, so it is not doubled.
        if (db <= 0.0f)
            outResult.push_back(b);
    }
    return PlaneClip::Clipped;
}

// Leaves in polygon the part inside all the planes, empty when there is none. Without planes it
// stays whole. The contents of scratch mean nothing afterwards.
void ClipPolygonByPlanes(CarveScratchArray<Vector3f>& polygon, const Plane* planes, int planeCount, CarveScratchArray<Vector3f>& scratch)
{
    for (int i = 0; i < planeCount && !polygon.empty(); ++i)
    {
        switch (ClipPolygonByPlane(polygon, planes[i], scratch))
        {
        case PlaneClip::Outside:
            polygon.clear();
            return;
        case PlaneClip::Clipped:
            polygon.swap(scratch);
            break;
        case PlaneClip::Inside:
            break;
        }
    }
}

// Drops corners that stand less than the tolerance off the line between their neighbours, but
// never goes below two points. With 0.01, a point 0.005 off the line goes, since 0.000025 is less
// than 0.0001.
void SimplifyHull(CarveScratchArray<FootprintPoint>& hull, float tolerance)
{
    const float limit = tolerance * tolerance;
    for (int i = 0; hull.size() > 2 && i < hull.size();)
    {
        const int count = hull.size();
        const FootprintPoint p = hull[(i + count - 1) % count];
        const FootprintPoint q = hull[(i + 1) % count];
        const FootprintPoint d = q - p;
        const float length = Dot2D(d, d);
        // When both neighbours are the same point there is no line, and the distance to that point
        // is used.
        float t = length > 0.0f ? Dot2D(hull[i] - p, d) / length : 0.0f;
        t = std::clamp(t, 0.0f, 1.0f);
        const FootprintPoint off = hull[i] - (p + d * t);
        if (Dot2D(off, off) < limit)
            hull.erase(i);
        else
            ++i;
    }
}

// Adds one vertical plane for each edge, facing outwards for outlines that wind like the tile's
// polygons. The edge from (0, 0) to (0, 2) gets the normal (-1, 0, 0), so a point at x = 1 has
// distance -1 and is inside.
void AppendOutlinePlanes(const FootprintPoint* outline, int count, CarveScratchArray<Plane>& planes)
{
    for (int i = 0; i < count; ++i)
    {
        const FootprintPoint a = outline[i];
        const FootprintPoint b = outline[(i + 1) % count];
        const float dx = b.x - a.x, dz = b.z - a.z;
        const float length = std::sqrt(dx * dx + dz * dz);
        Plane plane;
        // A shorter edge has no reliable direction and gets a default Plane, so the number of
        // planes still equals the number of edges.
        if (length > 1e-5f)
        {
            plane.normal = Vector3f(-dz / length, 0.0f, dx / length);
            plane.distance = -(a.x * plane.normal.x + a.z * plane.normal.z);
        }
        planes.push_back(plane);
    }
}

// Gathers the polygons whose boxes meet the obstacle's into connected groups, and gives each group
// one hull: the convex outline, seen from above, of the ground inside the carve planes.
void BuildDetailHulls(DetailHullList& list, const Plane* carvePlanes, int carvePlaneCount, const MinMaxAABB& obstacleBox,
    const DetailMesh& mesh, const CarveTileView& tile)
{
    const int polyCount = mesh.polys.size();
    CarveScratchArray<uint8_t> marked; // 1 marked, 2 taken
    marked.assign(polyCount, 0);
    for (int p = 0; p < polyCount; ++p)
    {
        Vector3f low, high;
        PolygonDetailBox(mesh, mesh.polys[p], &low, &high);
        if (mesh.polys[p].vertCount > 0 && BoxesOverlap(low, high, obstacleBox.m_Min, obstacleBox.m_Max))
            marked[p] = 1;
    }
    CarveScratchArray<int32_t> stack;
    CarveScratchArray<Vector3f> pointSet;
    VertexWelder welder(pointSet, 0.01f, 64);
    CarveScratchArray<FootprintPoint> flat, outline;
    for (int seed = 0; seed < polyCount; ++seed)
    {
        if (marked[seed] != 1)
            continue;
        DetailHull hull {};
        hull.firstPoly = list.polys.size();
        // Marked as taken when put on the stack, so a polygon reached from two sides enters the
        // list once.
        marked[seed] = 2;
        stack.push_back(seed);
        while (!stack.empty())
        {
            const int32_t p = stack.back();
            stack.pop_back();
            list.polys.push_back(p);
            const NavPoly& poly = tile.polys[p];
            for (int e = 0; e < poly.vertCount; ++e)
            {
                const uint16_t code = poly.neighbours[e];
                if (!IsInternalNeighbour(code))
                    continue;
                const int neighbour = InternalNeighbourIndex(code);
                // Only polygons that meet the obstacle's box are followed, so ground that connects
                // solely outside the box, such as two floors, forms separate groups.
                if (neighbour < polyCount && marked[neighbour] == 1)
                {
                    marked[neighbour] = 2;
                    stack.push_back(neighbour);
                }
            }
        }
        hull.polyCount = list.polys.size() - hull.firstPoly;

        // The last group's points must not widen this group's outline.
        welder.Clear();
        for (int k = 0; k < hull.polyCount;)
        {
            // New for each polygon because of hit, while the welder goes on collecting for the
            // whole group.
            FootprintClipCallback clip(carvePlanes, carvePlaneCount, welder);
            QueryDetailBVTree(mesh, mesh.polys[list.polys[hull.firstPoly + k]], obstacleBox.m_Min, obstacleBox.m_Max, clip);
            if (clip.hit)
            {
                ++k;
                continue;
            }
            // The last polygon fills the gap, so k stays where it is. Popping is right because
            // this group's polygons are at the end of the list.
            list.polys[hull.firstPoly + k] = list.polys[hull.firstPoly + hull.polyCount - 1];
            list.polys.pop_back();
            --hull.polyCount;
        }
        hull.firstPlane = list.planes.size();
        if (!pointSet.empty())
        {
            flat.clear();
            for (const Vector3f& point : pointSet)
                flat.push_back({point.x, point.z});
            outline.resize(flat.size() + 1);
            const int count = ConvexHull2D(flat.data(), flat.size(), outline.data());
            outline.resize(count);
            SimplifyHull(outline, 0.01f);
            // Two points or fewer enclose no area, so the group gets no planes.
            if (outline.size() > 2)
                AppendOutlinePlanes(outline.data(), outline.size(), list.planes);
        }
        hull.planeCount = list.planes.size() - hull.firstPlane;
        if (hull.planeCount == 0)
        {
            // Nothing to cut, so the group's polygons go too. The hull itself is still added, and
            // readers must expect hulls with no planes and no polygons.
            list.polys.resize(hull.firstPoly);
            hull.polyCount = 0;
        }
        list.hulls.push_back(hull);
    }
}

// The position is relative to the tile centre, like the mesh. In a polygon with a tree, only
// triangles whose boxes come within 0.1 in x and z are asked, and with none of them the position's
// own y comes back.
float PickDetailPolyHeight(const DetailMesh& mesh, int polygon, const Vector3f& position)
{
    PickHeightCallback pick(position);
    // No height is needed, as the tree search ignores y.
    const Vector3f reach(0.1f, 0.0f, 0.1f);
    QueryDetailBVTree(mesh, mesh.polys[polygon], position - reach, position + reach, pick);
    return pick.height;
}

// Gives new polygons detail triangles of their own, cut from the baked polygon they came from.
void ClipDetailMeshes(ClippedDetailMeshes& out, const DynamicMesh& dynamicMesh, const DetailMesh& mesh, const Vector3f& center, float tolerance)
{
    out.perPoly.clear();
    out.vertices.clear();
    out.indices.clear();
    CarveScratchArray<Vector3f> own;
    CarveScratchArray<uint16_t> ownIndices;
    CarveScratchArray<Plane> edges;
    VertexWelder welder(own, tolerance, 64);
    for (int m = 0; m < dynamicMesh.polys.size(); ++m)
    {
        const DynamicMeshPoly& poly = dynamicMesh.polys[m];
        ClippedDetailMeshes::Entry entry {};
        const DetailMesh::PolyDetail& source = mesh.polys[dynamicMesh.sourcePolys[m]];
        if (poly.isNew == 0 || source.vertCount == poly.vertCount)
        {
            // An entry that is not present is added all the same, so perPoly keeps one for each
            // polygon, in the same order.
            out.perPoly.push_back(entry);
            continue;
        }
        FootprintPoint corners[NavMaxPolyVertices];
        MinMaxAABB box;
        for (int k = 0; k < poly.vertCount; ++k)
        {
            const Vector3f& v = dynamicMesh.vertices[poly.verts[k]];
            corners[k] = {v.x, v.z};
            box.Encapsulate(v);
        }
        edges.clear();
        // The planes are vertical, so the outline is cut from above and the heights stay those of
        // the source triangles.
        AppendOutlinePlanes(corners, poly.vertCount, edges);
        // Widens the search so that rounding at the polygon's border does not lose a triangle. No
        // height is needed, as the search ignores y.
        const Vector3f margin(2.0f * tolerance, 0.0f, 2.0f * tolerance);
        // Cleared for each polygon, so that its indices start at 0 and vertices are not welded to
        // those of another polygon.
        welder.Clear();
        ownIndices.clear();
        DetailClipCallback clip(edges.data(), edges.size(), welder, ownIndices);
        QueryDetailBVTree(mesh, source, box.m_Min - margin, box.m_Max + margin, clip);
        entry.present = true;
        // Taken before the copies below, since it is the place where this polygon's vertices will
        // begin.
        entry.firstVertex = out.vertices.size();
        entry.vertexCount = own.size();
        entry.firstIndex = out.indices.size();
        entry.indexCount = ownIndices.size();
        // The centre is added back, so vertices leave in the tile's own coordinates.
        for (const Vector3f& v : own)
            out.vertices.push_back(v + center);
        // Copied unchanged: they count from firstVertex, which keeps them within 16 bits however
        // many vertices the tile has in all.
        for (uint16_t index : ownIndices)
            out.indices.push_back(index);
        out.perPoly.push_back(entry);
    }
}
