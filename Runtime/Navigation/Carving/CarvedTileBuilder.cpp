/*
 * Rebuilds one baked navigation tile with obstacle footprints cut out of it. Each shape becomes a
 * set of planes, widened by the walkable radius and lowered by the walkable height, which
 * BuildDetailHulls turns into footprints against the ground detail. The tile's polygons are
 * clipped by the footprints, given ground heights, finalized and paired with detail triangles. A
 * counting pass then sizes one block and a writing pass fills it, so both must pick the same
 * detail source for a polygon. Clipping works relative to the tile's centre, while the block holds
 * world positions.
 */
#include "Runtime/Navigation/Carving/CarvedTileBuilder.h"

#include <cmath>
#include <cstring>

#include "Runtime/Core/Math/MathUtility.h"
#include "Runtime/Navigation/Carving/DetailMesh.h"
#include "Runtime/Navigation/Carving/DynamicMesh.h"
#include "Runtime/Navigation/NavMesh/NavAllocHooks.h"
#include "Runtime/Navigation/NavMesh/NavMeshGeometry.h"

namespace
{
constexpr float kOctagonCorner = 1.0823922f; // corner distance of an octagon round a unit circle
constexpr float kBorderReach = 0.01f;

// A step of 1e-5 or less gives zero rather than a direction made of rounding noise, so coincident
// hull points add no offset.
FootprintPoint UnitOrZero(FootprintPoint d)
{
    const float length = std::sqrt(Dot2D(d, d));
    return length > 1e-5f ? d * (1.0f / length) : FootprintPoint {};
}

// Quarter turn from +x towards +z: (1, 0) gives (0, 1). Hull widening takes it as an edge's
// outward side.
FootprintPoint Perp(FootprintPoint u)
{
    return {-u.z, u.x};
}

bool Near(float a, float b, float target)
{
    return std::fmax(std::fabs(a - target), std::fabs(b - target)) < kBorderReach;
}

// Polygons wind clockwise in x-z, so an edge on the max x border runs towards smaller z; edges
// running the other way are rejected. The low bits number the sides 0, 2, 4, 6 for +x, +z, -x, -z.
// Corners must be world positions, like the header's bounds.
uint16_t BorderCode(const float* a, const float* b, const NavTileHeader& header)
{
    if (b[2] < a[2] && Near(a[0], b[0], header.boundsMax[0]))
        return 0x8000;
    if (b[0] > a[0] && Near(a[2], b[2], header.boundsMax[2]))
        return 0x8002;
    if (b[2] > a[2] && Near(a[0], b[0], header.boundsMin[0]))
        return 0x8004;
    if (b[0] < a[0] && Near(a[2], b[2], header.boundsMin[2]))
        return 0x8006;
    return 0;
}

// Bit k: the point lies on the polygon's edge from corner k to k + 1 (x-z).
uint32_t EdgeMask(const float* point, const float (*corners)[3], int count)
{
    uint32_t mask = 0;
    for (int k = 0; k < count; ++k)
    {
        float t = 0.0f;
        // The limit is squared, so it means 0.01 units. A point at corner 1 lies on edges 0 and 1
        // and gives mask 3.
        if (pointSegmentDistanceSquared2D(point, corners[k], corners[(k + 1) % count], &t) < 1e-4f)
            mask |= 1u << k;
    }
    return mask;
}

// Appends raw bytes without a bounds check, so the block must already have room for each Put.
class Writer
{
public:
    explicit Writer(uint8_t* block) : m_Cursor(block) {}
    template <class T>
    void Put(const T& value)
    {
        std::memcpy(m_Cursor, &value, sizeof value);
        m_Cursor += sizeof value;
    }
    void PutVector(const Vector3f& v)
    {
        const float xyz[3] = {v.x, v.y, v.z};
        Put(xyz);
    }
    uint8_t* Cursor() const { return m_Cursor; }

private:
    uint8_t* m_Cursor;
};

// Sets the out pair only once the block is complete; earlier exits leave the null and zero that
// BuildCarvedTile stored. The block then belongs to the caller.
int32_t Carve(uint8_t** outData, int32_t* outSize, const CarveTileView& tile, int shapeCount, const CarveShape* shapes, float walkableHeight,
    float walkableRadius, float tileSize)
{
    const NavTileHeader& header = *tile.header;
    const Vector3f boundsMin(header.boundsMin[0], header.boundsMin[1], header.boundsMin[2]);
    const Vector3f boundsMax(header.boundsMax[0], header.boundsMax[1], header.boundsMax[2]);
    const Vector3f center = (boundsMin + boundsMax) * 0.5f;

    DetailMesh detail;
    BuildDetailMesh(detail, tile, center);

    DetailHullList footprints;
    CarveScratchArray<Plane> planes;
    for (int s = 0; s < shapeCount; ++s)
    {
        const CarveShape& shape = shapes[s];
        bool built = false;
        if (shape.kind == kCarveShapeBox)
            built = BuildBoxCarveHull(planes, shape, center, walkableHeight, walkableRadius);
        else if (shape.kind == kCarveShapeCapsule)
            built = BuildCapsuleCarveHull(planes, shape, center, walkableHeight, walkableRadius);
        // An unknown kind or an outline of fewer than three corners cuts nothing; the remaining
        // shapes are still processed.
        if (!built)
            continue;
        // A right-angled corner widened by the radius moves out 1.41421 times as far, which 1.415
        // just covers.
        const float side = walkableRadius * 1.415f;
        MinMaxAABB box {shape.bounds.m_Min - center, shape.bounds.m_Max - center};
        // The box grows downwards by the height because ground that close below an obstacle lacks
        // headroom; its top stays put.
        box.m_Min -= Vector3f(side, walkableHeight * 1.415f, side);
        box.m_Max += Vector3f(side, 0.0f, side);
        BuildDetailHulls(footprints, planes.data(), planes.size(), box, detail, tile);
    }

    // A tile 16 units wide gives about 0.001. Polygon and detail clipping share this value.
    const float tolerance = tileSize * (1.0f / 16384.0f);
    DynamicMesh mesh(tolerance);
    mesh.Reserve(header.vertCount, header.polyCount);
    for (int v = 0; v < header.vertCount; ++v)
        mesh.AddVertex(Vector3f(tile.verts[3 * v], tile.verts[3 * v + 1], tile.verts[3 * v + 2]) - center);
    // The second argument is the baked polygon's index, read back later through sourcePolys to
    // find area, ground and detail.
    for (int p = 0; p < header.polyCount; ++p)
        mesh.AddPolygon(tile.polys[p], p);
    if (!mesh.ClipPolys(footprints))
        return kCarvedTileUnchanged;
    // Everything was carved away: a success with no data, unlike the unchanged result above.
    if (mesh.polys.empty())
        return kCarvedTileCarved;

    // New corners follow the ground of the baked polygon they were cut from.
    {
        // Stays -1 for vertices that no new polygon uses, which keep their baked height. Where new
        // polygons share a vertex, the last one supplies the ground, so the vertex still has a
        // single height.
        CarveScratchArray<int32_t> heightSource;
        heightSource.assign(mesh.vertices.size(), -1);
        for (int p = 0; p < mesh.polys.size(); ++p)
            if (mesh.polys[p].isNew)
                for (int k = 0; k < mesh.polys[p].vertCount; ++k)
                    heightSource[mesh.polys[p].verts[k]] = mesh.sourcePolys[p];
        for (int v = 0; v < mesh.vertices.size(); ++v)
            if (heightSource[v] >= 0)
                mesh.vertices[v].y = PickDetailPolyHeight(detail, heightSource[v], mesh.vertices[v]);
    }
    // From here on the polygon and vertex indices are the ones written out, and neis holds
    // neighbour index + 1, or 0 for none.
    mesh.Finalize();

    ClippedDetailMeshes clipped;
    ClipDetailMeshes(clipped, mesh, detail, center, tolerance);

    const int64_t vertexCount = mesh.vertices.size();
    const int64_t polyCount = mesh.polys.size();
    int64_t detailVertCount = 0, detailTriCount = 0;
    // Detail comes from one of three sources: an untouched polygon keeps its baked detail, a new
    // one takes its clipped detail, and a new one without any gets a plain fan, so five corners
    // count as three triangles and no extra vertices.
    for (int p = 0; p < polyCount; ++p)
    {
        const DynamicMeshPoly& poly = mesh.polys[p];
        int64_t verts = 0, tris = 0;
        if (poly.isNew == 0)
        {
            const NavDetailRange& range = tile.detailRanges[mesh.sourcePolys[p]];
            verts = range.vertCount;
            tris = range.triCount;
        }
        else if (clipped.perPoly[p].present)
        {
            verts = clipped.perPoly[p].vertexCount;
            tris = clipped.perPoly[p].indexCount / 3;
        }
        else
            tris = poly.vertCount - 2;
        // Both counts are stored in 16 bits per polygon.
        if (verts > 0xFFFF || tris > 0xFFFF)
            throw CarveLimitExceeded();
        detailVertCount += verts;
        detailTriCount += tris;
    }
    // Must match what is written below: 12 bytes are three floats, 8 bytes are a triangle's four
    // 16-bit values. The 64-bit sums cannot wrap before the limit check.
    const int64_t size = int64_t(sizeof(NavTileHeader)) + 12 * vertexCount + int64_t(sizeof(NavPoly) + sizeof(NavDetailRange)) * polyCount +
                         12 * detailVertCount + 8 * detailTriCount;
    if (vertexCount > 0xFFFF || size > INT32_MAX)
        throw CarveLimitExceeded();
    // The last step that can fail. Nothing after it throws, so the block cannot leak; keep it that
    // way when adding code.
    auto* block = static_cast<uint8_t*>(NavAlloc(size_t(size)));
    if (block == nullptr)
        return kCarvedTileCarved;
    std::memset(block, 0, size_t(size));

    // Written section by section in one pass; the detail sections run behind the ranges.
    NavTileHeader carvedHeader = header;
    carvedHeader.polyCount = int32_t(polyCount);
    carvedHeader.detailRangeCount = int32_t(polyCount);
    carvedHeader.vertCount = int32_t(vertexCount);
    carvedHeader.detailVertCount = int32_t(detailVertCount);
    carvedHeader.detailTriCount = int32_t(detailTriCount);
    // No box nodes are written and the size leaves no room for them, so the baked count must not
    // survive the header copy.
    carvedHeader.boxNodeCount = 0;
    Writer out(block);
    out.Put(carvedHeader);
    for (const Vector3f& v : mesh.vertices)
        out.PutVector(v + center);
    // Reads back the vertices just written, because the border and edge tests need world
    // positions.
    const auto* carvedVerts = reinterpret_cast<const float*>(block + sizeof(NavTileHeader));
    for (int p = 0; p < polyCount; ++p)
    {
        const DynamicMeshPoly& poly = mesh.polys[p];
        NavPoly written {};
        written.vertCount = poly.vertCount;
        written.area = tile.polys[mesh.sourcePolys[p]].area;
        // One bit per area: area 3 gives flags 8. The baked flags are not carried over.
        written.flags = 1u << written.area;
        for (int e = 0; e < poly.vertCount; ++e)
        {
            written.verts[e] = poly.verts[e];
            written.neighbours[e] = poly.neis[e];
            // An edge without a neighbour may lie on the tile's border and then gets the side's
            // code; otherwise it stays 0.
            if (poly.neis[e] == 0)
                written.neighbours[e] = BorderCode(&carvedVerts[3 * poly.verts[e]], &carvedVerts[3 * poly.verts[(e + 1) % poly.vertCount]], header);
        }
        out.Put(written);
    }
    // Three cursors advance together: ranges through out, vertices behind all the ranges,
    // triangles behind all the vertices. The start offsets rely on the totals of the counting
    // pass.
    Writer detailVerts(out.Cursor() + sizeof(NavDetailRange) * size_t(polyCount));
    Writer detailTris(detailVerts.Cursor() + 12 * size_t(detailVertCount));
    uint32_t vertTotal = 0, triTotal = 0;
    for (int p = 0; p < polyCount; ++p)
    {
        const DynamicMeshPoly& poly = mesh.polys[p];
        NavDetailRange range {};
        range.triBase = triTotal;
        if (poly.isNew == 0)
        {
            // Triangle indices are local to the polygon, so they are copied as they are and only
            // the range's bases change.
            const NavDetailRange& baked = tile.detailRanges[mesh.sourcePolys[p]];
            range.vertBase = vertTotal;
            range.vertCount = baked.vertCount;
            range.triCount = baked.triCount;
            for (uint32_t v = 0; v < baked.vertCount; ++v)
            {
                const float* source = &tile.detailVerts[3 * (size_t(baked.vertBase) + v)];
                detailVerts.PutVector(Vector3f(source[0], source[1], source[2]));
            }
            for (uint32_t t = 0; t < baked.triCount; ++t)
                detailTris.Put(tile.detailTris[baked.triBase + t]);
        }
        else if (clipped.perPoly[p].present)
        {
            const ClippedDetailMeshes::Entry& entry = clipped.perPoly[p];
            range.vertBase = vertTotal;
            range.vertCount = uint16_t(entry.vertexCount);
            range.triCount = uint16_t(entry.indexCount / 3);
            float corners[NavMaxPolyVertices][3];
            for (int k = 0; k < poly.vertCount; ++k)
                std::memcpy(corners[k], &carvedVerts[3 * poly.verts[k]], sizeof corners[k]);
            // Unlike the mesh vertices these get no centre added; they are already in the space of
            // the world corners used below.
            for (int v = 0; v < entry.vertexCount; ++v)
                detailVerts.PutVector(clipped.vertices[entry.firstVertex + v]);
            for (int t = 0; t < entry.indexCount / 3; ++t)
            {
                NavDetailTriangle triangle {};
                uint32_t masks[3];
                for (int k = 0; k < 3; ++k)
                {
                    const uint16_t index = clipped.indices[entry.firstIndex + 3 * t + k];
                    // Indices below vertCount mean the polygon's own corners, so detail vertices
                    // start after them: with five corners, clipped index 2 becomes 7.
                    triangle.indices[k] = uint16_t(index + poly.vertCount);
                    masks[k] = EdgeMask(&clipped.vertices[entry.firstVertex + index].x, corners, poly.vertCount);
                }
                // Two corners sharing a mask bit lie on the same polygon edge, so the side between
                // them is an outer one. Masks 3, 2 and 8 share a bit only in the first pair and
                // give 0x01.
                triangle.indices[3] = uint16_t(((masks[0] & masks[1]) ? 0x01 : 0) | ((masks[1] & masks[2]) ? 0x04 : 0) | ((masks[0] & masks[2]) ? 0x10 : 0));
                detailTris.Put(triangle);
            }
        }
        else
        {
            const int count = poly.vertCount - 2;
            range.triCount = uint16_t(count);
            for (int i = 0; i < count; ++i)
            {
                // Fan round corner 0, with the same side bits as above. The side opposite corner 0
                // is always outer; the first and last triangles add one more. A quad gives (0, 1,
                // 2) with 0x05 and (0, 2, 3) with 0x14; a lone triangle has all three, 0x15.
                uint16_t flags = 0x04;
                if (count == 1)
                    flags = 0x15;
                else if (i == 0)
                    flags = 0x05;
                else if (i == count - 1)
                    flags = 0x14;
                const NavDetailTriangle triangle {{0, uint16_t(i + 1), uint16_t(i + 2), flags}};
                detailTris.Put(triangle);
            }
        }
        vertTotal += range.vertCount;
        triTotal += range.triCount;
        out.Put(range);
    }
    *outData = block;
    *outSize = int32_t(size);
    return kCarvedTileCarved;
}
} // namespace

// Builds the planes from the widened x-z outline plus a slab along the shape's up direction. A
// point is inside where Dot(normal, point) + distance is not positive. Points are relative to the
// tile's centre, whereas shape.bounds is in world space.
bool BuildCarveHullPlanes(CarveScratchArray<Plane>& planes, const CarveShape& shape, const Vector3f& tileCenter, const Vector3f* points,
    int pointCount, float walkableHeight, float walkableRadius)
{
    planes.clear();
    CarveScratchArray<FootprintPoint> flat, hull;
    for (int i = 0; i < pointCount; ++i)
        flat.push_back({points[i].x, points[i].z});
    hull.resize(pointCount + 1);
    hull.resize(ConvexHull2D(flat.data(), flat.size(), hull.data()));
    SimplifyHull(hull, 0.1f * walkableRadius);

    CarveScratchArray<FootprintPoint> widened;
    const int count = hull.size();
    for (int i = 0; i < count; ++i)
    {
        const FootprintPoint q = hull[i];
        const FootprintPoint t = UnitOrZero(q - hull[(i + count - 1) % count]);
        const FootprintPoint v = UnitOrZero(hull[(i + 1) % count] - q);
        const float turn = Dot2D(t, v);
        // turn is the cosine between the incoming and outgoing edges. Past a right angle a single
        // mitred corner would run far out, so two corners are added. This also gives a two-point
        // outline, such as a thin upright wall, four corners.
        if (turn < -1e-4f)
        {
            const float reach = 0.75f * std::fabs(turn) + 0.25f;
            widened.push_back(q + (Perp(t) + t * reach) * walkableRadius);
            widened.push_back(q + (Perp(v) + t * reach) * walkableRadius);
            continue;
        }
        // Mitre: dividing by the squared length moves both edges out by exactly the radius. With t
        // = (1, 0), v = (0, -1) and radius 1, n is (0.5, 0.5) and the corner moves by (1, 1). A
        // zero n leaves the point where it is.
        const FootprintPoint n = (Perp(t) + Perp(v)) * 0.5f;
        const float lengthSquared = Dot2D(n, n);
        widened.push_back(lengthSquared > 0.0f ? q + n * (walkableRadius / lengthSquared) : q);
    }
    if (widened.size() < 3)
        return false;
    AppendOutlinePlanes(widened.data(), widened.size(), planes);

    const float sx = std::fmax(shape.extents.y, shape.extents.z);
    const float sy = std::fmax(shape.extents.x, shape.extents.z);
    const float sz = std::fmax(shape.extents.x, shape.extents.y);
    // Each axis is weighted by its own y, so flipping an axis changes nothing and up never points
    // down. An upright box gets exactly the y axis.
    Vector3f up = shape.xAxis * (shape.xAxis.y * sx) + shape.yAxis * (shape.yAxis.y * sy) + shape.zAxis * (shape.zAxis.y * sz);
    const float upLength = Magnitude(up);
    up = upLength > 1e-5f ? up / upLength : Vector3f::yAxis;
    float lo = Dot(up, points[0]), hi = lo;
    for (int i = 1; i < pointCount; ++i)
    {
        lo = std::fmin(lo, Dot(up, points[i]));
        hi = std::fmax(hi, Dot(up, points[i]));
    }
    // The lower plane sits walkableHeight beneath the lowest point along up; the upper one touches
    // the highest.
    planes.push_back({-up, lo - walkableHeight});
    planes.push_back({up, -hi});
    // 0.9848077 is the cosine of 10 degrees. With more tilt the slanted slab would reach past the
    // shape's height over the widened outline, so level planes cap it at the bounds.
    if (std::fabs(up.y) <= 0.9848077f)
    {
        planes.push_back({Vector3f(0.0f, -1.0f, 0.0f), shape.bounds.m_Min.y - tileCenter.y - walkableHeight});
        planes.push_back({Vector3f(0.0f, 1.0f, 0.0f), -(shape.bounds.m_Max.y - tileCenter.y)});
    }
    return true;
}

bool BuildBoxCarveHull(CarveScratchArray<Plane>& planes, const CarveShape& shape, const Vector3f& tileCenter, float walkableHeight, float walkableRadius)
{
    Vector3f corners[kBoxCornerCount];
    BoxCorners(shape.center - tileCenter, shape.extents, shape.xAxis, shape.yAxis, shape.zAxis, corners);
    return BuildCarveHullPlanes(planes, shape, tileCenter, corners, kBoxCornerCount, walkableHeight, walkableRadius);
}

// Encloses the capsule in points: eight directions with four rings, plus two poles, exactly
// filling the 34 entries.
bool BuildCapsuleCarveHull(CarveScratchArray<Plane>& planes, const CarveShape& shape, const Vector3f& tileCenter, float walkableHeight,
    float walkableRadius)
{
    float radius = 0.0f, half = 0.0f;
    CapsuleRadiusAndHalfLength(shape.extents, &radius, &half);
    const float ra = radius * kOctagonCorner;
    // The profile is an octagon too: its corner at 45 degrees lies rb out and rb up. For radius 1,
    // ra is about 1.082 and rb about 0.765.
    const float rb = radius * 0.70710677f * kOctagonCorner;
    const Vector3f origin = shape.center - tileCenter;
    Vector3f points[34];
    int count = 0;
    for (int i = 0; i < 8; ++i)
    {
        const float angle = float(i) * 0.125f * kPI * 2.0f;
        const Vector3f d = shape.xAxis * std::cos(angle) + shape.zAxis * std::sin(angle);
        points[count++] = origin + d * ra - shape.yAxis * half;
        points[count++] = origin + d * ra + shape.yAxis * half;
        points[count++] = origin + d * rb - shape.yAxis * (half + rb);
        points[count++] = origin + d * rb + shape.yAxis * (half + rb);
    }
    points[count++] = origin - shape.yAxis * (half + ra);
    points[count++] = origin + shape.yAxis * (half + ra);
    return BuildCarveHullPlanes(planes, shape, tileCenter, points, count, walkableHeight, walkableRadius);
}

// Clears the outputs first, so any result without a block reads as null and zero.
int32_t BuildCarvedTile(uint8_t** outData, int32_t* outSize, const uint8_t* bakedData, size_t bakedSize, int shapeCount, const CarveShape* shapes,
    float walkableHeight, float walkableRadius, float tileSize)
{
    *outData = nullptr;
    *outSize = 0;
    if (shapeCount <= 0 || shapes == nullptr)
        return kCarvedTileUnchanged;
    CarveTileView tile {};
    if (!ReadCarveTileView(bakedData, bakedSize, &tile))
        return kCarvedTileFailed;
    try
    {
        return Carve(outData, outSize, tile, shapeCount, shapes, walkableHeight, walkableRadius, tileSize);
    }
    catch (const CarveScratchExhausted&)
    {
        // Running out of scratch reports the same as a fully carved tile: carved, with no data.
        // Unwinding has already freed the scratch arrays.
        return kCarvedTileCarved;
    }
    catch (const CarveLimitExceeded&)
    {
        return kCarvedTileFailed;
    }
}
