// 10, 100 and 1,000 character controllers each moved once a frame over a ground of about 1,000
// triangles (a mesh collider stretched to hold them 3 m apart, so each has the same neighbourhood):
// the moves per second show whether the cost grows with the count alone.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Core/ComponentRules/ComponentRules.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/Objects/BaseObject.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Physics/CharacterController.h"
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/PhysicsTestSupport.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"

namespace
{
// 23 × 23 points 1.5 apart with gentle bumps: 22 × 22 quads, 968 triangles.
Mesh* MakeGround()
{
    constexpr int kSide = 23;
    std::vector<Vector3f> points;
    for (int z = 0; z < kSide; ++z)
        for (int x = 0; x < kSide; ++x)
            points.emplace_back(1.5f * float(x), 0.05f * float((x * 7 + z * 3) % 5), 1.5f * float(z));
    std::vector<uint32_t> triangles;
    for (int z = 0; z + 1 < kSide; ++z)
        for (int x = 0; x + 1 < kSide; ++x)
        {
            // The first quad has a = 0, b = 1, c = 23, d = 24. Both triangles share the edge b-c
            // and wind the same way, with (c - a) x (b - a) pointing up along +y.
            const uint32_t a = uint32_t(z * kSide + x), b = a + 1, c = a + kSide, d = c + 1;
            triangles.insert(triangles.end(), {a, c, b, b, c, d});
        }
    Mesh* mesh = CreateObject<Mesh>(kMemBaseObject);
    mesh->SetVertices(points.data(), uint32_t(points.size()));
    // The indices are 32-bit, so the flags stay 0 rather than Mesh::kIndices16Bit.
    mesh->SetIndices(triangles.data(), uint32_t(triangles.size()), 0, kPrimitiveTriangles, 0);
    return mesh;
}

// Builds the ground and the walkers before the timed loop and destroys them after it, so that only
// the moves are measured.
void BM_ControllersOverAMeshGround(benchmark::State& state)
{
    GetPhysicsBenchmarkEngine();
    PhysicsModule module;
    // The module is a local, so the pointer registered here has to be cleared again before the
    // function returns.
    SetIPhysics(&module);
    Mesh* mesh = MakeGround();
    const int count = int(state.range(0));
    // The smallest square that holds them all: 10 controllers give 4 per row, 100 give 10 and
    // 1,000 give 32.
    const int perRow = int(std::ceil(std::sqrt(float(count))));
    constexpr float spacing = 3.0f;
    Kolvi::GameObject& ground = CreateGameObject("Ground", {"Transform"});
    // The unscaled ground is 22 * 1.5 = 33 m wide. For 32 per row it must reach 98 m, a stretch of
    // about 2.97; the last walker starts at 94 m, which leaves room for its drift. The y scale
    // stays 1, so the bumps keep their height of at most 0.2 m.
    const float stretch = (spacing * float(perRow) + 2.0f) / 33.0f;
    ground.QueryTransform()->SetLocalScale(Vector3f(stretch, 1, stretch));
    std::string error;
    static_cast<MeshCollider*>(AddComponentByName(ground, "MeshCollider", error))->SetSharedMesh(mesh);
    std::vector<CharacterController*> controllers;
    for (int index = 0; index < count; ++index)
    {
        Kolvi::GameObject& walker = CreateGameObject("Walker", {"Transform", "CharacterController"});
        walker.QueryTransform()->SetPosition(
            Vector3f(1 + spacing * float(index % perRow), 1.5f, 1 + spacing * float(index / perRow)));
        controllers.push_back(walker.QueryComponent<CharacterController>());
    }
    // Fifty frames of 0.02 m ask for 1 m one way, and the next fifty for the same way back. All
    // walkers get the same motion, so their spacing is kept however long the run is.
    int frame = 0;
    for (auto _ : state)
    {
        // Back and forth along x, falling onto the bumps.
        const float along = (frame++ / 50) % 2 == 0 ? 0.02f : -0.02f;
        for (CharacterController* controller : controllers)
            benchmark::DoNotOptimize(controller->Move(Vector3f(along, -0.05f, 0)));
    }
    // One item is one Move call, so the rate reported can be compared between the three counts.
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
    for (CharacterController* controller : controllers)
        DestroyGameObjectHierarchy(controller->GetGameObject());
    // The collider uses the mesh, so the ground goes before it; the module stays registered until
    // both are gone.
    DestroyGameObjectHierarchy(ground);
    Object::DestroySingle(mesh);
    SetIPhysics(nullptr);
}
} // namespace

BENCHMARK(BM_ControllersOverAMeshGround)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
