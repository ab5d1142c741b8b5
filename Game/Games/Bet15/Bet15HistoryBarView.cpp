/*
 * Turns the state's last ten results into the slots of the history bar. Refresh first has
 * BuildLists reduce the history to one entry per kind in shownKinds and shownValues, then looks
 * the slots' children up again if the slots have changed, and then shows or hides each slot by its
 * position in those lists. The cached child lists run parallel to the slots, so one position
 * indexes them all. UpdateLastResultKind works on the state alone and needs no refresh before it.
 */
#include "Game/Games/Bet15/Bet15HistoryBarView.h"

#include <array>
#include <charconv>
#include <string>
#include <string_view>
#include <type_traits>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Games/Bet15/Bet15Labels.h"
#include "Game/Games/Bet15/Bet15State.h"

namespace Bet15::Scene
{
namespace
{
constexpr const char* kHistoryTag = "Bet15HistoryBar";

bool IsHistoryArea(uint8_t kind) { return kind < kAreaCount; }

// A kind's place among the latest entries: the areas, then the empty kind; -1 for any other.
int32_t KindPlace(uint8_t kind)
{
    if (kind == Bet15HistoryBar::kEmpty)
        return int32_t(kAreaCount);
    return IsHistoryArea(kind) ? int32_t(kind) : -1;
}

// Finds a slot's child by path and gives back the object itself or its component T. A missing
// child is logged and gives null; a child without the component is not logged.
template<class T>
sr::Ref<T> SlotChild(KolviEngine::GameObject& slot, const char* path)
{
    const sr::Ref<KolviEngine::Transform> child = slot.get_transform()->Find(sr::Autorelease(sr::String::FromUtf8(path)));
    if (!child)
    {
        GameCore::Log(std::string("no ") + path + " under " + GameCore::Utf8(slot.get_name().Get()), kHistoryTag);
        return nullptr;
    }
    if constexpr (std::is_same_v<T, KolviEngine::GameObject>)
        return child->get_gameObject();
    else
        return child->GetComponent<T>();
}

// The list holds the entries afterwards; written in place when it has their number already.
template<class T, size_t N>
void FillList(sr::Ref<sr::List<T>>& list, const std::array<T, N>& entries)
{
    if (!list)
        list = sr::New<sr::List<T>>();
    // List entries are assigned by index only when the count already matches; otherwise the list
    // is emptied and filled anew.
    if (list->Count() != int32_t(N))
    {
        list->Clear();
        for (const T& entry : entries)
            list->Add(entry);
        return;
    }
    for (size_t i = 0; i < N; ++i)
        (*list)[int32_t(i)] = entries[i];
}
} // namespace

KV_REFLECT(Bet15HistoryBar, "Kolvi.Game.Bet15", "Bet15HistoryBar", GameCore::kGameAssembly)
{
    KV_F(slots);
    KV_F(shownKinds);
    KV_F(shownValues);
    b.Trace(&Bet15HistoryBar::m_BoundSlots);
    b.Trace(&Bet15HistoryBar::m_KindTexts);
    b.Trace(&Bet15HistoryBar::m_ValueTexts);
    b.Trace(&Bet15HistoryBar::m_Markers);
    KV_M(Awake);
    KV_M(OnDestroy);
    KV_M(HideAll);
    KV_M(BuildLists);
    KV_M(Refresh);
    KV_M(UpdateLastResultKind);
}

void Bet15HistoryBar::Awake() { set_Instance(this); }

void Bet15HistoryBar::OnDestroy()
{
    // A bar that woke later may have taken the place, and destroying this one must not remove it.
    if (get_Instance() == this)
        set_Instance(nullptr);
}

// Changes just the slots; the lists stay, and the next Refresh shows the slots again from the
// state.
void Bet15HistoryBar::HideAll()
{
    for (const sr::Ref<KolviEngine::GameObject>& slot : *slots)
        if (slot)
            slot->SetActive(false);
}

void Bet15HistoryBar::BuildLists()
{
    // Each kind once, at its latest entry, in the order of those entries; the empty kind takes
    // part like the others. Found from one pass for each entry's latest place rather than by
    // moving list entries, as the bar is refreshed often.
    const Bet15State& state = Bet15State::get_Instance();
    // One place per area and a last one for the empty kind. For kinds 3, 5, 3 and then seven
    // empties, the places hold 2 for kind 3, 1 for kind 5 and 9 for the empty kind.
    std::array<int32_t, kAreaCount + 1> latest;
    latest.fill(-1);
    for (size_t i = 0; i < state.historyKinds.size(); ++i)
    {
        const uint8_t kind = state.historyKinds[i];
        if (const int32_t place = KindPlace(kind); place >= 0)
            latest[size_t(place)] = int32_t(i);
        else
            GameCore::Log("history entry " + std::to_string(i) + " has kind " + std::to_string(kind) + ", left out", kHistoryTag);
    }
    // Prefilled with empties, so positions that no entry reaches are hidden by Refresh.
    std::array<uint8_t, kSlotCount> kinds;
    std::array<int32_t, kSlotCount> values;
    kinds.fill(kEmpty);
    values.fill(0);
    size_t shown = 0;
    for (size_t i = 0; i < state.historyKinds.size() && shown < kSlotCount; ++i)
    {
        const uint8_t kind = state.historyKinds[i];
        const int32_t place = KindPlace(kind);
        // Keeps an entry only where it is its kind's latest. In the example above entry 0 is
        // dropped, entries 1 and 2 fill the first two positions, and entry 9 adds one empty.
        if (place < 0 || latest[size_t(place)] != int32_t(i))
            continue;
        kinds[shown] = kind;
        values[shown] = state.historyValues[i];
        ++shown;
    }
    FillList(shownKinds, kinds);
    FillList(shownValues, values);
}

// Compares the slots by identity and order, with a null slot equal to a null slot. A child added
// to or removed from the same slot object goes unnoticed.
bool Bet15HistoryBar::SlotsBound() const
{
    if (m_BoundSlots->Count() != slots->Count())
        return false;
    for (int32_t i = 0; i < slots->Count(); ++i)
        if ((*m_BoundSlots)[i].Get() != (*slots)[i].Get())
            return false;
    return true;
}

// Adds one entry per slot to every list, null where the slot or child is missing, so a gap doesn't
// shift the later positions. Missing children are logged here, once per binding and not on each
// refresh.
void Bet15HistoryBar::BindSlotChildren()
{
    m_BoundSlots->Clear();
    m_KindTexts->Clear();
    m_ValueTexts->Clear();
    m_Markers->Clear();
    for (const sr::Ref<KolviEngine::GameObject>& slot : *slots)
    {
        m_BoundSlots->Add(slot);
        m_KindTexts->Add(slot ? SlotChild<KolviEngine::UI::Text>(*slot, kKindPath) : nullptr);
        m_ValueTexts->Add(slot ? SlotChild<KolviEngine::UI::Text>(*slot, kValuePath) : nullptr);
        m_Markers->Add(slot ? SlotChild<KolviEngine::GameObject>(*slot, kNewestPath) : nullptr);
    }
}

void Bet15HistoryBar::Refresh()
{
    BuildLists();
    if (!SlotsBound())
        BindSlotChildren();
    if (slots->Count() < kSlotCount)
        GameCore::Log("the bar has " + std::to_string(slots->Count()) + " of its " + std::to_string(kSlotCount) + " slots", kHistoryTag);
    // Bounded by both counts: a short bar shows what it has, and slots past the tenth are left
    // alone.
    for (int32_t position = 0; position < kSlotCount && position < slots->Count(); ++position)
    {
        const sr::Ref<KolviEngine::GameObject> slot = (*slots)[position];
        if (!slot)
            continue;
        if ((*shownKinds)[position] == kEmpty)
        {
            slot->SetActive(false);
            continue;
        }
        ShowSlot(*slot, position);
    }
}

void Bet15HistoryBar::ShowSlot(KolviEngine::GameObject& slot, int32_t position)
{
    slot.SetActive(true);
    const Bet15State& state = Bet15State::get_Instance();
    // The kind is a valid index here, since BuildLists drops kinds outside the areas and Refresh
    // hides the empty ones before calling this.
    LabelText((*m_KindTexts)[position].Get(), state.areaNames[(*shownKinds)[position]]);
    // Converted on the first call and kept, as the suffix is a constant.
    static const std::u16string suffix = sr::Utf8ToUtf16(kValueSuffix);
    LabelNumber((*m_ValueTexts)[position].Get(), (*shownValues)[position], suffix);
    // The last position is tested first, so position + 1 stays inside the ten entries.
    const bool newest = position == kSlotCount - 1 || (*shownKinds)[position + 1] == kEmpty;
    if (KolviEngine::GameObject* marker = (*m_Markers)[position].Get())
        marker->SetActive(newest);
}

// Takes the latest entry that is an area. Empty entries are passed silently and other kinds with a
// log line; if none is left, the earlier result kind stays.
void Bet15HistoryBar::UpdateLastResultKind()
{
    Bet15State& state = Bet15State::get_Instance();
    // The index is unsigned, so it is tested before it is decremented; the body sees 9 down to 0.
    for (size_t i = state.historyKinds.size(); i-- > 0;)
    {
        const uint8_t kind = state.historyKinds[i];
        if (kind == kEmpty)
            continue;
        if (!IsHistoryArea(kind))
        {
            GameCore::Log("history entry " + std::to_string(i) + " has kind " + std::to_string(kind) + ", not a last result", kHistoryTag);
            continue;
        }
        state.lastResultKind = kind;
        return;
    }
}
} // namespace Bet15::Scene
