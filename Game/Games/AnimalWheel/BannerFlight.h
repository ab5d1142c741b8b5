#pragma once
// The 3D banner of a special round kind: shown, it drops 75 below its place (in-out elastic, 1 s),
// turns round and tilts (2 s), waits a second and flies toward the camera rig, past it by a
// little (out-expo, 3 s), then goes back to its place hidden. Its two sounds play as the drop and
// the flight start ("banner_drop", "banner_fly"). Without a camera rig it says so once a flight
// and flies nowhere. Main thread.
#include "Host/Tween/Tween.h"
#include "ScriptAPI/ScriptTypes.h"

namespace AnimalWheel::Scene
{
class BannerFlight final : public KolviEngine::UserBehaviour
{
    KV_CLASS(BannerFlight, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kDropSound = "banner_drop";
    static constexpr const char* kFlySound = "banner_fly";
    static constexpr float kDropY = -75.0f;
    static constexpr float kDropSeconds = 1.0f;
    static constexpr float kTurnSeconds = 2.0f;
    static constexpr float kPauseSeconds = 1.0f;
    static constexpr float kFlySeconds = 3.0f;
    // The flight's reach: cos 15 degrees of the way to the rig, and a tenth more.
    static constexpr float kReach = 0.9659258f * 1.1f;

    void Show();
    // At its place, upright and hidden.
    void Reset();
    void Fly();
    void OnDestroy();

    // The sequence's steps.
    void OnDropStart();
    void OnFlyStart();

private:
    template<class>
    friend class sr::ClassBuilder;
    sr::Ref<Tweening::Sequence> m_Flight;
};
} // namespace AnimalWheel::Scene
