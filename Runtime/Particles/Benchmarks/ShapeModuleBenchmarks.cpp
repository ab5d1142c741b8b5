// 1,000 particles placed in Triangle mode on a mesh of 100,352 triangles (the module searches the
// table's stored running sums), beside a plain area-weighted pick over the same sorted table
// (draw an area, search running sums of its own made before the timing, mix the corners). The table is built when the mesh is set and never again while placing: the
// "tableBuilds" counter shows the table's storage unchanged across the iterations.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "Runtime/Particles/Modules/ShapeModule.h"
#include "Runtime/Particles/ParticleSystemTestSupport.h"

namespace
{
constexpr int32_t kGridQuads = 224;
constexpr size_t kTrianglePlacements = 1000;

// A flat grid of kGridQuads x kGridQuads quads of varied sizes (so the areas differ), two triangles
// each: 50,625 vertices, 100,352 triangles.
Mesh& NewGridMesh()
{
    Mesh& mesh = *CreateObject<Mesh>(kMemBaseObject);
    const int32_t side = kGridQuads + 1;
    std::vector<Vector3f> positions;
    std::vector<Vector3f> normals(size_t(side) * side, Vector3f(0.0f, 0.0f, 1.0f));
    for (int32_t y = 0; y < side; ++y)
        for (int32_t x = 0; x < side; ++x)
            positions.push_back(Vector3f(float(x) + 0.3f * float((x * 7 + y * 3) % 5), float(y), 0.0f));
    std::vector<uint16_t> indices;
    for (int32_t y = 0; y < kGridQuads; ++y)
        for (int32_t x = 0; x < kGridQuads; ++x)
        {
            const uint16_t a = uint16_t(y * side + x), b = uint16_t(a + 1), c = uint16_t(a + side), d = uint16_t(c + 1);
            indices.insert(indices.end(), {a, b, c, b, d, c});
        }
    mesh.SetVertices(positions.data(), uint32_t(positions.size()));
    mesh.SetNormals(normals.data(), uint32_t(normals.size()));
    mesh.SetIndices(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles, Mesh::kIndices16Bit);
    return mesh;
}

class TriangleShapeBench : public ParticleSystemFixture
{
public:
    TriangleShapeBench() : m_Mesh(NewGridMesh()), m_Shape(NewSystem().GetModules().shape)
    {
        m_Shape.type = kShapeMesh;
        m_Shape.placementMode = kPlaceOnTriangle;
        m_Shape.m_Mesh = PPtr<Mesh>(&m_Mesh);
        m_Shape.UpdateCachedMesh();
        m_Shape.random.SetSeed(3);
        for (size_t i = 0; i < kTrianglePlacements; ++i)
            PlaceParticle(m_Buffer, Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 1.0f));
    }

    Mesh& m_Mesh;
    ShapeModule& m_Shape;
    ParticleBuffer m_Buffer;
};

void BM_ShapeTrianglePlacement(benchmark::State& state)
{
    TriangleShapeBench bench;
    ShapeModule& shape = bench.m_Shape;
    shape.PrepareUpdate();
    const ShapeTriangle* table = shape.GetTriangleTable().data();
    int64_t rebuilds = 0;
    for (auto _ : state)
    {
        shape.Start(ParticlePlaybackState(), bench.m_Buffer, Matrix4x4f::identity, 0);
        rebuilds += shape.GetTriangleTable().data() != table;
        benchmark::DoNotOptimize(bench.m_Buffer.position.data());
    }
    shape.EndUpdate();
    state.counters["triangles"] = double(shape.GetTriangleTable().size());
    state.counters["tableBuilds"] = double(1 + rebuilds);
}
BENCHMARK(BM_ShapeTrianglePlacement)->Unit(benchmark::kMicrosecond);

void BM_PlainAreaWeightedPick(benchmark::State& state)
{
    TriangleShapeBench bench;
    const ShapeModule& shape = bench.m_Shape;
    const dynamic_array<ShapeTriangle>& table = shape.GetTriangleTable();
    const float total = shape.GetTotalTriangleArea();
    const VertexData& vertices = bench.m_Mesh.GetVertexData();
    const StrideIterator<const Vector3f> positions = vertices.MakeStrideIterator<Vector3f>(kShaderChannelVertex);
    std::vector<float> sums(table.size());
    float sum = 0.0f;
    for (size_t t = 0; t < table.size(); ++t)
        sums[t] = sum += table[t].area;
    XorShiftRandom random(3);
    std::vector<Vector3f> out(kTrianglePlacements);
    for (auto _ : state)
    {
        for (size_t i = 0; i < kTrianglePlacements; ++i)
        {
            const float target = (1.0f - RandomValue01(random.Get())) * total;
            const size_t chosen =
                std::min(size_t(std::lower_bound(sums.begin(), sums.end(), target) - sums.begin()), sums.size() - 1);
            float a = RandomValue01(random.Get()), b = RandomValue01(random.Get());
            if (a + b > 1.0f)
            {
                a = 1.0f - a;
                b = 1.0f - b;
            }
            const uint16_t* corners = table[chosen].indices;
            out[i] = positions[corners[0]] * a + positions[corners[1]] * b + positions[corners[2]] * (1.0f - a - b);
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["triangles"] = double(table.size());
}
BENCHMARK(BM_PlainAreaWeightedPick)->Unit(benchmark::kMicrosecond);
} // namespace
