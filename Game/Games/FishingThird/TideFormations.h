#pragma once
// A tide's formation: a prefab that lays the tide's fish out in a fixed figure (rings, columns,
// paths) and lets them swim off on a schedule. Each figure reads the tide record's ids and kinds
// in order, one entry a fish; an entry whose fish cannot be made is used up all the same. The
// formation lives until the tide's end clears every fish and destroys it. Main thread only.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>

#include "Game/Games/FishingThird/Fish.h"
#include "Game/Games/FishingThird/FishRecords.h"
#include "ScriptAPI/ScriptTypes.h"

namespace GameHall::Tweens
{
class UiTween;
}

namespace FishingThird
{
class FishTideFormationBase : public KolviEngine::UserBehaviour
{
    KV_CLASS(FishTideFormationBase, KolviEngine::UserBehaviour)
public:
    static constexpr int32_t kEntries = 245;
    static constexpr const char* kPrefabPrefix = "tide";
    // The formation's prefab "tide<kind>" under the stage's fish layer (kind 0 placed and
    // sliding); none, with one line, for a missing prefab or one without its formation.
    static sr::Ref<FishTideFormationBase> Create(int32_t kind);

    // Every fish of the table goes, then the formation.
    virtual void Finish();
    // Keeps the record and builds the figure.
    virtual void Init(const FishGroup245& record) = 0;

    // A ring's base kind: its first entry's kind, the next one's when the first is a group fish.
    int32_t BaseKindAt(int32_t entry) const;
    int32_t entryIndex = 0;

protected:
    // With the own chair in the table's first half the figure is seen turned.
    void TurnForOwnSide();
    // The ring's fish around the centre, one entry each, of the base kind's look: fish i at
    // -(360 i / n) degrees along the centre's right, or, `alongUp`, at -(360 i / n + 90) along its
    // up; then parented to the centre, turned to `localAngles(i)` and in the manager. The fish
    // made, in ring order.
    sr::Vector<sr::Ref<Fish>> PlaceRing(KolviEngine::Transform* centre, int32_t count, float radius, int32_t baseKind,
                                        bool alongUp, const std::function<KolviEngine::Vector3(int32_t)>& localAngles);
    // The fish of the next entry, under the parent (none: the fish layer) at the world position;
    // none when the entries are used up or the fish cannot be made.
    sr::Ref<Fish> TakeFish(int32_t kind, int32_t subKind, KolviEngine::Transform* parent, const KolviEngine::Vector3& at);
    // False, with one line, when the prefab left one of them unset.
    bool HasAnchors(std::initializer_list<KolviEngine::Transform*> anchors) const;
    bool HasEntry() const { return entryIndex < kEntries; }
    int32_t NextKind() const { return m_Record->Kinds[entryIndex]; }
    void Keep(const FishGroup245& record) { *m_Record = record; }
    // Moves the still existing fish under the formation's parent; the active ones swim off along
    // their heading, at the speed (0: a random one from 5 to 9, in and out).
    void Release(sr::Vector<sr::Ref<Fish>>& fish, float speed);

    std::unique_ptr<FishGroup245> m_Record = std::make_unique<FishGroup245>();};

// Kind 0: six rings and a centre fish sliding across the table on the position tween.
class FishTideRingFormation final : public FishTideFormationBase
{
    KV_CLASS(FishTideRingFormation, FishTideFormationBase)
public:
    static constexpr float kSlide = 11;
    void Start() { TurnForOwnSide(); }
    // From the own side's edge to the other one.
    void PlaceAndSlide();
    void Init(const FishGroup245& record) override;

    sr::Ref<KolviEngine::Transform> anchor1, anchor2, anchor3, anchor4, anchor5, anchor6, anchor7;
    int32_t baseKind = 0;
    int32_t fishCount = 0;
    sr::Ref<GameHall::Tweens::UiTween> positionTween;
};

// Kind 1: two columns of 200 kind-0 fish that swim off at once, and 14 fish on two paths.
class FishTideLineFormation final : public FishTideFormationBase
{
    KV_CLASS(FishTideLineFormation, FishTideFormationBase)
public:
    static constexpr int32_t kColumnFish = 100;
    static constexpr int32_t kPathFish = 7;
    static constexpr float kPathWait = 2.5f;
    static constexpr float kPathDelayStep = 5;
    static constexpr float kPathSpeed = 8;
    void Start() { TurnForOwnSide(); }
    void Init(const FishGroup245& record) override;

    sr::Ref<KolviEngine::Transform> column1, column2;
    sr::Ref<KolviEngine::Transform> pathAStart, pathAMiddle, pathAEnd;
    sr::Ref<KolviEngine::Transform> pathBEnd, pathBMiddle, pathBStart;
    sr::Vector<sr::Ref<Fish>> columnList1, columnList2;

private:
    // False when a column fish could not be made: the build stops there.
    bool FillColumn(KolviEngine::Transform* parent, float yaw, sr::Vector<sr::Ref<Fish>>& list);
    sr::Enumerator PathRoutine();
    sr::Enumerator ColumnRelease(int32_t list);
};

// Kind 2: three rings and a centre fish around each of two centres.
class FishTideTwinRingFormation final : public FishTideFormationBase
{
    KV_CLASS(FishTideTwinRingFormation, FishTideFormationBase)
public:
    void Start() { TurnForOwnSide(); }
    void Init(const FishGroup245& record) override;

    sr::Ref<KolviEngine::Transform> centreA, centreB;
};

// Kind 3: 64 fish, eight on each of eight paths through the middle anchor.
class FishTidePathFormation final : public FishTideFormationBase
{
    KV_CLASS(FishTidePathFormation, FishTideFormationBase)
public:
    static constexpr const char* kPathNames[4] = {"Path1", "Path2", "Path3", "Path4"};
    static constexpr float kSpeed = 15;
    static constexpr int32_t kFishPerPath = 8;
    void Init(const FishGroup245& record) override;
    // The j-th fish's start delay on a path of the type.
    static float PathDelay(int32_t type, int32_t j);

    sr::Ref<KolviEngine::Transform> middle, endA, endB, endC, endD;
};

// Kind 4: eight rings and two centre fish, let go in five waves 18 to 26 s after the build.
class FishTideFormation final : public FishTideFormationBase
{
    KV_CLASS(FishTideFormation, FishTideFormationBase)
public:
    static constexpr float kReleaseSpeed = 10;
    static constexpr float kFirstRelease = 18;
    static constexpr float kReleaseStep = 2;
    void Start() { TurnForOwnSide(); }
    void Init(const FishGroup245& record) override;

    sr::Ref<KolviEngine::Transform> centreA, centreB;
    sr::Vector<sr::Ref<Fish>> releaseList1, releaseList2, releaseList3, releaseList4, releaseList5;

private:
    sr::Vector<sr::Ref<Fish>>& ReleaseList(int32_t list);
    sr::Enumerator ReleaseAfter(int32_t list, float seconds);
};
} // namespace FishingThird
