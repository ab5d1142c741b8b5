#include "Game/Games/Fishing/SchoolTide.h"

#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Games/Fishing/FishManager.h"
#include "Game/Games/Fishing/PrefabFactory.h"

namespace Fishing
{
using KolviEngine::Vector3;

namespace
{
// The second variant's rings: pivot number, fish, radius.
struct SchoolRing
{
    int32_t pivot;
    float count;
    float radius;
};
constexpr SchoolRing kSchoolRings[] = {{1, 100, 3.7f}, {6, 17, 1}, {3, 17, 1}, {5, 30, 1}, {4, 30, 1}, {2, 15, 1}};
} // namespace

template<class Variant>
sr::Ref<KolviEngine::Transform>& SchoolTideOf<Variant>::Anchor(int32_t number)
{
    sr::Ref<KolviEngine::Transform>* const places[] = {&anchor1, &anchor2, &anchor3, &anchor4, &anchor5, &anchor6};
    return *places[number - 1];
}

template<class Variant>
sr::Ref<KolviEngine::Transform>& SchoolTideOf<Variant>::Pivot(int32_t number)
{
    sr::Ref<KolviEngine::Transform>* const centres[] = {&pivot1, &pivot2, &pivot3, &pivot4, &pivot5, &pivot6};
    return *centres[number - 1];
}

template<class Variant>
sr::Ref<typename SchoolTideOf<Variant>::Self> SchoolTideOf<Variant>::Create()
{
    const sr::Ref<Self> school = TideFormationOf<Variant>::template Instantiate<Self>(kPrefab);
    if (!school)
        return nullptr;
    // The school enters on the player's side of the table seen from where the player sits.
    const float side = TideFormationOf<Variant>::IsTableFlipped() ? -1.0f : 1.0f;
    const Vector3 start(side * kSlideStart, 0, 0);
    school->get_transform()->set_localPosition(start);
    if (school->slide)
    {
        school->slide->startPosition = start;
        school->slide->endPosition = Vector3(-side * kSlideEnd, 0, 0);
        school->slide->set_enabled(false);
        school->slide->set_enabled(true);
    }
    return school;
}

template<class Variant>
void SchoolTideOf<Variant>::Start()
{
    this->TurnForTableSide();
}

template<class Variant>
void SchoolTideOf<Variant>::Begin(TideRecord tide)
{
    record = tide;
    // A tide of an unknown type begins the live formation again: its layout starts over.
    cursor = 0;
    spawnedTotal = 0;
    if constexpr (TideFormationOf<Variant>::kSecond)
        LayOutRings();
    else
        LayOutSlots();
}

template<class Variant>
void SchoolTideOf<Variant>::LayOutSlots()
{
    FillSlots(slotRoot.Get(), float(kSlots));
    for (int32_t number = 1; number <= kAnchors; ++number)
    {
        const sr::Ref<KolviEngine::Transform> anchor = Anchor(number);
        const int32_t id = record.FishIds[size_t(cursor)];
        const int32_t kind = record.Kinds[size_t(cursor)];
        ++cursor;
        if (!anchor)
            continue;
        const sr::Ref<FishType> fish = FishType::SpawnAt(id, kind, 0, nullptr, anchor->get_position());
        if (!fish)
            continue;
        const sr::Ref<KolviEngine::Transform> transform = fish->get_transform();
        transform->SetParent(anchor.Get());
        fish->id = id;
        transform->set_localEulerAngles({0, 90, 0});
        transform->set_localPosition({0, 0, 0});
        transform->set_localScale({1, 1, 1});
        FishManager<Variant>::Instance().Add(fish.Get());
        fish->get_gameObject()->SetActive(true);
    }
}

template<class Variant>
void SchoolTideOf<Variant>::FillSlots(KolviEngine::Transform* parent, float count)
{
    for (int32_t i = 0; float(i) < count; ++i)
        SpawnInSlot(parent ? parent->Find(NameText(FishType::kPrefabPrefix + std::to_string(i))).Get() : nullptr);
    spawnedTotal += int32_t(count);
    cursor = spawnedTotal;
}

template<class Variant>
void SchoolTideOf<Variant>::SpawnInSlot(KolviEngine::Transform* slot)
{
    const int32_t id = record.FishIds[size_t(cursor)];
    ++cursor;
    if (!slot)
        return;
    // The placeholder identifier is the record's once the fish stands in its slot.
    const sr::Ref<FishType> fish = FishType::SpawnAt(1000, 0, 0, slot, Vector3(0, 0, 0));
    if (!fish)
        return;
    const sr::Ref<KolviEngine::Transform> transform = fish->get_transform();
    transform->set_localPosition({0, kSlotFishDepth, 0});
    transform->set_localEulerAngles({0, 90, 0});
    fish->id = id;
    FishManager<Variant>::Instance().Add(fish.Get());
}

template<class Variant>
void SchoolTideOf<Variant>::LayOutRings()
{
    for (const SchoolRing& ring : kSchoolRings)
    {
        subKind = TideFormationOf<Variant>::RingKindAt(record, cursor);
        Ring(Pivot(ring.pivot).Get(), ring.count, ring.radius);
    }
    const sr::Ref<KolviEngine::Transform> centre = pivot2;
    if (!centre)
        return;
    const int32_t id = record.FishIds[kCentreEntry];
    const sr::Ref<FishType> fish =
        FishType::SpawnAt(id, record.Kinds[kCentreEntry], 0, centre->get_parent().Get(), centre->get_position());
    if (!fish)
        return;
    const sr::Ref<KolviEngine::Transform> transform = fish->get_transform();
    transform->SetParent(centre.Get());
    transform->set_localEulerAngles({90, 90, 0});
    const Vector3 first = pivot1 ? pivot1->get_localPosition() : Vector3(0, 0, 0);
    transform->set_localPosition({first.x, first.y, kCentreDepth});
    transform->set_localScale({1, 1, 1});
    FishManager<Variant>::Instance().Add(fish.Get());
}

template<class Variant>
void SchoolTideOf<Variant>::Ring(KolviEngine::Transform* pivot, float count, float radius)
{
    for (int32_t d = 0; float(d) < count; ++d)
        SpawnOnCircle(pivot, float(d) / count * -360.0f, radius);
    spawnedTotal += int32_t(count);
    cursor = spawnedTotal;
}

template<class Variant>
void SchoolTideOf<Variant>::SpawnOnCircle(KolviEngine::Transform* pivot, float angle, float radius)
{
    const int32_t id = record.FishIds[size_t(cursor)];
    const int32_t kind = record.Kinds[size_t(cursor)];
    ++cursor;
    if (!pivot)
        return;
    pivot->Rotate(Vector3::get_forward(), angle);
    const Vector3 position = pivot->get_position() + pivot->get_right() * radius;
    pivot->set_localEulerAngles({0, 0, 0});
    const sr::Ref<FishType> fish = FishType::SpawnAt(1000, kind, subKind, nullptr, position);
    if (!fish)
        return;
    const sr::Ref<KolviEngine::Transform> transform = fish->get_transform();
    transform->SetParent(pivot);
    transform->set_localEulerAngles({180, 90, 0});
    fish->id = id;
    FishManager<Variant>::Instance().Add(fish.Get());
}

template<class Variant>
void SchoolTideOf<Variant>::Pause()
{
    if constexpr (TideFormationOf<Variant>::kSecond)
        this->HoldSlides({this->get_transform().Get()});
}

template<class Variant>
void SchoolTideOf<Variant>::Resume()
{
    if constexpr (TideFormationOf<Variant>::kSecond)
        this->ReleaseSlides();
}

template class SchoolTideOf<FirstVariant>;
template class SchoolTideOf<SecondVariant>;

#define KV_SCHOOL_FIELDS                                                                                               \
    KV_F(slide);                                                                                                       \
    KV_F(slotRoot);                                                                                                    \
    KV_F(anchor1);                                                                                               \
    KV_F(anchor2);                                                                                               \
    KV_F(anchor3);                                                                                               \
    KV_F(anchor4);                                                                                               \
    KV_F(anchor5);                                                                                               \
    KV_F(anchor6);                                                                                               \
    KV_F(pivot1);                                                                                                \
    KV_F(pivot2);                                                                                                \
    KV_F(pivot3);                                                                                                \
    KV_F(pivot4);                                                                                                \
    KV_F(pivot5);                                                                                                \
    KV_F(pivot6);                                                                                                \
    KV_F(cursor);                                                                                                      \
    KV_F(spawnedTotal);                                                                                                \
    KV_F(subKind);                                                                                                     \
    b.Trace(&Self::m_HeldSlides);                                                                                      \
    b.Trace(&Self::m_Hold);                                                                                            \
    KV_M(Start)
KV_REFLECT(SchoolTide, "Kolvi.Game.Fishing", "SchoolTide", GameCore::kGameAssembly)
{
    KV_SCHOOL_FIELDS;
}
KV_REFLECT(SecondSchoolTide, "Kolvi.Game.Fishing2", "SchoolTide", GameCore::kGameAssembly)
{
    KV_SCHOOL_FIELDS;
}
#undef KV_SCHOOL_FIELDS
} // namespace Fishing
