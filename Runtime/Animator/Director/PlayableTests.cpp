// Playable nodes: connections and their refusals, disconnection, weights, clearing and release.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Animator/Director/DirectorManager.h"
#include "Testing/LogCapture.h"

namespace {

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
        return *m_Nodes.emplace_back(GetDirectorManager().CreatePlayable(nullptr));
    }

    std::vector<Playable*> m_Nodes;
    LogCapture m_Log;
};

TEST_F(PlayableNodeTest, ANewNodeHasNoInputsAndOneEmptyOutput)
{
    Playable& node = NewNode();
    EXPECT_EQ(node.GetInputCount(), 0);
    EXPECT_EQ(node.GetOutputCount(), 1);
    EXPECT_EQ(node.GetOutput(0), nullptr);
    EXPECT_EQ(node.GetPlayState(), Playable::kPlayStatePlaying);
    EXPECT_EQ(node.GetTime(), 0.0);
}

TEST_F(PlayableNodeTest, ConnectingWithBothPortsMinusOneAppendsAnInputAndTakesOutputZero)
{
    Playable& child = NewNode();
    Playable& parent = NewNode();
    EXPECT_TRUE(Playable::Connect(&child, &parent, -1, -1));
    ASSERT_EQ(parent.GetInputCount(), 1);
    EXPECT_EQ(parent.GetInput(0), &child);
    EXPECT_EQ(parent.GetInputWeight(0), 1.0f);
    EXPECT_EQ(child.GetOutput(0), &parent);
}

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
    EXPECT_FALSE(parent.SetInput(&child, 0));
    EXPECT_FALSE(parent.SetInput(&child, -2));
    EXPECT_FALSE(child.SetOutput(&parent, 1));
    EXPECT_FALSE(child.SetOutput(&parent, -2));
    EXPECT_EQ(m_Log.CountMessage("attempting to explicitely set an output connection to a non-existing port"), 1u);
}

TEST_F(PlayableNodeTest, DisconnectingEmptiesTheEntryAndTheChildsFirstOutput)
{
    Playable& child = NewNode();
    Playable& parent = NewNode();
    ASSERT_TRUE(Playable::Connect(&child, &parent, -1, -1));
    ASSERT_TRUE(Playable::Connect(nullptr, &parent, -1, -1));
    parent.SetInputWeight(0, 0.25f);

    Playable::Disconnect(&parent, 5);
    EXPECT_EQ(m_Log.CountMessage("Attempt to disconnect invalid input (5)"), 1u);
    EXPECT_EQ(parent.GetInput(0), &child);

    Playable::Disconnect(&parent, 0);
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
    parent.SetInputWeight(0, -0.5f);
    parent.SetInputWeight(2, 0.5f);
    EXPECT_EQ(parent.GetInputWeight(0), 1.0f);
    parent.SetInputWeight(1, 0.0f);
    EXPECT_EQ(parent.GetInputWeight(1), 0.0f);
    EXPECT_EQ(parent.GetInputWeight(2), -1.0f);
    EXPECT_EQ(parent.GetInputWeight(-1), -1.0f);
}

TEST_F(PlayableNodeTest, StateAndTimeReachEveryConnectedInput)
{
    Playable& child = NewNode();
    Playable& parent = NewNode();
    ASSERT_TRUE(Playable::Connect(&child, &parent, -1, -1));
    ASSERT_TRUE(Playable::Connect(nullptr, &parent, -1, -1));
    parent.SetPlayState(0);
    EXPECT_EQ(parent.GetPlayState(), 0);
    EXPECT_EQ(child.GetPlayState(), 0);
    parent.SetTime(2.5); // nodes without script callbacks keep no time
    EXPECT_EQ(child.GetTime(), 0.0);
}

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
    middle.ClearInputs();
    EXPECT_EQ(middle.GetInputCount(), 0);
    EXPECT_EQ(child.GetOutput(0), nullptr);
    EXPECT_EQ(middle.GetOutput(0), &root);
}

TEST_F(PlayableNodeTest, AReleasedNodeLeavesNoNeighbourHoldingIt)
{
    Playable& child = NewNode();
    Playable& root = NewNode();
    Playable* middle = GetDirectorManager().CreatePlayable(nullptr);
    ASSERT_TRUE(Playable::Connect(&child, middle, -1, -1));
    ASSERT_TRUE(Playable::Connect(middle, &root, -1, -1));
    GetDirectorManager().ReleasePlayable(middle);
    EXPECT_EQ(child.GetOutput(0), nullptr);
    EXPECT_EQ(root.GetInputCount(), 1);
    EXPECT_EQ(root.GetInput(0), nullptr);
    GetDirectorManager().ReleasePlayable(nullptr); // nothing
}

TEST(DirectorManager, EachUniqueIdentifierIsOneMoreThanTheLast)
{
    DirectorManager manager;
    EXPECT_EQ(manager.NextUniqueId(), 1);
    EXPECT_EQ(manager.NextUniqueId(), 2);
    EXPECT_EQ(manager.NextUniqueId(), 3);
}

} // namespace
