// A 10,000-triangle mesh made into the kit's triangle mesh through the module (extraction,
// welding, cooking into a stream, creation with its tree), beside a Bullet BVH triangle mesh
// built from the same arrays.
#include <benchmark/benchmark.h>

#include <vector>

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Objects/BaseObject.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/PhysicsTestSupport.h"

namespace
{
// A 71 x 71 grid of vertices: 70 x 70 quads of two triangles (9,800), plus one strip's worth
// to reach 10,000 across the first rows again.
struct GridArrays
{
    GridArrays()
    {
        constexpr int kSide = 71;
        for (int z = 0; z < kSide; ++z)
            for (int x = 0; x < kSide; ++x)
                positions.push_back(Vector3f(float(x), float((x * 7 + z * 3) % 5) * 0.1f, float(z)));
        for (int triangle = 0; triangle < 10000; ++triangle)
        {
            const int quad = (triangle / 2) % ((kSide - 1) * (kSide - 1));
            const int x = quad % (kSide - 1), z = quad / (kSide - 1);
            const uint16_t a = uint16_t(z * kSide + x), b = uint16_t(a + 1), c = uint16_t(a + kSide), d = uint16_t(c + 1);
            const uint16_t corners[2][3] = {{a, c, b}, {b, c, d}};
            for (uint16_t corner : corners[triangle & 1])
                indices.push_back(corner);
        }
    }
    std::vector<Vector3f> positions;
    std::vector<uint16_t> indices;
};

const GridArrays& Arrays()
{
    static const GridArrays arrays;
    return arrays;
}

void BM_CreateCollisionMeshOfTenThousandTriangles(benchmark::State& state)
{
    GetPhysicsBenchmarkEngine();
    const GridArrays& arrays = Arrays();
    Mesh* mesh = CreateObject<Mesh>(kMemBaseObject);
    mesh->SetVertices(arrays.positions.data(), uint32_t(arrays.positions.size()));
    mesh->SetIndices(arrays.indices.data(), uint32_t(arrays.indices.size()), 0, kPrimitiveTriangles, Mesh::kIndices16Bit);
    PhysicsModule module;
    for (auto _ : state)
    {
        PhysicsCollisionMesh* cooked = module.CreateCollisionMesh(*mesh, kCollisionMeshTriangle, Matrix4x4f::identity, 0);
        benchmark::DoNotOptimize(cooked);
        module.ReleaseTriangleMesh(cooked);
    }
    Object::DestroySingle(mesh);
}

void BM_BvhTriangleMeshFromTheSameArrays(benchmark::State& state)
{
    GetPhysicsBenchmarkEngine();
    const GridArrays& arrays = Arrays();
    for (auto _ : state)
    {
        btIndexedMesh part;
        part.m_numTriangles = int(arrays.indices.size() / 3);
        part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(arrays.indices.data());
        part.m_triangleIndexStride = 3 * sizeof(uint16_t);
        part.m_numVertices = int(arrays.positions.size());
        part.m_vertexBase = reinterpret_cast<const unsigned char*>(arrays.positions.data());
        part.m_vertexStride = sizeof(Vector3f);
        part.m_indexType = PHY_SHORT;
        part.m_vertexType = PHY_FLOAT;
        btTriangleIndexVertexArray vertexArray;
        vertexArray.addIndexedMesh(part, PHY_SHORT);
        btBvhTriangleMeshShape shape(&vertexArray, true);
        benchmark::DoNotOptimize(shape.getOptimizedBvh());
    }
}
} // namespace

BENCHMARK(BM_CreateCollisionMeshOfTenThousandTriangles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BvhTriangleMeshFromTheSameArrays)->Unit(benchmark::kMillisecond);
