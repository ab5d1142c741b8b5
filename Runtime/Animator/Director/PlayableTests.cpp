// Playable nodes: connections and their refusals, disconnection, weights, clearing and release,
// the pooled port storage and the graph traversal with its topology hash.
#include <gtest/gtest.h>

#include <bit>
#include <vector>

#include "Runtime/Animator/Director/DirectorManager.h"
#include "Testing/LogCapture.h"

namespace {

// Nodes come from the shared director manager, and the fixture gives them back after each test. A
// test that releases a node itself must therefore create it without NewNode, or it would be
// released twice.
class PlayableNodeTest : public ::testing::Test
{
protected:
    ~PlayableNodeTest() override
    {
        for (Playable* node : m_Nodes)
            GetDirectorManager().ReleasePlayable(node);
    }
    Playable& NewNode()
    {
        // The reference is to the node, not to the vector's slot, so it stays good when later
        // calls make the vector reallocate.
        return *m_Nodes.emplace_back(GetDirectorManager().CreatePlayable(nullptr));
    }

    std::vector<Playable*> m_Nodes;
    LogCapture m_Log;
};

TEST_F(PlayableNodeTest, ANewNodeHasNoInputsAndOneEmptyOutput)
{
    Playable& node = NewNode();
    EXPECT_EQ(node.GetInputCount(), 0);
    // The output port exists from the start, which is why a first connection can use port 0
    // without anything being appended.
    EXPECT_EQ(node.GetOutputCount(), 1);
    EXPECT_EQ(node.GetOutput(0), nullptr);
    EXPECT_EQ(node.GetPlayState(), Playable::kPlayStatePlaying);
    EXPECT_EQ(node.GetTime(), 0.0);
}

TEST_F(PlayableNodeTest, ConnectingWithBothPortsMinusOneAppendsAnInputAndTakesOutputZero)
{
    Playable& child = NewNode();
    Playable& parent = NewNode();
    // Port -1 means something different on each side: append for the target's inputs, port 0 for
    // the source's outputs.
    EXPECT_TRUE(Playable::Connect(&child, &parent, -1, -1));
    ASSERT_EQ(parent.GetInputCount(), 1);
    EXPECT_EQ(parent.GetInput(0), &child);
    EXPECT_EQ(parent.GetInputWeight(0), 1.0f);
    EXPECT_EQ(child.GetOutput(0), &parent);
}

// Connect does the input step before the output step and undoes nothing. The second parent
// therefore lists the child as an input while the child still names the first parent.
TEST_F(PlayableNodeTest, AnOccupiedOutputRefusesAndKeepsTheInputStepDone)
{
    Playable& child = NewNode();
    Playable& first = NewNode();
    Playable& second = NewNode();
    ASSERT_TRUE(Playable::Connect(&child, &first, -1, -1));
    EXPECT_FALSE(Playable::Connect(&child, &second, -1, -1));
    EXPECT_EQ(second.GetInput(0), &child);
    EXPECT_EQ(child.GetOutput(0), &first);
    EXPECT_EQ(m_Log.CountMessage("Cannot connect output 0, it is already connected, the tree topology will be "
                                  "invalid. Disconnect it first"),
              1u);
}

TEST_F(PlayableNodeTest, PortsOutsideTheNodeRefuse)
{
    Playable& child = NewNode();
    Playable& parent = NewNode();
    // A new node has no inputs, so even port 0 does not exist yet; only -1 appends.
    EXPECT_FALSE(parent.SetInput(&child, 0));
    EXPECT_FALSE(parent.SetInput(&child, -2));
    EXPECT_FALSE(child.SetOutput(&parent, 1));
    EXPECT_FALSE(child.SetOutput(&parent, -2));
    // Two outputs were refused but one message is expected: port 1 lies past the single output and
    // is logged, while -2 is refused silently.
    EXPECT_EQ(m_Log.CountMessage("attempting to explicitely set an output connection to a non-existing port"), 1u);
}

TEST_F(PlayableNodeTest, DisconnectingEmptiesTheEntryAndTheChildsFirstOutput)
{
    Playable& child = NewNode();
    Playable& parent = NewNode();
    ASSERT_TRUE(Playable::Connect(&child, &parent, -1, -1));
    // A null child is accepted and leaves an empty input, which gives the parent a second entry
    // for the count below.
    ASSERT_TRUE(Playable::Connect(nullptr, &parent, -1, -1));
    parent.SetInputWeight(0, 0.25f);

    // Port 5 is past the two inputs, so the call logs and leaves the existing connection alone.
    Playable::Disconnect(&parent, 5);
    EXPECT_EQ(m_Log.CountMessage("Attempt to disconnect invalid input (5)"), 1u);
    EXPECT_EQ(parent.GetInput(0), &child);

    Playable::Disconnect(&parent, 0);
    // The entry is emptied rather than erased, so the inputs behind it keep their port numbers and
    // the weight set earlier survives.
    EXPECT_EQ(parent.GetInputCount(), 2);
    EXPECT_EQ(parent.GetInput(0), nullptr);
    EXPECT_EQ(parent.GetInputWeight(0), 0.25f);
    EXPECT_EQ(child.GetOutput(0), nullptr);
    Playable::Disconnect(nullptr, 0); // nothing
}

TEST_F(PlayableNodeTest, WeightsAreStoredOnlyForExistingInputsAndNonNegativeValues)
{
    Playable& parent = NewNode();
    ASSERT_TRUE(Playable::Connect(nullptr, &parent, -1, -1));
    ASSERT_TRUE(Playable::Connect(nullptr, &parent, -1, -1));
    // Both calls are ignored: the first for its negative weight, the second because ports 0 and 1
    // are the only ones. Input 0 thus keeps the weight of 1 it was appended with.
    parent.SetInputWeight(0, -0.5f);
    parent.SetInputWeight(2, 0.5f);
    EXPECT_EQ(parent.GetInputWeight(0), 1.0f);
    parent.SetInputWeight(1, 0.0f);
    EXPECT_EQ(parent.GetInputWeight(1), 0.0f);
    // As no negative weight can be stored through SetInputWeight, -1 is free to mean that the port
    // does not exist.
    EXPECT_EQ(parent.GetInputWeight(2), -1.0f);
    EXPECT_EQ(parent.GetInputWeight(-1), -1.0f);
}

TEST_F(PlayableNodeTest, StateAndTimeReachEveryConnectedInput)
{
    Playable& child = NewNode();
    Playable& parent = NewNode();
    ASSERT_TRUE(Playable::Connect(&child, &parent, -1, -1));
    // An empty input beside the connected one makes both passes step over a null child.
    ASSERT_TRUE(Playable::Connect(nullptr, &parent, -1, -1));
    parent.SetPlayState(0);
    EXPECT_EQ(parent.GetPlayState(), 0);
    EXPECT_EQ(child.GetPlayState(), 0);
    parent.SetTime(2.5); // nodes without script callbacks keep no time
    // The base GetTime returns a constant 0, so what the SetTime call exercises is the walk over
    // the inputs, not a stored value.
    EXPECT_EQ(child.GetTime(), 0.0);
}

// Each node is both input and parent of the other. The pass from a enters b, whose input is a
// again; a is already in the pass and is not entered a second time, otherwise the recursion would
// not end.
TEST_F(PlayableNodeTest, AStatePassOverACycleEnds)
{
    Playable& a = NewNode();
    Playable& b = NewNode();
    ASSERT_TRUE(Playable::Connect(&a, &b, -1, -1));
    ASSERT_TRUE(Playable::Connect(&b, &a, -1, -1));
    a.SetPlayState(0);
    a.SetTime(1.0);
    EXPECT_EQ(a.GetPlayState(), 0);
    EXPECT_EQ(b.GetPlayState(), 0);
}

TEST_F(PlayableNodeTest, ClearingInputsDisconnectsThemAndKeepsTheOutputs)
{
    Playable& child = NewNode();
    Playable& middle = NewNode();
    Playable& root = NewNode();
    ASSERT_TRUE(Playable::Connect(&child, &middle, -1, -1));
    ASSERT_TRUE(Playable::Connect(&middle, &root, -1, -1));
    // Only the links below the node are cut: the child's output is emptied, while the link up to
    // the root stays.
    middle.ClearInputs();
    EXPECT_EQ(middle.GetInputCount(), 0);
    EXPECT_EQ(child.GetOutput(0), nullptr);
    EXPECT_EQ(middle.GetOutput(0), &root);
}

TEST_F(PlayableNodeTest, AReleasedNodeLeavesNoNeighbourHoldingIt)
{
    Playable& child = NewNode();
    Playable& root = NewNode();
    // Created directly, not through NewNode, because the test releases it itself and the fixture
    // must not do so again.
    Playable* middle = GetDirectorManager().CreatePlayable(nullptr);
    ASSERT_TRUE(Playable::Connect(&child, middle, -1, -1));
    ASSERT_TRUE(Playable::Connect(middle, &root, -1, -1));
    GetDirectorManager().ReleasePlayable(middle);
    EXPECT_EQ(child.GetOutput(0), nullptr);
    // The root keeps its input entry with nothing in it, so releasing a child does not shift the
    // parent's ports.
    EXPECT_EQ(root.GetInputCount(), 1);
    EXPECT_EQ(root.GetInput(0), nullptr);
    GetDirectorManager().ReleasePlayable(nullptr); // nothing
}

// A node moves up when an append would fill it, not when it is already full. With room for 4, the
// third input stays in class 0 and the fourth moves the ports to class 1, which has room for 8.
TEST_F(PlayableNodeTest, AFourthInputMovesTheNodeToTheNextClassWithItsEntries)
{
    PlayableNodePool& pool = GetPlayableNodePool();
    Playable& above = NewNode();
    Playable& parent = NewNode();
    Playable& child = NewNode();
    ASSERT_TRUE(Playable::Connect(&parent, &above, -1, -1));
    // SetInput alone leaves the child's output untouched, so one child can fill several inputs;
    // Connect would be refused from the second time on.
    for (int32_t i = 0; i < 3; ++i)
        ASSERT_TRUE(parent.SetInput(&child, -1));
    parent.SetInputWeight(2, 0.5f);
    EXPECT_EQ(parent.GetNode().sizeClass, 0) << "three inputs fit a class-0 node";
    // The pool is shared with other nodes and tests, so the checks compare against these counts
    // instead of fixed numbers.
    const int32_t classZeroInUse = pool.GetInUseCount(0);
    const int32_t classOneInUse = pool.GetInUseCount(1);

    ASSERT_TRUE(parent.SetInput(nullptr, -1));
    EXPECT_EQ(parent.GetNode().sizeClass, 1);
    EXPECT_EQ(pool.GetInUseCount(0), classZeroInUse - 1) << "the old node went back to its stack";
    EXPECT_EQ(pool.GetInUseCount(1), classOneInUse + 1);
    EXPECT_EQ(parent.GetInputCount(), 4);
    EXPECT_EQ(parent.GetInput(0), &child);
    EXPECT_EQ(parent.GetInputWeight(2), 0.5f);
    // Growing replaces the whole port storage, so the output has to be carried over along with the
    // inputs.
    EXPECT_EQ(parent.GetOutput(0), &above);

    const PlayableNode* grown = &parent.GetNode();
    // Clearing does not go back to class 0, so the next four appends find room for 8 and move
    // nothing.
    parent.ClearInputs();
    EXPECT_EQ(&parent.GetNode(), grown) << "a cleared node keeps its room for the next build";
    EXPECT_EQ(parent.GetNode().sizeClass, 1);
    EXPECT_EQ(pool.GetInUseCount(0), classZeroInUse - 1);
    EXPECT_EQ(pool.GetInUseCount(1), classOneInUse + 1);
    EXPECT_EQ(parent.GetInputCount(), 0);
    EXPECT_EQ(parent.GetOutput(0), &above);
    for (int32_t i = 0; i < 4; ++i)
        ASSERT_TRUE(parent.SetInput(&child, -1));
    EXPECT_EQ(&parent.GetNode(), grown) << "four inputs fit again without growing";
}

TEST(PlayableNodePool, AClassThatRanDryDoublesOncePerFrame)
{
    PlayableNodePool pool;
    PlayableNode* first = pool.Acquire(2);
    // Class 2 reserves 4 << 2 = 16 entries.
    EXPECT_EQ(first->inputs.capacity(), 16u);
    PlayableNode* second = pool.Acquire(2);
    EXPECT_EQ(pool.GetCreatedCount(2), 2);
    // Both nodes made so far are in use and the free stack is empty, so 2 more are made, giving 4.
    pool.Replenish();
    EXPECT_EQ(pool.GetCreatedCount(2), 4) << "the dry class doubled";
    EXPECT_EQ(pool.GetCreatedCount(0), 0) << "an unused class stays empty";
    // The flag was reset by the previous call and no Acquire has missed since, so this call
    // returns at once.
    pool.Replenish();
    EXPECT_EQ(pool.GetCreatedCount(2), 4) << "nothing ran dry since";
    PlayableNode* third = pool.Acquire(2);
    EXPECT_EQ(pool.GetCreatedCount(2), 4) << "taken from the free stack";
    EXPECT_EQ(pool.GetInUseCount(2), 3);
    // All three must go back before the pool is destroyed, as its destructor frees only nodes on
    // the free stacks.
    for (PlayableNode* node : {first, second, third})
        pool.Release(node);
    EXPECT_EQ(pool.GetInUseCount(2), 0);
}

TEST(PlayableNodePool, TheTopClassGrowsInPlace)
{
    PlayableNodePool pool;
    PlayableNode* node = pool.Acquire(PlayableNodePool::kSizeClassCount - 1);
    EXPECT_EQ(pool.Grow(node), node);
    // No class lies above the last one, so its own arrays double from 64 to 128 and the node keeps
    // its address.
    EXPECT_EQ(node->inputs.capacity(), 128u);
    pool.Release(node);
}

// Graphs of one root over fanOut parents of fanOut children each, built and cleared as a director
// script does every frame: from the second frame on the nodes keep their port storage (no node
// taken from the pool or given back), after the second frame's replenishing of the classes the
// first one drained the pool makes none, and destroying the graph gives every node back.
TEST(PlayableGraphRebuiltEveryFrame, ReusesItsNodesAndGivesThemAllBackWhenDestroyed)
{
    struct Case
    {
        int32_t fanOut;
        int32_t parentClass; // of a parent with fanOut inputs
    };
    // The class follows from moving up at the 4th, 8th, 16th and 32nd input: 3 inputs stay in
    // class 0, 8 reach class 2 and 20 reach class 3. With 70, the 64th input finds the node
    // already in the top class, and it doubles in place to 128.
    const Case cases[] = {{3, 0}, {8, 2}, {20, 3}, {70, 4}};
    PlayableNodePool& pool = GetPlayableNodePool();
    DirectorManager& manager = GetDirectorManager();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.fanOut);
        int32_t createdBefore[PlayableNodePool::kSizeClassCount];
        int32_t inUseBefore[PlayableNodePool::kSizeClassCount];
        for (int32_t k = 0; k < PlayableNodePool::kSizeClassCount; ++k)
        {
            createdBefore[k] = pool.GetCreatedCount(k);
            inUseBefore[k] = pool.GetInUseCount(k);
        }
        std::vector<Playable*> nodes;
        // A root, its parents and their children: for a fan-out of 3 that is 1 + 3 + 9 = 13 nodes.
        const int32_t count = 1 + c.fanOut + c.fanOut * c.fanOut;
        for (int32_t i = 0; i < count; ++i)
            nodes.push_back(manager.CreatePlayable(nullptr));
        // Replenishing comes first, as at the director's frame start. A failed ASSERT inside
        // leaves only this lambda, not the test.
        auto frame = [&] {
            pool.Replenish();
            // Node i hangs under node (i - 1) / fanOut: with a fan-out of 3, nodes 1 to 3 go under
            // node 0 and nodes 4 to 6 under node 1. The root has no parent, so the loop starts at
            // 1.
            for (int32_t i = 1; i < count; ++i)
                ASSERT_TRUE(Playable::Connect(nodes[size_t(i)], nodes[size_t((i - 1) / c.fanOut)], -1, -1));
            // Clearing also empties each child's output; without that, the next frame's Connect
            // calls would be refused.
            for (Playable* node : nodes)
                node->ClearInputs();
        };
        frame();
        ASSERT_EQ(nodes[1]->GetNode().sizeClass, c.parentClass);
        // Taken after the first frame, when every node has already grown to the size its inputs
        // need.
        std::vector<const PlayableNode*> storage;
        std::vector<size_t> capacity;
        for (const Playable* node : nodes)
        {
            storage.push_back(&node->GetNode());
            capacity.push_back(node->GetNode().inputs.capacity());
        }
        frame();
        // Read after the second frame, because its Replenish may still add nodes to classes the
        // first frame drained.
        int32_t created[PlayableNodePool::kSizeClassCount];
        int32_t inUse[PlayableNodePool::kSizeClassCount];
        for (int32_t k = 0; k < PlayableNodePool::kSizeClassCount; ++k)
        {
            created[k] = pool.GetCreatedCount(k);
            inUse[k] = pool.GetInUseCount(k);
        }
        for (int32_t f = 0; f < 3; ++f)
            frame();
        for (size_t i = 0; i < nodes.size(); ++i)
        {
            EXPECT_EQ(&nodes[i]->GetNode(), storage[i]) << "node " << i << " changed its storage";
            // Growth in place changes neither the node's address nor the pool's counts, so only
            // the capacity would reveal it in the 70 case.
            EXPECT_EQ(nodes[i]->GetNode().inputs.capacity(), capacity[i]) << "node " << i << " reallocated";
            EXPECT_EQ(nodes[i]->GetInputCount(), 0);
            EXPECT_EQ(nodes[i]->GetOutput(0), nullptr);
        }
        for (int32_t k = 0; k < PlayableNodePool::kSizeClassCount; ++k)
        {
            EXPECT_EQ(pool.GetCreatedCount(k), created[k]) << "class " << k << " made nodes after frame 2";
            EXPECT_EQ(pool.GetInUseCount(k), inUse[k]) << "class " << k;
        }
        for (Playable* node : nodes)
            manager.ReleasePlayable(node);
        for (int32_t k = 0; k < PlayableNodePool::kSizeClassCount; ++k)
        {
            EXPECT_EQ(pool.GetInUseCount(k), inUseBefore[k]) << "class " << k << " kept a node of the graph";
            // Created counts never fall while the pool lives, since released nodes stay on the
            // free stacks.
            EXPECT_GE(pool.GetCreatedCount(k), createdBefore[k]);
        }
    }
}

TEST_F(PlayableNodeTest, EverySetInputAndSetOutputRaisesTheVersionEvenWhenRefused)
{
    Playable& child = NewNode();
    Playable& parent = NewNode();
    EXPECT_EQ(child.GetVersion(), 1u);
    EXPECT_FALSE(parent.SetInput(&child, 3));
    EXPECT_EQ(parent.GetVersion(), 2u);
    ASSERT_TRUE(Playable::Connect(&child, &parent, -1, -1));
    // Connect raises each side once: the parent through SetInput, from 2 to 3, and the child
    // through SetOutput, from 1 to 2.
    EXPECT_EQ(parent.GetVersion(), 3u);
    EXPECT_EQ(child.GetVersion(), 2u);
    EXPECT_FALSE(child.SetOutput(&parent, 0));
    EXPECT_EQ(child.GetVersion(), 3u);
}

TEST_F(PlayableNodeTest, ThePlayerMarkerReadsAsNullAndGivesWayToAParent)
{
    Playable& root = NewNode();
    Playable& parent = NewNode();
    // The marker takes no input, so this only stores it in the root's output. The raw entry shows
    // it, while GetOutput hides it as null.
    ASSERT_TRUE(Playable::Connect(&root, GetDirectorPlayerMarker(), -1, -1));
    EXPECT_EQ(root.GetNode().outputs[0].target, GetDirectorPlayerMarker());
    EXPECT_EQ(root.GetOutput(0), nullptr);
    // No Disconnect is needed first, as a port holding the marker counts as free for a parent.
    EXPECT_TRUE(root.SetOutput(&parent, 0));
    EXPECT_EQ(root.GetOutput(0), &parent);
}

// The nodes a traversal called back, in order.
struct VisitLog
{
    std::vector<const Playable*> called;
};

void RecordVisit(FrameData*, Playable& node, Playable*, DirectorPlayer*, int32_t, void* userData)
{
    static_cast<VisitLog*>(userData)->called.push_back(&node);
}

// Computes the expected topology hash from the nodes' current versions, so it must run before any
// further connection changes them. Exclusive or ignores order, so callers may list the nodes in
// any sequence, but a node listed twice would cancel itself out.
uint64_t FoldVersions(const std::vector<const Playable*>& nodes)
{
    uint64_t hash = 0;
    for (const Playable* node : nodes)
        hash ^= std::rotl(node->GetVersion() * 0x106689D45497FDB5ull, 1);
    return hash;
}

TEST_F(PlayableNodeTest, AWeightZeroPlayingInputIsVisitedWithThePlayingFlagButNotCalledBack)
{
    Playable& root = NewNode();
    Playable& silent = NewNode();
    Playable& below = NewNode();
    ASSERT_TRUE(Playable::Connect(&silent, &root, -1, -1));
    ASSERT_TRUE(Playable::Connect(&below, &silent, -1, -1));
    // The accumulated weight becomes 1 x 0 = 0 at the silent node and stays 0 below it, although
    // the lower input has weight 1. Both still play, so the flag lets the walk enter them and add
    // their versions without calling them back.
    root.SetInputWeight(0, 0.0f);

    VisitLog log;
    PlayableTraversal withFlag{&RecordVisit, true};
    TraverseGraph(withFlag, nullptr, &root, nullptr, nullptr, 0, &log, 1.0f);
    EXPECT_EQ(log.called, (std::vector<const Playable*>{&root}));
    EXPECT_EQ(withFlag.topologyHash, FoldVersions({&root, &silent, &below}));

    log.called.clear();
    PlayableTraversal withoutFlag{&RecordVisit, false};
    TraverseGraph(withoutFlag, nullptr, &root, nullptr, nullptr, 0, &log, 1.0f);
    EXPECT_EQ(log.called, (std::vector<const Playable*>{&root}));
    // Without the flag the walk stops at the weight of 0, so neither the silent node nor the one
    // below it reaches the hash.
    EXPECT_EQ(withoutFlag.topologyHash, FoldVersions({&root}));

    // Changing the play state raises no version, so the different hash comes only from the nodes
    // now left out.
    silent.SetPlayState(0);
    log.called.clear();
    TraverseGraph(withFlag, nullptr, &root, nullptr, nullptr, 0, &log, 1.0f);
    EXPECT_EQ(withFlag.topologyHash, FoldVersions({&root})) << "a paused weight-0 input is skipped";
}

// A visit that connects the added nodes to the root the first time it reaches the trigger, as a
// script callback may.
struct GrowingVisit
{
    VisitLog log;
    Playable* trigger = nullptr;
    Playable* root = nullptr;
    std::vector<Playable*> added;
};

void ConnectOnVisit(FrameData*, Playable& node, Playable*, DirectorPlayer*, int32_t, void* userData)
{
    auto& visit = *static_cast<GrowingVisit*>(userData);
    visit.log.called.push_back(&node);
    if (&node != visit.trigger)
        return;
    // Cleared before connecting, so the nodes are added once even if the trigger is visited again.
    visit.trigger = nullptr;
    for (Playable* added : visit.added)
        ASSERT_TRUE(Playable::Connect(added, visit.root, -1, -1));
}

// The root starts with two inputs and gets three more while the walk is at its first. The second
// of them is the fourth input and moves the ports to another pooled node, so a walk that held on
// to the old ports or the old count would miss the additions or read released storage.
TEST_F(PlayableNodeTest, AWalkGoesOnOverInputsACallbackConnectsThoughTheyMoveTheRootsPorts)
{
    Playable& root = NewNode();
    Playable& first = NewNode();
    Playable& second = NewNode();
    ASSERT_TRUE(Playable::Connect(&first, &root, -1, -1));
    ASSERT_TRUE(Playable::Connect(&second, &root, -1, -1));
    GrowingVisit visit;
    visit.trigger = &first;
    visit.root = &root;
    for (int i = 0; i < 3; ++i)
        visit.added.push_back(&NewNode());
    // Kept for comparing addresses only; the node goes back to the pool during the walk.
    const PlayableNode* portsBefore = &root.GetNode();

    PlayableTraversal traversal{&ConnectOnVisit, false};
    TraverseGraph(traversal, nullptr, &root, nullptr, nullptr, 0, &visit, 1.0f);
    EXPECT_NE(&root.GetNode(), portsBefore) << "the fourth input moved the ports to a larger node";
    EXPECT_EQ(visit.log.called, (std::vector<const Playable*>{&root, &first, &second, visit.added[0], visit.added[1],
                                                              visit.added[2]}));
}

TEST_F(PlayableNodeTest, AFiveNodeGraphsHashFoldsItsVersionsAndChangesWithAnyConnection)
{
    Playable& root = NewNode();
    Playable& left = NewNode();
    Playable& right = NewNode();
    Playable& leftLeaf = NewNode();
    Playable& rightLeaf = NewNode();
    ASSERT_TRUE(Playable::Connect(&left, &root, -1, -1));
    ASSERT_TRUE(Playable::Connect(&right, &root, -1, -1));
    ASSERT_TRUE(Playable::Connect(&leftLeaf, &left, -1, -1));
    ASSERT_TRUE(Playable::Connect(&rightLeaf, &right, -1, -1));
    // A weight above 0 still lets the walk in, and setting it raises no version.
    root.SetInputWeight(1, 0.5f);

    VisitLog log;
    PlayableTraversal traversal{&RecordVisit, false};
    TraverseGraph(traversal, nullptr, &root, nullptr, nullptr, 0, &log, 1.0f);
    EXPECT_EQ(log.called, (std::vector<const Playable*>{&root, &left, &leftLeaf, &right, &rightLeaf}))
        << "depth first, parents before children, inputs in port order";
    const uint64_t hash = traversal.topologyHash;
    // Root, left and right have version 3 and both leaves version 2. The leaves' equal terms
    // cancel, as do two of the other three, so the hash is the single term of version 3.
    EXPECT_EQ(hash, FoldVersions({&root, &left, &right, &leftLeaf, &rightLeaf}));

    TraverseGraph(traversal, nullptr, &root, nullptr, nullptr, 0, &log, 1.0f);
    EXPECT_EQ(traversal.topologyHash, hash) << "an unchanged graph hashes the same";
    // An empty input is enough to raise the leaf from 2 to 3. The four terms of 3 then cancel and
    // the term of 2 remains, so the hash differs.
    ASSERT_TRUE(rightLeaf.SetInput(nullptr, -1));
    TraverseGraph(traversal, nullptr, &root, nullptr, nullptr, 0, &log, 1.0f);
    EXPECT_NE(traversal.topologyHash, hash);
}

// The walk from a enters b and finds a again as its input. It is not entered twice, so each node
// is called back once.
TEST_F(PlayableNodeTest, ATraversalOverACycleEnds)
{
    Playable& a = NewNode();
    Playable& b = NewNode();
    ASSERT_TRUE(Playable::Connect(&a, &b, -1, -1));
    ASSERT_TRUE(Playable::Connect(&b, &a, -1, -1));
    VisitLog log;
    PlayableTraversal traversal{&RecordVisit, true};
    TraverseGraph(traversal, nullptr, &a, nullptr, nullptr, 0, &log, 1.0f);
    EXPECT_EQ(log.called, (std::vector<const Playable*>{&a, &b}));
}

TEST(DirectorManager, EachUniqueIdentifierIsOneMoreThanTheLast)
{
    // A manager of its own starts its count afresh, so the first identifier is 1 whatever the
    // shared manager has handed out.
    DirectorManager manager;
    EXPECT_EQ(manager.NextUniqueId(), 1);
    EXPECT_EQ(manager.NextUniqueId(), 2);
    EXPECT_EQ(manager.NextUniqueId(), 3);
}

} // namespace
