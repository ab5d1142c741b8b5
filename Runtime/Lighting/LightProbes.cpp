/*
 * Finds the light probes around a point and blends their spherical harmonics. SearchTetrahedron
 * walks from a hint cell through neighbours, with ComputeWeights giving the point's weights in
 * each, until one holds the point or the walk gives up; GetInterpolatedProbe then sums that cell's
 * baked and real-time coefficients by those weights. Beyond the hull a cell is a triangle slid
 * along the hull rays instead of a tetrahedron. Probe sets are found by hash with binary search,
 * so BuildProbeSetIndex must run after m_Data changes and before FindProbeSetOffset.
 */
#include "Runtime/Lighting/LightProbes.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Lighting/LightingTransfers.h"
#include "Runtime/Serialize/ObjectModel/NamedObjectTransfer.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"

namespace
{
constexpr float kQuadraticEpsilon = 1e-5f;

// Zero counts as inside, so a point on a face shared by two cells is accepted by whichever the
// walk reaches first. A NaN weight fails the test.
bool AllNonNegative(const float weights[4])
{
    return weights[0] >= 0 && weights[1] >= 0 && weights[2] >= 0 && weights[3] >= 0;
}

// The face opposite the smallest weight; on equal weights the later index wins.
int32_t FaceOfSmallestWeight(const float w[4])
{
    if (w[0] < w[1] && w[0] < w[2] && w[0] < w[3])
        return 0;
    if (w[1] < w[2] && w[1] < w[3])
        return 1;
    if (w[2] < w[3])
        return 2;
    return 3;
}

// The real root of t^3 + a t^2 + b t + c the sweep uses.
float SolveCubic(double a, double b, double c)
{
    // Substituting t = y - A removes the square term and leaves y^3 + 3By + 2D = 0; the sign of E
    // tells whether that has one real root or three. For t^3 - 8, A and B are 0, D is -4 and E is
    // 16, so w is cbrt(4 + 4) = 2, the root.
    const double A = a / 3.0;
    const double B = b / 3.0 - A * A;
    const double D = A * A * A - A * b / 2.0 + c / 2.0;
    const double E = B * B * B + D * D;
    if (E >= 0)
    {
        const double w = std::cbrt(std::sqrt(E) - D);
        // w is 0 only when B is 0: the depressed cubic is then y^3 + 2D = 0.
        if (w == 0)
            return float(std::cbrt(-2.0 * D) - A);
        return float(w - A - B / w);
    }
    // E below 0 needs B below 0, so C is positive here and can be divided by. Of the three real
    // roots this gives the largest, because phi / 3 stays within 0 to 60 degrees: t^3 - 3t has B =
    // -1 and D = 0, so phi is 90 degrees and the root 2 cos 30 = 1.732.
    const double C = std::sqrt(-B * B * B);
    // Rounding may take the ratio a hair outside acos's domain.
    const double phi = std::acos(std::clamp(-D / C, -1.0, 1.0));
    const double root = std::cbrt(C);
    return float((root - B / root) * std::cos(phi / 3.0) - A);
}

float SolveQuadratic(float a, float b, float c)
{
    // With almost no square term the equation is solved as linear, bt + c = 0; if b vanishes too,
    // or there is no real root, the answer is 0, which leaves the hull triangle where it is.
    if (std::fabs(a) < kQuadraticEpsilon)
        return std::fabs(b) > kQuadraticEpsilon ? -c / b : 0.0f;
    const float discriminant = b * b - 4.0f * a * c;
    if (discriminant < 0)
        return 0.0f;
    // The larger root when a is positive: 1, -3, 2 has discriminant 1 and gives (1 + 3) / 2 = 2.
    return (std::sqrt(discriminant) - b) * 0.5f / a;
}

// (u, v, 1 - u - v) of the point in the triangle, solved in the plane that drops the normal's
// largest axis; false for a triangle without area.
bool TriangleBarycentric(const Vector3f& p0, const Vector3f& p1, const Vector3f& p2, const Vector3f& point,
                         float weights[3])
{
    const Vector3f normal = Cross(p1 - p0, p2 - p0);
    const float nx = std::fabs(normal.x), ny = std::fabs(normal.y), nz = std::fabs(normal.z);
    // Dropping the largest axis of the normal keeps the flattened triangle as wide as possible. A
    // normal along z ends with u = 0 and v = 1, the xy plane.
    int u = 1, v = 2;
    if (!(nx >= ny && nx >= nz))
    {
        if (ny >= nz)
            u = 0, v = 2;
        else
            u = 0, v = 1;
    }
    const auto area = [u, v](const Vector3f& a, const Vector3f& b, const Vector3f& c) {
        return (b[u] - a[u]) * (c[v] - a[v]) - (c[u] - a[u]) * (b[v] - a[v]);
    };
    // Twice the signed area. The winding cancels in the ratios below, so either vertex order gives
    // the same weights.
    const float whole = area(p0, p1, p2);
    if (whole == 0)
        return false;
    weights[0] = area(point, p1, p2) / whole;
    weights[1] = area(p0, point, p2) / whole;
    weights[2] = 1.0f - weights[0] - weights[1];
    return true;
}
} // namespace

template <class TransferFunction>
void Tetrahedron::Transfer(TransferFunction& transfer)
{
    // Each array element is transferred as a field of its own name, indices first, then
    // neighbours.
    static const char* const kIndexNames[4] = {"indices[0]", "indices[1]", "indices[2]", "indices[3]"};
    static const char* const kNeighborNames[4] = {"neighbors[0]", "neighbors[1]", "neighbors[2]", "neighbors[3]"};
    for (int k = 0; k < 4; ++k)
        transfer.Transfer(indices[k], kIndexNames[k]);
    for (int k = 0; k < 4; ++k)
        transfer.Transfer(neighbors[k], kNeighborNames[k]);
    transfer.Transfer(matrix, "matrix");
}

template <class TransferFunction>
void ProbeSetIndex::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Hash, "m_Hash");
    transfer.Transfer(m_Offset, "m_Offset");
    transfer.Transfer(m_Size, "m_Size");
}

template <class TransferFunction>
void ProbeSetTetrahedralization::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Tetrahedra, "m_Tetrahedra");
    transfer.Transfer(m_HullRays, "m_HullRays");
}

template <class TransferFunction>
void LightProbeData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Tetrahedralization, "m_Tetrahedralization");
    transfer.Transfer(m_ProbeSets, "m_ProbeSets");
    transfer.Transfer(m_Positions, "m_Positions");
    // The map is kept in memory as a vector of pairs, so it passes through a stored form in both
    // directions.
    StoredHashIndexMap stored;
    stored.elements.reserve(m_NonTetrahedralizedProbeSetIndexMap.size());
    for (const auto& [hash, index] : m_NonTetrahedralizedProbeSetIndexMap)
        stored.elements.push_back({hash, index});
    transfer.Transfer(stored, "m_NonTetrahedralizedProbeSetIndexMap");
    if constexpr (TransferFunction::kIsReading)
    {
        // Cleared so that reading into a used object replaces its entries. The stable sort keeps
        // entries of equal hash in stored order, and the lookup then finds the first of them.
        m_NonTetrahedralizedProbeSetIndexMap.clear();
        for (const StoredHashIndexPair& entry : stored.elements)
            m_NonTetrahedralizedProbeSetIndexMap.emplace_back(entry.first, entry.second);
        // Looked up by binary search: stored data may come unsorted.
        std::stable_sort(m_NonTetrahedralizedProbeSetIndexMap.begin(), m_NonTetrahedralizedProbeSetIndexMap.end(),
                         [](const auto& a, const auto& b) { return Hash128Less(a.first, b.first); });
    }
}

// The real-time coefficients and the sorted probe set index are not transferred; the index has to
// be rebuilt from m_Data.
template <class TransferFunction>
void LightProbes::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Data, "m_Data");
    transfer.Transfer(m_BakedCoefficients, "m_BakedCoefficients");
}
KV_IMPLEMENT_OBJECT_TRANSFER(LightProbes)

bool LightProbes::IsPositionIndex(int32_t index) const
{
    return index >= 0 && size_t(index) < m_Data.m_Positions.size();
}

// The fourth index picks the kind of cell: zero or more is a vertex of a tetrahedron, negative
// marks a hull cell with three vertices. Returns false for an index out of range or a slid
// triangle without area, which ends the search.
bool LightProbes::ComputeWeights(const Tetrahedron& cell, const Vector3f& position,
                                 TetrahedronSearchResult& result) const
{
    const std::vector<Vector3f>& positions = m_Data.m_Positions;
    float* w = result.weights;
    if (cell.indices[3] >= 0)
    {
        for (const int32_t index : cell.indices)
            if (!IsPositionIndex(index))
                return false;
        // The matrix turns the offset from the fourth vertex into the first three weights. At that
        // vertex the offset is zero, so the weights are 0, 0, 0, 1.
        const Vector3f d = position - positions[size_t(cell.indices[3])];
        const Matrix3x4f& m = cell.matrix;
        for (int row = 0; row < 3; ++row)
            w[row] = m.Get(row, 0) * d.x + m.Get(row, 1) * d.y + m.Get(row, 2) * d.z;
        w[3] = 1.0f - w[0] - w[1] - w[2];
        return true;
    }

    const std::vector<Vector3f>& rays = m_Data.m_Tetrahedralization.m_HullRays;
    // Hull rays are looked up by the same index as positions, so each corner must be valid in both
    // arrays.
    for (int k = 0; k < 3; ++k)
        if (!IsPositionIndex(cell.indices[k]) || size_t(cell.indices[k]) >= rays.size())
            return false;
    const Vector3f& q0 = positions[size_t(cell.indices[0])];
    const Vector3f& q1 = positions[size_t(cell.indices[1])];
    const Vector3f& q2 = positions[size_t(cell.indices[2])];
    // Positive on the outer side of the face, scaled by twice its area. With corners (0,0,0),
    // (1,0,0) and (0,1,0), the point (0,0,-2) gives 2 and (0,0,2) gives -2.
    const float side = Dot(position - q0, Cross(q2 - q0, q1 - q0));
    result.hullParameter = side;
    if (side < 0)
    {
        // Inside the face: on to the inner tetrahedron behind it.
        w[0] = w[1] = w[2] = 0.0f;
        // The only negative weight, so FaceOfSmallestWeight returns 3 and the walk goes to
        // neighbors[3].
        w[3] = -1.0f;
        return true;
    }
    // The polynomial depends on the point, so its coefficients are computed for each query, this
    // time with the matrix's translation column.
    float coefficient[3];
    const Matrix3x4f& m = cell.matrix;
    for (int row = 0; row < 3; ++row)
        coefficient[row] = m.Get(row, 0) * position.x + m.Get(row, 1) * position.y + m.Get(row, 2) * position.z +
                           m.Get(row, 3);
    // A fourth index of -1 selects the cubic, whose leading coefficient is an implied 1; other
    // negative values select the quadratic. The root t is how far the corners move along their
    // rays.
    const float t = cell.indices[3] == -1 ? SolveCubic(coefficient[0], coefficient[1], coefficient[2])
                                          : SolveQuadratic(coefficient[0], coefficient[1], coefficient[2]);
    result.hullParameter = t;
    if (!TriangleBarycentric(q0 + rays[size_t(cell.indices[0])] * t, q1 + rays[size_t(cell.indices[1])] * t,
                             q2 + rays[size_t(cell.indices[2])] * t, position, w))
        return false;
    // Zero neither blocks acceptance nor wins as the smallest weight when one of the other three
    // is negative, so a point beside this cell leads to a neighbour across one of its sides.
    w[3] = 0.0f;
    return true;
}

TetrahedronSearchResult LightProbes::SearchTetrahedron(const Vector3f& position, int32_t hint) const
{
    const std::vector<Tetrahedron>& cells = m_Data.m_Tetrahedralization.m_Tetrahedra;
    if (cells.empty() || m_Data.m_Positions.empty() || cells.size() > size_t(INT32_MAX))
        return {};
    const int32_t count = int32_t(cells.size());
    // An unusable hint costs only a longer walk, starting from cell 0. A hint near the point keeps
    // the walk short.
    int32_t current = hint < 0 || hint >= count ? 0 : hint;
    int32_t previous = -1;
    int32_t beforePrevious = -1;
    TetrahedronSearchResult result;
    while (result.steps < count)
    {
        const Tetrahedron& cell = cells[size_t(current)];
        if (!ComputeWeights(cell, position, result))
            return {};
        // On the step limit too the cell found is the one whose weights are returned, so the
        // caller never blends one cell's probes by another's weights.
        result.tetrahedron = current;
        // Contains the point, or the walk swings between two cells.
        if (AllNonNegative(result.weights) || current == beforePrevious)
            break;
        // neighbors[k] lies across the face opposite vertex k, so the most negative weight names
        // the face to cross. An index that is no cell ends the search with an empty result.
        const int32_t next = cell.neighbors[FaceOfSmallestWeight(result.weights)];
        if (next < 0 || next >= count)
            return {};
        // Two cells of history reveal a swing: after 5, 8, 5 the current cell equals
        // beforePrevious and the walk stops there, possibly with a negative weight.
        beforePrevious = previous;
        previous = current;
        current = next;
        ++result.steps;
    }
    return result;
}

// The hint is both input and output: passing the same variable again starts the next search at the
// cell found here. The weights and hull parameter are written even when no cell is found, and the
// coefficients are then zero.
void LightProbes::GetInterpolatedProbe(const Vector3f& position, int32_t& hint, float weights[4], float& hullParameter,
                                       SphericalHarmonicsL2& coefficients, float realtimeScale) const
{
    coefficients.SetZero();
    const TetrahedronSearchResult found = SearchTetrahedron(position, hint);
    hint = found.tetrahedron;
    std::copy(found.weights, found.weights + 4, weights);
    hullParameter = found.hullParameter;
    if (found.tetrahedron < 0)
        return;
    const Tetrahedron& cell = m_Data.m_Tetrahedralization.m_Tetrahedra[size_t(found.tetrahedron)];
    // In a hull cell the fourth index is a marker, not a probe, so only three probes are blended.
    const int vertexCount = cell.indices[3] < 0 ? 3 : 4;
    for (int k = 0; k < vertexCount; ++k)
        AddProbeCoefficients(cell.indices[k], found.weights[k], realtimeScale, coefficients);
}

// An index without stored coefficients gives zero coefficients, and the result is still true.
bool LightProbes::GetProbeCoefficients(int32_t probeIndex, SphericalHarmonicsL2& coefficients,
                                       float realtimeScale) const
{
    coefficients.SetZero();
    AddProbeCoefficients(probeIndex, 1.0f, realtimeScale, coefficients);
    return true;
}

// Adds to the sum, so callers zero it first. The baked and real-time lists are checked separately,
// and the scale touches only the real-time part: weight 0.25 with scale 2 adds 0.25 of the baked
// and 0.5 of the real-time coefficients.
void LightProbes::AddProbeCoefficients(int32_t probeIndex, float weight, float realtimeScale,
                                       SphericalHarmonicsL2& sum) const
{
    if (probeIndex < 0)
        return;
    const size_t probe = size_t(probeIndex);
    if (probe < m_BakedCoefficients.size())
        sum.AddWeighted(m_BakedCoefficients[probe], weight);
    if (m_RealtimeCoefficients && probe < m_RealtimeCoefficients->size())
        sum.AddWeighted((*m_RealtimeCoefficients)[probe], weight * realtimeScale);
}

void LightProbes::BuildProbeSetIndex()
{
    m_ProbeSetIndex.clear();
    m_ProbeSetIndex.reserve(m_Data.m_ProbeSets.size());
    for (const ProbeSetIndex& set : m_Data.m_ProbeSets)
        m_ProbeSetIndex.emplace_back(set.m_Hash, set);
    // FindProbeSetOffset searches by the same ordering, so both must change together.
    std::sort(m_ProbeSetIndex.begin(), m_ProbeSetIndex.end(),
              [](const auto& a, const auto& b) { return Hash128Less(a.first, b.first); });
}

int32_t LightProbes::FindProbeSetOffset(const Hash128& hash) const
{
    const auto found = std::lower_bound(m_ProbeSetIndex.begin(), m_ProbeSetIndex.end(), hash,
                                        [](const auto& entry, const Hash128& key) { return Hash128Less(entry.first, key); });
    // lower_bound gives the first entry not less than the hash, which may be a different one,
    // hence the equality test. -1 means not found.
    return found != m_ProbeSetIndex.end() && found->first == hash ? found->second.m_Offset : -1;
}

std::pair<int32_t, int32_t> LightProbes::FindNonTetrahedralizedProbeSet(const Hash128& hash) const
{
    const auto& map = m_Data.m_NonTetrahedralizedProbeSetIndexMap;
    const auto found = std::lower_bound(map.begin(), map.end(), hash,
                                        [](const auto& entry, const Hash128& key) { return Hash128Less(entry.first, key); });
    if (found == map.end() || !(found->first == hash))
        return {-1, 0};
    const int32_t index = found->second;
    // The map holds an index into m_ProbeSets that comes from stored data, so it is checked before
    // use; a bad index is reported like an unknown hash, as {-1, 0}.
    if (index < 0 || size_t(index) >= m_Data.m_ProbeSets.size())
        return {-1, 0};
    const ProbeSetIndex& set = m_Data.m_ProbeSets[size_t(index)];
    return {set.m_Offset, set.m_Size};
}

// Keeps the pointer without copying, so the vector must outlive its use here or be detached with
// null. A list that is empty or not one entry per position is ignored and the previous one stays.
void LightProbes::SetRealtimeCoefficients(const std::vector<SphericalHarmonicsL2>* coefficients)
{
    if (!coefficients)
        m_RealtimeCoefficients = nullptr;
    else if (!coefficients->empty() && coefficients->size() == m_Data.m_Positions.size())
        m_RealtimeCoefficients = coefficients;
}

void RegisterLightProbesClass(ClassRegistry& registry)
{
    RegisterClassCallbacksOf<LightProbes>(registry);
}
