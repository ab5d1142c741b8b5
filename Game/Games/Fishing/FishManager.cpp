/*
 * Turns server events into changes of one list of fish and answers questions about that list for
 * bullets, locking and chains. Spawn events add fish to it, and catch events look a fish up by its
 * identifier and end in ProcessCatch, which pays, shows effects and kills. Bullets only report
 * hits from here; a fish is marked dead when the server's catch arrives. A chain catch also leaves
 * its place behind, and the next ring spawn is centred there. Listeners must be added before
 * events can arrive, and Release undoes that and empties the list.
 */
#include "Game/Games/Fishing/FishManager.h"

#include <cmath>

#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Common/ServerAmounts.h"
#include "Game/Core/Sound/GameSoundManager.h"
#include "Game/Games/Fishing/CatchEffects.h"
#include "Game/Games/Fishing/FishCannon.h"
#include "Game/Games/Fishing/FishConfig.h"
#include "Game/Games/Fishing/FishPlayerController.h"
#include "Game/Games/Fishing/PrefabFactory.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "ScriptAPI/Rendering/Settings.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Games/Fishing/FishBackground.h"
#include "Game/Games/Fishing/FishMath.h"
#include "Game/Games/Fishing/GameController.h"
#include "Game/Games/Fishing/TideController.h"

namespace Fishing
{
using KolviEngine::Vector3;

// The callbacks are built once and kept, so that RemoveListeners hands over the same objects
// AddListeners did. Each holds a plain pointer to this manager, which is sound because the single
// instance is a function static. The unfreeze callback ignores its event, which carries no data.
template<class Variant>
FishManager<Variant>::FishManager()
    : m_OnCatch(ListenerOf<CatchEvent, &FishManager::OnCatch>(this)),
      m_OnChainCatch(ListenerOf<ChainCatchEvent, &FishManager::OnCatchEvent>(this)),
      m_OnMultiCatch(ListenerOf<MultiCatchEvent, &FishManager::OnMultiCatch>(this)),
      m_OnSpawnBatch(ListenerOf<SpawnBatchEvent, &FishManager::OnSpawnBatch>(this)),
      m_OnBurstSpawn(ListenerOf<BurstSpawnEvent, &FishManager::OnBurstSpawn>(this)),
      m_OnUnfreeze(GameCore::EventCallback::FromLambda([this](sr::Ref<GameCore::GameEvent>) { UnfreezeAll(); }))
{
}

// The one list of key and callback pairs. Adding and removing both walk it, so a pair written here
// is registered and unregistered alike, and one left out is neither.
template<class Variant>
template<class Visit>
void FishManager<Variant>::EachListener(Visit visit)
{
    visit(FishEventId::Catch, m_OnCatch);
    visit(FishEventId::SpawnBatch, m_OnSpawnBatch);
    visit(FishEventId::BurstSpawn, m_OnBurstSpawn);
    visit(FishEventId::ChainCatch, m_OnChainCatch);
    visit(FishEventId::MultiCatch, m_OnMultiCatch);
    visit(FishEventId::Unfreeze, m_OnUnfreeze);
}

template<class Variant>
void FishManager<Variant>::AddListeners()
{
    GameCore::AddSceneListeners([this](auto add) { EachListener(add); });
    // The flag only feeds HasListeners; neither adding nor removing tests it.
    m_Listening = true;
}

template<class Variant>
void FishManager<Variant>::RemoveListeners()
{
    GameCore::RemoveSceneListeners([this](auto remove) { EachListener(remove); });
    m_Listening = false;
}

// A null or destroyed fish is dropped, so the spawning methods can pass on a result without
// checking it. New fish go to the end, which keeps the list in spawn order.
template<class Variant>
void FishManager<Variant>::Add(FishType* fish)
{
    if (KolviEngine::Object::IsTruthy(fish))
        fishes.push_back(sr::Ref<FishType>(fish));
}

// Entries are matched by pointer, so a fish whose engine object is already destroyed can still be
// removed. Erasing moves the later entries down one place and keeps their order, which FindById,
// the bullet walk and the first variant's locking depend on.
template<class Variant>
void FishManager<Variant>::Remove(FishType* fish)
{
    FishPlayerControllerOf<Variant>* player = FishPlayerControllerOf<Variant>::Current;
    // The lock is let go first, so the own cannon does not go on aiming at a fish that has left
    // the list.
    if (player && player->OwnCannon && player->OwnCannon->lockTarget.Get() == fish)
        SetLockTarget(nullptr);
    const auto found = std::find_if(fishes.begin(), fishes.end(), [fish](const sr::Ref<FishType>& entry) { return entry.Get() == fish; });
    if (found != fishes.end())
        fishes.erase(found);
}

template<class Variant>
bool FishManager<Variant>::HasFish()
{
    // The first variant counts every entry, even a dead fish or one out of sight; the second goes
    // on to look for one that is alive and on screen.
    if constexpr (std::is_same_v<Variant, FirstVariant>)
        return !fishes.empty();
    for (const sr::Ref<FishType>& entry : fishes)
    {
        FishType* fish = entry.Get();
        if (KolviEngine::Object::IsTruthy(fish) && !fish->isDead && IsOnScreen(fish->get_transform().Get()))
            return true;
    }
    return false;
}

// Gives the first entry with the identifier, or null. Only null references are skipped, so the
// result may be a destroyed object or a fish already marked dead; callers test it with IsTruthy
// before use.
template<class Variant>
typename FishManager<Variant>::FishType* FishManager<Variant>::FindById(int32_t id)
{
    for (const sr::Ref<FishType>& fish : fishes)
        if (fish && fish->id == id)
            return fish.Get();
    return nullptr;
}

// Live means that the engine object still exists; isDead is not tested, so a caught fish still in
// the list is included. The operation must not add or remove fish, because that would invalidate
// the running loop.
template<class Variant>
void FishManager<Variant>::EachLiveFish(void (FishOf<Variant>::*operation)())
{
    for (const sr::Ref<FishType>& fish : fishes)
        if (KolviEngine::Object::IsTruthy(fish.Get()))
            (fish.Get()->*operation)();
}

template<class Variant>
void FishManager<Variant>::SpeedUpAll()
{
    EachLiveFish(&FishType::SpeedUp);
}

template<class Variant>
void FishManager<Variant>::FreezeAll()
{
    EachLiveFish(&FishType::Freeze);
    // The second variant's tide formation is moved by its own controller, so it is paused along
    // with the fish; UnfreezeAll has the matching resume.
    if constexpr (std::is_same_v<Variant, SecondVariant>)
        TideController<Variant>::Instance().PauseFormation();
}

template<class Variant>
void FishManager<Variant>::UnfreezeAll()
{
    EachLiveFish(&FishType::Unfreeze);
    if constexpr (std::is_same_v<Variant, SecondVariant>)
        TideController<Variant>::Instance().ResumeFormation();
}

template<class Variant>
void FishManager<Variant>::ClearAll()
{
    GameCore::LogWithStack("The table's fish are cleared", Variant::kName);
    for (const sr::Ref<FishType>& entry : fishes)
    {
        FishType* fish = entry.Get();
        if (!KolviEngine::Object::IsTruthy(fish))
            continue;
        if constexpr (std::is_same_v<Variant, SecondVariant>)
        {
            // The fish in sight swim off fast instead.
            if (IsOnScreen(fish->get_transform().Get()))
            {
                // These fish leave the list with the others below, so FindById, FreezeAll and
                // locking no longer reach them while they swim away.
                fish->SpeedUp();
                continue;
            }
        }
        // As in EachLiveFish, the list must stay unchanged during the loop; it is emptied only
        // afterwards.
        fish->DestroyWithMembers();
    }
    fishes.clear();
    // The kept shapes go by place in the list, and after the clearing the same places will belong
    // to other fish.
    m_HitShapes.Forget();
}

// The instance outlives a scene, so Init can be called again after this. The speed table,
// lockEnabled, the last catch place and the burst centre are left as they are.
template<class Variant>
void FishManager<Variant>::Release()
{
    ClearAll();
    RemoveListeners();
    myCatchCount.fill(0);
}

// Projects the position to screen pixels and compares x and y with the screen grown by the margin.
// On a screen 1920 wide the second variant accepts x from -50 to 1970, the first from 0 to 1920.
// Without a transform, a view or a camera the answer is false.
template<class Variant>
bool FishManager<Variant>::IsOnScreen(KolviEngine::Transform* transform)
{
    FishTableViewOf<Variant>* view = FishTableViewOf<Variant>::Current;
    if (!KolviEngine::Object::IsTruthy(transform) || !view || !KolviEngine::Object::IsTruthy(view->tableCamera.Get()))
        return false;
    const Vector3 point = view->tableCamera->WorldToScreenPoint(transform->get_position());
    return point.x >= -kScreenMargin && point.y >= -kScreenMargin &&
           point.x <= float(KolviEngine::Screen::get_width()) + kScreenMargin &&
           point.y <= float(KolviEngine::Screen::get_height()) + kScreenMargin;
}

// The steps run from the centre marker to the form and then the size; an early return leaves the
// shape as it was default-built. The limits differ by variant, so a change to one branch does not
// carry over to the other.
template<class Variant>
FishHitShape FishManager<Variant>::ReadHitShape(FishType& fish, float minHalf, HitShapeSources* sources)
{
    FishHitShape shape;
    KolviEngine::Transform* anchor = fish.HitMarker(0, FishType::kCentreMarker);
    if (!anchor)
        return shape;
    // The centre is below the fish's root, so its flag also notes the root's turn.
    if (sources)
        sources->Add(anchor);
    shape.centre = anchor->get_position();
    constexpr bool first = std::is_same_v<Variant, FirstVariant>;
    if constexpr (first)
    {
        // These kinds return before the sprite is measured, so they can be hit even when
        // BodyHalfSizes fails. Kind 20 gets radius 3, kinds 18 and 19 get 2.
        if (fish.kind == 18 || fish.kind == 19 || fish.kind == 20)
        {
            shape.form = FishHitShape::Form::Round;
            shape.radius = fish.kind == 20 ? 3.0f : 2.0f;
            return shape;
        }
    }
    float halfWidth = 0, halfHeight = 0;
    if (!fish.BodyHalfSizes(halfWidth, halfHeight))
        return shape;
    // The minimum is applied before the variant's extra is added. A half width of 0.3 with a
    // minimum of 0.55 ends near 0.60 in the first variant and at 0.61 in the second.
    halfWidth = std::max(halfWidth, minHalf);
    halfHeight = std::max(halfHeight, minHalf);
    shape.form = FishHitShape::Form::Box;
    if constexpr (first)
    {
        // A fish turned upright across the screen is as wide as it is high.
        const float angle = fish.get_transform()->get_localEulerAngles().x;
        // Upright means within 30 degrees of 90 or 270, ends included: 100 counts, 130 does not. A
        // body of half sizes 0.6 by 0.9 then gets just under 0.95 both ways instead of 0.65 by
        // 0.95.
        const bool upright = (angle >= 60 && angle <= 120) || (angle >= 240 && angle <= 300);
        // The box's edge does not hit: the largest half sizes below the limits.
        shape.halfWidth = std::nextafter((upright ? halfHeight : halfWidth) + 0.05f, 0.0f);
        shape.halfHeight = std::nextafter(halfHeight + 0.05f, 0.0f);
    }
    else
    {
        shape.halfWidth = halfWidth + 0.06f;
        shape.halfHeight = halfHeight + 0.08f;
        if (fish.kind == kFreezeKind)
        {
            // The height is cut after the extra was added: 1.12 becomes 1.20 and then 0.40. The
            // two markers make up for the flatter box by adding their own places to the shape; a
            // missing marker is skipped. Index 0 is the centre, so they start at 1.
            shape.halfHeight /= 3;
            for (size_t i = 0; i < std::size(kHitMarkers); ++i)
                if (KolviEngine::Transform* marker = fish.HitMarker(i + 1, kHitMarkers[i]))
                {
                    if (sources)
                        sources->Add(marker);
                    shape.AddPoint(marker->get_position());
                }
        }
    }
    return shape;
}

// Reads the shape afresh on every call and keeps nothing, unlike the walk in CheckBulletHit.
template<class Variant>
bool FishManager<Variant>::HitTest(FishType& fish, float x, float y, float z, float minHalf)
{
    return ReadHitShape(fish, minHalf).Contains({x, y, z});
}

// The upper limit applies only while the controller gives a chair count above 0; until then SeatAt
// decides. The server chair is mapped to its place in this player's view before the seat is looked
// up.
template<class Variant>
typename FishManager<Variant>::SeatType* FishManager<Variant>::SeatOfChair(int32_t chair)
{
    FishTableViewOf<Variant>* view = FishTableViewOf<Variant>::Current;
    const sr::Ref<ControllerOf<Variant>> game = ControllerOf<Variant>::Instance();
    // A chair outside the table, or one without a seat (a room of more chairs), has none.
    if (!view || chair < 0 || (game->get_ChairCount() > 0 && chair >= game->get_ChairCount()))
        return nullptr;
    SeatType* seat = view->SeatAt(FishPlayerControllerOf<Variant>::ViewChairOf(chair));
    return KolviEngine::Object::IsTruthy(seat) ? seat : nullptr;
}

template<class Variant>
bool FishManager<Variant>::CheckBulletHit(BulletType& bullet)
{
    // A bullet with a living target is tested against that fish alone and passes over the others.
    // Once the target is dead or destroyed, the bullet is tested against the whole list like an
    // untargeted one.
    FishType* target = bullet.target.Get();
    if (KolviEngine::Object::IsTruthy(target) && !target->isDead)
        return TryHit(target, bullet);
    if (!KolviEngine::Object::IsTruthy(&bullet))
        return false;
    // The bullet's place read once, each fish's shape as the frame's walks keep it. A miss changes
    // nothing and the walk stops at the first hit, so only the fish hit is held (its hit report
    // may change the list).
    const Vector3 at = bullet.get_transform()->get_position();
    // The second variant tests in the plane z = 0, whatever the bullet's depth. TryHit must use
    // the same rule, or targeted and free bullets would hit differently.
    const float z = std::is_same_v<Variant, FirstVariant> ? at.z : 0.0f;
    m_HitShapes.BeginWalk(fishes.size());
    for (size_t i = 0; i < fishes.size(); ++i)
    {
        FishType* fish = fishes[i].Get();
        if (!KolviEngine::Object::IsTruthy(fish) || fish->isDead)
            continue;
        // The lambda passes the sources along, so the kept shape comes with the transforms it was
        // read from. The reference is used only for the test just below, before the hit can change
        // anything.
        const FishHitShape& shape = m_HitShapes.At(i, *fish, [](FishType& one, HitShapeSources& sources) {
            return ReadHitShape(one, kBulletHalfSize, &sources);
        });
        if (shape.Contains({at.x, at.y, z}))
        {
            const sr::Ref<FishType> hit(fish);
            TakeHit(*hit, bullet, at);
            return true;
        }
    }
    return false;
}

template<class Variant>
bool FishManager<Variant>::TryHit(FishType* fish, BulletType& bullet)
{
    // The place is read into a value here, because TakeHit destroys the bullet before it shows the
    // net there.
    return TryHit(fish, bullet, bullet.get_transform()->get_position());
}

template<class Variant>
bool FishManager<Variant>::TryHit(FishType* fish, BulletType& bullet, const Vector3& at)
{
    if (!KolviEngine::Object::IsTruthy(fish) || fish->isDead)
        return false;
    const float z = std::is_same_v<Variant, FirstVariant> ? at.z : 0.0f;
    if (!HitTest(*fish, at.x, at.y, z, kBulletHalfSize))
        return false;
    TakeHit(*fish, bullet, at);
    return true;
}

// The fish is not marked dead here; that waits for ProcessCatch. The bullet's fields are still
// read after DestroySelf, so the caller must keep the object itself alive through this call.
template<class Variant>
void FishManager<Variant>::TakeHit(FishType& fish, BulletType& bullet, const Vector3& at)
{
    bullet.DestroySelf();
    const auto* owner = bullet.owner.Get();
    // A bullet without an owner or a seat reports nothing, but it is still used up and its net
    // still shows.
    if (KolviEngine::Object::IsTruthy(owner) && KolviEngine::Object::IsTruthy(owner->seat.Get()))
        fish.ReportHit(int16_t(owner->seat->Chair), bullet.kind, bullet.bulletId, owner->seat->Level);
    // In the second variant bullet kinds 3 and 7 give a net of 1.3 and kind 5 one of 1; the first
    // variant always uses 1.
    const float netScale = !std::is_same_v<Variant, FirstVariant> && (bullet.kind == 3 || bullet.kind == 7) ? kBigNetScale : 1.0f;
    HitNetEffectOf<Variant>::Spawn(1, at, netScale);
}

// The variants choose differently: the first takes the earliest fish in the list near the tap, the
// second collects each fish whose shape holds the point and takes the front one. False means that
// lock mode is off or nothing was found, and the old target then stays.
template<class Variant>
bool FishManager<Variant>::TryLockAt(SeatType* seat, float x, float y)
{
    if (!lockEnabled)
        return false;
    FishType* chosen = nullptr;
    if constexpr (std::is_same_v<Variant, FirstVariant>)
    {
        for (const sr::Ref<FishType>& fish : fishes)
        {
            if (!KolviEngine::Object::IsTruthy(fish.Get()))
                continue;
            const Vector3 at = fish->get_transform()->get_position();
            // The limit itself is outside: a fish exactly 1 away is not taken, while offsets of
            // 0.6 and 0.7, about 0.92 away, are enough. Depth plays no part, and a nearer fish
            // later in the list is not considered.
            if (std::hypot(at.x - x, at.y - y) < kLockDistance)
            {
                chosen = fish.Get();
                break;
            }
        }
    }
    else
    {
        std::vector<FishType*> candidates;
        for (const sr::Ref<FishType>& fish : fishes)
            if (KolviEngine::Object::IsTruthy(fish.Get()) && HitTest(*fish, x, y, 0, kBulletHalfSize))
                candidates.push_back(fish.Get());
        if (!candidates.empty())
            chosen = SortByDepth(candidates);
    }
    if (!chosen)
        return false;
    SetLockTarget(chosen);
    if (KolviEngine::Object::IsTruthy(seat))
        seat->ShowLockTarget(chosen->kind, chosen->subKind);
    if constexpr (!std::is_same_v<Variant, FirstVariant>)
        if (FishTableViewOf<Variant>* view = FishTableViewOf<Variant>::Current)
            view->HideLockHint();
    return true;
}

// Reorders the caller's vector in place. The sort is stable, so of two fish at the same depth the
// one spawned earlier wins.
template<class Variant>
typename FishManager<Variant>::FishType* FishManager<Variant>::SortByDepth(std::vector<FishType*>& candidates)
{
    if (candidates.empty())
        return nullptr;
    std::stable_sort(candidates.begin(), candidates.end(), [](FishType* a, FishType* b) {
        return a->get_transform()->get_position().z < b->get_transform()->get_position().z;
    });
    return candidates.front();
}

// Null clears the lock. Without a player controller or an own cannon the call does nothing.
template<class Variant>
void FishManager<Variant>::SetLockTarget(FishType* fish)
{
    FishPlayerControllerOf<Variant>* player = FishPlayerControllerOf<Variant>::Current;
    if (player && player->OwnCannon)
        player->OwnCannon->lockTarget = sr::Ref<FishType>(fish);
}

template<class Variant>
void FishManager<Variant>::OnCatch(const CatchEvent& event)
{
    const CatchRecord& record = event.Value;
    // A larger number only writes a line to the log; the catch is processed all the same.
    if (record.Number > kLargestCatchNumber)
        GameCore::LogWithStack("Catch number " + std::to_string(record.Number), Variant::kName);
    // The boost of a flagged catch is the cannon's.
    ProcessCatch(FindById(record.FishId), record.Chair, record.Won, record.Coins);
}

// In the second variant the every-kind value is itself a kind number, 22, so that kind cannot be
// asked for on its own.
template<class Variant>
std::vector<int32_t> FishManager<Variant>::GetOnScreenFishIds(int32_t kind)
{
    std::vector<int32_t> ids;
    for (const sr::Ref<FishType>& fish : fishes)
        if (KolviEngine::Object::IsTruthy(fish.Get()) && (kind == kEveryKind || fish->kind == kind) &&
            IsOnScreen(fish->get_transform().Get()))
            ids.push_back(fish->id);
    return ids;
}

template<class Variant>
void FishManager<Variant>::RequestChainKill(int32_t fishId, int32_t kind)
{
    const std::vector<int32_t> ids = GetOnScreenFishIds(kind);
    GameCore::LogWithStack("Chain of " + std::to_string(ids.size()) + " fish", Variant::kName);
    SendChain(int16_t(ControllerOf<Variant>::Instance()->get_MyChair()), fishId, ids);
}

template<class Variant>
void FishManager<Variant>::SendChain(int16_t chair, int32_t fishId, const std::vector<int32_t>& ids)
{
    // More than the request holds: the count goes as it is and the list stays zero.
    ChainKillRequest request = MakeChainKillRequest(
        chair, fishId, ids.size() <= kChainKillIds ? std::span<const int32_t>(ids) : std::span<const int32_t>());
    // MakeChainKillRequest is given an empty list when there are too many fish, so the true count
    // has to be written after it returns. For a list that fits, this is simply its length.
    request.Count = int32_t(ids.size());
    ControllerOf<Variant>::Instance()->SendChainKill(request);
}

// Both variants note the place of the catch, whichever chair made it, for the ring that may
// follow. After that the first variant pays and kills the fish at once, while the second leaves it
// alive and sends a request for the own chair only.
template<class Variant>
void FishManager<Variant>::OnCatchEvent(const ChainCatchEvent& event)
{
    const ChainCatchRecord& record = event.Value;
    FishType* fish = FindById(record.FishId);
    if (!KolviEngine::Object::IsTruthy(fish))
        return;
    const Vector3 at = fish->get_transform()->get_position();
    const sr::Ref<ControllerOf<Variant>> game = ControllerOf<Variant>::Instance();
    const bool own = game->IsMyChair(record.Chair);
    if constexpr (std::is_same_v<Variant, FirstVariant>)
    {
        GameCore::LogWithStack("Chain catch of kind " + std::to_string(fish->kind), Variant::kName);
        lastCatchX = at.x;
        lastCatchY = at.y;
        lastCatchZ = 0;
        // The identifier and the chain kind are copied before ProcessCatch, which ends in the
        // fish's death.
        const int32_t fishId = fish->id;
        // The group kind and kind 17 stand for another kind, held in subKind: kind 17 with subKind
        // 4 asks for the fish of kind 4. Other kinds ask for their own.
        const int32_t chainKind = fish->kind == Variant::kGroupKind || fish->kind == 17 ? fish->subKind : fish->kind;
        SeatType* seat = SeatOfChair(record.Chair);
        // The new balance is built from the seat's label, which must be read before ProcessCatch
        // overwrites it: a label of 500 and a win of 120 give 620. Without a seat the sum starts
        // at 0 and is not shown.
        const int64_t shown = seat ? seat->LabelCoins() : 0;
        ProcessCatch(fish, record.Chair, record.Won, GameCore::AddAmounts<int64_t>(record.Won, shown, "chain catch coins"));
        if (own)
            RequestChainKill(fishId, chainKind);
        else
            GameCore::LogWithStack("Chain catch of another chair", Variant::kName);
    }
    else
    {
        lastCatchX = at.x;
        lastCatchY = at.y;
        lastCatchZ = at.z;
        if (!own)
        {
            GameCore::LogWithStack("Chain catch of another chair", Variant::kName);
            return;
        }
        // Kind 22 takes every fish on screen, 23 and 24 those of their subKind, so kind 23 with
        // subKind 5 lists the fish of kind 5. The value -2 marks a kind without a chain, for which
        // nothing is sent.
        const int32_t chainKind = fish->kind == 22 ? kEveryKind : fish->kind == 23 || fish->kind == 24 ? fish->subKind : -2;
        if (chainKind == -2)
            return;
        SendChain(record.Chair, fish->id, GetOnScreenFishIds(chainKind));
    }
}

template<class Variant>
void FishManager<Variant>::OnMultiCatch(const MultiCatchEvent& event)
{
    const MultiCatchRecord& record = event.Value;
    GameCore::LogWithStack("Multiple catch of " + std::to_string(record.Count) + " fish", Variant::kName);
    // The main fish is handled apart from the list, so it is processed even when the count is 0.
    // Each call gets the same final balance, and only the amount won differs from fish to fish.
    ProcessCatch(FindById(record.MainFishId), record.Chair, record.MainCoins, record.Coins);
    if constexpr (std::is_same_v<Variant, SecondVariant>)
        GameCore::Log("Multiple catch's main fish won " + std::to_string(record.MainCoins), Variant::kName);
    constexpr int32_t most = int32_t(std::size(MultiCatchRecord{}.FishIds));
    if (record.Count > most)
        GameCore::LogWithStack("Multiple catch count " + std::to_string(record.Count) + " cut to " + std::to_string(most),
                               Variant::kName);
    // Read out of the packed record first: a reference into it would be misaligned.
    const int32_t declared = record.Count;
    // The server's count is not used as a loop limit directly: -3 gives no fish, and a count above
    // the array's length stops at its last entry.
    const int32_t count = std::clamp(declared, 0, most);
    for (int32_t i = 0; i < count; ++i)
        ProcessCatch(FindById(record.FishIds[i]), record.Chair, int64_t(record.FishCoins[i]), record.Coins);
}

// The common end of every catch. A fish that is unknown or gone stops it at once, so neither the
// coins nor the win total change. The steps read the fish's place, parent and effect, which is why
// Die comes last.
template<class Variant>
void FishManager<Variant>::ProcessCatch(FishType* fish, int32_t chair, int64_t won, int64_t coins)
{
    if (!KolviEngine::Object::IsTruthy(fish))
        return;
    const int32_t kind = fish->kind;
    // Volume scale 0 plays at the effect volume itself.
    if (kind >= kFirstBigKind && GamePlatform::BehaviourSingleton<GameCore::GameSoundManager>::Exists())
        GamePlatform::BehaviourSingleton<GameCore::GameSoundManager>::get_Instance()->PlayEffect(
            PrefabFactory::Instance().LoadClip(kBigCatchClip).Get(), false, 0.0f);
    // Set before the rest so that bullets, and the second variant's HasFish, pass over the fish
    // from now on.
    fish->isDead = true;
    // The chair comes from the server: only a kind of the counters is counted.
    if (ControllerOf<Variant>::Instance()->IsMyChair(chair))
    {
        // The range check guards only the counter array; the win total grows by the amount won
        // even for a kind that has no counter.
        if (kind >= 0 && size_t(kind) < myCatchCount.size())
            ++myCatchCount[size_t(kind)];
        FishConfig<Variant>::Instance().winTotal += won;
    }
    SeatType* seat = SeatOfChair(chair);
    // The second variant shows the new count only through the reward's delayed score.
    if constexpr (std::is_same_v<Variant, FirstVariant>)
        if (seat)
            seat->SetCoins(coins);
    if (FishTableViewOf<Variant>* view = FishTableViewOf<Variant>::Current; view && seat)
    {
        const Vector3 at = fish->get_transform()->get_position();
        // Without a seat or a view there is no reward display, but the fish still dies. Only an
        // effect number above 0 is flagged to the reward, whereas the test below spawns one for
        // any number but 0: -1 spawns an effect without the flag.
        view->StartCatchReward(seat, won, won, FishPlayerControllerOf<Variant>::ViewChairOf(chair), coins, fish->catchEffect > 0,
                               at.x, at.y, at.z);
    }
    if (fish->catchEffect != 0)
        CatchEffectOf<Variant>::Spawn(fish->catchEffect, fish->get_transform()->get_parent().Get(),
                                      fish->get_transform()->get_position());
    // The caught fish is still in the list, so it is frozen with the others just before it dies.
    if (kind == kFreezeKind)
        FreezeAll();
    fish->Die();
}

template<class Variant>
void FishManager<Variant>::OnSpawnBatch(const SpawnBatchEvent& event)
{
    for (const FishSpawnRecord& record : event.Records)
    {
        const int32_t kind = record.Kind;
        if (kind == Variant::kLoggedSpawnKind)
            GameCore::LogWithStack("Spawn of kind " + std::to_string(kind), Variant::kName);
        // Fish::Spawn refuses the kinds outside the table with its line.
        SpawnFromRecord(record);
    }
}

// Turns the record's three server points into world points at the fish root's depth, or at 0
// without a root, and adds the fish made from them.
template<class Variant>
void FishManager<Variant>::SpawnFromRecord(const FishSpawnRecord& record)
{
    FishBackgroundOf<Variant>* background = FishBackgroundOf<Variant>::Current;
    const float depth = background && KolviEngine::Object::IsTruthy(background->fishRoot.Get())
                            ? background->fishRoot->get_position().z
                            : 0.0f;
    // Read once for the whole record, so that all three points are turned the same way and the
    // path keeps its shape.
    const bool flipped = ControllerOf<Variant>::Instance()->IsMyChairInFirstHalf();
    Vector3 points[3];
    for (int32_t i = 0; i < 3; ++i)
    {
        KolviEngine::Vector2 server{record.Points[i].X, record.Points[i].Y};
        // The turn must come before the conversion, because FlipPoint works in the server's 1400
        // by 900 area: (100, 200) becomes (1300, 700).
        if (flipped)
            server = FlipPoint(server.x, server.y);
        const Vector3 world = FishMath<Variant>::ServerToWorld(server.x, server.y);
        points[i] = Vector3(world.x, world.y, depth);
    }
    Add(FishType::Spawn(record, points[0], points[1], points[2]).Get());
}

// Spawns the record's fish in a ring around the last chain catch, or around the origin if there
// has been none. One helper object is turned step by step, and each fish swims straight along its
// up direction.
template<class Variant>
void FishManager<Variant>::OnBurstSpawn(const BurstSpawnEvent& event)
{
    const BurstSpawnRecord& record = event.Value;
    GameCore::Log("Ring spawn of " + std::to_string(record.Count) + " fish, flag " + std::to_string(record.Flag),
                  Variant::kName);
    // The helper is reused between rings and made anew when the old one has been destroyed.
    if (!KolviEngine::Object::IsTruthy(burstCentre.Get()))
        burstCentre = KolviEngine::GameObject::Create(NameText(kBurstCentreName));
    const sr::Ref<KolviEngine::Transform> centre = burstCentre->get_transform();
    centre->set_position({lastCatchX, lastCatchY, std::is_same_v<Variant, FirstVariant> ? lastCatchZ : 0.0f});
    // The last ring left the helper turned; without this reset the new ring would start from that
    // angle.
    centre->set_localEulerAngles({0, 0, 0});
    // The record holds at most its arrays' length of fish.
    const int32_t declared = record.Count; // out of the packed record before it is referenced
    const int32_t count = std::clamp(declared, 0, int32_t(sizeof(record.Kinds) / sizeof(record.Kinds[0])));
    // In the second variant the first sub-kind serves the whole ring.
    const int32_t subKind = std::is_same_v<Variant, FirstVariant> ? 0 : record.SubKinds[0];
    for (int32_t i = 0; i < count; ++i)
    {
        // The turn comes before the spawn, so with 8 fish the first is at 45 degrees and the last
        // at 360. A count of 0 never reaches the division.
        centre->Rotate({0, 0, 1}, 360.0f / float(count), KolviEngine::Space::Self);
        Add(FishType::SpawnStraight(record.FishIds[i], record.Kinds[i], subKind, kRingSpawnSpeed, centre->get_position(),
                                    centre->get_up())
                .Get());
    }
}

// The member templates are defined in this source file, so the two variants are instantiated here
// for other sources to link against. A further variant would need its own line.
template class FishManager<FirstVariant>;
template class FishManager<SecondVariant>;
} // namespace Fishing
