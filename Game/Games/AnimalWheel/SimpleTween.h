#pragma once
// The wheel's own small tween: three float channels (a position, or Euler angles in the rotation
// variant) from where they stand at `Play` to a target over a duration, each channel with its own
// ease. `Play` takes the seconds left of the whole duration, so a tween can pick up part-way (the
// time already gone counts as elapsed). It runs on frame time while enabled and disables itself
// at the end, where it writes the target exactly. Main thread.
#include "Game/Games/AnimalWheel/EaseLibrary.h"
#include "ScriptAPI/Core/Events.h"
#include "ScriptAPI/ScriptTypes.h"

namespace AnimalWheel
{
class SimpleTween : public KolviEngine::UserBehaviour
{
    KV_CLASS(SimpleTween, KolviEngine::UserBehaviour)
public:
    using Callback = KolviEngine::EngineAction<>;

    void Awake();
    void Update();

    void SetEasing(EaseFunction x, EaseFunction y, EaseFunction z);
    void Play(bool local, float secondsLeft, float fullDuration, float toX, float toY, float toZ);
    void Play(float secondsLeft, float fullDuration, float toX, float toY, float toZ)
    {
        Play(true, secondsLeft, fullDuration, toX, toY, toZ);
    }
    void Step();
    void Finish();
    // Elapsed as `Play` sets it: the part of the duration already gone.
    void ResetElapsed();
    void SetFrom(float x, float y, float z) { from = KolviEngine::Vector3(x, y, z); }

    void ClearEvents();
    void AddOnStart(const sr::Ref<Callback>& callback) { onStart = Callback::Combine(onStart, callback); }
    void RemoveOnStart(const sr::Ref<Callback>& callback) { onStart = Callback::Remove(onStart, callback); }
    void AddOnComplete(const sr::Ref<Callback>& callback) { onComplete = Callback::Combine(onComplete, callback); }
    void RemoveOnComplete(const sr::Ref<Callback>& callback) { onComplete = Callback::Remove(onComplete, callback); }
    void AddOnUpdate(const sr::Ref<Callback>& callback) { onUpdate = Callback::Combine(onUpdate, callback); }
    void RemoveOnUpdate(const sr::Ref<Callback>& callback) { onUpdate = Callback::Remove(onUpdate, callback); }

    EaseFunction easeX = EaseLibrary::kDefault;
    EaseFunction easeY = EaseLibrary::kDefault;
    EaseFunction easeZ = EaseLibrary::kDefault;
    float duration = 0.0f;
    KolviEngine::Vector3 from;
    KolviEngine::Vector3 to;
    float remaining = 0.0f;
    bool useLocal = true;
    float elapsed = 0.0f;
    float progress = 0.0f;
    sr::Ref<Callback> onStart;
    sr::Ref<Callback> onComplete;
    sr::Ref<Callback> onUpdate;

protected:
    // Reads the channels into `from`.
    virtual void Capture();
    virtual void Apply(const KolviEngine::Vector3& value);

    static void Raise(const sr::Ref<Callback>& callback)
    {
        if (callback)
            callback->Invoke();
    }
};

// The position variant is `SimpleTween` itself; this one tweens the Euler angles.
class SimpleRotationTween final : public SimpleTween
{
    KV_CLASS(SimpleRotationTween, SimpleTween)
protected:
    void Capture() override;
    void Apply(const KolviEngine::Vector3& value) override;
};
} // namespace AnimalWheel
