/*
 * Cuts convex footprints out of a tile's polygons and turns what is left into a linked mesh again.
 * Vertices and polygons go in first, then ClipPolys runs, and Finalize comes last because it
 * renumbers the vertices. ClipPolys clips each listed polygon to the hull's planes, splits the
 * rest round that intersection into triangles, merges these and appends them. Labels from the clip
 * tell the split which hole edges lie on the polygon's own border. polys and sourcePolys are
 * parallel and must change together.
 */
#include "Runtime/Navigation/Carving/DynamicMesh.h"

#include <algorithm>
#include <cmath>

namespace
{
// Largest polygon index whose neighbour code 1 + index stays below the portal bit.
constexpr int kMaxPolygons = 0x7FFF;
constexpr int kMaxVertices = 0xFFFF;

// In x-z: positive for a clockwise turn with x right and z up, the winding of tile polygons.
float CrossXZ(const Vector3f& u, const Vector3f& v)
{
    return u.z * v.x - u.x * v.z;
}

// Catches only triangles whose 3D cross product is zero; a line in x-z that has height passes and
// is left for KeepsArea.
bool Degenerate(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    return Cross(b - a, c - a) == Vector3f::zero;
}

void AddTriangle(CarveScratchArray<DynamicMeshPiece>& pieces, const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    DynamicMeshPiece piece {};
    piece.points[0] = a;
    piece.points[1] = b;
    piece.points[2] = c;
    piece.count = 3;
    pieces.push_back(piece);
}

} // namespace

// Pieces of one winding walk a shared edge in opposite directions, hence the crossed comparison.
// Only the first shared edge found is tried, and outMerged is written on success alone.
bool MergeConvexPolygons(const DynamicMeshPiece& a, const DynamicMeshPiece& b, DynamicMeshPiece* outMerged)
{
    const int na = a.count, nb = b.count;
    if (na <= 2 || nb <= 2 || na + nb - 2 > NavMaxPolyVertices)
        return false;
    int shareA = -1, shareB = -1;
    for (int i = 0; i < na && shareA < 0; ++i)
        for (int j = 0; j < nb; ++j)
            if (a.points[i] == b.points[(j + 1) % nb] && a.points[(i + 1) % na] == b.points[j])
            {
                shareA = i;
                shareB = j;
                break;
            }
    if (shareA < 0)
        return false;
    DynamicMeshPiece merged {};
    // Each loop leaves out the first corner of its shared edge, so both ends appear once. Two
    // triangles with shareA 2 and shareB 0 give a0, a1, b1, b2.
    for (int k = 1; k < na; ++k)
        merged.points[merged.count++] = a.points[(shareA + k) % na];
    for (int k = 1; k < nb; ++k)
        merged.points[merged.count++] = b.points[(shareB + k) % nb];
    for (int k = 0; k < merged.count; ++k)
    {
        const Vector3f& p = merged.points[(k + merged.count - 1) % merged.count];
        const Vector3f& c = merged.points[k];
        const Vector3f& s = merged.points[(k + 1) % merged.count];
        // The cross product is twice the area of p, c, s, not an angle, so short edges can fail at
        // a sharp corner too. The negated form also refuses NaN.
        if (!(CrossXZ(c - p, s - p) > kDynamicMeshCornerLimit))
            return false;
    }
    *outMerged = merged;
    return true;
}

DynamicMesh::DynamicMesh(float tolerance) : m_Welder(vertices, tolerance, 2048), m_Epsilon(tolerance)
{
}

void DynamicMesh::Reserve(int vertexCount, int polygonCount)
{
    vertices.reserve(vertexCount);
    polys.reserve(polygonCount);
    sourcePolys.reserve(polygonCount);
}

int DynamicMesh::AddVertex(const Vector3f& point)
{
    if (vertices.size() >= kMaxVertices)
        throw CarveLimitExceeded();
    return m_Welder.Add(point);
}

// sourcePoly must not be negative, as ClipPolys uses it as an index.
void DynamicMesh::AddPolygon(const NavPoly& bakedPoly, int32_t sourcePoly)
{
    DynamicMeshPoly poly {};
    poly.vertCount = bakedPoly.vertCount;
    for (int i = 0; i < bakedPoly.vertCount && i < NavMaxPolyVertices; ++i)
        poly.verts[i] = bakedPoly.verts[i];
    polys.push_back(poly);
    sourcePolys.push_back(sourcePoly);
}

// Clips by one plane after another, swapping between the caller's arrays and a local pair. Label 2
// is the polygon edge that ends at corner 2. points must not lie in outPoints, which is cleared
// first. One or two resulting points mean the hull merely touches the polygon.
void DynamicMesh::IntersectPolygonHull(const Vector3f* points, int count, const Plane* planes, int planeCount, PointList& outPoints,
    LabelList& outLabels) const
{
    PointList otherPoints;
    LabelList otherLabels;
    PointList* current = &outPoints;
    LabelList* currentLabels = &outLabels;
    PointList* next = &otherPoints;
    LabelList* nextLabels = &otherLabels;
    current->clear();
    currentLabels->clear();
    for (int i = 0; i < count; ++i)
    {
        current->push_back(points[i]);
        currentLabels->push_back(i);
    }
    CarveSpillArray<float, 32> distances;
    for (int planeIndex = 0; planeIndex < planeCount; ++planeIndex)
    {
        const Plane& plane = planes[planeIndex];
        const int n = current->size();
        distances.clear();
        bool allInside = true, allOutside = true;
        for (int i = 0; i < n; ++i)
        {
            float d = plane.GetDistanceToPoint((*current)[i]);
            // Snapping keeps the clip from making a second point right beside a corner that is
            // practically on the plane.
            if (std::fabs(d) < m_Epsilon)
                d = 0.0f;
            distances.push_back(d);
            allInside = allInside && d < 0.0f;
            allOutside = allOutside && d > 0.0f;
        }
        if (allInside)
            continue;
        if (allOutside)
        {
            outPoints.clear();
            outLabels.clear();
            return;
        }
        if (n == 1)
            continue;
        const int32_t planeLabel = kPlaneLabel | planeIndex;
        next->clear();
        nextLabels->clear();
        for (int i = 0; i < n; ++i)
        {
            const int previous = i == 0 ? n - 1 : i - 1;
            const Vector3f& a = (*current)[previous];
            const Vector3f& b = (*current)[i];
            const float da = distances[previous], db = distances[i];
            if (da > 0.0f && db < 0.0f)
            {
                // The outside end gets weight f: da = 1 and db = -3 give f = 0.75, and 0.75 a +
                // 0.25 b lies at distance 0. The other case uses the same rule, so polygons
                // walking a shared edge in opposite directions form the same sum. The outline
                // comes back inside here, so the edge ending at the new point runs along the
                // plane.
                const float f = -db / (da - db);
                next->push_back(a * f + b * (1.0f - f));
                nextLabels->push_back(planeLabel);
            }
            else if (da < 0.0f && db > 0.0f)
            {
                // The outline leaves while still on the edge towards b, so the new point inherits
                // b's label.
                const float f = -da / (db - da);
                next->push_back(a * (1.0f - f) + b * f);
                nextLabels->push_back((*currentLabels)[i]);
            }
            if (db <= 0.0f)
            {
                next->push_back(b);
                // Coming from outside, the stretch before b was cut away, so the edge that now
                // ends at b runs along the plane.
                nextLabels->push_back(da > 0.0f && db == 0.0f ? planeLabel : (*currentLabels)[i]);
            }
        }
        std::swap(current, next);
        std::swap(currentLabels, nextLabels);
    }
    if (current != &outPoints)
    {
        outPoints.clear();
        outLabels.clear();
        for (int i = 0; i < current->size(); ++i)
        {
            outPoints.push_back((*current)[i]);
            outLabels.push_back((*currentLabels)[i]);
        }
    }
}

// Fills the space round the hole with clockwise triangles. Each hole edge along a plane gets a
// triangle to the polygon corner farthest beyond that plane; each hole point then fans out over
// the polygon edges between the corners chosen for its two hole edges.
void DynamicMesh::SubtractIntersection(const Vector3f* polygon, int n, const PointList& points, const LabelList& labels, const Plane* planes,
    CarveScratchArray<DynamicMeshPiece>& outPieces) const
{
    const int m = points.size();
    // used[q] marks the polygon edge ending at corner q as dealt with: the hole runs along it, or
    // a triangle already stands on it.
    bool used[NavMaxPolyVertices] = {};
    for (int i = 0; i < m; ++i)
        if ((labels[i] & kPlaneLabel) == 0 && labels[i] < n)
            used[labels[i]] = true;
    if (m == 1)
    {
        for (int i = 0; i < n; ++i)
            if (!used[i] && !Degenerate(points[0], polygon[i], polygon[(i + 1) % n]))
                AddTriangle(outPieces, points[0], polygon[i], polygon[(i + 1) % n]);
        return;
    }
    CarveSpillArray<int, 40> first, last;
    first.assign(m, -1);
    last.assign(m, -1);
    for (int i = 0; i < m; ++i)
    {
        if ((labels[i] & kPlaneLabel) == 0)
            continue;
        const int h = i == 0 ? m - 1 : i - 1;
        const Plane& plane = planes[labels[i] & ~kPlaneLabel];
        int farthest = -1;
        // Corners within the tolerance do not count, so a plane along the polygon's border gets no
        // triangle.
        float farthestDistance = m_Epsilon;
        for (int k = 0; k < n; ++k)
        {
            const float d = plane.GetDistanceToPoint(polygon[k]);
            if (d > farthestDistance)
            {
                farthest = k;
                farthestDistance = d;
            }
        }
        if (farthest == -1)
            continue;
        // first[j] is the corner chosen for the hole edge ending at point j, last[j] the one for
        // the edge starting there, -1 if none. For a square from -1 to 1 in a quad from -5 to 5,
        // point (1, 1) gets first 1 and last 2, and its fan is the one triangle on the quad's top
        // edge.
        first[i] = farthest;
        last[h] = farthest;
        if (!Degenerate(points[i], points[h], polygon[farthest]))
            AddTriangle(outPieces, points[i], points[h], polygon[farthest]);
    }
    for (int j = 0; j < m; ++j)
    {
        int b = first[j];
        // With last[j] at -1, only a used edge or a flat triangle ends the walk, where the hole
        // meets the polygon's border.
        if (b != -1 && b != last[j])
            for (;;)
            {
                const int q = (b + 1) % n;
                if (used[q] || Degenerate(points[j], polygon[b], polygon[q]))
                    break;
                AddTriangle(outPieces, points[j], polygon[b], polygon[q]);
                used[q] = true;
                b = q;
                if (b == last[j])
                    break;
            }
        int q = last[j];
        // Walks back from last[j] over what the forward walk left; used keeps an edge from getting
        // two triangles.
        if (q != -1 && q != first[j])
            for (;;)
            {
                if (used[q])
                    break;
                const int c = (q + n - 1) % n;
                if (Degenerate(points[j], polygon[c], polygon[q]))
                    break;
                AddTriangle(outPieces, points[j], polygon[c], polygon[q]);
                used[q] = true;
                q = c;
                if (q == first[j])
                    break;
            }
    }
}

// Greedy: a piece that current refused is not tried with it again after it has grown, so the
// result depends on the order of the pieces.
void DynamicMesh::MergePieces(CarveScratchArray<DynamicMeshPiece>& pieces)
{
    for (int i = 0; i < pieces.size(); ++i)
    {
        DynamicMeshPiece current = pieces[i];
        for (int j = pieces.size() - 1; j > i; --j)
        {
            DynamicMeshPiece merged;
            if (MergeConvexPolygons(current, pieces[j], &merged))
            {
                current = merged;
                pieces.erase(j);
            }
        }
        pieces[i] = current;
    }
}

// LinkNeighbours compares indices, not positions, so cut points must be welded for neighbours to
// link. Corners of one piece may fall together too; Finalize removes such repeats.
void DynamicMesh::AppendPiece(const DynamicMeshPiece& piece, int32_t sourcePoly)
{
    DynamicMeshPoly poly {};
    poly.vertCount = uint8_t(piece.count);
    poly.isNew = 1;
    for (int k = 0; k < piece.count; ++k)
    {
        const int index = m_Welder.FindOrAdd(piece.points[k]);
        if (index >= kMaxVertices)
            throw CarveLimitExceeded();
        poly.verts[k] = uint16_t(index);
    }
    polys.push_back(poly);
    sourcePolys.push_back(sourcePoly);
}

// Pieces inherit their source polygon, so a later hull that lists the same source cuts them again.
// A mere touch also counts as a cut, since the polygon is replaced by pieces.
bool DynamicMesh::ClipPolys(const DetailHullList& list)
{
    bool cutAny = false;
    CarveScratchArray<DynamicMeshPiece> pieces;
    PointList points;
    LabelList labels;
    // Per source polygon, whether the hull at hand lists it (set and cleared per hull).
    int32_t sourceCount = 0;
    for (int32_t source : sourcePolys)
        sourceCount = std::max(sourceCount, source + 1);
    CarveScratchArray<uint8_t> listed;
    listed.assign(sourceCount, 0);
    for (const DetailHull& hull : list.hulls)
    {
        if (polys.empty())
            continue;
        for (int i = 0; i < hull.polyCount; ++i)
        {
            const int32_t source = list.polys[hull.firstPoly + i];
            if (source >= 0 && source < sourceCount)
                listed[source] = 1;
        }
        const Plane* planes = list.planes.data() + hull.firstPlane;
        // n is fixed here, so pieces appended for this hull wait for the next one.
        const int n = polys.size();
        int dropped = 0;
        for (int k = 0; k < n; ++k)
        {
            const int32_t source = sourcePolys[k];
            if (listed[source] == 0)
                continue;
            // A copy, because AppendPiece pushes to polys and may move its storage.
            const DynamicMeshPoly poly = polys[k];
            Vector3f corners[NavMaxPolyVertices];
            for (int i = 0; i < poly.vertCount; ++i)
                corners[i] = vertices[poly.verts[i]];
            IntersectPolygonHull(corners, poly.vertCount, planes, hull.planeCount, points, labels);
            if (points.size() == 0)
                continue;
            pieces.clear();
            SubtractIntersection(corners, poly.vertCount, points, labels, planes, pieces);
            MergePieces(pieces);
            for (const DynamicMeshPiece& piece : pieces)
                AppendPiece(piece, source);
            // Slots before dropped are dead. The first live one moves into the slot just cut, so a
            // single erase_front removes all cut polygons: with only slot 1 of three cut, slot 0
            // moves to 1 and the front slot goes.
            if (k != dropped)
            {
                polys[k] = polys[dropped];
                sourcePolys[k] = sourcePolys[dropped];
            }
            ++dropped;
            cutAny = true;
        }
        polys.erase_front(dropped);
        sourcePolys.erase_front(dropped);
        for (int i = 0; i < hull.polyCount; ++i)
        {
            const int32_t source = list.polys[hull.firstPoly + i];
            if (source >= 0 && source < sourceCount)
                listed[source] = 0;
        }
    }
    return cutAny;
}

// area is twice the x-z area and longest a squared length, so this asks for a width above roughly
// 0.01 of the tolerance. With tolerance 0.01 and length 1, area must exceed 0.0001. Flat and
// anticlockwise polygons fail at area > 0.
bool DynamicMesh::KeepsArea(const DynamicMeshPoly& poly) const
{
    if (poly.vertCount <= 2)
        return false;
    const Vector3f& origin = vertices[poly.verts[0]];
    float area = 0.0f, longest = 0.0f;
    for (int k = 1; k < poly.vertCount; ++k)
    {
        const Vector3f& v = vertices[poly.verts[k]];
        longest = std::fmax(longest, SqrMagnitude(v - origin));
        if (k >= 2)
            area += CrossXZ(vertices[poly.verts[k - 1]] - origin, v - origin);
    }
    const float limit = 0.01f * m_Epsilon;
    return area > 0.0f && area * area > limit * limit * longest;
}

// Joins the ends of short edges by replacing one index with the other in all polygons, so the
// neighbours close the gap once the caller removes this one. No vertex moves. If the shortest edge
// exceeds the tolerance, nothing changes.
void DynamicMesh::CollapsePolygon(int index)
{
    const DynamicMeshPoly poly = polys[index];
    uint16_t corners[NavMaxPolyVertices];
    float lengths[NavMaxPolyVertices];
    int count = poly.vertCount;
    for (int k = 0; k < count; ++k)
    {
        corners[k] = poly.verts[k];
        lengths[k] = SqrMagnitude(vertices[poly.verts[(k + 1) % count]] - vertices[poly.verts[k]]);
    }
    while (count > 2)
    {
        int shortest = 0;
        for (int k = 1; k < count; ++k)
            if (lengths[k] < lengths[shortest])
                shortest = k;
        if (lengths[shortest] > m_Epsilon * m_Epsilon)
            break;
        const uint16_t from = corners[shortest];
        const uint16_t to = corners[(shortest + 1) % count];
        if (from != to)
            for (DynamicMeshPoly& other : polys)
                for (int k = 0; k < other.vertCount; ++k)
                    if (other.verts[k] == from)
                        other.verts[k] = to;
        for (int k = shortest; k + 1 < count; ++k)
        {
            corners[k] = corners[k + 1];
            lengths[k] = lengths[k + 1];
        }
        --count;
    }
}

// The last polygon takes the free slot, so a loop over polys must look at the same index again.
void DynamicMesh::RemovePolygon(int index)
{
    polys[index] = polys.back();
    sourcePolys[index] = sourcePolys.back();
    polys.pop_back();
    sourcePolys.pop_back();
}

// Renumbers the vertices by first use, so indices handed out earlier are void afterwards.
void DynamicMesh::RemoveUnusedVertices()
{
    CarveScratchArray<int32_t> remap;
    remap.assign(vertices.size(), -1);
    CarveScratchArray<Vector3f> kept;
    for (DynamicMeshPoly& poly : polys)
        for (int k = 0; k < poly.vertCount; ++k)
        {
            int32_t& target = remap[poly.verts[k]];
            if (target == -1)
            {
                target = kept.size();
                kept.push_back(vertices[poly.verts[k]]);
            }
            poly.verts[k] = uint16_t(target);
        }
    vertices.swap(kept);
}

// Links polygons that have the same two vertices on an edge. Neighbours walk it in opposite
// directions: polygon 0 has 3 to 8 and is recorded under 3, polygon 4 has 8 to 3 and finds that
// record, and their codes become 5 and 1. An edge that meets only part of another stays unlinked.
void DynamicMesh::LinkNeighbours()
{
    struct EdgeRecord
    {
        uint16_t start, end, poly0, poly1, edge0, edge1;
        int32_t next;
    };
    // Free as a marker, because Finalize refuses more than kMaxPolygons polygons before linking.
    constexpr uint16_t kNone = 0xFFFF;
    CarveScratchArray<int32_t> heads;
    heads.assign(vertices.size(), -1);
    CarveScratchArray<EdgeRecord> records;
    for (int p = 0; p < polys.size(); ++p)
    {
        DynamicMeshPoly& poly = polys[p];
        for (int e = 0; e < NavMaxPolyVertices; ++e)
            poly.neis[e] = 0;
        for (int e = 0; e < poly.vertCount; ++e)
        {
            const uint16_t a = poly.verts[e], b = poly.verts[(e + 1) % poly.vertCount];
            if (a < b)
            {
                records.push_back({a, b, uint16_t(p), kNone, uint16_t(e), kNone, heads[a]});
                heads[a] = records.size() - 1;
            }
        }
    }
    for (int p = 0; p < polys.size(); ++p)
    {
        const DynamicMeshPoly& poly = polys[p];
        for (int e = 0; e < poly.vertCount; ++e)
        {
            const uint16_t a = poly.verts[e], b = poly.verts[(e + 1) % poly.vertCount];
            if (a <= b)
                continue;
            for (int32_t r = heads[b]; r != -1; r = records[r].next)
                if (records[r].end == a)
                {
                    records[r].poly1 = uint16_t(p);
                    records[r].edge1 = uint16_t(e);
                    break;
                }
        }
    }
    for (const EdgeRecord& record : records)
        if (record.poly1 != kNone)
        {
            polys[record.poly0].neis[record.edge0] = uint16_t(record.poly1 + 1);
            polys[record.poly1].neis[record.edge1] = uint16_t(record.poly0 + 1);
        }
}

// Collapsing slivers can leave repeated corners in their neighbours, so those are removed next;
// only then are the polygons counted, the vertices packed and the edges linked.
void DynamicMesh::Finalize()
{
    for (int i = 0; i < polys.size();)
    {
        if (KeepsArea(polys[i]))
        {
            ++i;
            continue;
        }
        CollapsePolygon(i);
        RemovePolygon(i);
    }
    for (int i = 0; i < polys.size();)
    {
        DynamicMeshPoly& poly = polys[i];
        int count = poly.vertCount;
        for (int k = 0; k < count && count > 1;)
        {
            const int next = (k + 1) % count;
            if (poly.verts[k] != poly.verts[next])
            {
                ++k;
                continue;
            }
            for (int m = next; m + 1 < count; ++m)
                poly.verts[m] = poly.verts[m + 1];
            --count;
            // k was the last corner and the repeat stood in slot 0, so k's own corner moved down
            // by one: 5 7 9 5 becomes 7 9 5 with k at 2.
            if (next < k)
                --k;
        }
        // A baked polygon that lost a corner to a collapsed sliver edge no longer matches its baked
        // detail triangles' corner numbers: it counts as new, so its detail mesh is cut afresh.
        if (count != poly.vertCount)
            poly.isNew = 1;
        poly.vertCount = uint8_t(count);
        if (count <= 2)
            RemovePolygon(i);
        else
            ++i;
    }
    if (polys.size() > kMaxPolygons)
        throw CarveLimitExceeded();
    RemoveUnusedVertices();
    LinkNeighbours();
}
