/*
 * Starts one scale tween per component when its Start runs and keeps no handle to it. Both
 * components share one helper and differ only in amount, ease and duration.
 */
#include "Game/Core/Common/OneShotTweens.h"

#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Host/Tween/ArgumentTween.h"

namespace GameCore
{
namespace
{
// The amount is a factor on the current scale: from a scale of 2, an amount of 0.25 ends at 0.5.
void ScaleOnce(KolviEngine::GameObject* object, float amount, const char* ease, float seconds)
{
    using Tweening::ArgumentTable;
    Tweening::ScaleBy(object, ArgumentTable::Hash({{ArgumentTable::kAmountKey, amount},
                                                   {ArgumentTable::kEaseKey, std::string(ease)},
                                                   {ArgumentTable::kLoopKey, std::string("none")},
                                                   {ArgumentTable::kTimeKey, seconds}}));
}
} // namespace

KV_REFLECT(OneShotTweenA, kCoreNamespace, "OneShotTweenA", kGameAssembly)
{
    KV_M(Start);
}

void OneShotTweenA::Start()
{
    ScaleOnce(get_gameObject().Get(), kAmount, "easeOutBack", kSeconds);
}

KV_REFLECT(OneShotTweenB, kCoreNamespace, "OneShotTweenB", kGameAssembly)
{
    KV_M(Start);
}

void OneShotTweenB::Start()
{
    ScaleOnce(get_gameObject().Get(), kAmount, "easeInOutSine", kSeconds);
}
} // namespace GameCore
