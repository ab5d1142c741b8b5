/*
 * Keeps the dealer's chips of the roulette table and the queues of chip moves waiting to be
 * played. Awake finds or makes the holders and gives each rack and collection holder a column,
 * where index i stands for chip id i + 1. Collected chips go into the collection columns and are
 * later flown to the rack, while the rack's own columns are filled separately. Moves are queued as
 * requests and taken out oldest first: flights as the bare request, piles already built with
 * spawned chips. The area display switch works on the table's bet stacks and needs no manager
 * instance.
 */
#include "Game/Games/Roulette/ChipManager.h"

#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Games/Roulette/BetChipStack.h"
#include "Game/Games/Roulette/ChipFlight.h"
#include "Game/Games/Roulette/ChipPile.h"
#include "Game/Games/Roulette/RouletteTable.h"
#include "Game/Games/Roulette/TableSeat.h"
#include "Game/Platform/Bridge/PlatformUtil.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Host/Tween/Tween.h"
#include "ScriptAPI/Core/Services.h"

namespace Roulette
{
KV_REFLECT(ChipManager, "Kolvi.Game.Roulette", "ChipManager", GameCore::kGameAssembly)
{
    KV_F(spareRoot);
    KV_F(poolHolder);
    KV_F(payStackHome);
    KV_F(modeSwitch);
    KV_F(modePending);
    KV_F(pendingMode);
    KV_F(areasOpen);
    b.Trace(&ChipManager::flightQueue);
    b.Trace(&ChipManager::pileQueue);
    b.Trace(&ChipManager::rack);
    b.Trace(&ChipManager::collection);
    KV_M(Awake);
    KV_M(Start);
    KV_M(OnDestroy);
}

namespace ChipManagerParts
{
// The child is parented without keeping its world placement and then reset, so it sits exactly on
// its parent.
sr::Ref<KolviEngine::Transform> MakeChild(KolviEngine::Transform* parent, const std::string& name)
{
    const sr::Ref<KolviEngine::GameObject> object = KolviEngine::GameObject::Create(sr::String::FromUtf8(name).Get());
    const sr::Ref<KolviEngine::Transform> transform = object->get_transform();
    transform->SetParent(parent, false);
    GamePlatform::PlatformUtil::ResetLocalTransform(transform.Get());
    return transform;
}

// The named child; a missing one is a line and is made.
sr::Ref<KolviEngine::Transform> FindOrMake(KolviEngine::Transform* parent, const std::string& name)
{
    if (sr::Ref<KolviEngine::Transform> found = parent->Find(sr::String::FromUtf8(name).Get()))
        return found;
    GameCore::LogWithStack(("[ChipManager] No child " + name + "; made one.").c_str());
    return MakeChild(parent, name);
}

// Names count from 1 while indexes count from 0, so index 0 gives the prefix followed by 1,
// matching the chip id.
std::string RackColumnName(size_t index)
{
    return ChipManager::kRackColumnPrefix + std::to_string(index + 1);
}

sr::Ref<ChipPool> Pool()
{
    return GamePlatform::BehaviourSingleton<ChipPool>::get_Instance();
}
} // namespace ChipManagerParts

// Makes the same tree of names that Awake looks up. If it has run on the manager's transform
// beforehand, Awake finds each holder and logs no missing child.
void ChipManager::BuildHolders(KolviEngine::Transform* parent)
{
    using namespace ChipManagerParts;
    const sr::Ref<KolviEngine::Transform> rackHolder = MakeChild(parent, kRackName);
    for (size_t i = 0; i < kChipCount; ++i)
        MakeChild(rackHolder.Get(), RackColumnName(i));
    const sr::Ref<KolviEngine::Transform> collectionHolder = MakeChild(parent, kCollectionName);
    for (const char* name : kChipIdNames)
        MakeChild(collectionHolder.Get(), name);
    MakeChild(parent, kPoolHolderName);
    MakeChild(parent, kPayStackName);
    MakeChild(parent, kSpareRootName);
}

void ChipManager::Awake()
{
    using namespace ChipManagerParts;
    s_Instance = this;
    const sr::Ref<KolviEngine::Transform> own = get_transform();
    // Emptied first because the loops below append; a second run would otherwise leave the old
    // columns in front and shift ids away from their indexes.
    rack.clear();
    collection.clear();
    const sr::Ref<KolviEngine::Transform> rackHolder = FindOrMake(own.Get(), kRackName);
    for (size_t i = 0; i < kChipCount; ++i)
    {
        const sr::Ref<KolviEngine::Transform> holder = FindOrMake(rackHolder.Get(), RackColumnName(i));
        rack.push_back(holder->get_gameObject()->AddComponent<ChipColumn>());
    }
    poolHolder = FindOrMake(own.Get(), kPoolHolderName);
    payStackHome = FindOrMake(own.Get(), kPayStackName);
    const sr::Ref<KolviEngine::Transform> collectionHolder = FindOrMake(own.Get(), kCollectionName);
    for (const char* name : kChipIdNames)
    {
        const sr::Ref<KolviEngine::Transform> holder = FindOrMake(collectionHolder.Get(), name);
        const sr::Ref<ChipColumn> column = holder->get_gameObject()->AddComponent<ChipColumn>();
        // Collection columns get their size and capacity here, whereas the rack's columns get
        // theirs in ResetRack.
        column->small = false;
        column->capacity = kColumnCapacity;
        collection.push_back(column);
    }
    spareRoot = FindOrMake(own.Get(), kSpareRootName);
}

void ChipManager::OnDestroy()
{
    // Only the current instance clears the pointer, so an old manager destroyed after a new one
    // has awoken does not unregister it.
    if (s_Instance == this)
        s_Instance = nullptr;
}

void ChipManager::ResetRack()
{
    for (size_t i = 0; i < rack.size(); ++i)
    {
        ChipColumn* column = rack[i].Get();
        column->small = false;
        column->capacity = kColumnCapacity;
        // The column's place decides its chips: index 0 is filled with id 1, index 1 with id 2 and
        // so on.
        column->Fill(int32_t(i) + 1, kColumnCapacity);
    }
}

void ChipManager::RefillRack()
{
    for (size_t i = 0; i < rack.size(); ++i)
    {
        ChipColumn* column = rack[i].Get();
        // A column holding exactly kRefillBelow chips is refilled as well. The top label is turned
        // on either way, so columns that needed no refill show theirs too.
        if (column->Count() <= kRefillBelow)
            column->Fill(int32_t(i) + 1, kRefillCount);
        if (Chip* top = column->Top())
            top->HideLabel(false);
    }
}

ChipColumn* ChipManager::RackColumn(int32_t id) const
{
    if (rack.empty())
        return nullptr;
    // An id outside the rack falls back to the first column: with eight columns, both 0 and 9 give
    // index 0. Null comes back only while there are no columns, so callers that must tell a bad id
    // apart have to check the range themselves.
    return (id >= 1 && id <= int32_t(rack.size())) ? rack[size_t(id - 1)].Get() : rack[0].Get();
}

ChipColumn* ChipManager::CollectionColumn(int32_t id) const
{
    if (collection.empty())
        return nullptr;
    // Has the same fallback to the first column as the rack, which is why PutInCollection checks
    // the id before it asks.
    return (id >= 1 && id <= int32_t(collection.size())) ? collection[size_t(id - 1)].Get() : collection[0].Get();
}

KolviEngine::Vector3 ChipManager::RackSlotPosition(int32_t id) const
{
    ChipColumn* column = RackColumn(id);
    return column ? column->get_transform()->get_position() : KolviEngine::Vector3(0, 0, 0);
}

KolviEngine::Vector3 ChipManager::RackSlotPositionOrZero(int32_t id) const
{
    // The range check comes first because RackSlotPosition would answer a bad id with the first
    // column's place instead of zero.
    if (id < 1 || id > int32_t(rack.size()))
        return KolviEngine::Vector3(0, 0, 0);
    return RackSlotPosition(id);
}

KolviEngine::Vector3 ChipManager::RackTopTarget(const Chip* chip) const
{
    if (!chip || chip->kind < 1 || chip->kind > int32_t(rack.size()))
        return KolviEngine::Vector3(0, 0, 0);
    const KolviEngine::Vector3 at = RackSlotPosition(chip->kind);
    // Takes the column's x and z but the fixed table height for y, so the target does not depend
    // on how many chips the column holds.
    return KolviEngine::Vector3(at.x, kTableHeight, at.z);
}

sr::Ref<Chip> ChipManager::TakeFromRack(int32_t id) const
{
    const sr::Ref<ChipPool> pool = ChipManagerParts::Pool();
    // The chip comes from the pool and the rack column keeps all of its own; it only lends the
    // place and rotation of its top chip to make the new one seem taken from there. The caller
    // gets the chip and has to see to its return.
    const sr::Ref<Chip> chip = pool ? pool->Spawn(id, false) : nullptr;
    if (!chip)
        return nullptr;
    ChipColumn* column = RackColumn(id);
    const sr::Ref<KolviEngine::Transform> moved = chip->get_transform();
    if (Chip* top = column ? column->Top() : nullptr)
    {
        const sr::Ref<KolviEngine::Transform> from = top->get_transform();
        moved->set_position(from->get_position());
        moved->set_eulerAngles(from->get_eulerAngles());
    }
    else if (column)
        moved->set_position(column->get_transform()->get_position());
    chip->HideLabel(true);
    return chip;
}

void ChipManager::PutInCollection(Chip* chip, float duration, float delay)
{
    if (!chip)
    {
        GameCore::LogWithStack("[ChipManager] No chip to collect.");
        return;
    }
    // A chip without an id has no column of its own.
    if (chip->kind < 1 || chip->kind > int32_t(kChipCount))
    {
        GameCore::LogWithStack(("[ChipManager] Chip of id " + std::to_string(chip->kind) + " goes back to the pool.").c_str());
        chip->Despawn();
        return;
    }
    // The column takes over the chip from here, and its move starts after the delay and lasts for
    // the duration.
    if (ChipColumn* column = CollectionColumn(chip->kind))
        column->Add(chip, false, duration, delay);
}

void ChipManager::RelayoutCollection()
{
    for (const sr::Ref<ChipColumn>& column : collection)
    {
        column->Relayout(true);
        // The labels are refreshed here because collected chips were added one by one; the rack's
        // relayout below moves chips only.
        column->RefreshLabels();
    }
}

void ChipManager::RelayoutRack()
{
    for (const sr::Ref<ChipColumn>& column : rack)
        column->Relayout(true);
}

// Works in two passes, since the schedule needs the chip counts of all columns before the first
// chip may leave. It returns the longest time in that schedule.
float ChipManager::CollectToRack()
{
    std::array<int32_t, kChipCount> counts{};
    std::array<bool, kChipCount> rackHasChips{};
    // Bounded by both lists as well as the chip count, so a manager that has not awoken yet gives
    // counts of zero and moves nothing.
    for (size_t i = 0; i < kChipCount && i < collection.size() && i < rack.size(); ++i)
    {
        counts[i] = collection[i]->Count();
        rackHasChips[i] = rack[i]->Top() != nullptr;
    }
    const ChipBreakdown::CollectSchedule schedule = ChipBreakdown::CollectDelays(counts, rackHasChips);
    for (size_t i = 0; i < kChipCount && i < collection.size() && i < rack.size(); ++i)
    {
        // With no chip on the rack there is no top to fly to. Such a collection column is passed
        // over whole and keeps its chips.
        if (!rackHasChips[i])
            continue;
        ChipColumn* source = collection[i].Get();
        // Read once before the loop, so all chips of this id fly to the same point even if the
        // rack changes meanwhile.
        const KolviEngine::Vector3 target = rack[i]->Top()->get_transform()->get_position();
        for (const float delay : schedule.delays[i])
        {
            // One chip leaves per delay, from the top down, and the loop ends early if the column
            // runs out first.
            const sr::Ref<Chip> chip = source->Pop();
            if (!chip)
                break;
            chip->HideLabel(true);
            // By the time it lands the chip is in no column: the pool takes it back.
            Tweening::DOMove(chip->get_transform().Get(), target, ChipBreakdown::kCollectSeconds)
                ->SetDelay(delay)
                ->OnComplete(Tweening::TweenCallback::FromLambda([chip] {
                    // The callback's reference keeps the script object, but the engine object
                    // behind it may have been destroyed while the tween ran, so it is tested
                    // before the despawn.
                    if (KolviEngine::Object::IsTruthy(chip.Get()))
                        chip->Despawn();
                }));
        }
        // Resets the column's count and total without despawning the chips it lists; the popped
        // ones are returned by their own tweens.
        source->Clear(false);
    }
    return schedule.longest;
}

namespace
{
sr::Ref<ChipMoveRequest> NewMoveRequest(TableSeat* source, int64_t value, BetChipStack* target)
{
    const sr::Ref<ChipMoveRequest> request = sr::New<ChipMoveRequest>();
    request->source = sr::Ref<TableSeat>(source);
    request->value = value;
    request->target = sr::Ref<BetChipStack>(target);
    return request;
}
} // namespace

// The request is only stored; no chip is spawned until a flight made from it starts. Its end
// position stays at the default, so a flight without a target stack would head there.
void ChipManager::QueueFlight(TableSeat* source, int64_t value, BetChipStack* target, int32_t chipKind, float spacing,
                              bool loggedFlag, bool showOnLanding, int64_t returnAmount, KolviEngine::Vector3 startPosition,
                              float speedFactor)
{
    const sr::Ref<ChipMoveRequest> request = NewMoveRequest(source, value, target);
    request->chipKind = chipKind;
    request->spacing = spacing;
    request->loggedFlag = loggedFlag;
    request->showOnLanding = showOnLanding;
    request->returnAmount = returnAmount;
    request->startPosition = startPosition;
    request->speedFactor = speedFactor;
    flightQueue.push_back(request);
    GameCore::Log("[ChipManager] Flight queued: " + request->Describe(), "Roulette");
}

void ChipManager::QueueFlightFromStack(TableSeat* source, BetChipStack* target, int64_t value, bool showOnLanding,
                                       int64_t returnAmount)
{
    const KolviEngine::Vector3 at = target ? target->get_transform()->get_position() : KolviEngine::Vector3(0, 0, 0);
    // Kind 0 leaves the choice to the flight, which derives it from the value. The stack's place
    // is used as the start only when the source seat has no view, since a flight prefers the
    // seat's stand.
    QueueFlight(source, value, target, 0, 0, false, showOnLanding, returnAmount, at, 0);
}

// An empty list of kinds is allowed and means that NextPile splits the value itself. The end
// position matters only without a target stack, because a stack's own place comes first.
void ChipManager::QueuePile(TableSeat* source, int64_t value, BetChipStack* target, bool aboveStack,
                            const std::vector<int32_t>& chipKinds, KolviEngine::Vector3 endPosition)
{
    const sr::Ref<ChipMoveRequest> request = NewMoveRequest(source, value, target);
    request->aboveStack = aboveStack;
    request->chipKinds = chipKinds;
    request->endPosition = endPosition;
    request->showOnLanding = true;
    pileQueue.push_back(request);
    GameCore::Log("[ChipManager] Pile queued: " + request->Describe(), "Roulette");
}

sr::Ref<ChipMoveRequest> ChipManager::NextFlight()
{
    if (flightQueue.empty())
        return nullptr;
    // The reference is copied before the erase, which would otherwise drop the queue's hold on the
    // request while it is still needed.
    const sr::Ref<ChipMoveRequest> request = flightQueue.front();
    flightQueue.erase(flightQueue.begin());
    GameCore::Log("[ChipManager] Next flight: " + request->Describe(), "Roulette");
    return request;
}

sr::Ref<ChipPile> ChipManager::NextPile()
{
    if (pileQueue.empty())
        return nullptr;
    const sr::Ref<ChipMoveRequest> request = pileQueue.front();
    pileQueue.erase(pileQueue.begin());
    const sr::Ref<ChipPile> pile = sr::New<ChipPile>();
    pile->owner = request->source;
    // The amount may be the server's: its split is bounded to what a pile can show.
    std::vector<int32_t> ids = request->chipKinds;
    // Kinds named by the request are used as they are. The bound passed to the split is a
    // whole-number division, so it rounds down and, multiplied by the number of kinds, does not
    // exceed the pile's cap.
    if (ids.empty())
        ids = ChipBreakdown::SplitAmount(request->value, true, ChipPile::kChipCap / int32_t(kChipCount));
    // A split that yields nothing falls back to the largest chips for the value, again held to the
    // cap.
    if (ids.empty())
        ids = ChipBreakdown::LargestChipsFor(request->value, ChipPile::kChipCap);
    // Still needed for kinds that came with the request: a completed flight gathers them from the
    // stack without a limit.
    if (ids.size() > size_t(ChipPile::kChipCap))
        ids.resize(size_t(ChipPile::kChipCap));
    BetChipStack* stack = request->target.Get();
    // A pile set above the stack starts where the visible chips end. With five of them the first
    // chip is raised by five chip heights and the third by seven.
    const float lift = stack && request->aboveStack ? ChipPile::kChipHeight * float(stack->VisibleCount()) : 0.0f;
    const KolviEngine::Vector3 base = stack ? stack->get_transform()->get_position() : request->endPosition;
    const sr::Ref<ChipPool> pool = ChipManagerParts::Pool();
    // Without a pool the pile is still returned, with its owner but no chips, and a failed spawn
    // below ends it with the chips made so far. Callers cannot take a non-null pile to hold any.
    for (size_t i = 0; i < ids.size() && pool; ++i)
    {
        const sr::Ref<Chip> chip = pool->Spawn(ids[i], false);
        if (!chip)
            break;
        chip->owner = request->source;
        // The whole request value is passed with each chip, not the chip's own worth.
        pile->Add(request->value, chip.Get(), true);
        const KolviEngine::Vector3 at = base + KolviEngine::Vector3(0, ChipPile::kChipHeight * float(i) + lift, 0);
        // Parented before it is placed, so the position set next is the final one in the world
        // whatever the manager's own transform is.
        chip->get_transform()->SetParent(get_transform().Get(), true);
        chip->get_transform()->set_position(at);
        // Start and target are the same point, so the chip counts as being at rest until something
        // gives it another target.
        chip->start = at;
        chip->target = at;
    }
    return pile;
}

// Drops only what is still waiting. Queued requests hold no spawned chips, so nothing has to go
// back to the pool; flights and piles already taken out are not affected.
void ChipManager::Clear()
{
    flightQueue.clear();
    pileQueue.clear();
}

KolviEngine::Vector3 ChipManager::SeatAnchor(TableSeat* seat)
{
    // Prefers the name anchor, falls back to the seat's own position, and gives zero for no seat.
    if (!seat || !seat->nameAnchor)
        return seat ? seat->get_transform()->get_position() : KolviEngine::Vector3(0, 0, 0);
    return seat->nameAnchor->get_position();
}

KolviEngine::Vector3 ChipManager::OwnerAnchor(TableSeat* seat, int32_t id) const
{
    // No seat stands for the dealer, whose chips belong at the rack; an id outside the rack then
    // gives the first column's place.
    return seat ? SeatAnchor(seat) : RackSlotPosition(id);
}

void ChipManager::SetAreaMode(bool mode)
{
    const RouletteTable* table = RouletteTable::get_Instance();
    if (!table)
        return;
    for (const sr::Ref<BetChipStack>& stack : table->betStacks)
    {
        if (!stack)
            continue;
        // Decided for each stack on its own: even with the mode on, an area without other players'
        // chips shows the own stack. One call can therefore leave some areas on one display and
        // some on the other, and repeating it after chips land brings them up to date.
        if (mode && !stack->OthersEmpty())
        {
            stack->ShowOtherStack();
            stack->HideOwnStack();
        }
        else
        {
            stack->HideOtherStack();
            stack->ShowOwnStack();
        }
    }
}

// One area with others' chips is enough to answer true; no table, or a list with only empty
// entries, answers false.
bool ChipManager::AnyAreaHasOthers()
{
    const RouletteTable* table = RouletteTable::get_Instance();
    if (!table)
        return false;
    for (const sr::Ref<BetChipStack>& stack : table->betStacks)
        if (stack && !stack->OthersEmpty())
            return true;
    return false;
}
} // namespace Roulette
