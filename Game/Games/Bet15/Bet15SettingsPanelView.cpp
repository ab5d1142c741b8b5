/*
 * Switches music and effects between silence and a remembered volume, and slides the panel between
 * two points. Each off method saves the current volume before silencing it, and the matching on
 * method restores it, so the saved fields carry the state between presses. Awake fills those
 * fields and then lets ApplyInitial bring the marks in line with volumes that are already silent.
 * The sound manager is fetched anew for each operation.
 */
#include "Game/Games/Bet15/Bet15SettingsPanelView.h"

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Sound/GameSoundManager.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Host/Tween/Tween.h"

namespace Bet15::Scene
{
namespace
{
constexpr const char* kSettingsTag = "Bet15SettingsPanel";

// May return null, after logging it, so callers test the result before use.
sr::Ref<GameCore::GameSoundManager> SettingsSoundManager()
{
    sr::Ref<GameCore::GameSoundManager> sounds = GamePlatform::BehaviourSingleton<GameCore::GameSoundManager>::get_Instance();
    if (!sounds)
        GameCore::Log("no sound manager, the switch changes nothing", kSettingsTag);
    return sounds;
}

void ShowMark(KolviEngine::GameObject* mark, bool shown)
{
    if (mark)
        mark->SetActive(shown);
}
} // namespace

KV_REFLECT(Bet15SettingsPanel, "Kolvi.Game.Bet15", "Bet15SettingsPanel", GameCore::kGameAssembly)
{
    KV_F(musicOnMark);
    KV_F(musicOffMark);
    KV_F(effectsOnMark);
    KV_F(effectsOffMark);
    KV_F(openPoint);
    KV_F(closedPoint);
    KV_F(savedMusicVolume);
    KV_F(savedEffectVolume);
    KV_M(Awake);
    KV_M(OnDestroy);
    KV_M(ApplyInitial);
    KV_M(MusicOff);
    KV_M(MusicOn);
    KV_M(EffectsOff);
    KV_M(EffectsOn);
    KV_M(Open);
    KV_M(Close);
}

void Bet15SettingsPanel::Awake()
{
    set_Instance(this);
    if (const sr::Ref<GameCore::GameSoundManager> sounds = SettingsSoundManager())
    {
        savedMusicVolume = sounds->MusicVolume;
        savedEffectVolume = sounds->EffectVolume;
    }
    // Runs after the volumes are saved, since it may call the off methods, which save them again.
    ApplyInitial();
}

void Bet15SettingsPanel::OnDestroy()
{
    if (get_Instance() == this)
        set_Instance(nullptr);
}

// Only a volume of exactly 0 is acted on. For a sounding start the marks stay as the scene has
// them.
void Bet15SettingsPanel::ApplyInitial()
{
    const sr::Ref<GameCore::GameSoundManager> sounds = SettingsSoundManager();
    if (!sounds)
        return;
    if (sounds->MusicVolume == 0.0f)
        MusicOff();
    if (sounds->EffectVolume == 0.0f)
        EffectsOff();
}

void Bet15SettingsPanel::MusicOff()
{
    if (const sr::Ref<GameCore::GameSoundManager> sounds = SettingsSoundManager())
    {
        // Has to be read before the volume is set to 0, or MusicOn would have only silence to
        // restore. The marks below change even without a sound manager.
        savedMusicVolume = sounds->MusicVolume;
        sounds->SetMusicVolume(0.0f);
    }
    ShowMark(musicOffMark.Get(), true);
    ShowMark(musicOnMark.Get(), false);
}

void Bet15SettingsPanel::MusicOn()
{
    // A saved 0 would leave the switch on but silent, so kVolumeAfterSilence replaces it; a saved
    // 0.8 is restored unchanged.
    if (savedMusicVolume == 0.0f)
        savedMusicVolume = kVolumeAfterSilence;
    if (const sr::Ref<GameCore::GameSoundManager> sounds = SettingsSoundManager())
        sounds->SetMusicVolume(savedMusicVolume);
    ShowMark(musicOffMark.Get(), false);
    ShowMark(musicOnMark.Get(), true);
}

void Bet15SettingsPanel::EffectsOff()
{
    if (const sr::Ref<GameCore::GameSoundManager> sounds = SettingsSoundManager())
    {
        // Effects have their own saved field, so this switch never disturbs the remembered music
        // volume.
        savedEffectVolume = sounds->EffectVolume;
        sounds->SetEffectVolume(0.0f);
    }
    ShowMark(effectsOffMark.Get(), true);
    ShowMark(effectsOnMark.Get(), false);
}

void Bet15SettingsPanel::EffectsOn()
{
    if (savedEffectVolume == 0.0f)
        savedEffectVolume = kVolumeAfterSilence;
    if (const sr::Ref<GameCore::GameSoundManager> sounds = SettingsSoundManager())
        sounds->SetEffectVolume(savedEffectVolume);
    ShowMark(effectsOffMark.Get(), false);
    ShowMark(effectsOnMark.Get(), true);
}

void Bet15SettingsPanel::Open() { SlideTo(openPoint.Get()); }

void Bet15SettingsPanel::Close() { SlideTo(closedPoint.Get()); }

void Bet15SettingsPanel::SlideTo(KolviEngine::Transform* point)
{
    // Either point may be unset; the panel then stays where it is.
    if (!point)
    {
        GameCore::Log("the panel has no point to slide to", kSettingsTag);
        return;
    }
    // The point's world position is read once, at the call, so moving the point during the slide
    // does not change the destination.
    Tweening::DOMove(get_transform().Get(), point->get_position(), kSlideSeconds);
}
} // namespace Bet15::Scene
