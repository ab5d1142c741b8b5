// A 10,000-triangle mesh made into the kit's triangle mesh through the module (extraction,
// welding, cooking into a stream, creation with its tree), beside a Bullet BVH triangle mesh
// built from the same arrays; 100 mesh colliders of one mesh made and destroyed under a uniform
// scale (sharing the mesh's cooked mesh) and a skewed one (each baking its own), bakes counted.
#include <benchmark/benchmark.h>

#include <vector>

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>

#include <string>

#include "Runtime/Core/ComponentRules/ComponentRules.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Objects/BaseObject.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"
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
// Arg 0: scale 2 on every axis; arg 1: rotated under a parent scaled 3 along y (a skew).
void BM_HundredMeshCollidersOnOneMesh(benchmark::State& state)
{
    GetPhysicsBenchmarkEngine();
    const bool skewed = state.range(0) == 1;
    const GridArrays& arrays = Arrays();
    Mesh* mesh = CreateObject<Mesh>(kMemBaseObject);
    mesh->SetVertices(arrays.positions.data(), uint32_t(arrays.positions.size()));
    // The first 200 triangles: the colliders' cost, not one big cook, is measured.
    mesh->SetIndices(arrays.indices.data(), 600, 0, kPrimitiveTriangles, Mesh::kIndices16Bit);
    PhysicsModule module;
    SetIPhysics(&module);
    Kolvi::GameObject& parent = CreateGameObject("Parent", {"Transform"});
    parent.QueryTransform()->SetLocalScale(skewed ? Vector3f(1, 3, 1) : Vector3f::one);
    mesh->GetCollisionData().GetTriangleMesh(*mesh);
    const uint32_t before = GetKitPhysics()->getNbCookedMeshes();
    uint32_t bakes = 0;
    std::vector<Kolvi::GameObject*> objects;
    for (auto _ : state)
    {
        for (int index = 0; index < 100; ++index)
        {
            Kolvi::GameObject& gameObject = CreateGameObject("Ground", {"Transform"});
            Transform& transform = *gameObject.QueryTransform();
            transform.SetLocalRotation(AxisAngleToQuaternion(Vector3f::zAxis, skewed ? 0.5f : 0.0f));
            transform.SetLocalScale(skewed ? Vector3f::one : Vector3f(2, 2, 2));
            transform.SetParent(parent.QueryTransform(), kLocalPositionStays);
            std::string error;
            auto* collider = static_cast<MeshCollider*>(AddComponentByName(gameObject, "MeshCollider", error));
            collider->SetSharedMesh(mesh);
            objects.push_back(&gameObject);
        }
        bakes = GetKitPhysics()->getNbCookedMeshes() - before;
        for (Kolvi::GameObject* gameObject : objects)
            DestroyGameObjectHierarchy(*gameObject);
        objects.clear();
    }
    state.counters["bakes"] = double(bakes);
    DestroyGameObjectHierarchy(parent);
    Object::DestroySingle(mesh);
    SetIPhysics(nullptr);
}
} // namespace

BENCHMARK(BM_HundredMeshCollidersOnOneMesh)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreateCollisionMeshOfTenThousandTriangles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BvhTriangleMeshFromTheSameArrays)->Unit(benchmark::kMillisecond);
