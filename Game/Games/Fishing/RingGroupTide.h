#pragma once
// The tide formation of type 2: two groups of three concentric rings and a centre fish about two
// pivots that move in the prefab, group A facing one way and group B the other. It releases
// nothing itself. The second variant's freeze holds both pivots' slides for ten seconds.
// Main thread only.
#include <cstdint>
#include <type_traits>

#include "Game/Games/Fishing/TideFormation.h"

namespace Fishing
{
class RingGroupTide;
class SecondRingGroupTide;
template<class Variant>
using RingGroupTideClassOf = std::conditional_t<std::is_same_v<Variant, FirstVariant>, RingGroupTide, SecondRingGroupTide>;

template<class Variant>
class RingGroupTideOf : public TideFormationOf<Variant>
{
public:
    using FishType = FishClassOf<Variant>;
    static constexpr const char* kPrefab = "tide2";
    static constexpr float kYawA = 270;
    static constexpr float kYawB = 90;

    void Start() { this->TurnForTableSide(); }
    void Begin(TideRecord record) override;
    void Clear() override { this->ClearFormation(); }
    void Pause() override;
    void Resume() override;

    // One ring of count fish starting on the pivot's right, clockwise; group A's fish turned to 270.
    void PlaceRing(KolviEngine::Transform* pivot, bool groupA, int32_t ringKind, float count, float radius);
    void PlaceRingFish(KolviEngine::Transform* pivot, bool groupA, int32_t ringKind, float angle, float radius);
    int32_t GetRingKind(int32_t entry) const { return TideFormationOf<Variant>::RingKindAt(record, entry); }

    sr::Ref<KolviEngine::Transform> pivotA;
    sr::Ref<KolviEngine::Transform> pivotB;
    int32_t nextEntry = 0;
    TideRecord record{};

private:
    // The group's three rings of record fish; then its centre fish, not yet registered.
    sr::Ref<FishType> PlaceGroup(KolviEngine::Transform* pivot, bool groupA);
};

class RingGroupTide final : public RingGroupTideOf<FirstVariant>
{
    KV_CLASS(RingGroupTide, TideFormationBase)
};

class SecondRingGroupTide final : public RingGroupTideOf<SecondVariant>
{
    KV_CLASS(SecondRingGroupTide, TideFormationBase)
};
} // namespace Fishing
