#pragma once
// The tide formation of type 3: 64 fish on eight three-point tracks between side anchors and the
// centre, each waiting at its track's start for its own delay, so the tracks fill as staggered
// streams over about 45 s. Main thread only.
#include <cstdint>
#include <type_traits>

#include "Game/Games/Fishing/TideFormation.h"

namespace Fishing
{
class TrackTide;
class SecondTrackTide;
template<class Variant>
using TrackTideClassOf = std::conditional_t<std::is_same_v<Variant, FirstVariant>, TrackTide, SecondTrackTide>;

template<class Variant>
class TrackTideOf : public TideFormationOf<Variant>
{
public:
    using FishType = FishClassOf<Variant>;
    static constexpr const char* kPrefab = "tide3";
    // Each anchor's waypoint of track n is its child "track<n>".
    static constexpr const char* kWaypointPrefix = "track";
    static constexpr int32_t kFishPerTrack = 8;
    static constexpr float kTrackSpeed = 15;

    void Begin(TideRecord record) override;
    void Clear() override { this->ClearFormation(); }
    void Pause() override {}
    void Resume() override {}

    // One fish on track t (-4 to 4, negative the other way); another number runs at the origin.
    void SpawnTrackFish(int32_t track, float delay, float speed);

    sr::Ref<KolviEngine::Transform> centreAnchor;
    sr::Ref<KolviEngine::Transform> sideAnchor1;
    sr::Ref<KolviEngine::Transform> sideAnchor2;
    sr::Ref<KolviEngine::Transform> sideAnchor3;
    sr::Ref<KolviEngine::Transform> sideAnchor4;
    int32_t nextEntry = 0;
    TideRecord record{};

private:
    KolviEngine::Vector3 Waypoint(const sr::Ref<KolviEngine::Transform>& anchor, int32_t track);
};

class TrackTide final : public TrackTideOf<FirstVariant>
{
    KV_CLASS(TrackTide, TideFormationBase)
};

class SecondTrackTide final : public TrackTideOf<SecondVariant>
{
    KV_CLASS(SecondTrackTide, TideFormationBase)
};
} // namespace Fishing
