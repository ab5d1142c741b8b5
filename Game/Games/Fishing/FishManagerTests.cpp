// The fish registry in the engine over the game's bundle: spawn batches on the server's points
// through the table camera, the kinds each variant spawns, the ring spawn's directions, release,
// the second variant's test for fish in sight, and the prefab factory and screen math it uses.
#include "Game/Games/Fishing/Testing/FishSceneFixture.h"

#include "Game/Games/Fishing/FishMath.h"
#include "Game/Games/Fishing/FishConfig.h"
#include "Game/Games/Fishing/PrefabFactory.h"
#include "UI/Testing/TestSprites.h"

namespace Fishing
{
namespace
{
using KolviEngine::Vector3;

// Checks the fish registry through the variant's single instance, with real prefabs, sprites and
// tweens. The tests put fish in by one of two ways: directly, through SwimmingFish or Add, or by
// posting a spawn event that the registry's own listeners handle. Game events go through the bus,
// and each Post is followed by an Update before its effect is checked, so a test that relies on
// events calls AddListeners first. Results are read from the registry, the fish and the captured
// log, where a count of lines also proves that something did not happen.
template<class Variant>
class FishRegistryTest : public Testing::FishSceneTest<Variant>
{
protected:
    using FishType = FishClassOf<Variant>;
    // A fish of the kind at the origin, unturned, its body 2 x 1.4 units less a border of 0.1 on
    // the left and right (so 0.8 x 0.7 of half size).
    sr::Ref<FishType> HitFish(int32_t kind, std::initializer_list<const char*> markers = {})
    {
        // The prefab must be there before SpawnAt, and the markers are hung on the prefab, not on
        // the fish, so that the spawned fish comes with them.
        const sr::Ref<KolviEngine::GameObject> prefab = this->AddFishPrefab(kind);
        // The fourth letter tells the markers apart: "HitFront" has an F there and goes to x = 2,
        // while "HitBack" has a B and goes to x = -2.
        for (const char* marker : markers)
            this->NewObject(marker, prefab.Get())->get_transform()->set_localPosition({marker[3] == 'F' ? 2.0f : -2.0f, 0, 0});
        const sr::Ref<FishType> fish = FishType::SpawnAt(kind, kind, 0, nullptr, {0, 0, 0});
        // Clears the turn left by the spawn, because the hit test depends on the x angle.
        fish->get_transform()->set_localEulerAngles({0, 0, 0});
        // 200 x 140 pixels at 100 pixels per unit make the 2 x 1.4 units, and a border of 10
        // pixels makes 0.1.
        SetBodySprite(*fish, KolviEngine::UI::Testing::NewSprite(200, 140, 100, KolviEngine::Vector4(10, 0, 10, 0)).Get());
        return fish;
    }
    void SetBodySprite(FishType& fish, KolviEngine::Sprite* sprite)
    {
        // The script-side renderer is only a handle: the sprite is set on the engine's own
        // renderer behind it, by instance id.
        this->template EngineOf<::SpriteRenderer>(fish.body->template GetComponent<KolviEngine::SpriteRenderer>().Get())
            .SetSprite(PPtr<::Sprite>(sprite->GetInstanceID()));
    }
    // A fish of the kind swimming, in the registry.
    sr::Ref<FishType> SwimmingFish(int32_t id, int32_t kind)
    {
        this->AddFishPrefab(kind);
        const sr::Ref<FishType> fish = FishType::SpawnAt(id, kind, 0, nullptr, {0, 0, 0});
        // Gives the fish its path tween, which the freeze test reads; SpawnAt with no points is
        // followed by an explicit run along x from 0 to 20.
        fish->MoveAlongCurve({0, 0, 0}, {10, 0, 0}, {20, 0, 0});
        // The registry gets a plain pointer; the caller keeps the reference, so a test can still
        // ask about a fish after the registry has dropped it.
        registry.Add(fish.Get());
        return fish;
    }
    void Catch(int32_t chair, int32_t id, int64_t won)
    {
        // Value-initialised, so the fields a test does not set are zero.
        CatchRecord record{};
        record.Chair = int16_t(chair);
        record.FishId = id;
        record.Won = won;
        this->bus->Post(sr::New<CatchEvent>(record));
        this->bus->Update();
    }

    // A reference to the variant's one registry, not a copy: the fish and listeners added here are
    // the ones the bus events reach.
    FishManager<Variant>& registry = FishManager<Variant>::Instance();
};

// TEST_F needs a plain class name. Deriving from a finished instantiation also lets the tests
// write bus or registry without the this-> that the template above needs.
class FirstRegistryTest : public FishRegistryTest<FirstVariant>
{
};
class SecondRegistryTest : public FishRegistryTest<SecondVariant>
{
};

TEST_F(FirstRegistryTest, RoundFishAreHitWithinTheirRadiusAndTheOthersWithinTheirSpritesBox)
{
    // The cases sit in pairs close to each limit. For kind 5 the x limit lies between 0.84 and
    // 0.86 and the y limit between 0.74 and 0.76, so each is 0.05 beyond the half size of 0.8 x
    // 0.7. For the round kinds 20 and 19 the points at 3.0 and 2.0 already miss.
    const struct
    {
        int32_t kind;
        float eulerX;
        float x;
        float y;
        bool hit;
    } cases[] = {
        {20, 0, 2.9f, 0, true},   {20, 0, 3.0f, 0, false},  {19, 0, 2.0f, 0, false}, {19, 0, 0, 1.9f, true},
        {5, 0, 0.84f, 0, true},   {5, 0, 0.86f, 0, false},  {5, 0, 0, 0.74f, true},  {5, 0, 0, 0.76f, false},
        // Turned upright: the height's half for x too.
        {6, 90, 0.74f, 0, true},  {6, 90, 0.76f, 0, false}, {6, 270, 0.76f, 0, false}, {6, 59, 0.76f, 0, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.kind) + " at " + std::to_string(c.x) + ", " + std::to_string(c.y));
        const sr::Ref<Fish> fish = HitFish(c.kind);
        fish->get_transform()->set_localEulerAngles({c.eulerX, 0, 0});
        EXPECT_EQ(FishManager<FirstVariant>::HitTest(*fish, c.x, c.y, 0, 0.55f), c.hit);
        // No frame runs inside the loop, so the fish is destroyed at once instead of waiting for
        // the end of one.
        KolviEngine::Object::DestroyImmediate(fish->get_gameObject().Get());
    }
    // A small sprite is at least the least half size.
    const sr::Ref<Fish> small = HitFish(7);
    // 10 x 10 pixels give a half size of 0.05, far below the 0.55 passed as the least. The limit
    // becomes 0.55 + 0.05 = 0.6, between the two points tested.
    SetBodySprite(*small, KolviEngine::UI::Testing::NewSprite(10, 10, 100).Get());
    EXPECT_TRUE(FishManager<FirstVariant>::HitTest(*small, 0.59f, 0, 0, 0.55f));
    EXPECT_FALSE(FishManager<FirstVariant>::HitTest(*small, 0.61f, 0, 0, 0.55f));
}

TEST_F(SecondRegistryTest, KindEighteenIsHitNearAnyOfItsThreePointsWithAThirdOfTheHeight)
{
    // With the markers at x = 2 and x = -2, the three points are those two and the fish's own
    // centre.
    const sr::Ref<SecondFish> fish = HitFish(18, {"HitFront", "HitBack"});
    const struct
    {
        float x;
        float y;
        // The x = 2.8 case is 0.8 from the front point and hits, 2.9 is 0.9 from it and misses. At
        // x = 1.0 the point is 1.0 from both the centre and the front, so the gap between them is
        // no hit.
        bool hit;
    } cases[] = {{0, 0.25f, true}, {0, 0.27f, false}, {2.8f, 0.1f, true}, {-2.8f, -0.1f, true}, {2.9f, 0, false}, {1.0f, 0, false}};
    for (const auto& c : cases)
        EXPECT_EQ(FishManager<SecondVariant>::HitTest(*fish, c.x, c.y, 5, 0.55f), c.hit) << c.x << ", " << c.y;
    // An ordinary kind of the same variant, for contrast: a y of 0.77 hits here, where kind 18
    // misses at 0.27 already.
    const sr::Ref<SecondFish> plain = HitFish(5);
    EXPECT_TRUE(FishManager<SecondVariant>::HitTest(*plain, 0.85f, 0.77f, 0, 0.55f));
    EXPECT_FALSE(FishManager<SecondVariant>::HitTest(*plain, 0, 0.8f, 0, 0.55f));
    EXPECT_FALSE(FishManager<SecondVariant>::HitTest(*plain, 0.9f, 0, 0, 0.55f));
}

TEST_F(FirstRegistryTest, AFreezeFishCaughtFreezesTheTableUntilTheUnfreezeAndAnotherPlayersCatchesAreNotCounted)
{
    // Catch and the unfreeze reach the registry over the bus, so nothing below would happen
    // without the listeners.
    registry.AddListeners();
    const sr::Ref<Fish> freezer = SwimmingFish(1, 18);
    const sr::Ref<Fish> other = SwimmingFish(2, 4);
    const sr::Ref<Fish> mine = SwimmingFish(3, 4);
    RunFrames(1);

    Catch(2, 1, 500);
    EXPECT_TRUE(freezer->isDead);
    // The caught fish leaves the registry at once, although its object lives on until the frames
    // at the end of the test.
    EXPECT_FALSE(registry.FindById(1));
    // A frozen fish keeps its tween, run at a time scale of 0, so the unfreeze can let it go on
    // from where it stopped.
    EXPECT_EQ(other->PathTween()->TimeScale(), 0);
    EXPECT_EQ(registry.myCatchCount[18], 0) << "another player's catch";
    EXPECT_EQ(FishConfig<FirstVariant>::Instance().winTotal, 0);

    bus->Post(sr::New<UnfreezeEvent>());
    bus->Update();
    EXPECT_EQ(other->PathTween()->TimeScale(), 1);

    Catch(9, 3, 70);
    EXPECT_TRUE(mine->isDead) << "a chair outside the table: the fish still dies";
    Catch(1, 99, 1000);
    // Fish 1 and 3 are out by now, which leaves fish 2.
    EXPECT_EQ(registry.Fishes().size(), 1u) << "an unknown fish changes nothing";
    EXPECT_EQ(registry.myCatchCount[4], 0);
    // Enough frames for the dead fish to finish and be destroyed. The references still hold the
    // script objects, so IsTruthy is what tells whether the engine object is gone.
    RunFrames(125);
    EXPECT_FALSE(KolviEngine::Object::IsTruthy(freezer.Get()));
    EXPECT_FALSE(KolviEngine::Object::IsTruthy(mine.Get()));
    EXPECT_TRUE(KolviEngine::Object::IsTruthy(other.Get()));
}

TEST_F(FirstRegistryTest, AMultipleCatchKillsItsMainFishAndTheListedOnesAndCutsACountAboveTwoHundred)
{
    registry.AddListeners();
    const sr::Ref<Fish> main = SwimmingFish(10, 4);
    const sr::Ref<Fish> listed = SwimmingFish(11, 4);
    const sr::Ref<Fish> beyond = SwimmingFish(12, 4);
    MultiCatchRecord record{};
    record.Chair = 2;
    record.MainFishId = 10;
    // More than the record can list: the ids past index 199 must not be read. Index 199 is the
    // last one left after the cut and holds an id that no fish has, so it must change nothing.
    record.Count = 500;
    record.FishIds[0] = 11;
    record.FishIds[199] = 99;
    bus->Post(sr::New<MultiCatchEvent>(record));
    bus->Update();
    EXPECT_TRUE(main->isDead);
    EXPECT_TRUE(listed->isDead);
    EXPECT_FALSE(beyond->isDead);
    // Three fish less the main one and the one listed; the slots left at 0 match none of them.
    EXPECT_EQ(registry.Fishes().size(), 1u);
    EXPECT_EQ(log.CountContaining("Multiple catch count 500 cut to 200"), 1u);
}

TEST_F(FirstRegistryTest, AChainAsksForTheFishOfItsKindOnScreenAndEveryKindTakesThemAll)
{
    for (const int32_t kind : {4, 5})
        AddFishPrefab(kind);
    // Server x runs from 0 to 1400 across the screen: 700 is the middle, -200 is off to the left
    // and 1400 is exactly the right edge.
    const struct
    {
        int32_t id;
        int32_t kind;
        float serverX;
    } fish[] = {{1, 4, 700}, {2, 4, -200}, {3, 5, 1400}, {4, 4, 100}};
    for (const auto& entry : fish)
        registry.Add(Fish::SpawnAt(entry.id, entry.kind, 0, nullptr, WorldOf(entry.serverX, 450)).Get());
    EXPECT_EQ(registry.GetOnScreenFishIds(4), (std::vector<int32_t>{1, 4})) << "the one off screen is left out";
    EXPECT_EQ(registry.GetOnScreenFishIds(-1), (std::vector<int32_t>{1, 3, 4})) << "the screen's edge counts";
    EXPECT_TRUE(registry.GetOnScreenFishIds(9).empty());

    // Kind 4 has fish 1 and 4 on screen, hence a chain of 2. The request gets as far as the
    // sending and stops there with a line.
    registry.RequestChainKill(1, 4);
    EXPECT_EQ(log.CountContaining("Chain of 2 fish"), 1u);
    EXPECT_EQ(log.CountContaining("nothing sent"), 1u) << "no room connection here";
}

TEST_F(FirstRegistryTest, AnotherChairsChainCatchKillsTheFishAtTheLastCatchPointAndAsksForNoChain)
{
    registry.AddListeners();
    AddFishPrefab(12);
    const sr::Ref<Fish> fish = Fish::SpawnAt(21, 12, 0, nullptr, {1.5f, -2, 0});
    registry.Add(fish.Get());
    // The unknown id goes first: it must return before any line is logged or point is set, so the
    // counts of 1 below belong to fish 21 alone.
    for (const int32_t id : {99, 21})
    {
        ChainCatchRecord record{};
        record.Chair = 4;
        record.FishId = id;
        bus->Post(sr::New<ChainCatchEvent>(record));
        bus->Update();
    }
    EXPECT_TRUE(fish->isDead);
    // The catch point is the fish's own position at the time of the catch.
    EXPECT_FLOAT_EQ(registry.lastCatchX, 1.5f);
    EXPECT_FLOAT_EQ(registry.lastCatchY, -2);
    EXPECT_EQ(log.CountContaining("Chain catch of kind 12"), 1u) << "the unknown fish is nothing";
    EXPECT_EQ(log.CountContaining("Chain catch of another chair"), 1u);
    // "Chain of " begins the line of a chain request, so a count of 0 shows that none was made for
    // another player's catch.
    EXPECT_EQ(log.CountContaining("Chain of "), 0u);
}

TEST_F(SecondRegistryTest, AnotherChairsChainCatchOnlyMarksTheCatchPoint)
{
    registry.AddListeners();
    AddFishPrefab(22);
    const sr::Ref<SecondFish> fish = SecondFish::SpawnAt(5, 22, 0, nullptr, {1, 1, 0});
    registry.Add(fish.Get());
    // The same event as in the first variant's test; here the fish must stay alive while the point
    // is still taken from it.
    ChainCatchRecord record{};
    record.Chair = 3;
    record.FishId = 5;
    bus->Post(sr::New<ChainCatchEvent>(record));
    bus->Update();
    EXPECT_FALSE(fish->isDead) << "the second variant's catch comes on its own";
    EXPECT_FLOAT_EQ(registry.lastCatchX, 1);
    EXPECT_EQ(log.CountContaining("Chain catch of another chair"), 1u);
}

TEST_F(FirstRegistryTest, TheServerCornersAreTheScreenCornersAndTheAnglesTurnClockwiseToTheRight)
{
    // Server y grows downwards and screen y upwards, so the server's (0, 900) belongs to the
    // screen's (0, 0), and the server's (1400, 0) to the screen's (1400, 900).
    const Vector3 lowerLeft = view->tableCamera->ScreenToWorldPoint({0, 0, 0});
    const Vector3 upperRight = view->tableCamera->ScreenToWorldPoint({1400, 900, 0});
    GameCore::ExpectNearVector(FishMath<FirstVariant>::ServerToWorld(0, 900), lowerLeft);
    GameCore::ExpectNearVector(FishMath<FirstVariant>::ServerToWorld(1400, 0), upperRight);
    // The camera's plane, 10 in front of the table.
    GameCore::ExpectNearVector(FishMath<FirstVariant>::ServerToWorld(1300, 800), WorldOf(1300, 800, -10), 1e-3f);

    const Vector3 up{0, 1, 0}, right{1, 0, 0};
    // A quarter turn to the right is -90, to the left 90, and the half turn comes out as 180, not
    // -180.
    const struct
    {
        Vector3 direction;
        float degrees;
    } angles[] = {{{0, 1, 0}, 0}, {{1, 0, 0}, -90}, {{-1, 0, 0}, 90}, {{0, -1, 0}, 180}};
    for (const auto& angle : angles)
        EXPECT_FLOAT_EQ(FishMath<FirstVariant>::Instance().SignedAngle(angle.direction, up, right), angle.degrees);

    // Comes last, since the checks above need the view's camera.
    FishTableViewOf<FirstVariant>::Current = nullptr;
    GameCore::ExpectNearVector(FishMath<FirstVariant>::ServerToWorld(700, 450), {0, 0, 0});
    EXPECT_EQ(log.CountContaining("No table camera"), 1u);
}

TEST_F(FirstRegistryTest, ThePrefabFactoryClonesUnderTheParentWithAResetTransformOrHandsThePrefabItself)
{
    const sr::Ref<KolviEngine::GameObject> prefab = AddFishPrefab(3);
    // Moves and scales the prefab, so that the clone's zero position and unit scale below can come
    // only from the reset.
    prefab->get_transform()->set_localPosition({5, 6, 7});
    prefab->get_transform()->set_localScale({2, 2, 2});
    PrefabFactory& factory = PrefabFactory::Instance();
    // With false as the last argument nothing is cloned: both calls give back the one prefab, so a
    // change to the result would change the prefab itself.
    EXPECT_EQ(factory.Instantiate("fish3", nullptr, false), prefab);
    EXPECT_EQ(factory.Instantiate("fish3", nullptr, false), prefab);

    const sr::Ref<KolviEngine::GameObject> clone = factory.Instantiate("fish3", nullptr);
    ASSERT_TRUE(clone);
    EXPECT_NE(clone, prefab);
    EXPECT_EQ(GameCore::Utf8(clone->get_name().Get()), "fish3") << "no clone suffix";
    EXPECT_FALSE(clone->get_transform()->get_parent());
    EXPECT_EQ(clone->get_transform()->get_localPosition(), Vector3(0, 0, 0));
    EXPECT_EQ(clone->get_transform()->get_localScale(), Vector3(1, 1, 1));
    EXPECT_EQ(clone->get_transform()->get_localEulerAngles(), Vector3(0, 0, 0));
    EXPECT_FALSE(clone->get_activeSelf()) << "the prefab's active state";

    const sr::Ref<KolviEngine::GameObject> placed = factory.Instantiate("fish3", background->fishRoot.Get());
    EXPECT_EQ(placed->get_transform()->get_parent().Get(), background->fishRoot.Get());

    // A missing prefab gives null and one line with its name; a missing clip gives null too.
    EXPECT_FALSE(factory.Instantiate("fish99", nullptr));
    EXPECT_EQ(log.CountContaining(std::string(PrefabFactory::kMissingPrefab) + "fish99"), 1u);
    EXPECT_FALSE(factory.LoadClip("no such clip"));
}

TEST_F(FirstRegistryTest, ABatchSpawnsItsTableKindsOnTheServersPointsAndSkipsTheOthersWithALine)
{
    // Kind 27 gets a prefab as well, so its record can be turned away only for its kind and not
    // for a missing prefab.
    for (const int32_t kind : {26, 27, 5})
        AddFishPrefab(kind);
    // One entry for each kind from 0 to 26, and only the last is not 0. Kind 30 lies beyond the
    // end.
    const int32_t speeds[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10};
    FishManager<FirstVariant>::SetSpeedTable(speeds);
    registry.AddListeners();
    // Record 3 is a group of kind 30 made of kind 5, which is why it needs the prefab of 5 and
    // none of its own.
    std::vector<FishSpawnRecord> records{Record(1, 26), Record(2, 27), Record(3, 30, {5}), Record(4, -1)};
    bus->Post(sr::New<SpawnBatchEvent>(records));
    bus->Update();

    ASSERT_EQ(registry.Fishes().size(), 2u);
    EXPECT_EQ(registry.Fishes()[0]->id, 1);
    EXPECT_EQ(registry.Fishes()[1]->id, 3);
    EXPECT_FALSE(registry.FindById(2));
    EXPECT_EQ(log.CountContaining("is none of the table's"), 2u) << "27 and -1";
    EXPECT_FLOAT_EQ(registry.Fishes()[0]->speed, 36.0f) << "the table's 10 times 3.6";
    EXPECT_FLOAT_EQ(registry.Fishes()[1]->speed, 15.0f) << "no entry: the fish's own";
    // No frame has run since the batch, so the fish still stands on the first point of its path.
    GameCore::ExpectNearVector(registry.Fishes()[0]->get_transform()->get_position(), WorldOf(100, 450), 1e-3f);
    GameCore::ExpectNearVector(registry.Fishes()[0]->Path()[0], WorldOf(100, 450), 1e-3f);
    EXPECT_TRUE(registry.HasFish());

    registry.Release();
    EXPECT_TRUE(registry.Fishes().empty());
    EXPECT_FALSE(registry.HasListeners());
    // Posts the same records again: they would spawn two fish if a listener were left.
    bus->Post(sr::New<SpawnBatchEvent>(records));
    bus->Update();
    EXPECT_TRUE(registry.Fishes().empty()) << "released: no listener";
}

TEST_F(SecondRegistryTest, OnlyKindsBelowTwentyFiveSpawnAndFishOutOfSightOrDeadAreNoFish)
{
    // Kind 25 has its prefab too, so its absence below comes from the limit on kinds.
    for (const int32_t kind : {3, 24, 25})
        AddFishPrefab(kind);
    registry.AddListeners();
    bus->Post(sr::New<SpawnBatchEvent>(std::vector<FishSpawnRecord>{Record(1, 3), Record(2, 25), Record(3, 24, {3})}));
    bus->Update();
    ASSERT_EQ(registry.Fishes().size(), 2u);
    EXPECT_EQ(registry.Fishes()[1]->kind, 24) << "the second variant's group kind";
    EXPECT_EQ(registry.Fishes()[1]->catchEffect, 3);
    ASSERT_TRUE(registry.Fishes()[0]->lockPoint) << "the second variant aims at the centre marker";
    EXPECT_TRUE(registry.HasFish());

    // The flag is set by hand and the fish stays in the registry, so HasFish has to look at the
    // flag and not just at the list.
    registry.Fishes()[0]->isDead = true;
    EXPECT_TRUE(registry.HasFish());
    // Ends the path tweens first, so that none of them can move the fish away from the point set
    // next.
    Tweening::TweenManager::KillAll();
    registry.Fishes()[1]->get_transform()->set_position(WorldOf(-200, 450));
    EXPECT_FALSE(registry.HasFish()) << "one dead, one out of sight";
}

TEST_F(FirstRegistryTest, ARingSpawnSendsItsFishOutFromTheLastCatchInEvenlySpacedDirections)
{
    AddFishPrefab(4);
    // Sets the catch point directly, in place of a catch before the ring.
    registry.lastCatchX = 1;
    registry.lastCatchY = 2;
    registry.lastCatchZ = 0;
    registry.AddListeners();
    BurstSpawnRecord ring{};
    ring.Count = 4;
    for (int32_t i = 0; i < 4; ++i)
    {
        ring.Kinds[i] = 4;
        ring.FishIds[i] = 100 + i;
    }
    bus->Post(sr::New<BurstSpawnEvent>(ring));
    bus->Update();
    ASSERT_EQ(registry.Fishes().size(), 4u);
    RunFrames(2);
    // Four fish are 360 / 4 = 90 degrees apart. The first goes left and the next ones follow
    // counterclockwise: down, right, up.
    const Vector3 expected[] = {{-1, 0, 0}, {0, -1, 0}, {1, 0, 0}, {0, 1, 0}};
    for (int32_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        const sr::Ref<Fish>& fish = registry.Fishes()[size_t(i)];
        EXPECT_EQ(fish->id, 100 + i);
        EXPECT_FLOAT_EQ(fish->speed, 8.0f);
        // All of them start at the last catch point, whatever their direction.
        GameCore::ExpectNearVector(fish->Path()[0], {1, 2, 0});
        // The run bends a little toward its start (its handle is an offset from it) and ends on its way.
        GameCore::ExpectNearVector((fish->Path().back() - fish->Path()[0]).get_normalized(), expected[i], 1e-2f);
    }
    EXPECT_EQ(GameCore::Utf8(registry.burstCentre->get_name().Get()), FishManager<FirstVariant>::kBurstCentreName);
}
} // namespace
} // namespace Fishing
