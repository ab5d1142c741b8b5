#pragma once
// LightProbes (class 258): a scene's baked light probes. The probes' positions are split into
// tetrahedra, with open outer cells that sweep the hull's faces to infinity along per-probe hull
// rays; a lookup walks from a remembered cell across faces to the one holding the point and blends
// its probes' coefficients by barycentric weights. Stored indices are untrusted: the walk checks
// each one and answers black on a bad one. Main thread only.
#include <cstdint>
#include <utility>
#include <vector>

#include "Runtime/Core/Hashing/Hash128.h"
#include "Runtime/Core/Math/SphericalHarmonicsL2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Objects/NamedObject.h"

class ClassRegistry;

// 3 rows by 4 columns, kept column by column (column j holds e0j, e1j, e2j).
struct Matrix3x4f
{
    float m_Data[12] = {};

    float& Get(int row, int column) { return m_Data[column * 3 + row]; }
    float Get(int row, int column) const { return m_Data[column * 3 + row]; }
};

struct Tetrahedron
{
    // Probe position indices; in an outer cell indices[3] is negative (-1 the cubic sweep, any
    // other value the quadratic one) and the first three are the hull face.
    int32_t indices[4] = {};
    // The cell across the face opposite vertex k; an outer cell's neighbors[3] is the inner
    // tetrahedron behind its face.
    int32_t neighbors[4] = {};
    // Inner cell: the 3x3 part maps P - q3 to the first three weights. Outer cell: maps (P, 1)
    // to the sweep equation's coefficients.
    Matrix3x4f matrix;

    static const char* GetTypeString() { return "Tetrahedron"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct ProbeSetIndex
{
    Hash128 m_Hash;
    int32_t m_Offset = 0;
    int32_t m_Size = 0;

    static const char* GetTypeString() { return "ProbeSetIndex"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct ProbeSetTetrahedralization
{
    std::vector<Tetrahedron> m_Tetrahedra;
    std::vector<Vector3f> m_HullRays;

    static const char* GetTypeString() { return "ProbeSetTetrahedralization"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct LightProbeData
{
    ProbeSetTetrahedralization m_Tetrahedralization;
    std::vector<ProbeSetIndex> m_ProbeSets;
    std::vector<Vector3f> m_Positions;
    // Sorted by key after every read.
    std::vector<std::pair<Hash128, int32_t>> m_NonTetrahedralizedProbeSetIndexMap;

    uint32_t GetPositionCount() const { return uint32_t(m_Positions.size()); }

    static const char* GetTypeString() { return "LightProbeData"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Where a tetrahedron search ended.
struct TetrahedronSearchResult
{
    int32_t tetrahedron = -1;
    float weights[4] = {};
    float hullParameter = 0;
    int32_t steps = 0;
};

class LightProbes : public NamedObject
{
    KV_DECLARE_OBJECT_CLASS(LightProbes, NamedObject)
    KV_DECLARE_OBJECT_TRANSFER
public:
    LightProbes(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    // The blend of the probes around the position into coefficients; the hint is the cell to
    // start from and receives the cell found. Black with hint -1 and weights 0 without cells, or
    // when the walk meets an index outside the data.
    void GetInterpolatedProbe(const Vector3f& position, int32_t& hint, float weights[4], float& hullParameter,
                              SphericalHarmonicsL2& coefficients, float realtimeScale) const;
    // The walk alone; tetrahedron -1 with zero weights on bad data.
    TetrahedronSearchResult SearchTetrahedron(const Vector3f& position, int32_t hint) const;
    // The baked record (zeros past the baked ones) plus the real-time one times the scale.
    bool GetProbeCoefficients(int32_t probeIndex, SphericalHarmonicsL2& coefficients, float realtimeScale) const;

    void BuildProbeSetIndex();
    int32_t FindProbeSetOffset(const Hash128& hash) const;
    // (offset, size) of the probe set kept out of the tetrahedra; (-1, 0) when absent.
    std::pair<int32_t, int32_t> FindNonTetrahedralizedProbeSet(const Hash128& hash) const;
    // Taken only with one record per probe position; null clears. The caller owns the array and
    // clears the reference before freeing it.
    void SetRealtimeCoefficients(const std::vector<SphericalHarmonicsL2>* coefficients);

    LightProbeData m_Data;
    std::vector<SphericalHarmonicsL2> m_BakedCoefficients;

protected:
    ~LightProbes() override = default;

private:
    bool IsPositionIndex(int32_t index) const;
    // Adds weight x (the baked record + the real-time one x the scale) to the sum, in place, so
    // a blend copies no record.
    void AddProbeCoefficients(int32_t probeIndex, float weight, float realtimeScale, SphericalHarmonicsL2& sum) const;
    // The weights of the cell; false when one of its indices lies outside the data.
    bool ComputeWeights(const Tetrahedron& cell, const Vector3f& position, TetrahedronSearchResult& result) const;

    std::vector<std::pair<Hash128, ProbeSetIndex>> m_ProbeSetIndex;
    const std::vector<SphericalHarmonicsL2>* m_RealtimeCoefficients = nullptr;
};

void RegisterLightProbesClass(ClassRegistry& registry);
