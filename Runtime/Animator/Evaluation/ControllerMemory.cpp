#include "Runtime/Animator/Evaluation/ControllerMemory.h"

namespace pelvaro::animation
{
StateMachineMemory* CreateStateMachineMemory(const StateMachineConstant& stateMachine, memory::Allocator& allocator)
{
    StateMachineMemory* memory = allocator.Construct<StateMachineMemory>();
    if (!memory)
        return nullptr;
    float* weights = allocator.ConstructArray<float>(stateMachine.m_MotionSetCount);
    if (stateMachine.m_MotionSetCount > 0 && !weights)
    {
        allocator.Deallocate(memory);
        return nullptr;
    }
    memory->m_MotionSetCount = stateMachine.m_MotionSetCount;
    memory->m_MotionSetAutoWeightArray.Set(weights);
    memory->m_CurrentStateIndex = int32_t(stateMachine.m_DefaultState);
    return memory;
}

void DestroyStateMachineMemory(StateMachineMemory* memory, memory::Allocator& allocator)
{
    if (!memory)
        return;
    allocator.Deallocate(memory->m_MotionSetAutoWeightArray.Get());
    allocator.Deallocate(memory);
}

ControllerMemory* CreateControllerMemory(const ControllerConstant& constant, memory::Allocator& allocator)
{
    ControllerMemory* memory = allocator.Construct<ControllerMemory>();
    if (!memory)
        return nullptr;
    bool complete = true;
    auto* machines = allocator.ConstructArray<OffsetPtr<StateMachineMemory>>(constant.m_StateMachineCount);
    memory->m_StateMachineMemory.Set(machines);
    complete &= constant.m_StateMachineCount == 0 || machines;
    if (machines)
    {
        memory->m_StateMachineCount = constant.m_StateMachineCount;
        for (uint32_t m = 0; m < constant.m_StateMachineCount; ++m)
        {
            machines[m].Set(CreateStateMachineMemory(*constant.m_StateMachineArray[m], allocator));
            complete &= !machines[m].IsNull();
        }
    }
    float* weights = allocator.ConstructArray<float>(constant.m_LayerCount);
    memory->m_LayerWeights.Set(weights);
    complete &= constant.m_LayerCount == 0 || weights;
    if (weights)
    {
        memory->m_LayerCount = constant.m_LayerCount;
        for (uint32_t l = 0; l < constant.m_LayerCount; ++l)
            weights[l] = constant.m_LayerArray[l]->m_DefaultWeight;
    }
    if (!constant.m_Values.IsNull())
    {
        memory->m_Values.Set(CreateValueArray(*constant.m_Values, allocator));
        complete &= !memory->m_Values.IsNull();
        if (!memory->m_Values.IsNull() && !constant.m_DefaultValues.IsNull())
            ValueArrayCopy(*constant.m_DefaultValues, *memory->m_Values);
    }
    if (!complete)
    {
        DestroyControllerMemory(memory, allocator);
        return nullptr;
    }
    return memory;
}

void DestroyControllerMemory(ControllerMemory* memory, memory::Allocator& allocator)
{
    if (!memory)
        return;
    for (uint32_t m = 0; m < memory->m_StateMachineCount; ++m)
        DestroyStateMachineMemory(memory->m_StateMachineMemory[m].Get(), allocator);
    DestroyValueArray(memory->m_Values.Get(), allocator);
    allocator.Deallocate(memory->m_LayerWeights.Get());
    allocator.Deallocate(memory->m_StateMachineMemory.Get());
    allocator.Deallocate(memory);
}

ControllerInput* CreateControllerInput(const ControllerConstant& constant, memory::Allocator& allocator)
{
    ControllerInput* input = allocator.Construct<ControllerInput>();
    if (!input)
        return nullptr;
    input->m_GotoRequests = allocator.ConstructArray<StateGotoRequest>(constant.m_LayerCount);
    if (constant.m_LayerCount > 0 && !input->m_GotoRequests)
    {
        allocator.Deallocate(input);
        return nullptr;
    }
    input->m_GotoRequestCount = constant.m_LayerCount;
    return input;
}

void DestroyControllerInput(ControllerInput* input, memory::Allocator& allocator)
{
    if (!input)
        return;
    allocator.Deallocate(input->m_GotoRequests);
    allocator.Deallocate(input);
}
} // namespace pelvaro::animation
