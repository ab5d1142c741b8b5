/*
 * Checks that a controller workspace is sized from its constant data, that it returns its blocks
 * when destroyed or when an allocation fails, and that a state's blend tree is found through an
 * index table. TwoMachines describes a small controller, CreateControllerConstant turns it into
 * constant data, and CreateControllerWorkspace builds the records from that. The constants come
 * from a ChainedAllocator, the workspace from a counting heap whose Live() must be back at zero at
 * the end. The heap that created a workspace is also the one passed to destroy it.
 */
#include "Runtime/Animator/Evaluation/StateMachineRecords.h"

#include <gtest/gtest.h>

#include "Content/AnimationWriter.h"
#include "Runtime/Animation/Constant/ChainedAllocator.h"
#include "Runtime/Animator/Evaluation/LiveBlockAllocatorTestSupport.h"

namespace
{
using namespace pelvaro;
using namespace pelvaro::animation;

// Machine 0: a state blending three clips (a root and three leaves) and one of a single clip;
// machine 1 used by two layers (motion sets 0 and 1). Parameters: a float, a bool, two triggers.
animationwriter::ControllerDescription TwoMachines()
{
    animationwriter::ControllerDescription description;
    description.layers.resize(3);
    description.layers[1].stateMachine = 1;
    description.layers[2].stateMachine = 1;
    description.layers[2].motionSet = 1;
    animationwriter::StateDescription blend, single;
    blend.clips = {0, 1, 2};
    blend.blendParameterID = 41;
    single.clips = {0};
    // The larger state is second in machine 0, so sizing by the first state alone would give 1
    // node where the test expects 4.
    description.stateMachines = {{single, blend}, {single}};
    // Three of the four parameters are a bool or a trigger, which is where the expected flag count
    // of 3 comes from; the float adds none.
    description.parameters = {{41, kFloatType, 0}, {42, kBoolType, 0}, {43, kTriggerType, 0}, {44, kTriggerType, 0}};
    return description;
}

// Fails every allocation from the given one on.
class FailingAllocator final : public memory::Allocator
{
public:
    explicit FailingAllocator(int32_t failAt) : m_FailAt(failAt) {}
    void* Allocate(size_t size, size_t alignment) override
    {
        // The count goes up on failed calls too, so once the threshold is reached every later call
        // fails as well. With failAt 2, calls 0 and 1 reach the live heap and calls 2, 3 and so on
        // return null.
        return m_Count++ >= m_FailAt ? nullptr : m_Live.Allocate(size, alignment);
    }
    void Deallocate(void* block) override { m_Live.Deallocate(block); }
    int32_t Live() const { return m_Live.Live(); }
    int32_t Count() const { return m_Count; }

private:
    animation::testing::LiveBlockAllocator m_Live;
    int32_t m_FailAt;
    int32_t m_Count = 0;
};

TEST(ControllerWorkspace, EachMachineGetsRecordsSizedForItsLargestBlendTree)
{
    memory::ChainedAllocator allocator;
    const ControllerConstant& constant = *animationwriter::CreateControllerConstant(TwoMachines(), allocator);
    ASSERT_EQ(constant.m_StateMachineCount, 2u);
    ASSERT_EQ(constant.m_StateMachineArray[1]->m_MotionSetCount, 2u);

    animation::testing::LiveBlockAllocator heap;
    ControllerWorkspace* workspace = CreateControllerWorkspace(constant, heap);
    ASSERT_NE(workspace, nullptr);
    ASSERT_EQ(workspace->m_StateMachineCount, 2u);
    EXPECT_EQ(workspace->m_TriggerConsumedCount, 3u) << "one flag a bool or trigger";
    ASSERT_NE(workspace->m_TriggerConsumed, nullptr);
    EXPECT_EQ(workspace->m_MotionSetWeightCount, 2u) << "the largest motion set count";
    EXPECT_EQ(workspace->m_OutputFlags, 0u);

    // Machine 0 serves one motion set and its largest tree has 1 root + 3 leaves = 4 nodes.
    // Machine 1 serves motion sets 0 and 1, and its single clip needs 1 node.
    const struct
    {
        uint32_t motionSets, nodes;
    } expected[] = {{1, 4}, {2, 1}};
    for (uint32_t m = 0; m < 2; ++m)
    {
        SCOPED_TRACE(m);
        const StateMachineWorkspace& machine = *workspace->m_StateMachineWorkspaces[m];
        EXPECT_EQ(machine.m_MotionSetCount, expected[m].motionSets);
        EXPECT_EQ(machine.m_NodeCapacity, expected[m].nodes);
        EXPECT_EQ(machine.m_ParameterConstant, constant.m_Values.Get());
        EXPECT_EQ(machine.m_TriggerConsumed, workspace->m_TriggerConsumed) << "one set of flags for the controller";
        for (uint32_t s = 0; s < machine.m_MotionSetCount; ++s)
        {
            ASSERT_NE(machine.m_BlendTreeInputs[s], nullptr);
            EXPECT_EQ(machine.m_BlendTreeOutputs[s]->m_LeafCapacity, expected[m].nodes);
            EXPECT_EQ(machine.m_BlendTreeWorkspaces[s]->m_NodeCapacity, expected[m].nodes);
        }
        const StateMachineOutput& output = *workspace->m_StateMachineOutputs[m];
        EXPECT_EQ(output.m_CurrentStateMessage, kStateMessageNone);
        EXPECT_EQ(output.m_NextStateMessage, kStateMessageNone);
        EXPECT_FALSE(output.m_IKOnFeet);
        EXPECT_FALSE(output.m_Interrupted);
        ASSERT_EQ(output.m_MotionSetCount, expected[m].motionSets);
        for (uint32_t s = 0; s < output.m_MotionSetCount; ++s)
            EXPECT_EQ(output.m_StateMixers[s], nullptr);
    }
    DestroyControllerWorkspace(workspace, heap);
    EXPECT_EQ(heap.Live(), 0);
    // Destroying null must be accepted, as a failed creation returns null.
    DestroyControllerWorkspace(nullptr, heap);
}

TEST(ControllerWorkspace, AControllerWithoutMachinesOrBoolsGetsNeitherFlagsNorWeights)
{
    memory::ChainedAllocator allocator;
    animationwriter::ControllerDescription description;
    // Neither a float nor an int can be consumed, so no flag array is expected and its pointer
    // stays null; the workspace itself must still be created.
    description.parameters = {{41, kFloatType, 0}, {42, kIntType, 0}};
    const ControllerConstant& constant = *animationwriter::CreateControllerConstant(description, allocator);

    animation::testing::LiveBlockAllocator heap;
    ControllerWorkspace* workspace = CreateControllerWorkspace(constant, heap);
    ASSERT_NE(workspace, nullptr);
    EXPECT_EQ(workspace->m_StateMachineCount, 0u);
    EXPECT_EQ(workspace->m_TriggerConsumed, nullptr);
    EXPECT_EQ(workspace->m_TriggerConsumedCount, 0u);
    EXPECT_EQ(workspace->m_MotionSetWeights, nullptr);
    EXPECT_EQ(workspace->m_MotionSetWeightCount, 0u);
    DestroyControllerWorkspace(workspace, heap);
    EXPECT_EQ(heap.Live(), 0);
}

TEST(ControllerWorkspace, AnAllocatorGivingOutPartWayLeavesNothingBehind)
{
    memory::ChainedAllocator allocator;
    const ControllerConstant& constant = *animationwriter::CreateControllerConstant(TwoMachines(), allocator);
    // The threshold lies far above the real number of allocations, so this run fails none and only
    // counts them.
    FailingAllocator counting(1 << 30);
    DestroyControllerWorkspace(CreateControllerWorkspace(constant, counting), counting);
    const int32_t allocations = counting.Count();
    ASSERT_GT(allocations, 10);
    // Fails the first allocation, then the second, and so on up to the last; each time the blocks
    // obtained before it must have been given back.
    for (int32_t failAt = 0; failAt < allocations; ++failAt)
    {
        SCOPED_TRACE(failAt);
        FailingAllocator failing(failAt);
        EXPECT_EQ(CreateControllerWorkspace(constant, failing), nullptr);
        EXPECT_EQ(failing.Live(), 0);
    }
}

TEST(StateMachineRecords, AStatesBlendTreeIsFoundThroughItsMotionSetIndex)
{
    memory::ChainedAllocator allocator;
    StateConstant& state = *allocator.Construct<StateConstant>();
    auto* trees = allocator.ConstructArray<OffsetPtr<BlendTreeConstant>>(2);
    trees[0].Set(allocator.Construct<BlendTreeConstant>());
    trees[1].Set(allocator.Construct<BlendTreeConstant>());
    state.m_BlendTreeConstantCount = 2;
    state.m_BlendTreeConstantArray.Set(trees);
    int32_t* indices = allocator.ConstructArray<int32_t>(4);
    // Motion set 0 maps to tree 1 and motion set 3 to tree 0. The -1 stands for no tree, and 2
    // lies past the two trees, so both must give null.
    indices[0] = 1, indices[1] = -1, indices[2] = 2, indices[3] = 0;
    state.m_BlendTreeConstantIndexCount = 4;
    state.m_BlendTreeConstantIndexArray.Set(indices);

    // Motion set 4 lies past the four indices, so the index table has to be bounds checked as well
    // as the tree array.
    const struct
    {
        uint32_t motionSet;
        const BlendTreeConstant* tree;
    } cases[] = {{0, trees[1].Get()}, {1, nullptr}, {2, nullptr}, {3, trees[0].Get()}, {4, nullptr}};
    for (const auto& c : cases)
        EXPECT_EQ(GetStateBlendTree(state, c.motionSet), c.tree) << c.motionSet;
}
} // namespace
