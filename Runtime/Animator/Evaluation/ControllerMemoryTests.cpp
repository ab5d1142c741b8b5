/*
 * Builds controller memory and controller input from constants made by the animation writer, then
 * checks their starting values, their empty form and their blob image. The first two tests read
 * the memory just as creation leaves it. The third changes it, writes it to bytes, copies those
 * bytes to another address and reads them there through a plain cast. In each test the constant
 * comes from one allocator and the memory from a separate heap, to which it is handed back at the
 * end.
 */
#include "Runtime/Animator/Evaluation/ControllerMemory.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <iterator>
#include <vector>

#include "Content/AnimationWriter.h"
#include "Runtime/Animation/Constant/ChainedAllocator.h"
#include "Runtime/Serialize/Blob/BlobWriter.h"

namespace
{
using namespace pelvaro;
using namespace pelvaro::animation;

// The description gives each layer, machine and parameter a value that can be told apart from a
// plain zero or one where possible, so a default that was skipped or swapped shows up. Machine 0
// has two states and machine 1 has one.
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
    // Four parameters of four types land in three arrays: the float and the int get one each,
    // while the bool and the trigger share the bool array in the order listed here, so 33 is at
    // index 0 and 34 at index 1.
    description.parameters = {{31, kFloatType, 0.5f}, {32, kIntType, 7}, {33, kBoolType, 1}, {34, kTriggerType, 0}};
    const ControllerConstant& constant = *animationwriter::CreateControllerConstant(description, allocator);

    memory::PelvaroAllocator heap;
    ControllerMemory* memory = CreateControllerMemory(constant, heap);
    // The fatal ASSERT forms guard what follows: a null memory or a short array ends the test here
    // instead of being dereferenced or indexed below.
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
        // Both machines are expected to rest in their default state with no transition running,
        // which is written as -1 in the two transition indices. The expected state and motion set
        // count are read from the constant, so the loop holds for machines of different size.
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
    // The input is built from the constant alone, so the memory can be gone before the input
    // exists.
    DestroyControllerMemory(memory, heap);

    ControllerInput* input = CreateControllerInput(constant, heap);
    EXPECT_EQ(input->m_Speed, 1.0f);
    // There are two layers and two state machines in this description, so a count of two does not
    // tell which of them sets the number of requests.
    ASSERT_EQ(input->m_GotoRequestCount, 2u);
    EXPECT_EQ(input->m_GotoRequests[1].m_StateID, 0u);
    DestroyControllerInput(input, heap);
    // Both destroy functions must accept null, so callers can release a memory or input that was
    // not created.
    DestroyControllerMemory(nullptr, heap);
    DestroyControllerInput(nullptr, heap);
}

// With nothing described, the layer weights are a null pointer but the value array still exists
// with zero counts. Code that reads m_Values may therefore skip a null check, while code that
// reads m_LayerWeights must go by m_LayerCount.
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
    // The counts are unsigned, so a sum of zero checks the three together.
    EXPECT_EQ(memory->m_Values->m_BoolCount + memory->m_Values->m_FloatCount + memory->m_Values->m_IntCount, 0u);
    DestroyControllerMemory(memory, heap);
}
} // namespace

namespace
{
// Fields are first moved off their defaults, so a field that the transfer drops cannot pass by
// matching a fresh memory.
TEST(ControllerMemory, ACopiedBlobImageReadsBackEveryField)
{
    memory::ChainedAllocator allocator;
    animationwriter::ControllerDescription description;
    description.layers.resize(2);
    description.layers[1].stateMachine = 1;
    animationwriter::StateDescription state;
    state.clips = {0};
    description.stateMachines = {{state, state}, {state}};
    description.parameters = {{31, kFloatType, 0.5f}, {32, kIntType, 7}, {33, kBoolType, 1}, {34, kTriggerType, 0}};
    const ControllerConstant& constant = *animationwriter::CreateControllerConstant(description, allocator);
    memory::PelvaroAllocator heap;
    ControllerMemory& memory = *CreateControllerMemory(constant, heap);
    memory.m_LayerWeights[1] = 0.375f;
    memory.m_FirstEval = 2;
    memory.m_InPlayback = true;
    // This is the trigger's slot, which starts at 0; the bool in slot 0 is already 1.
    memory.m_Values->m_BoolValues[1] = 1;
    StateMachineMemory& machine = *memory.m_StateMachineMemory[1];
    // Machine 1 has a single state, so these indices name nothing real. They only have to differ
    // from each other, which exposes two fields written in the wrong order.
    machine.m_NextStateIndex = 3, machine.m_ExitStateIndex = 4, machine.m_TransitionIndex = 5;
    machine.m_TransitionSourceStateIndex = 6, machine.m_TransitionType = 7;
    float* floats[] = {&machine.m_CurrentStatePreviousTime, &machine.m_NextStatePreviousTime,
                       &machine.m_CurrentStateDuration, &machine.m_NextStateDuration, &machine.m_ExitStateDuration,
                       &machine.m_CurrentStateSpeedModifier, &machine.m_NextStateSpeedModifier,
                       &machine.m_ExitStateSpeedModifier, &machine.m_TransitionStartTime, &machine.m_TransitionTime,
                       &machine.m_TransitionDuration, &machine.m_TransitionOffset};
    // Twelve distinct values from 0.5 to 11.5. The last pointer, at index 11, is
    // m_TransitionOffset, hence the 11.5 expected near the end.
    for (size_t i = 0; i < std::size(floats); ++i)
        *floats[i] = 0.5f + float(i);
    machine.m_InTransition = machine.m_FixedTransition = true;
    // The array may be empty, so the write depends on the count.
    if (machine.m_MotionSetCount > 0)
        machine.m_MotionSetAutoWeightArray[0] = 0.25f;

    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    BlobWriter writer(bytes, 0, -2);
    TransferBlobWrite(memory, writer);
    // The size pass and the write pass must agree, since the size is what a caller would use to
    // reserve room.
    EXPECT_EQ(TransferBlobSize(memory), bytes.size());
    // Elements of float4 give the block that type's alignment, which a byte vector would not
    // promise. The division rounds up: with 16-byte elements, 100 bytes need (100 + 15) / 16 = 7
    // elements.
    std::vector<math::float4> block((bytes.size() + sizeof(math::float4) - 1) / sizeof(math::float4));
    // Moving the image to a new address shows that its internal pointers do not depend on where it
    // was written.
    std::memcpy(block.data(), bytes.data(), bytes.size());
    const ControllerMemory& copy = *reinterpret_cast<const ControllerMemory*>(block.data());

    ASSERT_EQ(copy.m_StateMachineCount, 2u);
    ASSERT_EQ(copy.m_LayerCount, 2u);
    EXPECT_EQ(copy.m_LayerWeights[0], memory.m_LayerWeights[0]);
    EXPECT_EQ(copy.m_LayerWeights[1], 0.375f);
    EXPECT_EQ(copy.m_FirstEval, 2);
    EXPECT_TRUE(copy.m_InPlayback);
    const ValueArray& values = *copy.m_Values;
    ASSERT_EQ(values.m_FloatCount, 1u);
    EXPECT_EQ(values.m_FloatValues[0], 0.5f);
    EXPECT_EQ(values.m_IntValues[0], 7);
    ASSERT_EQ(values.m_BoolCount, 2u);
    EXPECT_EQ(values.m_BoolValues[0], 1);
    EXPECT_EQ(values.m_BoolValues[1], 1);
    EXPECT_EQ(values.m_PositionCount + values.m_QuaternionCount + values.m_ScaleCount, 0u);
    for (uint32_t m = 0; m < 2; ++m)
    {
        const StateMachineMemory& a = *memory.m_StateMachineMemory[m];
        const StateMachineMemory& b = *copy.m_StateMachineMemory[m];
        ASSERT_EQ(b.m_MotionSetCount, a.m_MotionSetCount);
        for (uint32_t s = 0; s < a.m_MotionSetCount; ++s)
            EXPECT_EQ(b.m_MotionSetAutoWeightArray[s], a.m_MotionSetAutoWeightArray[s]);
        // The bytes are compared from m_CurrentStateIndex up to three bytes before the end of the
        // struct. Members ahead of that index stay out of the range; the motion set count and
        // weights are compared by value above, because a relative pointer may differ between two
        // equal memories.
        EXPECT_EQ(std::memcmp(&a.m_CurrentStateIndex, &b.m_CurrentStateIndex,
                              sizeof(StateMachineMemory) - offsetof(StateMachineMemory, m_CurrentStateIndex) - 3),
                  0)
            << "indices, times and flags of machine " << m;
    }
    EXPECT_EQ(copy.m_StateMachineMemory[1]->m_TransitionOffset, 11.5f);
    EXPECT_TRUE(copy.m_StateMachineMemory[1]->m_FixedTransition);
    // Only the original came from the heap. The copy is a view into block and goes away with it.
    DestroyControllerMemory(&memory, heap);
}
} // namespace
