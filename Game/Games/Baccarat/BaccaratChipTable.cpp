/*
 * Turns each bet event into new area limits, refreshed totals rows and one more chip on the table.
 * BaccaratChipTable listens from Awake to OnDestroy and hands the chip to the BaccaratChipStack on
 * the bet's area, which clones and positions it. The stack's counts set the height of the next
 * chip, so clones and counts have to be cleared together, as ClearChips does.
 */
#include "Game/Games/Baccarat/BaccaratChipTable.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Games/Baccarat/BaccaratEvents.h"
#include "Game/Games/Baccarat/BaccaratTableState.h"
#include "Game/Games/Baccarat/BaccaratTableView.h"
#include "Game/Games/Baccarat/BaccaratTotalsBoard.h"
#include "Game/Games/Baccarat/BaccaratViewUtil.h"

namespace Baccarat
{
namespace
{

// The record is packed: its arrays are copied out byte for byte, never bound as aligned arrays.
BaccaratTotalsBoard::Amounts AmountsOf(const int64_t* values)
{
    BaccaratTotalsBoard::Amounts amounts{};
    std::memcpy(amounts.data(), values, sizeof(int64_t) * kAreaCount);
    return amounts;
}

// Area 1 is the long one; 6 and 7 are the narrow pair.
KolviEngine::Vector3 ChipScaleOnArea(int32_t area)
{
    switch (area)
    {
    case 1:
        return {0.3f, 0.5f, 0.8f};
    case 6:
        return {0.4f, 0.4f, 0.5f};
    case 7:
        return {0.35f, 0.4f, 0.5f};
    default:
        return {0.3f, 0.4f, 0.6f};
    }
}
} // namespace

KV_REFLECT(BaccaratChipStack, "Kolvi.Game.Baccarat", "BaccaratChipStack", GameCore::kGameAssembly)
{
    KV_F(StackCounts);
}

// A kind that was never stacked has no entry, which reads as 0.
int32_t BaccaratChipStack::CountOf(int32_t kind)
{
    int32_t count = 0;
    return StackCounts->TryGetValue(kind, count) ? count : 0;
}

void BaccaratChipStack::PlaceChip(int32_t kind, int32_t area)
{
    BaccaratTableView* table = BaccaratTableView::Current();
    // Kinds start at 1 and templates at index 0, so kind 7 needs seven templates in the list.
    if (kind < 1 || kind > kKindCount || !table || kind > table->OtherChipTemplates->Count())
        return;
    const sr::Ref<KolviEngine::GameObject> chipTemplate = (*table->OtherChipTemplates)[kind - 1];
    const sr::Ref<KolviEngine::Transform> anchor =
        get_transform()->Find(sr::Autorelease(sr::String::FromUtf8(kAnchorPrefix + std::to_string(kind))));
    // Checked before cloning, so a chip that cannot be placed leaves no stray clone behind.
    if (!chipTemplate || !anchor)
        return;
    const sr::Ref<KolviEngine::GameObject> chip = KolviEngine::Object::Instantiate<KolviEngine::GameObject>(chipTemplate.Get());
    if (!chip)
        return;
    chip->SetActive(true);
    const sr::Ref<KolviEngine::Transform> placed = chip->get_transform();
    // The chip becomes a sibling of its anchor under the area, which is where ClearChips looks for
    // it. With false the local values are kept, and the lines below then set them.
    placed->SetParent(anchor->get_parent().Get(), false);
    placed->set_localEulerAngles({0, 0, 0});
    placed->set_localScale(ChipScaleOnArea(area));
    // With two chips of the kind already down and the anchor at y 1, the new chip sits at 1 + 0.2
    // * 2 = 1.4 and the count becomes 3.
    const int32_t below = CountOf(kind);
    KolviEngine::Vector3 position = anchor->get_localPosition();
    position.y += kChipHeight * float(below);
    placed->set_localPosition(position);
    // Raised only after every early return, so a chip that could not be placed leaves no gap in
    // the pile.
    StackCounts->Set(kind, below + 1);
}

KV_REFLECT(BaccaratChipTable, "Kolvi.Game.Baccarat", "BaccaratChipTable", GameCore::kGameAssembly)
{
    KV_F(Areas);
    KV_M(Awake);
    KV_M(OnDestroy);
    KV_M(OnBetPlaced);
}

int32_t BaccaratChipTable::KindForAmount(int64_t amount)
{
    // The stack kinds follow the chip models one up.
    return BaccaratTableView::ChipModelForAmount(amount) + 1;
}

// Adding and removing both walk this one list, so a listener added here is also removed in
// OnDestroy.
template<class Visit>
void BaccaratChipTable::ForEachListener(Visit visit)
{
    visit(BaccaratEvent::BetPlaced, GameCore::EventCallback::Bind<&BaccaratChipTable::OnBetPlaced>(this));
}

void BaccaratChipTable::Awake()
{
    s_Current = this;
    GameCore::AddSceneListeners([this](auto visit) { ForEachListener(visit); });
}

void BaccaratChipTable::OnDestroy()
{
    GameCore::RemoveSceneListeners([this](auto visit) { ForEachListener(visit); });
    if (s_Current == this)
        s_Current = nullptr;
}

void BaccaratChipTable::OnBetPlaced(sr::Ref<GameCore::GameEvent> event)
{
    const BaccaratBetPlaced& bet = GameCore::ExpectEvent<BaccaratBetPlacedEvent>(event).Value;
    BaccaratTableState& state = BaccaratTableState::get_Instance();
    // Limits and totals are taken over before the area is checked, so a bet on an unknown area
    // still updates them.
    std::memcpy(state.AreaLimits, bet.AreaLimits, sizeof(state.AreaLimits));
    if (BaccaratTotalsBoard* board = BaccaratTotalsBoard::Current())
    {
        // The display mode chooses between the first two totals for row B; row A takes the third
        // in both modes.
        board->ShowRowB(AmountsOf(state.DisplayMode ? bet.AreaTotalsA : bet.AreaTotalsB));
        board->ShowRowA(AmountsOf(bet.AreaTotalsC));
    }
    AddChipForBet(bet.Area, bet.Amount);
}

sr::Ref<BaccaratChipStack> BaccaratChipTable::StackOf(int32_t area) const
{
    if (area < 0 || area >= Areas->Count() || !(*Areas)[area])
        return nullptr;
    return (*Areas)[area]->GetComponent<BaccaratChipStack>();
}

void BaccaratChipTable::AddChipForBet(int32_t area, int64_t amount)
{
    // StackOf checks the range too, but silently; this check adds the log line. An area without a
    // stack component gets no chip and no line.
    if (area < 0 || area >= Areas->Count())
    {
        GameCore::Log("Baccarat bet on area " + std::to_string(area) + " outside the table", kBaccaratLogTag);
        return;
    }
    if (const sr::Ref<BaccaratChipStack> stack = StackOf(area))
        stack->PlaceChip(KindForAmount(amount), area);
}

void BaccaratChipTable::ClearChips()
{
    for (int32_t area = 0; area < Areas->Count(); ++area)
    {
        const sr::Ref<KolviEngine::GameObject> areaObject = (*Areas)[area];
        if (!areaObject)
            continue;
        const sr::Ref<KolviEngine::Transform> transform = areaObject->get_transform();
        // Counting down keeps the indices still to be visited valid if a child leaves the list.
        for (int32_t child = transform->get_childCount() - 1; child >= 0; --child)
        {
            const sr::Ref<KolviEngine::Transform> chip = transform->GetChild(child);
            // Anchors share this parent and must survive, so only names with the marker are
            // destroyed.
            if (chip->get_name()->ToUtf8().find(kChipMarker) != std::string::npos)
                KolviEngine::Object::Destroy(chip->get_gameObject().Get());
        }
        if (const sr::Ref<BaccaratChipStack> stack = areaObject->GetComponent<BaccaratChipStack>())
            stack->ClearCounts();
    }
}
} // namespace Baccarat
