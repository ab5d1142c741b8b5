// The third table's tide formations in the engine: each figure's fish, places, turns and looks,
// the timed paths and releases, the own side's slide and turn, entries that make no fish, and the
// director building every kind and clearing it at the tide's end, also an end that comes before
// the build.
#include "Game/Games/FishingThird/Testing/ThirdFishSceneFixture.h"

#include <cmath>
#include <memory>

#include "Game/Core/Common/BlinkEffect.h"
#include "Game/Core/Data/UserData.h"
#include "Game/Games/FishingThird/FishNames.h"
#include "Game/Games/FishingThird/GameController.h"
#include "Game/Games/FishingThird/TideDirector.h"
#include "Game/Games/FishingThird/TideFormations.h"
#include "Game/Games/Testing/RoomWithoutLink.h"
#include "Game/Hall/Services/TweenComponents.h"

namespace FishingThird
{
namespace
{
using KolviEngine::Transform;
using KolviEngine::Vector3;
using Testing::ExpectNearPoint;

// Turns degrees into radians for std::cos and std::sin: 90 degrees becomes about 1.5708.
constexpr float kDegrees = 3.14159265f / 180;

// Every test starts from fish prefabs of kinds 0 to 31 and a record whose entry i has the id 1000
// + i. It then adds the formation prefabs it needs, changes single kinds and builds, and finds
// each fish again by its entry number.
class ThirdTideFormationTest : public Testing::ThirdFishSceneTest
{
protected:
    ThirdTideFormationTest()
    {
        // Each kind's prefab tells its look apart by its effect kind.
        for (int32_t kind = 0; kind < 32; ++kind)
            AddFishPrefab(kind, 0, 100 + kind);
        record->Formation = 0;
        record->SceneIndex = 0;
        for (int32_t i = 0; i < FishTideFormationBase::kEntries; ++i)
        {
            record->FishIds[i] = 1000 + i;
            // Kinds run 0 to 7 and repeat, so neighbouring entries differ and a fish that takes a
            // neighbour's kind shows up.
            record->Kinds[i] = i % 8;
        }
    }
    // Runs before the fixture's own destructor, while the stage and panel are still set. The
    // controller, user and session are shared by the whole process, so a seat left behind would
    // change the side seen by later tests.
    ~ThirdTideFormationTest() override
    {
        if (seated)
        {
            GameController::get_Instance()->Exit();
            GameCore::CurrentUser::get_Instance()->set_UserData(nullptr);
            GameHall::GameSession::get_Instance()->set_Connection(nullptr);
        }
    }
    // The own player on chair 1 of eight: the table's first half.
    void SeatInFirstHalf()
    {
        GameTables::Testing::SeatInRoomWithoutLink(7, 1);
        GameController::get_Instance()->Enter();
        // Set before the check, because a failed ASSERT returns from here and the destructor must
        // still undo the seat.
        seated = true;
        ASSERT_TRUE(GameController::get_Instance()->IsMyChairInFirstHalf());
    }
    // The place is local to the prefab, so the anchor goes along when the formation slides or
    // turns.
    Transform* Anchor(KolviEngine::GameObject* prefab, const char* name, const Vector3& at)
    {
        Transform* anchor = NewObject(name, prefab)->get_transform().Get();
        anchor->set_localPosition(at);
        return anchor;
    }
    void AddRingPrefab()
    {
        KolviEngine::GameObject* prefab = NewObject("tide0");
        // Inactive like the other prefabs, which also keeps the tween below from playing on the
        // prefab itself.
        prefab->SetActive(false);
        const sr::Ref<FishTideRingFormation> ring = prefab->AddComponent<FishTideRingFormation>();
        // Each anchor has a place of its own, so a fish measured in the wrong anchor's frame lands
        // visibly off.
        const Vector3 at[7] = {{0, 0, 0}, {-6, 2, 0}, {-6, -2, 0}, {6, 2, 0}, {6, -2, 0}, {0, 4, 0}, {3, 0, 0}};
        // Pointers to the named fields let one loop fill them in order; index 0 is anchor1 and
        // index 6 is anchor7, which holds the centre fish.
        sr::Ref<Transform>* anchors[7] = {&ring->anchor1, &ring->anchor2, &ring->anchor3, &ring->anchor4,
                                          &ring->anchor5, &ring->anchor6, &ring->anchor7};
        for (int32_t i = 0; i < 7; ++i)
            *anchors[i] = Anchor(prefab, ("Anchor" + std::to_string(i + 1)).c_str(), at[i]);
        ring->positionTween = prefab->AddComponent<GameHall::Tweens::UiTween>();
        ring->positionTween->playMode = GameHall::Tweens::TweenBase::kPlayOnEnable;
        // Ten seconds fixes the times the ring test checks. The ends of the slide are not given
        // here: they come from the formation's set-up, which depends on the player's side.
        ring->positionTween->duration = 10;
        bundle.AddPrefab(prefab);
    }
    void AddLinePrefab()
    {
        KolviEngine::GameObject* prefab = NewObject("tide1");
        prefab->SetActive(false);
        const sr::Ref<FishTideLineFormation> line = prefab->AddComponent<FishTideLineFormation>();
        line->column1 = Anchor(prefab, "Column1", {-4, 0, 0});
        line->column2 = Anchor(prefab, "Column2", {4, 0, 0});
        // Path A runs left to right in the upper half and path B right to left in the lower, so a
        // fish put at the wrong end or on the wrong path is seen by its position.
        line->pathAStart = Anchor(prefab, "AStart", {-9, 3, 0});
        line->pathAMiddle = Anchor(prefab, "AMiddle", {0, 1, 0});
        line->pathAEnd = Anchor(prefab, "AEnd", {9, 3, 0});
        line->pathBEnd = Anchor(prefab, "BEnd", {-9, -3, 0});
        line->pathBMiddle = Anchor(prefab, "BMiddle", {0, -1, 0});
        line->pathBStart = Anchor(prefab, "BStart", {9, -3, 0});
        bundle.AddPrefab(prefab);
    }
    void AddTwinPrefab(int32_t kind)
    {
        KolviEngine::GameObject* prefab = NewObject(("tide" + std::to_string(kind)).c_str());
        prefab->SetActive(false);
        Transform* a = Anchor(prefab, "CentreA", {-4, 0, 0});
        Transform* b = Anchor(prefab, "CentreB", {4, 0, 0});
        // Kinds 2 and 4 share the layout of two centres, 4 units left and right of the middle, but
        // their behaviours are separate classes, so the fields are set per class.
        if (kind == 2)
        {
            const sr::Ref<FishTideTwinRingFormation> twin = prefab->AddComponent<FishTideTwinRingFormation>();
            twin->centreA = a;
            twin->centreB = b;
        }
        else
        {
            const sr::Ref<FishTideFormation> twin = prefab->AddComponent<FishTideFormation>();
            twin->centreA = a;
            twin->centreB = b;
        }
        bundle.AddPrefab(prefab);
    }
    // Each end has a point per path name, spread so every path's points differ.
    void AddPathPrefab()
    {
        KolviEngine::GameObject* prefab = NewObject("tide3");
        prefab->SetActive(false);
        const sr::Ref<FishTidePathFormation> paths = prefab->AddComponent<FishTidePathFormation>();
        // A cross: the middle, then A left, B top, C right and D bottom. Paths between A and C run
        // across, those between B and D run down or up.
        const Vector3 at[5] = {{0, 0, 0}, {-9, 0, 0}, {0, 5, 0}, {9, 0, 0}, {0, -5, 0}};
        sr::Ref<Transform>* anchors[5] = {&paths->middle, &paths->endA, &paths->endB, &paths->endC, &paths->endD};
        const char* names[5] = {"M", "A", "B", "C", "D"};
        for (int32_t i = 0; i < 5; ++i)
        {
            *anchors[i] = Anchor(prefab, names[i], at[i]);
            // The children are looked up by path name and sit 0.25 to 1 unit above their end. For
            // end A at (-9, 0, 0) the first name is at y 0.25 and the last at y 1.
            for (int32_t p = 0; p < 4; ++p)
                NewObject(FishTidePathFormation::kPathNames[p], anchors[i]->Get()->get_gameObject().Get())
                    ->get_transform()
                    ->set_localPosition({0, 0.25f * float(p + 1), 0});
        }
        bundle.AddPrefab(prefab);
    }
    void AddAllPrefabs()
    {
        AddRingPrefab();
        AddLinePrefab();
        AddTwinPrefab(2);
        AddPathPrefab();
        AddTwinPrefab(4);
    }
    // Makes and sets up a formation without the director, so there is no rush and no scene change
    // to wait for. T must be the class the prefab of that kind carries, as the cast is not
    // checked. When nothing is made the expectation fails and null comes back, so callers assert
    // the result before using it.
    template<class T>
    sr::Ref<T> Build(int32_t kind)
    {
        record->Formation = kind;
        const sr::Ref<FishTideFormationBase> made = FishTideFormationBase::Create(kind);
        EXPECT_TRUE(made.Get());
        if (!made)
            return nullptr;
        made->Init(*record);
        return sr::Ref<T>(static_cast<T*>(made.Get()));
    }
    // The fish of an entry, found by its id.
    sr::Ref<Fish> Entry(int32_t entry) { return FishManager::Instance().GetFish(1000 + entry); }
    // Where a fish sits in its centre's frame.
    static Vector3 LocalIn(Transform* centre, Fish& fish) { return centre->InverseTransformPoint(fish.get_transform()->get_position()); }
    // Compares the rotations and not the three numbers, since one rotation has several Euler
    // forms: (180, 90, 0) is the same as (0, 270, 180).
    static void ExpectAngles(const Vector3& actual, const Vector3& expected)
    {
        const float degrees = KolviEngine::Quaternion::Angle(KolviEngine::Quaternion::Euler(actual), KolviEngine::Quaternion::Euler(expected));
        EXPECT_LT(degrees, 0.1f) << actual.x << " " << actual.y << " " << actual.z;
    }
    // Rounds to whole frames at 60 a second, so 0.2 s is 12 frames; cutting instead could lose a
    // frame when the product falls just under a whole number.
    void RunSeconds(float seconds) { RunFrames(int32_t(std::lround(seconds * 60))); }

    std::unique_ptr<FishGroup245> record = std::make_unique<FishGroup245>();
    bool seated = false;
};

// Plays the whole slide once from each side. Without a seat the ring enters at x 11 unturned; for
// a player in the first half it enters at -11 and is turned by 180 degrees.
TEST_F(ThirdTideFormationTest, TheRingTideSlidesFromTheOwnSideAndIsTurnedThereWithItsRingsAndCentreFish)
{
    AddRingPrefab();
    const struct
    {
        bool firstHalf;
        float from;
        float turn;
    } sides[] = {{false, 11, 0}, {true, -11, 180}};
    // The unseated side has to come first, because once the player is seated the seat lasts to the
    // end of the test.
    for (const auto& side : sides)
    {
        if (side.firstHalf)
            SeatInFirstHalf();
        const sr::Ref<FishTideRingFormation> ring = Build<FishTideRingFormation>(0);
        ASSERT_TRUE(ring.Get());
        const sr::Ref<Transform> transform = ring->get_transform();
        EXPECT_EQ(transform->get_parent().Get(), stage->fishLayer.Get());
        EXPECT_FLOAT_EQ(transform->get_localPosition().x, side.from);
        EXPECT_EQ(ring->fishCount, 210);
        EXPECT_EQ(FishManager::Instance().AllFish().size(), 210u);
        RunSeconds(5);
        // At an even pace 22 units in 10 s are about 0.037 a frame, so 0.2 leaves room for a few
        // frames but not for a wrong start or duration.
        EXPECT_NEAR(transform->get_localPosition().x, 0, 0.2f) << "half way at half the tween";
        EXPECT_NEAR(std::fabs(transform->get_localEulerAngles().z - side.turn), 0, 0.01f);
        // Together 10.1 s, just past the tween's end, so the far side can be compared exactly.
        RunSeconds(5.1f);
        EXPECT_FLOAT_EQ(transform->get_localPosition().x, -side.from);
        ring->Finish();
        EXPECT_FALSE(FishManager::Instance().HasFish());
        // Finish takes the fish away at once, but the formation object itself is only checked as
        // gone after a frame.
        RunFrames(1);
        EXPECT_FALSE(KolviEngine::Object::IsTruthy(ring.Get())) << "destroyed";
    }
}

TEST_F(ThirdTideFormationTest, RingFishSitAroundTheirCentreAndGroupEntriesAreRedWithTheRingsLook)
{
    AddRingPrefab();
    // The first entry of ring 1 sets the base kind for the whole ring: entries 25 and 60 have
    // kinds 1 and 4 of their own, yet all four sampled fish must carry sub kind 3.
    record->Kinds[0] = 3;
    record->Kinds[5] = Fish::kGroupKind;
    // Ring 2 (entries 100 to 116) starts with a group fish: its base kind is the next entry's.
    record->Kinds[100] = Fish::kGroupKind;
    // With a group fish in front, the ring's base kind is read from here, so entry 100 must look
    // like kind 6.
    record->Kinds[101] = 6;
    const sr::Ref<FishTideRingFormation> ring = Build<FishTideRingFormation>(0);
    ASSERT_TRUE(ring.Get());
    for (const int32_t i : {0, 5, 25, 60})
    {
        const sr::Ref<Fish> fish = Entry(i);
        ASSERT_TRUE(fish.Get()) << i;
        EXPECT_EQ(fish->get_transform()->get_parent().Get(), ring->anchor1.Get());
        // The minus sign makes the ring run clockwise from the right. Entry 25 of 100 is at -90
        // degrees, which puts it at (0, -3.7, 0), straight below the centre.
        const float angle = -(360.0f * float(i) / 100) * kDegrees;
        ExpectNearPoint(LocalIn(ring->anchor1.Get(), *fish), {3.7f * std::cos(angle), 3.7f * std::sin(angle), 0});
        // The sampled fish share one local rotation, whatever their place on the ring.
        ExpectAngles(fish->get_transform()->get_localEulerAngles(), {180, 90, 0});
        EXPECT_EQ(fish->subKind, 3) << "the ring's base kind";
    }
    const sr::Ref<Fish> group = Entry(5);
    EXPECT_EQ(group->kind, Fish::kGroupKind);
    // The prefabs carry the effect kind 100 + kind, so 103 shows that the prefab of kind 3 was
    // used while the fish's own kind stays the group kind.
    EXPECT_EQ(group->prefabEffectKind, 103) << "looks like the ring's base kind";
    const ColorRGBAf red = BodyColour(*group);
    EXPECT_EQ(red.r, 1);
    EXPECT_EQ(red.g, 0);
    EXPECT_EQ(red.b, 0);
    EXPECT_EQ(Entry(100)->prefabEffectKind, 106);
    EXPECT_EQ(Entry(102)->subKind, 6);
    // The first fish of its ring is at angle 0, so its place is simply the radius of 1 to the
    // right.
    ExpectNearPoint(LocalIn(ring->anchor6.Get(), *Entry(100)), {1, 0, 0});

    const sr::Ref<Fish> centre = Entry(209);
    ASSERT_TRUE(centre.Get());
    EXPECT_EQ(centre->get_transform()->get_parent().Get(), ring->anchor7.Get());
    ExpectNearPoint(centre->get_transform()->get_localPosition(), {0, 0, 0});
    ExpectAngles(centre->get_transform()->get_localEulerAngles(), {180, 0, 0});
    // The centre fish belongs to no ring: its sub kind stays 0 although its entry's kind is 209 %
    // 8 = 1.
    EXPECT_EQ(centre->subKind, 0);
    EXPECT_TRUE(centre->get_gameObject()->get_activeSelf());
}

TEST_F(ThirdTideFormationTest, AnEntryThatMakesNoFishIsSkippedWithOneLineAndUsedUp)
{
    AddRingPrefab();
    // Prefabs exist only for kinds 0 to 31, so this entry cannot make a fish.
    record->Kinds[3] = 40;
    GamePlatform::LogRecorder errors(GamePlatform::LogLevel::Error);
    const sr::Ref<FishTideRingFormation> ring = Build<FishTideRingFormation>(0);
    EXPECT_EQ(errors.CountContaining("fish kind 40"), 1u);
    EXPECT_FALSE(Entry(3).Get());
    ASSERT_TRUE(Entry(4).Get()) << "the next fish takes the next entry";
    // Entry 4 keeps its own place at -14.4 degrees: the failed entry leaves a gap in the ring, and
    // the fish after it do not close up.
    const float angle = -(360.0f * 4 / 100) * kDegrees;
    ExpectNearPoint(LocalIn(ring->anchor1.Get(), *Entry(4)), {3.7f * std::cos(angle), 3.7f * std::sin(angle), 0});
    // One less than the full 210, because the count is of fish made and not of entries used.
    EXPECT_EQ(ring->fishCount, 209);
}

TEST_F(ThirdTideFormationTest, TheLineTidesColumnsAreOfKindZeroAndSwimOffAndItsPathFishFollowLater)
{
    AddLinePrefab();
    // A kind that stands out in the first column; the fish there must still be of kind 0.
    record->Kinds[7] = 12;
    const sr::Ref<FishTideLineFormation> line = Build<FishTideLineFormation>(1);
    ASSERT_TRUE(line.Get());
    ASSERT_EQ(line->columnList1.size(), 100u);
    ASSERT_EQ(line->columnList2.size(), 100u);
    for (int32_t i = 0; i < 200; ++i)
    {
        const sr::Ref<Fish> fish = Entry(i);
        ASSERT_TRUE(fish.Get()) << i;
        EXPECT_EQ(fish->kind, 0) << "whatever the record says";
        EXPECT_EQ(fish->get_transform()->get_parent().Get(), i < 100 ? line->column1.Get() : line->column2.Get());
        // Both columns run downwards in steps of 0.13: place 0 is at 6.5, place 50 at 0 and place
        // 99 at -6.37. The remainder starts the second column at the top again.
        ExpectNearPoint(fish->get_transform()->get_localPosition(), {0, 6.5f - 0.13f * float(i % 100), 0});
    }
    // The two columns face opposite ways, a half turn apart.
    ExpectAngles(Entry(0)->get_transform()->get_localEulerAngles(), {0, 180, 0});
    ExpectAngles(Entry(100)->get_transform()->get_localEulerAngles(), {0, 0, 0});
    // Within two frames the first column is released: its list empties and its fish move to the
    // fish layer, each with a speed from 5 to 9.
    RunFrames(2);
    EXPECT_TRUE(line->columnList1.empty());
    EXPECT_EQ(Entry(0)->get_transform()->get_parent().Get(), stage->fishLayer.Get()) << "let go";
    EXPECT_GE(Entry(0)->speed, 5);
    EXPECT_LE(Entry(0)->speed, 9);
    EXPECT_FALSE(Entry(200).Get()) << "the paths wait";
    RunSeconds(2.5f);
    // Fourteen path fish, seven on each path: entries 200 to 206 on A and 207 to 213 on B.
    for (int32_t k = 200; k < 214; ++k)
        ASSERT_TRUE(Entry(k).Get()) << k;
    EXPECT_EQ(Entry(200)->get_transform()->get_parent().Get(), line->pathAStart.Get());
    // The fish of path B hang under its end anchor, yet they are placed in the world at its start,
    // as the position check below shows.
    EXPECT_EQ(Entry(207)->get_transform()->get_parent().Get(), line->pathBEnd.Get());
    ExpectAngles(Entry(201)->get_transform()->get_localEulerAngles(), {0, 90, 0});
    EXPECT_FLOAT_EQ(Entry(201)->speed, 8);
    // Path B runs from its start.
    ExpectNearPoint(Entry(208)->get_transform()->get_position(), line->pathBStart->get_position());
    // The delay grows with the place on the path: the first fish leaves at once, the second after
    // 5 s and the seventh after 30 s. A path tween on the fish is the sign that it has left.
    RunFrames(3);
    EXPECT_TRUE(Entry(200)->pathTween.Get() && Entry(207)->pathTween.Get()) << "delay 0";
    EXPECT_FALSE(Entry(201)->pathTween.Get() || Entry(208)->pathTween.Get());
    RunSeconds(5);
    EXPECT_TRUE(Entry(201)->pathTween.Get() && Entry(208)->pathTween.Get()) << "delay 5";
    EXPECT_FALSE(Entry(206)->pathTween.Get() || Entry(213)->pathTween.Get());
    RunSeconds(25);
    EXPECT_TRUE(Entry(206)->pathTween.Get() && Entry(213)->pathTween.Get()) << "delay 30";
}

TEST_F(ThirdTideFormationTest, TheTwinRingsCentreBLogsEachFishOfAnotherKindThanItsRing)
{
    AddTwinPrefab(2);
    // All entries are made alike first, so the three changed below are the only ones that can
    // differ from their ring.
    for (int32_t i = 0; i < 245; ++i)
        record->Kinds[i] = 4;
    // This one belongs to centre A, where a differing kind is not logged; 130 and 200 belong to
    // centre B, where it is.
    record->Kinds[10] = 5;
    record->Kinds[130] = 5;
    record->Kinds[200] = 6;
    GamePlatform::LogRecorder lines(GamePlatform::LogLevel::Info);
    const sr::Ref<FishTideTwinRingFormation> twin = Build<FishTideTwinRingFormation>(2);
    ASSERT_TRUE(twin.Get());
    EXPECT_EQ(lines.CountContaining("Tide ring B"), 2u) << "entries 130 and 200, not 10 around A";
    // Entries 0 to 241 are used, with 120 as the centre fish of A and 241 as that of B.
    EXPECT_EQ(FishManager::Instance().AllFish().size(), 242u);
    // The eighth fish of a ring of 40 that starts at entry 171: 7 steps of 9 degrees give -63, so
    // with radius 2.9 it sits near (1.32, -2.58).
    const float angle = -(360.0f * 7 / 40) * kDegrees;
    ExpectNearPoint(LocalIn(twin->centreB.Get(), *Entry(171 + 7)), {2.9f * std::cos(angle), 2.9f * std::sin(angle), 0});
    // Fish around A face 270 degrees and those around B 90, so the two sides look opposite ways.
    ExpectAngles(Entry(3)->get_transform()->get_localEulerAngles(), {0, 270, 0});
    ExpectAngles(Entry(125)->get_transform()->get_localEulerAngles(), {0, 90, 0});
    for (const auto& [entry, centre, yaw] : {std::tuple{120, twin->centreA.Get(), 270.0f}, std::tuple{241, twin->centreB.Get(), 90.0f}})
    {
        const sr::Ref<Fish> fish = Entry(entry);
        ASSERT_TRUE(fish.Get());
        EXPECT_EQ(fish->get_transform()->get_parent().Get(), centre);
        ExpectNearPoint(fish->get_transform()->get_localPosition(), {0, 0, 0});
        ExpectAngles(fish->get_transform()->get_localEulerAngles(), {0, yaw, 0});
    }
    const auto& all = FishManager::Instance().AllFish();
    // The list shows the order in which the fish were made, so B's centre fish comes before A's
    // although A's entry number is lower.
    EXPECT_EQ(all[all.size() - 2].Get(), Entry(241).Get()) << "B's centre fish first";
    EXPECT_EQ(all.back().Get(), Entry(120).Get());
}

// Follows the path tide from its build to the first departures. The player is seated first because
// the turn of 180 degrees depends on the side.
TEST_F(ThirdTideFormationTest, ThePathTidesSixtyFourFishRunTheirEightPathsAtFifteenAfterTheirDelays)
{
    AddPathPrefab();
    SeatInFirstHalf();
    const sr::Ref<FishTidePathFormation> paths = Build<FishTidePathFormation>(3);
    ASSERT_TRUE(paths.Get());
    EXPECT_NEAR(paths->get_transform()->get_localEulerAngles().z, 180, 0.01f) << "turned at the start of the build";
    EXPECT_EQ(FishManager::Instance().AllFish().size(), 64u);
    RunFrames(1);
    // The rows are in the order the record is used, eight entries to a row. The size of the type,
    // less one, picks the path name, and a minus sign runs that path the other way: type -2 is row
    // 2, entries 16 to 23, on the second name from C to A.
    const struct
    {
        int32_t type;
        Transform* from;
        Transform* to;
    } types[] = {{3, paths->endB.Get(), paths->endD.Get()},  {4, paths->endB.Get(), paths->endD.Get()},
                 {-2, paths->endC.Get(), paths->endA.Get()}, {-1, paths->endC.Get(), paths->endA.Get()},
                 {-4, paths->endD.Get(), paths->endB.Get()}, {-3, paths->endD.Get(), paths->endB.Get()},
                 {1, paths->endA.Get(), paths->endC.Get()},  {2, paths->endA.Get(), paths->endC.Get()}};
    for (int32_t order = 0; order < 8; ++order)
    {
        const auto name = ThirdFishName(FishTidePathFormation::kPathNames[std::abs(types[order].type) - 1]);
        // The first and the last fish of the row; all wait at the path's starting point, whatever
        // their delay.
        for (const int32_t j : {0, 7})
        {
            const sr::Ref<Fish> fish = Entry(8 * order + j);
            ASSERT_TRUE(fish.Get());
            EXPECT_EQ(fish->get_transform()->get_parent().Get(), paths->middle.Get());
            EXPECT_FLOAT_EQ(fish->speed, 15);
            ExpectNearPoint(fish->get_transform()->get_position(), types[order].from->Find(name)->get_position());
        }
    }
    // The delays in seconds of the first and eighth fish of each type. Types 3 and 4 spread over
    // 42 s, -4 and -3 over 26.25 s, and the others over 25.2 s.
    const struct
    {
        int32_t type;
        float first, last;
    } delays[] = {{3, 3, 45}, {4, 3, 45}, {-2, 3, 28.2f}, {-1, 3, 28.2f}, {-4, 2, 28.25f}, {-3, 2, 28.25f}, {1, 3, 28.2f}, {2, 3, 28.2f}};
    for (const auto& delay : delays)
    {
        EXPECT_FLOAT_EQ(FishTidePathFormation::PathDelay(delay.type, 0), delay.first) << delay.type;
        EXPECT_NEAR(FishTidePathFormation::PathDelay(delay.type, 7), delay.last, 1e-4f) << delay.type;
    }
    // With the frame already run this is just under 2 s. The steps after it reach about 2.1 and
    // 3.1 s, so each departure is checked shortly after it is due. Entry 32 opens row 4, of type
    // -4, and entry 0 opens row 0, of type 3.
    RunSeconds(1.9f);
    EXPECT_FALSE(Entry(32)->pathTween.Get()) << "type -4 waits 2 s";
    RunSeconds(0.2f);
    EXPECT_TRUE(Entry(32)->pathTween.Get());
    EXPECT_FALSE(Entry(0)->pathTween.Get()) << "type 3 waits 3 s";
    RunSeconds(1);
    EXPECT_TRUE(Entry(0)->pathTween.Get());
}

TEST_F(ThirdTideFormationTest, TheLastTidesRingsStandAlongTheUpVectorAndLeaveInFiveWavesTheCentreFishLast)
{
    AddTwinPrefab(4);
    const sr::Ref<FishTideFormation> tide = Build<FishTideFormation>(4);
    ASSERT_TRUE(tide.Get());
    EXPECT_EQ(FishManager::Instance().AllFish().size(), 236u);
    // Ring 3 around A, entries 80 to 119, radius 3.
    for (const int32_t i : {0, 10, 25})
    {
        const sr::Ref<Fish> fish = Entry(80 + i);
        // The offset of 90 degrees and the swapped sine and cosine turn the up vector. Place 0 is
        // at -90 degrees, which gives (3, 0, 0), and place 10 at -180, which gives (0, -3, 0).
        const float angle = -(360.0f * float(i) / 40 + 90) * kDegrees;
        ExpectNearPoint(LocalIn(tide->centreA.Get(), *fish), {-3 * std::sin(angle), 3 * std::cos(angle), 0});
        // Unlike the ring tide's fish, these turn with their place: the pitch is 90 at place 0 and
        // 180 at place 10.
        ExpectAngles(fish->get_transform()->get_localEulerAngles(), {360.0f * float(i) / 40 + 90, 90, 0});
    }
    EXPECT_EQ(Entry(235)->get_transform()->get_parent().Get(), tide->centreB.Get());
    EXPECT_EQ(Entry(234)->get_transform()->get_parent().Get(), tide->centreA.Get());
    ExpectNearPoint(Entry(235)->get_transform()->get_localPosition(), {0, 0, -1});
    ExpectAngles(Entry(234)->get_transform()->get_localEulerAngles(), {270, 90, 0});
    // The fifth list holds just the two centre fish, entries 234 and 235.
    EXPECT_EQ(tide->releaseList5.size(), 2u);
    // The first of each wave's lists: 0 (1), 80 (2), 160 (3), 208 (4), the centre fish (5).
    const int32_t firsts[5] = {0, 80, 160, 208, 234};
    // The waves are due at 18, 20, 22, 24 and 26 s. The loop looks 0.1 s after each one: 17.9 +
    // 0.2 is 18.1, and 1.8 more stops 0.1 s before the next.
    RunSeconds(17.9f);
    for (int32_t wave = 0; wave < 5; ++wave)
    {
        RunSeconds(0.2f);
        for (int32_t other = 0; other < 5; ++other)
        {
            // A released fish hangs under the fish layer. Checking all five lists at every wave
            // also proves that the later ones are still held.
            const bool released = other <= wave;
            EXPECT_EQ(Entry(firsts[other])->get_transform()->get_parent().Get() == stage->fishLayer.Get(), released)
                << "wave " << wave << ", list " << other + 1;
        }
        if (wave < 4)
            RunSeconds(1.8f);
    }
    EXPECT_FLOAT_EQ(Entry(234)->speed, 10);
    EXPECT_TRUE(tide->releaseList1.empty() && tide->releaseList5.empty());
}

// Runs all five kinds in turn through the one director, which lasts for the whole process, so each
// round also shows that the round before left nothing in its way.
TEST_F(ThirdTideFormationTest, TheDirectorBuildsEveryKindAfterTheScenesChangeAndTheTidesEndClearsIt)
{
    AddAllPrefabs();
    for (int32_t number = 1; number <= 3; ++number)
    {
        KolviEngine::GameObject* prefab = NewObject((FishStage::kBackgroundPrefix + std::to_string(number)).c_str());
        prefab->SetActive(false);
        bundle.AddPrefab(prefab);
    }
    stage->backgroundParent = NewObject("backgrounds")->get_transform();
    // Gives the stage a scene and background to change from before the first tide.
    FishStage::CurrentScene = 0;
    stage->currentBackground = stage->LoadBackground(0);
    const size_t counts[5] = {210, 214, 242, 64, 236};
    GamePlatform::LogRecorder errors(GamePlatform::LogLevel::Error);
    for (int32_t kind = 0; kind < 5; ++kind)
    {
        record->Formation = kind;
        record->SceneIndex = kind % 3;
        TideDirector::Instance().OnTide(*record);
        // Long enough for the line tide's path fish, which come only after its columns have left;
        // checked earlier, kind 1 would have 200 fish and not 214.
        RunSeconds(3);
        FishTideFormationBase* formation = TideDirector::Instance().Formation();
        ASSERT_TRUE(formation) << kind;
        // The index counts the entries used and the list the fish made; they agree because no
        // entry fails here.
        EXPECT_EQ(formation->entryIndex, int32_t(counts[kind])) << kind;
        EXPECT_EQ(FishManager::Instance().AllFish().size(), counts[kind]) << kind;
        TideDirector::Instance().OnTideEnd();
        EXPECT_FALSE(FishManager::Instance().HasFish());
        RunFrames(1);
        EXPECT_FALSE(KolviEngine::Object::IsTruthy(formation)) << kind;
    }
    // The test's backgrounds have no blink: each says so.
    for (const auto& line : errors.Lines())
        if (line.text.find("no change child") == std::string::npos)
            ADD_FAILURE() << line.text;
    // A kind none of the five keeps the last formation, which the tide's end destroyed.
    record->Formation = 7;
    // Comes after the loop over the error lines, so the line this kind is meant to log does not
    // count as a failure there. The kept formation no longer exists, so it is not set up and no
    // fish appear.
    TideDirector::Instance().OnTide(*record);
    RunFrames(2);
    EXPECT_EQ(errors.CountContaining("Tide formation 7"), 1u);
    EXPECT_FALSE(FishManager::Instance().HasFish());
    TideDirector::Instance().OnTideEnd();
}

// Covers the time between a tide and its build: an end in the middle of the change, a second end
// with nothing pending, and then a full tide, to show that the cancelled one leaves no trace.
TEST_F(ThirdTideFormationTest, AnEndDuringTheScenesChangeCancelsTheBuildAndTheNextTideBuildsAsUsual)
{
    AddAllPrefabs();
    // Backgrounds whose change runs over a blink, as the table's do (about 3.6 s).
    for (int32_t number = 1; number <= 2; ++number)
    {
        KolviEngine::GameObject* prefab = NewObject((FishStage::kBackgroundPrefix + std::to_string(number)).c_str());
        prefab->SetActive(false);
        KolviEngine::GameObject* change = NewObject(FishStage::kChangeChildName, prefab);
        change->SetActive(false);
        Add<KolviEngine::SpriteRenderer>(prefab)->set_material(BlinkLevelMaterial().Get());
        Add<GameCore::BlinkEffect>(prefab)->target = change->get_transform();
        bundle.AddPrefab(prefab);
    }
    stage->backgroundParent = NewObject("backgrounds")->get_transform();
    FishStage::CurrentScene = 0;
    stage->currentBackground = stage->LoadBackground(0);
    // Both messages of the tide's end begin with these words, so this counts every end, whether or
    // not it cancelled a build.
    const auto endLines = [](GamePlatform::LogRecorder& lines) { return lines.CountContaining("Tide end"); };

    record->SceneIndex = 1;
    TideDirector::Instance().OnTide(*record);
    RunSeconds(1);
    // Asks for a live object and not for null, because the director may still hold the ended
    // formation of an earlier test.
    ASSERT_FALSE(KolviEngine::Object::IsTruthy(TideDirector::Instance().Formation())) << "the change is still on";
    {
        GamePlatform::LogRecorder lines;
        TideDirector::Instance().OnTideEnd();
        EXPECT_EQ(endLines(lines), 1u);
        EXPECT_EQ(lines.CountContaining("its formation is not built"), 1u);
    }
    // Five seconds in all, past the change's 3.6, so the stage's callback has had its turn and
    // found the build cancelled.
    RunSeconds(4);
    EXPECT_EQ(GameCore::Utf8(stage->currentBackground->get_name().Get()), "1") << "the change itself finished";
    EXPECT_FALSE(KolviEngine::Object::IsTruthy(TideDirector::Instance().Formation()));
    EXPECT_FALSE(FishManager::Instance().HasFish()) << "no figure is left without its end";
    {
        // A new recorder, so that only this call's lines are counted. The first end cleared the
        // flag, which is why this one must log the plain line.
        GamePlatform::LogRecorder lines;
        TideDirector::Instance().OnTideEnd();
        EXPECT_EQ(endLines(lines), 1u) << "a second end is one line";
        EXPECT_EQ(lines.CountContaining("not built"), 0u);
    }

    // The stage now shows scene 1, so going back to 0 is a real change with its own blink to wait
    // for.
    record->SceneIndex = 0;
    TideDirector::Instance().OnTide(*record);
    RunSeconds(5);
    FishTideFormationBase* formation = TideDirector::Instance().Formation();
    ASSERT_TRUE(KolviEngine::Object::IsTruthy(formation)) << "the next tide builds after its change";
    // The record still asks for formation 0, the ring tide, with its full 210 fish.
    EXPECT_EQ(FishManager::Instance().AllFish().size(), 210u);
    TideDirector::Instance().OnTideEnd();
    EXPECT_FALSE(FishManager::Instance().HasFish());
}
} // namespace
} // namespace FishingThird
