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
#include "Runtime/Animator/Playables/StateClipFrame.h"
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
    static constexpr int32_t kNotMoved = ClipEventFrame::kNotMoved;
    static constexpr int32_t kMovedThisFrame = ClipEventFrame::kMovedThisFrame;
    static constexpr int32_t kMovedEarlier = ClipEventFrame::kMovedEarlier;
    static constexpr uint32_t kEventFirstMove = ClipEventFrame::kFirstMove;
    static constexpr uint32_t kEventMoveByLoop = ClipEventFrame::kMoveByLoop;
    static constexpr uint32_t kEventOrdinaryFrame = ClipEventFrame::kOrdinaryFrame;

    explicit AnimationClipPlayable(AnimationClip* clip);
    ~AnimationClipPlayable() override;

    // Advances by speed × the frame's delta once a frame id while playing.
    void PrepareFrame(const FrameData& frame) override;
    void SetTime(double time) override;
    double GetTime() const override { return Time(); }
    // A new frame for the event window: ordinary, except the first frame the time moves (bit 0).
    // PrepareFrame makes it for a playing clip; the state machine, which sets a paused clip's
    // time, makes it for its own.
    void BeginEventFrame(bool timeMoved) { m_Events.Begin(timeMoved); }
    // A state's clip: from now on it reads its times, its leaf parameters, the state's information
    // and its event window from port leaf of the state's frame, which its state machine alone
    // sets; the frame outlives the clip (the state's mixer owns it).
    void PlayStateFrame(const StateClipFrame* frame, uint32_t leaf)
    {
        m_StateFrame = frame;
        m_StateLeaf = leaf;
    }

    void Bind(const Context& context) override;
    void Evaluate(const Context& context, const Input& input, Output& output) override;
    void CollectClips(std::vector<AnimationClip*>& clips) override;
    // Once the time has moved, the window of the last step for a clip with events, at a positive
    // weight or in the frames the flags name.
    void CollectAnimationEvents(std::vector<pelvaro::animation::AnimationEventRecord>& events, float weight) override;
    void ReleaseEvaluationMemory() override;
    AnimationClip* GetSourceAsset() const override;
    void SetEventFlags(uint32_t flags) override { m_Events.m_Flags = flags; }

    void SetSpeed(float speed) { m_Speed = speed; }
    float GetSpeed() const { return m_StateFrame ? Leaf().m_Speed : m_Speed; }
    float GetPreviousTime() const { return PreviousTime(); }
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
    uint32_t GetEventFlags() const { return Events().m_Flags; }
    int32_t GetFirstMoveState() const { return Events().m_FirstMoveState; }
    // Whether Bind gave the node a clip to sample.
    bool HasClipMemory() const { return m_ClipMemory != nullptr; }

private:
    const StateClipLeafFrame& Leaf() const { return m_StateFrame->m_Leaves[m_StateLeaf]; }
    float Time() const { return m_StateFrame ? m_StateFrame->m_NormalizedTime * Leaf().m_Length : m_Time; }
    float PreviousTime() const
    {
        return m_StateFrame ? m_StateFrame->m_PreviousNormalizedTime * Leaf().m_Length : m_PreviousTime;
    }
    float ExtraCycleOffset() const { return m_StateFrame ? Leaf().m_CycleOffset : m_ExtraCycleOffset; }
    bool Mirror() const { return m_StateFrame ? Leaf().m_Mirror : m_Mirror; }
    bool UsesContextDefaults() const
    {
        return m_StateFrame ? m_StateFrame->m_UsesContextDefaults : m_UsesContextDefaults;
    }
    const ClipEventFrame& Events() const { return m_StateFrame ? m_StateFrame->m_Events : m_Events; }
    const AnimatorStateInfo& StateInfo() const { return m_StateFrame ? m_StateFrame->m_StateInfo : m_StateInfo; }
    int32_t LayerIndex() const { return m_StateFrame ? m_StateFrame->m_LayerIndex : m_LayerIndex; }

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
    ClipEventFrame m_Events;
    LoopInformation m_Loop;
    AnimatorStateInfo m_StateInfo;
    int32_t m_LayerIndex = 0;
    PPtr<AnimationClip> m_Clip;
    float m_Speed = 1;
    uint32_t m_LastFrameID = UINT32_MAX;
    const StateClipFrame* m_StateFrame = nullptr;
    uint32_t m_StateLeaf = 0;
};
