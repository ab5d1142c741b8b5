#include "Runtime/Animator/Evaluation/ControllerMemory.h"

#include <gtest/gtest.h>

#include "Content/AnimationWriter.h"
#include "Runtime/Animation/Constant/ChainedAllocator.h"

namespace
{
using namespace pelvaro;
using namespace pelvaro::animation;

TEST(ControllerMemory, ANewMemoryStartsAtTheDefaultsOfTheConstant)
{
    memory::ChainedAllocator allocator;
    animationwriter::ControllerDescription description;
    description.layers.resize(2);
    description.layers[0].defaultWeight = 0.25f;
    description.layers[1].defaultWeight = 0.75f;
    description.layers[1].stateMachine = 1;
    animationwriter::StateDescription state;
    state.clips = {0};
    description.stateMachines = {{state, state}, {state}};
    description.parameters = {{31, kFloatType, 0.5f}, {32, kIntType, 7}, {33, kBoolType, 1}, {34, kTriggerType, 0}};
    const ControllerConstant& constant = *animationwriter::CreateControllerConstant(description, allocator);

    memory::PelvaroAllocator heap;
    ControllerMemory* memory = CreateControllerMemory(constant, heap);
    ASSERT_NE(memory, nullptr);
    ASSERT_EQ(memory->m_LayerCount, 2u);
    EXPECT_EQ(memory->m_LayerWeights[0], 0.25f) << "the default weight, not 1";
    EXPECT_EQ(memory->m_LayerWeights[1], 0.75f);
    const ValueArray& values = *memory->m_Values;
    ASSERT_EQ(values.m_FloatCount, 1u);
    EXPECT_EQ(values.m_FloatValues[0], 0.5f);
    EXPECT_EQ(values.m_IntValues[0], 7);
    ASSERT_EQ(values.m_BoolCount, 2u);
    EXPECT_EQ(values.m_BoolValues[0], 1);
    EXPECT_EQ(values.m_BoolValues[1], 0);
    EXPECT_EQ(memory->m_FirstEval, 0);
    EXPECT_FALSE(memory->m_InPlayback);

    ASSERT_EQ(memory->m_StateMachineCount, 2u);
    for (uint32_t m = 0; m < 2; ++m)
    {
        const StateMachineMemory& machine = *memory->m_StateMachineMemory[m];
        const StateMachineConstant& machineConstant = *constant.m_StateMachineArray[m];
        EXPECT_EQ(machine.m_CurrentStateIndex, int32_t(machineConstant.m_DefaultState));
        EXPECT_EQ(machine.m_TransitionIndex, -1);
        EXPECT_EQ(machine.m_TransitionSourceStateIndex, -1);
        EXPECT_EQ(machine.m_TransitionType, 1);
        EXPECT_FALSE(machine.m_InTransition);
        ASSERT_EQ(machine.m_MotionSetCount, machineConstant.m_MotionSetCount);
        for (uint32_t s = 0; s < machine.m_MotionSetCount; ++s)
            EXPECT_EQ(machine.m_MotionSetAutoWeightArray[s], 0.0f);
    }
    DestroyControllerMemory(memory, heap);

    ControllerInput* input = CreateControllerInput(constant, heap);
    EXPECT_EQ(input->m_Speed, 1.0f);
    ASSERT_EQ(input->m_GotoRequestCount, 2u);
    EXPECT_EQ(input->m_GotoRequests[1].m_StateID, 0u);
    DestroyControllerInput(input, heap);
    DestroyControllerMemory(nullptr, heap);
    DestroyControllerInput(nullptr, heap);
}

TEST(ControllerMemory, AControllerWithoutStateMachinesOrParametersGetsEmptyArrays)
{
    memory::ChainedAllocator allocator;
    const ControllerConstant& constant = *animationwriter::CreateControllerConstant({}, allocator);
    memory::PelvaroAllocator heap;
    ControllerMemory* memory = CreateControllerMemory(constant, heap);
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(memory->m_StateMachineCount, 0u);
    EXPECT_EQ(memory->m_LayerCount, 0u);
    EXPECT_TRUE(memory->m_LayerWeights.IsNull());
    ASSERT_FALSE(memory->m_Values.IsNull());
    EXPECT_EQ(memory->m_Values->m_BoolCount + memory->m_Values->m_FloatCount + memory->m_Values->m_IntCount, 0u);
    DestroyControllerMemory(memory, heap);
}
} // namespace
