#pragma once
// The wheel table's canvas panels: the scene's `WheelBetPanel` (the chip selector, cancel and
// repeat, the countdown and round texts, the fifteen area buttons that register with it, the win
// flag), `WheelInfoPanel` (name, gold, shown gold, bet total and a value) and `WheelNoticeBoard`
// (three notices). Each keeps its live instance while it lives; the bet panel is the round
// phases' panel. Texts are plain decimal numbers; the sounds go through the wheel's resources
// ("bet", "refuse", "countdown"). Main thread.
#include <cstdint>

#include "Game/Games/AnimalWheel/WheelViews.h"
#include "Host/ScriptRuntime/ClassLib/List.h"
#include "ScriptAPI/ScriptTypes.h"
#include "UI/Controls/Button.h"
#include "UI/Graphics/Image.h"
#include "UI/Graphics/Text.h"

namespace AnimalWheel::Scene
{
class WheelBetButton;

class WheelBetPanel final : public KolviEngine::UserBehaviour, public AnimalWheel::WheelBetPanel
{
    KV_CLASS(WheelBetPanel, KolviEngine::UserBehaviour)
public:
    // The settlement's panel, shown from the settlement's start to its end only.
    static constexpr const char* kPanelName = "Panel";
    // The betting controls, never hidden by the phases: the fifteen areas and the chip's buttons.
    static constexpr const char* kAreasName = "Areas";
    static constexpr const char* kCountdownName = "CountdownText";
    static constexpr const char* kRoundName = "RoundText";
    static constexpr const char* kMarkerName = "Marker";
    static constexpr const char* kOptionalButtonName = "OptionalButton";
    static constexpr const char* kExitButtonName = "ExitButton";
    // The chip selector's button, under the areas' object: a tap takes the next chip.
    static constexpr const char* kChipButtonName = "Chip";
    // Beside it, the buttons a tap on which cancels the round's bets or puts a chip on every area.
    static constexpr const char* kCancelButtonName = "CancelButton";
    static constexpr const char* kAllButtonName = "AllButton";
    // The openers of the table's small panels, and the panels they open (children of the panel).
    static constexpr const char* kSettingsButtonName = "Openers/SettingsButton";
    static constexpr const char* kExchangeButtonName = "Openers/ExchangeButton";
    static constexpr const char* kBetListButtonName = "Openers/BetListButton";
    static constexpr const char* kControlButtonName = "Openers/ControlButton";
    static constexpr const char* kSettingsPanelName = "SettingsPanel";
    static constexpr const char* kExchangePanelName = "ExchangePanel";
    static constexpr const char* kBetListPanelName = "BetListPanel";
    static constexpr const char* kBetSound = "bet";
    static constexpr const char* kRefuseSound = "refuse";
    static constexpr const char* kTickSound = "countdown";
    static constexpr int32_t kTickFrom = 5;

    // The scene's bet panel, when the phases' panel is one.
    static WheelBetPanel* Current() { return dynamic_cast<WheelBetPanel*>(Instance()); }

    // Installs itself and binds its children by name; each button's clicks are its one action:
    // exit the leave prompt, chip the next chip, the optional button the repeat, cancel and all
    // their changes of the bets, the openers their panels.
    void Awake();
    // The settings panel shows, at the sound manager's volumes.
    void OpenSettings();
    // The exchange panel shows, its amount where it was left.
    void OpenExchange();
    // The list of the player's stakes slides in.
    void ShowBetList();
    // The result control panel grows open.
    void OpenControl();
    // The leave action: the hall's own prompt to go back to the lobby.
    void HallExitPrompt();
    void OnDestroy();

    // The next of the five chips (after the last, the first).
    void NextChip();
    void AddButton(WheelBetButton* button);
    // A button going away leaves the list, so no refresh reaches it.
    void RemoveButton(WheelBetButton* button);
    void RefreshAreaBets();

    void SetCountdown(int32_t seconds) override;
    void RefreshAreas() override;
    void RefreshAreasWithSound() override;
    void RefreshAreaTotals() override;
    void SetOptionalButton(bool shown) override;
    void RepeatBets() override;
    void BetAllAreas() override;
    void CancelBets() override;
    void SetRoundText(int32_t number) override;
    void SetMarker(bool shown) override;
    void SetWinFlag(bool set) override { winFlag = set; }
    bool IsWinFlagSet() override { return winFlag; }
    void ShowPanel() override;
    void HidePanel() override;
    void ResetForRound() override;

    bool winFlag = false;
    sr::Ref<KolviEngine::GameObject> panelObject;
    sr::Ref<sr::List<sr::Ref<WheelBetButton>>> areaButtons = sr::New<sr::List<sr::Ref<WheelBetButton>>>();
    int32_t selectedChip = 100;
    sr::Ref<KolviEngine::UI::Text> countdownText;
    sr::Ref<KolviEngine::UI::Text> roundText;
    sr::Ref<KolviEngine::GameObject> markerObject;
    sr::Ref<KolviEngine::GameObject> optionalButton;
    sr::Ref<KolviEngine::UI::Text> chipText;
    sr::Ref<KolviEngine::UI::Image> chipImage;
    sr::Ref<sr::List<sr::Ref<KolviEngine::Sprite>>> chipSprites = sr::New<sr::List<sr::Ref<KolviEngine::Sprite>>>();
    int32_t chipIndex = 0;

    sr::Ref<KolviEngine::GameObject> settingsPanel;
    sr::Ref<KolviEngine::GameObject> exchangePanel;

private:
    void BindOpeners();
    // Cancel or repeat while betting is open, with the bet sound; else only the refusal sound.
    template<class Change>
    void ChangeBets(Change change);
};

class WheelInfoPanel final : public KolviEngine::UserBehaviour
{
    KV_CLASS(WheelInfoPanel, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kNamePath = "Name";
    static constexpr const char* kGoldPath = "Gold";
    static constexpr const char* kShownGoldPath = "ShownGold";
    static constexpr const char* kTotalBetPath = "TotalBet";
    static constexpr const char* kValuePath = "Value";

    static WheelInfoPanel* Instance() { return s_Instance; }
    // Installs itself and binds the five labels by child path.
    void Awake();
    void OnDestroy();
    // Refreshes both golds once the bet book raised the panel's flag.
    void Update();

    void ShowPlayerName();
    void RefreshGold();
    void RefreshShownGold();
    void RefreshTotalBet();
    void SetValue(int64_t value);
    void ResetAll();

    sr::Ref<KolviEngine::UI::Text> nameText;
    sr::Ref<KolviEngine::UI::Text> goldText;
    sr::Ref<KolviEngine::UI::Text> shownGoldText;
    sr::Ref<KolviEngine::UI::Text> totalBetText;
    sr::Ref<KolviEngine::UI::Text> valueText;

private:
    static inline WheelInfoPanel* s_Instance = nullptr;
};

class WheelNoticeBoard final : public KolviEngine::UserBehaviour
{
    KV_CLASS(WheelNoticeBoard, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kFirstName = "FirstNotice";
    static constexpr const char* kSecondName = "SecondNotice";
    static constexpr const char* kThirdName = "ThirdNotice";

    static WheelNoticeBoard* Instance() { return s_Instance; }
    // Installs itself, binds the three notices, hides the second and shows the first.
    void Awake();
    void OnDestroy();
    void ShowFirst() { Show(firstNotice.Get()); }
    void ShowSecond() { Show(secondNotice.Get()); }
    void ShowThird() { Show(thirdNotice.Get()); }
    void HideThird();

    sr::Ref<KolviEngine::GameObject> firstNotice;
    sr::Ref<KolviEngine::GameObject> secondNotice;
    sr::Ref<KolviEngine::GameObject> thirdNotice;

private:
    void Show(KolviEngine::GameObject* notice);
    static inline WheelNoticeBoard* s_Instance = nullptr;
};

// A label showing a number; nothing without the label.
void ShowNumber(KolviEngine::UI::Text* label, int64_t value);
// The named child's object under the transform (by path); null when missing.
sr::Ref<KolviEngine::GameObject> FindChildObject(KolviEngine::Transform* parent, const char* path);
} // namespace AnimalWheel::Scene
