#pragma once
// What a controller playable keeps of its controller from frame to frame (each state machine's
// place, the layer weights, the parameter values) and the go-to-state requests it hands the next
// evaluation, made from the controller's constant. Any thread holding the records.
#include <cstdint>

#include "Runtime/Animation/Controller/ControllerConstant.h"
#include "Runtime/Animator/Evaluation/Allocator.h"
#include "Runtime/Animator/Evaluation/ValueArray.h"

class BlobWriter;

namespace pelvaro::animation
{
struct StateMachineMemory
{
    uint32_t m_MotionSetCount = 0;
    OffsetPtr<float> m_MotionSetAutoWeightArray;
    int32_t m_CurrentStateIndex = 0;
    int32_t m_NextStateIndex = 0;
    int32_t m_ExitStateIndex = 0;
    int32_t m_TransitionIndex = -1;
    int32_t m_TransitionSourceStateIndex = -1;
    int32_t m_TransitionType = 1;
    float m_CurrentStatePreviousTime = 0;
    float m_NextStatePreviousTime = 0;
    float m_CurrentStateDuration = 0;
    float m_NextStateDuration = 0;
    float m_ExitStateDuration = 0;
    float m_CurrentStateSpeedModifier = 0;
    float m_NextStateSpeedModifier = 0;
    float m_ExitStateSpeedModifier = 0;
    float m_TransitionStartTime = 0;
    float m_TransitionTime = 0;
    float m_TransitionDuration = 0;
    float m_TransitionOffset = 0;
    bool m_InInterruptedTransition = false;
    bool m_InTransition = false;
    bool m_InDynamicTransition = false;
    bool m_ActiveGotoState = false;
    bool m_FixedTransition = false;
    // Not in the blob image: a transition completed, and the next evaluation moves the next
    // state's playables into the current slot.
    bool m_SlotSwapPending = false;
};

struct ControllerMemory
{
    uint32_t m_StateMachineCount = 0;
    OffsetPtr<OffsetPtr<StateMachineMemory>> m_StateMachineMemory;
    uint32_t m_LayerCount = 0;
    OffsetPtr<float> m_LayerWeights;
    OffsetPtr<ValueArray> m_Values;
    // 0 until the first evaluation with a time step, 1 after, 2 once a pass's root motion was applied.
    int32_t m_FirstEval = 0;
    // Set on a memory restored from a recording: ordinary evaluation is skipped.
    bool m_InPlayback = false;
};

// The blob image of a memory (recordings): the records in field order with their arrays after
// them, linked by offsets, so a copy of the bytes serves in place as a ControllerMemory. Written
// for a 64-bit target in the writer's byte order; the size is the bytes the image takes.
void TransferBlobWrite(const ControllerMemory& memory, BlobWriter& writer);
uint64_t TransferBlobSize(const ControllerMemory& memory);
// Whether size bytes (an image placed at a 16-byte boundary, read in place) hold a memory of the
// same shape as shape (counts of machines, layers, motion sets and values) whose offsets all
// lead inside the bytes and whose flags are 0 or 1: only then may the bytes serve as a memory.
bool ControllerMemoryImageFits(const void* image, uint64_t size, const ControllerMemory& shape);

struct StateGotoRequest
{
    uint32_t m_StateID = 0;
    float m_NormalizedOffset = 0;
    float m_TransitionDuration = 0;
    float m_TransitionTime = 0;
    float m_FixedTimeOffset = 0;
    bool m_FixedDuration = false;
};

struct ControllerInput
{
    float m_Speed = 1;
    uint32_t m_GotoRequestCount = 0;
    // One a layer.
    StateGotoRequest* m_GotoRequests = nullptr;
};

// A state machine at its default state, its motion sets' automatic weights 0.
StateMachineMemory* CreateStateMachineMemory(const StateMachineConstant& stateMachine, memory::Allocator& allocator);
void DestroyStateMachineMemory(StateMachineMemory* memory, memory::Allocator& allocator);
// Layer weights from the layers' default weights, parameters from the constant's default values;
// null when the allocator gives out (everything made so far given back).
ControllerMemory* CreateControllerMemory(const ControllerConstant& constant, memory::Allocator& allocator);
void DestroyControllerMemory(ControllerMemory* memory, memory::Allocator& allocator);
ControllerInput* CreateControllerInput(const ControllerConstant& constant, memory::Allocator& allocator);
void DestroyControllerInput(ControllerInput* input, memory::Allocator& allocator);
} // namespace pelvaro::animation
