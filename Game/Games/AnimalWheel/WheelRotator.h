#pragma once
// Turns its object about the local Y axis by an angle over a duration, fast at first and slowing
// long (out-expo), possibly from part-way through so that a late joiner sees the wheel where the
// server's clock is. At the end a half-second out-cubic rotation settles the exact angle within one
// turn, and the end callbacks run at once, not after it. The animal ring and the pointer spin with
// it. Main thread.
#include "Host/ScriptRuntime/Core/Delegate.h"
#include "ScriptAPI/ScriptTypes.h"

namespace AnimalWheel
{
class WheelRotator : public KolviEngine::UserBehaviour
{
    KV_CLASS(WheelRotator, KolviEngine::UserBehaviour)
public:
    using Callback = sr::Func<void()>;
    static constexpr float kSettleSeconds = 0.5f;
    // The table-driven tween face's number of out-cubic.
    static constexpr float kSettleEase = 4.0f;

    // Starts a turn with `remaining` of `duration` seconds left (clamped to the duration).
    void Spin(float remaining, float duration, float turnAngle);
    // Ends the turn where it is; no end callback.
    void Stop() { spinning = false; }
    void Update();

    void AddOnSpinStart(const sr::Ref<Callback>& callback) { onSpinStart = Callback::Combine(onSpinStart, callback); }
    void RemoveOnSpinStart(const sr::Ref<Callback>& callback) { onSpinStart = Callback::Remove(onSpinStart, callback); }
    void AddOnSpinEnd(const sr::Ref<Callback>& callback) { onSpinEnd = Callback::Combine(onSpinEnd, callback); }
    void RemoveOnSpinEnd(const sr::Ref<Callback>& callback) { onSpinEnd = Callback::Remove(onSpinEnd, callback); }

    // The steps of `Spin`.
    void CaptureStart() { startAngle = GetAngle(); }
    void ComputeEnd() { endAngle = startAngle + turnAngle; }
    void ClampRemaining();

    float GetAngle();
    // Sets the local Y, keeping X and Z.
    void SetAngle(float y);

    float turnAngle = 0.0f;
    float duration = 0.0f;
    float startAngle = 0.0f;
    float endAngle = 0.0f;
    float remaining = 0.0f;
    bool spinning = false;
    float elapsed = 0.0f;
    float progress = 0.0f;
    float currentAngle = 0.0f;

private:
    template<class>
    friend class sr::ClassBuilder;
    void Finish();

    sr::Ref<Callback> onSpinStart;
    sr::Ref<Callback> onSpinEnd;
};
} // namespace AnimalWheel
