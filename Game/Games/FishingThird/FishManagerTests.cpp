// The third table's fish manager in the engine: hits by distance and by one or three boxes, the
// screen's margin, the lock on the nearest fish under a touch, bursts around the bomb point,
// catches and multi catches, the bomb's on-screen fish, and the server's bad values.
#include "Game/Games/FishingThird/Testing/ThirdFishSceneFixture.h"

#include <functional>
#include <memory>

#include "Game/Core/Common/CameraShake.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Games/FishingThird/FishEvents.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Game/Platform/TestSupport/LogRecorder.h"

namespace FishingThird
{
namespace
{
using KolviEngine::Vector3;
using Testing::ExpectNearPoint;

// Fish are registered with the one shared FishManager. The lock test points
// FishTableView::Instance at this fixture's view, and the destructor clears it so that no later
// test meets a view that is gone.
class ThirdFishManagerTest : public Testing::ThirdFishSceneTest
{
protected:
    ~ThirdFishManagerTest() override { FishTableView::Instance = nullptr; }
    // A fish of the kind at the world point with a body sprite of the pixel size.
    sr::Ref<Fish> FishAt(int32_t id, int32_t kind, const Vector3& at, int32_t width = 100, int32_t height = 100)
    {
        // The fish gets no path, so it stays where it is put. 100 sprite pixels make one world
        // unit: the default body is 1 by 1, and 300 by 100 pixels is 3 by 1.
        const sr::Ref<Fish> fish = Fish::Create(id, kind, 0, nullptr, at);
        SetBodySprite(*fish, width, height);
        manager.AddFish(fish.Get());
        return fish;
    }
    FishManager& manager = FishManager::Instance();
    const sr::Ref<FishTableView> view = AddIdle<FishTableView>("table view");
};

TEST_F(ThirdFishManagerTest, RoundKindsAreHitByDistanceLongKindsByThreeNarrowBoxesAndTheOthersByOneBox)
{
    for (const int32_t kind : {3, 16, 25, 27})
        AddFishPrefab(kind);
    const sr::Ref<Fish> round = FishAt(1, 27, {0, 0, 0});
    const sr::Ref<Fish> plain = FishAt(2, 3, {0, 0, 0}, 300, 100);
    const sr::Ref<Fish> longFish = FishAt(3, 16, {0, 0, 0}, 300, 100);
    // The long fish's two further hit points, 1.5 either side of its centre.
    for (const char* name : FishManager::kLongHitNames)
    {
        KolviEngine::GameObject* part = NewObject(name, longFish->get_gameObject().Get());
        // The first name is the front point at +1.5 and the other the back point at -1.5. The
        // positions are local, so they follow the fish's place and scale.
        part->get_transform()->set_localPosition({std::string(name) == FishManager::kLongHitNames[0] ? 1.5f : -1.5f, 0, 0});
    }
    // A box reaches half the sprite plus the bullet's half size: 1.5 + 0.06 = 1.56 across and 0.5
    // + 0.08 = 0.58 up. A long fish's boxes are a third as wide, 0.52 either side of each point,
    // so the front one ends at 2.02 and x 0.6 falls in the gap between 0.52 and 0.98. For the
    // round kind, (1.5, 1.3) is about 1.985 from the centre, just under 2.
    const struct
    {
        Fish* fish;
        Vector3 point;
        bool hit;
        const char* what;
    } cases[] = {{round.Get(), {1.99f, 0, 0}, true, "round: just inside 2"},
                 {round.Get(), {2.0f, 0, 0}, false, "round: 2 is out"},
                 {round.Get(), {1.5f, 1.3f, 0}, true, "round: by distance, not a box"},
                 {plain.Get(), {1.55f, 0, 0}, true, "box: half of 3 and 0.06"},
                 {plain.Get(), {1.57f, 0, 0}, false, "box: past its half width"},
                 {plain.Get(), {0, 0.57f, 0}, true, "box: half of 1 and 0.08"},
                 {plain.Get(), {0, 0.59f, 0}, false, "box: past its half height"},
                 {longFish.Get(), {0.5f, 0, 0}, true, "long: the centre's third-wide box"},
                 {longFish.Get(), {0.6f, 0, 0}, false, "long: between the boxes"},
                 {longFish.Get(), {2.0f, 0, 0}, true, "long: the front box"},
                 {longFish.Get(), {-1.5f, 0.5f, 0}, true, "long: the back box"},
                 {longFish.Get(), {2.1f, 0, 0}, false, "long: past the front box"}};
    for (const auto& c : cases)
        EXPECT_EQ(FishManager::HitTest(*c.fish, c.point, FishManager::kBulletHalfSize), c.hit) << c.what;
}

// Bullets of one frame: the walks keep each fish's shape for the frame, yet a fish moved, turned
// with its parent, or taken off the list between two bullets is tested where it is now.
TEST_F(ThirdFishManagerTest, AFishMovedOrRemovedBetweenTwoBulletsOfOneFrameIsTestedWhereItIs)
{
    for (const int32_t kind : {3, 16})
        AddFishPrefab(kind);
    AddBulletPrefabs();
    KolviEngine::GameObject* school = NewObject("school");
    const sr::Ref<Fish> moved = FishAt(1, 3, {0, 0, 0});
    const sr::Ref<Fish> schooled = FishAt(2, 3, {0, 3, 0});
    schooled->get_transform()->SetParent(school->get_transform().Get());
    const sr::Ref<Fish> removed = FishAt(3, 3, {3, 0, 0});
    const sr::Ref<Fish> longFish = FishAt(4, 16, {0, -3, 0}, 300, 100);
    KolviEngine::Transform* front = nullptr;
    for (const char* name : FishManager::kLongHitNames)
    {
        KolviEngine::GameObject* part = NewObject(name, longFish->get_gameObject().Get());
        part->get_transform()->set_localPosition({std::string(name) == FishManager::kLongHitNames[0] ? 1.5f : -1.5f, 0, 0});
        if (std::string(name) == FishManager::kLongHitNames[0])
            front = part->get_transform().Get();
    }
    // HitTestBullet returns only a bool, so the log line is what tells which fish was hit.
    GamePlatform::LogRecorder log(GamePlatform::LogLevel::Error);
    // The fish a bullet at the point hits ("hit fish N", its hit's line), 0 for none.
    const auto shoot = [&](const Vector3& at) {
        KolviEngine::GameObject* object = NewObject("bullet");
        object->get_transform()->set_position(at);
        // Only lines written after this point are searched, or an earlier bullet's hit would be
        // taken for this one's.
        const size_t before = log.Lines().size();
        const bool hit = FishManager::HitTestBullet(*object->AddComponent<Bullet>());
        // The result also shows when the line and the return value disagree: -id for a line
        // without a hit, -100 for a hit without a line. Neither equals an expected value, so
        // either fails the test.
        for (int32_t id = 1; id <= 5; ++id)
            for (size_t i = before; i < log.Lines().size(); ++i)
                if (log.Lines()[i].text.find("hit fish " + std::to_string(id) + ":") != std::string::npos)
                    return hit ? id : -id;
        return hit ? -100 : 0;
    };
    // No frame is run between the shots. Were the frame to advance, shapes kept for one frame
    // could simply be read afresh and the test would prove nothing.
    const int32_t frame = KolviEngine::Time::get_frameCount();
    ASSERT_EQ(shoot({0, 0, 0}), 1) << "every shape read";
    // The front point is at (1.5, -3), so x 2 is 0.5 from it and inside its 0.52 half width.
    ASSERT_EQ(shoot({2, -3, 0}), 4) << "the front box";

    moved->get_transform()->set_position({6, 0, 0});
    EXPECT_EQ(shoot({0, 0, 0}), 0) << "the moved fish is gone from its old place";
    EXPECT_EQ(shoot({6, 0, 0}), 1) << "and hit at its new one";
    // Only the parent moves; the fish's own local position stays the same. A shape checked against
    // local values alone would still be at y 3 instead of 4.
    school->get_transform()->set_position({0, 1, 0});
    EXPECT_EQ(shoot({0, 3, 0}), 0) << "its parent carried it away";
    EXPECT_EQ(shoot({0, 4, 0}), 2);
    // The fish itself stays at y -3 and only its child moves, to world (0, -1.5). That is 1.5
    // above the centre, far outside the centre box's 0.58, so a hit there can come only from the
    // moved point.
    front->set_localPosition({0, 1.5f, 0});
    EXPECT_EQ(shoot({2, -3, 0}), 0) << "the front point moved alone";
    EXPECT_EQ(shoot({0, -1.5f, 0}), 4);

    // One fish leaves and one joins, so the list is four long before and after; its length alone
    // would not show the change.
    manager.RemoveFish(removed.Get());
    const sr::Ref<Fish> added = FishAt(5, 3, {-3, 0, 0});
    EXPECT_EQ(shoot({3, 0, 0}), 0) << "a fish taken off the list is not hit";
    EXPECT_EQ(shoot({-3, 0, 0}), 5) << "the fish now in its place is";
    EXPECT_EQ(KolviEngine::Time::get_frameCount(), frame) << "all within one frame";
}

TEST_F(ThirdFishManagerTest, AFishWhoseSpriteOrScaleChangesIsHitByItsNewShape)
{
    for (const int32_t kind : {3, 16})
        AddFishPrefab(kind);
    const sr::Ref<Fish> plain = FishAt(1, 3, {0, 0, 0}, 300, 100);
    const sr::Ref<Fish> longFish = FishAt(2, 16, {0, 0, 0}, 300, 100);
    for (const char* name : FishManager::kLongHitNames)
    {
        KolviEngine::GameObject* part = NewObject(name, longFish->get_gameObject().Get());
        part->get_transform()->set_localPosition({std::string(name) == FishManager::kLongHitNames[0] ? 1.5f : -1.5f, 0, 0});
    }
    const auto hits = [](Fish& fish, float x) { return FishManager::HitTest(fish, {x, 0, 0}, FishManager::kBulletHalfSize); };
    // Tested once with its first sprite, so any kept shape is that sprite's.
    EXPECT_TRUE(hits(*plain, 1.55f));
    EXPECT_TRUE(hits(*longFish, 2.0f));

    // One unit wide now, so the half width drops from 1.56 to 0.5 + 0.06 = 0.56, between the two
    // points tried.
    SetBodySprite(*plain, 100, 100);
    EXPECT_FALSE(hits(*plain, 1.55f)) << "the narrower sprite's box";
    EXPECT_TRUE(hits(*plain, 0.55f));
    EXPECT_FALSE(hits(*plain, 0.57f));
    // Going back to the first size has to bring back its 1.56 half width and not keep the 0.56 of
    // the sprite just replaced.
    SetBodySprite(*plain, 300, 100);
    EXPECT_TRUE(hits(*plain, 1.55f)) << "the wide sprite again";

    // Twice the scale carries the front and back points to 3 either side.
    longFish->get_transform()->set_localScale({2, 2, 1});
    // With the points at 3, the front box starts at 2.48 and the centre box ends at 0.52, so x 2
    // now lies in the gap.
    EXPECT_FALSE(hits(*longFish, 2.0f)) << "the old front point";
    EXPECT_TRUE(hits(*longFish, 3.0f));
    EXPECT_TRUE(hits(*longFish, -3.0f));
    // The scale is still 2 but does not widen the boxes: six units of sprite give (3 + 0.06) / 3 =
    // 1.02, between the 1.0 and 1.05 tried here. A scaled width would have let 1.05 hit.
    SetBodySprite(*longFish, 600, 100);
    EXPECT_TRUE(hits(*longFish, 1.0f)) << "the wider sprite's centre box, a third of 3.06";
    EXPECT_FALSE(hits(*longFish, 1.05f));
}

TEST_F(ThirdFishManagerTest, AFishFiftyPixelsPastTheScreenEdgeStillCountsAsOnScreen)
{
    const sr::Ref<KolviEngine::Transform> probe = NewObject("probe")->get_transform();
    // The limits are -50 and 1450 across and -50 and 950 up. Each case keeps its other coordinate
    // mid-screen, so a single edge decides the result.
    const struct
    {
        float x, y;
        bool on;
    } cases[] = {{-49.9f, 450, true}, {-50.1f, 450, false}, {1449.9f, 450, true}, {1450.1f, 450, false},
                 {700, -49.9f, true}, {700, 950.1f, false}, {700, 949.9f, true}};
    for (const auto& c : cases)
    {
        probe->set_position(WorldOfPixel(c.x, c.y));
        EXPECT_EQ(FishManager::IsOnScreen(probe.Get()), c.on) << c.x << ", " << c.y;
    }
}

TEST_F(ThirdFishManagerTest, ATouchOverTwoFishLocksTheOneOfSmallerWorldZ)
{
    AddFishPrefab(3);
    // Both of these bodies reach 0.56 either side, so x 0.1 is inside each. The third fish has the
    // smallest z of all but lies far to the side: z is compared only among the fish under the
    // touch.
    const sr::Ref<Fish> behind = FishAt(1, 3, {0, 0, 2});
    const sr::Ref<Fish> front = FishAt(2, 3, {0.2f, 0, -1});
    FishAt(3, 3, {5, 0, -5});
    // The lock is written to the own cannon of the current table view, so both have to be in place
    // before a lock can take.
    view->OwnCannon = sr::New<Cannon>();
    FishTableView::Instance = view.Get();
    EXPECT_FALSE(manager.LockOnAt(nullptr, 0.1f, 0)) << "lock-on off";
    manager.lockEnabled = true;
    EXPECT_TRUE(manager.LockOnAt(nullptr, 0.1f, 0));
    EXPECT_EQ(view->OwnCannon->lockTarget.Get(), front.Get());
    EXPECT_FALSE(manager.LockOnAt(nullptr, 3, 3)) << "no fish there";

    // NearestFish is called directly here because the list's order decides a tie, and the test has
    // to fix that order itself.
    std::vector<Fish*> equal{behind.Get(), front.Get()};
    front->get_transform()->set_position({0, 0, 2});
    EXPECT_EQ(FishManager::NearestFish(equal), behind.Get()) << "among equal z the earlier one";
}

TEST_F(ThirdFishManagerTest, ABurstOfOneLeavesAlongTheRootsUpAfterAFullTurnAndABurstOfFourFansOut)
{
    AddFishPrefab(4);
    // The z of 5 must not carry over: the fish starts at (1, 2, 0), in the plane of the others.
    manager.bombPosition = {1, 2, 5};
    FishGroup250 burst{};
    burst.Count = 1;
    burst.Kinds[0] = 4;
    burst.FishIds[0] = 70;
    manager.OnBurst(burst);
    const sr::Ref<Fish> only = manager.GetFish(70);
    ASSERT_TRUE(only.Get());
    // A single fish takes the whole 360 degrees, so the root's up points the same way as before
    // the turn.
    ExpectNearPoint(manager.burstRoot->get_transform()->get_up(), {0, 1, 0});
    ExpectNearPoint(only->get_transform()->get_position(), {1, 2, 0});
    RunFrames(1);
    ASSERT_TRUE(only->pathTween.Get());
    ExpectNearPoint(only->path[0], {1, 2, 0});
    EXPECT_FLOAT_EQ(only->speed, 8);

    // The same record is used again with new ids, since fish 70 of the first burst is still
    // listed.
    burst.Count = 4;
    for (int32_t i = 0; i < 4; ++i)
    {
        burst.Kinds[i] = 4;
        burst.FishIds[i] = 80 + i;
    }
    manager.OnBurst(burst);
    RunFrames(1);
    // The first one 90 degrees from up (turned left), the last straight up.
    const sr::Ref<Fish> first = manager.GetFish(80);
    const sr::Ref<Fish> last = manager.GetFish(83);
    // The heading is taken from the first two points of the path. The bounds of 0.5 test only the
    // general direction, left for the first fish and up for the last, and not the exact angle.
    const Vector3 firstHeading = (first->path[1] - first->path[0]).get_normalized();
    const Vector3 lastHeading = (last->path[1] - last->path[0]).get_normalized();
    EXPECT_LT(firstHeading.x, -0.5f);
    EXPECT_GT(lastHeading.y, 0.5f);
}

TEST_F(ThirdFishManagerTest, AMultiCatchWhoseMainFishIsGoneAppliesEveryListedFish)
{
    AddFishPrefab(3);
    const sr::Ref<Fish> a = FishAt(11, 3, {0, 0, 0});
    const sr::Ref<Fish> b = FishAt(12, 3, {1, 0, 0});
    const sr::Ref<FishSeatView> seat = AddSeat(2, {0, -3, 0});
    FishPairList200 record{};
    record.Chair = 2;
    // No fish has id 99, so the main score of 500 goes unused; the total is 1000 + 30 + 40 = 1070.
    record.MainFishId = 99;
    record.Count = 2;
    record.FishIds[0] = 11;
    record.FishIds[1] = 12;
    record.Scores[0] = 30;
    record.Scores[1] = 40;
    record.MainScore = 500;
    record.Total = 1070;
    seat->SetScore(1000);
    manager.OnMultiCatch(record);
    EXPECT_TRUE(a->dead);
    EXPECT_TRUE(b->dead);
    EXPECT_FALSE(manager.HasFish());
    FishGameData& data = FishGameData::get_Instance();
    // Each caught fish adds one pending win to its seat, and each landing takes one off again.
    EXPECT_EQ(data.PendingWins[2], 2) << "the missing main fish counts nothing";
    // The stored gold takes the server's total at once, while the seat's shown score follows only
    // when the catches land.
    EXPECT_EQ(data.SeatGold[2], 1070);
    // Three seconds at 60 frames a second, with two frames to spare.
    RunFrames(3 * 60 + 2);
    EXPECT_EQ(seat->score, 1070) << "both catches landed three seconds later: the server's total";
    EXPECT_EQ(data.PendingWins[2], 0);
}

TEST_F(ThirdFishManagerTest, TheBombOfKindTwentyThreeNamesEveryOnScreenFishAndOtherKindsTheirOwn)
{
    AddFishPrefab(3);
    AddFishPrefab(5);
    AddFishPrefab(23);
    FishAt(1, 3, WorldOfPixel(100, 100));
    FishAt(2, 5, WorldOfPixel(1300, 800));
    FishAt(3, 3, WorldOfPixel(2000, 450));
    FishAt(4, 23, WorldOfPixel(700, 450));
    // -1 asks for every kind. Fish 3 stands at pixel 2000, past the 1450 limit, so it is missing
    // from this list and also from that of its own kind.
    EXPECT_EQ(manager.OnScreenIds(-1), (std::vector<int32_t>{1, 2, 4}));
    EXPECT_EQ(manager.OnScreenIds(3), (std::vector<int32_t>{1}));
    FishRecord15 bomb{};
    bomb.Chair = 3;
    bomb.FishId = 4;
    // The bomb's place is taken from the caught fish itself; OnBurst later starts its fish from
    // there.
    manager.OnBombCaught(bomb);
    ExpectNearPoint(manager.bombPosition, WorldOfPixel(700, 450));
}

TEST_F(ThirdFishManagerTest, BadServerValuesGiveOneLineEachAndTheTableGoesOn)
{
    AddFishPrefab(3);
    FishRecord27 caught{};
    caught.FishId = 1;
    FishRecord15 bomb{};
    FishPairList200 multi{};
    std::vector<FishSpawnRecord> list(1);
    // The wire's chair is a signed 16-bit number, so -1 can arrive. 6 is out of range as well,
    // although the wire's seat tables have eight entries.
    for (const int32_t chair : {6, -1})
    {
        caught.Chair = int16_t(chair);
        bomb.Chair = int16_t(chair);
        multi.Chair = int16_t(chair);
        // The lambdas hold the records by reference, so each sends the chair just written above.
        for (const auto& send : std::initializer_list<std::function<void()>>{
                 [&] { manager.OnCatch(caught); }, [&] { manager.OnBombCaught(bomb); }, [&] { manager.OnMultiCatch(multi); }})
        {
            // A new recorder for each call, so the single line expected is that call's own.
            GamePlatform::LogRecorder errors(GamePlatform::LogLevel::Error);
            send();
            EXPECT_EQ(errors.Lines().size(), 1u) << "chair " << chair;
        }
    }
    // 32 is kFishKindCount, the first value past the last kind; -1 is just below the first.
    for (const int32_t kind : {32, -1})
    {
        GamePlatform::LogRecorder errors(GamePlatform::LogLevel::Error);
        list[0].Kind = kind;
        manager.OnSpawnList(list);
        FishGroup250 burst{};
        burst.Count = 1;
        burst.Kinds[0] = kind;
        manager.OnBurst(burst);
        EXPECT_EQ(errors.Lines().size(), 2u) << "kind " << kind << ": one line in the list, one in the burst";
        EXPECT_FALSE(manager.HasFish());
    }
    {
        GamePlatform::LogRecorder errors(GamePlatform::LogLevel::Error);
        const std::unique_ptr<FishGroup250> burst = std::make_unique<FishGroup250>();
        *burst = {};
        // The arrays hold 250 entries. Following a count of 300 would read on into the fields
        // after them, so the count has to be cut to the array's length.
        burst->Count = 300;
        for (int32_t i = 0; i < 250; ++i)
        {
            burst->Kinds[i] = 3;
            burst->FishIds[i] = 1000 + i;
        }
        manager.OnBurst(*burst);
        EXPECT_EQ(errors.Lines().size(), 1u) << "the count is cut";
        EXPECT_EQ(manager.AllFish().size(), 250u);
    }
    {
        GamePlatform::LogRecorder errors(GamePlatform::LogLevel::Error);
        const std::unique_ptr<FishPairList200> many = std::make_unique<FishPairList200>();
        *many = {};
        many->Chair = 1;
        AddSeat(1, {0, 3, 0});
        // Works on the 250 fish left swimming by the block above, ids 1000 to 1249. The count is
        // cut to the 200 ids the record can hold, which leaves 250 - 200 = 50.
        many->Count = 250;
        for (int32_t i = 0; i < 200; ++i)
            many->FishIds[i] = 1000 + i;
        manager.OnMultiCatch(*many);
        EXPECT_EQ(errors.Lines().size(), 1u) << "the count is cut";
        EXPECT_EQ(manager.AllFish().size(), 50u) << "the 200 listed fish caught, the rest swim on";
    }
}
// The camera shakes for a multi catch and for a catch of a shake kind, not for other kinds.
TEST_F(ThirdFishManagerTest, AMultiCatchAndAShakeKindsCatchShakeTheCameraAndOtherKindsDoNot)
{
    const sr::Ref<GameCore::CameraShake> shake = panel->Camera->get_gameObject()->AddComponent<GameCore::CameraShake>();
    ASSERT_EQ(GameCore::CameraShake::get_Instance().Get(), shake.Get());
    for (const int32_t kind : {3, 20})
        AddFishPrefab(kind);
    const struct
    {
        int32_t kind;
        bool shakes;
    } cases[] = {{3, false}, {20, true}};
    int32_t id = 1;
    for (const auto& c : cases)
    {
        const sr::Ref<Fish> fish = FishAt(id, c.kind, {0, 0, 0});
        manager.CatchFish(fish.Get(), 2, 10, 100);
        EXPECT_EQ(shake->CountOf(panel->Camera.Get()) > 0, c.shakes) << c.kind;
        // Ends this case's shake so that the next count starts from none.
        shake->CancelShake();
        RunFrames(1);
        ++id;
    }
    // The two kind tests are separate lists: 31 shakes and 8 has a sound, while 15 and 16 are just
    // kinds that the respective test turns down.
    EXPECT_TRUE(FishManager::IsShakeKind(31));
    EXPECT_FALSE(FishManager::IsShakeKind(15));
    EXPECT_TRUE(FishManager::IsSoundKind(8));
    EXPECT_FALSE(FishManager::IsSoundKind(16));

    FishPairList200 multi{};
    multi.Chair = 2;
    multi.MainFishId = 99;
    // Count is 0 and the main fish is unknown, so the shake can come only from the message itself.
    manager.OnMultiCatch(multi);
    EXPECT_GT(shake->CountOf(panel->Camera.Get()), 0) << "a multi catch shakes even when its fish are gone";
    shake->CancelShake();
    // Destroy takes effect at the end of a frame, so one more is run to have the component really
    // gone before the next test.
    KolviEngine::Object::Destroy(shake.Get());
    RunFrames(1);
}

TEST_F(ThirdFishManagerTest, TheBusReachesTheManagerWhileItListensOnceAndNotAfterItsReset)
{
    const sr::Ref<GameCore::EventDispatcher> bus = sr::New<GameCore::EventDispatcher>();
    // The manager finds the dispatcher through this singleton, so it has to be installed before
    // AddListeners.
    GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::Install(bus.Get());
    AddFishPrefab(4);
    AddSeat(2, {0, -3, 0});
    const auto deliver = [&bus](sr::Ref<GameCore::GameEvent> event) {
        // Post only queues the event; DispatchOne delivers it at once, so the effects can be
        // checked right after the call.
        bus->Post(event);
        bus->DispatchOne();
    };
    const auto burstOf = [](int32_t id) {
        FishGroup250 burst{};
        burst.Count = 1;
        burst.Kinds[0] = 4;
        burst.FishIds[0] = id;
        return sr::New<FishBurstEvent>(burst);
    };
    // Added twice, heard once.
    manager.AddListeners();
    manager.AddListeners();
    deliver(burstOf(70));
    // Two live registrations would have handled the burst twice.
    ASSERT_EQ(manager.AllFish().size(), 1u);
    const sr::Ref<Fish> fish = manager.GetFish(70);
    ASSERT_TRUE(fish.Get());

    RunFrames(1);
    ASSERT_TRUE(fish->pathTween.Get());
    // Freezing sets the path's time scale to 0, which gives the unfreeze event something visible
    // to undo.
    fish->Freeze();
    RunFrames(1);
    ASSERT_EQ(fish->pathTween->TimeScale(), 0);
    deliver(sr::New<FishUnfreezeEvent>());
    EXPECT_EQ(fish->pathTween->TimeScale(), 1) << "key 8 unfreezes";

    FishRecord27 catchRecord{};
    catchRecord.Chair = 2;
    catchRecord.FishId = 70;
    catchRecord.Score = 30;
    catchRecord.Total = 130;
    deliver(sr::New<FishCatchEvent>(catchRecord));
    EXPECT_TRUE(fish->dead);
    EXPECT_FALSE(manager.HasFish());
    EXPECT_EQ(FishGameData::get_Instance().SeatGold[2], 130);

    // Set by hand, together with a new fish, so that the reset has a running win, a catch count
    // and a listed fish to clear.
    manager.runningWin = 500;
    manager.catchCounts[4] = 3;
    deliver(burstOf(71));
    manager.Reset();
    EXPECT_FALSE(manager.HasFish());
    EXPECT_EQ(manager.runningWin, 0);
    EXPECT_EQ(manager.catchCounts[4], 0);
    // The dispatcher is still installed and delivers as before, so the empty list shows that the
    // reset removed the listener.
    deliver(burstOf(72));
    EXPECT_FALSE(manager.HasFish()) << "no listener after the reset";

    // The singleton must not keep pointing at a dispatcher owned by this test. RemoveListeners
    // then runs once more with none installed and nothing left to remove, and has to get through
    // that.
    GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::Install(nullptr);
    manager.RemoveListeners();
}
} // namespace
} // namespace FishingThird
