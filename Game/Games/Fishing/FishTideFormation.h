#pragma once
// The tide formation of type 4: two rosettes of four concentric rings and a centre fish about two
// anchors that move in the prefab; five groups leave their anchors 18, 20, 22, 24 and 26 s after
// the start and swim on straight. The second variant counts those seconds itself, so a freeze
// holds the schedule back by ten seconds with the anchors' slides. Main thread only.
#include <array>
#include <cstdint>
#include <type_traits>

#include "Game/Games/Fishing/TideFormation.h"

namespace Fishing
{
class FishTideFormation;
class SecondFishTideFormation;
template<class Variant>
using FishTideFormationClassOf =
    std::conditional_t<std::is_same_v<Variant, FirstVariant>, FishTideFormation, SecondFishTideFormation>;

template<class Variant>
class FishTideFormationOf : public TideFormationOf<Variant>
{
public:
    using FishType = FishClassOf<Variant>;
    using Group = sr::Vector<sr::Ref<FishType>>;
    static constexpr const char* kPrefab = "tide4";
    static constexpr int32_t kGroups = 5;
    static constexpr float kLeavingSpeed = 10;
    static constexpr float kCentreDepth = std::is_same_v<Variant, FirstVariant> ? -1.0f : -0.00001f;

    void Start() { this->TurnForTableSide(); }
    void Begin(TideRecord record) override;
    void Clear() override;
    void Pause() override;
    void Resume() override;
    void Update();

    void PlaceRing(Group& group, KolviEngine::Transform* anchor, int32_t ringKind, float count, float radius);
    void PlaceRingFish(Group& group, KolviEngine::Transform* anchor, int32_t ringKind, float angle, float radius);
    int32_t GetRingKind(int32_t entry) const { return TideFormationOf<Variant>::RingKindAt(record, entry); }
    // The group's live fish leave their anchor and swim on along their heading.
    void Release(Group& group);

    sr::Ref<KolviEngine::Transform> anchorA;
    sr::Ref<KolviEngine::Transform> anchorB;
    sr::Vector<Group> groups = sr::Vector<Group>(kGroups);
    int32_t nextEntry = 0;
    TideRecord record{};
    // Second variant: the release schedule in whole seconds of real time.
    bool scheduleRunning = false;
    std::array<float, kGroups> releaseTimes{18, 20, 22, 24, 26};
    float elapsedSeconds = 0;
    float lastTick = 0;

private:
    void PlaceCentreFish(int32_t entry, KolviEngine::Transform* anchor);
    sr::Enumerator ReleaseLater(int32_t group, float delay);
};

class FishTideFormation final : public FishTideFormationOf<FirstVariant>
{
    KV_CLASS(FishTideFormation, TideFormationBase)
};

class SecondFishTideFormation final : public FishTideFormationOf<SecondVariant>
{
    KV_CLASS(SecondFishTideFormation, TideFormationBase)
};
} // namespace Fishing
