#pragma once
// The run-time records of one state machine evaluation besides its memory: what the controller
// playable hands it (input), what it reports back (output, with the state mixers of its motion
// sets), its scratch (workspace), and the controller's scratch for one evaluation of all its state
// machines. Any thread holding the records; the constants are read only.
#include <cstdint>

#include "Runtime/Animation/Controller/ControllerConstant.h"
#include "Runtime/Animator/Evaluation/Allocator.h"
#include "Runtime/Animator/Evaluation/BlendTree.h"
#include "Runtime/Animator/Evaluation/ControllerMemory.h"
#include "Runtime/Animator/Evaluation/ValueArray.h"

class AnimationClip;
class Playable;

namespace pelvaro::animation
{
// Message bits a state or state machine event carries to its behaviours.
inline constexpr uint32_t kStateMessageEnter = 1;
inline constexpr uint32_t kStateMessageExit = 2;
inline constexpr uint32_t kStateMessageUpdate = 4;
inline constexpr uint32_t kStateMessageMove = 8;
inline constexpr uint32_t kStateMessageIK = 16;
inline constexpr uint32_t kStateMachineMessageEnter = 32;
inline constexpr uint32_t kStateMachineMessageExit = 64;
inline constexpr uint32_t kStateMessageNone = 128;
inline constexpr uint32_t kStateMessageEntering = kStateMessageEnter | kStateMessageMove | kStateMessageIK;
inline constexpr uint32_t kStateMessageExiting = kStateMessageExit | kStateMessageMove | kStateMessageIK;
inline constexpr uint32_t kStateMessageUpdating = kStateMessageUpdate | kStateMessageMove | kStateMessageIK;

// Where an evaluation reports state machine events for the behaviours of a controller. Evaluation
// runs on job workers and calls no script: the sink records what it is told, and the controller
// playable sends it on the main thread after the step.
class IStateMachineMessageSink
{
public:
    virtual ~IStateMachineMessageSink() = default;
    // False once the controller is gone: the evaluation stops at once.
    virtual bool IsValid() const = 0;
    // Whether the controller has behaviours that could hear a message.
    virtual bool HasBehaviours() const = 0;
    virtual void QueueStateMachineMessage(uint32_t fullPathID, int32_t layerIndex, uint32_t message) = 0;
};

struct StateMachineInput
{
    float m_DeltaTime = 0;
    // The animator's speed multiplier.
    float m_Speed = 1;
    const ValueArrayConstant* m_ParameterConstant = nullptr;
    ValueArray* m_Parameters = nullptr;
    // The controller's clips by m_ClipID with their constants, any override already in place
    // (resolved on the main thread by the controller playable); entries may be null.
    AnimationClip* const* m_Clips = nullptr;
    const ClipMuscleConstant* const* m_ClipConstants = nullptr;
    uint32_t m_ClipCount = 0;
    // One a motion set: 1 for the machine's own layer, a synced layer's weight when its timing
    // counts, else 0.
    const float* m_MotionSetTimingWeights = nullptr;
    uint32_t m_MotionSetTimingWeightCount = 0;
    // The owning layer's request.
    StateGotoRequest* m_GotoRequest = nullptr;
    int32_t m_FirstEval = 0;
    int32_t m_LayerIndex = 0;
    // None: the evaluation ends before the transition search.
    IStateMachineMessageSink* m_MessageSink = nullptr;
    memory::Allocator* m_Allocator = nullptr;
};

struct StateMachineOutput
{
    bool m_IKOnFeet = false;
    uint32_t m_CurrentStateMessage = kStateMessageNone;
    uint32_t m_NextStateMessage = kStateMessageNone;
    // A transition started while another was in progress.
    bool m_Interrupted = false;
    uint32_t m_MotionSetCount = 0;
    // One state mixer a motion set (input 0 the current state, 1 the next); filled by the playable.
    Playable** m_StateMixers = nullptr;
};

struct StateMachineWorkspace
{
    uint32_t m_MotionSetCount = 0;
    // The node count of the largest blend tree among the machine's states.
    uint32_t m_NodeCapacity = 0;
    // One each a motion set.
    BlendTreeInput** m_BlendTreeInputs = nullptr;
    BlendTreeOutput** m_BlendTreeOutputs = nullptr;
    BlendTreeWorkspace** m_BlendTreeWorkspaces = nullptr;
    const ValueArrayConstant* m_ParameterConstant = nullptr;
    // One byte a bool value of the parameters, shared with the controller workspace.
    uint8_t* m_TriggerConsumed = nullptr;
};

// Bit 0 of the controller's output flags: a played state asks for foot IK.
inline constexpr uint32_t kOutputIKOnFeet = 1;

struct ControllerWorkspace
{
    uint32_t m_StateMachineCount = 0;
    StateMachineWorkspace** m_StateMachineWorkspaces = nullptr;
    StateMachineOutput** m_StateMachineOutputs = nullptr;
    // One byte a bool value of the parameters (none without bools and triggers).
    uint32_t m_TriggerConsumedCount = 0;
    uint8_t* m_TriggerConsumed = nullptr;
    // As many as the largest motion set count among the state machines.
    uint32_t m_MotionSetWeightCount = 0;
    float* m_MotionSetWeights = nullptr;
    // The outputs' first field (the feet IK flags) of the last evaluation, or'ed.
    uint32_t m_OutputFlags = 0;
};

// The state's blend tree for a motion set, or null (no tree, -1, or an index past the arrays).
const BlendTreeConstant* GetStateBlendTree(const StateConstant& state, uint32_t motionSet);
// The node count of the largest blend tree of any state and motion set of the machine.
uint32_t GetLargestBlendTreeNodeCount(const StateMachineConstant& stateMachine);

StateMachineOutput* CreateStateMachineOutput(const StateMachineConstant& stateMachine, memory::Allocator& allocator);
void DestroyStateMachineOutput(StateMachineOutput* output, memory::Allocator& allocator);
// Per motion set a blend tree input, an output of outputCapacity leaves and a workspace of the
// largest tree's node count; null when the allocator gives out (everything made given back).
StateMachineWorkspace* CreateStateMachineWorkspace(const StateMachineConstant& stateMachine, uint32_t outputCapacity,
                                                   memory::Allocator& allocator);
void DestroyStateMachineWorkspace(StateMachineWorkspace* workspace, memory::Allocator& allocator);

// Every state machine's workspace and output (their blend tree records sized for the machine's
// largest tree), the motion set weights and the trigger flags.
ControllerWorkspace* CreateControllerWorkspace(const ControllerConstant& constant, memory::Allocator& allocator);
void DestroyControllerWorkspace(ControllerWorkspace* workspace, memory::Allocator& allocator);
} // namespace pelvaro::animation
