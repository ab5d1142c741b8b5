/*
 * Lays out a tide of fish as four rings and a centre fish around each of two anchors, then sends
 * them off group by group at set times. Begin reads the tide record in order, with nextEntry as
 * the cursor shared by the ring methods, and files each fish both in its release group and with
 * the fish manager. The first variant starts one delayed coroutine per group; the second counts
 * seconds in Update, which lets Pause push the remaining releases back.
 */
#include "Game/Games/Fishing/FishTideFormation.h"

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Games/Fishing/FishManager.h"

namespace Fishing
{
using KolviEngine::Vector3;

namespace
{
// Group, anchor (0 A, 1 B), fish, radius; the rings take the record's entries in this order.
struct RosetteRing
{
    int32_t group;
    int32_t anchor;
    // A float so that the angle step keeps its fraction: 13 fish stand 360 / 13, about 27.7
    // degrees, apart.
    float count;
    float radius;
};
// The counts add up to 4 * 40 + 2 * 24 + 2 * 13 = 234, so the rings use entries 0 to 233 and the
// centre fish 234 and 235. A changed count or order moves later fish to other entries, and a
// changed total no longer fits those two fixed indices.
constexpr RosetteRing kRosetteRings[] = {{0, 1, 40, 3.5f}, {0, 0, 40, 3.5f}, {1, 0, 40, 3}, {1, 1, 40, 3},
                                         {2, 1, 24, 2.2f}, {2, 0, 24, 2.2f}, {3, 0, 13, 1.7f}, {3, 1, 13, 1.7f}};
// Follows ring groups 0 to 3, so both centre fish leave together as a group of their own.
constexpr int32_t kCentreGroup = 4;
} // namespace

// The record needs 236 ids and kinds. It is stored and the cursor set to 0 before any ring is
// placed, because the ring methods read both. Each ring's kind is taken from the cursor before the
// ring moves it, so from its first entry: 0, 40, 80, 120, 160, 184, 208 and 221.
template<class Variant>
void FishTideFormationOf<Variant>::Begin(TideRecord tide)
{
    record = tide;
    nextEntry = 0;
    for (const RosetteRing& ring : kRosetteRings)
        PlaceRing(groups[size_t(ring.group)], (ring.anchor == 0 ? anchorA : anchorB).Get(), GetRingKind(nextEntry),
                  ring.count, ring.radius);
    if constexpr (TideFormationOf<Variant>::kSecond)
    {
        // The variants give the two centre entries to opposite anchors: here 234 goes to B, in the
        // first variant to A.
        PlaceCentreFish(234, anchorB.Get());
        PlaceCentreFish(235, anchorA.Get());
        elapsedSeconds = 0;
        lastTick = KolviEngine::Time::get_realtimeSinceStartup();
        scheduleRunning = true;
    }
    else
    {
        PlaceCentreFish(235, anchorB.Get());
        PlaceCentreFish(234, anchorA.Get());
        for (int32_t group = 0; group < kGroups; ++group)
            this->StartCoroutine(ReleaseLater(group, releaseTimes[size_t(group)]));
    }
}

// Angles start at -90 and go down by 360 / count: in a ring of 40 they are -90, -99, -108 and so
// on to -441.
template<class Variant>
void FishTideFormationOf<Variant>::PlaceRing(Group& group, KolviEngine::Transform* anchor, int32_t ringKind, float count,
                                             float radius)
{
    for (int32_t i = 0; float(i) < count; ++i)
        PlaceRingFish(group, anchor, ringKind, -(float(i * 360) / count + 90.0f), radius);
}

template<class Variant>
void FishTideFormationOf<Variant>::PlaceRingFish(Group& group, KolviEngine::Transform* anchor, int32_t ringKind,
                                                 float angle, float radius)
{
    const int32_t id = record.FishIds[size_t(nextEntry)];
    const int32_t kind = record.Kinds[size_t(nextEntry)];
    // Moved on before any early return, so a missing anchor or a fish that does not come still
    // uses up its entry and the later fish keep theirs.
    ++nextEntry;
    if (!anchor)
        return;
    // The anchor serves as a pointer: once turned, its up axis gives the direction from the centre
    // to the fish's place. Fish already attached swing along and come back with the reset below.
    anchor->Rotate(Vector3::get_forward(), angle);
    const Vector3 position = anchor->get_up() * radius + anchor->get_position();
    // Turned back whether or not the fish comes, so the ring's next fish turns from the same start.
    anchor->set_localEulerAngles({0, 0, 0});
    const sr::Ref<FishType> fish = FishType::SpawnAt(id, kind, ringKind, nullptr, position);
    if (!fish)
        return;
    const sr::Ref<KolviEngine::Transform> transform = fish->get_transform();
    transform->SetParent(anchor);
    // The pitch follows the place on the ring: in a ring of 40 the first fish gets 90, the second
    // 99.
    transform->set_localEulerAngles({-angle, 90, 0});
    group.push_back(fish);
    FishManager<Variant>::Instance().Add(fish.Get());
}

// Takes its entry as an argument and leaves nextEntry alone. The fish ends up under the anchor in
// both variants; the second spawns it under the anchor's parent first. Only the local depth is
// replaced, so x and y stay as spawned.
template<class Variant>
void FishTideFormationOf<Variant>::PlaceCentreFish(int32_t entry, KolviEngine::Transform* anchor)
{
    if (!anchor)
        return;
    KolviEngine::Transform* parent = nullptr;
    if constexpr (TideFormationOf<Variant>::kSecond)
        parent = anchor->get_parent().Get();
    const sr::Ref<FishType> fish =
        FishType::SpawnAt(record.FishIds[size_t(entry)], record.Kinds[size_t(entry)], 0, parent, anchor->get_position());
    // A centre fish that does not come leaves the rings' schedule as it is.
    if (!fish)
        return;
    const sr::Ref<KolviEngine::Transform> transform = fish->get_transform();
    transform->SetParent(anchor);
    const Vector3 local = transform->get_localPosition();
    transform->set_localPosition({local.x, local.y, kCentreDepth});
    transform->set_localEulerAngles({270, 90, 0});
    groups[kCentreGroup].push_back(fish);
    FishManager<Variant>::Instance().Add(fish.Get());
}

template<class Variant>
sr::Enumerator FishTideFormationOf<Variant>::ReleaseLater(int32_t group, float delay)
{
    co_yield sr::New<KolviEngine::WaitForSeconds>(delay);
    Release(groups[size_t(group)]);
}

// Each fish leaves from where it is at that moment, along its own heading, so the fish of a ring
// take different directions.
template<class Variant>
void FishTideFormationOf<Variant>::Release(Group& group)
{
    this->ReleaseFish(group, [](FishType& fish) {
        fish.MoveStraight(fish.get_transform()->get_position(), fish.GetHeading(), kLeavingSpeed);
    });
}

// Counts at most one second per call and measures the next from this call, so late frames delay
// the schedule: a tick at 10.0 followed by a call at 11.3 adds 1, and the next is due at 12.3.
// Releases match by equality, so release times have to be whole seconds.
template<class Variant>
void FishTideFormationOf<Variant>::Update()
{
    if (!scheduleRunning)
        return;
    const float now = KolviEngine::Time::get_realtimeSinceStartup();
    if (now - lastTick < 1)
        return;
    elapsedSeconds += 1;
    lastTick = now;
    for (int32_t group = 0; group < kGroups; ++group)
        if (elapsedSeconds == releaseTimes[size_t(group)])
            Release(groups[size_t(group)]);
    // The last group's time ends the schedule, so no other group may have a later one.
    if (elapsedSeconds >= releaseTimes[kGroups - 1])
        scheduleRunning = false;
}

template<class Variant>
void FishTideFormationOf<Variant>::Clear()
{
    // Stopped first, so Update does not release groups that have been cleared.
    scheduleRunning = false;
    this->ClearFormation();
}

// Update goes on counting during a hold, so the whole hold is taken off at its start and each
// release still ahead comes that much later. In the first variant this does nothing.
template<class Variant>
void FishTideFormationOf<Variant>::Pause()
{
    if constexpr (TideFormationOf<Variant>::kSecond)
    {
        // The schedule falls back by the hold.
        elapsedSeconds -= TideFormationOf<Variant>::kHoldSeconds;
        this->HoldSlides({anchorA.Get(), anchorB.Get()});
    }
}

// Only the slides need freeing; the schedule was already corrected in Pause.
template<class Variant>
void FishTideFormationOf<Variant>::Resume()
{
    if constexpr (TideFormationOf<Variant>::kSecond)
        this->ReleaseSlides();
}

// The member bodies are in this source file, so both variants have to be instantiated here for
// other files to link to them.
template class FishTideFormationOf<FirstVariant>;
template class FishTideFormationOf<SecondVariant>;

// One list for both variants, so their reflected fields cannot drift apart. It uses Self and b,
// and so works only inside a KV_REFLECT body.
#define KV_ROSETTE_FIELDS                                                                                              \
    KV_F(anchorA);                                                                                                     \
    KV_F(anchorB);                                                                                                     \
    b.Trace(&Self::groups);                                                                                            \
    KV_F(nextEntry);                                                                                                   \
    KV_F(scheduleRunning);                                                                                             \
    KV_F(elapsedSeconds);                                                                                              \
    KV_F(lastTick);                                                                                                    \
    b.Trace(&Self::m_HeldSlides);                                                                                      \
    b.Trace(&Self::m_Hold);                                                                                            \
    KV_M(Start);                                                                                                       \
    KV_M(Update)
KV_REFLECT(FishTideFormation, "Kolvi.Game.Fishing", "FishTideFormation", GameCore::kGameAssembly)
{
    KV_ROSETTE_FIELDS;
}
// Shares its class name with the first variant; the namespace tells them apart.
KV_REFLECT(SecondFishTideFormation, "Kolvi.Game.Fishing2", "FishTideFormation", GameCore::kGameAssembly)
{
    KV_ROSETTE_FIELDS;
}
#undef KV_ROSETTE_FIELDS
} // namespace Fishing
