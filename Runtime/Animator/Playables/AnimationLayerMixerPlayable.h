#pragma once
// Layers of animation, bottom first, one an input: each overrides the layers below by its input
// weight or adds onto them, under its value and human pose masks. Each layer evaluates into its
// own record, kept between frames (bound once), unless the node is told to share one temporary.
#include <optional>
#include <vector>

#include "Runtime/Animator/Playables/AnimationPlayable.h"

struct AnimationLayerSettings
{
    // The layer's generic root motion counts in the layer blend.
    bool m_Motion = false;
    bool m_Additive = false;
    // Narrows what the layer writes; none writes all it evaluates.
    const pelvaro::ValueArrayMask* m_ValueMask = nullptr;
    // None takes the caller's mask.
    std::optional<pelvaro::human::HumanPoseMask> m_HumanMask;
};

class AnimationLayerMixerPlayable final : public AnimationPlayable
{
public:
    ~AnimationLayerMixerPlayable() override;

    // The base; on success one layer setting an input (new layers all clear).
    bool SetInput(Playable* child, int32_t port) override;
    void Bind(const Context& context) override;
    void Evaluate(const Context& context, const Input& input, Output& output) override;
    void ReleaseEvaluationMemory() override;

    // Null outside the inputs.
    AnimationLayerSettings* GetLayerSettings(int32_t layer);
    void SetKeepsLayerOutputs(bool keeps) { m_KeepLayerOutputs = keeps; }

private:
    void DestroyLayerOutputs();
    void EvaluateLayer(int32_t layer, const Context& context, const Input& input, Output& output);

    std::vector<Output*> m_LayerOutputs;
    std::vector<AnimationLayerSettings> m_LayerSettings;
    bool m_KeepLayerOutputs = true;
};
