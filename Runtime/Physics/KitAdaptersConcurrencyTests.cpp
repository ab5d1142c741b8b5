#include <cstring>

#include "Runtime/Core/Jobs/JobQueue.h"
#include "Runtime/Core/Threads/ProcessorCount.h"
#include "Runtime/Physics/CompletionTask.h"
#include "Runtime/Physics/Joint.h"
#include "Runtime/Core/ComponentRules/ComponentRules.h"
#include "Runtime/Physics/PhysicsTestSupport.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/SphereCollider.h"

namespace
{
// Runs the boxes for the steps on a job queue of the worker count; their poses at the end.
std::vector<physicskit::Transform> RunBoxes(int processors, int steps)
{
    SetProcessorCountOverride(processors);
    CreateJobQueue("Physics Test Jobs", "Physics Worker");
    std::vector<physicskit::Transform> poses;
    {
        FallingBoxes boxes(20);
        CompletionTask task;
        for (int step = 0; step < steps; ++step)
            task.SimulateAndFetch(*GetKitScene(), 0.02f);
        poses = boxes.Poses();
    }
    DestroyJobQueue();
    SetProcessorCountOverride(0);
    return poses;
}

using KitStepConcurrencyTest = PhysicsManagerTest;

// A pyramid of box bodies on a floor hit by a sphere, their objects hearing their collisions,
// stepped through the fixed step with a time manager of the tests' step.
class PileConcurrencyTest : public PhysicsTimedTest
{
protected:
    PileConcurrencyTest() : PhysicsTimedTest(&RegisterPhysicsBenchmarkClasses) {}
    // The bodies' world positions and rotations after the steps on a queue of the worker count.
    std::vector<float> RunPile(int processors, int steps)
    {
        // A fresh main scene each run: Bullet's broad phase keeps an order of its own across runs.
        m_Manager->RecreateSceneIfEmpty();
        SetProcessorCountOverride(processors);
        CreateJobQueue("Physics Test Jobs", "Physics Worker");
        Kolvi::GameObject& floor = CreateGameObject("Floor", {"Transform", "BoxCollider"});
        floor.QueryComponent<BoxCollider>()->SetSize(Vector3f(10, 0.2f, 6));
        floor.QueryTransform()->SetPosition(Vector3f(0, -1.1f, 3));
        std::vector<Kolvi::GameObject*> solids;
        for (const Vector3f& centre : PyramidOfTenCubes(0.4f, -1.0f, 3))
        {
            Kolvi::GameObject& box = CreateGameObject("Box", {"Transform"});
            box.QueryTransform()->SetPosition(centre);
            AddComponentsByName(box, {"BoxCollider", "Rigidbody", "CollisionCounter"});
            box.QueryComponent<BoxCollider>()->SetSize(Vector3f(0.4f, 0.4f, 0.4f));
            solids.push_back(&box);
        }
        Kolvi::GameObject& ball = CreateGameObject("Ball", {"Transform"});
        ball.QueryTransform()->SetPosition(Vector3f(-2.5f, -0.75f, 3));
        AddComponentsByName(ball, {"SphereCollider", "Rigidbody", "CollisionCounter"});
        ball.QueryComponent<SphereCollider>()->SetRadius(0.25f);
        ball.QueryComponent<Rigidbody>()->SetMass(10);
        ball.QueryComponent<Rigidbody>()->SetVelocity(Vector3f(8, 0, 0.5f));
        solids.push_back(&ball);
        for (int step = 0; step < steps; ++step)
            m_Manager->FixedUpdate();
        std::vector<float> poses;
        for (const Kolvi::GameObject* solid : solids)
        {
            const Vector3f p = solid->QueryTransform()->GetPosition();
            const Quaternionf q = solid->QueryTransform()->GetRotation();
            poses.insert(poses.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
        }
        DestroyRootHierarchies();
        DestroyJobQueue();
        SetProcessorCountOverride(0);
        return poses;
    }
};
// A chain of six boxes hung from the world on fixed joints, the fourth joint breaking under the
// three 1 kg boxes it carries (about 29 N against its 20; the check runs in the step's task); the
// boxes' positions and the joints left after the steps on a queue of the worker count.
std::vector<float> RunBreakingChain(PhysicsManager& manager, int processors, int steps)
{
    manager.RecreateSceneIfEmpty();
    SetProcessorCountOverride(processors);
    CreateJobQueue("Physics Test Jobs", "Physics Worker");
    std::vector<Kolvi::GameObject*> links;
    for (int index = 0; index < 6; ++index)
    {
        Kolvi::GameObject& link = CreateGameObject("Link", {"Transform", "BoxCollider", "Rigidbody"});
        link.QueryTransform()->SetPosition(Vector3f(0, 10.0f - 1.2f * float(index), 0));
        std::string error;
        auto& joint = *static_cast<Kolvi::FixedJoint*>(ProduceAndAttachComponent(link, Kolvi::FixedJoint::kClassID, error));
        if (!links.empty())
            joint.SetConnectedBody(PPtr<Rigidbody>(links.back()->QueryComponent<Rigidbody>()));
        if (index == 3)
            joint.SetBreakForce(20);
        links.push_back(&link);
    }
    for (int step = 0; step < steps; ++step)
        manager.FixedUpdate();
    std::vector<float> state;
    for (const Kolvi::GameObject* link : links)
    {
        const Vector3f p = link->QueryTransform()->GetPosition();
        state.insert(state.end(), {p.x, p.y, p.z, link->QueryComponent<Kolvi::FixedJoint>() ? 1.0f : 0.0f});
    }
    DestroyRootHierarchies();
    DestroyJobQueue();
    SetProcessorCountOverride(0);
    return state;
}
} // namespace

TEST_F(PileConcurrencyTest, AChainBreaksAtTheSameJointAndEndsBitIdenticalWithNoWorkerAndWithFour)
{
    const std::vector<float> alone = RunBreakingChain(*m_Manager, 1, 60);
    const std::vector<float> shared = RunBreakingChain(*m_Manager, 5, 60);
    ASSERT_EQ(alone.size(), shared.size());
    EXPECT_EQ(std::memcmp(alone.data(), shared.data(), alone.size() * sizeof(float)), 0);
    // The fourth link's joint went and the links below it fell; the ones above still hang.
    EXPECT_EQ(alone[3 * 4 + 3], 0.0f);
    EXPECT_EQ(alone[2 * 4 + 3], 1.0f);
    EXPECT_NEAR(alone[2 * 4 + 1], 10.0f - 2.4f, 0.05f);
    EXPECT_LT(alone[5 * 4 + 1], 10.0f - 6.0f - 1.0f);
}

TEST_F(KitStepConcurrencyTest, AHundredStepsOnFourWorkersComplete)
{
    const std::vector<physicskit::Transform> poses = RunBoxes(5, 100);
    ASSERT_EQ(poses.size(), 20u);
    for (const physicskit::Transform& pose : poses)
        EXPECT_LT(pose.p.y, 30.0f);
}

TEST_F(KitStepConcurrencyTest, PosesAreBitIdenticalWithNoWorkerAndWithFour)
{
    const std::vector<physicskit::Transform> alone = RunBoxes(1, 60);
    const std::vector<physicskit::Transform> shared = RunBoxes(5, 60);
    ASSERT_EQ(alone.size(), shared.size());
    EXPECT_EQ(std::memcmp(alone.data(), shared.data(), alone.size() * sizeof(physicskit::Transform)), 0);
}

TEST_F(PileConcurrencyTest, APyramidHitByASphereEndsBitIdenticalWithNoWorkerAndWithFour)
{
    const int64_t heardBefore = CollisionCounter::s_Heard;
    const std::vector<float> alone = RunPile(1, 150);
    EXPECT_GT(CollisionCounter::s_Heard, heardBefore) << "the reports went out";
    const std::vector<float> again = RunPile(1, 150);
    EXPECT_EQ(std::memcmp(alone.data(), again.data(), alone.size() * sizeof(float)), 0) << "run to run";
    const std::vector<float> shared = RunPile(5, 150);
    ASSERT_EQ(alone.size(), shared.size());
    EXPECT_EQ(std::memcmp(alone.data(), shared.data(), alone.size() * sizeof(float)), 0);
    EXPECT_GT(alone[0], PyramidOfTenCubes(0.4f, -1.0f, 3)[0].x + 0.1f) << "the sphere pushed the first box along";
}
