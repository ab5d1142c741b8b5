#pragma once
// The table's 2D interface root: each panel is made from its prefab of the game's bundle the first
// time someone asks for it, put under the canvas and laid out there, and kept for the table's life.
// Main thread.
#include "Game/Games/Roulette/SeatPanel.h"
#include "Game/Games/Roulette/TablePanels.h"
#include "ScriptAPI/ScriptTypes.h"

namespace Roulette
{
class TableUi final : public KolviEngine::UserBehaviour
{
    KV_CLASS(TableUi, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kCanvasName = "Canvas";
    static constexpr const char* kResultPrefab = "RouletteResultPanel";
    static constexpr const char* kMessagePrefab = "RouletteMessagePanel";
    static constexpr const char* kTopPrefab = "RouletteTopPanel";
    static constexpr const char* kDesignatePrefab = "RouletteDesignatePanel";
    static constexpr const char* kChipPanelPrefab = "RouletteChipPanel";
    static constexpr const char* kBetInfoPrefab = "RouletteBetInfoPanel";
    static constexpr const char* kSeatPanelPrefab = "RouletteSeatPanel";

    static TableUi* get_Instance() { return s_Instance; }

    void Awake();
    void OnDestroy();
    // The canvas child the panels go under; a missing one is a line.
    void Start();
    // The panels a table shows from its start, the top line hidden, and an event system.
    void CreateAll();

    ResultPanel* get_ResultPanel();
    MessagePanel* get_MessagePanel();
    TopPanel* get_TopPanel();
    DesignatePanel* get_SceneWidget();
    // Each docks itself across the canvas when it wakes.
    ChipPanel* get_ChipPanel();
    BetInfoPanel* get_BetInfoPanel();
    // Docked under the bet-information bar.
    SeatPanel* get_SeatPanel();
    // Both betting bars in, or out.
    void ShowBetPanel();
    void HideBetPanel();

    sr::Ref<KolviEngine::RectTransform> canvasRoot;
    sr::Ref<ResultPanel> resultPanel;
    sr::Ref<MessagePanel> messagePanel;
    sr::Ref<TopPanel> topPanel;
    sr::Ref<DesignatePanel> sceneWidget;
    sr::Ref<ChipPanel> chipPanel;
    sr::Ref<BetInfoPanel> betInfoPanel;
    sr::Ref<SeatPanel> seatPanel;

private:
    void FindCanvas();
    // The field's panel, made under the canvas on first request and laid out there.
    template<class T>
    T* CanvasPanel(sr::Ref<T>& field, const char* prefab, void (*layout)(KolviEngine::RectTransform*));
    static inline TableUi* s_Instance = nullptr;
};
} // namespace Roulette
