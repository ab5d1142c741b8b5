// The third table's fish in the engine at 60 frames a second: the curve through the table's
// centre and its duration, the straight swim's control points, freezing, rushing, the group
// fish's look and its release, and the manager's list as fish leave it.
#include "Game/Games/FishingThird/Testing/ThirdFishSceneFixture.h"

#include "Game/Core/Common/BezierCurve.h"

namespace FishingThird
{
namespace
{
using KolviEngine::Vector3;


// The cases share one FishManager singleton, held by reference, so a fish that one case adds stays
// in the list until it leaves or ClearAll is called.
class ThirdFishTest : public Testing::ThirdFishSceneTest
{
protected:
    FishManager& manager = FishManager::Instance();
};

// The curve is a cubic with the origin fixed as its third control point, so a caller passes only
// the other three. SwimStraight derives its points from a start and a direction, and goes through
// the same curve, which is why its middle sags to y 3.125 instead of staying at 5.
TEST_F(ThirdFishTest, TheCurveBendsThroughTheOriginAndAStraightSwimIsPulledTowardsIt)
{
    // Control points (5,5,0), (15,5,0), the origin, (25,5,0): half way (5 + 45 + 0 + 25) / 8 and (5 + 15 + 0 + 5) / 8.
    Testing::ExpectNearPoint(Fish::PathPoint({5, 5, 0}, {15, 5, 0}, {25, 5, 0}, 0.5f), {9.375f, 3.125f, 0});
    Testing::ExpectNearPoint(Fish::PathPoint({5, 5, 0}, {15, 5, 0}, {25, 5, 0}, 0), {5, 5, 0});
    Testing::ExpectNearPoint(Fish::PathPoint({5, 5, 0}, {15, 5, 0}, {25, 5, 0}, 1), {25, 5, 0});

    AddFishPrefab(3);
    const sr::Ref<Fish> fish = Fish::Create(1, 3, 0, nullptr, {0, 0, 0});
    ASSERT_TRUE(fish.Get());
    fish->SwimStraight({5, 5, 0}, {1, 0, 0}, 10);
    EXPECT_FALSE(fish->pathTween.Get()) << "the swim starts a frame later";
    RunFrames(1);
    ASSERT_TRUE(fish->pathTween.Get());
    Testing::ExpectNearPoint(fish->path[0], {5, 5, 0});
    // Index 50 holds the same point as PathPoint at 0.5 above, which shows that start (5,5,0) and
    // direction (1,0,0) gave the control points (15,5,0) and (25,5,0).
    Testing::ExpectNearPoint(fish->path[50], {9.375f, 3.125f, 0});
    EXPECT_FLOAT_EQ(fish->pathTween->Duration(), 20.0f) << "distances 10 + 10 at speed 10";
}

TEST_F(ThirdFishTest, ASpeedOfTenOverControlDistancesOfTwentySwimsTwentySecondsAndLeaves)
{
    // The time comes from the straight distances between the control points, not from the curve's
    // length: 10 (a 6-8-10 triangle) plus 10 is 20. At speed 10 that lasts 20 s, not 2 s, so speed
    // is not plain units per second.
    EXPECT_FLOAT_EQ(Fish::PathSeconds({0, 0, 0}, {6, 8, 0}, {6, 18, 0}, 10), 20.0f);
    EXPECT_FLOAT_EQ(Fish::PathSeconds({0, 0, 0}, {6, 8, 0}, {6, 18, 0}, 0), 0.0f) << "no endless tween";

    AddFishPrefab(4);
    // The entry must be set before the fish is created, since creation reads it: 25 x 3.6 = 90.
    FishManager::SpeedTable[4] = 25;
    const sr::Ref<Fish> fish = Fish::CreateOnPath(Spawn(7, 4), {0, 0, 0}, {6, 8, 0}, {6, 18, 0});
    ASSERT_TRUE(fish.Get());
    EXPECT_FLOAT_EQ(fish->speed, 90.0f) << "the speed table's entry x 3.6";
    fish->speed = 10;
    // Swimming again after the speed change builds a tween with the new duration; the one from
    // creation was made at speed 90.
    fish->SwimPath({0, 0, 0}, {6, 8, 0}, {6, 18, 0});
    manager.AddFish(fish.Get());
    EXPECT_FLOAT_EQ(fish->pathTween->Duration(), 20.0f);
    RunFrames(19 * 60);
    EXPECT_TRUE(manager.GetFish(7).Get()) << "still swimming at 19 s";
    // 20 s is frame 1200. The 1140 frames already run plus these 62 make 1202, two more than
    // needed to absorb rounding in the frame times.
    RunFrames(61 + 1);
    EXPECT_FALSE(manager.GetFish(7).Get()) << "at its end the fish leaves the manager";
    // The manager drops the fish first. The engine object is checked one frame later, and the Ref
    // still held here does not keep it truthy.
    RunFrames(1);
    EXPECT_FALSE(KolviEngine::Object::IsTruthy(fish.Get()));
}

// Freezing and rushing change only the time scale of the path tween: 0 stops it, 20 speeds it up
// and 1 is normal. The path itself is kept, so a thawed fish goes on from where it stopped.
TEST_F(ThirdFishTest, AFrozenFishResumesAfterFifteenSecondsUnlessFreedAndARushedOneRunsTwentyTimesFaster)
{
    AddFishPrefab(2);
    const sr::Ref<Fish> frozen = Fish::Create(1, 2, 0, nullptr, {0, 0, 0});
    const sr::Ref<Fish> freed = Fish::Create(2, 2, 0, nullptr, {0, 0, 0});
    const sr::Ref<Fish> rushed = Fish::Create(3, 2, 0, nullptr, {0, 0, 0});
    for (const sr::Ref<Fish>& fish : {frozen, freed, rushed})
    {
        // Speed 1 over control distances of about 71 each makes a path long enough for the rushed
        // fish to be 300 path seconds along without reaching its end.
        fish->speed = 1;
        fish->SwimPath({-50, 0, 0}, {0, 50, 0}, {50, 0, 0});
    }
    frozen->Freeze();
    freed->Freeze();
    rushed->RushOut();
    RunFrames(1);
    EXPECT_EQ(frozen->pathTween->TimeScale(), 0);
    EXPECT_EQ(rushed->pathTween->TimeScale(), 20);
    RunFrames(5 * 60);
    freed->Unfreeze();
    EXPECT_EQ(freed->pathTween->TimeScale(), 1);
    // 1 + 300 + 597 = 898 frames have now run, two short of the 900 that make 15 s. The next three
    // pass that mark.
    RunFrames(10 * 60 - 3);
    EXPECT_EQ(frozen->pathTween->TimeScale(), 0) << "just before 15 s";
    EXPECT_EQ(freed->pathTween->TimeScale(), 1) << "freed early, it does not wait for the routine";
    RunFrames(3);
    EXPECT_EQ(frozen->pathTween->TimeScale(), 1) << "15 s after the freeze";
    EXPECT_NEAR(rushed->pathTween->Elapsed(), 20.0f * 15.0f, 0.5f) << "20 s of path a second";
}

TEST_F(ThirdFishTest, AGroupFishLooksLikeItsSubKindIsRedWithEffectThreeAndGetsThePrefabsEffectBackOnRelease)
{
    // Only kind 5 gets a prefab, with two anchors and effect 1. The group fish of kind 30 needs
    // none of its own because it takes the prefab of its first sub-kind.
    AddFishPrefab(5, 2, 1);
    const sr::Ref<Fish> fish = Fish::CreateOnPath(Spawn(77, 30, {5, 5, 5}), {0, 0, 0}, {3, 4, 0}, {3, 8, 0});
    ASSERT_TRUE(fish.Get());
    EXPECT_EQ(GameCore::Utf8(fish->get_gameObject()->get_name().Get()), "fish5");
    EXPECT_EQ(fish->kind, 30);
    EXPECT_EQ(fish->subKind, 5);
    EXPECT_EQ(fish->effectKind, 3);
    EXPECT_EQ(fish->prefabEffectKind, 1);
    EXPECT_EQ(BodyColour(*fish), ColorRGBAf(1, 0, 0, 1));
    ASSERT_EQ(fish->carried.size(), 2u) << "two anchors: the third sub-kind is left out";
    // This Ref is taken before Release empties the list, so that the carried fish can still be
    // checked for destruction afterwards.
    const sr::Ref<Fish> carried = fish->carried[0];
    EXPECT_EQ(carried->kind, 5);

    fish->Release();
    EXPECT_EQ(fish->effectKind, 1);
    EXPECT_EQ(BodyColour(*fish), ColorRGBAf(1, 1, 1, 1));
    EXPECT_TRUE(fish->carried.empty());
    RunFrames(1);
    EXPECT_FALSE(KolviEngine::Object::IsTruthy(fish.Get()));
    EXPECT_FALSE(KolviEngine::Object::IsTruthy(carried.Get()));
}

TEST_F(ThirdFishTest, KindsOutsideTheThirtyTwoAndMissingPrefabsMakeNoFishWithOneLine)
{
    AddFishPrefab(5);
    // Valid kinds run from 0 to 31. The cases are one above, one below, a valid kind with a
    // sub-kind out of range, and a valid kind that has no prefab.
    const struct
    {
        int32_t kind;
        int32_t subKind;
    } cases[] = {{32, 0}, {-1, 0}, {30, 32}, {9, 0}};
    for (const auto& c : cases)
    {
        // A new recorder for each case starts the count at zero, so one line means one line for
        // that case alone.
        GamePlatform::LogRecorder errors(GamePlatform::LogLevel::Error);
        EXPECT_FALSE(Fish::CreateOnPath(Spawn(1, c.kind, {c.subKind}), {0, 0, 0}, {1, 0, 0}, {2, 0, 0}).Get()) << c.kind;
        EXPECT_EQ(errors.Lines().size(), 1u) << c.kind << "/" << c.subKind;
    }
}

TEST_F(ThirdFishTest, TheManagerKeepsTheOrderFindsByIdAndClearsTheOwnCannonsLockOnRemoval)
{
    AddFishPrefab(1);
    const sr::Ref<Fish> a = Fish::Create(10, 1, 0, nullptr, {0, 0, 0});
    const sr::Ref<Fish> b = Fish::Create(11, 1, 0, nullptr, {0, 0, 0});
    manager.AddFish(a.Get());
    // A null fish is ignored, so the list holds two entries and not three.
    manager.AddFish(nullptr);
    manager.AddFish(b.Get());
    ASSERT_EQ(manager.AllFish().size(), 2u);
    EXPECT_EQ(manager.GetFish(11).Get(), b.Get());
    EXPECT_FALSE(manager.GetFish(12).Get());

    const sr::Ref<FishTableView> view = AddIdle<FishTableView>("table view");
    view->OwnCannon = sr::New<Cannon>();
    view->OwnCannon->lockTarget = b;
    // RemoveFish reaches the cannon through this static instance, so it has to be set before the
    // removal.
    FishTableView::Instance = view.Get();
    manager.RemoveFish(b.Get());
    EXPECT_FALSE(view->OwnCannon->lockTarget.Get());
    EXPECT_EQ(manager.AllFish().size(), 1u);
    // Removal from the manager did not destroy the fish. Dying starts a separate delay of two
    // seconds, and the 122 frames below run just past its 120.
    b->Die();
    EXPECT_TRUE(KolviEngine::Object::IsTruthy(b.Get())) << "released two seconds after its death";
    RunFrames(2 * 60 + 2);
    EXPECT_FALSE(KolviEngine::Object::IsTruthy(b.Get()));
    // ClearAll empties the list at once, while the engine object of the remaining fish is gone a
    // frame later.
    manager.ClearAll();
    EXPECT_FALSE(manager.HasFish());
    RunFrames(1);
    EXPECT_FALSE(KolviEngine::Object::IsTruthy(a.Get()));
}
} // namespace
} // namespace FishingThird
