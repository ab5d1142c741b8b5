#include "Game/Games/Fishing/FishManager.h"

#include "Game/Core/Common/GameLog.h"
#include "ScriptAPI/Rendering/Settings.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Games/Fishing/FishBackground.h"
#include "Game/Games/Fishing/FishMath.h"
#include "Game/Games/Fishing/GameController.h"

namespace Fishing
{
using KolviEngine::Vector3;

template<class Variant>
FishManager<Variant>::FishManager()
    : m_OnSpawnBatch(GameCore::EventCallback::FromLambda([this](sr::Ref<GameCore::GameEvent> event) {
          if (const auto* batch = sr::As<SpawnBatchEvent>(event.Get()))
              OnSpawnBatch(*batch);
      })),
      m_OnBurstSpawn(GameCore::EventCallback::FromLambda([this](sr::Ref<GameCore::GameEvent> event) {
          if (const auto* burst = sr::As<BurstSpawnEvent>(event.Get()))
              OnBurstSpawn(*burst);
      })),
      m_OnUnfreeze(GameCore::EventCallback::FromLambda([this](sr::Ref<GameCore::GameEvent>) { UnfreezeAll(); }))
{
}

template<class Variant>
template<class Visit>
void FishManager<Variant>::EachListener(Visit visit)
{
    visit(FishEventId::SpawnBatch, m_OnSpawnBatch);
    visit(FishEventId::BurstSpawn, m_OnBurstSpawn);
    visit(FishEventId::Unfreeze, m_OnUnfreeze);
}

template<class Variant>
void FishManager<Variant>::AddListeners()
{
    GameCore::AddSceneListeners([this](auto add) { EachListener(add); });
    m_Listening = true;
}

template<class Variant>
void FishManager<Variant>::RemoveListeners()
{
    GameCore::RemoveSceneListeners([this](auto remove) { EachListener(remove); });
    m_Listening = false;
}

template<class Variant>
void FishManager<Variant>::Add(FishType* fish)
{
    if (KolviEngine::Object::IsTruthy(fish))
        fishes.push_back(sr::Ref<FishType>(fish));
}

template<class Variant>
void FishManager<Variant>::Remove(FishType* fish)
{
    const auto found = std::find_if(fishes.begin(), fishes.end(), [fish](const sr::Ref<FishType>& entry) { return entry.Get() == fish; });
    if (found != fishes.end())
        fishes.erase(found);
}

template<class Variant>
bool FishManager<Variant>::HasFish()
{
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

template<class Variant>
typename FishManager<Variant>::FishType* FishManager<Variant>::FindById(int32_t id)
{
    for (const sr::Ref<FishType>& fish : fishes)
        if (fish && fish->id == id)
            return fish.Get();
    return nullptr;
}

template<class Variant>
void FishManager<Variant>::SpeedUpAll()
{
    for (const sr::Ref<FishType>& fish : fishes)
        if (KolviEngine::Object::IsTruthy(fish.Get()))
            fish->SpeedUp();
}

template<class Variant>
void FishManager<Variant>::FreezeAll()
{
    for (const sr::Ref<FishType>& fish : fishes)
        if (KolviEngine::Object::IsTruthy(fish.Get()))
            fish->Freeze();
}

template<class Variant>
void FishManager<Variant>::UnfreezeAll()
{
    for (const sr::Ref<FishType>& fish : fishes)
        if (KolviEngine::Object::IsTruthy(fish.Get()))
            fish->Unfreeze();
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
                fish->SpeedUp();
                continue;
            }
        }
        fish->DestroyWithMembers();
    }
    fishes.clear();
}

template<class Variant>
void FishManager<Variant>::Release()
{
    ClearAll();
    RemoveListeners();
    myCatchCount.fill(0);
}

template<class Variant>
bool FishManager<Variant>::IsOnScreen(KolviEngine::Transform* transform)
{
    FishTableView<Variant>* view = FishTableView<Variant>::Current;
    if (!KolviEngine::Object::IsTruthy(transform) || !view || !KolviEngine::Object::IsTruthy(view->tableCamera.Get()))
        return false;
    const Vector3 point = view->tableCamera->WorldToScreenPoint(transform->get_position());
    return point.x >= 0 && point.y >= 0 && point.x <= float(KolviEngine::Screen::get_width()) &&
           point.y <= float(KolviEngine::Screen::get_height());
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

template<class Variant>
void FishManager<Variant>::SpawnFromRecord(const FishSpawnRecord& record)
{
    FishBackground<Variant>* background = FishBackground<Variant>::Current;
    const float depth = background && KolviEngine::Object::IsTruthy(background->fishContainer.Get())
                            ? background->fishContainer->get_position().z
                            : 0.0f;
    const bool flipped = ControllerOf<Variant>::Instance()->IsMyChairInFirstHalf();
    Vector3 points[3];
    for (int32_t i = 0; i < 3; ++i)
    {
        KolviEngine::Vector2 server{record.Points[i].X, record.Points[i].Y};
        if (flipped)
            server = FlipPoint(server.x, server.y);
        const Vector3 world = FishMath<Variant>::ServerToWorld(server.x, server.y);
        points[i] = Vector3(world.x, world.y, depth);
    }
    Add(FishType::Spawn(record, points[0], points[1], points[2]).Get());
}

template<class Variant>
void FishManager<Variant>::OnBurstSpawn(const BurstSpawnEvent& event)
{
    const BurstSpawnRecord& record = event.Value;
    GameCore::Log("Ring spawn of " + std::to_string(record.Count) + " fish, flag " + std::to_string(record.Flag),
                  Variant::kName);
    if (!KolviEngine::Object::IsTruthy(burstCentre.Get()))
        burstCentre = KolviEngine::GameObject::Create(sr::Autorelease(sr::String::FromUtf8(kBurstCentreName)));
    const sr::Ref<KolviEngine::Transform> centre = burstCentre->get_transform();
    centre->set_position({lastCatchX, lastCatchY, std::is_same_v<Variant, FirstVariant> ? lastCatchZ : 0.0f});
    centre->set_localEulerAngles({0, 0, 0});
    // The record holds at most its arrays' length of fish.
    const int32_t count = std::clamp(record.Count, 0, int32_t(std::size(record.Kinds)));
    const int32_t subKind = std::is_same_v<Variant, FirstVariant> ? 0 : record.SubKinds[0];
    for (int32_t i = 0; i < count; ++i)
    {
        centre->Rotate({0, 0, 1}, 360.0f / float(count), KolviEngine::Space::Self);
        Add(FishType::SpawnStraight(record.FishIds[i], record.Kinds[i], subKind, kRingSpawnSpeed, centre->get_position(),
                                    centre->get_up())
                .Get());
    }
}

template class FishManager<FirstVariant>;
template class FishManager<SecondVariant>;
} // namespace Fishing
