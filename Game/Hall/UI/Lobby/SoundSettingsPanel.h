#pragma once
// The lobby popup for sound: the music and effect volume sliders, a silence switch for each, and
// the choice of the lobby's music track. Every change goes to the core's sound manager, which
// keeps the volumes in the checked settings store; the chosen track is stored here under its own
// key. Main thread.
#include "Game/Core/Common/SharedComponents.h"
#include "UI/Controls/Slider.h"
#include "UI/Controls/Toggle.h"

namespace GameHall::UI
{
class SoundSettingsPanel final : public KolviEngine::UserBehaviour
{
    KV_CLASS(SoundSettingsPanel, KolviEngine::UserBehaviour)
public:
    // The tracks in the hall's shared bundle; the third is the default.
    static constexpr const char* kTrackA = "music_1";
    static constexpr const char* kTrackB = "music_2";
    static constexpr const char* kTrackC = "music_3";
    static constexpr const char* kDefaultTrack = kTrackC;
    static constexpr const char16_t* kChosenTrackKey = u"Settings.MusicTrack";
    static constexpr const char* kShowChoiceMethod = "ShowMusicChoice";
    static constexpr float kShowChoiceDelaySeconds = 0.1f;

    void Awake();
    void Start();
    void OnEnable() { OnPanelEnabled(); }
    void OnDisable() { OnPanelDisabled(); }
    void OnPanelEnabled();
    void OnPanelDisabled();
    void ShowMusicChoice();
    void OnMusicSliderChanged(float value);
    void OnEffectSliderChanged(float value);
    void OnMusicOffToggled(bool on);
    void OnEffectOffToggled(bool on);
    void OnTrackAToggled(bool on);
    void OnTrackBToggled(bool on);
    void OnTrackCToggled(bool on);
    void Close();

    sr::Ref<KolviEngine::UI::Slider> musicSlider;
    sr::Ref<KolviEngine::UI::Slider> effectSlider;
    sr::Ref<GameCore::TabGroup> musicChoice;

private:
    void ChooseTrack(bool on, const char* track);
    void BindSwitches();
};
} // namespace GameHall::UI
