// 1,000 boxes falling into a pile for 300 steps of 0.02 s. Through the physics layer (the kit's
// scene, stepped as one job through the dispatcher with a completion task, its reports diffed and
// fetched) beside the same boxes in a Bullet world stepped directly, each with a box shape of its
// own as each kit shape has. And as game objects with a rigid body and a box collider stepped
// through the physics manager's fixed step (every awake body's pose written to its transform, each
// box's object hearing its collision messages)
// beside the Bullet world stepped by a plain loop that copies each body's pose into a transform of
// its own. Setting up and tearing down the boxes is not timed.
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
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Physics/Benchmarks/PoseCopies.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/CompletionTask.h"
#include "Runtime/Physics/PhysicsStartup.h"
#include "Runtime/Physics/PhysicsTestSupport.h"

namespace
{
constexpr int kBoxCount = 1000;
constexpr int kStepCount = 300;
constexpr float kStepLength = kTestStepLength;

// Ten layers of 10 x 10 boxes, a little apart, above a floor at y = 0.
btVector3 BoxStart(int index)
{
    const int layer = index / 100, row = (index / 10) % 10, column = index % 10;
    return btVector3(1.05f * float(column) + 0.01f * float(layer), 1.0f + 1.1f * float(layer), 1.05f * float(row));
}

// The pile in a Bullet world of its own: a static floor and the boxes, each with its own shape.
// Created while the kit lives, Bullet's blocks come from the same allocator as the layer's.
struct BarePile
{
    BarePile()
    {
        world.setGravity(btVector3(0, -9.81f, 0));
        floor.setCollisionShape(&floorShape);
        floor.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(5, -0.5f, 5)));
        world.addCollisionObject(&floor, btBroadphaseProxy::StaticFilter,
                                 btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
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
    }
    ~BarePile()
    {
        for (auto& box : boxes)
            world.removeRigidBody(box.get());
        world.removeCollisionObject(&floor);
    }
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    btBoxShape floorShape{btVector3(50, 0.5f, 50)};
    btCollisionObject floor;
    std::vector<std::unique_ptr<btBoxShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> boxes;
};

void BM_PileThroughTheLayer(benchmark::State& state)
{
    GetPhysicsBenchmarkEngine();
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
    GetPhysicsBenchmarkEngine();
    for (auto _ : state)
    {
        state.PauseTiming();
        auto pile = std::make_unique<BarePile>();
        state.ResumeTiming();
        for (int step = 0; step < kStepCount; ++step)
            pile->world.stepSimulation(kStepLength, 0);
        state.PauseTiming();
        benchmark::DoNotOptimize(pile->boxes.back()->getWorldTransform());
        pile.reset();
        state.ResumeTiming();
    }
}

void BM_PileThroughTheFixedStep(benchmark::State& state)
{
    PhysicsManager& manager = *GetPhysicsBenchmarkEngine().manager;
    for (auto _ : state)
    {
        state.PauseTiming();
        Kolvi::GameObject& floor = CreateGameObject("Floor", {"Transform", "BoxCollider"});
        floor.QueryComponent<BoxCollider>()->SetSize(Vector3f(100, 1, 100));
        floor.QueryTransform()->SetPosition(Vector3f(5, -0.5f, 5));
        std::vector<Kolvi::GameObject*> boxes;
        for (int index = 0; index < kBoxCount; ++index)
        {
            Kolvi::GameObject& box =
                CreateGameObject("Box", {"Transform", "BoxCollider", "Rigidbody", "CollisionCounter"});
            const btVector3 start = BoxStart(index);
            box.QueryTransform()->SetPosition(Vector3f(start.x(), start.y(), start.z()));
            boxes.push_back(&box);
        }
        const int64_t heardBefore = CollisionCounter::s_Heard;
        state.ResumeTiming();
        for (int step = 0; step < kStepCount; ++step)
            manager.FixedUpdate();
        state.PauseTiming();
        state.counters["collision_messages"] = double(CollisionCounter::s_Heard - heardBefore);
        benchmark::DoNotOptimize(boxes.back()->QueryTransform()->GetPosition());
        for (Kolvi::GameObject* box : boxes)
            DestroyGameObjectHierarchy(*box);
        DestroyGameObjectHierarchy(floor);
        state.ResumeTiming();
    }
}

void BM_PileInBareBulletCopiedToTransforms(benchmark::State& state)
{
    GetPhysicsBenchmarkEngine();
    TimeBareStepsCopiedToTransforms<BarePile>(state, kStepCount, kStepLength, [](const BarePile& scene) -> auto& { return scene.boxes; });
}
} // namespace

BENCHMARK(BM_PileThroughTheLayer)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PileInBareBullet)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PileThroughTheFixedStep)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PileInBareBulletCopiedToTransforms)->Unit(benchmark::kMillisecond)->Iterations(1);
