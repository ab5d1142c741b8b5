// Fish in the engine at 60 frames a second, spawned through the prefab factory from the game's
// bundle: a group's look and members, the sampled curve and its duration, the point spawn's four
// slots, the slot keeper, the tide entry's second run, freezing and leaving, and a catch that takes
// the whole tree down two seconds later.
#include "Game/Games/Fishing/Testing/FishSceneFixture.h"

#include "Game/Core/Common/BezierCurve.h"

namespace Fishing
{
namespace
{
using KolviEngine::Vector3;

// Time moves only through RunFrames, 60 frames to the second, and the timing tests check a few
// frames on either side of a deadline. A changed delay in Fish therefore needs new frame counts
// here.
class FishTest : public Testing::FishSceneTest<FirstVariant>
{
protected:
    // The manager is a singleton, so a fish added here is in the same registry that the fish
    // leaves by itself when its path ends or it dies.
    Manager& registry = Manager::Instance();
};

// Kind 30 is a group and takes the prefab of its first sub-kind, hence the name fish5. That prefab
// brings two slots and a catch effect of 1; the group puts 3 over it and keeps the 1 in
// savedCatchEffect. Three sub-kinds against two slots leave two members.
TEST_F(FishTest, AGroupTakesItsFirstSubKindsLookIsRedWithCatchEffectThreeAndFillsItsSlots)
{
    AddFishPrefab(5, 2, 1);
    const sr::Ref<Fish> fish = Fish::Spawn(Record(77, 30, {5, 5, 5}), {0, 0, 0}, {3, 4, 0}, {3, 8, 0});
    ASSERT_TRUE(fish);
    EXPECT_EQ(GameCore::Utf8(fish->get_gameObject()->get_name().Get()), "fish5");
    EXPECT_EQ(fish->id, 77);
    EXPECT_EQ(fish->kind, 30);
    EXPECT_EQ(fish->subKind, 5);
    EXPECT_EQ(fish->catchEffect, 3);
    EXPECT_EQ(fish->savedCatchEffect, 1);
    EXPECT_EQ(BodyColour(*fish), ColorRGBAf(1, 0, 0, 1));
    ASSERT_EQ(fish->Members().size(), 2u) << "two slots: the third sub-kind is left out";
    // Searching backwards from position 0 can match only at the start, so a result of 0 means the
    // parent's name begins with Slot, whatever follows.
    for (const sr::Ref<Fish>& member : fish->Members())
        EXPECT_EQ(GameCore::Utf8(member->get_transform()->get_parent()->get_name().Get()).rfind("Slot", 0), 0u);
    EXPECT_TRUE(fish->get_gameObject()->get_activeSelf());
    EXPECT_EQ(fish->get_transform()->get_parent().Get(), background->fishRoot.Get());
}

// Sample i of the path is the curve at i / 100, so index 50 is 0.5 and the last one is 0.99, not
// the end point. The duration uses the straight lines between the three points, not the curve's
// own length: (0,0) to (3,4) is 5, (3,4) to (3,8) is 4, and 9 / (15 / 10) gives 6 s.
TEST_F(FishTest, TheCurveIsSampledToNinetyNineHundredthsAndRunsItsLengthOverTenthsOfItsSpeed)
{
    AddFishPrefab(3);
    const sr::Ref<Fish> fish = Fish::SpawnAt(1, 3, 0, nullptr, {0, 0, 0});
    ASSERT_TRUE(fish);
    // Checked first because the 6 s expected below hold only for this speed.
    ASSERT_EQ(fish->speed, 15);
    fish->MoveAlongCurve({0, 0, 0}, {3, 4, 0}, {3, 8, 0});
    ASSERT_TRUE(fish->PathTween());
    EXPECT_FLOAT_EQ(fish->PathTween()->Duration(), 6.0f) << "length 5 + 4 over 1.5";
    GameCore::ExpectNearVector(fish->Path().front(), {0, 0, 0});
    const sr::Ref<GameCore::BezierCurve> curve = sr::New<GameCore::BezierCurve>(Vector3(0, 0, 0), Vector3(3, 4, 0), Vector3(0, 0, 0), Vector3(3, 8, 0));
    GameCore::ExpectNearVector(fish->Path().back(), curve->GetPoint(0.99f));
    GameCore::ExpectNearVector(fish->Path()[50], curve->GetPoint(0.5f));

    registry.Add(fish.Get());
    // The path takes 360 frames: 180 is half of it, and the next 182 end at 362, just past it.
    RunFrames(3 * 60);
    EXPECT_TRUE(registry.FindById(1)) << "half way";
    RunFrames(3 * 60 + 2);
    EXPECT_FALSE(registry.FindById(1)) << "at its end the fish leaves the registry";
    RunFrames(1);
    EXPECT_FALSE(KolviEngine::Object::IsTruthy(fish.Get()));
}

// The prefab of kind 8 has six slots, so the four members show a cap in SpawnAt and not a lack of
// slots. The look comes from the sub-kind while the name keeps the kind, the reverse of the record
// spawn above, where the name follows the sub-kind.
TEST_F(FishTest, APointSpawnFillsOnlyTheFirstFourSlotsWithTheSubKind)
{
    AddFishPrefab(8, 6);
    AddFishPrefab(4);
    const sr::Ref<Fish> group = Fish::SpawnAt(9, 30, 8, nullptr, {1, 2, 0});
    ASSERT_TRUE(group);
    EXPECT_EQ(GameCore::Utf8(group->get_gameObject()->get_name().Get()), "fish30") << "named by the kind asked for";
    EXPECT_EQ(group->catchEffect, 3);
    ASSERT_EQ(group->Members().size(), 4u);
    for (const sr::Ref<Fish>& member : group->Members())
        EXPECT_EQ(member->kind, 8);
    GameCore::ExpectNearVector(group->get_transform()->get_localEulerAngles(), {0, 90, 0});

    const sr::Ref<Fish> plain = Fish::SpawnAt(10, 4, 0, nullptr, {0, 0, 0});
    ASSERT_TRUE(plain);
    EXPECT_TRUE(plain->Members().empty());
}

// Both kinds get the same prefab shape and path, so the kind alone decides the outcome. Frame 58
// is just short of one second and frame 62 just past it; only kind 26 has its slot at kSlotDepth
// by then.
TEST_F(FishTest, KindTwentySixKeepsItsSlotsInFrontFromOneSecondOnKindTwentyFiveNever)
{
    for (const int32_t kind : {25, 26})
    {
        SCOPED_TRACE(kind);
        AddFishPrefab(kind, 2);
        const sr::Ref<Fish> fish = Fish::SpawnAt(kind, kind, 0, nullptr, {0, 0, 0});
        ASSERT_TRUE(fish);
        fish->MoveAlongCurve({0, 0, 0}, {30, 0, 0}, {60, 0, 0});
        const sr::Ref<KolviEngine::Transform> slot = fish->get_transform()->Find(sr::Autorelease(sr::String::FromUtf8("Slot1")));
        RunFrames(58);
        EXPECT_NE(slot->get_position().z, Fish::kSlotDepth) << "not before a second";
        RunFrames(4);
        if (kind == 26)
            EXPECT_FLOAT_EQ(slot->get_position().z, Fish::kSlotDepth);
        else
            EXPECT_NE(slot->get_position().z, Fish::kSlotDepth);
    }
}

// The entry heads along x from the origin and stops at 3. It then holds still, its tween kept,
// until 38 s after its own start, when a second path begins at the place where the first one
// ended.
TEST_F(FishTest, ATideEntryEndsAtThreeAndThirtyEightSecondsAfterItsStartRunsOnFromThere)
{
    AddFishPrefab(2);
    const sr::Ref<Fish> fish = Fish::SpawnAt(5, 2, 0, nullptr, {0, 0, 0});
    ASSERT_TRUE(fish);
    fish->StartTideEntry({0, 0, 0}, {1, 0, 0}, 15);
    RunFrames(60);
    const sr::Ref<Tweening::PathTweener> entry = fish->PathTween();
    ASSERT_TRUE(entry);
    RunFrames(30 * 60);
    // The last sample is the curve at 0.99, a hair short of its end.
    GameCore::ExpectNearVector(fish->get_transform()->get_position(), {3, 0, 0}, 1e-3f);
    EXPECT_EQ(fish->PathTween(), entry) << "the entry stays at its end";
    // The entry started a frame in; 38 s later is frame 2,281.
    RunFrames(2275 - 1860);
    EXPECT_EQ(fish->PathTween(), entry);
    RunFrames(10);
    ASSERT_NE(fish->PathTween(), entry) << "38 s after the entry started";
    // The wide tolerance allows for the few frames the second run has already moved.
    GameCore::ExpectNearVector(fish->get_transform()->get_position(), {3, 0, 0}, 0.15f);
    GameCore::ExpectNearVector(fish->Path().front(), {3, 0, 0});
    // The second run goes on along the same heading in two steps of 5, from x = 3 by way of 8 to
    // 13.
    const sr::Ref<GameCore::BezierCurve> run = sr::New<GameCore::BezierCurve>(Vector3(3, 0, 0), Vector3(8, 0, 0), Vector3(0, 0, 0), Vector3(13, 0, 0));
    GameCore::ExpectNearVector(fish->Path().back(), run->GetPoint(0.99f));
}

// A freeze is a time scale of 0 on the path tween with a timer that sets it back to 1. Unfreeze
// has to stop that timer as well as restore the scale, or the old timer would later overwrite the
// 20 set by SpeedUp.
TEST_F(FishTest, FreezingHoldsTheFishFifteenSecondsUnlessFreedAndLeavingRunsTwentyTimesAsFast)
{
    AddFishPrefab(1);
    const sr::Ref<Fish> fish = Fish::SpawnAt(3, 1, 0, nullptr, {0, 0, 0});
    ASSERT_TRUE(fish);
    fish->Freeze();
    fish->SpeedUp();
    EXPECT_FALSE(fish->PathTween()) << "no tween yet: nothing to change";
    fish->MoveAlongCurve({0, 0, 0}, {100, 0, 0}, {200, 0, 0});
    fish->Freeze();
    RunFrames(2);
    EXPECT_EQ(fish->PathTween()->TimeScale(), 0);
    const Vector3 held = fish->get_transform()->get_position();
    RunFrames(60);
    EXPECT_EQ(fish->get_transform()->get_position(), held);
    // With the 62 frames already run this makes 904, four past the 900 of a 15 s freeze.
    RunFrames(14 * 60 + 2);
    EXPECT_EQ(fish->PathTween()->TimeScale(), 1) << "after 15 s";

    fish->Freeze();
    RunFrames(1);
    fish->Unfreeze();
    EXPECT_EQ(fish->PathTween()->TimeScale(), 1);
    fish->SpeedUp();
    // Runs past the moment when the cancelled freeze would have ended, so a timer left alive would
    // show up here as a scale of 1.
    RunFrames(15 * 60 + 2);
    EXPECT_EQ(fish->PathTween()->TimeScale(), 20) << "the stopped freeze does not set 1 later";
}

// Death has two stages: the registry entry and the path go within the call, while the objects stay
// for two seconds. The tree is three deep, group, member and inner fish, to show that the removal
// reaches below the direct members.
TEST_F(FishTest, ACatchTakesTheFishOutAtOnceAndItsTreeDownTwoSecondsLater)
{
    AddFishPrefab(6, 1);
    AddFishPrefab(7, 1);
    const sr::Ref<Fish> fish = Fish::SpawnAt(40, 30, 6, nullptr, {0, 0, 0});
    ASSERT_TRUE(fish);
    ASSERT_EQ(fish->Members().size(), 1u);
    // A member carrying a member of its own.
    const sr::Ref<Fish> inner = Fish::SpawnAt(0, 7, 0, fish->Members()[0]->get_transform()->Find(sr::Autorelease(sr::String::FromUtf8("Slot1"))).Get(), {0, 0, 0});
    ASSERT_TRUE(inner);
    // Linked by hand: being spawned under the slot gives inner its parent, and this gives it its
    // place in the member list.
    fish->Members()[0]->members.push_back(inner);
    fish->MoveAlongCurve({0, 0, 0}, {100, 0, 0}, {200, 0, 0});
    registry.Add(fish.Get());
    ASSERT_EQ(registry.FindById(40), fish.Get());

    fish->isDead = true;
    fish->Die();
    EXPECT_FALSE(registry.FindById(40)) << "out of the registry from the call";
    // The count covers every tween in the manager, so it can be 0 only if nothing else in the test
    // is tweening.
    EXPECT_EQ(Tweening::TweenManager::ActiveCount(), 0) << "the path killed";
    // 118 frames fall two short of the two seconds, and the next four end two past them.
    RunFrames(118);
    EXPECT_TRUE(KolviEngine::Object::IsTruthy(inner.Get()));
    RunFrames(4);
    EXPECT_FALSE(KolviEngine::Object::IsTruthy(fish.Get()));
    EXPECT_FALSE(KolviEngine::Object::IsTruthy(inner.Get()));
}

// A bad kind has to be turned away before a prefab is looked up, so it leaves one log line, no
// missing-prefab message and no object under the fish root.
TEST_F(FishTest, KindsOutsideTheTableAreOneLineEachAndNamePrefabsNever)
{
    AddFishPrefab(5);
    const struct
    {
        int32_t kind;
        // The last two cases pair the valid group kind 30 with a sub-kind out of range, so the
        // sub-kind has to be checked too.
        int32_t subKind;
    } cases[] = {{27, 0}, {-1, 0}, {99, 0}, {30, 40}, {30, -3}};
    for (const auto& bad : cases)
    {
        SCOPED_TRACE(bad.kind);
        // Counted afresh for each case, so a case that logs twice cannot hide one that logs
        // nothing.
        const size_t before = log.CountContaining("is none of the table's");
        EXPECT_FALSE(Fish::Spawn(Record(1, bad.kind, {bad.subKind}), {}, {}, {}));
        EXPECT_EQ(log.CountContaining("is none of the table's"), before + 1);
    }
    EXPECT_EQ(log.CountContaining(PrefabFactory::kMissingPrefab), 0u) << "no prefab name made of them";
    EXPECT_EQ(background->fishRoot->get_childCount(), 0);
}
} // namespace
} // namespace Fishing
