/*
 * Computes a tetrahedral mesh over the unit cube's corners and streams it as an asset's bytes. The
 * encoder derives a unit ray for each corner, BuildCells turns corners and rays into linked cells
 * with their matrices, and the encoder then writes cells, rays, probe sets, positions and
 * coefficients in a fixed order. The geometry is worked out in double and narrowed to float only
 * when written. Inner cells come before outer ones in the list, and a fourth vertex index of -1 is
 * what tells an outer cell apart.
 */
#include "Content/LightProbeCubeWriter.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "Content/ContentByteWriter.h"

namespace
{
using Vec = std::array<double, 3>;

Vec Sub(const Vec& a, const Vec& b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
Vec Add(const Vec& a, const Vec& b)
{
    return {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
}
Vec Scale(const Vec& a, double s)
{
    return {a[0] * s, a[1] * s, a[2] * s};
}
double Dot(const Vec& a, const Vec& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
Vec Cross(const Vec& a, const Vec& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// The index's bits are the coordinates: probe 5 is binary 101, so x = 1, y = 0, z = 1.
Vec Corner(int32_t probe)
{
    return {double(probe & 1), double((probe >> 1) & 1), double((probe >> 2) & 1)};
}

// neighbors[k] is the cell across the face opposite vertex k; in an outer cell, slot 3 holds the
// inner cell it grew from. Slots start at 0, which is itself a valid cell index, so each one has
// to be filled. Inner cells leave the fourth column of rows at 0.
struct Cell
{
    std::array<int32_t, 4> indices{};
    std::array<int32_t, 4> neighbors{};
    // Row by row, as stored.
    std::array<std::array<double, 4>, 3> rows{};
};

// The arguments are copies, so sorting them leaves the callers' vertex order alone.
bool SameVertices(std::array<int32_t, 3> a, std::array<int32_t, 3> b)
{
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return a == b;
}

// Keeps the cell's vertex order: {0, 1, 3, 7} without k = 1 gives {0, 3, 7}. The winding may
// therefore point either way, and BuildCells corrects it for outer cells.
std::array<int32_t, 3> FaceOpposite(const Cell& cell, int k)
{
    std::array<int32_t, 3> face{};
    for (int i = 0, n = 0; i < 4; ++i)
        if (i != k)
            face[size_t(n++)] = cell.indices[size_t(i)];
    return face;
}

// All three corners on one side of the cube.
bool IsHullFace(const std::array<int32_t, 3>& face)
{
    // A corner's bit for an axis says which side it is on. Face {0, 1, 3} has bit 4 clear
    // throughout and lies on z = 0; {0, 1, 7} differs in all three bits and is inside the cube.
    for (int axis = 0; axis < 3; ++axis)
    {
        const int bit = 1 << axis;
        if ((face[0] & bit) == (face[1] & bit) && (face[1] & bit) == (face[2] & bit))
            return true;
    }
    return false;
}

// The inverse of the matrix whose columns are q0 - q3, q1 - q3, q2 - q3.
void SetInnerMatrix(Cell& cell)
{
    // Applied to P - q3, the rows give the barycentric weights of q0, q1 and q2; the weight of q3
    // is 1 minus their sum.
    const Vec q3 = Corner(cell.indices[3]);
    const Vec c0 = Sub(Corner(cell.indices[0]), q3);
    const Vec c1 = Sub(Corner(cell.indices[1]), q3);
    const Vec c2 = Sub(Corner(cell.indices[2]), q3);
    // The sign depends on the vertex order but cancels in the divisions below. For {0, 1, 3, 7}
    // the determinant is -1 and r0 is (1, 0, 0), so the first row is (-1, 0, 0) and the weight of
    // q0 is 1 - x.
    const double determinant = Dot(c0, Cross(c1, c2));
    const Vec r0 = Cross(c1, c2), r1 = Cross(c2, c0), r2 = Cross(c0, c1);
    for (int j = 0; j < 3; ++j)
    {
        cell.rows[0][size_t(j)] = r0[size_t(j)] / determinant;
        cell.rows[1][size_t(j)] = r1[size_t(j)] / determinant;
        cell.rows[2][size_t(j)] = r2[size_t(j)] / determinant;
    }
}

// P lies in the face swept to t when ((a1 - a0) x (a2 - a0)) . (P - a0) = 0 with ai = qi + t ri:
// a cubic in t whose monic coefficients are affine in P.
void SetOuterMatrix(Cell& cell, const std::vector<Vec>& rays)
{
    const Vec q0 = Corner(cell.indices[0]);
    const Vec e1 = Sub(Corner(cell.indices[1]), q0), e2 = Sub(Corner(cell.indices[2]), q0);
    const Vec& r0 = rays[size_t(cell.indices[0])];
    const Vec d1 = Sub(rays[size_t(cell.indices[1])], r0), d2 = Sub(rays[size_t(cell.indices[2])], r0);
    // The swept triangle's normal is n0 + t n1 + t^2 n2, from multiplying out (e1 + t d1) x (e2 +
    // t d2).
    const Vec n0 = Cross(e1, e2);
    const Vec n1 = Add(Cross(e1, d2), Cross(d1, e2));
    const Vec n2 = Cross(d1, d2);
    // The factor of t^3, by which everything is divided. It is not zero because the rays through
    // three corners of one side do not lie in a plane.
    const double cubic = -Dot(n2, r0);
    const auto row = [&](const Vec& normal, double constant) {
        return std::array<double, 4>{normal[0] / cubic, normal[1] / cubic, normal[2] / cubic, constant / cubic};
    };
    // The rows hold the factors of t^2, t and 1 in that order. The first three columns multiply P
    // and the fourth is the constant.
    cell.rows[0] = row(n2, -Dot(n2, q0) - Dot(n1, r0));
    cell.rows[1] = row(n1, -Dot(n1, q0) - Dot(n0, r0));
    cell.rows[2] = row(n0, -Dot(n0, q0));
}

std::vector<Cell> BuildCells(const std::vector<Vec>& rays)
{
    std::vector<Cell> cells;
    const int axisOrders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    for (const auto& order : axisOrders)
    {
        Cell cell;
        // Each tetrahedron walks from corner 0 to corner 7 one axis at a time. Order {1, 0, 2}
        // visits 0, 2, 3, 7.
        const int32_t first = 1 << order[0];
        cell.indices = {0, first, first | (1 << order[1]), 7};
        SetInnerMatrix(cell);
        cells.push_back(cell);
    }
    const Vec centre{0.5, 0.5, 0.5};
    // The bound is the fixed inner count, not cells.size(), because outer cells are appended
    // during the loop. Two faces of each tetrahedron lie on the hull, which makes the 12 outer
    // cells.
    for (int32_t inner = 0; inner < kUnitCubeInnerCellCount; ++inner)
        for (int k = 0; k < 4; ++k)
        {
            std::array<int32_t, 3> face = FaceOpposite(cells[size_t(inner)], k);
            if (!IsHullFace(face))
                continue;
            // (q2 - q0) x (q1 - q0) points out of the cube.
            const Vec q0 = Corner(face[0]);
            // For face {0, 1, 3} the cross product is (0, 0, -1) and its dot with q0 - centre is
            // 0.5, so the order stays. A swap negates the normals and the cubic factor alike, so
            // it changes the stored vertex order but not the matrix.
            if (Dot(Cross(Sub(Corner(face[2]), q0), Sub(Corner(face[1]), q0)), Sub(q0, centre)) < 0)
                std::swap(face[1], face[2]);
            Cell outer;
            outer.indices = {face[0], face[1], face[2], -1};
            outer.neighbors[3] = inner;
            SetOuterMatrix(outer, rays);
            cells.push_back(outer);
        }
    const int32_t count = int32_t(cells.size());
    for (int32_t index = 0; index < count; ++index)
    {
        Cell& cell = cells[size_t(index)];
        const bool outer = cell.indices[3] < 0;
        // An outer cell's slot 3 was set when the cell was made, so only its three open sides are
        // searched.
        for (int k = 0; k < (outer ? 3 : 4); ++k)
            for (int32_t other = 0; other < count; ++other)
            {
                const Cell& candidate = cells[size_t(other)];
                if (other == index)
                    continue;
                if (outer)
                {
                    // Across the open side through the edge opposite vertex k: the outer cell
                    // sharing that edge.
                    const int32_t a = cell.indices[size_t((k + 1) % 3)], b = cell.indices[size_t((k + 2) % 3)];
                    const auto has = [&](int32_t v) {
                        // Only the first three indices are searched, since the fourth is an inner
                        // cell's vertex or -1.
                        return std::find(candidate.indices.begin(), candidate.indices.begin() + 3, v) !=
                               candidate.indices.begin() + 3;
                    };
                    if (candidate.indices[3] < 0 && has(a) && has(b))
                        cell.neighbors[size_t(k)] = other;
                }
                else
                {
                    // Faces are compared as sets, because the outer cell may have had two vertices
                    // swapped.
                    const std::array<int32_t, 3> face = FaceOpposite(cell, k);
                    const bool candidateOuter = candidate.indices[3] < 0;
                    const std::array<int32_t, 3> candidateFace = {candidate.indices[0], candidate.indices[1],
                                                                  candidate.indices[2]};
                    bool shares = false;
                    if (candidateOuter)
                        shares = SameVertices(face, candidateFace);
                    else
                        for (int j = 0; j < 4 && !shares; ++j)
                            shares = SameVertices(face, FaceOpposite(candidate, j));
                    if (shares)
                        cell.neighbors[size_t(k)] = other;
                }
            }
    }
    return cells;
}

void PutHash(ContentByteWriter& writer, const Hash128& hash)
{
    writer.Put(hash.u64[0]).Put(hash.u64[1]);
}
} // namespace

std::vector<uint8_t> EncodeUnitCubeLightProbes(const std::string& name)
{
    std::vector<Vec> rays;
    for (int32_t probe = 0; probe < kUnitCubeProbeCount; ++probe)
    {
        // Every corner is sqrt(0.75) from the centre, so the division below never meets a zero
        // length.
        const Vec out = Sub(Corner(probe), {0.5, 0.5, 0.5});
        rays.push_back(Scale(out, 1.0 / std::sqrt(Dot(out, out))));
    }
    const std::vector<Cell> cells = BuildCells(rays);

    ContentByteWriter writer;
    writer.Put(int32_t(name.size())).PutBytes(name.data(), name.size()).Align();
    writer.Put(int32_t(cells.size()));
    for (const Cell& cell : cells)
    {
        writer.Put(cell.indices).Put(cell.neighbors);
        for (const auto& row : cell.rows)
            for (const double value : row)
                writer.Put(float(value));
    }
    writer.Put(int32_t(rays.size()));
    for (const Vec& ray : rays)
        writer.Put(float(ray[0])).Put(float(ray[1])).Put(float(ray[2]));
    // Each set is a hash followed by where its probes start and how many it has: 0 and 8, then 8
    // and 0 for the empty one.
    writer.Put(int32_t(2));
    PutHash(writer, kUnitCubeProbeSetHash);
    writer.Put(int32_t(0)).Put(kUnitCubeProbeCount);
    PutHash(writer, kUnitCubeLooseProbeSetHash);
    writer.Put(kUnitCubeProbeCount).Put(int32_t(0));
    writer.Put(kUnitCubeProbeCount);
    for (int32_t probe = 0; probe < kUnitCubeProbeCount; ++probe)
    {
        const Vec corner = Corner(probe);
        writer.Put(float(corner[0])).Put(float(corner[1])).Put(float(corner[2]));
    }
    writer.Put(int32_t(1));
    PutHash(writer, kUnitCubeLooseProbeSetHash);
    writer.Put(int32_t(1));
    writer.Put(kUnitCubeProbeCount);
    for (int32_t probe = 0; probe < kUnitCubeProbeCount; ++probe)
    {
        const Vec corner = Corner(probe);
        // The light comes to the probe's index plus 1: corner 5 at (1, 0, 1) gives 1 + 1 + 4 = 6,
        // so a reader can tell the probes apart by value.
        const float light = UnitCubeProbeLight(float(corner[0]), float(corner[1]), float(corner[2]));
        // Nine coefficients for one channel are written before the next channel starts, 27 floats
        // a probe.
        for (int channel = 0; channel < 3; ++channel)
        {
            writer.Put(light);
            for (int coefficient = 1; coefficient < 9; ++coefficient)
                writer.Put(0.0f);
        }
    }
    return writer.Take();
}
