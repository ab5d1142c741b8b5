#pragma once
// The table's slide-in settings, the scene's `Bet15SettingsPanel`: two switches, music and
// effects. Off sets the sound manager's volume to 0 and remembers the one before; on puts it back
// (half volume when the remembered one was silence, so a switch never turns on to nothing). The
// volumes live in the sound manager; the panel mirrors them in its on and off marks. Open and
// Close move the panel to its open or closed point. Installs itself when it wakes. Main thread.
#include "Game/Games/Bet15/Bet15Views.h"
#include "ScriptAPI/ScriptTypes.h"

namespace Bet15::Scene
{
class Bet15SettingsPanel final : public KolviEngine::UserBehaviour, public Bet15::Bet15SettingsPanel
{
    KV_CLASS(Bet15SettingsPanel, KolviEngine::UserBehaviour)
public:
    static constexpr float kSlideSeconds = 0.5f;
    static constexpr float kVolumeAfterSilence = 0.5f;

    void Awake();
    void OnDestroy();
    void ApplyInitial();
    void MusicOff() override;
    void MusicOn() override;
    void EffectsOff() override;
    void EffectsOn() override;
    void Open() override;
    void Close() override;

    sr::Ref<KolviEngine::GameObject> musicOnMark;
    sr::Ref<KolviEngine::GameObject> musicOffMark;
    sr::Ref<KolviEngine::GameObject> effectsOnMark;
    sr::Ref<KolviEngine::GameObject> effectsOffMark;
    sr::Ref<KolviEngine::Transform> openPoint;
    sr::Ref<KolviEngine::Transform> closedPoint;
    float savedMusicVolume = 1.0f;
    float savedEffectVolume = 1.0f;

private:
    void SlideTo(KolviEngine::Transform* point);
};
} // namespace Bet15::Scene
