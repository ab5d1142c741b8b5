// 100 ragdolls, each a chain of 11 boxes tied by 10 character joints, falling onto a floor for 300
// steps of 0.02 s: as game objects with rigid bodies, box colliders and character joints through
// the physics manager's fixed step, beside the same bodies and cone-twist constraints built in a
// Bullet world directly, stepped by a loop that copies each body's pose into a transform. Setting up
// and tearing down is not timed.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletDynamics/ConstraintSolver/btConeTwistConstraint.h>
#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Physics/Benchmarks/PoseCopies.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/CharacterJoint.h"
#include "Runtime/Physics/PhysicsTestSupport.h"
#include "Runtime/Physics/Rigidbody.h"

namespace
{
constexpr int kRagdollCount = 100;
constexpr int kPartCount = 11;
constexpr int kRagdollStepCount = 300;
constexpr float kPartHalfHeight = 0.15f;
const btVector3 kPartHalfExtents(0.05f, kPartHalfHeight, 0.05f);

// Ragdolls on a 10 x 10 grid, each part a box standing on the one below.
btVector3 PartStart(int ragdoll, int part)
{
    // Each step up is 2 * 0.15 + 0.01 = 0.31, so a gap of 0.01 parts neighbouring boxes and none
    // overlap at the start. Part 0 has its centre at 1.0 and part 10 at 4.1; ragdoll 37 stands at
    // x 7, z 3.
    return btVector3(1.0f * float(ragdoll % 10), 1.0f + 2.0f * kPartHalfHeight * float(part) + 0.01f * float(part),
                     1.0f * float(ragdoll / 10));
}

// The bare scene: 1,100 boxes of mass 1 and 1,000 constraints. The world gets raw pointers to
// objects the members own, so both the members' order and the destructor's removals matter.
struct BareRagdolls
{
    BareRagdolls()
    {
        world.setGravity(btVector3(0, -9.81f, 0));
        floor.setCollisionShape(&floorShape);
        floor.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(5, -0.5f, 5)));
        world.addCollisionObject(&floor, btBroadphaseProxy::StaticFilter,
                                 btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        // The character joint's frame: twist along the part's Y, swing axis X, the twist range
        // -20..70 made symmetric about its middle.
        const btQuaternion frameRotation(btVector3(0, 0, 1), SIMD_HALF_PI);
        // A cone-twist constraint twists about its frame's X, and the quarter turn about Z carries
        // X onto the part's Y. The middle is (-20 + 70) / 2 = 25 degrees; multiplied on the right,
        // it turns about the frame's own X, so the twist axis stays put.
        const btQuaternion middle(btVector3(1, 0, 0), btRadians(25.0f));
        for (int ragdoll = 0; ragdoll < kRagdollCount; ++ragdoll)
            for (int part = 0; part < kPartCount; ++part)
            {
                shapes.push_back(std::make_unique<btBoxShape>(kPartHalfExtents));
                btVector3 inertia;
                shapes.back()->calculateLocalInertia(1.0f, inertia);
                // Without a motion state Bullet takes the start pose from the info and keeps the
                // current one in the body, where PoseCopies reads it.
                btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, shapes.back().get(), inertia);
                info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), PartStart(ragdoll, part));
                bodies.push_back(std::make_unique<btRigidBody>(info));
                world.addRigidBody(bodies.back().get());
                // The lowest part gets no joint: the body before it in the list is the top of the
                // previous ragdoll, or for the first ragdoll there is none.
                if (part == 0)
                    continue;
                btRigidBody& lower = *bodies[bodies.size() - 2];
                // Both pivots meet in the middle of the gap: 0.155 below the upper centre and
                // 0.155 above the lower one add up to the 0.31 between them, so the joints start
                // with no error to pull in. Only the upper frame carries the 25 degree turn.
                const btTransform inUpper(frameRotation * middle, btVector3(0, -kPartHalfHeight - 0.005f, 0));
                const btTransform inLower(frameRotation, btVector3(0, kPartHalfHeight + 0.005f, 0));
                joints.push_back(std::make_unique<btConeTwistConstraint>(*bodies.back(), lower, inUpper, inLower));
                // The two swing spans come first, then the twist span: half of the 90 degrees
                // between -20 and 70, to either side of the shifted middle.
                joints.back()->setLimit(btRadians(40.0f), btRadians(40.0f), btRadians(45.0f), 1.0f, 0.5f);
                world.addConstraint(joints.back().get(), true);
            }
    }
    ~BareRagdolls()
    {
        // Removing a joint also takes it off the lists its two bodies keep, so the bodies must
        // still be alive. The bodies leave the world here because they are destroyed before it,
        // and its own clean-up would otherwise go through dead pointers.
        for (auto& joint : joints)
            world.removeConstraint(joint.get());
        for (auto& body : bodies)
            world.removeRigidBody(body.get());
        world.removeCollisionObject(&floor);
    }
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    btBoxShape floorShape{btVector3(100, 0.5f, 100)};
    btCollisionObject floor;
    // Destroyed in reverse: the joints, then the bodies they refer to, then the shapes the bodies
    // point to.
    std::vector<std::unique_ptr<btBoxShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btConeTwistConstraint>> joints;
};

void BM_RagdollsThroughTheCharacterJoints(benchmark::State& state)
{
    PhysicsManager& manager = *GetPhysicsBenchmarkEngine().manager;
    for (auto _ : state)
    {
        state.PauseTiming();
        Kolvi::GameObject& floor = CreateGameObject("Floor", {"Transform", "BoxCollider"});
        // SetSize takes full lengths where btBoxShape takes halves: 200 x 1 x 200 is the bare
        // floor's 100, 0.5, 100.
        floor.QueryComponent<BoxCollider>()->SetSize(Vector3f(200, 1, 200));
        floor.QueryTransform()->SetPosition(Vector3f(5, -0.5f, 5));
        std::vector<Kolvi::GameObject*> parts;
        for (int ragdoll = 0; ragdoll < kRagdollCount; ++ragdoll)
            for (int part = 0; part < kPartCount; ++part)
            {
                Kolvi::GameObject& object = CreateGameObject("Part", {"Transform", "BoxCollider", "Rigidbody"});
                const btVector3 start = PartStart(ragdoll, part);
                object.QueryTransform()->SetPosition(Vector3f(start.x(), start.y(), start.z()));
                object.QueryComponent<BoxCollider>()->SetSize(Vector3f(0.1f, 2 * kPartHalfHeight, 0.1f));
                if (part > 0)
                {
                    std::string error;
                    auto& joint = *static_cast<Kolvi::CharacterJoint*>(
                        ProduceAndAttachComponent(object, Kolvi::CharacterJoint::kClassID, error));
                    joint.SetAxis(Vector3f(0, 1, 0));
                    joint.SetSwingAxis(Vector3f(1, 0, 0));
                    joint.SetAnchor(Vector3f(0, -kPartHalfHeight - 0.005f, 0));
                    // The part below is still the last in the list, as this one is added only
                    // after its joint is set up.
                    joint.SetConnectedBody(PPtr<Rigidbody>(parts.back()->QueryComponent<Rigidbody>()));
                }
                parts.push_back(&object);
            }
        state.ResumeTiming();
        for (int step = 0; step < kRagdollStepCount; ++step)
            manager.FixedUpdate();
        state.PauseTiming();
        benchmark::DoNotOptimize(parts.back()->QueryTransform()->GetPosition());
        for (Kolvi::GameObject* part : parts)
            DestroyGameObjectHierarchy(*part);
        DestroyGameObjectHierarchy(floor);
        state.ResumeTiming();
    }
}

void BM_RagdollsInBareBulletCopiedToTransforms(benchmark::State& state)
{
    GetPhysicsBenchmarkEngine();
    TimeBareStepsCopiedToTransforms<BareRagdolls>(state, kRagdollStepCount, kTestStepLength, [](const BareRagdolls& scene) -> auto& { return scene.bodies; });
}
} // namespace

// One pass is already 300 steps of 1,100 bodies, so the pass count is fixed instead of left to the
// library.
BENCHMARK(BM_RagdollsThroughTheCharacterJoints)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RagdollsInBareBulletCopiedToTransforms)->Unit(benchmark::kMillisecond)->Iterations(1);
