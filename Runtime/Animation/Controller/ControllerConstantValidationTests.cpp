#include "Runtime/Animation/Controller/ControllerConstantValidation.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Content/AnimationWriter.h"
#include "Runtime/Animation/Constant/ChainedAllocator.h"

namespace
{
using namespace pelvaro;
using namespace pelvaro::animation;

// Three states (the second a blend of two clips on Speed) with transitions between them, two
// float parameters; clips 0 and 1.
ControllerConstant& WriteController(memory::Allocator& allocator)
{
    animationwriter::ControllerDescription description;
    description.layers.resize(1);
    animationwriter::StateDescription idle, walk, run;
    idle.clips = {0};
    walk.clips = {0, 1};
    walk.blendParameterID = 21;
    run.clips = {1};
    idle.transitions = {{1, false, 0, 0.25f, {{kConditionGreater, 21, 0.5f}}}};
    walk.transitions = {{2, true, 0.9f, 0, {}}};
    description.stateMachines = {{idle, walk, run}};
    description.parameters = {{21, kFloatType, 0}, {22, kFloatType, 1}};
    return *animationwriter::CreateControllerConstant(description, allocator);
}

StateMachineConstant& Machine(ControllerConstant& controller)
{
    return *controller.m_StateMachineArray[0];
}

BlendTreeNodeConstant& WalkNode(ControllerConstant& controller, uint32_t node)
{
    return *Machine(controller).m_StateConstantArray[1]->m_BlendTreeConstantArray[0]->m_NodeArray[node];
}

// Makes the walk blend a freeform one over two children with pairCount pair entries; the second
// child's one neighbour is neighbour.
void MakeWalkFreeform(ControllerConstant& controller, memory::Allocator& allocator, uint32_t pairCount,
                      uint32_t neighbour)
{
    BlendTreeNodeConstant& root = WalkNode(controller, 0);
    auto* data = allocator.Construct<Blend2dDataConstant>();
    data->m_ChildPositionCount = data->m_ChildMagnitudeCount = data->m_ChildNeighborListCount = 2;
    data->m_ChildPositionArray.Set(allocator.ConstructArray<Vector2f>(2));
    data->m_ChildMagnitudeArray.Set(allocator.ConstructArray<float>(2));
    auto* lists = allocator.ConstructArray<MotionNeighborList>(2);
    uint32_t* neighbours = allocator.ConstructArray<uint32_t>(1);
    neighbours[0] = neighbour;
    lists[1].m_NeighborCount = 1;
    lists[1].m_NeighborArray.Set(neighbours);
    data->m_ChildNeighborListArray.Set(lists);
    data->m_ChildPairVectorCount = pairCount;
    data->m_ChildPairVectorArray.Set(allocator.ConstructArray<Vector2f>(pairCount));
    data->m_ChildPairAvgMagInvCount = 4;
    data->m_ChildPairAvgMagInvArray.Set(allocator.ConstructArray<float>(4));
    root.m_Blend2dData.Set(data);
    root.m_BlendType = kBlendFreeformDirectional2d;
}
} // namespace

TEST(ControllerConstantValidation, DamagedConstantsNameTheirFirstFault)
{
    struct Case
    {
        const char* what;
        void (*damage)(ControllerConstant&, memory::Allocator&);
        const char* fault;
    };
    const Case cases[] = {
        {"sound", [](ControllerConstant&, memory::Allocator&) {}, nullptr},
        {"destination 7 of 3 states",
         [](ControllerConstant& c, memory::Allocator&) {
             Machine(c).m_StateConstantArray[0]->m_TransitionConstantArray[0]->m_DestinationState = 7;
         },
         "m_DestinationState"},
        {"a selector leading to no state",
         [](ControllerConstant& c, memory::Allocator& allocator) {
             auto* transition = allocator.Construct<SelectorTransitionConstant>();
             transition->m_Destination = kNoIndex;
             auto* transitions = allocator.ConstructArray<OffsetPtr<SelectorTransitionConstant>>(1);
             transitions[0].Set(transition);
             auto* selector = allocator.Construct<SelectorStateConstant>();
             selector->m_TransitionConstantCount = 1;
             selector->m_TransitionConstantArray.Set(transitions);
             auto* selectors = allocator.ConstructArray<OffsetPtr<SelectorStateConstant>>(1);
             selectors[0].Set(selector);
             Machine(c).m_SelectorStateConstantCount = 1;
             Machine(c).m_SelectorStateConstantArray.Set(selectors);
         },
         nullptr},
        {"selector 30000 leading to itself",
         [](ControllerConstant& c, memory::Allocator& allocator) {
             auto* transition = allocator.Construct<SelectorTransitionConstant>();
             transition->m_Destination = 30000;
             auto* transitions = allocator.ConstructArray<OffsetPtr<SelectorTransitionConstant>>(1);
             transitions[0].Set(transition);
             auto* selector = allocator.Construct<SelectorStateConstant>();
             selector->m_TransitionConstantCount = 1;
             selector->m_TransitionConstantArray.Set(transitions);
             auto* selectors = allocator.ConstructArray<OffsetPtr<SelectorStateConstant>>(1);
             selectors[0].Set(selector);
             Machine(c).m_SelectorStateConstantCount = 1;
             Machine(c).m_SelectorStateConstantArray.Set(selectors);
         },
         "selector chain"},
        {"a child before its parent",
         [](ControllerConstant& c, memory::Allocator&) { WalkNode(c, 0).m_ChildIndices[1] = 0; }, "m_ChildIndices"},
        {"clip 12 of 2", [](ControllerConstant& c, memory::Allocator&) { WalkNode(c, 2).m_ClipID = 12; }, "m_ClipID"},
        {"a short pair array",
         [](ControllerConstant& c, memory::Allocator& allocator) { MakeWalkFreeform(c, allocator, 3, 0); },
         "m_ChildPairVectorArray"},
        {"a neighbour past the children",
         [](ControllerConstant& c, memory::Allocator& allocator) { MakeWalkFreeform(c, allocator, 4, 5); },
         "m_NeighborArray"},
        {"a value index 9 of 2 floats",
         [](ControllerConstant& c, memory::Allocator&) { c.m_Values->m_ValueArray[1].m_Index = 9; }, "m_Index"},
        {"a layer past the state machines",
         [](ControllerConstant& c, memory::Allocator&) { c.m_LayerArray[0]->m_StateMachineIndex = 1; },
         "m_StateMachineIndex"},
        {"a machine of 3000000 motion sets and one layer",
         [](ControllerConstant& c, memory::Allocator&) { Machine(c).m_MotionSetCount = 3000000; }, "m_MotionSetCount"},
        {"a missing state record",
         [](ControllerConstant& c, memory::Allocator&) { Machine(c).m_StateConstantArray[2].Set(nullptr); },
         "m_StateConstantArray"},
    };
    for (const Case& c : cases)
    {
        memory::ChainedAllocator allocator;
        ControllerConstant& controller = WriteController(allocator);
        c.damage(controller, allocator);
        const char* fault = ValidateControllerConstant(controller, 2);
        if (!c.fault)
            EXPECT_EQ(fault, nullptr) << c.what << ": " << fault;
        else
        {
            ASSERT_NE(fault, nullptr) << c.what;
            EXPECT_STREQ(fault, c.fault) << c.what;
        }
    }
    // The clip list decides which leaves are sound.
    memory::ChainedAllocator allocator;
    EXPECT_STREQ(ValidateControllerConstant(WriteController(allocator), 1), "m_ClipID");
}
