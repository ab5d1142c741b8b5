#pragma once
// The baccarat table's HUD: the round-end result panel (open for 7 s, then the table's cards go),
// the options and auxiliary panels, the notice line, the bet button for the own chair, and the
// quality switches the table makes on entering and leaving (the levels are the player's quality
// settings, chosen by name). Main thread.
#include <cstdint>
#include <string>

#include "Game/Games/Baccarat/BaccaratRecords.h"
#include "Host/ScriptRuntime/ClassLib/List.h"

#include "ScriptAPI/ScriptTypes.h"
#include "UI/Controls/Button.h"
#include "UI/Graphics/Text.h"

namespace GameCore
{
class GameEvent;
}

namespace Baccarat
{
// The round's result: eight amounts, a value and the last result's two figures.
class BaccaratResultPanel final : public KolviEngine::UserBehaviour
{
    KV_CLASS(BaccaratResultPanel, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kResultClip = "result";
    static constexpr float kResultVolume = 0.8f;

    // The latest history entry that holds a result, 0 when none does.
    static int32_t LastHistoryIndex(const BaccaratRoundEnd& end);
    void Show(const BaccaratRoundEnd& end);

    sr::Ref<sr::List<sr::Ref<KolviEngine::UI::Text>>> AmountTexts = sr::New<sr::List<sr::Ref<KolviEngine::UI::Text>>>();
    sr::Ref<KolviEngine::UI::Text> ValueText;
    sr::Ref<KolviEngine::UI::Text> SecondValueText;
    sr::Ref<KolviEngine::UI::Text> FirstValueText;
};

class BaccaratHud final : public KolviEngine::UserBehaviour
{
    KV_CLASS(BaccaratHud, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kTableQuality = "Table";
    static constexpr const char* kHallQuality = "Hall";
    static constexpr const char* kTableMusic = "music_table";

    static BaccaratHud* Current() { return s_Current; }
    // The HUD the start-up spawned, until it is destroyed.
    static void Install(BaccaratHud* hud) { s_Current = hud; }

    static constexpr float kResultSeconds = 7.0f;
    static constexpr const char* kCloseResultMethod = "CloseResult";

    void Awake();
    void OnDestroy();
    void OnRoundEnd(sr::Ref<GameCore::GameEvent> event);
    void OnBetButtonChair(sr::Ref<GameCore::GameEvent> event);
    // Closes the result panel, clears the table's cards and marks, and lights the chosen chip again.
    void CloseResult();
    void ShowOptions();
    void HideOptions();
    void ShowAuxPanel();
    void HideAuxPanel();
    void ToggleMenu();
    // The bet button's object shown or hidden, then pressable or not.
    void SetBetButton(bool visible, bool interactable);
    // Shows the notice anew (its appearing effect replays), with the text unless it is empty.
    void ShowNotice(const std::string& text);

    // Selects the first level of the name (exact), applying expensive changes, and with the flag
    // asks for 2 samples of anti-aliasing on the iPhone player; no level of the name changes
    // nothing.
    static void SetQualityByName(const std::string& name, bool antiAliasing);
    // The table's level and its music.
    static void EnterTableSettings();
    // The hall's level (anti-aliasing stays as it is), then the game's leave event: the hall root
    // asks whether to return to the lobby and restarts the hall, which takes the player out of the
    // table.
    static void LeaveTable();
    // The leave button's click.
    void Leave();

    static constexpr const char* kNoticeName = "Notice";
    static constexpr const char* kBetButtonName = "BetButton";
    static constexpr const char* kLeaveButtonName = "LeaveButton";
    sr::Ref<KolviEngine::UI::Button> BetButton;
    sr::Ref<KolviEngine::GameObject> OptionsPanel;
    sr::Ref<KolviEngine::GameObject> AuxPanel;
    sr::Ref<KolviEngine::GameObject> ResultView;
    sr::Ref<KolviEngine::GameObject> Notice;

private:
    template<class Visit>
    void ForEachListener(Visit visit);

    static inline BaccaratHud* s_Current = nullptr;
};

// Raises anti-aliasing a while after the scene starts, once the first frames are out.
class BaccaratQualitySetter final : public KolviEngine::UserBehaviour
{
    KV_CLASS(BaccaratQualitySetter, KolviEngine::UserBehaviour)
public:
    static constexpr float kDelaySeconds = 2.0f;
    static constexpr const char* kLevelName = "Table";
    static constexpr const char* kApplyMethod = "ApplyQuality";
    // The device takes the largest it has up to this.
    static constexpr int32_t kAntiAliasing = 8;

    void Start();
    // The level of the name when there is one, and anti-aliasing 8 in every case.
    void ApplyQuality();
};
} // namespace Baccarat
