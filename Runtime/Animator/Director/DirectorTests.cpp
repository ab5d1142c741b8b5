// Director players and the manager: playing a root registers its graph in its phase, stopping
// frees it at the next phase, prepare and process passes reach the graph's nodes, a changed
// topology is told once, and the fixed-step and manual graphs.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Runtime/Animator/Director/DirectorPlayer.h"
#include "Runtime/Animator/Playables/AnimationClipPlayable.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Core/Jobs/JobQueue.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Threads/ThreadIdentity.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Testing/FakeMachineClock.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
// A player whose mode and phase the test chooses, counting what the director tells it.
class CountingDirectorPlayer : public DirectorPlayer
{
    KV_DECLARE_OBJECT_CLASS_WITH_ID(CountingDirectorPlayer, DirectorPlayer, 39, false)
public:
    CountingDirectorPlayer(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    int32_t GetTimeUpdateMode() const override { return timeUpdateMode; }
    void OnGraphTopologyChanged(FrameData& frameData, Playable*, int32_t) override
    {
        ++topologyChanges;
        changedFlags = frameData.m_Flags;
    }
    // Sets the phase without the base's check for a started graph. Play calls this before Start,
    // so a test has to choose updatePhase before it plays.
    void ApplyUpdatePhase() override
    {
        if (GetGraph())
            GetGraph()->m_UpdatePhase = updatePhase;
    }

    int32_t timeUpdateMode = kGraphTimeScaled;
    int32_t updatePhase = kDirectorPhaseUpdate;
    int32_t topologyChanges = 0;
    uint32_t changedFlags = 0;

protected:
    ~CountingDirectorPlayer() override = default;
};

// A node that counts its passes.
class CountingPlayable : public Playable
{
public:
    CountingPlayable() : Playable(nullptr) {}
    bool CanRunOnWorkerThread() const override { return workerSafe; }
    // Does not pass the call on to the inputs: the graph traversal visits every node itself, so
    // each count stands for visits to this node alone.
    void PrepareFrame(const FrameData& frameData) override
    {
        ++prepared;
        lastFrameID = frameData.m_FrameID;
        preparedOnMainThread = CurrentThreadIsMainThread();
    }
    void ProcessFrame(int32_t, const FrameData&, DirectorPlayer* player, void*) override
    {
        ++processed;
        processedBy = player;
    }

    bool workerSafe = true;
    bool preparedOnMainThread = false;
    int32_t prepared = 0;
    int32_t processed = 0;
    uint32_t lastFrameID = 0;
    DirectorPlayer* processedBy = nullptr;
};

void RegisterDirectorTestClasses(ClassRegistry& registry)
{
    RegisterAnimatorClasses(registry);
    RegisterClassCallbacksOf<CountingDirectorPlayer>(registry);
    RegisterClassCallbacksOf<TimeManager>(registry);
}

struct DirectorTest : ::testing::Test
{
    // The order matters: Stop only queues the unregistering, the phase applies it while players
    // and nodes are still alive, and then the objects go. The nodes are freed last, as members,
    // after this body.
    ~DirectorTest() override
    {
        for (CountingDirectorPlayer* player : players)
            player->Stop();
        manager.RunPhase(kDirectorPhaseUpdate); // frees the stopped graphs
        DestroyAllLiveObjects();
    }

    CountingDirectorPlayer& NewPlayer()
    {
        Kolvi::GameObject& holder = CreateGameObject("Director", {"Transform", "CountingDirectorPlayer"});
        return *players.emplace_back(holder.QueryComponent<CountingDirectorPlayer>());
    }
    // Each node has its own allocation, so the raw addresses held by connections and graphs stay
    // valid when the vector grows.
    CountingPlayable& NewNode() { return *nodes.emplace_back(std::make_unique<CountingPlayable>()); }

    ObjectModelEnvironment environment{&RegisterDirectorTestClasses};
    // The manager is shared by the whole process, so tests compare graph counts with the count
    // they started from rather than with zero.
    DirectorManager& manager = GetDirectorManager();
    std::vector<CountingDirectorPlayer*> players;
    std::vector<std::unique_ptr<CountingPlayable>> nodes;
    LogCapture log;
};

TEST_F(DirectorTest, PlayingBindsTheRootPreparesItOnceAndRegistersTheGraph)
{
    CountingDirectorPlayer& player = NewPlayer();
    CountingPlayable& root = NewNode();
    CountingPlayable& child = NewNode();
    // Port -1 appends an input of weight 1 on the target and uses output 0 on the source. The
    // positive weight is what lets the traversal reach the child.
    ASSERT_TRUE(Playable::Connect(&child, &root, -1, -1));
    const int32_t registered = manager.GetRegisteredGraphCount();

    player.Play(&root);
    EXPECT_EQ(root.GetNode().outputs[0].target, GetDirectorPlayerMarker());
    // Binding runs a prepare pass of its own, so both nodes are at 1 before any phase has run.
    EXPECT_EQ(root.prepared, 1);
    EXPECT_EQ(child.prepared, 1);
    ASSERT_NE(player.GetGraph(), nullptr);
    EXPECT_TRUE(player.GetGraph()->m_FrameData.m_CanRunOnWorker);
    EXPECT_EQ(manager.GetRegisteredGraphCount(), registered + 1);

    manager.RunPhase(kDirectorPhaseLateUpdate);
    EXPECT_EQ(root.prepared, 1) << "another phase's graph";
    manager.RunPhase(kDirectorPhaseUpdate);
    EXPECT_EQ(root.prepared, 2);
    EXPECT_EQ(child.prepared, 2);
    EXPECT_EQ(root.processed, 1);
    EXPECT_EQ(child.processed, 1);
    EXPECT_EQ(child.processedBy, &player);
    EXPECT_EQ(player.topologyChanges, 0) << "nothing changed since the binding";
}

TEST_F(DirectorTest, AGraphWithAMainThreadNodeIsPreparedThereAndTheOthersByTheJobQueue)
{
    CreateJobQueue("Director Test Jobs", "Director Worker");
    CountingDirectorPlayer& workerPlayer = NewPlayer();
    CountingDirectorPlayer& mainPlayer = NewPlayer();
    CountingPlayable& workerRoot = NewNode();
    CountingPlayable& mainRoot = NewNode();
    CountingPlayable& mainOnly = NewNode();
    // Set before Play, because the traversal at the binding decides whether the graph may run on a
    // worker. The root allows it here, and this one input is enough to turn it off for the whole
    // graph.
    mainOnly.workerSafe = false;
    ASSERT_TRUE(Playable::Connect(&mainOnly, &mainRoot, -1, -1));
    workerPlayer.Play(&workerRoot);
    mainPlayer.Play(&mainRoot);
    EXPECT_TRUE(workerPlayer.GetGraph()->m_FrameData.m_CanRunOnWorker);
    EXPECT_FALSE(mainPlayer.GetGraph()->m_FrameData.m_CanRunOnWorker);
    manager.RunPhase(kDirectorPhaseUpdate);
    EXPECT_EQ(workerRoot.prepared, 2);
    EXPECT_EQ(mainRoot.prepared, 2);
    EXPECT_TRUE(mainRoot.preparedOnMainThread);
    EXPECT_TRUE(mainOnly.preparedOnMainThread);
    DestroyJobQueue();
}

TEST_F(DirectorTest, ANewInputIsToldOnceAtTheNextPrepare)
{
    CountingDirectorPlayer& player = NewPlayer();
    CountingPlayable& root = NewNode();
    player.Play(&root);
    // Adding an input raises the root's version and brings a new node into the hash, so the next
    // prepare pass gets another hash than the one kept from the binding.
    ASSERT_TRUE(Playable::Connect(&NewNode(), &root, -1, -1));
    manager.RunPhase(kDirectorPhaseUpdate);
    EXPECT_EQ(player.topologyChanges, 1);
    EXPECT_EQ(player.changedFlags & 1u, 1u);
    manager.RunPhase(kDirectorPhaseUpdate);
    // The first phase stored the new hash, so the second one finds no difference and does not tell
    // the player again.
    EXPECT_EQ(player.topologyChanges, 1);
}

TEST_F(DirectorTest, ASecondPlayFreesTheFirstGraphAtTheNextPhase)
{
    CountingDirectorPlayer& player = NewPlayer();
    CountingPlayable& first = NewNode();
    CountingPlayable& second = NewNode();
    const int32_t registered = manager.GetRegisteredGraphCount();
    player.Play(&first);
    player.Play(&second);
    // The second Play queues the first graph's unregistering but registers its own graph at once,
    // as no phase is running, so both count for now.
    EXPECT_EQ(manager.GetRegisteredGraphCount(), registered + 2) << "the first leaves at the next phase";
    EXPECT_EQ(second.GetNode().outputs[0].target, GetDirectorPlayerMarker());
    manager.RunPhase(kDirectorPhaseUpdate);
    EXPECT_EQ(manager.GetRegisteredGraphCount(), registered + 1);
    // Requests are applied before the passes of the phase, so the first root is never processed.
    EXPECT_EQ(first.processed, 0);
    EXPECT_EQ(second.processed, 1);
}

TEST_F(DirectorTest, ANullRootIsLoggedAndItsGraphStillRegistered)
{
    CountingDirectorPlayer& player = NewPlayer();
    const int32_t registered = manager.GetRegisteredGraphCount();
    player.Play(nullptr);
    EXPECT_EQ(log.CountMessage("The playable you are trying to bind is null."), 1u);
    EXPECT_EQ(manager.GetRegisteredGraphCount(), registered + 1);
    // The phase has to get through a binding without a root; the traversal returns at once for a
    // null node.
    manager.RunPhase(kDirectorPhaseUpdate);
}

TEST_F(DirectorTest, AManualGraphNeverRegistersAndKeepsTheTimeItIsGiven)
{
    CountingDirectorPlayer& player = NewPlayer();
    player.timeUpdateMode = kGraphTimeManual;
    CountingPlayable& root = NewNode();
    const int32_t registered = manager.GetRegisteredGraphCount();
    player.Play(&root);
    // Without registration neither the phases nor the frame clocks reach the graph, so its time
    // changes only through SetTime.
    EXPECT_EQ(manager.GetRegisteredGraphCount(), registered);
    manager.RunPhase(kDirectorPhaseUpdate);
    EXPECT_EQ(root.processed, 0);
    EXPECT_EQ(player.GetTime(), 0.0);
    player.SetTime(2.5);
    EXPECT_EQ(player.GetTime(), 2.5);
}

TEST_F(DirectorTest, AGraphPlayedDuringAPhaseRegistersAtTheNext)
{
    CountingDirectorPlayer& player = NewPlayer();
    CountingPlayable& root = NewNode();
    // Played from inside a phase callback, as a script's update would.
    static CountingDirectorPlayer* s_Player;
    static CountingPlayable* s_Root;
    s_Player = &player;
    s_Root = &root;
    CountingDirectorPlayer& starter = NewPlayer();
    CountingPlayable& starterRoot = NewNode();
    starter.Play(&starterRoot);
    // A member function of a local class cannot use the automatic variables of the function around
    // it, hence the static pointers above.
    struct StartingNode : Playable
    {
        StartingNode() : Playable(nullptr) {}
        void ProcessFrame(int32_t, const FrameData&, DirectorPlayer*, void*) override
        {
            // This node is processed again in the second phase; without the check it would replace
            // the graph that has just been registered.
            if (!s_Player->GetGraph())
                s_Player->Play(s_Root);
        }
    } starting;
    ASSERT_TRUE(Playable::Connect(&starting, &starterRoot, -1, -1));
    const int32_t registered = manager.GetRegisteredGraphCount();
    manager.RunPhase(kDirectorPhaseUpdate);
    EXPECT_EQ(manager.GetRegisteredGraphCount(), registered) << "deferred while the phase ran";
    // Play has already bound and prepared the root, but its graph is in no list yet, so no process
    // pass reaches it in this phase.
    EXPECT_EQ(root.processed, 0);
    manager.RunPhase(kDirectorPhaseUpdate);
    EXPECT_EQ(manager.GetRegisteredGraphCount(), registered + 1);
    EXPECT_EQ(root.processed, 1);
    // The starting node lives on this function's stack. Its graph has to leave the lists before
    // the function returns, or the fixture's last phase would walk a dead node.
    starter.Stop();
    manager.RunPhase(kDirectorPhaseUpdate);
}

TEST_F(DirectorTest, ADestroyedPlayersGraphLeavesTheLists)
{
    CountingDirectorPlayer& player = NewPlayer();
    CountingPlayable& root = NewNode();
    const int32_t registered = manager.GetRegisteredGraphCount();
    player.Play(&root);
    // The fixture's destructor stops every player in this list, so the one destroyed below must
    // not stay in it.
    players.clear();
    DestroyGameObjectHierarchy(player.GetGameObject());
    // No phase has run since the destruction: the player's cleanup has its graph unregistered at
    // once instead of queueing it.
    EXPECT_EQ(manager.GetRegisteredGraphCount(), registered);
    manager.RunPhase(kDirectorPhaseUpdate);
    EXPECT_EQ(root.processed, 0);
}
// The engine's time manager on a clock the test moves.
struct DirectorClockTest : DirectorTest
{
    DirectorClockTest()
    {
        SetManagerAt(kTimeManagerSlot, time);
        time->ResetTime(true);
        time->Update();
    }
    // Runs before the base fixture destroys all live objects, the time manager among them, so the
    // slot never holds a dead pointer.
    ~DirectorClockTest() override { SetManagerAt(kTimeManagerSlot, nullptr); }

    // One frame as the player loop runs the director's clocks: the frame start, then each fixed step.
    int32_t Frame(double seconds)
    {
        clock.Advance(seconds);
        time->Update();
        manager.AdvanceFrameClocks();
        int32_t steps = 0;
        // A frame may bring no fixed step or several; the loop goes on until the time manager has
        // no more due, advancing the fixed graphs once for each.
        for (; time->StepFixedTime(); ++steps)
            manager.AdvanceFixedClocks();
        return steps;
    }

    // Members are built in this order: the machine clock refers to this clock, and the time
    // manager is created once the fake clock is in place.
    FakeClock clock{10.0};
    FakeMachineClock machineClock{clock};
    TimeManager* time = CreateObject<TimeManager>(kMemManager);
};

TEST_F(DirectorClockTest, ScaledAndUnscaledGraphsAdvanceByTheirDeltas)
{
    CountingDirectorPlayer& scaled = NewPlayer();
    CountingDirectorPlayer& unscaled = NewPlayer();
    unscaled.timeUpdateMode = kGraphTimeUnscaled;
    scaled.Play(&NewNode());
    unscaled.Play(&NewNode());
    time->SetTimeScale(0.5f);
    Frame(0.1);
    Frame(0.1);
    const FrameData& scaledFrame = scaled.GetGraph()->m_FrameData;
    const FrameData& unscaledFrame = unscaled.GetGraph()->m_FrameData;
    EXPECT_EQ(scaledFrame.m_FrameID, 2u);
    // The difference covers the last frame alone, not both frames, because the previous time moves
    // along with each advance.
    EXPECT_DOUBLE_EQ(scaledFrame.m_Time - scaledFrame.m_PreviousTime, double(time->GetDeltaTime()));
    EXPECT_DOUBLE_EQ(unscaledFrame.m_Time - unscaledFrame.m_PreviousTime, double(float(time->GetUnscaledDeltaTime())));
    // At a time scale of 0.5, a frame of 0.1 s moves the scaled graph by 0.05 and the unscaled one
    // by 0.1, so twice the first equals the second.
    EXPECT_FLOAT_EQ(float(scaledFrame.m_Time - scaledFrame.m_PreviousTime) * 2.0f,
                    float(unscaledFrame.m_Time - unscaledFrame.m_PreviousTime));
    EXPECT_EQ(scaledFrame.m_TimeScale, 0.5f);
    // The unscaled graph is told the time scale too, although its clock does not use it.
    EXPECT_EQ(unscaledFrame.m_TimeScale, 0.5f);
}

TEST_F(DirectorClockTest, AFixedUpdateGraphAdvancesOncePerFixedStep)
{
    CountingDirectorPlayer& player = NewPlayer();
    player.updatePhase = kDirectorPhaseFixedUpdate;
    player.Play(&NewNode());
    const FrameData& frame = player.GetGraph()->m_FrameData;
    Frame(0.02); // the fixed clock catches up with the first frame
    // Taken after the warm-up frame, so the checks below do not depend on how many steps that
    // frame ran.
    uint32_t expected = frame.m_FrameID;
    std::vector<int32_t> steps;
    for (double seconds : {0.01, 0.02, 0.06})
    {
        steps.push_back(Frame(seconds));
        expected += uint32_t(steps.back());
        EXPECT_EQ(frame.m_FrameID, expected) << seconds;
    }
    // What is left of a frame carries over. With a step of 0.02 s, 0.01 gives none, 0.01 + 0.02
    // gives one and leaves 0.01, and 0.01 + 0.06 gives three.
    EXPECT_EQ(steps, (std::vector<int32_t>{0, 1, 3}));
    EXPECT_NEAR(frame.m_Time, double(expected) * double(time->GetFixedDeltaTime()), 1e-9);
}
// The director's prepare pass moves a clip node by its speed times the graph's delta, once a frame.
TEST_F(DirectorClockTest, AClipNodePlayedByTheDirectorMovesBySpeedTimesTheGraphDelta)
{
    CountingDirectorPlayer& player = NewPlayer();
    AnimationClipPlayable clip(nullptr);
    clip.SetSpeed(2);
    player.Play(&clip);
    // The binding's prepare pass has already visited the clip, but the graph's clock has not moved
    // yet, so there is no delta to add.
    EXPECT_FLOAT_EQ(float(clip.GetTime()), 0.0f);
    Frame(0.1);
    manager.RunPhase(kDirectorPhaseUpdate);
    const FrameData& frame = player.GetGraph()->m_FrameData;
    const float delta = float(frame.m_Time - frame.m_PreviousTime);
    EXPECT_GT(delta, 0.0f);
    // A graph delta of 0.1 s at speed 2 moves the clip by 0.2 s.
    EXPECT_FLOAT_EQ(float(clip.GetTime()), 2 * delta);
    EXPECT_EQ(clip.GetEventFlags(), AnimationClipPlayable::kEventFirstMove);
    // No clock was advanced in between, so the graph still has the same frame ID and the same
    // delta; adding it again would put the clip at four deltas.
    manager.RunPhase(kDirectorPhaseUpdate);
    EXPECT_FLOAT_EQ(float(clip.GetTime()), 2 * delta) << "the same frame advances once";
    // The clip is a local variable, so its graph must be unregistered by a phase before the clip
    // goes out of scope.
    player.Stop();
    manager.RunPhase(kDirectorPhaseUpdate);
}
} // namespace
