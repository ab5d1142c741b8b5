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
    void Evaluate(const Context& context, const Input& input, Output& output) override;

    // A state machine's state mixer: the frame record of its leafCount clips follows it in its
    // block, so the state's frame and its mixer are read together (null when the allocation fails).
    static AnimationMixerPlayable* CreateStateMixer(pelvaro::memory::Allocator& allocator, uint32_t leafCount);
    // Null for a mixer made otherwise.
    StateClipFrame* GetStateFrame() const { return m_StateFrame; }

private:
    StateClipFrame* m_StateFrame = nullptr;
};
