#pragma once
// A leaf of the animation graph that samples one animation clip. Bound once to the animator's
// clip table: the clip's entry gives its bindings and the clip memory is made for its curves. A
// clip whose curve data fail the check is bound without memory (its message logged once) and
// evaluates as a node without a clip: nothing written, or the defaults. With root motion or a
// human the clip's motion is handed on as a displacement (the graph's frame turns it into a
// velocity), a humanoid clip gives the human pose, and a generic avatar's root-motion chain loses
// the motion from its values. Its events are collected as windows of the last step.
#include <cstdint>

#include "Runtime/Animator/Playables/AnimationPlayable.h"
#include "Runtime/Core/Objects/PPtr.h"

namespace pelvaro::animation
{
struct ClipMuscleConstant;
struct ClipMemory;
struct ClipValueBindings;
struct ClipTime;
} // namespace pelvaro::animation

class AnimationClipPlayable final : public AnimationPlayable
{
public:
    // First-move states: the time has not moved yet, it moved this frame, it
    // moved earlier.
    static constexpr int32_t kNotMoved = 0;
    static constexpr int32_t kMovedThisFrame = 1;
    static constexpr int32_t kMovedEarlier = 2;
    // Event flag bit 0: the first frame the time moved; bit 1: the window moves by the loop
    // information; 128 an ordinary frame.
    static constexpr uint32_t kEventFirstMove = 1;
    static constexpr uint32_t kEventMoveByLoop = 2;
    static constexpr uint32_t kEventOrdinaryFrame = 128;

    explicit AnimationClipPlayable(AnimationClip* clip);
    ~AnimationClipPlayable() override;

    // Advances by speed × the frame's delta once a frame id while playing.
    void PrepareFrame(const FrameData& frame) override;
    void SetTime(double time) override;
    double GetTime() const override { return m_Time; }
    // A new frame for the event window: ordinary, except the first frame the time moves (bit 0).
    // PrepareFrame makes it for a playing clip; the state machine, which sets a paused clip's
    // time, makes it for its own.
    void BeginEventFrame(bool timeMoved);

    void Bind(const Context& context) override;
    void Evaluate(const Context& context, const Input& input, Output& output) override;
    void CollectClips(std::vector<AnimationClip*>& clips) override;
    // Once the time has moved, the window of the last step for a clip with events, at a positive
    // weight or in the frames the flags name.
    void CollectAnimationEvents(std::vector<pelvaro::animation::AnimationEventRecord>& events, float weight) override;
    void ReleaseEvaluationMemory() override;
    AnimationClip* GetSourceAsset() const override;
    void SetEventFlags(uint32_t flags) override { m_EventFlags = flags; }

    void SetSpeed(float speed) { m_Speed = speed; }
    float GetSpeed() const { return m_Speed; }
    float GetPreviousTime() const { return m_PreviousTime; }
    void SetSamplingDirection(float direction) { m_SamplingDirection = direction; }
    void SetExtraCycleOffset(float offset) { m_ExtraCycleOffset = offset; }
    void SetMirror(bool mirror) { m_Mirror = mirror; }
    // Where the state machine's loop ends the event window: a normalized time and an offset,
    // in seconds or as a share of the clip.
    struct LoopInformation
    {
        float m_NormalizedTime = 0;
        float m_Offset = 0;
        bool m_OffsetInSeconds = false;
    };
    void SetLoopInformation(const LoopInformation& loop) { m_Loop = loop; }
    void SetStateInformation(const AnimatorStateInfo& state, int32_t layerIndex)
    {
        m_StateInfo = state;
        m_LayerIndex = layerIndex;
    }
    // Clear: values the clip does not bind take the input's values and count as
    // written.
    void SetUsesContextDefaults(bool uses) { m_UsesContextDefaults = uses; }
    uint32_t GetEventFlags() const { return m_EventFlags; }
    int32_t GetFirstMoveState() const { return m_FirstMoveState; }
    // Whether Bind gave the node a clip to sample.
    bool HasClipMemory() const { return m_ClipMemory != nullptr; }

private:
    void EvaluateWithoutClip(const Context& context, const Input& input, Output& output) const;
    // The curve check, made once for each constant the node is bound to.
    bool CurveDataSound(const pelvaro::animation::ClipMuscleConstant& constant);
    // Where a normalized time plays in the clip, with the node's cycle offset and direction.
    pelvaro::animation::ClipTime ClipTimeAt(const pelvaro::animation::ClipMuscleConstant& constant, bool loop,
                                            float normalized) const;

    const pelvaro::animation::ClipMuscleConstant* m_Constant = nullptr;
    const pelvaro::animation::ClipValueBindings* m_Bindings = nullptr;
    pelvaro::animation::ClipMemory* m_ClipMemory = nullptr;
    const pelvaro::animation::ClipMuscleConstant* m_CheckedConstant = nullptr;
    bool m_CheckedSound = false;

    float m_Time = 0;
    float m_PreviousTime = 0;
    float m_SamplingDirection = 1;
    float m_ExtraCycleOffset = 0;
    bool m_Mirror = false;
    bool m_UsesContextDefaults = true;
    int32_t m_FirstMoveState = kNotMoved;
    uint32_t m_EventFlags = kEventOrdinaryFrame;
    LoopInformation m_Loop;
    AnimatorStateInfo m_StateInfo;
    int32_t m_LayerIndex = 0;
    PPtr<AnimationClip> m_Clip;
    float m_Speed = 1;
    uint32_t m_LastFrameID = UINT32_MAX;
};
