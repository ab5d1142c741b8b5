/*
 * Turns a tide record into fish swimming along eight tracks. Begin walks the batch table and calls
 * SpawnTrackFish 64 times; each call takes the next record entry, spawns the fish, picks three
 * waypoints, starts the delayed swim and hands the fish to the manager. The calls share record and
 * nextEntry, so both must be set before the first spawn. The two variants differ here in the
 * fish's parent and in a reset of its local transform.
 */
#include "Game/Games/Fishing/TrackTide.h"

#include <cstdlib>
#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Games/Fishing/FishManager.h"
#include "Game/Games/Fishing/PrefabFactory.h"

namespace Fishing
{
using KolviEngine::Vector3;

namespace
{
// Track, first delay, step per 3k seconds; the batches take the record's entries in this order.
struct TrackBatch
{
    int32_t track;
    float first;
    float step;
};
constexpr TrackBatch kTrackBatches[] = {{3, 3, 2},     {4, 3, 2},     {-2, 3, 1.2f}, {-1, 3, 1.2f},
                                        {-4, 2, 1.25f}, {-3, 2, 1.25f}, {1, 3, 1.2f},  {2, 3, 1.2f}};
} // namespace

template<class Variant>
void TrackTideOf<Variant>::Begin(TideRecord tide)
{
    // The base class depends on Variant, so its members are found only through this->.
    this->TurnForTableSide();
    record = tide;
    nextEntry = 0;
    // Fish k of a batch waits first + step * 3k seconds: on track 3 that is 3, 9, 15 and so on up
    // to 3 + 2 * 21 = 45, while track -2 ends at 28.2.
    for (const TrackBatch& batch : kTrackBatches)
        for (int32_t k = 0; k < kFishPerTrack; ++k)
            SpawnTrackFish(batch.track, batch.first + batch.step * float(3 * k), kTrackSpeed);
}

// A missing anchor or child gives the origin, so the fish still swims, but through (0, 0, 0).
template<class Variant>
Vector3 TrackTideOf<Variant>::Waypoint(const sr::Ref<KolviEngine::Transform>& anchor, int32_t track)
{
    if (!anchor)
        return Vector3(0, 0, 0);
    const sr::Ref<KolviEngine::Transform> point = anchor->Find(NameText(kWaypointPrefix + std::to_string(track)));
    return point ? point->get_position() : Vector3(0, 0, 0);
}

template<class Variant>
void TrackTideOf<Variant>::SpawnTrackFish(int32_t track, float delay, float speed)
{
    const int32_t id = record.FishIds[size_t(nextEntry)];
    const int32_t kind = record.Kinds[size_t(nextEntry)];
    // Advanced before the spawn can fail: a fish that is not made still uses up its entry, and the
    // later ones keep their own ids and kinds.
    ++nextEntry;
    KolviEngine::Transform* parent = centreAnchor.Get();
    if constexpr (TideFormationOf<Variant>::kSecond)
        parent = centreAnchor ? centreAnchor->get_parent().Get() : nullptr;
    const sr::Ref<FishType> fish = FishType::SpawnAt(id, kind, 0, parent, Vector3(0, 0, 0));
    if (!fish)
        return;
    if constexpr (TideFormationOf<Variant>::kSecond)
    {
        const sr::Ref<KolviEngine::Transform> transform = fish->get_transform();
        transform->set_localEulerAngles({0, 0, 0});
        transform->set_localPosition({0, 0, 0});
        transform->set_localScale({1, 1, 1});
    }
    Vector3 start(0, 0, 0);
    Vector3 middle(0, 0, 0);
    Vector3 end(0, 0, 0);
    const int32_t number = std::abs(track);
    if (number >= 1 && number <= 4)
    {
        // Track -3, for example, starts at sideAnchor4's "track3", passes the centre's and ends at
        // sideAnchor2's; track 3 takes the same points in reverse.
        const bool firstPair = number <= 2;
        const sr::Ref<KolviEngine::Transform>& from = firstPair ? sideAnchor1 : sideAnchor2;
        const sr::Ref<KolviEngine::Transform>& to = firstPair ? sideAnchor3 : sideAnchor4;
        start = Waypoint(track > 0 ? from : to, number);
        middle = Waypoint(centreAnchor, number);
        end = Waypoint(track > 0 ? to : from, number);
    }
    fish->MoveAlongCurveDelayed(start, middle, end, delay, speed);
    FishManager<Variant>::Instance().Add(fish.Get());
}

// The member bodies live in this source file, so both variants must be instantiated here, below
// the definitions, for other sources to link.
template class TrackTideOf<FirstVariant>;
template class TrackTideOf<SecondVariant>;

#define KV_TRACK_FIELDS                                                                                                \
    KV_F(centreAnchor);                                                                                                \
    KV_F(sideAnchor1);                                                                                                 \
    KV_F(sideAnchor2);                                                                                                 \
    KV_F(sideAnchor3);                                                                                                 \
    KV_F(sideAnchor4);                                                                                                 \
    KV_F(nextEntry);                                                                                                   \
    b.Trace(&Self::m_HeldSlides);                                                                                      \
    b.Trace(&Self::m_Hold)
KV_REFLECT(TrackTide, "Kolvi.Game.Fishing", "TrackTide", GameCore::kGameAssembly)
{
    KV_TRACK_FIELDS;
}
KV_REFLECT(SecondTrackTide, "Kolvi.Game.Fishing2", "TrackTide", GameCore::kGameAssembly)
{
    KV_TRACK_FIELDS;
}
#undef KV_TRACK_FIELDS
} // namespace Fishing
