// 1,000 bodies with a box each made, added to the scene, woken and destroyed: as game objects with
// a rigid body and a box collider (woken in a load's order, the body first, which makes the kit
// actor and shape and puts them in the main scene) beside the same btRigidBody and btBoxShape objects made,
// added to a Bullet world, activated and removed directly. And AddForce on an awake body, counting
// the kit allocations it makes (none).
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

#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/KitAllocator.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsStartup.h"
#include "Runtime/Physics/PhysicsTestSupport.h"
#include "Runtime/Physics/Rigidbody.h"

namespace
{
constexpr int kBodyCount = 1000;

Vector3f BodyStart(int index)
{
    return Vector3f(1.5f * float(index % 10), 1.5f * float(index / 100), 1.5f * float((index / 10) % 10));
}

void BM_BodiesThroughTheComponents(benchmark::State& state)
{
    GetPhysicsBenchmarkEngine();
    std::vector<Kolvi::GameObject*> bodies;
    bodies.reserve(kBodyCount);
    for (auto _ : state)
    {
        for (int index = 0; index < kBodyCount; ++index)
        {
            Kolvi::GameObject& gameObject = CreateGameObject("Body", {"Transform", "Rigidbody", "BoxCollider"});
            gameObject.QueryTransform()->SetPosition(BodyStart(index));
            gameObject.QueryComponent<Rigidbody>()->WakeUp();
            bodies.push_back(&gameObject);
        }
        benchmark::DoNotOptimize(bodies.back()->QueryComponent<Rigidbody>()->GetActor());
        for (Kolvi::GameObject* gameObject : bodies)
            DestroyGameObjectHierarchy(*gameObject);
        bodies.clear();
    }
}

void BM_BodiesInBareBullet(benchmark::State& state)
{
    // Created while the kit lives, Bullet's blocks come from the same allocator as the layer's.
    GetPhysicsBenchmarkEngine();
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
    std::vector<std::unique_ptr<btBoxShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    shapes.reserve(kBodyCount);
    bodies.reserve(kBodyCount);
    for (auto _ : state)
    {
        for (int index = 0; index < kBodyCount; ++index)
        {
            shapes.push_back(std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f)));
            btVector3 inertia;
            shapes.back()->calculateLocalInertia(1.0f, inertia);
            btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, shapes.back().get(), inertia);
            const Vector3f start = BodyStart(index);
            info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), btVector3(start.x, start.y, start.z));
            bodies.push_back(std::make_unique<btRigidBody>(info));
            world.addRigidBody(bodies.back().get());
            bodies.back()->activate(true);
        }
        benchmark::DoNotOptimize(bodies.back()->getWorldTransform());
        for (auto& body : bodies)
            world.removeRigidBody(body.get());
        bodies.clear();
        shapes.clear();
    }
}

void BM_AddForceOnAnAwakeBody(benchmark::State& state)
{
    GetPhysicsBenchmarkEngine();
    Kolvi::GameObject& gameObject = CreateGameObject("Body", {"Transform", "BoxCollider", "Rigidbody"});
    Rigidbody& body = *gameObject.QueryComponent<Rigidbody>();
    const int64_t allocationsBefore = GetKitAllocator().GetAllocationCount();
    for (auto _ : state)
    {
        body.AddForce(Vector3f(0, 1, 0), kScriptForce);
        body.AddForce(Vector3f(0, 0, 1), kScriptVelocityChange);
    }
    state.counters["kit_allocations"] = double(GetKitAllocator().GetAllocationCount() - allocationsBefore);
    DestroyGameObjectHierarchy(gameObject);
}
} // namespace

BENCHMARK(BM_BodiesThroughTheComponents)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BodiesInBareBullet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddForceOnAnAwakeBody);
