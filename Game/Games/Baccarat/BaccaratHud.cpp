#include "Game/Games/Baccarat/BaccaratHud.h"

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Sound/GameSoundManager.h"
#include "Game/Games/Baccarat/BaccaratSpawner.h"
#include "Game/Games/Baccarat/BaccaratViewUtil.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "ScriptAPI/Application.h"
#include "ScriptAPI/Rendering/Settings.h"

namespace Baccarat
{
namespace
{
// The first level of the name, -1 for none.
int32_t QualityLevelNamed(const std::string& name)
{
    const sr::Ref<sr::Array<sr::Ref<sr::String>>> names = KolviEngine::QualitySettings::get_names();
    if (!names)
        return -1;
    const sr::Ref<sr::String> wanted = sr::String::FromUtf8(name);
    for (int32_t level = 0; level < int32_t(names->Length()); ++level)
        if ((*names)[level] && (*names)[level]->Equals(wanted.Get()))
            return level;
    return -1;
}

// Selects the level of the name, applying expensive changes; false when none has the name.
bool SelectQualityNamed(const std::string& name)
{
    const int32_t level = QualityLevelNamed(name);
    if (level < 0)
        return false;
    KolviEngine::QualitySettings::SetQualityLevel(level, true);
    return true;
}
} // namespace

KV_REFLECT(BaccaratHud, "Kolvi.Game.Baccarat", "BaccaratHud", GameCore::kGameAssembly)
{
    KV_F(Notice);
    KV_F(BetButton);
    KV_M(Awake);
    KV_M(OnDestroy);
}

void BaccaratHud::Awake()
{
    s_Current = this;
    Notice = FindChildObjectLogged(get_transform().Get(), kNoticeName, "BaccaratHud");
    BetButton = FindChildComponentLogged<KolviEngine::UI::Button>(get_transform().Get(), kBetButtonName, "BaccaratHud");
}

void BaccaratHud::SetBetButton(bool visible, bool interactable)
{
    if (!BetButton)
        return;
    BetButton->get_gameObject()->SetActive(visible);
    BetButton->set_interactable(interactable);
}

void BaccaratHud::ShowNotice(const std::string& text)
{
    if (!Notice)
        return;
    Replay(Notice.Get());
    if (text.empty())
        return;
    if (const sr::Ref<KolviEngine::UI::Text> wording = Notice->GetComponent<KolviEngine::UI::Text>())
        wording->set_text(sr::Autorelease(sr::String::FromUtf8(text)));
}

void BaccaratHud::OnDestroy()
{
    if (s_Current == this)
        s_Current = nullptr;
}

void BaccaratHud::SetQualityByName(const std::string& name, bool antiAliasing)
{
    if (!SelectQualityNamed(name))
        return;
    if (antiAliasing && KolviEngine::Application::get_platform() == kIPhonePlatform)
        KolviEngine::QualitySettings::set_antiAliasing(kTableAntiAliasing);
}

void BaccaratHud::EnterTableSettings()
{
    SetQualityByName(kTableQuality, true);
    const sr::Ref<KolviEngine::AudioClip> music = BaccaratSpawner::get_Instance().LoadClip(kTableMusic);
    if (const sr::Ref<GameCore::GameSoundManager> sounds = GamePlatform::BehaviourSingleton<GameCore::GameSoundManager>::get_Instance())
        sounds->PlayMusic(music.Get());
}

void BaccaratHud::LeaveTable() { SetQualityByName(kHallQuality, false); }

KV_REFLECT(BaccaratQualitySetter, "Kolvi.Game.Baccarat", "BaccaratQualitySetter", GameCore::kGameAssembly)
{
    KV_M(Start);
    KV_M(ApplyQuality);
}

void BaccaratQualitySetter::Start() { Invoke(sr::Autorelease(sr::String::FromUtf8(kApplyMethod)), kDelaySeconds); }

void BaccaratQualitySetter::ApplyQuality()
{
    SelectQualityNamed(kLevelName);
    KolviEngine::QualitySettings::set_antiAliasing(kAntiAliasing);
}
} // namespace Baccarat
