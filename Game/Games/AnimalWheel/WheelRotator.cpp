/*
 * Runs one eased turn at a time: `Spin` fixes the start angle, end angle and elapsed seconds, and
 * each `Update` adds the frame time and writes the angle for that progress. When progress reaches
 * 1, `Finish` clears `spinning`, starts the settling tween and raises the end callback. `Update`
 * does nothing while `spinning` is false, so no angle is written between turns.
 */
#include "Game/Games/AnimalWheel/WheelRotator.h"

#include <cmath>

#include "Game/Core/Common/GameAssembly.h"
#include "Host/Tween/ArgumentTween.h"
#include "ScriptAPI/Core/Services.h"

namespace AnimalWheel
{
KV_REFLECT(WheelRotator, "Kolvi.Game.AnimalWheel", "WheelRotator", GameCore::kGameAssembly)
{
    KV_F(turnAngle);
    KV_F(duration);
    KV_F(startAngle);
    KV_F(endAngle);
    KV_F(remaining);
    KV_F(spinning);
    KV_F(elapsed);
    KV_F(progress);
    KV_F(currentAngle);
    KV_M(Update);
    b.Trace(&WheelRotator::onSpinStart);
    b.Trace(&WheelRotator::onSpinEnd);
}

void WheelRotator::Spin(float remainingSeconds, float seconds, float turn)
{
    remaining = remainingSeconds;
    duration = seconds;
    turnAngle = turn;
    CaptureStart();
    ComputeEnd();
    // Needs `remaining` and `duration` already stored, since it derives `elapsed` from them.
    ClampRemaining();
    spinning = true;
    if (onSpinStart)
        onSpinStart->Invoke();
}

void WheelRotator::ClampRemaining()
{
    // With a duration of 10, 2 seconds left give `elapsed` 8, while 12 seconds left become 10 and
    // `elapsed` 0.
    if (duration <= remaining)
    {
        remaining = duration;
        elapsed = 0.0f;
    }
    else
        elapsed = duration - remaining;
}

void WheelRotator::Update()
{
    if (!spinning)
        return;
    elapsed += KolviEngine::Time::get_deltaTime();
    // A turn of no length ends on its first frame, at its end.
    progress = duration > 0.0f ? elapsed / duration : 1.0f;
    // A frame that oversteps 1 writes no angle; the tween in `Finish` covers what is left.
    if (progress <= 1.0f)
    {
        // At progress 1 the factor is 1 - 2^-10, about 0.999, so an 1800 degree turn stands some
        // 1.8 degrees short until the settle closes it.
        currentAngle = startAngle + (endAngle - startAngle) * (1.0f - std::pow(2.0f, -10.0f * progress));
        SetAngle(currentAngle);
        if (progress < 1.0f)
            return;
    }
    Finish();
}

void WheelRotator::Finish()
{
    // Cleared before the end callback runs, so a callback that calls `Spin` keeps its new turn
    // running.
    spinning = false;
    const KolviEngine::Vector3 now = get_transform()->get_localEulerAngles();
    Tweening::RotateTo(get_gameObject().Get(),
                       Tweening::ArgumentTable::Hash({{Tweening::ArgumentTable::kRotationKey,
                                                       KolviEngine::Vector3(now.x, std::fmod(endAngle, 360.0f), now.z)},
                                                      {Tweening::ArgumentTable::kTimeKey, kSettleSeconds},
                                                      {Tweening::ArgumentTable::kEaseKey, kSettleEase},
                                                      {Tweening::ArgumentTable::kLocalKey, 1.0f}}));
    if (onSpinEnd)
        onSpinEnd->Invoke();
}

float WheelRotator::GetAngle()
{
    return get_transform()->get_localEulerAngles().y;
}

void WheelRotator::SetAngle(float y)
{
    const sr::Ref<KolviEngine::Transform> own = get_transform();
    const KolviEngine::Vector3 now = own->get_localEulerAngles();
    own->set_localEulerAngles(KolviEngine::Vector3(now.x, y, now.z));
}
} // namespace AnimalWheel
