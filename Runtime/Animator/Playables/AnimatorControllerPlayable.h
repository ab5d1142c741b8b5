#pragma once
// The node that plays a controller asset inside a playable graph: it keeps the controller's
// run-time records (input, memory, workspace) and offers the parameter and go-to-state
// operations the animator and scripts use. A constant the asset refuses (its check fails) is
// never kept, so a damaged controller is not played and its parameter calls answer
// kParameterNoMemory. Main thread, except Evaluate on the animator's job.
#include <cstdint>
#include <vector>

#include "Runtime/Animation/Controller/RuntimeAnimatorController.h"
#include "Runtime/Animator/Evaluation/ControllerMemory.h"
#include "Runtime/Animator/Evaluation/StateMachineRecords.h"
#include "Runtime/Animator/Playables/AnimationPlayable.h"
#include "Runtime/Animator/Playables/StateMachineBehaviourPlayer.h"

class AnimationLayerMixerPlayable;

// Result codes of the parameter operations.
enum AnimatorParameterResult : int32_t
{
    kParameterDone = 1,
    kParameterWrongType = 2,
    kParameterNotFound = 4,
    kParameterNoMemory = 8,
    kParameterDrivenByCurve = 16,
};

class AnimatorControllerPlayable : public AnimationPlayable,
                                   public IStateMachineBehaviourSender,
                                   private IAnimatorBehaviourHolder
{
public:
    AnimatorControllerPlayable();
    ~AnimatorControllerPlayable() override;

    // Nothing when it is the current controller; otherwise kept and set up.
    void SetController(RuntimeAnimatorController* controller);
    RuntimeAnimatorController* GetController() const { return m_Controller; }
    // Frees the records, then makes them from the controller's constant when it has one.
    void SetupController();
    // A controller whose constant changed (edited or reloaded) is set up again.
    void CheckControllerChange();

    // Per parameter, the index of the animated value that drives it or -1 (the animator's
    // bindings); a driven parameter refuses writes. Null: none driven. Kept, not copied.
    void SetBoundParameters(const int32_t* valueIndices, uint32_t count);

    int32_t GetFloat(uint32_t id, float& value) const;
    int32_t SetFloat(uint32_t id, float value);
    int32_t GetInteger(uint32_t id, int32_t& value) const;
    int32_t SetInteger(uint32_t id, int32_t value);
    // Bools and triggers.
    int32_t GetBool(uint32_t id, uint8_t& value) const;
    int32_t SetBool(uint32_t id, uint8_t value);
    int32_t ResetTrigger(uint32_t id) { return SetBool(id, 0); }
    int32_t SetTrigger(uint32_t id) { return SetBool(id, 1); }

    // The controller memory exists.
    bool IsValid() const { return m_Memory != nullptr; }
    // Whether a state the last evaluation played, current or next, asks for foot IK.
    bool GetIKOnFeet() const { return m_Workspace && (m_Workspace->m_OutputFlags & pelvaro::animation::kOutputIKOnFeet) != 0; }
    uint32_t GetLayerCount() const;
    // Warns "Invalid Layer Index '%d'" for a layer outside the layers.
    bool CheckLayerIndex(int32_t layer) const;
    bool IsInTransition(int32_t layer) const;
    pelvaro::animation::StateMachineMemory* GetStateMachineMemory(int32_t layer) const;
    // The first unsynchronized layer whose state machine has the state.
    bool FindState(uint32_t id, int32_t& layer, int32_t& state) const;
    // Layer -1 looks the state up; a normalized time of minus infinity starts the state from its
    // beginning unless it already plays.
    void GotoState(uint32_t id, int32_t layer, float normalizedTime, float transitionDuration, float transitionTime);
    float GetLayerWeight(int32_t layer) const;

    // Which state of a layer an answer describes.
    enum class LayerState : int32_t
    {
        kCurrent = 0,
        kNext = 1, // none outside a transition
        kExit = 2,
    };
    // The state of the layer's state machine at stateIndex, timed by the slot it plays in (current,
    // next, else the state last left, whose time reads 1). False for a state the machine lacks.
    bool GetStateInfo(int32_t layer, int32_t stateIndex, AnimatorStateInfo& info) const;
    // Warns for a layer outside the layers; false without such a state.
    bool GetLayerStateInfo(int32_t layer, LayerState which, AnimatorStateInfo& info) const;
    bool GetCurrentStateInfo(int32_t layer, AnimatorStateInfo& info) const
    {
        return GetLayerStateInfo(layer, LayerState::kCurrent, info);
    }
    bool GetNextStateInfo(int32_t layer, AnimatorStateInfo& info) const
    {
        return GetLayerStateInfo(layer, LayerState::kNext, info);
    }
    // The transition the layer is in: false (and zeros) outside one; a go-to request's transition
    // has no stored one, so only its time and kind are filled.
    bool GetTransitionInfo(int32_t layer, AnimatorTransitionInfo& info) const;
    void SetLayerWeight(int32_t layer, float weight);

    const pelvaro::animation::ControllerConstant* GetConstant() const { return m_Constant; }
    const pelvaro::animation::ControllerInput* GetControllerInput() const { return m_Input; }
    const pelvaro::animation::ControllerMemory* GetControllerMemory() const { return m_Memory; }

    void Evaluate(const Context& context, const Input& input, Output& output) override;
    // The director's pass: the state machines step by the frame's time (nothing while a
    // recording plays back).
    void PrepareFrame(const FrameData& frameData) override;
    // One step of every state machine, then the layer weights; messages are only queued.
    void EvaluateController(float deltaTime);
    // Main thread, after the step: the queued behaviour messages go out in the order reported.
    // First the state machine enters and exits the step queued, then each layer's state exit, enter
    // and update messages.
    bool SendQueuedMessages();
    // The messages of mask (state message bits) the last step recorded per layer: the state left
    // or being left first, then the state entered or playing, each with its state's answer. Nothing
    // before an evaluation that moved time, or without behaviours; ends once the controller goes.
    bool SendStateMessages(uint32_t mask);
    // After the animator applied a step's motion: a first evaluation becomes a later one.
    void AdvanceFirstEvaluation();
    StateMachineBehaviourPlayer& GetBehaviourPlayer() { return m_Player; }

    // Recording: the memory becomes one block holding its own image (its offsets lead inside the
    // block), so the block's bytes are a frame's record as they stand.
    void MakeMemoryRelocatable();
    // Playback of a recorded frame: an image of this controller's memory (as MakeMemoryRelocatable
    // leaves it) becomes the memory, marked as playing back, and the state playables are taken
    // down for the state machines to rebuild. An image of another shape, or with an offset leading
    // outside it, is refused (false) and the memory kept.
    bool RestoreMemory(const void* image, size_t size);
    // Playback over: the state machines step by the frames again, from the memory as it stands.
    void LeavePlayback();
    // The size of the block the memory lives in; 0 while it is made of separate records.
    uint64_t GetMemoryBlockSize() const { return m_MemoryBlockSize; }
    size_t GetQueuedMessageCount() const { return m_Messages.GetCount(); }

    // The layer mixer under input 0 and layer j's state mixer; null before a setup with a constant.
    AnimationLayerMixerPlayable* GetLayerMixer() const;
    AnimationPlayable* GetStateMixer(uint32_t stateMachine, uint32_t motionSet) const;

    // The animator's own behaviours for the controller's: a behaviour whose class is shared between
    // animators is used as it is, any other is copied for this playable (hide flags 61). Nothing
    // while the list is filled. Then the inputs.
    void SetAnimator(Animator* animator) override;
    // Itself: the layers below belong to its own controller.
    void CollectControllerPlayables(std::vector<AnimationPlayable*>& controllers) override
    {
        controllers.push_back(this);
    }
    // Destroys the copies and empties the list; the inputs are not visited.
    void DetachAnimator() override;

    bool HasController() const override { return m_Memory != nullptr; }
    bool HasStateMachineBehaviours() const override;
    const dynamic_array<BehaviourReference>* GetStateMachineBehaviours() const override;
    const StateMachineBehaviourVectorDescription* GetStateMachineBehaviourDescription() const override;

private:
    void RebuildGraph();
    void HandMixersToOutputs();
    // What every frame would otherwise search the layers and parameters for.
    void PlanEvaluation();
    void DestroyGraphBelow();

    enum class Access
    {
        kRead,
        kWrite
    };
    // The parameter's entry for the access, or a code other than kParameterDone.
    int32_t FindParameter(uint32_t id, Access access, bool (*kindFits)(uint32_t),
                          const pelvaro::ValueConstant*& entry) const;
    void FreeControllerData();
    void FreeMemory();
    void CreateWorkspaceBlock(const pelvaro::animation::ControllerConstant& constant);
    void DestroyWorkspaceBlock();
    void AcquireBehaviours();
    // Copies in use by a method being sent to are destroyed once the send ends.
    void ReleaseBehaviours();
    void ReleaseDeferredBehaviours();
    void ReleaseBehavioursOf(IStateMachineBehaviourCalls& calls) override;
    // Counts the sends in progress (a method may send again); the outermost one releases what
    // was deferred.
    class SendScope
    {
    public:
        explicit SendScope(AnimatorControllerPlayable& playable) : m_Playable(playable) { ++playable.m_SendDepth; }
        ~SendScope();
        SendScope(const SendScope&) = delete;
        SendScope& operator=(const SendScope&) = delete;

    private:
        AnimatorControllerPlayable& m_Playable;
    };
    bool SendStateMessagesNow(uint32_t mask);
    // The answer for a state index of a machine as played from one slot.
    enum class Slot
    {
        kCurrent,
        kNext,
        kExit
    };
    bool FillStateInfo(uint32_t machineIndex, int32_t stateIndex, Slot slot, AnimatorStateInfo& info) const;

    RuntimeAnimatorController* m_Controller = nullptr;
    const pelvaro::animation::ControllerConstant* m_Constant = nullptr;
    pelvaro::animation::ControllerInput* m_Input = nullptr;
    pelvaro::animation::ControllerMemory* m_Memory = nullptr;
    pelvaro::animation::ControllerWorkspace* m_Workspace = nullptr;
    // The workspace's records, all in one block.
    void* m_WorkspaceBlock = nullptr;
    // Non-null once the memory is one block: m_Memory points into it at a 16-byte boundary.
    void* m_MemoryBlock = nullptr;
    uint64_t m_MemoryBlockSize = 0;
    const int32_t* m_BoundParameters = nullptr;
    uint32_t m_BoundParameterCount = 0;
    // Per state machine, its motion sets' state mixers (owned by the graph below).
    std::vector<std::vector<Playable*>> m_StateMixers;
    // The controller's clips by clip index, resolved at setup.
    std::vector<AnimationClip*> m_Clips;
    std::vector<const pelvaro::animation::ClipMuscleConstant*> m_ClipConstants;
    std::vector<float> m_TimingWeights;
    struct MachineTiming
    {
        // The layer playing the machine's motion set 0, or -1.
        int32_t ownLayer = -1;
        uint32_t firstSynced = 0;
        uint32_t syncedCount = 0;
    };
    struct SyncedTiming
    {
        uint32_t motionSet;
        uint32_t layer;
    };
    std::vector<MachineTiming> m_MachineTimings;
    // Per machine, its synced layers that affect its timing.
    std::vector<SyncedTiming> m_SyncedTimings;
    // The bool and trigger values a transition may consume.
    std::vector<uint32_t> m_BoolValueIndices;
    // Whether a step that moved time has run since setup: the first one enters the states.
    bool m_EnteredStates = false;
    // The behaviours in use, in the order of the controller's list (copies or shared ones).
    dynamic_array<BehaviourReference> m_Behaviours{kMemDynamicArray};
    // The calls that made the list's copies (they alone may destroy them).
    IStateMachineBehaviourCalls* m_BehaviourCalls = nullptr;
    struct DeferredRelease
    {
        IStateMachineBehaviourCalls* calls;
        int32_t instanceID;
    };
    std::vector<DeferredRelease> m_DeferredReleases;
    uint32_t m_SendDepth = 0;
    // Set between SetAnimator and DetachAnimator: a new controller gets its behaviours at setup.
    Animator* m_Animator = nullptr;
    StateMachineBehaviourPlayer m_Player{*this};
    StateMachineMessageQueue m_Messages{*this};
};
