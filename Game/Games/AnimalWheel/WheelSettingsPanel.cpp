#include "Game/Games/AnimalWheel/WheelSettingsPanel.h"

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Sound/GameSoundManager.h"
#include "Game/Games/AnimalWheel/WheelResourcesView.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"

namespace AnimalWheel::Scene
{
namespace
{
sr::Ref<KolviEngine::UI::Slider> ChildSlider(KolviEngine::Transform* parent, const char* path)
{
    const sr::Ref<KolviEngine::Transform> child = parent->Find(sr::Autorelease(sr::String::FromUtf8(path)));
    if (!child)
    {
        GameCore::Log(std::string("The settings panel has no ") + path, "WheelSettingsPanel");
        return nullptr;
    }
    return child->GetComponent<KolviEngine::UI::Slider>();
}
} // namespace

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
    musicSlider = ChildSlider(get_transform().Get(), kMusicPath);
    effectSlider = ChildSlider(get_transform().Get(), kEffectPath);
}

void WheelSettingsPanel::Open()
{
    const sr::Ref<GameCore::GameSoundManager> sounds = GamePlatform::BehaviourSingleton<GameCore::GameSoundManager>::get_Instance();
    if (!sounds)
        return;
    if (musicSlider)
        musicSlider->set_value(sounds->MusicVolume);
    if (effectSlider)
        effectSlider->set_value(sounds->EffectVolume);
}

void WheelSettingsPanel::Cancel()
{
    get_gameObject()->SetActive(false);
    WheelResources::PlayClickSound();
}

void WheelSettingsPanel::Confirm()
{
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
