// The navigation frame through the player loop's two hooks: the crowd stepped by the frame's
// delta, the write-back in runs (serial when agents nest), the agents muted for their own
// write-back, obstacles moving between carving and the crowd, and components coming and going
// while the crowd runs.
#include <cmath>

#include "Runtime/Core/GameObjects/Messages.h"
#include "Runtime/Navigation/Components/NavigationSceneTestSupport.h"
#include "Runtime/Navigation/Crowd/CrowdTestSupport.h"
#include "Runtime/Navigation/NavMeshSettings.h"
#include "Testing/LogCapture.h"

namespace navigation_frame_tests
{
namespace
{
// Hears the transform-changed message of its game object, and whether the agent class's
// handler of it was switched off at that moment.
class MoveListener : public Kolvi::Component
{
    KV_DECLARE_OBJECT_CLASS_WITH_ID(MoveListener, Kolvi::Component, 270, false)
public:
    MoveListener(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    static void InitializeClass()
    {
        RegisterMessageHandler(kClassID, kOnTransformChanged, &Heard, kOnTransformChanged.parameterType);
    }

    int heard = 0;
    // Starts true and is combined with each message heard, so one message that arrives while the
    // agent handler is on turns it false for good. It also stays true if nothing is heard, which
    // is why the test checks the count too.
    bool agentMutedEachTime = true;

protected:
    ~MoveListener() override = default;

private:
    static void Heard(Object& receiver, int32_t, MessageData&)
    {
        // The cast holds because the handler is registered under this class's own id. The table is
        // asked about the agent class as a whole, not about one agent.
        auto& listener = static_cast<MoveListener&>(receiver);
        ++listener.heard;
        listener.agentMutedEachTime =
            listener.agentMutedEachTime && !GetMessageTable()->IsSupported(NavMeshAgent::kClassID, kOnTransformChanged.messageID);
    }
};

void RegisterFrameTestClasses(ClassRegistry& registry)
{
    RegisterNavigationSceneTestClasses(registry);
    RegisterClassCallbacksOf<MoveListener>(registry, &MoveListener::InitializeClass);
}

// Leaves height out, so a difference in y between a transform and its target does not count.
float DistanceXZ(const Vector3f& a, const Vector3f& b)
{
    return std::hypot(a.x - b.x, a.z - b.z);
}
} // namespace

class NavigationFrameTest : public NavigationSceneTest
{
protected:
    NavigationFrameTest() : NavigationSceneTest(&RegisterFrameTestClasses) {}

    // Puts the listener on the component's own game object, beside it, so both get the same
    // transform messages. The game object owns the listener, and the reference is good until that
    // object is destroyed.
    MoveListener& ListenOn(Kolvi::Component& component)
    {
        std::string error;
        auto* listener = static_cast<MoveListener*>(ProduceAndAttachComponent(component.GetGameObject(), MoveListener::kClassID, error));
        EXPECT_NE(listener, nullptr) << error;
        return *listener;
    }
};

TEST_F(NavigationFrameTest, WriteBackRunsTakeOneJobPerTenAgentsUpToSixteen)
{
    struct Case
    {
        int agents;
        std::vector<int32_t> runs;
    };
    // The expected number of runs is agents / 10 + 1 in whole numbers, at most 16: 9 gives 1, 10
    // gives 2, 25 gives 3, and 200 would give 21 but stops at 16. The remainder goes to the last
    // runs, one each: 200 = 16 * 12 + 8, so the last eight take 13.
    const std::vector<int32_t> twoHundred = {12, 12, 12, 12, 12, 12, 12, 12, 13, 13, 13, 13, 13, 13, 13, 13};
    for (const Case& c : {Case{1, {1}}, Case{9, {9}}, Case{10, {5, 5}}, Case{25, {8, 8, 9}}, Case{200, twoHundred}})
    {
        int32_t counts[16] = {};
        const int runs = NavigationManager::SplitWriteBackRuns(c.agents, counts);
        EXPECT_EQ(std::vector<int32_t>(counts, counts + runs), c.runs) << c.agents;
    }
}

TEST_F(NavigationFrameTest, ADeltaOfZeroStepsNothingAndMovesNoTransform)
{
    LoadFloor(2);
    NavMeshAgent& agent = Make<NavMeshAgent>("Agent", Vector3f(5, 0, 5));
    MoveListener& listener = ListenOn(agent);
    // Gives the agent somewhere to go, so that standing still below is due to the zero delta and
    // not to a missing path.
    ASSERT_TRUE(agent.SetDestination(Vector3f(15, 0, 15)));
    m_Time->ResetTime(false);
    ASSERT_EQ(m_Time->GetDeltaTime(), 0.0f);
    for (int frame = 0; frame < 10; ++frame)
        RunFrame();
    // Stricter than comparing positions: writing the same position back would leave the transform
    // equal but might still send a message.
    EXPECT_EQ(listener.heard, 0);
    EXPECT_EQ(TransformOf(agent).GetPosition(), Vector3f(5, 0, 5));
    EXPECT_EQ(Crowd().Agent(agent.GetCrowdHandle()).position, Vector3f(5, 0, 5));
}

TEST_F(NavigationFrameTest, AgentsWalkThroughTheHooksAndOnlyTheirSiblingsHearTheWriteBack)
{
    LoadFloor(2);
    NavMeshAgent& agent = Make<NavMeshAgent>("Agent", Vector3f(5, 0, 5));
    MoveListener& sibling = ListenOn(agent);
    // A child of the agent hears the parent's move as a change of its own transform, so it shows
    // that muting is limited to the agent class and does not silence the hierarchy.
    Kolvi::GameObject& child = CreateGameObject("Child", {"Transform"});
    child.QueryTransform()->SetParent(&TransformOf(agent));
    std::string error;
    auto& childListener = *static_cast<MoveListener*>(ProduceAndAttachComponent(child, MoveListener::kClassID, error));
    ASSERT_TRUE(agent.SetDestination(Vector3f(15, 0, 5)));
    // Drops whatever was heard during set-up, so the counts below belong to the ten frames alone:
    // one message per frame, even though position and rotation both change.
    sibling.heard = childListener.heard = 0;
    for (int frame = 0; frame < 10; ++frame)
        RunFrame();
    EXPECT_EQ(sibling.heard, 10);
    EXPECT_EQ(childListener.heard, 10);
    EXPECT_TRUE(sibling.agentMutedEachTime);
    // The muting has to end with the write-back; the move by hand further down depends on the
    // handler being on again.
    EXPECT_TRUE(GetMessageTable()->IsSupported(NavMeshAgent::kClassID, kOnTransformChanged.messageID));
    // The write-back is where the crowd put the agent, and it heads along its velocity.
    const Vector3f crowdPosition = Crowd().Agent(agent.GetCrowdHandle()).position;
    // Compared exactly, since the write-back should hand over the crowd's position without further
    // arithmetic.
    EXPECT_EQ(TransformOf(agent).GetPosition(), crowdPosition);
    EXPECT_GT(crowdPosition.x, 5.05f);
    const Quaternionf heading = TransformOf(agent).GetRotation();
    // For a turn about y, the quaternion's y is sin(yaw / 2). A positive value means a turn from
    // +z towards +x, the way the agent is walking.
    EXPECT_GT(heading.y, 0.1f);

    // Moving the Transform by hand warps the agent; the next write-back leaves it there.
    const Vector3f moved = crowdPosition + Vector3f(0, 0, 1);
    TransformOf(agent).SetPosition(moved);
    // Checked before another frame runs: the warp happens inside the transform message, not at the
    // next crowd step.
    EXPECT_LT(DistanceXZ(Crowd().Agent(agent.GetCrowdHandle()).position, moved), 1e-4f);
    // The destination is not set again, so arriving also shows that the path survives the warp.
    for (int frame = 0; frame < 300; ++frame)
        RunFrame();
    EXPECT_LT(DistanceXZ(TransformOf(agent).GetPosition(), Vector3f(15, 0, 5)), 0.2f);
}

TEST_F(NavigationFrameTest, AnAgentUnderAnotherAgentWritesBackSeriallyWithOrWithoutWorkers)
{
    // Runs once without workers and once with three, so that the serial write-back is shown to
    // come from the nesting and not from a lack of workers.
    for (int workers : {0, 3})
    {
        // Declared first in the loop body, so it is destroyed last, after the agents and the
        // navigation data of this round are gone.
        ScopedCrowdJobQueue queue(workers);
        LoadFloor(2);
        NavMeshAgent& parent = Make<NavMeshAgent>("Parent", Vector3f(5, 0, 5));
        // An agent outside the nesting: its presence shows that one nested pair makes the whole
        // frame serial.
        NavMeshAgent& loose = Make<NavMeshAgent>("Loose", Vector3f(5, 0, 15));
        NavMeshAgent& child = Make<NavMeshAgent>("Child", Vector3f(8, 0, 8));
        TransformOf(child).SetParent(&TransformOf(parent));
        ASSERT_NE(child.GetCrowdHandle(), -1);
        parent.SetDestination(Vector3f(15, 0, 5));
        child.SetDestination(Vector3f(15, 0, 15));
        loose.SetDestination(Vector3f(15, 0, 12));
        for (int frame = 0; frame < 50; ++frame)
        {
            RunFrame();
            ASSERT_TRUE(Manager().LastWriteBackWasSerial()) << workers;
            // Catches a wrong write order. If the child were written before its parent, the
            // parent's move would then carry it away from the crowd's position.
            for (const NavMeshAgent* agent : {&parent, &loose, &child})
                ASSERT_LT(DistanceXZ(TransformOf(*agent).GetPosition(), Crowd().Agent(agent->GetCrowdHandle()).position), 1e-4f);
        }
        // Without the nesting the runs go to the workers when there are any.
        TransformOf(child).SetParent(nullptr);
        // Three agents make a single run, and with workers present even that one is expected to
        // leave the main thread's serial path.
        RunFrame();
        EXPECT_EQ(Manager().LastWriteBackWasSerial(), workers == 0);
        DestroyRootHierarchies();
        Manager().ClearNavigationData();
    }
}

TEST_F(NavigationFrameTest, AMovingCarvingObstacleJoinsTheCrowdInTheSameFrameAndCarvesOnceStill)
{
    LoadFloor(2);
    // The crate carves and stands still, so it belongs in the mesh; the post does not carve, so
    // the crowd avoids it. The post is the control and should keep its crowd slot throughout.
    NavMeshObstacle& crate = Make<NavMeshObstacle>("Crate", Vector3f(10, 1, 10));
    crate.SetCarving(true);
    NavMeshObstacle& post = Make<NavMeshObstacle>("Post", Vector3f(4, 1, 4));
    RunFrame();
    // The indices can be kept for the whole test because no obstacle is added or removed after
    // this.
    const int crateIndex = crate.ManagerIndex();
    const int postIndex = post.ManagerIndex();
    EXPECT_NE(Manager().GetObstacleCarveSlot(crateIndex), -1);
    EXPECT_EQ(Manager().GetObstacleCrowdSlot(crateIndex), -1);
    EXPECT_EQ(Manager().GetObstacleCarveSlot(postIndex), -1);
    EXPECT_NE(Manager().GetObstacleCrowdSlot(postIndex), -1);

    // One unit is well over the default move threshold of 0.1, so the next UpdateState marks the
    // crate as moving.
    TransformOf(crate).SetPosition(Vector3f(11, 1, 10));
    RunFrame();
    EXPECT_TRUE(crate.IsMoving());
    EXPECT_EQ(Manager().GetObstacleCarveSlot(crateIndex), -1);
    const int32_t crowdSlot = Manager().GetObstacleCrowdSlot(crateIndex);
    ASSERT_NE(crowdSlot, -1);
    // Half a second standing still, plus a frame: stationary again, out of the crowd, carving.
    int frames = 0;
    // The cap ends the loop if the crate never settles; the frame count below then fails instead
    // of the test hanging.
    while (crate.IsMoving() && frames < 100)
    {
        RunFrame();
        ++frames;
    }
    // More than 0.5 s of 0.02 s frames (the sum of the frames' floats may pass 0.5 one early).
    EXPECT_GE(frames, 25);
    EXPECT_LE(frames, 26);
    EXPECT_NE(Manager().GetObstacleCarveSlot(crateIndex), -1);
    EXPECT_EQ(Manager().GetObstacleCrowdSlot(crateIndex), -1);
    EXPECT_NE(Manager().GetObstacleCrowdSlot(postIndex), -1);
}

TEST_F(NavigationFrameTest, ComponentsAddedAndRemovedWhileTheCrowdRunsKeepDenseRegistries)
{
    LoadFloor(4);
    std::vector<NavMeshAgent*> agents;
    std::vector<NavMeshObstacle*> obstacles;
    // Captures by reference, so each call sees the lists as they are then. Every agent must be
    // found at its own index and the counts must match, which leaves no room for a gap or a
    // leftover entry. An ASSERT in here leaves the lambda, not the test.
    auto expectDense = [&] {
        for (size_t i = 0; i < agents.size(); ++i)
        {
            ASSERT_GE(agents[i]->ManagerIndex(), 0);
            EXPECT_EQ(Manager().GetAgent(agents[i]->ManagerIndex()), agents[i]);
        }
        EXPECT_EQ(Manager().GetAgentCount(), int(agents.size()));
        EXPECT_EQ(Manager().GetObstacleCount(), int(obstacles.size()));
    };
    for (int frame = 0; frame < 120; ++frame)
    {
        // Adds twelve pairs, at frames 0, 10 and so on to 110, in lanes from 1.5 to 34.5.
        // Obstacles added at frames divisible by 20 carve and the others do not, so both kinds are
        // present.
        if (frame % 10 == 0)
        {
            const float lane = float(frame / 10) * 3.0f + 1.5f;
            NavMeshAgent& agent = Make<NavMeshAgent>("Agent", Vector3f(2, 0, lane));
            agent.SetDestination(Vector3f(38, 0, lane));
            agents.push_back(&agent);
            NavMeshObstacle& obstacle = Make<NavMeshObstacle>("Obstacle", Vector3f(20, 1, lane));
            obstacle.SetCarving(frame % 20 == 0);
            obstacles.push_back(&obstacle);
        }
        // Removes at frames 7, 22, 37 and so on to 112, eight times, which leaves four of each.
        // Agents go from the front and obstacles from the back, so the registries lose both old
        // and new entries.
        if (frame % 15 == 7 && !agents.empty())
        {
            DestroyGameObjectHierarchy(agents.front()->GetGameObject());
            agents.erase(agents.begin());
            DestroyGameObjectHierarchy(obstacles.back()->GetGameObject());
            obstacles.pop_back();
        }
        RunFrame();
        expectDense();
    }
    // The crowd's last frame stepped exactly the agents left and avoided the obstacles that do
    // not carve: nothing of a destroyed component stayed behind in it.
    int crowdObstacles = 0;
    // The obstacles left are those of frames 10, 40, 70 and 100. Those of 40 and 100 carve, so two
    // should be in the crowd.
    for (int i = 0; i < Manager().GetObstacleCount(); ++i)
        crowdObstacles += Manager().GetObstacleCrowdSlot(i) != -1 ? 1 : 0;
    EXPECT_EQ(Crowd().LastActiveAgentCount(), int(agents.size()));
    EXPECT_EQ(Crowd().LastActiveObstacleCount(), crowdObstacles);
    EXPECT_GT(crowdObstacles, 0);
    for (NavMeshAgent* agent : agents)
        DestroyGameObjectHierarchy(agent->GetGameObject());
    for (NavMeshObstacle* obstacle : obstacles)
        DestroyGameObjectHierarchy(obstacle->GetGameObject());
    agents.clear();
    obstacles.clear();
    // A frame with both registries empty, before a new agent makes the crowd step again.
    RunFrame();
    expectDense();
    // A frame with agents steps the crowd again, which then finds no obstacle of the destroyed ones.
    NavMeshAgent& last = Make<NavMeshAgent>("Last", Vector3f(2, 0, 2));
    agents.push_back(&last);
    RunFrame();
    EXPECT_EQ(Crowd().LastActiveAgentCount(), 1);
    EXPECT_EQ(Crowd().LastActiveObstacleCount(), 0);
}
} // namespace navigation_frame_tests

namespace navigation_frame_tests
{
TEST_F(NavigationFrameTest, ComponentsOutlivingTheManagerKeepNoPositionAndGoQuietly)
{
    LoadFloor(2);
    NavMeshAgent& agent = Make<NavMeshAgent>("Agent", Vector3f(5, 0, 5));
    NavMeshObstacle& crate = Make<NavMeshObstacle>("Crate", Vector3f(12, 1, 12));
    crate.SetCarving(true);
    RunFrame();
    ASSERT_NE(agent.GetCrowdHandle(), -1);
    // Shutdown order: the settings class's clean-up destroys the manager before the scene goes.
    NavMeshSettings::CleanupClass();
    EXPECT_EQ(GetNavigationManager(), nullptr);
    EXPECT_EQ(agent.GetCrowdHandle(), -1);
    EXPECT_EQ(agent.ManagerIndex(), -1);
    EXPECT_EQ(crate.ManagerIndex(), -1);
    // A hook left in place would have the player loop call into a manager that no longer exists.
    EXPECT_EQ(GetPlayerLoopHooks().NavigationPreUpdate, nullptr);
    // Capturing starts after the clean-up, so just the messages from destroying the two objects
    // count. With no manager to find, the obstacle's RemoveFromManager does nothing.
    LogCapture log;
    DestroyGameObjectHierarchy(agent.GetGameObject());
    DestroyGameObjectHierarchy(crate.GetGameObject());
    EXPECT_TRUE(log.GetMessages().empty());
    // Undoes the clean-up that this test called by hand, so that the class is set up again when
    // the test ends.
    NavMeshSettings::InitializeClass();
}
} // namespace navigation_frame_tests

namespace navigation_frame_tests
{
TEST_F(NavigationFrameTest, TheHeadingTurnsAtTheAngularSpeedTowardsTheVelocityAndHoldsWhenStill)
{
    LoadFloor(4);
    NavMeshAgent& agent = Make<NavMeshAgent>("Agent", Vector3f(2, 0, 5));
    ASSERT_TRUE(agent.SetDestination(Vector3f(38, 0, 5)));
    // Lets the agent get up to speed first. The turn checked below needs a velocity that points
    // almost exactly along +x.
    for (int frame = 0; frame < 100; ++frame)
        RunFrame();
    const Vector3f velocity = Crowd().Agent(agent.GetCrowdHandle()).velocity;
    ASSERT_GT(velocity.x, 3.0f);
    ASSERT_LT(std::fabs(velocity.z), 0.05f);
    // Facing +z (yaw 0), moving along +x (pi/2 away): 120 degrees a second for 0.1 s, 0.2094 rad.
    TransformOf(agent).SetRotation(Quaternionf(0, 0, 0, 1));
    Transform* written = nullptr;
    // Called directly with its own delta instead of through a frame, so the crowd does not step
    // and the velocity read above still holds.
    EXPECT_EQ(agent.UpdateTransform(0.1f, written), 3u);
    ASSERT_EQ(written, &TransformOf(agent));
    const Quaternionf turned = TransformOf(agent).GetRotation();
    // Recovers the yaw from a pure y rotation, where y is sin(yaw / 2) and w is cos(yaw / 2). The
    // result is far short of the 1.5708 needed, so it measures the turning speed and not the
    // arrival at the target heading.
    EXPECT_NEAR(2.0f * std::atan2(turned.y, turned.w), 0.20944f, 1e-4f);
    EXPECT_NEAR(turned.x, 0.0f, 1e-6f);
    EXPECT_NEAR(turned.z, 0.0f, 1e-6f);

    // Arrived and standing: the heading stays where it is.
    for (int frame = 0; frame < 1000 && Crowd().Agent(agent.GetCrowdHandle()).state == CrowdAgentState::Walking; ++frame)
        RunFrame();
    for (int frame = 0; frame < 30; ++frame)
        RunFrame();
    const Vector3f still = Crowd().Agent(agent.GetCrowdHandle()).velocity;
    // A squared speed, so 0.001 stands for about 0.032 units a second.
    ASSERT_LE(still.x * still.x + still.z * still.z, 0.001f);
    const Quaternionf before = TransformOf(agent).GetRotation();
    // The same delta turned the heading by 12 degrees above, so an unchanged heading here is due
    // to the standing agent and not to a step too short to show.
    agent.UpdateTransform(0.1f, written);
    const Quaternionf after = TransformOf(agent).GetRotation();
    EXPECT_NEAR(after.y, before.y, 1e-6f);
    EXPECT_NEAR(after.w, before.w, 1e-6f);
}
} // namespace navigation_frame_tests
