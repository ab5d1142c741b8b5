#pragma once
// The weighted average of a node's inputs. A single input of weight exactly 1 evaluates straight
// into the caller's record; otherwise each active input is evaluated into one temporary record
// and accumulated, and the total's shortfall of 1 goes to the context's defaults. A state
// machine's state mixer also owns the frame record its clips read.
#include "Runtime/Animator/Playables/AnimationPlayable.h"

struct StateClipFrame;

class AnimationMixerPlayable final : public AnimationPlayable
{
public:
    ~AnimationMixerPlayable() override;
    void Evaluate(const Context& context, const Input& input, Output& output) override;

    // The record of a state of leafCount clips, made once (null when the allocation fails).
    StateClipFrame* CreateStateFrame(uint32_t leafCount);
    StateClipFrame* GetStateFrame() const { return m_StateFrame; }

private:
    StateClipFrame* m_StateFrame = nullptr;
};
