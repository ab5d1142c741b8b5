/*
 * Reads traced paths back as point lists, as one triangle mesh and as a bounding rectangle,
 * leaving the stored paths unchanged. GetPath and Decompose both strip straight vertices from
 * copies, while GetBounds merges the bounds the paths already carry. Decompose passes the stripped
 * contours to libtess2, welds the resulting corners in temporary arrays and replaces the caller's
 * arrays as its last step.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Meshes/Sprites/SpriteMeshGenerator.h"
#include "Runtime/Meshes/Sprites/Tess2.h"

namespace
{
bool PointNearSegment(const OutlineVertex& p, const OutlineVertex& a, const OutlineVertex& b)
{
    // Finds the nearest point of the segment, not of its endless line, so the tip of a spike
    // counts as far away: (6, 0) between (0, 0) and (4, 0) is 2 from the segment and is kept.
    const float sx = b.x - a.x, sy = b.y - a.y;
    const float h = (p.x - a.x) * sx + (p.y - a.y) * sy;
    const float lengthSquared = sx * sx + sy * sy;
    float cx = a.x, cy = a.y;
    // Also catches a segment of zero length, where both sides are 0, so the division below has a
    // positive divisor.
    if (h >= lengthSquared)
        cx = b.x, cy = b.y;
    else if (h > 0.0f)
        cx = a.x + sx * h / lengthSquared, cy = a.y + sy * h / lengthSquared;
    const float dx = p.x - cx, dy = p.y - cy;
    return std::sqrt(dx * dx + dy * dy) <= 1e-4f;
}

// Owns one tessellator for the length of a decomposition.
struct Tessellator
{
    Tessellator() : tess(tessNewTess(nullptr)) {}
    ~Tessellator()
    {
        if (tess)
            tessDeleteTess(tess);
    }
    // A copy would delete the same tessellator a second time.
    Tessellator(const Tessellator&) = delete;
    Tessellator& operator=(const Tessellator&) = delete;
    TESStesselator* tess;
};
} // namespace

void OutlinePath::RemoveStraightVertices(std::vector<OutlineVertex>& v)
{
    // After a removal the same i is tested again, because the vertex now has a new neighbour.
    for (size_t i = 0; i + 2 < v.size(); ++i)
        while (i + 2 < v.size() && PointNearSegment(v[i + 1], v[i], v[i + 2]))
            v.erase(v.begin() + std::ptrdiff_t(i + 1));
    // The loop does not test the first and last vertices, whose neighbours lie across the seam.
    // The size checks leave at least two vertices of a longer path.
    if (v.size() > 2 && PointNearSegment(v[0], v.back(), v[1]))
        v.erase(v.begin());
    if (v.size() > 2 && PointNearSegment(v.back(), v[v.size() - 2], v[0]))
        v.pop_back();
}

OutlinePath SpriteMeshGenerator::GetPath(int32_t index) const
{
    OutlinePath path = paths[size_t(index)];
    OutlinePath::RemoveStraightVertices(path.points);
    return path;
}

bool SpriteMeshGenerator::GetBounds(Rectf& bounds) const
{
    if (paths.empty())
        return false;
    float minX = std::numeric_limits<float>::max(), minY = minX;
    float maxX = std::numeric_limits<float>::lowest(), maxY = maxX;
    for (const OutlinePath& path : paths)
    {
        minX = std::min(minX, path.minX), minY = std::min(minY, path.minY);
        maxX = std::max(maxX, path.maxX), maxY = std::max(maxY, path.maxY);
    }
    bounds = Rectf(minX, minY, maxX - minX, maxY - minY);
    return true;
}

bool SpriteMeshGenerator::Decompose(dynamic_array<Vector2f>& vertices, dynamic_array<uint16_t>& indices,
                                    bool snap) const
{
    if (paths.empty())
        return true;
    Tessellator tessellator;
    if (!tessellator.tess)
        return true;
    // The tessellator copies each contour as it is added, so one copy buffer serves every path.
    std::vector<OutlineVertex> copy;
    for (const OutlinePath& path : paths)
    {
        copy = path.points;
        OutlinePath::RemoveStraightVertices(copy);
        if (!copy.empty())
            tessAddContour(tessellator.tess, 2, &copy[0].x, int(sizeof(OutlineVertex)), int(copy.size()));
    }
    // An outer outline winds +1 and a hole inside it -1, so the hole sums to 0 and stays empty,
    // while overlapping outer outlines sum to 2 and stay filled. The 3 and 2 ask for triangles and
    // two coordinates per vertex, the layout the loop below reads.
    tessTesselate(tessellator.tess, TESS_WINDING_NONZERO, TESS_POLYGONS, 3, 2, nullptr);
    const int triangleCount = tessGetElementCount(tessellator.tess);
    const TESSindex* elements = tessGetElements(tessellator.tess);
    const TESSreal* coordinates = tessGetVertices(tessellator.tess);

    // Results collect here so that the early return for too many vertices leaves the caller's
    // arrays untouched.
    dynamic_array<Vector2f> welded(kMemTempAlloc);
    dynamic_array<uint16_t> weldedIndices(kMemTempAlloc);
    for (int triangle = 0; elements && coordinates && triangle < triangleCount; ++triangle)
        for (int corner = 0; corner < 3; ++corner)
        {
            const TESSindex source = elements[triangle * 3 + corner];
            const float x = coordinates[source * 2], y = coordinates[source * 2 + 1];
            // A linear search for the first vertex within 1e-5 on both axes; its cost grows with
            // the number of distinct vertices.
            size_t found = 0;
            while (found < welded.size() &&
                   !(std::fabs(welded[found].x - x) <= 1e-5f && std::fabs(welded[found].y - y) <= 1e-5f))
                ++found;
            // The position of the new vertex becomes its index, so 65535 is the last one accepted.
            if (found == welded.size())
            {
                // Past the reach of 16-bit indices the mesh cannot be drawn: the caller keeps its own.
                if (found > std::numeric_limits<uint16_t>::max())
                    return false;
                welded.push_back(Vector2f(x, y));
            }
            weldedIndices.push_back(uint16_t(found));
        }
    // Rounding follows welding, so vertices that land on the same pixel stay separate entries and
    // the indices remain valid.
    if (snap)
        for (Vector2f& vertex : welded)
            vertex = Vector2f(std::floor(vertex.x + 0.5f), std::floor(vertex.y + 0.5f));
    vertices = dynamic_array<Vector2f>(vertices.get_memory_label());
    indices = dynamic_array<uint16_t>(indices.get_memory_label());
    vertices.assign(welded.begin(), welded.end());
    indices.assign(weldedIndices.begin(), weldedIndices.end());
    return true;
}
