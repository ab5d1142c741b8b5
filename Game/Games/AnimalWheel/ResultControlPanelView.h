#pragma once
// The scene's result control panel: it sends the server a result setting (one result, one
// animal, one colour or a list of results; SubId 63, 15 bytes), whom it applies to (the table or
// one seated player; SubId 68), two stock values (SubId 67), and its opening and closing (SubId
// 69); it shows the twelve per-result stock values the server reports, the game data's values
// 0..11 in the labels 9, 10, 11, 6, 7, 8, 3, 4, 5, 0, 1, 2. Typed stock values that do not parse
// show the hall's tip and put the last valid value back. It installs itself when it starts.
// Main thread.
#include <array>
#include <cstdint>

#include "Game/Games/AnimalWheel/ResultList.h"
#include "Game/Games/AnimalWheel/WheelViews.h"
#include "Host/ScriptRuntime/ClassLib/List.h"
#include "UI/Controls/Button.h"
#include "UI/Controls/Dropdown.h"
#include "UI/Controls/InputField.h"
#include "UI/Controls/Toggle.h"
#include "UI/Graphics/Text.h"

namespace AnimalWheel::Scene
{
class ResultControlPanel final : public KolviEngine::UserBehaviour, public AnimalWheel::ResultControlPanel
{
    KV_CLASS(ResultControlPanel, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kTargetPath = "Target";
    static constexpr const char* kValue1Path = "Value1";
    static constexpr const char* kValue2Path = "Value2";
    static constexpr const char* kStockPath = "Stock";
    static constexpr const char* kModesPath = "Modes";
    static constexpr const char* kModeNames[4] = {"Mode1", "Mode2", "Mode3", "Mode5"};
    static constexpr uint8_t kModes[4] = {1, 2, 3, 5};
    static constexpr const char* kSubmitPath = "Submit";
    static constexpr const char* kClosePath = "CloseButton";
    static constexpr const char* kOptionsPath = "Options";
    // The fixed options, giving targets 2, 1 and 0; the first is the dropdown's first option.
    static constexpr const char* kTargetTexts[3] = {"All players", "Real players", "Robots"};
    static constexpr uint8_t kOnePlayer = 3;
    static constexpr const char* kBadNumberTip = "Please type a whole number";
    static constexpr float kTipSeconds = 3.0f;
    static constexpr float kScaleSeconds = 0.5f;
    static constexpr int32_t kStockLabelOfValue[12] = {9, 10, 11, 6, 7, 8, 3, 4, 5, 0, 1, 2};

    void Start();
    void OnDestroy();
    void Bind();
    void Open() override;
    void Close();
    void StopRefresh();
    void Hide();
    void DisableSubmit();
    void SelectMode(int32_t tab);
    void OnToggleChanged(bool isOn, AnimalListedToggle* item);
    void OnListToggleChanged(bool isOn, AnimalListedToggle* item);
    void Submit();
    void OnValue1Edited(sr::String* text);
    void OnValue2Edited(sr::String* text);
    void SendStock();
    void OnTargetChanged(int32_t index);
    void RefreshPlayers();
    bool UpdatePlayerNames();
    void RebuildTargetOptions();
    void ShowValues() override;
    void ShowStock() override;
    void RefreshAll();

    sr::Ref<KolviEngine::UI::Dropdown> targetDropdown;
    sr::Ref<KolviEngine::UI::InputField> valueInput1;
    sr::Ref<KolviEngine::UI::InputField> valueInput2;
    sr::Ref<sr::List<sr::Ref<KolviEngine::UI::Text>>> stockLabels = sr::New<sr::List<sr::Ref<KolviEngine::UI::Text>>>();
    sr::Ref<sr::List<sr::Ref<KolviEngine::GameObject>>> modePanels = sr::New<sr::List<sr::Ref<KolviEngine::GameObject>>>();
    sr::Ref<KolviEngine::UI::Button> submitButton;
    sr::Ref<sr::List<sr::Ref<KolviEngine::UI::Toggle>>> optionToggles = sr::New<sr::List<sr::Ref<KolviEngine::UI::Toggle>>>();
    sr::Ref<sr::List<sr::Ref<sr::String>>> playerNames = sr::New<sr::List<sr::Ref<sr::String>>>();
    uint8_t mode = 1;
    int32_t selectedResult = -1;
    uint8_t selectedAnimal = 0;
    uint8_t selectedColor = 0;
    std::array<uint8_t, 12> resultList = EmptyList();
    uint8_t optionIndex = 255;
    int64_t stockValue1 = 0;
    int32_t stockValue2 = 0;
    uint8_t target = 0;
    uint8_t targetChair = 0;

private:
    static std::array<uint8_t, 12> EmptyList();
    // The lines of a mode's panel (its toggles' result lines).
    sr::Ref<sr::List<sr::Ref<AnimalListedToggle>>> LinesOf(int32_t tab);
    void ResetChoice(int32_t tab);
    void ReadChoice();
    void SendPanel(uint8_t open);
    static void ShowTip();
};
} // namespace AnimalWheel::Scene
