#include "Game/Games/Fishing/RingGroupTide.h"

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Games/Fishing/FishManager.h"

namespace Fishing
{
using KolviEngine::Vector3;

namespace
{
struct GroupRing
{
    float count;
    float radius;
};
constexpr GroupRing kGroupRings[] = {{50, 3.7f}, {40, 2.9f}, {30, 2.1f}};
} // namespace

template<class Variant>
void RingGroupTideOf<Variant>::Begin(TideRecord tide)
{
    record = tide;
    nextEntry = 0;
    const sr::Ref<FishType> centreA = PlaceGroup(pivotA.Get(), true);
    const sr::Ref<FishType> centreB = PlaceGroup(pivotB.Get(), false);
    FishManager<Variant>::Instance().Add(centreB.Get());
    FishManager<Variant>::Instance().Add(centreA.Get());
}

template<class Variant>
sr::Ref<typename RingGroupTideOf<Variant>::FishType> RingGroupTideOf<Variant>::PlaceGroup(KolviEngine::Transform* pivot,
                                                                                          bool groupA)
{
    for (const GroupRing& ring : kGroupRings)
        PlaceRing(pivot, groupA, GetRingKind(nextEntry), ring.count, ring.radius);
    const int32_t entry = nextEntry++;
    if (!pivot)
        return nullptr;
    const sr::Ref<FishType> centre =
        FishType::SpawnAt(record.FishIds[size_t(entry)], record.Kinds[size_t(entry)], 0, nullptr, pivot->get_position());
    if (!centre)
        return nullptr;
    centre->get_transform()->SetParent(pivot);
    centre->get_transform()->set_localEulerAngles({0, groupA ? kYawA : kYawB, 0});
    return centre;
}

template<class Variant>
void RingGroupTideOf<Variant>::PlaceRing(KolviEngine::Transform* pivot, bool groupA, int32_t ringKind, float count,
                                         float radius)
{
    for (int32_t i = 0; float(i) < count; ++i)
        PlaceRingFish(pivot, groupA, ringKind, -(float(i * 360) / count), radius);
}

template<class Variant>
void RingGroupTideOf<Variant>::PlaceRingFish(KolviEngine::Transform* pivot, bool groupA, int32_t ringKind, float angle,
                                             float radius)
{
    const int32_t id = record.FishIds[size_t(nextEntry)];
    const int32_t kind = record.Kinds[size_t(nextEntry)];
    ++nextEntry;
    if (!pivot)
        return;
    pivot->Rotate(Vector3::get_forward(), angle);
    const Vector3 position = pivot->get_right() * radius + pivot->get_position();
    // Turned back whether or not the fish comes, so the ring's next fish turns from the same start.
    pivot->set_localEulerAngles({0, 0, 0});
    const sr::Ref<FishType> fish = FishType::SpawnAt(id, kind, ringKind, nullptr, position);
    if (!fish)
        return;
    if (groupA)
        fish->get_transform()->set_localEulerAngles({0, kYawA, 0});
    fish->get_transform()->SetParent(pivot);
    FishManager<Variant>::Instance().Add(fish.Get());
}

template<class Variant>
void RingGroupTideOf<Variant>::Pause()
{
    if constexpr (TideFormationOf<Variant>::kSecond)
        this->HoldSlides({pivotA.Get(), pivotB.Get()});
}

template<class Variant>
void RingGroupTideOf<Variant>::Resume()
{
    if constexpr (TideFormationOf<Variant>::kSecond)
        this->ReleaseSlides();
}

template class RingGroupTideOf<FirstVariant>;
template class RingGroupTideOf<SecondVariant>;

#define KV_RING_GROUP_FIELDS                                                                                           \
    KV_F(pivotA);                                                                                                      \
    KV_F(pivotB);                                                                                                      \
    KV_F(nextEntry);                                                                                                   \
    b.Trace(&Self::m_HeldSlides);                                                                                      \
    b.Trace(&Self::m_Hold);                                                                                            \
    KV_M(Start)
KV_REFLECT(RingGroupTide, "Kolvi.Game.Fishing", "RingGroupTide", GameCore::kGameAssembly)
{
    KV_RING_GROUP_FIELDS;
}
KV_REFLECT(SecondRingGroupTide, "Kolvi.Game.Fishing2", "RingGroupTide", GameCore::kGameAssembly)
{
    KV_RING_GROUP_FIELDS;
}
#undef KV_RING_GROUP_FIELDS
} // namespace Fishing
