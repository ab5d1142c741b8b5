/*
 * Runs the timed steps that carry bet chips to the betting areas of the roulette table. A flight
 * spawns a pooled chip, moves it by the clock and returns it to the pool on completion, when it
 * may also ask the chip manager to pile chips back. The landing step then changes what the stack
 * itself shows, and a separate step switches the areas' display mode. The steps share the table's
 * chip flag, which decides whether chips of seats with a view index other than 0 are shown.
 * Completing and landing are guarded by flags, so repeated calls do not repeat their effect.
 */
#include "Game/Games/Roulette/ChipFlight.h"

#include <algorithm>
#include <cmath>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Games/Roulette/ChipBreakdown.h"
#include "Game/Games/Roulette/ChipManager.h"
#include "Game/Games/Roulette/RouletteTable.h"
#include "Game/Games/Roulette/TableSeat.h"
#include "Game/Games/Roulette/TableVoice.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"

namespace Roulette
{
KV_REFLECT(ChipMoveRequest, "Kolvi.Game.Roulette", "ChipMoveRequest", GameCore::kGameAssembly)
{
    KV_F(source);
    KV_F(value);
    KV_F(chipKind);
    KV_F(target);
    KV_F(startPosition);
    KV_F(aboveStack);
    KV_F(spacing);
    KV_F(loggedFlag);
    KV_F(speedFactor);
    KV_F(showOnLanding);
    KV_F(returnAmount);
    KV_F(endPosition);
}

KV_REFLECT(ChipFlight, "Kolvi.Game.Roulette", "ChipFlight", GameCore::kGameAssembly)
{
    KV_F(request);
    KV_F(chip);
    KV_F(completed);
    KV_F(duration);
    KV_F(from);
    KV_F(to);
}

KV_REFLECT(AreaModeAction, "Kolvi.Game.Roulette", "AreaModeAction", GameCore::kGameAssembly)
{
    KV_F(mode);
    KV_F(duration);
}

KV_REFLECT(ChipLandingAction, "Kolvi.Game.Roulette", "ChipLandingAction", GameCore::kGameAssembly)
{
    KV_F(landed);
    KV_F(stack);
    KV_F(amount);
    KV_F(seat);
    KV_F(showOnLanding);
}

namespace
{
constexpr const char* kFlightTag = "Roulette";

std::string VectorText(const KolviEngine::Vector3& v)
{
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

// Reads as off while there is no table, so callers need no null check of their own.
bool TableChipFlagOn()
{
    const RouletteTable* table = RouletteTable::get_Instance();
    return table && table->chipFlag;
}
} // namespace

std::string ChipMoveRequest::Describe() const
{
    return "chair " + std::to_string(source ? source->chair : -1) + " kind " + std::to_string(chipKind) + " area " +
           (target ? std::to_string(target->areaId) : std::string("none")) + " return " + std::to_string(returnAmount) +
           " logged " + (loggedFlag ? "yes" : "no") + " above " + (aboveStack ? "yes" : "no") + " spacing " +
           std::to_string(spacing) + " speed " + std::to_string(speedFactor) + " from " + VectorText(startPosition) + " to " +
           VectorText(endPosition);
}

ChipFlight::ChipFlight(ChipMoveRequest* made, float start, float end)
    : ScheduledAction(start, end), request(made), duration(end - start)
{
    GameCore::Log("[ChipFlight] A flight of " + std::to_string(duration) + " s", kFlightTag);
}

// A kind given by the request wins. Otherwise the value must be one of the table's chip values to
// get its id; an unlisted value, or one whose id is 0, flies as kind 1.
int32_t ChipFlight::KindOf(int64_t value, int32_t chipKind)
{
    if (chipKind != 0)
        return chipKind;
    const ChipValueList& values = ChipBreakdown::TableValues();
    const bool listed = std::find(values.rbegin(), values.rend(), value) != values.rend();
    const int32_t kind = listed ? RouletteTable::ChipIdOf(value) : 0;
    return kind != 0 ? kind : 1;
}

float ChipFlight::Progress(float start, float length, float clock)
{
    // Four times the fraction under the root, then halved, is simply the root of the fraction:
    // with start 10, length 2 and clock 10.5 the fraction is 0.25, u is 1 and the result 0.5. A
    // zero length gives 4 and so 1, the end of the line, without dividing. The max keeps a clock
    // before the start from putting a negative number under the root.
    const float u = length == 0 ? 4.0f : (clock - start) / length * 4.0f;
    return std::clamp(std::sqrt(std::max(u, 0.0f)) * 0.5f, 0.0f, 1.0f);
}

void ChipFlight::Start()
{
    if (!request)
        return;
    TableSeat* seat = request->source.Get();
    const int32_t kind = KindOf(request->value, request->chipKind);
    GameCore::Log("[ChipFlight] Value " + std::to_string(request->value) + " as kind " + std::to_string(kind), kFlightTag);
    // For another player's seat the flying chip is taken out of the seat's own view, so that it is
    // not seen in both places.
    if (seat && !seat->isEmpty && seat->viewIndex != 0 && TableChipFlagOn() && seat->view)
        seat->view->RemoveChip(kind);
    // Without a pool or a chip the flight stays empty: Update does nothing, but Finish still
    // completes it and can queue the returned pile.
    if (!GamePlatform::BehaviourSingleton<ChipPool>::Exists())
        return;
    chip = GamePlatform::BehaviourSingleton<ChipPool>::get_Instance()->Spawn(kind, false);
    if (!chip)
        return;
    chip->owner = request->source;
    to = request->target ? request->target->LandingPosition(chip.Get()) : request->endPosition;
    from = request->startPosition;
    // The seat's stand overrides the request's start position, which therefore counts only for a
    // seat without a view or a request without a seat.
    if (seat && seat->view)
        from = seat->view->LandingPosition();
    chip->get_transform()->SetParent(nullptr, true);
    chip->get_transform()->set_position(from);
}

void ChipFlight::Update(float clock)
{
    if (completed || !chip)
        return;
    const TableSeat* seat = request ? request->source.Get() : nullptr;
    // When the player leaves in mid-flight the chip is not flown on; the flight completes at once.
    if (!seat || seat->isEmpty)
    {
        Complete();
        return;
    }
    const float p = Progress(startTime, duration, clock);
    chip->get_transform()->set_position(KolviEngine::Vector3::Lerp(from, to, p));
    // Checked on every update, so a flag that flips during the flight shows or hides the chip on
    // its way. A chip of the seat with view index 0 is left as it was spawned.
    if (seat->viewIndex != 0)
    {
        const bool flag = TableChipFlagOn();
        chip->SetShown(flag);
        chip->HideLabel(!flag);
    }
    if (p >= 1)
        Complete();
}

void ChipFlight::Complete()
{
    if (completed)
        return;
    // Set before the work below, so the pile is queued at most once even when Update has completed
    // the flight and Finish follows.
    completed = true;
    if (chip)
        chip->Despawn();
    chip = nullptr;
    if (!request || request->returnAmount < 1 || !request->source || !request->target)
        return;
    sr::Vector<sr::Ref<Chip>> chips = request->target->ChipsOf(request->source.Get());
    BetChipStack::SortByValue(chips);
    std::vector<int32_t> kinds;
    int64_t sum = 0;
    for (const sr::Ref<Chip>& each : chips)
    {
        // Whole chips are taken until the amount is covered. For 30 with sorted values 25, 10 and
        // 5, the first two are taken (sum 35) and the third is left. If the seat has no chips
        // there, the empty list makes the manager split the amount itself.
        if (sum >= request->returnAmount)
            break;
        kinds.push_back(each->kind);
        sum += each->value;
    }
    if (ChipManager* manager = ChipManager::get_Instance())
        manager->QueuePile(request->source.Get(), request->returnAmount, request->target.Get(), true, kinds,
                           KolviEngine::Vector3(0, 0, 0));
}

void ChipFlight::Finish()
{
    // Complete reads the request, so it has to run before Clear drops it. Clear alone returns the
    // chip without piling anything back.
    Complete();
    Clear();
}

void ChipFlight::Clear()
{
    request = nullptr;
    if (chip)
        chip->Despawn();
    chip = nullptr;
}

ChipLandingAction::ChipLandingAction(BetChipStack* onto, TableSeat* of, int64_t value, bool show, float start, float end)
    : ScheduledAction(start, end), stack(onto), amount(value), seat(of), showOnLanding(show)
{
}

void ChipLandingAction::Land()
{
    // An early return leaves landed false, so a call that found no seated player or no stack does
    // not use up the landing.
    if (landed || !seat || seat->isEmpty || !stack)
        return;
    int32_t taken = 0;
    if (amount > 0)
    {
        if (RouletteTable* table = RouletteTable::get_Instance())
            table->ShowChips(seat.Get(), stack.Get(), amount);
    }
    else
        taken = stack->Take(seat.Get(), -amount);
    landed = true;
    if (!showOnLanding || !(TableChipFlagOn() || seat->viewIndex == 0))
        return;
    TableVoice* voice = TableVoice::get_Instance();
    if (!voice)
        return;
    // The count that picks the voice is what Take returned for the seat with view index 0, and the
    // others' visible chips for any other seat. Take returning 3 for the first therefore plays
    // voice 6, and returning 1 plays voice 10, as does any positive amount.
    const int32_t back = seat->viewIndex == 0 ? taken : stack->OtherVisibleCount();
    if (amount > 0 || back == 1)
        voice->PlayVoice10();
    else
        voice->PlayVoice6();
}

void ChipLandingAction::Finish()
{
    Land();
    Clear();
}

void ChipLandingAction::Clear()
{
    stack = nullptr;
    seat = nullptr;
}

void AreaModeAction::Start()
{
    const RouletteTable* table = RouletteTable::get_Instance();
    if (table && table->chipManager)
        ChipManager::SetAreaMode(mode);
}

void AreaModeAction::UpdateAt(float)
{
    const RouletteTable* table = RouletteTable::get_Instance();
    // Areas that gained other players' chips since the last update are switched too; when no area
    // has any, the walk is skipped.
    if (table && table->chipManager && ChipManager::AnyAreaHasOthers())
        ChipManager::SetAreaMode(mode);
}

void AreaModeAction::Finish()
{
    UpdateAt(endTime);
    ChipManager::SetAreaMode(mode);
    RouletteTable* table = RouletteTable::get_Instance();
    if (!table)
        return;
    if (table->chipManager)
        table->chipManager->modeSwitch = false;
    // The flag changes only now, so flights updated during the switch still show or hide their
    // chips by the old mode.
    table->chipFlag = mode;
}
} // namespace Roulette
