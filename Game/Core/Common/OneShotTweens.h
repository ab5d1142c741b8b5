#pragma once
// Two one-shot effects: on start, each scales its own object once through the tween kit's
// argument table (the same four keys: the amount, the ease, the loop and the seconds).
#include "ScriptAPI/ScriptTypes.h"

namespace GameCore
{
// Doubles the object's scale in 0.1 s, overshooting a little.
class OneShotTweenA final : public KolviEngine::UserBehaviour
{
    KV_CLASS(OneShotTweenA, KolviEngine::UserBehaviour)
public:
    static constexpr float kAmount = 2;
    static constexpr float kSeconds = 0.1f;
    void Start();
};

// Shrinks the object to a quarter of its scale in 0.4 s, easing in and out.
class OneShotTweenB final : public KolviEngine::UserBehaviour
{
    KV_CLASS(OneShotTweenB, KolviEngine::UserBehaviour)
public:
    static constexpr float kAmount = 0.25f;
    static constexpr float kSeconds = 0.4f;
    void Start();
};
} // namespace GameCore
