/*
 * Finds which polygons of a neighbouring tile continue a given border edge. MatchBorderEdges
 * flattens the source profile to pairs of border coordinate and height, builds and flattens a
 * profile for each candidate edge of the target tile, and compares the two piecewise linear
 * curves. Both are flattened with the same side, so their coordinates are comparable. Nothing is
 * kept between calls; results go to the caller's arrays.
 */
#include "Runtime/Navigation/NavMesh/NavMeshEdgeProfile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace
{
// Points gathered before thinning.
constexpr int GatherLimit = 64;
// Compared with a squared distance, so a detail vertex may lie up to 0.01 units off the edge.
constexpr float OnEdgeDistanceSquared = 0.0001f;
// A fraction of the edge length, not a distance: on an edge 4 units long it is 0.0004 units.
constexpr float EdgeEndMargin = 0.0001f;
// Used twice: for how far two edges may lie apart across the border, and for trimming both ends of
// an overlap along it.
constexpr float BorderTolerance = 0.01f;

// t is the position along the edge as a fraction of its length, and the key the points are sorted
// by.
struct ProfilePoint
{
    float p[3];
    float t;
};

// Ignores height. The clamp makes a point beyond an end measure to that end vertex, and a
// zero-length edge measures to a.
float DistanceSquared2D(const float* p, const float* a, const float* b, float& t)
{
    const float dx = b[0] - a[0];
    const float dz = b[2] - a[2];
    const float length = dx * dx + dz * dz;
    t = length > 0.0f ? ((p[0] - a[0]) * dx + (p[2] - a[2]) * dz) / length : 0.0f;
    t = std::fmin(std::fmax(t, 0.0f), 1.0f);
    const float ex = a[0] + t * dx - p[0];
    const float ez = a[2] + t * dz - p[2];
    return ex * ex + ez * ez;
}

// Height counts here, because thinning must notice a point that rises above or dips below its
// neighbours.
float DistanceSquared3D(const float* p, const float* a, const float* b)
{
    float d[3], ap[3];
    float length = 0.0f, along = 0.0f;
    for (int k = 0; k < 3; ++k)
    {
        d[k] = b[k] - a[k];
        ap[k] = p[k] - a[k];
        length += d[k] * d[k];
        along += ap[k] * d[k];
    }
    const float t = length > 0.0f ? std::fmin(std::fmax(along / length, 0.0f), 1.0f) : 0.0f;
    float result = 0.0f;
    for (int k = 0; k < 3; ++k)
    {
        const float e = a[k] + t * d[k] - p[k];
        result += e * e;
    }
    return result;
}

const float* PolyVertex(const dtMeshTile& tile, const NavPoly& poly, int i)
{
    return &tile.verts[3 * size_t(poly.verts[i])];
}

// Border axis and the axis along the border, by side; other sides have none.
bool BorderAxes(int side, int& across, int& along)
{
    if (side == 0 || side == 4)
    {
        across = 0;
        along = 2;
        return true;
    }
    if (side == 2 || side == 6)
    {
        across = 2;
        along = 0;
        return true;
    }
    return false;
}

// (u, y) pairs ordered so u grows.
int Project(const NavEdgeProfile& profile, int side, float (&out)[NavEdgeProfileMaxPoints][2])
{
    int across = 0, along = 0;
    const bool onAxis = BorderAxes(side, across, along);
    for (int i = 0; i < profile.count; ++i)
    {
        out[i][0] = onAxis ? profile.points[i][along] : 0.0f;
        out[i][1] = onAxis ? profile.points[i][1] : 0.0f;
    }
    // An edge may run either way along the border. Profile points are already in order along the
    // edge, so a reversal is enough: u values 4, 2, 0 become 0, 2, 4.
    if (profile.count > 1 && !(out[0][0] < out[profile.count - 1][0]))
        for (int i = 0, j = profile.count - 1; i < j; ++i, --j)
            std::swap(out[i], out[j]);
    return profile.count;
}

// A segment with no extent along the border answers with the height of a, which avoids dividing by
// zero.
float HeightAt(const float* a, const float* b, float u)
{
    const float span = b[0] - a[0];
    const float t = span != 0.0f ? (u - a[0]) / span : 0.0f;
    return a[1] + t * (b[1] - a[1]);
}

// Compares each source segment with each target segment; one pair that comes close enough in
// height is enough.
bool ProfilesMeet(const float (&source)[NavEdgeProfileMaxPoints][2], int sourceCount,
    const float (&target)[NavEdgeProfileMaxPoints][2], int targetCount, float cellSize)
{
    // Squared to compare with squared height differences: a cellSize of 0.5 gives 0.25, so a step
    // of exactly 0.5 still meets.
    const float step = cellSize * cellSize;
    for (int i = 0; i + 1 < sourceCount; ++i)
        for (int j = 0; j + 1 < targetCount; ++j)
        {
            const float* a0 = source[i];
            const float* a1 = source[i + 1];
            const float* b0 = target[j];
            const float* b1 = target[j + 1];
            // The trim rejects edges that touch only at a corner: for 0..1 and 1..2, low is 1.01
            // and high is 0.99.
            const float low = std::fmax(a0[0], b0[0]) + BorderTolerance;
            const float high = std::fmin(a1[0], b1[0]) - BorderTolerance;
            if (!(low < high))
                continue;
            const float d0 = HeightAt(b0, b1, low) - HeightAt(a0, a1, low);
            const float d1 = HeightAt(b0, b1, high) - HeightAt(a0, a1, high);
            // Opposite signs mean the segments cross between low and high, so they meet even when
            // both ends differ by more than cellSize, as with differences of -1 and 2.
            if (d0 * d1 < 0.0f || d0 * d0 <= step || d1 * d1 <= step)
                return true;
        }
    return false;
}
} // namespace

// Starts with the two end vertices, inserts detail vertices between them in order of t, then
// thins. The ends are never removed by thinning, so a max below 2 still yields two points. Keep
// max within NavEdgeProfileMaxPoints so that the end vertex fits in the result.
void BuildEdgeProfile(const dtMeshTile& tile, int poly, int edge, int max, NavEdgeProfile& out)
{
    const NavPoly& p = tile.polys[poly];
    const float* start = PolyVertex(tile, p, edge);
    const float* end = PolyVertex(tile, p, (edge + 1) % p.vertCount);
    ProfilePoint points[GatherLimit];
    int count = 2;
    std::memcpy(points[0].p, start, sizeof points[0].p);
    points[0].t = 0.0f;
    std::memcpy(points[1].p, end, sizeof points[1].p);
    points[1].t = 1.0f;

    const float dx = end[0] - start[0];
    const float dz = end[2] - start[2];
    const float edgeLength = std::sqrt(dx * dx + dz * dz);
    const NavDetailRange& range = tile.detailRanges[poly];
    for (uint32_t v = 0; v < range.vertCount && count < GatherLimit; ++v)
    {
        const float* vertex = &tile.detailVerts[3 * (size_t(range.vertBase) + v)];
        float projection = 0.0f;
        // Written as a negated less-than so that a NaN distance is skipped too.
        if (!(DistanceSquared2D(vertex, start, end, projection) < OnEdgeDistanceSquared))
            continue;
        const float ox = vertex[0] - start[0];
        const float oz = vertex[2] - start[2];
        const float t = edgeLength > 0.0f ? std::sqrt(ox * ox + oz * oz) / edgeLength : 0.0f;
        // Drops detail vertices that coincide with the ends. On a zero-length edge t is 0, so none
        // is added.
        if (t < EdgeEndMargin || t > 1.0f - EdgeEndMargin)
            continue;
        int at = 0;
        // Since t lies strictly between 0 and 1, the search stops after the first point and no
        // later than the last, which keeps the end vertices in place.
        while (at < count && points[at].t < t)
            ++at;
        for (int i = count; i > at; --i)
            points[i] = points[i - 1];
        std::memcpy(points[at].p, vertex, sizeof points[at].p);
        points[at].t = t;
        ++count;
    }

    // Each pass removes the inner point closest to the segment between its current neighbours, so
    // points on a straight run go before bends. Distances are measured again each time because a
    // removal changes the neighbours.
    while (count > max && count > 2)
    {
        int weakest = 1;
        float weakestDistance = DistanceSquared3D(points[1].p, points[0].p, points[2].p);
        for (int i = 2; i + 1 < count; ++i)
        {
            const float d = DistanceSquared3D(points[i].p, points[i - 1].p, points[i + 1].p);
            if (d < weakestDistance)
            {
                weakest = i;
                weakestDistance = d;
            }
        }
        for (int i = weakest; i + 1 < count; ++i)
            points[i] = points[i + 1];
        --count;
    }
    out.count = std::min(count, NavEdgeProfileMaxPoints);
    for (int i = 0; i < out.count; ++i)
        std::memcpy(out.points[i], points[i].p, sizeof out.points[i]);
}

int MatchBorderEdges(const NavEdgeProfile& profile, const dtMeshTile& target, int side, float cellSize,
    NavBorderMatch (&out)[NavBorderMaxMatches])
{
    if (profile.count < 2)
        return 0;
    int across = 0, along = 0;
    if (!BorderAxes(side, across, along))
        return 0;
    float source[NavEdgeProfileMaxPoints][2];
    const int sourceCount = Project(profile, side, source);
    // The whole source edge lies on one border line, so its first point gives the coordinate: x
    // for sides 0 and 4, z for sides 2 and 6.
    const float border = profile.points[0][across];
    const auto portal = uint16_t(NavNeighbourPortalBit | side);
    int matches = 0;
    // Polygons are visited in index order, so when more than NavBorderMaxMatches would match, the
    // lowest indices win.
    for (int32_t poly = 0; poly < target.header->polyCount && matches < NavBorderMaxMatches; ++poly)
    {
        const NavPoly& p = target.polys[poly];
        for (int edge = 0; edge < p.vertCount; ++edge)
        {
            // side is the target tile's own side: for side 4 only edges coded 0x8004 qualify. The
            // distance check then rejects portals on another border line.
            if (p.neighbours[edge] != portal || std::fabs(PolyVertex(target, p, edge)[across] - border) > BorderTolerance)
                continue;
            NavEdgeProfile targetProfile;
            BuildEdgeProfile(target, poly, edge, NavEdgeProfileMaxPoints, targetProfile);
            float projected[NavEdgeProfileMaxPoints][2];
            const int targetCount = Project(targetProfile, side, projected);
            if (!ProfilesMeet(source, sourceCount, projected, targetCount, cellSize))
                continue;
            // The range is the overlap of the two whole edges, not just of the segments that met:
            // 0..4 against 2..6 gives 2..4.
            out[matches++] = {poly, std::fmax(source[0][0], projected[0][0]),
                std::fmin(source[sourceCount - 1][0], projected[targetCount - 1][0])};
            break;
        }
    }
    return matches;
}
