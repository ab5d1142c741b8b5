#pragma once
// The table's menu (settings, two spare buttons, leave), the settings panel (effect and music
// volumes, three music options) and the background of the chosen music option, which also plays
// its music. They talk through the table's notices only and send nothing to the server.
#include <array>
#include <string>

#include "Game/Games/Landlord/TablePanels.h"
#include "UI/Controls/Toggle.h"

namespace Landlord
{
class TableMenuPanel final : public PanelBase
{
    KV_CLASS(TableMenuPanel, PanelBase)
public:
    static constexpr const char* kPanelName = "SideMenuPanel";
    // In child order: settings, two without an action yet, leave.
    static constexpr std::array<const char*, 4> kButtons = {"SettingsButton", "RuleButton", "RecordButton", "LeaveButton"};

    std::string GetPanelName() override { return kPanelName; }
    void GetNotificationNames() override {}
    void OnNotification(std::string_view, sr::Object*) override {}

    void Awake() { BindButtons(); }
    // The buttons' clicks; the table's owner gets no settings button.
    void BindButtons();
    void OpenSettings();
    void OpenConfirm();
    void DoNothing() {}
};

class SettingsPanel final : public PanelBase
{
    KV_CLASS(SettingsPanel, PanelBase)
public:
    static constexpr const char* kPanelName = "SettingsPanel";
    static constexpr const char* kShowSettings = "ShowSettings";
    static constexpr const char* kMusicSwitched = "MusicSwitched";
    static constexpr const char* kMusicOptionChanged = "MusicOptionChanged";
    static constexpr std::array<const char*, 3> kOptionToggles = {"Option0", "Option1", "Option2"};
    static constexpr const char* kClose = "CloseButton";
    // The prefab's volume controls, whose value changes call the two volume operations.
    static constexpr const char* kEffectSlider = "EffectVolume";
    static constexpr const char* kMusicSlider = "MusicVolume";

    // By option; a missing toggle keeps its place as null.
    sr::Ref<sr::List<sr::Ref<KolviEngine::UI::Toggle>>> OptionToggles = sr::New<sr::List<sr::Ref<KolviEngine::UI::Toggle>>>();
    sr::Ref<KolviEngine::GameObject> CloseButton;
    // Whether the music counts as on for this panel's life, whatever volume is stored.
    bool MusicOn = true;

    std::string GetPanelName() override { return kPanelName; }
    void GetNotificationNames() override { NameList.emplace_back(kShowSettings); }
    void OnNotification(std::string_view name, sr::Object* argument) override;

    void Awake() { BindControls(); }
    void BindControls();
    void SetEffectVolume(float value);
    // Posts `MusicSwitched` only when the volume crosses zero.
    void SetMusicVolume(float value);
    void OnOptionToggled(bool isOn);
    void Show();
    void Hide();
};

class MusicBackgroundPanel final : public PanelBase
{
    KV_CLASS(MusicBackgroundPanel, PanelBase)
public:
    static constexpr const char* kPanelName = "MusicBackgroundPanel";
    static constexpr const char* kBackgroundPrefix = "Background";
    static constexpr const char* kMusicPrefix = "Landlord/Sounds/music_";
    static constexpr int32_t kOptions = 3;

    // By option; a missing child keeps its place as null.
    sr::Ref<sr::List<sr::Ref<KolviEngine::GameObject>>> Backgrounds = sr::New<sr::List<sr::Ref<KolviEngine::GameObject>>>();

    std::string GetPanelName() override { return kPanelName; }
    void GetNotificationNames() override;
    void OnNotification(std::string_view name, sr::Object* argument) override;

    static std::string MusicClip(int32_t option) { return kMusicPrefix + std::to_string(option); }
    void Awake() { BindBackgrounds(); }
    void BindBackgrounds();
    void ShowOnly(int32_t option);
    void HideAll();
};
} // namespace Landlord
