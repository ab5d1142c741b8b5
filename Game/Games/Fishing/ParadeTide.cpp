#include "Game/Games/Fishing/ParadeTide.h"

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Games/Fishing/FishManager.h"

namespace Fishing
{
using KolviEngine::Vector3;

namespace
{
Vector3 WorldOf(const sr::Ref<KolviEngine::Transform>& point)
{
    return point ? point->get_position() : Vector3(0, 0, 0);
}
} // namespace

template<class Variant>
void ParadeTideOf<Variant>::Begin(TideRecord tide)
{
    record = tide;
    nextEntry = 0;
    SpawnLineUp(lineParent1.Get(), -1);
    SpawnLineDown(lineParent2.Get(), -1);
    this->StartCoroutine(ParadeRoutine());
    this->StartCoroutine(ReleaseLine(line2));
    this->StartCoroutine(ReleaseLine(line1));
}

template<class Variant>
void ParadeTideOf<Variant>::SpawnLine(KolviEngine::Transform* parent, int32_t sign, float yaw, Line& line)
{
    for (int32_t i = 0; i < kLineFish; ++i)
    {
        const int32_t id = record.FishIds[size_t(nextEntry)];
        ++nextEntry;
        if (!parent)
            continue;
        // Every line fish is of the first kind; the identifier is the record's.
        const sr::Ref<FishType> fish = FishType::SpawnAt(1000, 0, 0, parent, Vector3(0, 0, 0));
        if (!fish)
            continue;
        const sr::Ref<KolviEngine::Transform> transform = fish->get_transform();
        transform->set_localEulerAngles({0, yaw, 0});
        transform->set_localPosition({0, float(sign) * (float(i) * kLineStep) + kLineTop, 0});
        fish->id = id;
        FishManager<Variant>::Instance().Add(fish.Get());
        line.push_back(fish);
    }
}

template<class Variant>
sr::Enumerator ParadeTideOf<Variant>::ReleaseLine(Line& line)
{
    co_yield sr::New<KolviEngine::WaitForSeconds>(0.0f);
    this->ReleaseFish(line, [](FishType& fish) {
        fish.StartTideEntry(fish.get_transform()->get_position(), fish.GetHeading(), float(KolviEngine::Random::Range(5, 10)));
    });
}

template<class Variant>
sr::Enumerator ParadeTideOf<Variant>::ParadeRoutine()
{
    co_yield sr::New<KolviEngine::WaitForSeconds>(kParadeWait);
    for (const int32_t direction : {1, -1})
    {
        const int32_t first = kFirstParadeEntry + (direction == 1 ? 0 : kParadeFishPerCurve);
        for (int32_t k = 0; k < kParadeFishPerCurve; ++k)
            SpawnParadeFish(direction, record.FishIds[size_t(first + k)], record.Kinds[size_t(first + k)],
                            kParadeSpacing * float(k));
    }
}

template<class Variant>
void ParadeTideOf<Variant>::SpawnParadeFish(int32_t direction, int32_t id, int32_t kind, float delay)
{
    const bool curveA = direction == 1;
    const sr::Ref<FishType> fish =
        FishType::SpawnAt(id, kind, 0, (curveA ? curveAStart : paradeParent).Get(), Vector3(0, 0, 0));
    if (!fish)
        return;
    const sr::Ref<KolviEngine::Transform> transform = fish->get_transform();
    transform->SetParent(paradeParent.Get());
    transform->set_localEulerAngles({0, curveA ? 90.0f : 0.0f, 0});
    transform->set_localPosition({0, 0, 0});
    transform->set_localScale({1, 1, 1});
    fish->get_gameObject()->SetActive(true);
    if (curveA)
        fish->MoveAlongCurveDelayed(WorldOf(curveAStart), WorldOf(curveAMiddle), WorldOf(curveAEnd), delay, kParadeSpeed);
    else
        fish->MoveAlongCurveDelayed(WorldOf(curveBStart), WorldOf(curveBMiddle), WorldOf(paradeParent), delay, kParadeSpeed);
    FishManager<Variant>::Instance().Add(fish.Get());
}

template class ParadeTideOf<FirstVariant>;
template class ParadeTideOf<SecondVariant>;

#define KV_PARADE_FIELDS                                                                                               \
    KV_F(lineParent1);                                                                                                 \
    KV_F(lineParent2);                                                                                                 \
    b.Trace(&Self::line1);                                                                                             \
    b.Trace(&Self::line2);                                                                                             \
    KV_F(nextEntry);                                                                                                   \
    KV_F(curveAStart);                                                                                                 \
    KV_F(curveAMiddle);                                                                                                \
    KV_F(curveAEnd);                                                                                                   \
    KV_F(paradeParent);                                                                                                \
    KV_F(curveBMiddle);                                                                                                \
    KV_F(curveBStart);                                                                                                 \
    b.Trace(&Self::m_HeldSlides);                                                                                      \
    b.Trace(&Self::m_Hold);                                                                                            \
    KV_M(Start)
KV_REFLECT(ParadeTide, "Kolvi.Game.Fishing", "ParadeTide", GameCore::kGameAssembly)
{
    KV_PARADE_FIELDS;
}
KV_REFLECT(SecondParadeTide, "Kolvi.Game.Fishing2", "ParadeTide", GameCore::kGameAssembly)
{
    KV_PARADE_FIELDS;
}
#undef KV_PARADE_FIELDS
} // namespace Fishing
