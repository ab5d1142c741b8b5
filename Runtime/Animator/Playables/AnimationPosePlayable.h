#pragma once
// A stored pose: on request it captures the graph's previous output once (an interrupted
// transition's pose) and evaluates to it until the next capture.
#include "Runtime/Animator/Playables/AnimationPlayable.h"

class AnimationPosePlayable final : public AnimationPlayable
{
public:
    ~AnimationPosePlayable() override;

    void Bind(const Context& context) override;
    void Evaluate(const Context& context, const Input& input, Output& output) override;
    // Captures the previous output when asked to, then the base.
    void PrepareEvaluation(const Context& context, const Output& previous) override;
    void ReleaseEvaluationMemory() override;

    void RequestCapture() { m_CaptureRequested = true; }
    bool IsCaptureRequested() const { return m_CaptureRequested; }

private:
    Output* m_Pose = nullptr;
    bool m_HasMotion = false;
    bool m_IsHuman = false;
    bool m_CaptureRequested = false;
};
