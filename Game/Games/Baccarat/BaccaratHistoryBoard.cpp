/*
 * Shows the recent results in two text columns and three area limits above the running round.
 * Scenes and the round end redraw the history; round scenes, placed bets and the bet start fill
 * the limits, while Scene23 and the round end blank them. Awake must have filled the columns
 * before any of this shows, and OnDestroy removes the same listeners that Awake added.
 */
#include "Game/Games/Baccarat/BaccaratHistoryBoard.h"

#include <cstring>
#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Games/Baccarat/BaccaratEvents.h"
#include "Game/Games/Baccarat/BaccaratViewUtil.h"

namespace Baccarat
{
namespace
{
constexpr const char* kHistoryOwner = "BaccaratHistoryBoard";

// Row names count from 1 and list indexes from 0, so row 0 is the child ending in 1. A result is
// added for each row, found or not, which keeps index and row equal.
void BindColumn(KolviEngine::Transform* board, const char* column, sr::List<sr::Ref<KolviEngine::UI::Text>>& texts)
{
    for (int32_t row = 0; row < BaccaratHistoryBoard::kRowCount; ++row)
        texts.Add(FindChildComponentLogged<KolviEngine::UI::Text>(
            board, std::string(column) + "/" + BaccaratHistoryBoard::kRowPrefix + std::to_string(row + 1), kHistoryOwner));
}

// A row beyond the bound texts is skipped.
void ShowRow(sr::List<sr::Ref<KolviEngine::UI::Text>>& column, int32_t row, const std::string& wording)
{
    if (row < column.Count())
        ShowText(column[row].Get(), wording);
}
} // namespace

KV_REFLECT(BaccaratHistoryBoard, "Kolvi.Game.Baccarat", "BaccaratHistoryBoard", GameCore::kGameAssembly)
{
    KV_F(LimitTextA);
    KV_F(LimitTextB);
    KV_F(LimitTextC);
    KV_F(ColumnA);
    KV_F(ColumnB);
    KV_F(PanelAnimator);
    KV_M(Awake);
    KV_M(OnDestroy);
    KV_M(PlayAnimation);
    KV_M(OnScene23);
    KV_M(OnRoundScene);
    KV_M(OnBetPlaced);
    KV_M(OnBetStart);
    KV_M(OnRoundEnd);
}

// Searches from the end, so unused entries behind the newest result are passed over. With results
// in entries 0 to 4 it returns 4.
int32_t BaccaratHistoryBoard::LastValidIndex(const BaccaratHistoryEntry (&history)[kHistoryLength])
{
    for (int32_t index = int32_t(kHistoryLength) - 1; index >= 0; --index)
        if (IsResultOutcome(history[index].Outcome))
            return index;
    // An empty history also gives 0, so the caller cannot tell it from a history with one result.
    return 0;
}

template<class Visit>
void BaccaratHistoryBoard::ForEachListener(Visit visit)
{
    using GameCore::EventCallback;
    visit(BaccaratEvent::Scene23, EventCallback::Bind<&BaccaratHistoryBoard::OnScene23>(this));
    // The three round scenes share one handler, which leaves it to the event accessors to find the
    // class.
    for (const BaccaratEvent scene : {BaccaratEvent::Scene20, BaccaratEvent::Scene21, BaccaratEvent::Scene22})
        visit(scene, EventCallback::Bind<&BaccaratHistoryBoard::OnRoundScene>(this));
    visit(BaccaratEvent::BetPlaced, EventCallback::Bind<&BaccaratHistoryBoard::OnBetPlaced>(this));
    visit(BaccaratEvent::BetStart, EventCallback::Bind<&BaccaratHistoryBoard::OnBetStart>(this));
    visit(BaccaratEvent::RoundEnd, EventCallback::Bind<&BaccaratHistoryBoard::OnRoundEnd>(this));
}

void BaccaratHistoryBoard::Awake()
{
    KolviEngine::Transform* board = get_transform().Get();
    LimitTextA = FindChildComponentLogged<KolviEngine::UI::Text>(board, "LimitA", kHistoryOwner);
    LimitTextB = FindChildComponentLogged<KolviEngine::UI::Text>(board, "LimitB", kHistoryOwner);
    LimitTextC = FindChildComponentLogged<KolviEngine::UI::Text>(board, "LimitC", kHistoryOwner);
    BindColumn(board, "ColumnA", *ColumnA);
    BindColumn(board, "ColumnB", *ColumnB);
    s_Current = this;
    // Added once the texts are bound, so an event finds them in place.
    GameCore::AddSceneListeners([this](auto visit) { ForEachListener(visit); });
}

void BaccaratHistoryBoard::OnDestroy()
{
    GameCore::RemoveSceneListeners([this](auto visit) { ForEachListener(visit); });
    if (s_Current == this)
        s_Current = nullptr;
}

// Fills from the bottom row upward, newest result first: with 4 as the last valid entry, the
// bottom row shows 4 and the one above it 3. Rows that are not reached keep their text.
void BaccaratHistoryBoard::ShowHistory(const BaccaratHistoryEntry (&history)[kHistoryLength])
{
    int32_t entry = LastValidIndex(history);
    for (int32_t row = kRowCount - 1; row >= 0 && entry >= 0; --row, --entry)
    {
        const BaccaratHistoryEntry& shown = history[entry];
        // The first value alone decides; when it marks an empty entry, both columns are blanked.
        const bool empty = shown.FirstValue == kNoChairEntry;
        ShowRow(*ColumnA, row, empty ? std::string() : std::to_string(shown.FirstValue));
        ShowRow(*ColumnB, row, empty ? std::string() : std::to_string(shown.SecondValue));
        if (entry <= 1)
            break;
    }
}

// kNoLimit shows as an empty text, while any other value, zero included, is written as a number.
// The raw values are kept in m_ShownLimits.
void BaccaratHistoryBoard::ShowLimits(int64_t a, int64_t b, int64_t c)
{
    const int64_t values[3] = {a, b, c};
    KolviEngine::UI::Text* texts[3] = {LimitTextA.Get(), LimitTextB.Get(), LimitTextC.Get()};
    for (int32_t i = 0; i < 3; ++i)
    {
        m_ShownLimits[i] = values[i];
        ShowText(texts[i], values[i] == kNoLimit ? std::string() : std::to_string(values[i]));
    }
}

void BaccaratHistoryBoard::PlayAnimation()
{
    // Awake does not look the animator up, so it may be unset; then nothing plays.
    if (PanelAnimator.Get())
        PanelAnimator->Play(sr::Autorelease(sr::String::FromUtf8(kAnimationState)));
}

// The limits come from a packed record and may be misaligned for int64_t, so they are copied out
// before being indexed. The pointer must cover kAreaCount values, of which kLimitAreas picks the
// three shown.
void BaccaratHistoryBoard::ShowAreaLimits(const int64_t* limits)
{
    int64_t aligned[kAreaCount];
    std::memcpy(aligned, limits, sizeof(aligned));
    ShowLimits(aligned[kLimitAreas[0]], aligned[kLimitAreas[1]], aligned[kLimitAreas[2]]);
}

void BaccaratHistoryBoard::OnScene23(sr::Ref<GameCore::GameEvent> event)
{
    ShowHistory(GameCore::ExpectEvent<BaccaratScene23Event>(event).Value.Header.History);
    // This scene carries no bets, so there are no limits to show.
    ShowLimits(kNoLimit, kNoLimit, kNoLimit);
}

void BaccaratHistoryBoard::OnRoundScene(sr::Ref<GameCore::GameEvent> event)
{
    ShowHistory(SceneHeaderOf(event).History);
    ShowAreaLimits(SceneBetsOf(event).AreaLimits);
}

void BaccaratHistoryBoard::OnBetPlaced(sr::Ref<GameCore::GameEvent> event)
{
    // The record brings the limits as they stand after the bet, so the texts are replaced, not
    // reduced by an amount.
    ShowAreaLimits(GameCore::ExpectEvent<BaccaratBetPlacedEvent>(event).Value.AreaLimits);
}

void BaccaratHistoryBoard::OnBetStart(sr::Ref<GameCore::GameEvent> event)
{
    ShowAreaLimits(GameCore::ExpectEvent<BaccaratBetStartEvent>(event).Value.AreaLimits);
}

void BaccaratHistoryBoard::OnRoundEnd(sr::Ref<GameCore::GameEvent> event)
{
    ShowHistory(GameCore::ExpectEvent<BaccaratRoundEndEvent>(event).Value.History);
    // Blank from here until a bet start, a placed bet or a round scene brings limits again.
    ShowLimits(kNoLimit, kNoLimit, kNoLimit);
}
} // namespace Baccarat
