// One 1/60 s step of a square cloth patch hung from two corners, 4 solver iterations a step: the
// kit's cloth in the engine's cloth scene beside Bullet's soft-body patch of the same size and
// iterations (btSoftBodyHelpers::CreatePatch). Sides 16, 32 and 64 (256, 1,024 and 4,096 particles)
// show whether the cost grows with the particles alone.
#include <benchmark/benchmark.h>

#include <vector>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>
#include <BulletSoftBody/btSoftBodyHelpers.h>
#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>

#include "Host/PhysicsKit/Cloth.h"
#include "Host/PhysicsKit/Scene.h"
#include "Runtime/Physics/CompletionTask.h"
#include "Runtime/Physics/PhysicsStartup.h"
#include "Runtime/Physics/PhysicsTestSupport.h"

namespace
{
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kIterations = 4;

// Times whole scene steps, with the fabric, the cloth and the scene set up beforehand and released
// afterwards.
void BM_ClothPatchOnTheKit(benchmark::State& state)
{
    GetPhysicsBenchmarkEngine();
    const int side = int(state.range(0));
    physicskit::Scene* scene = GetOrCreateClothScene({0.0f, -9.81f, 0.0f});
    // The same 2 m square as the peer's, its two far corners fixed.
    std::vector<physicskit::ClothParticle> particles;
    std::vector<uint16_t> triangles;
    // A side of n particles has n - 1 gaps: 2 / 15, about 0.133 m, for side 16. A side of 1 would
    // divide by zero.
    const float spacing = 2.0f / float(side - 1);
    for (int row = 0; row < side; ++row)
        for (int column = 0; column < side; ++column)
        {
            // A second value of 0 holds the particle in place, the others get 1. Row 0 lies at z =
            // -1, the edge whose corners the Bullet patch fixes too.
            const bool corner = row == 0 && (column == 0 || column == side - 1);
            particles.push_back({{-1.0f + column * spacing, 1.0f, -1.0f + row * spacing}, corner ? 0.0f : 1.0f});
        }
    for (int row = 0; row + 1 < side; ++row)
        for (int column = 0; column + 1 < side; ++column)
        {
            // 16-bit indices reach up to side 256, whose last particle is 65,535; side 64 ends at
            // 4,095.
            const uint16_t a = uint16_t(row * side + column), b = uint16_t(a + 1), c = uint16_t(a + side),
                           d = uint16_t(c + 1);
            triangles.insert(triangles.end(), {a, c, b, b, c, d});
        }
    physicskit::ClothMeshDesc desc;
    // The description only points into the vectors, so they must not grow or go away before the
    // fabric is made.
    desc.points = particles.data();
    desc.pointCount = uint32_t(particles.size());
    desc.triangles = triangles.data();
    // Three indices make a triangle: side 16 has 15 * 15 * 2 = 450 of them.
    desc.triangleCount = uint32_t(triangles.size() / 3);
    physicskit::ClothFabric* fabric = physicskit::ClothFabricCreate(scene->getPhysics(), desc, {0, -9.81f, 0}, true);
    physicskit::Cloth* cloth = scene->getPhysics().createCloth({}, *fabric, particles.data(), 0);
    // The frequency is per second, not per step: 4 / (1/60) = 240, which comes to 4 iterations in
    // each step of 1/60 s.
    cloth->setSolverFrequency(float(kIterations) / kFrame);
    scene->addActor(*cloth);
    for (auto _ : state)
    {
        CompletionTask completion;
        completion.SimulateAndFetch(*scene, kFrame);
    }
    benchmark::DoNotOptimize(cloth->getWorldBounds(1.0f));
    state.counters["particles"] = double(particles.size());
    // Released in the reverse order of creation: the cloth was made from the fabric and sits in
    // the scene.
    cloth->release();
    fabric->release();
    ReleaseClothScene();
}
BENCHMARK(BM_ClothPatchOnTheKit)->Arg(16)->Arg(32)->Arg(64)->Unit(benchmark::kMicrosecond);

void BM_ClothPatchInBulletSoftBodies(benchmark::State& state)
{
    const int side = int(state.range(0));
    // The world keeps pointers to these four and does not own them. Declared before it, they are
    // destroyed after it.
    btSoftBodyRigidBodyCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btSoftRigidDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
    world.setGravity(btVector3(0, -9.81f, 0));
    btSoftBodyWorldInfo& info = world.getWorldInfo();
    // Bullet's soft bodies take their gravity from this record, not from the world's setGravity,
    // so both are set to the value the kit's scene uses.
    info.m_gravity = btVector3(0, -9.81f, 0);
    info.m_broadphase = &broadphase;
    info.m_dispatcher = &dispatcher;
    info.m_sparsesdf.Initialize();
    // The flags 1 + 2 fix the first two corners given, both at z = -1, and the final true adds
    // diagonal links across the quads.
    btSoftBody* patch = btSoftBodyHelpers::CreatePatch(info, btVector3(-1, 1, -1), btVector3(1, 1, -1),
                                                       btVector3(-1, 1, 1), btVector3(1, 1, 1), side, side, 1 + 2, true);
    // Matches the 4 iterations a step that the kit's cloth gets through its solver frequency.
    patch->m_cfg.piterations = kIterations;
    world.addSoftBody(patch);
    // With 0 as the maximum of substeps, Bullet takes exactly one step of the length given,
    // without splitting or saving up time.
    for (auto _ : state)
        world.stepSimulation(kFrame, 0);
    btVector3 low, high;
    patch->getAabb(low, high);
    benchmark::DoNotOptimize(low);
    state.counters["particles"] = double(patch->m_nodes.size());
    // The world does not delete its bodies, and must let go of the patch before it is deleted
    // here.
    world.removeSoftBody(patch);
    delete patch;
}
BENCHMARK(BM_ClothPatchInBulletSoftBodies)->Arg(16)->Arg(32)->Arg(64)->Unit(benchmark::kMicrosecond);
} // namespace
