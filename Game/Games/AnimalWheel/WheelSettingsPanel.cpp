/*
 * Finds its two sliders and two buttons by name below its own transform when it wakes, then moves
 * volumes between the sliders and the sound manager. `Open` copies the manager's volumes into the
 * sliders and `Confirm` copies them back, so a moved slider changes nothing until it is confirmed.
 * Both buttons hide the object and play the click sound.
 */
#include "Game/Games/AnimalWheel/WheelSettingsPanel.h"

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Sound/GameSoundManager.h"
#include "Game/Games/AnimalWheel/WheelResourcesView.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"

namespace AnimalWheel::Scene
{
KV_REFLECT(WheelSettingsPanel, "Kolvi.Game.AnimalWheel", "WheelSettingsPanel", GameCore::kGameAssembly)
{
    KV_F(musicSlider);
    KV_F(effectSlider);
    KV_M(Awake);
    KV_M(Open);
    KV_M(Cancel);
    KV_M(Confirm);
}

void WheelSettingsPanel::Bind()
{
    musicSlider = WheelResources::ChildComponent<KolviEngine::UI::Slider>(get_transform().Get(), kMusicPath, "WheelSettingsPanel");
    effectSlider = WheelResources::ChildComponent<KolviEngine::UI::Slider>(get_transform().Get(), kEffectPath, "WheelSettingsPanel");
    WheelResources::SetChildClickAction<&WheelSettingsPanel::Cancel>(this, get_transform().Get(), kCancelPath, "WheelSettingsPanel");
    WheelResources::SetChildClickAction<&WheelSettingsPanel::Confirm>(this, get_transform().Get(), kConfirmPath, "WheelSettingsPanel");
}

// Only fills the sliders; showing the object is left to the caller. Without a sound manager the
// sliders keep their values.
void WheelSettingsPanel::Open()
{
    const sr::Ref<GameCore::GameSoundManager> sounds = GamePlatform::BehaviourSingleton<GameCore::GameSoundManager>::get_Instance();
    if (!sounds)
        return;
    // Each slider is tested by itself, so one that was not found does not hold back the other.
    if (musicSlider)
        musicSlider->set_value(sounds->MusicVolume);
    if (effectSlider)
        effectSlider->set_value(sounds->EffectVolume);
}

// The sliders are not put back here; the next `Open` overwrites them.
void WheelSettingsPanel::Cancel()
{
    get_gameObject()->SetActive(false);
    WheelResources::PlayClickSound();
}

void WheelSettingsPanel::Confirm()
{
    // Without a sound manager the volumes are dropped, but the panel still closes.
    if (const sr::Ref<GameCore::GameSoundManager> sounds =
            GamePlatform::BehaviourSingleton<GameCore::GameSoundManager>::get_Instance())
    {
        if (musicSlider)
            sounds->SetMusicVolume(musicSlider->get_value());
        if (effectSlider)
            sounds->SetEffectVolume(effectSlider->get_value());
    }
    get_gameObject()->SetActive(false);
    WheelResources::PlayClickSound();
}
} // namespace AnimalWheel::Scene
