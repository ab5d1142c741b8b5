#pragma once
// The scene's camera rig, the round phases' `WheelCameraRig`: its pivot (the rig's parent) turns
// the view to a camera slot, eased or at once, and the rig itself moves between its home pose and
// the pose table's close-up and overview poses. It installs itself when it wakes. Main thread.
#include <cstdint>

#include "Game/Games/AnimalWheel/WheelViews.h"
#include "Host/Tween/Tween.h"
#include "ScriptAPI/ScriptTypes.h"

namespace AnimalWheel::Scene
{
class WheelCameraRig final : public KolviEngine::UserBehaviour, public AnimalWheel::WheelCameraRig
{
    KV_CLASS(WheelCameraRig, KolviEngine::UserBehaviour)
public:
    static constexpr int32_t kTurnEase = 12; // out-quart
    static constexpr float kTurnDelay = 0.1f;
    static constexpr float kLookSeconds = 0.5f;

    void Awake() { Install(this); }
    void OnDestroy();
    void Start();

    // The pivot's Y turn for a slot: 15 degrees a step of its camera slot, the far side negative;
    // 0 for camera slot 0 (and, with `MapSlot`'s line, for a slot outside the wheel).
    static float SlotTurn(int32_t slot);

    void TurnToSlot(int32_t slot, float duration) override;
    void SnapToSlot(int32_t slot) override;
    // After `delay`, turns to the figure (when it is a scene object) over half a second, then
    // moves to the close-up pose over `duration`.
    void MoveToCloseUp(AnimalWheel::WheelAnimal* animal, float duration, float delay) override;
    void MoveToOverview(float duration) override;
    // The rig's tweens killed, the pivot straight, the rig at its home pose.
    void ResetPose() override;

    sr::Ref<KolviEngine::Transform> pivot;
    KolviEngine::Vector3 homePosition;
    KolviEngine::Vector3 homeEuler;

private:
    template<class>
    friend class sr::ClassBuilder;
    // The pose's move joined by its turn, appended to the sequence; false without the pose.
    bool AppendPose(Tweening::Sequence& sequence, const char* name, const std::optional<std::array<float, 6>>& pose,
                    float duration);
    void Replace(const sr::Ref<Tweening::Sequence>& sequence);

    sr::Ref<Tweening::Sequence> m_Moves;
};
} // namespace AnimalWheel::Scene
