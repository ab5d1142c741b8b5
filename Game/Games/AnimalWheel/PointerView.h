#pragma once
// The pointer at the wheel's centre, the scene's `WheelPointer`: it points at a slot at once
// (slot s at local Y (-15 s) mod 360) or by a long spin of its rotator, six turns less the slot
// distance, and plays its legacy clip forward and back. It installs itself as the round phases'
// pointer when it wakes. A slot outside 0 to 23 is one line and the call does nothing. Main thread.
#include <cstdint>

#include "Game/Games/AnimalWheel/WheelRotator.h"
#include "Game/Games/AnimalWheel/WheelViews.h"
#include "ScriptAPI/ScriptTypes.h"

namespace AnimalWheel::Scene
{
class WheelPointer final : public KolviEngine::UserBehaviour, public AnimalWheel::WheelPointer
{
    KV_CLASS(WheelPointer, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kModelPath = "Model";
    static constexpr const char* kClipName = "pointer";
    static constexpr float kSlotDegrees = 15.0f;

    void Awake() { Install(this); }
    void OnDestroy();
    // Binds the model, its animation and the rotator (added when missing) and follows the
    // rotator's start and end.
    void Start();

    bool IsMoving() override { return moving; }
    void SpinTo(int32_t slot, float secondsLeft) override;
    void SetSlot(int32_t slot) override;
    void Play() override { PlayClip(0.0f, 0.5f); }
    void PlayBack() override { PlayClip(1.0f, -1.0f); }
    void Stop() override;
    void JumpNearEnd();

    bool moving = false;
    sr::Ref<KolviEngine::Transform> model;
    sr::Ref<WheelRotator> rotator;
    int32_t currentSlot = 0;
    sr::Ref<KolviEngine::Animation> animation;

    // The rotator's start and end.
    void OnSpinStart() { moving = true; }
    void OnSpinEnd() { moving = false; }

private:
    // Plays the clip from the normalised time (and, with `setSpeed`, at the speed).
    void PlayClip(float normalizedTime, float speed, bool setSpeed = true);
    static bool IsSlot(int32_t slot, const char* call);
};
} // namespace AnimalWheel::Scene
