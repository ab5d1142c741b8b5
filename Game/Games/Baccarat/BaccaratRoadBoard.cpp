/*
 * Shows a window of twelve rounds out of a private copy of the round history, with totals taken
 * over the whole copy. A scene or round-end event goes through ShowLatest, which copies the
 * history and moves ShownIndex to Newest. The page buttons then move ShownIndex within that copy
 * and redraw through ShowPage, without any new data. Both paths end in ShowColumn for each drawn
 * column and in Count for the totals. Awake has to fill the marker lists first, because columns
 * without an entry in them are skipped.
 */
#include "Game/Games/Baccarat/BaccaratRoadBoard.h"

#include <algorithm>
#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Games/Baccarat/BaccaratEvents.h"
#include "Game/Games/Baccarat/BaccaratHistoryBoard.h"
#include "Game/Games/Baccarat/BaccaratViewUtil.h"

namespace Baccarat
{
namespace
{
constexpr const char* kRoadOwner = "BaccaratRoadBoard";
// The outcomes the server sends for an empty entry.
constexpr uint8_t kNoRoundOutcome = 3;

// Adds one entry for each column in ascending order, from "RowA0/Marker" to "RowA11/Marker" for
// prefix "RowA", so that a marker's place in the list is its column number.
void BindRow(KolviEngine::Transform* board, const char* prefix, sr::List<sr::Ref<KolviEngine::GameObject>>& markers)
{
    for (int32_t column = 0; column < BaccaratRoadBoard::kColumnCount; ++column)
        markers.Add(FindChildObjectLogged(board, prefix + std::to_string(column) + "/" + BaccaratRoadBoard::kMarkerName, kRoadOwner));
}

// A column the list does not reach is skipped, which covers a board whose rows have not been bound
// yet.
void ShowMarker(sr::List<sr::Ref<KolviEngine::GameObject>>& markers, int32_t column, bool shown)
{
    if (column < markers.Count())
        SetActiveIfDifferent(markers[column].Get(), shown);
}
} // namespace

KV_REFLECT(BaccaratRoadBoard, "Kolvi.Game.Baccarat", "BaccaratRoadBoard", GameCore::kGameAssembly)
{
    KV_F(RowAMarkers);
    KV_F(RowBMarkers);
    KV_F(RowCMarkers);
    KV_F(CountTextA);
    KV_F(CountTextB);
    KV_F(CountTextC);
    KV_F(BackEffect);
    KV_F(ForwardEffect);
    KV_F(Newest);
    KV_F(ShownIndex);
    KV_F(pageClip);
    KV_F(limitClip);
    KV_M(Awake);
    KV_M(OnDestroy);
    KV_M(NextPage);
    KV_M(PreviousPage);
    KV_M(OnScene);
    KV_M(OnRoundEnd);
}

// The one list of events and handlers, walked by both Awake and OnDestroy, so that what is added
// is also what is removed. An event added here needs no second entry elsewhere.
template<class Visit>
void BaccaratRoadBoard::ForEachListener(Visit visit)
{
    using GameCore::EventCallback;
    for (const BaccaratEvent scene : {BaccaratEvent::Scene23, BaccaratEvent::Scene20, BaccaratEvent::Scene21, BaccaratEvent::Scene22})
        visit(scene, EventCallback::Bind<&BaccaratRoadBoard::OnScene>(this));
    visit(BaccaratEvent::RoundEnd, EventCallback::Bind<&BaccaratRoadBoard::OnRoundEnd>(this));
}

void BaccaratRoadBoard::Awake()
{
    KolviEngine::Transform* board = get_transform().Get();
    BindRow(board, "RowA", *RowAMarkers);
    BindRow(board, "RowB", *RowBMarkers);
    BindRow(board, "RowC", *RowCMarkers);
    CountTextA = FindChildComponentLogged<KolviEngine::UI::Text>(board, "CountA", kRoadOwner);
    CountTextB = FindChildComponentLogged<KolviEngine::UI::Text>(board, "CountB", kRoadOwner);
    CountTextC = FindChildComponentLogged<KolviEngine::UI::Text>(board, "CountC", kRoadOwner);
    BackEffect = FindChildObjectLogged(board, "BackEffect", kRoadOwner);
    ForwardEffect = FindChildObjectLogged(board, "ForwardEffect", kRoadOwner);
    BindClick<&BaccaratRoadBoard::PreviousPage>(FindChildObjectLogged(board, kBackButtonName, kRoadOwner).Get(), this, kRoadOwner);
    BindClick<&BaccaratRoadBoard::NextPage>(FindChildObjectLogged(board, kForwardButtonName, kRoadOwner).Get(), this, kRoadOwner);
    GameCore::AddSceneListeners([this](auto visit) { ForEachListener(visit); });
}

void BaccaratRoadBoard::OnDestroy() { GameCore::RemoveSceneListeners([this](auto visit) { ForEachListener(visit); }); }

// Sets all three markers of the column on every call, so the marker of the round shown there
// before goes out. At most one is lit; an outcome that is not a result lights none.
void BaccaratRoadBoard::ShowColumn(int32_t column, const BaccaratHistoryEntry& entry)
{
    const uint8_t kind = entry.Outcome;
    if (!IsResultOutcome(kind) && kind != kNoRoundOutcome && kind != kNoChairEntry)
        GameCore::Log("Baccarat road outcome " + std::to_string(kind) + " outside 0-2: shown empty", kBaccaratLogTag);
    ShowMarker(*RowAMarkers, column, kind == 1);
    ShowMarker(*RowBMarkers, column, kind == 0);
    ShowMarker(*RowCMarkers, column, kind == 2);
}

// The totals cover the whole stored history, not the twelve visible columns, so paging leaves them
// unchanged. The outcome check also keeps the index inside the three counters.
void BaccaratRoadBoard::Count()
{
    int32_t counts[3] = {};
    for (const BaccaratHistoryEntry& entry : m_LastHistory)
        if (IsResultOutcome(entry.Outcome))
            ++counts[entry.Outcome];
    ShowText(CountTextA.Get(), std::to_string(counts[1]));
    ShowText(CountTextB.Get(), std::to_string(counts[0]));
    ShowText(CountTextC.Get(), std::to_string(counts[2]));
}

// With Newest at 30, column 11 gets entry 30 and column 0 entry 19. With Newest at 4 the loop
// stops after five columns, before the index turns negative.
void BaccaratRoadBoard::ShowLatest(const History& history)
{
    std::copy(std::begin(history), std::end(history), m_LastHistory);
    Newest = BaccaratHistoryBoard::LastValidIndex(history);
    ShownIndex = Newest;
    for (int32_t k = 0; k < kColumnCount && ShownIndex - k >= 0; ++k)
        ShowColumn(kColumnCount - 1 - k, m_LastHistory[ShownIndex - k]);
    Count();
}

// The page buttons pass m_LastHistory itself; comparing the first elements' addresses avoids
// copying the array onto itself. An index of 3 is raised to 11, so column 0 shows entry 0.
void BaccaratRoadBoard::ShowPage(int32_t index, const History& history)
{
    if (&history[0] != &m_LastHistory[0])
        std::copy(std::begin(history), std::end(history), m_LastHistory);
    // A page is twelve whole entries: an index the history cannot fill is brought inside it.
    const int32_t last = std::clamp(index, kColumnCount - 1, int32_t(kHistoryLength) - 1);
    for (int32_t k = 0; k < kColumnCount; ++k)
        ShowColumn(kColumnCount - 1 - k, m_LastHistory[last - k]);
    Count();
}

void BaccaratRoadBoard::NextPage()
{
    if (ShownIndex >= Newest)
    {
        PlayEffect(limitClip.Get(), kSoundVolume);
        return;
    }
    ++ShownIndex;
    ShowPage(ShownIndex, m_LastHistory);
    Replay(ForwardEffect.Get());
    PlayEffect(pageClip.Get(), kSoundVolume);
}

// At index 11 column 0 already shows entry 0, so going back stops there; from 12 one more step is
// possible. A history with fewer than twelve rounds never pages.
void BaccaratRoadBoard::PreviousPage()
{
    if (ShownIndex < kColumnCount)
    {
        PlayEffect(limitClip.Get(), kSoundVolume);
        return;
    }
    --ShownIndex;
    ShowPage(ShownIndex, m_LastHistory);
    Replay(BackEffect.Get());
    PlayEffect(pageClip.Get(), kSoundVolume);
}

void BaccaratRoadBoard::OnScene(sr::Ref<GameCore::GameEvent> event) { ShowLatest(SceneHeaderOf(event).History); }

void BaccaratRoadBoard::OnRoundEnd(sr::Ref<GameCore::GameEvent> event)
{
    ShowLatest(GameCore::ExpectEvent<BaccaratRoundEndEvent>(event).Value.History);
}
} // namespace Baccarat
