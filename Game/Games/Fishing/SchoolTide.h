#pragma once
// The tide formation of type 0: a school that slides across the table while its fish swim in
// place. The first variant fills 232 slots with kind-0 fish and puts six big fish of the record's
// kinds on its anchors; the second lays rings around six pivots and one centre fish. Main thread.
#include <array>
#include <cstdint>
#include <type_traits>

#include "Game/Games/Fishing/TideFormation.h"

namespace Fishing
{
class SchoolTide;
class SecondSchoolTide;
template<class Variant>
using SchoolTideClassOf = std::conditional_t<std::is_same_v<Variant, FirstVariant>, SchoolTide, SecondSchoolTide>;

template<class Variant>
class SchoolTideOf : public TideFormationOf<Variant>
{
public:
    using Self = SchoolTideClassOf<Variant>;
    using FishType = FishClassOf<Variant>;
    static constexpr const char* kPrefab = "tide0";
    static constexpr int32_t kSlots = 232;
    static constexpr int32_t kAnchors = 6;
    static constexpr int32_t kCentreEntry = 209;
    static constexpr float kSlotFishDepth = -1.21f;
    // The slide: from the side of the table the player sits on past the other.
    static constexpr float kSlideStart = 11;
    static constexpr float kSlideEnd = std::is_same_v<Variant, FirstVariant> ? 15.0f : 11.0f;
    static constexpr float kCentreDepth = -0.00001f;

    // Made under the fish container, placed on its side of the table and sliding; none without
    // the prefab.
    static sr::Ref<Self> Create();

    void Start();
    void Begin(TideRecord record) override;
    void Clear() override { this->ClearFormation(); }
    void Pause() override;
    void Resume() override;

    // First variant.
    void FillSlots(KolviEngine::Transform* parent, float count);
    void SpawnInSlot(KolviEngine::Transform* slot);
    // Second variant.
    void Ring(KolviEngine::Transform* pivot, float count, float radius);
    void SpawnOnCircle(KolviEngine::Transform* pivot, float angle, float radius);

    sr::Ref<GameHall::Tweens::SlideTween> slide;
    sr::Ref<KolviEngine::Transform> slotRoot;
    // The places of the six big fish (first variant), one field each as the prefab sets them.
    sr::Ref<KolviEngine::Transform> anchor1, anchor2, anchor3, anchor4, anchor5, anchor6;
    // The ring centres (second variant).
    sr::Ref<KolviEngine::Transform> pivot1, pivot2, pivot3, pivot4, pivot5, pivot6;
    int32_t cursor = 0;
    int32_t spawnedTotal = 0;
    int32_t subKind = 0;
    TideRecord record{};

    // Anchor or pivot 1 to 6.
    sr::Ref<KolviEngine::Transform>& Anchor(int32_t number);
    sr::Ref<KolviEngine::Transform>& Pivot(int32_t number);

private:
    void LayOutSlots();
    void LayOutRings();
};

class SchoolTide final : public SchoolTideOf<FirstVariant>
{
    KV_CLASS(SchoolTide, TideFormationBase)
};

class SecondSchoolTide final : public SchoolTideOf<SecondVariant>
{
    KV_CLASS(SecondSchoolTide, TideFormationBase)
};
} // namespace Fishing
