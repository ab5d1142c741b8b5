#pragma once
// The reels. The spin result (decided by the server before anything moves) fills fifteen result
// cells; rolling symbols fall down the five columns, wrap from the bottom bound to the top with
// random symbols and, after their wraps, each bound to a result cell moves that cell into its
// slot. When cell 15 is in, the board shows its resting images 0.9 s later and the win display
// runs: the board marks the winning lines of the fixed line table over the cells (the amount won
// is always the server's) and animates them line by line, then all winning cells, then shows the
// banner. A spin result with a symbol outside 0 to 8 is one line and changes nothing.
// Main thread.
#include <array>
#include <cstdint>
#include <string>

#include "Game/Games/SlotMachine/SlotRecords.h"
#include "Host/ScriptRuntime/ClassLib/List.h"
#include "ScriptAPI/ScriptTypes.h"
#include "UI/Graphics/Image.h"
#include "UI/Graphics/Text.h"

namespace GameCore
{
class GameEvent;
}

namespace SlotMachine
{
template<class T>
using RefList = sr::List<sr::Ref<T>>;

constexpr int32_t kSymbolCount = 9;

// The entry at the index, null outside the list (or without one).
template<class T>
T* EntryAt(RefList<T>* list, int32_t index)
{
    return list && index >= 0 && index < list->Count() ? (*list)[index].Get() : nullptr;
}

class ReelController final : public KolviEngine::UserBehaviour
{
    KV_CLASS(ReelController, KolviEngine::UserBehaviour)
public:
    static ReelController* Instance() { return s_Instance; }

    void Awake() { s_Instance = this; }
    void OnDestroy();
    void OnEnable();
    void OnDisable();

    void ShowIdle(bool idle);
    // The spin request; the reels start only on the server's answer.
    static void SendSpin();
    void OnSpinResult(sr::Ref<GameCore::GameEvent> event);
    void StartRollers();
    // Every rolling symbol stops at its next wrap.
    void StopRollers();

    KolviEngine::Sprite* SymbolSprite(int32_t symbol) { return EntryAt(SymbolSprites.Get(), symbol); }

    sr::Ref<RefList<KolviEngine::Transform>> ReelTops = sr::New<RefList<KolviEngine::Transform>>();
    // Element 1 is the columns' bottom bound.
    sr::Ref<RefList<KolviEngine::Transform>> ReelBounds = sr::New<RefList<KolviEngine::Transform>>();
    sr::Ref<RefList<KolviEngine::Transform>> CellSlots = sr::New<RefList<KolviEngine::Transform>>();
    sr::Ref<RefList<KolviEngine::Sprite>> SymbolSprites = sr::New<RefList<KolviEngine::Sprite>>();
    sr::Ref<RefList<KolviEngine::Sprite>> BoardSprites = sr::New<RefList<KolviEngine::Sprite>>();
    bool Spinning = false;
    sr::Ref<KolviEngine::GameObject> IdleView;
    sr::Ref<KolviEngine::GameObject> SpinView;
    sr::Ref<RefList<KolviEngine::GameObject>> Rollers = sr::New<RefList<KolviEngine::GameObject>>();
    sr::Ref<RefList<KolviEngine::Transform>> ResultCells = sr::New<RefList<KolviEngine::Transform>>();
    sr::Ref<RefList<KolviEngine::UI::Image>> BoardCells = sr::New<RefList<KolviEngine::UI::Image>>();
    // The board cells' animators, by cell; a missing one plays nothing but its state is kept.
    sr::Ref<RefList<KolviEngine::Animator>> BoardAnimators = sr::New<RefList<KolviEngine::Animator>>();

private:
    template<class Visit>
    void ForEachListener(Visit visit);

    static inline ReelController* s_Instance = nullptr;
};

// One rolling symbol, moved by a fixed step every frame.
class ReelRoller final : public KolviEngine::UserBehaviour
{
    KV_CLASS(ReelRoller, KolviEngine::UserBehaviour)
public:
    void Awake();
    void Update();
    void StopAnimator();
    void Halt() { Moving = false; }

    int32_t ReelIndex = 0;
    // 1 to 15: the result cell (index + 1) it brings in when it stops; 0: none.
    int32_t TargetCell = 0;
    sr::Ref<KolviEngine::UI::Image> SymbolImage;
    sr::Ref<KolviEngine::Transform> Parking;
    bool Moving = true;
    float FallStep = 50.0f;
    int32_t Wraps = 0;
    int32_t WrapLimit = 8;
    sr::Ref<KolviEngine::Animator> RollAnimator;
    // Times it passed the bottom bound since the last start (a measure, not the machine's).
    int32_t Passes = 0;

private:
    void Wrap(ReelController& reels);
};

class ReelBoard final : public KolviEngine::UserBehaviour
{
    KV_CLASS(ReelBoard, KolviEngine::UserBehaviour)
public:
    static constexpr float kRestSeconds = 0.9f;
    static constexpr float kLineSeconds = 1.0f;
    static constexpr float kBannerDelaySeconds = 4.0f;
    static constexpr const char* kLineSuffix = "_line";
    static constexpr const char* kAllSuffix = "_all";
    static constexpr int32_t kEndMark = 100;
    using LineTable = int32_t[kLineCount][kReelCount];

    static ReelBoard* Instance() { return s_Instance; }

    void Awake() { s_Instance = this; }
    void OnDestroy();

    void ShowResultSymbols();
    // n 1 to 15: result cell n - 1 into its slot; cell 15 ends the spin 0.9 s later.
    void PlaceCell(int32_t cellNumber);
    void OnReelsStopped();
    // Marks the winning lines and their reels of the shared state's cells.
    void EvaluateLines();
    // The same over any cells and table, only adding marks.
    static void EvaluateLines(const int32_t* cells, const LineTable& table, LineTable& hits, std::array<int32_t, kLineCount>& wins);
    sr::Enumerator WinDisplay();
    void ClearHits();
    void AfterWinDisplay();
    // The state last asked of a board cell's animator, empty once a spin ended it.
    const std::string& CellState(int32_t cell) const { return cellStates.at(size_t(cell)); }

    sr::Ref<RefList<KolviEngine::UI::Image>> CellImages = sr::New<RefList<KolviEngine::UI::Image>>();

private:
    friend class ReelController;
    void PlayCell(int32_t cell, const char* suffix, bool symbolSprite);

    std::array<std::string, kCellCount> cellStates;
    static inline ReelBoard* s_Instance = nullptr;
};

// The banner of the win amount; it blinks its image once a second while shown.
class WinBanner final : public KolviEngine::UserBehaviour
{
    KV_CLASS(WinBanner, KolviEngine::UserBehaviour)
public:
    static constexpr float kHideSeconds = 15.0f;
    static constexpr float kBlinkSeconds = 1.0f;

    static WinBanner* Instance() { return s_Instance; }

    void Awake() { s_Instance = this; }
    void OnDestroy();
    void Update();
    void ShowWin();
    void Hide();
    void RefreshWin();

    sr::Ref<KolviEngine::GameObject> Root;
    sr::Ref<KolviEngine::UI::Text> WinText;
    sr::Ref<RefList<KolviEngine::Sprite>> BlinkSprites = sr::New<RefList<KolviEngine::Sprite>>();
    sr::Ref<KolviEngine::UI::Image> BlinkImage;
    float BlinkTime = 0.0f;

private:
    static inline WinBanner* s_Instance = nullptr;
};
} // namespace SlotMachine
