#pragma once
// The weighted average of a node's inputs. A single input of weight exactly 1 evaluates straight
// into the caller's record; otherwise each active input is evaluated into one temporary record
// and accumulated, and the total's shortfall of 1 goes to the context's defaults.
#include "Runtime/Animator/Playables/AnimationPlayable.h"

class AnimationMixerPlayable final : public AnimationPlayable
{
public:
    void Evaluate(const Context& context, const Input& input, Output& output) override;
};
