/*
 * Runs the table menu, the settings panel and the music background, which talk through notices
 * instead of holding each other. A menu tap posts a request to show the settings or the leave
 * confirmation. The settings panel writes the chosen option to the shared CardLogic and posts a
 * change; the background panel then reads the option from there, so the write must come before the
 * post.
 */
#include "Game/Games/Landlord/SettingsPanel.h"

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/ViewUtil.h"
#include "Game/Core/Sound/GameSoundManager.h"
#include "Game/Games/Landlord/AutoPlayPanel.h"
#include "Game/Games/Landlord/CardLogic.h"
#include "Game/Games/Landlord/GameController.h"
#include "Game/Games/Landlord/NotifyCenter.h"
#include "Game/Games/Landlord/TableAssetLoader.h"
#include "Game/Games/Landlord/TableNotices.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"

namespace Landlord
{
namespace SettingsMarks
{
constexpr const char* kMenuOwner = "Table menu";
constexpr const char* kSettingsOwner = "Settings panel";
constexpr const char* kBackgroundOwner = "Music background";
} // namespace SettingsMarks

KV_REFLECT(TableMenuPanel, "Kolvi.Game.Landlord", "TableMenuPanel", GameCore::kGameAssembly)
{
    KV_M(Awake);
    KV_M(OpenSettings);
    KV_M(OpenConfirm);
}

KV_REFLECT(SettingsPanel, "Kolvi.Game.Landlord", "SettingsPanel", GameCore::kGameAssembly)
{
    KV_F(OptionToggles);
    KV_F(CloseButton);
    KV_F(MusicOn);
    KV_M(Awake);
    KV_M(SetEffectVolume);
    KV_M(SetMusicVolume);
    KV_M(OnOptionToggled);
    KV_M(Show);
    KV_M(Hide);
}

KV_REFLECT(MusicBackgroundPanel, "Kolvi.Game.Landlord", "MusicBackgroundPanel", GameCore::kGameAssembly)
{
    KV_F(Backgrounds);
    KV_M(Awake);
}

void TableMenuPanel::BindButtons()
{
    KolviEngine::Transform* root = get_transform().Get();
    std::array<sr::Ref<KolviEngine::GameObject>, kButtons.size()> buttons;
    // The index ties each button to its action below, so the order of kButtons matters: 0 opens
    // the settings, 3 the leave confirmation, and 1 and 2 do nothing when tapped.
    for (size_t i = 0; i < kButtons.size(); ++i)
        buttons[i] = GameCore::FindChildObjectLogged(root, kButtons[i], SettingsMarks::kMenuOwner);
    GameCore::BindClick<&TableMenuPanel::OpenSettings>(buttons[0].Get(), this, SettingsMarks::kMenuOwner);
    GameCore::BindClick<&TableMenuPanel::DoNothing>(buttons[1].Get(), this, SettingsMarks::kMenuOwner);
    GameCore::BindClick<&TableMenuPanel::DoNothing>(buttons[2].Get(), this, SettingsMarks::kMenuOwner);
    GameCore::BindClick<&TableMenuPanel::OpenConfirm>(buttons[3].Get(), this, SettingsMarks::kMenuOwner);
    // Checked once, at binding: the owner gets no settings button.
    if (buttons[0] && GameController::Instance()->IsOwner())
        buttons[0]->SetActive(false);
}

void TableMenuPanel::OpenSettings() { NotifyCenter::Post(SettingsPanel::kShowSettings); }

void TableMenuPanel::OpenConfirm() { NotifyCenter::Post(LeaveConfirmPanel::kShowConfirm); }

void SettingsPanel::BindControls()
{
    KolviEngine::Transform* root = get_transform().Get();
    // Cleared first, so that a second binding does not leave the old entries in front and shift
    // the option numbers.
    OptionToggles->Clear();
    for (const char* name : kOptionToggles)
    {
        const sr::Ref<KolviEngine::UI::Toggle> toggle = GameCore::FindChildComponentLogged<KolviEngine::UI::Toggle>(root, name, SettingsMarks::kSettingsOwner);
        if (toggle)
            toggle->m_OnValueChanged->AddListener(KolviEngine::EngineAction<bool>::Bind<&SettingsPanel::OnOptionToggled>(this));
        // A missing toggle is added as null on purpose: the position in this list is the option
        // number, and skipping one would renumber those after it.
        OptionToggles->Add(toggle);
    }
    CloseButton = GameCore::FindChildObjectLogged(root, kClose, SettingsMarks::kSettingsOwner);
    GameCore::BindClick<&SettingsPanel::Hide>(CloseButton.Get(), this, SettingsMarks::kSettingsOwner);
}

void SettingsPanel::OnNotification(std::string_view name, sr::Object*)
{
    if (name == kShowSettings)
        Show();
}

void SettingsPanel::SetEffectVolume(float value) { GameCore::GameSoundManager::SetInstanceEffectVolume(value); }

// Passes each value on, but posts a switch only when the volume crosses zero. With MusicOn set,
// 0.5 to 0.3 posts nothing, 0.3 to 0 posts false, another 0 posts nothing and 0.2 posts true.
void SettingsPanel::SetMusicVolume(float value)
{
    GameCore::GameSoundManager::SetInstanceMusicVolume(value);
    if (value <= 0 && MusicOn)
    {
        MusicOn = false;
        NotifyCenter::Post(kMusicSwitched, BoxArgument(false).Get());
    }
    else if (value > 0 && !MusicOn)
    {
        MusicOn = true;
        NotifyCenter::Post(kMusicSwitched, BoxArgument(true).Get());
    }
}

void SettingsPanel::OnOptionToggled(bool isOn)
{
    // A toggle going off carries no choice, so it is ignored.
    if (!isOn)
        return;
    // The callback does not tell which toggle changed, so the first one that is on gives the
    // option.
    for (int32_t i = 0; i < OptionToggles->Count(); ++i)
    {
        const sr::Ref<KolviEngine::UI::Toggle>& toggle = (*OptionToggles)[i];
        if (toggle && toggle->get_isOn())
        {
            CardLogic::get_Instance().MusicOption = uint8_t(i);
            NotifyCenter::Post(kMusicOptionChanged);
            return;
        }
    }
}

void SettingsPanel::Show() { get_gameObject()->SetActive(true); }

void SettingsPanel::Hide() { get_gameObject()->SetActive(false); }

// OnNotification singles out kMusicSwitched; another name added here would restart the music.
void MusicBackgroundPanel::GetNotificationNames()
{
    NameList.emplace_back(Notice::TableStarted);
    NameList.emplace_back(SettingsPanel::kMusicOptionChanged);
    NameList.emplace_back(SettingsPanel::kMusicSwitched);
}

void MusicBackgroundPanel::BindBackgrounds()
{
    Backgrounds->Clear();
    // A missing background keeps its place as null, so that the index still equals the option.
    for (int32_t i = 0; i < kOptions; ++i)
        Backgrounds->Add(GameCore::FindChildObjectLogged(get_transform().Get(), kBackgroundPrefix + std::to_string(i), SettingsMarks::kBackgroundOwner));
}

void MusicBackgroundPanel::OnNotification(std::string_view name, sr::Object* argument)
{
    const int32_t option = CardLogic::get_Instance().MusicOption;
    if (name == SettingsPanel::kMusicSwitched)
    {
        // A missing or unreadable payload counts as off. This path changes the background and does
        // not touch the clip.
        if (UnboxArgument<bool>(argument).value_or(false))
            ShowOnly(option);
        else
            HideAll();
        return;
    }
    // The table's start or a new option: its background and its music from the start.
    ShowOnly(option);
    const sr::Ref<KolviEngine::AudioClip> clip = TableAssetLoader::get_Instance().LoadAudioClip(MusicClip(option));
    if (const sr::Ref<GameCore::GameSoundManager> sounds = GamePlatform::BehaviourSingleton<GameCore::GameSoundManager>::get_Instance())
        sounds->PlayMusic(clip.Get());
}

// Hides the others first, so an option outside the list, or one whose background is missing,
// leaves none visible.
void MusicBackgroundPanel::ShowOnly(int32_t option)
{
    HideAll();
    if (option >= 0 && option < Backgrounds->Count() && (*Backgrounds)[option])
        (*Backgrounds)[option]->SetActive(true);
}

void MusicBackgroundPanel::HideAll()
{
    for (int32_t i = 0; i < Backgrounds->Count(); ++i)
        if ((*Backgrounds)[i])
            (*Backgrounds)[i]->SetActive(false);
}
} // namespace Landlord
