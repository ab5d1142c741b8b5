/*
 * Builds the five tide figures from a record of 245 entries and sets their fish swimming. Create
 * makes the prefab and finds its formation; Init is a separate call that copies the record, checks
 * the anchors and places fish through TakeFish, which moves the shared entryIndex on by one per
 * entry. The order in which a figure is built therefore decides which id and kind lands where.
 * Coroutines started by Init later read the copied record or hand the kept fish lists to Release.
 * Finish ends the tide.
 */
#include "Game/Games/FishingThird/TideFormations.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Games/Fishing/PrefabFactory.h"
#include "Game/Games/FishingThird/Fish.h"
#include "Game/Games/FishingThird/FishNames.h"
#include "Game/Games/FishingThird/FishTableViews.h"
#include "Game/Games/FishingThird/GameController.h"
#include "Game/Hall/Services/TweenComponents.h"
#include "ScriptAPI/Core/Services.h"

namespace FishingThird
{
using KolviEngine::Transform;
using KolviEngine::Vector3;

namespace
{
constexpr float kRadiansPerDegree = 3.14159265358979f / 180;

// Without a game controller the answer is false, so the figure is then laid out unturned.
bool IsMyChairInFirstHalf()
{
    const sr::Ref<GameController> game = GameController::get_Instance();
    return game && game->IsMyChairInFirstHalf();
}
} // namespace

sr::Ref<FishTideFormationBase> FishTideFormationBase::Create(int32_t kind)
{
    // Without a stage the parent passed on is null.
    FishStage* stage = FishStage::Instance;
    const std::string name = kPrefabPrefix + std::to_string(kind);
    const sr::Ref<KolviEngine::GameObject> object =
        Fishing::PrefabFactory::Instance().Instantiate(name, stage ? stage->fishLayer.Get() : nullptr);
    if (!object)
        return nullptr;
    object->SetActive(true);
    const sr::Ref<FishTideFormationBase> formation = object->GetComponent<FishTideFormationBase>();
    if (!formation)
    {
        GameCore::LogWithStack("The prefab " + name + " carries no tide formation", kThirdFishTag);
        // The instance already exists under the fish layer here, so it has to be destroyed before
        // giving up or it would stay in the scene.
        KolviEngine::Object::Destroy(object.Get());
        return nullptr;
    }
    // The cast is not checked at run time: the prefab "tide0" must carry a FishTideRingFormation.
    // The other kinds stay where the prefab puts them.
    if (kind == 0)
        static_cast<FishTideRingFormation*>(formation.Get())->PlaceAndSlide();
    return formation;
}

void FishTideFormationBase::Finish()
{
    FishManager::Instance().ClearAll();
    const sr::Ref<KolviEngine::GameObject> object = get_gameObject();
    // An object that is already switched off is left as it is.
    if (object->get_activeSelf())
        KolviEngine::Object::Destroy(object.Get());
}

// Example: kinds {group, 7, 7} at entry 0 give 7. The last entry, 244, has no successor, so a
// group fish there yields its own kind. Out of range gives 0.
int32_t FishTideFormationBase::BaseKindAt(int32_t entry) const
{
    if (entry < 0 || entry >= kEntries)
        return 0;
    const int32_t kind = m_Record->Kinds[entry];
    return kind == Fish::kGroupKind && entry + 1 < kEntries ? m_Record->Kinds[entry + 1] : kind;
}

// Rotate adds to the present rotation, so a second call would turn the figure back. Call it once
// for each formation: the figures with a Start do it there, the path figure in Init.
void FishTideFormationBase::TurnForOwnSide()
{
    if (IsMyChairInFirstHalf())
        get_transform()->Rotate(0, 0, 180);
}

bool FishTideFormationBase::HasAnchors(std::initializer_list<Transform*> anchors) const
{
    // Stops at the first missing anchor, so several missing ones still give a single log line.
    for (Transform* anchor : anchors)
        if (!KolviEngine::Object::IsTruthy(anchor))
        {
            GameCore::LogWithStack("The tide formation lacks an anchor: nothing is built", kThirdFishTag);
            return false;
        }
    return true;
}

sr::Ref<Fish> FishTideFormationBase::TakeFish(int32_t kind, int32_t subKind, Transform* parent, const Vector3& at)
{
    if (!HasEntry())
        return nullptr;
    // The index moves before the fish is made, so a failed fish uses up its entry and the fish
    // after it keep their own ids. Callers pass NextKind() as an argument, which is read before
    // this step, so kind and id come from the same entry. NextKind itself has no range check,
    // hence the HasEntry tests ahead of such calls.
    const int32_t id = m_Record->FishIds[entryIndex++];
    return Fish::Create(id, kind, subKind, parent, at);
}

sr::Vector<sr::Ref<Fish>> FishTideFormationBase::PlaceRing(Transform* centre, int32_t count, float radius, int32_t baseKind,
                                                           bool alongUp,
                                                           const std::function<Vector3(int32_t)>& localAngles)
{
    sr::Vector<sr::Ref<Fish>> made;
    // The spacing comes from count and i, not from the number of fish made: a fish that fails
    // leaves a gap, and running out of entries leaves an open arc.
    for (int32_t i = 0; i < count && HasEntry(); ++i)
    {
        // The centre's right (or up) turned about its forward axis, worked out rather than by
        // turning the centre: that would move every fish already on it twice.
        const float step = 360.0f * float(i) / float(count);
        // Example with count 4 and i = 1: step is 90. Along the right the angle is -90 degrees and
        // local is (0, -1, 0); along the up it is -180 degrees, which gives (0, -1, 0) as well.
        // Fish 0 sits at (1, 0, 0) in both forms.
        const float angle = (alongUp ? -(step + 90) : -step) * kRadiansPerDegree;
        const Vector3 local = alongUp ? Vector3(-std::sin(angle), std::cos(angle), 0) : Vector3(std::cos(angle), std::sin(angle), 0);
        const Vector3 at = centre->get_position() + centre->TransformDirection(local) * radius;
        // Made on the centre at the world point: where making it free and parenting it would put it.
        const sr::Ref<Fish> fish = TakeFish(NextKind(), baseKind, centre, at);
        if (!fish)
            continue;
        fish->get_transform()->set_localEulerAngles(localAngles(i));
        made.push_back(fish);
        FishManager::Instance().AddFish(fish.Get());
    }
    return made;
}

void FishTideFormationBase::Release(sr::Vector<sr::Ref<Fish>>& fish, float swimSpeed)
{
    const sr::Ref<Transform> parent = get_transform()->get_parent();
    for (const sr::Ref<Fish>& one : fish)
    {
        // Seconds can pass between building and release, so a fish in the list may have been
        // destroyed by now.
        if (!KolviEngine::Object::IsTruthy(one.Get()))
            continue;
        const sr::Ref<Transform> transform = one->get_transform();
        // Reparented with its world position kept, so the fish does not jump. Position and heading
        // are read after this. An inactive fish is moved too, but gets no swim.
        transform->SetParent(parent.Get(), true);
        if (!one->get_gameObject()->get_activeInHierarchy())
            continue;
        if (swimSpeed > 0)
            one->SwimStraight(transform->get_position(), one->GetHeading(), swimSpeed);
        else
            one->SwimInAndOut(transform->get_position(), one->GetHeading(), float(KolviEngine::Random::Range(5, 10)));
    }
    // Emptied so that a second release of the same list does nothing.
    fish.clear();
}

// Kind 0.

void FishTideRingFormation::PlaceAndSlide()
{
    // The first half slides from -11 to 11, the other from 11 to -11. The position is local to the
    // parent, so the formation's own half turn does not reverse the slide; the sign has to.
    const float from = IsMyChairInFirstHalf() ? -kSlide : kSlide;
    get_transform()->set_localPosition({from, 0, 0});
    if (!positionTween)
    {
        GameCore::LogWithStack("The ring tide has no position tween: it stays", kThirdFishTag);
        return;
    }
    positionTween->startPosition = {from, 0, 0};
    positionTween->endPosition = {-from, 0, 0};
    // Off and on again, so the slide runs from its start.
    positionTween->ClearElapsed();
    positionTween->set_enabled(false);
    positionTween->set_enabled(true);
}

void FishTideRingFormation::Init(const FishGroup245& record)
{
    Keep(record);
    entryIndex = 0;
    if (!HasAnchors({anchor1.Get(), anchor2.Get(), anchor3.Get(), anchor4.Get(), anchor5.Get(), anchor6.Get(), anchor7.Get()}))
        return;
    // The order follows the record, not the anchor numbers: anchor1 takes entries 0 to 99, anchor6
    // 100 to 116, anchor3 117 to 133, anchor5 134 to 163, anchor4 164 to 193, anchor2 194 to 208,
    // and the centre fish 209. Swapping two rows or changing a count shifts the ids of what
    // follows.
    const struct
    {
        Transform* centre;
        int32_t count;
        float radius;
    } rings[] = {{anchor1.Get(), 100, 3.7f}, {anchor6.Get(), 17, 1}, {anchor3.Get(), 17, 1},
                 {anchor5.Get(), 30, 1},     {anchor4.Get(), 30, 1}, {anchor2.Get(), 15, 1}};
    for (const auto& ring : rings)
    {
        if (!HasEntry())
            return;
        // Read before PlaceRing, which moves entryIndex past the ring. The field ends up holding
        // the last ring's base kind.
        baseKind = BaseKindAt(entryIndex);
        fishCount += int32_t(PlaceRing(ring.centre, ring.count, ring.radius, baseKind, false, [](int32_t) {
                                 return Vector3(180, 90, 0);
                             }).size());
    }
    if (!HasEntry())
        return;
    const sr::Ref<Fish> centre = TakeFish(NextKind(), 0, anchor7.Get(), anchor7->get_position());
    if (!centre)
        return;
    const sr::Ref<Transform> transform = centre->get_transform();
    transform->set_localEulerAngles({180, 0, 0});
    transform->set_localPosition({0, 0, 0});
    transform->set_localScale({1, 1, 1});
    FishManager::Instance().AddFish(centre.Get());
    centre->get_gameObject()->SetActive(true);
    ++fishCount;
}

// Kind 1.

bool FishTideLineFormation::FillColumn(Transform* parent, float yaw, sr::Vector<sr::Ref<Fish>>& list)
{
    for (int32_t i = 0; i < kColumnFish; ++i)
    {
        // Column fish are all of kind 0, whatever the record says.
        const sr::Ref<Fish> fish = TakeFish(0, 0, parent, parent->get_position());
        if (!fish)
            return false;
        const sr::Ref<Transform> transform = fish->get_transform();
        // Runs from 6.5 for fish 0 down to 6.5 - 0.13 * 99 = -6.37 for fish 99.
        transform->set_localPosition({0, 6.5f - 0.13f * float(i), 0});
        transform->set_localEulerAngles({0, yaw, 0});
        FishManager::Instance().AddFish(fish.Get());
        list.push_back(fish);
    }
    return true;
}

void FishTideLineFormation::Init(const FishGroup245& record)
{
    Keep(record);
    entryIndex = 0;
    if (!HasAnchors({column1.Get(), column2.Get(), pathAStart.Get(), pathAMiddle.Get(), pathAEnd.Get(), pathBEnd.Get(), pathBMiddle.Get(), pathBStart.Get()}))
        return;
    // The columns use entries 0 to 199, which leaves 200 to 213 for the paths. Both must be filled
    // before PathRoutine goes on taking entries from the same index.
    if (!FillColumn(column1.Get(), 180, columnList1) || !FillColumn(column2.Get(), 0, columnList2))
        return;
    StartCoroutine(PathRoutine());
    StartCoroutine(ColumnRelease(1));
    StartCoroutine(ColumnRelease(2));
}

sr::Enumerator FishTideLineFormation::PathRoutine()
{
    co_yield sr::New<KolviEngine::WaitForSeconds>(kPathWait);
    // Start delays are 0, 5, ... 30 s, counted after the wait of 2.5 s. There is no yield between
    // the two loops, so both paths are filled in the same step and run side by side.
    for (int32_t j = 0; j < kPathFish && HasEntry(); ++j)
        if (const sr::Ref<Fish> fish = TakeFish(NextKind(), 0, pathAStart.Get(), {0, 0, 0}))
        {
            fish->get_transform()->set_localEulerAngles({0, 90, 0});
            fish->SwimPathAfter(pathAStart->get_position(), pathAMiddle->get_position(), pathAEnd->get_position(),
                                kPathDelayStep * float(j), kPathSpeed);
            FishManager::Instance().AddFish(fish.Get());
        }
    for (int32_t j = 0; j < kPathFish && HasEntry(); ++j)
        if (const sr::Ref<Fish> fish = TakeFish(NextKind(), 0, pathBEnd.Get(), {0, 0, 0}))
        {
            fish->SwimPathAfter(pathBStart->get_position(), pathBMiddle->get_position(), pathBEnd->get_position(),
                                kPathDelayStep * float(j), kPathSpeed);
            FishManager::Instance().AddFish(fish.Get());
        }
}

sr::Enumerator FishTideLineFormation::ColumnRelease(int32_t list)
{
    // Even a wait of zero seconds yields once, so the release comes after this coroutine's first
    // suspension and not straight from the build.
    co_yield sr::New<KolviEngine::WaitForSeconds>(0.0f);
    // Speed 0 makes Release choose a random speed for each fish.
    Release(list == 1 ? columnList1 : columnList2, 0);
}

// Kind 2.

void FishTideTwinRingFormation::Init(const FishGroup245& record)
{
    Keep(record);
    entryIndex = 0;
    if (!HasAnchors({centreA.Get(), centreB.Get()}))
        return;
    // Each side uses 50 + 40 + 30 ring entries and one for its centre fish: side A has 0 to 120,
    // side B 121 to 241.
    const struct
    {
        int32_t count;
        float radius;
    } rings[] = {{50, 3.7f}, {40, 2.9f}, {30, 2.1f}};
    sr::Ref<Fish> centreFish[2];
    for (int32_t side = 0; side < 2; ++side)
    {
        Transform* centre = side == 0 ? centreA.Get() : centreB.Get();
        const float yaw = side == 0 ? 270 : 90;
        for (const auto& ring : rings)
        {
            if (!HasEntry())
                return;
            const int32_t base = BaseKindAt(entryIndex);
            const sr::Vector<sr::Ref<Fish>> made =
                PlaceRing(centre, ring.count, ring.radius, base, false, [yaw](int32_t) { return Vector3(0, yaw, 0); });
            // This only reports a mismatch with the ring's base kind; the fish stays in the ring.
            if (side == 1)
                for (const sr::Ref<Fish>& fish : made)
                    if (fish->kind != base)
                        GameCore::Log("Tide ring B: fish " + std::to_string(fish->id) + " of kind " +
                                          std::to_string(fish->kind) + " in a ring of kind " + std::to_string(base),
                                      kThirdFishTag);
        }
        if (!HasEntry())
            return;
        centreFish[side] = TakeFish(NextKind(), 0, centre, centre->get_position());
        if (centreFish[side])
            centreFish[side]->get_transform()->set_localEulerAngles({0, yaw, 0});
    }
    // The centre fish join the manager after all the ring fish, B's before A's.
    FishManager::Instance().AddFish(centreFish[1].Get());
    FishManager::Instance().AddFish(centreFish[0].Get());
}

// Kind 3.

float FishTidePathFormation::PathDelay(int32_t type, int32_t j)
{
    switch (type)
    {
    case 3:
    case 4:
        return 3 + 6.0f * float(j);
    case -4:
    case -3:
        return 2 + 3.75f * float(j);
    default:
        return 3 + 3.6f * float(j);
    }
}

void FishTidePathFormation::Init(const FishGroup245& record)
{
    // Must come before the paths are set up: the world positions of the points are read and handed
    // to the fish during this call, so a later turn would not reach them.
    TurnForOwnSide();
    Keep(record);
    entryIndex = 0;
    if (!HasAnchors({middle.Get(), endA.Get(), endB.Get(), endC.Get(), endD.Get()}))
        return;
    // The order assigns the entries, eight to a type: type 3 takes 0 to 7, type 4 takes 8 to 15,
    // and so on to type 2 with 56 to 63.
    for (const int32_t type : {3, 4, -2, -1, -4, -3, 1, 2})
    {
        const int32_t path = std::abs(type);
        // Types 1 and 2 run between A and C, 3 and 4 between B and D; a negative type backwards.
        Transform* first = path <= 2 ? endA.Get() : endB.Get();
        Transform* last = path <= 2 ? endC.Get() : endD.Get();
        if (type < 0)
            std::swap(first, last);
        // The point is looked up under the same name in the first end, the middle and the last
        // end. Type -2, for example, uses the second name and runs from endC through middle to
        // endA.
        const auto name = ThirdFishName(kPathNames[path - 1]);
        const sr::Ref<Transform> p0 = first->Find(name), p1 = middle->Find(name), p2 = last->Find(name);
        for (int32_t j = 0; j < kFishPerPath; ++j)
        {
            if (!HasEntry())
                return;
            const sr::Ref<Fish> fish = TakeFish(NextKind(), 0, middle.Get(), {0, 0, 0});
            if (!fish)
                continue;
            // With a point missing the fish is still made and registered, so the later paths keep
            // their own entries.
            if (!p0 || !p1 || !p2)
                GameCore::LogWithStack("Tide path " + std::string(kPathNames[path - 1]) + " lacks a point: the fish stays",
                                       kThirdFishTag);
            else
                fish->SwimPathAfter(p0->get_position(), p1->get_position(), p2->get_position(), PathDelay(type, j), kSpeed);
            FishManager::Instance().AddFish(fish.Get());
        }
    }
}

// Kind 4.

sr::Vector<sr::Ref<Fish>>& FishTideFormation::ReleaseList(int32_t list)
{
    sr::Vector<sr::Ref<Fish>>* lists[] = {&releaseList1, &releaseList2, &releaseList3, &releaseList4, &releaseList5};
    return *lists[list - 1];
}

void FishTideFormation::Init(const FishGroup245& record)
{
    Keep(record);
    entryIndex = 0;
    if (!HasAnchors({centreA.Get(), centreB.Get()}))
        return;
    // The eight rings use entries 0 to 233, with the centres alternating as listed. The list
    // number is the release wave: both rings of one radius go together, the widest first.
    const struct
    {
        int32_t list;
        Transform* centre;
        int32_t count;
        float radius;
    } rings[] = {{1, centreB.Get(), 40, 3.5f}, {1, centreA.Get(), 40, 3.5f}, {2, centreA.Get(), 40, 3},
                 {2, centreB.Get(), 40, 3},    {3, centreB.Get(), 24, 2.2f}, {3, centreA.Get(), 24, 2.2f},
                 {4, centreA.Get(), 13, 1.7f}, {4, centreB.Get(), 13, 1.7f}};
    for (const auto& ring : rings)
    {
        if (!HasEntry())
            return;
        const int32_t count = ring.count;
        for (const sr::Ref<Fish>& fish :
             PlaceRing(ring.centre, count, ring.radius, BaseKindAt(entryIndex), true,
                       [count](int32_t i) { return Vector3(360.0f * float(i) / float(count) + 90, 90, 0); }))
            ReleaseList(ring.list).push_back(fish);
    }
    // The two centre fish, B's (the last entry) first.
    for (const auto& [entry, centre] : {std::pair{235, centreB.Get()}, std::pair{234, centreA.Get()}})
    {
        // The index is set by hand because B's entry, 235, is used before A's, 234; these follow
        // directly on the 234 ring entries.
        entryIndex = entry;
        const sr::Ref<Fish> fish = TakeFish(NextKind(), 0, centre, centre->get_position());
        if (!fish)
            continue;
        const sr::Ref<Transform> transform = fish->get_transform();
        const Vector3 local = transform->get_localPosition();
        transform->set_localPosition({local.x, local.y, -1});
        transform->set_localEulerAngles({270, 90, 0});
        releaseList5.push_back(fish);
        FishManager::Instance().AddFish(fish.Get());
    }
    // Taking A's entry last leaves the index at 235, which B has already used, so it is moved past
    // both.
    entryIndex = 236;
    for (int32_t list = 1; list <= 5; ++list)
        StartCoroutine(ReleaseAfter(list, kFirstRelease + kReleaseStep * float(list - 1)));
}

sr::Enumerator FishTideFormation::ReleaseAfter(int32_t list, float seconds)
{
    co_yield sr::New<KolviEngine::WaitForSeconds>(seconds);
    Release(ReleaseList(list), kReleaseSpeed);
}

KV_REFLECT(FishTideFormationBase, "Kolvi.Game.Fishing3", "FishTideFormationBase", GameCore::kGameAssembly)
{
    KV_F(entryIndex);
}

KV_REFLECT(FishTideRingFormation, "Kolvi.Game.Fishing3", "FishTideRingFormation", GameCore::kGameAssembly)
{
    KV_F(anchor1);
    KV_F(anchor2);
    KV_F(anchor3);
    KV_F(anchor4);
    KV_F(anchor5);
    KV_F(anchor6);
    KV_F(anchor7);
    KV_F(baseKind);
    KV_F(fishCount);
    KV_F(positionTween);
    KV_M(Start);
}

KV_REFLECT(FishTideLineFormation, "Kolvi.Game.Fishing3", "FishTideLineFormation", GameCore::kGameAssembly)
{
    KV_F(column1);
    KV_F(column2);
    KV_F(pathAStart);
    KV_F(pathAMiddle);
    KV_F(pathAEnd);
    KV_F(pathBEnd);
    KV_F(pathBMiddle);
    KV_F(pathBStart);
    // The fish lists are registered through Trace, the anchors through KV_F.
    b.Trace(&FishTideLineFormation::columnList1);
    b.Trace(&FishTideLineFormation::columnList2);
    KV_M(Start);
}

KV_REFLECT(FishTideTwinRingFormation, "Kolvi.Game.Fishing3", "FishTideTwinRingFormation", GameCore::kGameAssembly)
{
    KV_F(centreA);
    KV_F(centreB);
    KV_M(Start);
}

// No Start is registered here, since this figure turns itself in Init.
KV_REFLECT(FishTidePathFormation, "Kolvi.Game.Fishing3", "FishTidePathFormation", GameCore::kGameAssembly)
{
    KV_F(middle);
    KV_F(endA);
    KV_F(endB);
    KV_F(endC);
    KV_F(endD);
}

KV_REFLECT(FishTideFormation, "Kolvi.Game.Fishing3", "FishTideFormation", GameCore::kGameAssembly)
{
    KV_F(centreA);
    KV_F(centreB);
    b.Trace(&FishTideFormation::releaseList1);
    b.Trace(&FishTideFormation::releaseList2);
    b.Trace(&FishTideFormation::releaseList3);
    b.Trace(&FishTideFormation::releaseList4);
    b.Trace(&FishTideFormation::releaseList5);
    KV_M(Start);
}
} // namespace FishingThird
