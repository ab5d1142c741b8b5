#pragma once
// The ring of 24 animal figures, the scene's `AnimalRing`, and its figures (`WheelAnimal`): the
// ring lays its figures out in the server's animal order (radius 18), turns five turns and the
// target slot's angle through its rotator and, once stopped, reads every figure's slot back from
// its real angle; the figures idle while bets are open, show afterwards, and the winner leaps to
// the centre. Both install themselves on wake; a slot outside 0 to 23 or an animal kind outside
// 1 to 4 is one line and the call does nothing. Main thread.
#include <cstdint>
#include <vector>

#include "Game/Games/AnimalWheel/CircleLayout.h"
#include "Game/Games/AnimalWheel/WheelRotator.h"
#include "Game/Games/AnimalWheel/WheelViews.h"
#include "ScriptAPI/ScriptTypes.h"

namespace AnimalWheel::Scene
{
class WheelAnimal final : public CircleItem, public AnimalWheel::WheelAnimal
{
    KV_CLASS(WheelAnimal, CircleItem)
public:
    // Where a figure leaps or rises to, in the ring's space.
    static constexpr float kCentreHeight = 3.0f;
    static constexpr int32_t kPathPoints = 100;

    void Start();
    // The model (first child), the marker (second) and the model's clips.
    void Init();
    void Update();
    void OnDestroy();

    int32_t GetKind() override { return kind; }
    bool IsKind(int32_t k) const { return kind == k; }
    void Leap(float duration) override;
    void RestorePose() override;
    void SetUseAltClip(bool use) override { useAltClip = use; }

    bool IsPlaying();
    void PlayRandomIdle();
    void PlayShow();
    void PlayAlt();
    void Play(sr::String* clip, float speed);
    // The slot read back from the world angle after a spin.
    void UpdateSlotIndex();
    void SavePose();
    // Saves the pose, faces the camera from the near half and stands at the centre.
    void PlaceAtCentre();
    void SetCentrePosition();
    void StretchByAngle();
    // The points the leap runs through: a cubic curve from where the figure stands to the centre
    // 10 above their midpoint, at t = 0, 0.01 ... 0.99.
    static std::vector<KolviEngine::Vector3> LeapPath(const KolviEngine::Vector3& from);
    // Whether a figure at the slot turns round as it leaps (it stands on the far half).
    static bool TurnsOnLeap(int32_t slot) { return slot < 7 || slot > 17; }

    sr::Ref<KolviEngine::GameObject> model;
    sr::Ref<KolviEngine::Animation> animation;
    sr::Ref<KolviEngine::GameObject> marker;
    sr::Ref<sr::List<sr::Ref<sr::String>>> idleClips = sr::New<sr::List<sr::Ref<sr::String>>>();
    sr::Ref<sr::List<float>> idleSpeeds = sr::New<sr::List<float>>();
    sr::Ref<sr::String> showClip = sr::String::Empty();
    float showSpeed = 1.0f;
    sr::Ref<sr::String> altClip = sr::String::Empty();
    float altSpeed = 1.0f;
    // 0 an idle clip, 1 the show clip, 2 the alternative clip.
    int32_t animState = 0;
    bool useAltClip = false;
    sr::Ref<sr::String> currentClip = sr::String::Empty();
    float currentSpeed = 0.0f;
    float idleTimer = 0.0f;
    KolviEngine::Vector3 savedPosition;
    KolviEngine::Vector3 savedEuler;
    bool poseSaved = false;

    // The leap's end stretches the model by the angle it came to.
    void OnLeapDone() { StretchByAngle(); }

};

class AnimalRing final : public CircleLayout, public AnimalWheel::AnimalRing
{
    KV_CLASS(AnimalRing, CircleLayout)
public:
    static constexpr float kRingRadius = 18.0f;
    static constexpr float kFiveTurns = 1800.0f;

    void Awake() { Install(this); }
    void OnDestroy();
    // Binds the rotator (added, with a line, when missing) and follows its start and end.
    void Start();

    void ApplyRadius() override { radius = kRingRadius; }
    void ArrangeItems() override { ArrangeByOrder(); }

    bool IsSpinning() override { return spinning; }
    AnimalWheel::WheelAnimal* FindAtSlot(int32_t slot) override { return FigureAtSlot(slot); }
    void SpinTo(int32_t slot, float secondsLeft) override;
    void StopSpin() override;
    void ResetRing() override;
    void SnapTo(int32_t slot) override;
    void PlaceAt(int32_t slot) override;

    // Five turns and the slot's angle.
    float GetTargetAngle(int32_t slot);
    WheelAnimal* FigureAtSlot(int32_t slot);
    // Swaps the figures into the store's animal order, taking each from those not yet placed; a
    // kind outside 1 to 4 or missing from them stops it there with one line.
    void ArrangeByOrder();
    WheelAnimal* FigureAt(int32_t index);

    void OnSpinStarted() { spinning = true; }
    void OnSpinFinished();

    int32_t targetSlot = 0;
    bool spinning = false;
    sr::Ref<WheelRotator> rotator;

private:
    static bool IsSlot(int32_t slot, const char* call);
};
} // namespace AnimalWheel::Scene
