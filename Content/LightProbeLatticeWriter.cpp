/*
 * Computes a tetrahedral mesh over a regular grid of probes in the unit cube and streams it as an
 * asset's bytes. The encoder makes the lattice and a ray for each probe, BuildCells creates the
 * inner cells, finds the hull by counting how many cells own each face, and adds and links the
 * outer cells. The encoder then writes cells, rays, probe sets, positions and coefficients in a
 * fixed order. Cells refer to each other by position in one list, inner cells first, so nothing
 * may be reordered once linking has begun.
 */
#include "Content/LightProbeLatticeWriter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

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

// The probes of a lattice of n cubes per side over the unit cube: probe i + m (j + m k), with
// m = n + 1, stands at (i, j, k) / n.
struct Lattice
{
    int32_t cellsPerSide = 1;

    int32_t Side() const { return cellsPerSide + 1; }
    int32_t Count() const { return Side() * Side() * Side(); }
    int32_t Index(int32_t i, int32_t j, int32_t k) const { return i + Side() * (j + Side() * k); }
    // Undoes Index with integer divisions, and only then divides by n as a double. With n = 2, so
    // m = 3, probe 14 gives i = 2, j = 1, k = 1 and stands at (1, 0.5, 0.5).
    Vec Position(int32_t probe) const
    {
        const int32_t m = Side();
        const double n = cellsPerSide;
        return {(probe % m) / n, (probe / m % m) / n, (probe / (m * m)) / n};
    }
};

// A last index of -1 marks an outer cell. neighbors[k] lies across from vertex k, and slot 3 of an
// outer cell is the tetrahedron behind it. The fourth column of rows is used by outer cells only.
struct Cell
{
    std::array<int32_t, 4> indices{};
    std::array<int32_t, 4> neighbors{};
    // Row by row, as stored.
    std::array<std::array<double, 4>, 3> rows{};
};

using Face = std::array<int32_t, 3>;

// Gives one map key to a face whatever order its cells list the vertices in.
Face Sorted(Face face)
{
    std::sort(face.begin(), face.end());
    return face;
}

// The vertices stay in the cell's order, so the winding is not settled here.
Face FaceOpposite(const Cell& cell, int k)
{
    Face face{};
    for (int i = 0, n = 0; i < 4; ++i)
        if (i != k)
            face[size_t(n++)] = cell.indices[size_t(i)];
    return face;
}

// The inverse of the matrix whose columns are q0 - q3, q1 - q3, q2 - q3.
void SetInnerMatrix(Cell& cell, const Lattice& lattice)
{
    const Vec q3 = lattice.Position(cell.indices[3]);
    const Vec c0 = Sub(lattice.Position(cell.indices[0]), q3);
    const Vec c1 = Sub(lattice.Position(cell.indices[1]), q3);
    const Vec c2 = Sub(lattice.Position(cell.indices[2]), q3);
    // Six times the signed volume, so its size is 1 / n^3, or 1/8 for n = 2, and never zero for
    // these tetrahedra. Its sign cancels in the divisions below.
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
void SetOuterMatrix(Cell& cell, const Lattice& lattice, const std::vector<Vec>& rays)
{
    const Vec q0 = lattice.Position(cell.indices[0]);
    const Vec e1 = Sub(lattice.Position(cell.indices[1]), q0), e2 = Sub(lattice.Position(cell.indices[2]), q0);
    const Vec& r0 = rays[size_t(cell.indices[0])];
    const Vec d1 = Sub(rays[size_t(cell.indices[1])], r0), d2 = Sub(rays[size_t(cell.indices[2])], r0);
    // n0, n1 and n2 are the factors of 1, t and t^2 in the normal of the triangle after each
    // corner has moved t along its ray.
    const Vec n0 = Cross(e1, e2);
    const Vec n1 = Add(Cross(e1, d2), Cross(d1, e2));
    const Vec n2 = Cross(d1, d2);
    // Dividing by this factor of t^3 leaves the cubic with a leading 1, which is why only three
    // rows are stored. It is not zero, as no hull face lies in a plane through the centre the rays
    // start from.
    const double cubic = -Dot(n2, r0);
    const auto row = [&](const Vec& normal, double constant) {
        return std::array<double, 4>{normal[0] / cubic, normal[1] / cubic, normal[2] / cubic, constant / cubic};
    };
    // From t^2 down to the constant term. Each row's dot with (P, 1) gives one coefficient.
    cell.rows[0] = row(n2, -Dot(n2, q0) - Dot(n1, r0));
    cell.rows[1] = row(n1, -Dot(n1, q0) - Dot(n0, r0));
    cell.rows[2] = row(n0, -Dot(n0, q0));
}

// Each lattice cube split into 6 tetrahedra around its main diagonal (the splits of neighbouring
// cubes meet face to face), then an outer cell on every face that only one tetrahedron has.
std::vector<Cell> BuildCells(const Lattice& lattice, const std::vector<Vec>& rays)
{
    std::vector<Cell> cells;
    const int axisOrders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    const int32_t n = lattice.cellsPerSide;
    for (int32_t k = 0; k < n; ++k)
        for (int32_t j = 0; j < n; ++j)
            for (int32_t i = 0; i < n; ++i)
                for (const auto& order : axisOrders)
                {
                    // Starts at zero for each tetrahedron and gains one axis a pass: order {1, 0,
                    // 2} steps through (0, 1, 0), (1, 1, 0) and (1, 1, 1). Every cube uses the
                    // same diagonal direction, which is what makes the splits of touching sides
                    // agree.
                    std::array<int32_t, 3> step{};
                    Cell cell;
                    cell.indices[0] = lattice.Index(i, j, k);
                    for (int s = 0; s < 3; ++s)
                    {
                        step[size_t(order[s])] = 1;
                        cell.indices[size_t(s + 1)] = lattice.Index(i + step[0], j + step[1], k + step[2]);
                    }
                    // Needs all four indices, so it comes after the steps.
                    SetInnerMatrix(cell, lattice);
                    cells.push_back(cell);
                }
    // Taken before any outer cell is added; from here on an index of innerCount or more means an
    // outer cell. For n = 2 there are 8 * 6 = 48 inner cells.
    const int32_t innerCount = int32_t(cells.size());
    // Each face maps to the cells that own it, with the vertex slot it lies opposite. The map is
    // ordered, so the outer cells get the same numbering on every run.
    std::map<Face, std::vector<std::pair<int32_t, int>>> faces;
    for (int32_t inner = 0; inner < innerCount; ++inner)
        for (int k = 0; k < 4; ++k)
            faces[Sorted(FaceOpposite(cells[size_t(inner)], k))].emplace_back(inner, k);
    for (const auto& [sorted, sides] : faces)
    {
        // Two owners make an inside face, and each becomes the other's neighbour in the slot
        // opposite that face.
        if (sides.size() == 2)
        {
            cells[size_t(sides[0].first)].neighbors[size_t(sides[0].second)] = sides[1].first;
            cells[size_t(sides[1].first)].neighbors[size_t(sides[1].second)] = sides[0].first;
            continue;
        }
        const auto [inner, k] = sides[0];
        Face face = FaceOpposite(cells[size_t(inner)], k);
        // (q2 - q0) x (q1 - q0) points out of the lattice.
        const Vec q0 = lattice.Position(face[0]);
        const Vec outward = Cross(Sub(lattice.Position(face[2]), q0), Sub(lattice.Position(face[1]), q0));
        // The tetrahedron's remaining vertex lies on the inner side of the face, so a positive dot
        // means the normal points inwards. For n = 1, face {0, 1, 3} has normal (0, 0, -1) and
        // remaining vertex (1, 1, 1); the dot is -1 and the order stays.
        const Vec inside = Sub(lattice.Position(cells[size_t(inner)].indices[size_t(k)]), q0);
        if (Dot(outward, inside) > 0)
            std::swap(face[1], face[2]);
        Cell outer;
        outer.indices = {face[0], face[1], face[2], -1};
        outer.neighbors[3] = inner;
        SetOuterMatrix(outer, lattice, rays);
        // The size before the push_back is the index the outer cell is about to get, so these two
        // lines must keep their order. Cells are reached by index throughout because push_back can
        // move them.
        cells[size_t(inner)].neighbors[size_t(k)] = int32_t(cells.size());
        cells.push_back(outer);
    }
    // Across an outer cell's open side opposite vertex k: the outer cell through the same edge.
    std::map<std::pair<int32_t, int32_t>, std::vector<std::pair<int32_t, int>>> edges;
    // Only outer cells are entered, and the smaller index goes first in the key, so two triangles
    // running along an edge in opposite directions still meet. The hull is closed, so each of its
    // edges joins two triangles.
    for (int32_t outer = innerCount; outer < int32_t(cells.size()); ++outer)
        for (int k = 0; k < 3; ++k)
        {
            const int32_t a = cells[size_t(outer)].indices[size_t((k + 1) % 3)];
            const int32_t b = cells[size_t(outer)].indices[size_t((k + 2) % 3)];
            edges[{std::min(a, b), std::max(a, b)}].emplace_back(outer, k);
        }
    for (const auto& [edge, sides] : edges)
        if (sides.size() == 2)
        {
            cells[size_t(sides[0].first)].neighbors[size_t(sides[0].second)] = sides[1].first;
            cells[size_t(sides[1].first)].neighbors[size_t(sides[1].second)] = sides[0].first;
        }
    return cells;
}

void PutHash(ContentByteWriter& writer, const Hash128& hash)
{
    writer.Put(hash.u64[0]).Put(hash.u64[1]);
}
} // namespace

std::vector<uint8_t> EncodeLightProbeLattice(const std::string& name, int32_t cellsPerSide)
{
    // Zero or a negative count becomes one cube, which keeps Position from dividing by zero.
    const Lattice lattice{std::max(cellsPerSide, 1)};
    const int32_t count = lattice.Count();
    std::vector<Vec> rays;
    for (int32_t probe = 0; probe < count; ++probe)
    {
        const Vec out = Sub(lattice.Position(probe), {0.5, 0.5, 0.5});
        const double length = std::sqrt(Dot(out, out));
        // With an even number of cubes a side, one probe stands exactly at the centre, such as
        // probe 13 for n = 2, and has no direction of its own. It gets +z; as it is not on the
        // hull, no outer cell uses its ray.
        rays.push_back(length > 0 ? Scale(out, 1.0 / length) : Vec{0, 0, 1});
    }
    const std::vector<Cell> cells = BuildCells(lattice, rays);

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
    writer.Put(count);
    for (const Vec& ray : rays)
        writer.Put(float(ray[0])).Put(float(ray[1])).Put(float(ray[2]));
    // The first set starts at 0 and spans all probes; the second starts just past the last probe
    // and is empty.
    writer.Put(int32_t(2));
    PutHash(writer, kLightProbeLatticeSetHash);
    writer.Put(int32_t(0)).Put(count);
    PutHash(writer, kLightProbeLatticeLooseSetHash);
    writer.Put(count).Put(int32_t(0));
    writer.Put(count);
    for (int32_t probe = 0; probe < count; ++probe)
    {
        const Vec position = lattice.Position(probe);
        writer.Put(float(position[0])).Put(float(position[1])).Put(float(position[2]));
    }
    writer.Put(int32_t(1));
    PutHash(writer, kLightProbeLatticeLooseSetHash);
    writer.Put(int32_t(1));
    writer.Put(count);
    for (int32_t probe = 0; probe < count; ++probe)
    {
        const Vec position = lattice.Position(probe);
        // The position is narrowed to float first, so the light is taken at the same values as the
        // positions stored above.
        const float light = LightProbeLatticeLight(float(position[0]), float(position[1]), float(position[2]));
        // Probes follow in index order, matching the positions, with 3 channels of 9 coefficients
        // each. Only the first of the nine is not fixed at 0.
        for (int channel = 0; channel < 3; ++channel)
        {
            writer.Put(light);
            for (int coefficient = 1; coefficient < 9; ++coefficient)
                writer.Put(0.0f);
        }
    }
    return writer.Take();
}
