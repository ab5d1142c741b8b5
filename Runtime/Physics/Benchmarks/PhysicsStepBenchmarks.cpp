// 1,000 boxes falling into a pile for 300 steps of 0.02 s: through the physics layer (the kit's
// scene, stepped as one job through the dispatcher with a completion task, its reports diffed and
// fetched) beside the same boxes in a Bullet world stepped directly, each with a box shape of its
// own as each kit shape has. Setting up and tearing down the boxes is not timed.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include "Host/PhysicsKit/RigidActor.h"
#include "Runtime/Core/Jobs/JobQueue.h"
#include "Runtime/Physics/CompletionTask.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsStartup.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
constexpr int kBoxCount = 1000;
constexpr int kStepCount = 300;
constexpr float kStepLength = 0.02f;

// Ten layers of 10 x 10 boxes, a little apart, above a floor at y = 0.
btVector3 BoxStart(int index)
{
    const int layer = index / 100, row = (index / 10) % 10, column = index % 10;
    return btVector3(1.05f * float(column) + 0.01f * float(layer), 1.0f + 1.1f * float(layer), 1.05f * float(row));
}

// The kit started as the engine starts it, on a job queue, for the whole program.
struct PhysicsLayer
{
    PhysicsLayer() { CreateJobQueue("Benchmark Jobs", "Benchmark Worker"); }
    ~PhysicsLayer() { DestroyJobQueue(); }
    ObjectModelEnvironment environment{&RegisterPhysicsManagerClasses};
};

PhysicsLayer& GetLayer()
{
    static PhysicsLayer layer;
    return layer;
}

void BM_PileThroughTheLayer(benchmark::State& state)
{
    GetLayer();
    physicskit::Physics& physics = *GetKitPhysics();
    physicskit::Scene& scene = *GetKitScene();
    physicskit::Material& material = *GetDefaultKitMaterial();
    for (auto _ : state)
    {
        state.PauseTiming();
        physicskit::RigidStatic* floor = physics.createRigidStatic({{5, -0.5f, 5}, {}});
        floor->createShape(physicskit::BoxGeometry{{50, 0.5f, 50}}, material);
        scene.addActor(*floor);
        std::vector<physicskit::RigidDynamic*> boxes;
        for (int index = 0; index < kBoxCount; ++index)
        {
            const btVector3 start = BoxStart(index);
            physicskit::RigidDynamic* box = physics.createRigidDynamic({{start.x(), start.y(), start.z()}, {}});
            box->createShape(physicskit::BoxGeometry{{0.5f, 0.5f, 0.5f}}, material);
            scene.addActor(*box);
            boxes.push_back(box);
        }
        CompletionTask task;
        state.ResumeTiming();
        for (int step = 0; step < kStepCount; ++step)
            task.SimulateAndFetch(scene, kStepLength);
        state.PauseTiming();
        benchmark::DoNotOptimize(boxes.back()->getGlobalPose());
        for (physicskit::RigidDynamic* box : boxes)
            box->release();
        floor->release();
        state.ResumeTiming();
    }
}

void BM_PileInBareBullet(benchmark::State& state)
{
    // Created while the kit lives, Bullet's blocks come from the same allocator as the layer's.
    GetLayer();
    for (auto _ : state)
    {
        state.PauseTiming();
        btDefaultCollisionConfiguration configuration;
        btCollisionDispatcher dispatcher(&configuration);
        btDbvtBroadphase broadphase;
        btSequentialImpulseConstraintSolver solver;
        btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
        world.setGravity(btVector3(0, -9.81f, 0));
        btBoxShape floorShape(btVector3(50, 0.5f, 50));
        btCollisionObject floor;
        floor.setCollisionShape(&floorShape);
        floor.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(5, -0.5f, 5)));
        world.addCollisionObject(&floor, btBroadphaseProxy::StaticFilter,
                                 btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        std::vector<std::unique_ptr<btBoxShape>> shapes;
        std::vector<std::unique_ptr<btRigidBody>> boxes;
        for (int index = 0; index < kBoxCount; ++index)
        {
            shapes.push_back(std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f)));
            btVector3 inertia;
            shapes.back()->calculateLocalInertia(1.0f, inertia);
            btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, shapes.back().get(), inertia);
            info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), BoxStart(index));
            boxes.push_back(std::make_unique<btRigidBody>(info));
            world.addRigidBody(boxes.back().get());
        }
        state.ResumeTiming();
        for (int step = 0; step < kStepCount; ++step)
            world.stepSimulation(kStepLength, 0);
        state.PauseTiming();
        benchmark::DoNotOptimize(boxes.back()->getWorldTransform());
        for (auto& box : boxes)
            world.removeRigidBody(box.get());
        world.removeCollisionObject(&floor);
        boxes.clear();
        shapes.clear();
        state.ResumeTiming();
    }
}
} // namespace

BENCHMARK(BM_PileThroughTheLayer)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PileInBareBullet)->Unit(benchmark::kMillisecond)->Iterations(1);
