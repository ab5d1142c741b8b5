// The tides in the engine at 60 frames a second over the game's bundle: the controller's sequence
// (fish leave, the scene switches, the record's formation is made and begun, the end clears it,
// the second variant's freeze holds the slide), and each formation's fish places and timing.
#include <cmath>
#include <string>

#include "Game/Core/Data/UserData.h"
#include "Game/Games/Fishing/Testing/TideSceneFixture.h"
#include "Game/Games/Landlord/Testing/SentRequests.h"

namespace Fishing
{
namespace
{
using KolviEngine::Vector3;
using Testing::kFirstId;
using Testing::kOtherKind;
using Testing::kRecordKind;

// Adds an optional seat at the table to the tide scene. The seat changes process-wide session and
// user state, which the destructor undoes only when `SeatOwnChair` was called.
template<class Variant>
class TideTest : public Testing::TideSceneTest<Variant>
{
protected:
    ~TideTest() override
    {
        if (!seated)
            return;
        // Undone in reverse: the controller leaves while the connection and the seated user are
        // still set, then both are put back.
        ControllerOf<Variant>::Instance()->Exit();
        GameHall::GameSession::get_Instance()->set_Connection(nullptr);
        GameCore::CurrentUser::get_Instance()->set_UserData(signedIn);
    }
    // The own chair of a six-chair room, so a chair below 3 sees the table from the other side.
    void SeatOwnChair(int32_t chair)
    {
        // Saved before it is replaced, for the destructor to restore.
        signedIn = GameCore::CurrentUser::get_Instance()->get_UserData();
        const sr::Ref<GameCore::UserData> me = sr::New<GameCore::UserData>();
        me->set_TableId(1);
        me->set_ChairId(uint8_t(chair));
        GameCore::CurrentUser::get_Instance()->set_UserData(me);
        GameCore::RoomRecord room{};
        // With six chairs the first half is 0 to 2, so the tests seat chair 1 or 2 to get a
        // flipped table.
        room.chairCount = 6;
        room.tableCount = 10;
        connection->Room = GameCore::RoomInfo::FromRecord(room);
        GameHall::GameSession::get_Instance()->set_Connection(connection);
        // Entered last, when the user, the room and the connection are all in place.
        ControllerOf<Variant>::Instance()->Enter();
        seated = true;
    }

    sr::Ref<Landlord::Testing::SentRequests> connection = sr::New<Landlord::Testing::SentRequests>();
    bool seated = false;
    sr::Ref<GameCore::IUserInfo> signedIn;
};
using FirstTideTest = TideTest<FirstVariant>;
using SecondTideTest = TideTest<SecondVariant>;

// `what` names the fish or moment in the failure text, as many callers check several places in a
// loop.
void ExpectNear(const Vector3& actual, const Vector3& expected, const std::string& what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-3f) << what;
}

// Follows one controller through a start, a restart with an unknown type, an end, a second end and
// a start with nothing live. The steps share state and depend on their order.
TEST_F(FirstTideTest, ATideSpeedsEveryFishAwayThenMakesAndBeginsTheRecordsFormationAndItsEndClearsIt)
{
    AddRingGroupPrefab();
    Tides::Instance().AddListeners();
    // Kind 7 is not among the fixture's prefabs, so the swimmer needs its own.
    AddFishPrefab(7);
    const sr::Ref<Fish> swimmer = Fish::SpawnAt(1, 7, 0, nullptr, {0, 0, 0});
    swimmer->MoveAlongCurve({0, 0, 0}, {10, 0, 0}, {20, 0, 0});
    Manager::Instance().Add(swimmer.Get());

    // Another class under the tide's key only sends the fish away.
    Tides::Instance().OnTideStart(sr::New<UnfreezeEvent>());
    EXPECT_EQ(swimmer->PathTween()->TimeScale(), 20);
    EXPECT_EQ(Tides::Instance().Current(), nullptr);

    // Scenes are added only now, which gives the change a real wipe. The formation must then wait
    // for it instead of appearing within `StartTide`.
    AddScenes(3);
    StartTide(Tide(2, 1));
    // The index changes when the wipe starts, well before the formation is made.
    EXPECT_EQ(FishBackgroundOf<FirstVariant>::SceneIndex, 1);
    RunFrames(60);
    EXPECT_EQ(Tides::Instance().Current(), nullptr) << "the wipe runs";
    RunFrames(4 * 60);
    const sr::Ref<RingGroupTide> rings(sr::As<RingGroupTide>(Tides::Instance().Current()));
    ASSERT_TRUE(rings) << "made when the wipe has ended";
    EXPECT_EQ(rings->record.SceneIndex, 1) << "begun with the stored record";
    // Two groups of 121 fish make 242; the swimmer would be one more if it had survived.
    EXPECT_EQ(Manager::Instance().Fishes().size(), 242u);
    EXPECT_FALSE(KolviEngine::Object::IsTruthy(swimmer.Get())) << "the old scene's fish are cleared";

    // A type the table has no formation of begins the live one again, from its first entry.
    TideRecord again = Tide(7);
    // An identifier found nowhere else marks the new record, so finding fish 42 later proves that
    // entry 0 was laid out again from it.
    again.FishIds[0] = 42;
    StartTide(again);
    RunFrames(5 * 60);
    // Type 7 lies outside 0 to 4, so `Create` is not called and the same object begins again.
    EXPECT_EQ(Tides::Instance().Current(), rings.Get());
    EXPECT_TRUE(Manager::Instance().FindById(42));
    EXPECT_EQ(Manager::Instance().Fishes().size(), 242u) << "the switch cleared the earlier fish";

    bus->Post(sr::New<TideEndEvent>());
    bus->Update();
    // The first variant destroys with no delay, and one frame is enough for the object to go.
    RunFrames(1);
    EXPECT_FALSE(KolviEngine::Object::IsTruthy(rings.Get()));
    // A second clear would add another of these log lines, so an unchanged count shows that the
    // end event found no formation.
    const size_t clears = log.CountContaining("fish are cleared");
    bus->Post(sr::New<TideEndEvent>());
    bus->Update();
    EXPECT_EQ(log.CountContaining("fish are cleared"), clears) << "a destroyed formation counts as absent";
    StartTide(Tide(7));
    RunFrames(5 * 60);
    EXPECT_EQ(Tides::Instance().Current(), nullptr) << "no live formation: nothing begins";
    EXPECT_TRUE(Manager::Instance().Fishes().empty());
}

// Checks that freeze and unfreeze reach the formation through the fish manager, then the delayed
// removal after the end.
TEST_F(SecondTideTest, AFreezeDuringATideHoldsTheSchoolsSlideUntilTheUnfreezeAndAResumeBeforeAnyPauseDoesNothing)
{
    AddSchoolPrefab();
    // The tide controller listens only for start and end, so the manager has to be listening for
    // the unfreeze event.
    Manager::Instance().AddListeners();
    const sr::Ref<SecondSchoolTide> school = Begun<SecondSchoolTide>(Tide(0));
    ASSERT_TRUE(school);
    // No slide has been held yet, so the release walks an empty list.
    school->Resume();
    Play(1);
    const float moving = school->get_transform()->get_localPosition().x;
    EXPECT_LT(moving, 11.0f) << "a resume before any pause leaves the slide running";

    Manager::Instance().FreezeAll();
    // Only 2 s of the 10 s hold have passed, so the movement checked afterwards comes from the
    // unfreeze and not from the hold running out.
    Play(2);
    EXPECT_FLOAT_EQ(school->get_transform()->get_localPosition().x, moving);
    bus->Post(sr::New<UnfreezeEvent>());
    bus->Update();
    Play(1);
    EXPECT_LT(school->get_transform()->get_localPosition().x, moving);

    bus->Post(sr::New<TideEndEvent>());
    bus->Update();
    // The controller has let go of the formation although its object is still there for 2 s; the
    // checks at 1 s and 2.1 s stand on either side of that.
    EXPECT_EQ(Tides::Instance().Current(), nullptr);
    Play(1);
    EXPECT_TRUE(KolviEngine::Object::IsTruthy(school.Get())) << "destroyed 2 s after the clear";
    Play(1.1);
    EXPECT_FALSE(KolviEngine::Object::IsTruthy(school.Get()));
}
// No end event is sent between the two tides: the scene change itself must clear the rings. Were
// that clear to reach the new formation, the rosette would be gone as well after 2.1 s.
TEST_F(SecondTideTest, TheSecondVariantsSwitchEndsTheOldFormationBeforeTheNewOneBegins)
{
    AddRingGroupPrefab();
    AddRosettePrefab();
    const sr::Ref<SecondRingGroupTide> rings = Begun<SecondRingGroupTide>(Tide(2));
    ASSERT_TRUE(rings);
    // Without scene prefabs the change is done at once, so the rosette is already current when
    // this returns.
    StartTide(Tide(4));
    const sr::Ref<SecondFishTideFormation> rosette(sr::As<SecondFishTideFormation>(Tides::Instance().Current()));
    ASSERT_TRUE(rosette);
    Play(2.1);
    EXPECT_FALSE(KolviEngine::Object::IsTruthy(rings.Get())) << "cleared at the switch, gone 2 s later";
    EXPECT_TRUE(KolviEngine::Object::IsTruthy(rosette.Get()));
}

// Entries 0 to 231 fill the slots and 232 to 237 the six anchors, 238 fish in all. Only the anchor
// fish take their kind from the record.
TEST_F(FirstTideTest, TheSchoolFillsItsSlotsWithKindZeroAndItsAnchorsWithTheRecordsKindsAndSlidesFromItsSide)
{
    AddSchoolPrefab();
    TideRecord record = Tide(0);
    for (int32_t entry = 232; entry < 238; ++entry)
        record.Kinds[size_t(entry)] = kOtherKind;
    // Kind 99 has no prefab, so entry 5 could not be spawned if slot fish read their kind from the
    // record.
    record.Kinds[5] = 99;
    const sr::Ref<SchoolTide> school = Begun<SchoolTide>(record);
    ASSERT_TRUE(school);
    EXPECT_EQ(Manager::Instance().Fishes().size(), 238u);
    for (const int32_t entry : {0, 5, 231})
    {
        Fish* fish = Entry(entry);
        ASSERT_TRUE(fish) << entry;
        EXPECT_EQ(fish->kind, 0) << "a slot fish is of kind 0 whatever its entry says: " << entry;
        EXPECT_EQ(fish->get_transform()->get_parent()->get_name()->ToUtf8(), "fish" + std::to_string(entry));
        ExpectNear(LocalOf(fish), {0, -1.21f, 0}, "slot " + std::to_string(entry));
    }
    for (int32_t entry = 232; entry < 238; ++entry)
    {
        Fish* fish = Entry(entry);
        ASSERT_TRUE(fish) << entry;
        EXPECT_EQ(fish->kind, kOtherKind);
        // Anchors count from 1: entry 232 belongs to `Anchor(1)` and entry 237 to `Anchor(6)`.
        EXPECT_EQ(fish->get_transform()->get_parent().Get(), school->Anchor(entry - 231).Get());
    }
    ExpectNear(school->get_transform()->get_localPosition(), {11, 0, 0}, "the start");
    // Half of the 40 s slide from 11 to -15 gives (11 - 15) / 2 = -2.
    Play(20);
    ExpectNear(school->get_transform()->get_localPosition(), {-2, 0, 0}, "halfway");
    EXPECT_FLOAT_EQ(school->get_transform()->get_localEulerAngles().z, 0);
    // Called on the formation itself, so the fish are gone at once and the object by the next
    // frame.
    school->Clear();
    EXPECT_TRUE(Manager::Instance().Fishes().empty());
    RunFrames(1);
    EXPECT_FALSE(KolviEngine::Object::IsTruthy(school.Get())) << "the first variant's goes at once";
}

// The flipped slide mirrors the usual one, -11 to 15 in place of 11 to -15, and the object is
// turned as well.
TEST_F(FirstTideTest, SeenFromTheOtherSideTheSchoolStartsAtMinusElevenTurnedAboutZAndSlidesToFifteen)
{
    // Seated before the tide begins, because the side of the table decides the start, the end and
    // the turn.
    SeatOwnChair(1);
    ASSERT_TRUE(ControllerOf<FirstVariant>::Instance()->IsMyChairInFirstHalf());
    AddSchoolPrefab();
    const sr::Ref<SchoolTide> school = Begun<SchoolTide>(Tide(0));
    ASSERT_TRUE(school);
    ExpectNear(school->get_transform()->get_localPosition(), {-11, 0, 0}, "the start");
    RunFrames(1);
    // Half a turn may be reported as 180 or -180, so only the size is compared.
    EXPECT_NEAR(std::fabs(school->get_transform()->get_localEulerAngles().z), 180, 1e-3);
    // One second more than the slide lasts, so it has surely reached its end.
    Play(41);
    ExpectNear(school->get_transform()->get_localPosition(), {15, 0, 0}, "the end");
}

// The first ring has 100 fish 3.6 degrees apart, the second begins at entry 100 with 17 fish, and
// entry 209 is the last one spawned.
TEST_F(SecondTideTest, TheSecondSchoolLaysRingsWhoseFirstHoldsEntriesZeroToNinetyNineAndAGroupEntryGivesTheRingItsSubKind)
{
    AddSchoolPrefab();
    TideRecord record = Tide(0);
    // The second ring starts on a group entry, so its kind comes from entry 101 and all of its
    // fish get sub kind 5.
    record.Kinds[100] = SecondVariant::kGroupKind;
    record.Kinds[101] = kOtherKind;
    const sr::Ref<SecondSchoolTide> school = Begun<SecondSchoolTide>(record);
    ASSERT_TRUE(school);
    EXPECT_EQ(Manager::Instance().Fishes().size(), 210u);
    for (const int32_t d : {0, 1, 2, 50, 99})
    {
        SecondFish* fish = Entry(d);
        ASSERT_TRUE(fish) << d;
        EXPECT_EQ(fish->get_transform()->get_parent().Get(), school->pivot1.Get());
        // The minus sign makes the ring run clockwise from the right: fish 50 is at -180 degrees,
        // which is (-3.7, 0).
        const float radians = -3.6f * float(d) * 3.14159265f / 180;
        ExpectNear(LocalOf(fish), {3.7f * std::cos(radians), 3.7f * std::sin(radians), 0}, "ring fish " + std::to_string(d));
    }
    for (int32_t entry = 100; entry < 117; ++entry)
        EXPECT_EQ(Entry(entry)->subKind, kOtherKind) << entry;
    EXPECT_EQ(Entry(117)->subKind, kRecordKind) << "the next ring's own kind";
    SecondFish* centre = Entry(209);
    ASSERT_TRUE(centre);
    EXPECT_EQ(centre->get_transform()->get_parent().Get(), school->pivot2.Get());
    // The record has an identifier for entry 210 too, but this layout does not use it.
    EXPECT_FALSE(Entry(210));
}

// Checks the rings' places and kinds first, then the times at which five groups leave their
// anchors, at 18, 20, 22, 24 and 26 s.
TEST_F(FirstTideTest, TheRosettesRingsRunClockwiseFromTheAnchorsRightAndTheirGroupsLeaveFromEighteenSeconds)
{
    AddRosettePrefab();
    TideRecord record = Tide(4);
    record.Kinds[40] = FirstVariant::kGroupKind;
    record.Kinds[41] = kOtherKind;
    // No prefab exists for this kind, so entry 3 is skipped: 236 entries give 235 fish, and its
    // neighbours keep their places.
    record.Kinds[3] = 99;
    const sr::Ref<FishTideFormation> rosette = Begun<FishTideFormation>(record);
    ASSERT_TRUE(rosette);
    EXPECT_EQ(Manager::Instance().Fishes().size(), 235u) << "entry 3 is no kind of the table";
    struct Place
    {
        int32_t entry;
        float degrees;
        float radius;
    };
    // Ring 1 of 40 about anchor B, ring 7 of 13 about anchor A.
    const float ringSeven = 360.0f / 13;
    // Ring 1 steps by 360 / 40 = 9 degrees, so entry 4 is at -90 - 36 = -126. Ring 7 starts at
    // entry 208 and its thirteenth fish is entry 220.
    for (const Place& place : {Place{0, -90, 3.5f}, Place{4, -126, 3.5f}, Place{10, -180, 3.5f}, Place{208, -90, 1.7f},
                               Place{209, -90 - ringSeven, 1.7f}, Place{220, -90 - 12 * ringSeven, 1.7f}})
    {
        Fish* fish = Entry(place.entry);
        ASSERT_TRUE(fish) << place.entry;
        const float radians = place.degrees * 3.14159265f / 180;
        const KolviEngine::Transform* anchor = (place.entry < 40 ? rosette->anchorB : rosette->anchorA).Get();
        EXPECT_EQ(fish->get_transform()->get_parent().Get(), anchor) << place.entry;
        // Angles are counted from the y axis here: -90 degrees gives (3.5, 0), to the right of the
        // anchor, and -180 gives (0, -3.5), below it.
        ExpectNear(LocalOf(fish) * 1.0f, {-place.radius * std::sin(radians), place.radius * std::cos(radians), 0},
                   "entry " + std::to_string(place.entry));
    }
    EXPECT_EQ(Entry(40)->kind, FirstVariant::kGroupKind);
    EXPECT_EQ(Entry(40)->subKind, kOtherKind) << "a ring starting on a group takes the next entry's kind";
    EXPECT_EQ(Entry(41)->subKind, kOtherKind);
    EXPECT_EQ(Entry(0)->subKind, kRecordKind);
    ExpectNear(LocalOf(Entry(235)), {0, 0, -1}, "the first centre fish");
    EXPECT_EQ(Entry(235)->get_transform()->get_parent().Get(), rosette->anchorB.Get());

    // One fish of each group, by the second it leaves its anchor.
    const int32_t groupFish[] = {0, 80, 160, 208, 234};
    // Just short of 18 s, when every group must still hang on its anchor and not on the fish
    // container.
    Play(17.9);
    for (const int32_t entry : groupFish)
        EXPECT_NE(Entry(entry)->get_transform()->get_parent().Get(), background->fishRoot.Get()) << entry;
    for (size_t group = 0; group < 5; ++group)
    {
        // The first step reaches 18.1 s and each later one adds 2 s, so a check falls 0.1 s after
        // each release.
        Play(group == 0 ? 0.2 : 2);
        // Looks at all five groups each time, so a group that leaves too early fails as well as
        // one that leaves too late.
        for (size_t other = 0; other < 5; ++other)
            EXPECT_EQ(Entry(groupFish[other])->get_transform()->get_parent().Get() == background->fishRoot.Get(),
                      other <= group)
                << "group " << other << " at " << 18 + 2 * group << " s";
    }
}

// The pause must stop the anchors and also shift the release schedule: the first group, due at 18
// s, leaves at 28 s.
TEST_F(SecondTideTest, APauseFiveSecondsInHoldsTheRosettesAnchorsTenSecondsAndMovesEveryReleaseTenSecondsLater)
{
    AddRosettePrefab();
    const sr::Ref<SecondFishTideFormation> rosette = Begun<SecondFishTideFormation>(Tide(4));
    ASSERT_TRUE(rosette);
    ExpectNear(Entry(235)->get_transform()->get_localPosition(), {0, 0, -0.00001f}, "the second variant's centre");
    Play(5);
    rosette->Pause();
    const Vector3 held = rosette->anchorA->get_localPosition();
    // At 14.5 s the hold that began at 5 s has half a second left; one second later it has ended
    // and the anchor rises again.
    Play(9.5);
    ExpectNear(rosette->anchorA->get_localPosition(), held, "held");
    Play(1);
    EXPECT_GT(rosette->anchorA->get_localPosition().y, held.y);
    // The checks at 27.5 s and 28.9 s stand on either side of the delayed release at 28 s.
    Play(12);
    EXPECT_EQ(Entry(0)->get_transform()->get_parent().Get(), rosette->anchorB.Get()) << "27.5 s";
    Play(1.4);
    EXPECT_EQ(Entry(0)->get_transform()->get_parent().Get(), background->fishRoot.Get()) << "28.9 s";
}

// Each line has 100 fish, entries 0 to 99 and 100 to 199, and the two parade curves begin at
// entries 200 and 207.
TEST_F(FirstTideTest, TheLinesStandOnTheirParentsYAxisAsKindZeroAndLeaveOnTheNextFrameWhileTheParadeEntersEveryFiveSeconds)
{
    AddParadePrefab();
    TideRecord record = Tide(1);
    // A kind other than 0 inside a line, to show that line fish ignore the record's kinds.
    record.Kinds[50] = kOtherKind;
    const sr::Ref<ParadeTide> parade = Begun<ParadeTide>(record);
    ASSERT_TRUE(parade);
    struct LinePlace
    {
        int32_t entry;
        float y;
    };
    // Fish stand 0.13 apart downwards from 6.5: entry 50 is at 6.5 - 6.5 = 0 and entry 99 at 6.5 -
    // 12.87 = -6.37. Entry 100 starts again at the top of the second line.
    for (const LinePlace& place : {LinePlace{0, 6.5f}, LinePlace{50, 0}, LinePlace{99, -6.37f}, LinePlace{100, 6.5f},
                                   LinePlace{199, -6.37f}})
    {
        Fish* fish = Entry(place.entry);
        ASSERT_TRUE(fish) << place.entry;
        EXPECT_EQ(fish->kind, 0);
        ExpectNear(LocalOf(fish), {0, place.y, 0}, "line fish " + std::to_string(place.entry));
        EXPECT_EQ(fish->get_transform()->get_parent().Get(), (place.entry < 100 ? parade->lineParent1 : parade->lineParent2).Get());
    }
    // The two lines are turned half a circle from each other about y, so they face opposite ways.
    EXPECT_NEAR(Entry(0)->get_transform()->get_localEulerAngles().y, 180, 1e-3);
    EXPECT_NEAR(Entry(100)->get_transform()->get_localEulerAngles().y, 0, 1e-3);
    // One frame later the line fish have moved from their line parents to the formation's own
    // parent, the fish container.
    RunFrames(1);
    for (const int32_t entry : {0, 199})
        EXPECT_EQ(Entry(entry)->get_transform()->get_parent().Get(), background->fishRoot.Get()) << entry;

    Play(2.6);
    ASSERT_TRUE(Entry(206) && Entry(213));
    EXPECT_EQ(Entry(206)->kind, kRecordKind);
    EXPECT_TRUE(Entry(200)->PathTween()) << "the first fish of each curve runs at once";
    EXPECT_TRUE(Entry(207)->PathTween());
    // Entries 206 and 213 are the seventh of their curves. Six waits of 5 s after the parade's
    // start at 2.5 s give 32.5 s, and the checks fall 0.1 s before and after it.
    Play(29.8);
    EXPECT_FALSE(Entry(206)->PathTween()) << "32.4 s";
    EXPECT_FALSE(Entry(213)->PathTween());
    Play(0.2);
    EXPECT_TRUE(Entry(206)->PathTween()) << "32.6 s";
    EXPECT_TRUE(Entry(213)->PathTween());
}

// The checks at 1.9 s and 2.1 s stand on either side of `kDestroySeconds`.
TEST_F(SecondTideTest, TheSecondParadeGoesTwoSecondsAfterItsClear)
{
    AddParadePrefab();
    const sr::Ref<SecondParadeTide> parade = Begun<SecondParadeTide>(Tide(1));
    ASSERT_TRUE(parade);
    parade->Clear();
    EXPECT_TRUE(Manager::Instance().Fishes().size() < 200u);
    Play(1.9);
    EXPECT_TRUE(KolviEngine::Object::IsTruthy(parade.Get()));
    Play(0.2);
    EXPECT_FALSE(KolviEngine::Object::IsTruthy(parade.Get()));
}

// Group A holds entries 0 to 120 and group B the same layout 121 further on, so entry 122 matches
// entry 1 and entry 211 matches entry 90.
TEST_F(FirstTideTest, TheTwinRingsStartOnThePivotsRightFacingOpposite)
{
    AddRingGroupPrefab();
    const sr::Ref<RingGroupTide> rings = Begun<RingGroupTide>(Tide(2));
    ASSERT_TRUE(rings);
    // Fifty fish in the outer ring stand 360 / 50 = 7.2 degrees apart. Entry 1 is one step
    // clockwise, at about (3.67, -0.46).
    const float step = 7.2f * 3.14159265f / 180;
    struct RingPlace
    {
        int32_t entry;
        Vector3 local;
        float yaw;
    };
    // Yaws of 270 and 90 degrees are half a turn apart, so the two groups look in opposite
    // directions.
    for (const RingPlace& place : {RingPlace{0, {3.7f, 0, 0}, 270}, RingPlace{1, {3.7f * std::cos(step), -3.7f * std::sin(step), 0}, 270},
                                   RingPlace{50, {2.9f, 0, 0}, 270}, RingPlace{121, {3.7f, 0, 0}, 90},
                                   RingPlace{122, {3.7f * std::cos(step), -3.7f * std::sin(step), 0}, 90}, RingPlace{211, {2.1f, 0, 0}, 90}})
    {
        Fish* fish = Entry(place.entry);
        ASSERT_TRUE(fish) << place.entry;
        EXPECT_EQ(fish->get_transform()->get_parent().Get(), (place.entry < 121 ? rings->pivotA : rings->pivotB).Get());
        ExpectNear(LocalOf(fish), place.local, "ring fish " + std::to_string(place.entry));
        EXPECT_NEAR(fish->get_transform()->get_localEulerAngles().y, place.yaw, 1e-3) << place.entry;
    }
    const auto& fishes = Manager::Instance().Fishes();
    ASSERT_EQ(fishes.size(), 242u);
    // The manager's list keeps the order of joining, so the layout must add entry 241 before entry
    // 120, after all the ring fish.
    EXPECT_EQ(fishes[240]->id, kFirstId + 241) << "centre fish B joins before A";
    EXPECT_EQ(fishes[241]->id, kFirstId + 120);
}

// Both pivots are checked because each has a slide of its own, and both must be among the parts
// that the pause holds.
TEST_F(SecondTideTest, APauseHoldsBothRingGroupsTenSecondsAndAResumeEndsItEarly)
{
    AddRingGroupPrefab();
    const sr::Ref<SecondRingGroupTide> rings = Begun<SecondRingGroupTide>(Tide(2));
    ASSERT_TRUE(rings);
    Play(1);
    rings->Pause();
    const float a = rings->pivotA->get_localPosition().y;
    const float b = rings->pivotB->get_localPosition().y;
    Play(5);
    EXPECT_FLOAT_EQ(rings->pivotA->get_localPosition().y, a);
    EXPECT_FLOAT_EQ(rings->pivotB->get_localPosition().y, b);
    // Only 5 s into the hold, so the movement in the next second is due to the resume and not to
    // the 10 s running out.
    rings->Resume();
    Play(1);
    EXPECT_GT(rings->pivotA->get_localPosition().y, a);
    EXPECT_GT(rings->pivotB->get_localPosition().y, b);
}

// Checks the look of a group entry, the waiting places on two tracks, and the moment each of those
// two fish sets off.
TEST_F(FirstTideTest, EachTrackFishWaitsItsDelayAtItsTracksStartAndAGroupEntryLooksLikeKindZeroInRed)
{
    AddTrackPrefab();
    TideRecord record = Tide(3);
    record.Kinds[1] = FirstVariant::kGroupKind;
    const sr::Ref<TrackTide> tracks = Begun<TrackTide>(record);
    ASSERT_TRUE(tracks);
    EXPECT_EQ(Manager::Instance().Fishes().size(), 64u);
    EXPECT_EQ(BodyColour(*Entry(1)), ColorRGBAf(1, 0, 0, 1));
    EXPECT_EQ(Entry(1)->get_gameObject()->get_name()->ToUtf8(), "fish30");
    // Fish 7 of track 3 from side 2's waypoint; fish 7 of track -4 from side 4's.
    RunFrames(1);
    ExpectNear(Entry(7)->get_transform()->get_position(), tracks->sideAnchor2->Find(NameText("track3"))->get_position(), "track 3");
    // A negative track number still uses the waypoint of its positive name, here "track4" under
    // side 4.
    ExpectNear(Entry(39)->get_transform()->get_position(), tracks->sideAnchor4->Find(NameText("track4"))->get_position(), "track -4");
    struct Start
    {
        int32_t entry;
        double seconds;
    };
    // Seconds played so far, starting with the one frame already run. It turns the start times,
    // counted from the tide's beginning, into lengths for `Play`.
    double at = 1.0 / 60;
    // Listed by start time, not by entry, because `Play` can only go forward.
    for (const Start& start : {Start{39, 28.25}, Start{7, 45}})
    {
        // Stops 0.1 s before the start: for entry 39 that is 28.15 s, and the next 0.2 s lead to
        // 28.35 s.
        Play(start.seconds - 0.1 - at);
        EXPECT_FALSE(Entry(start.entry)->PathTween()) << start.entry;
        Play(0.2);
        EXPECT_TRUE(Entry(start.entry)->PathTween()) << start.entry;
        at = start.seconds + 0.1;
    }
}

// World positions show the order of the steps: fish placed before the turn would keep the unturned
// waypoint.
TEST_F(FirstTideTest, SeenFromTheOtherSideTheTracksAreTurnedBeforeTheirFishArePlaced)
{
    // Chair 2 is the last one of the first half, the edge of the flipped side.
    SeatOwnChair(2);
    AddTrackPrefab();
    const sr::Ref<TrackTide> tracks = Begun<TrackTide>(Tide(3));
    ASSERT_TRUE(tracks);
    EXPECT_NEAR(std::fabs(tracks->get_transform()->get_localEulerAngles().z), 180, 1e-3);
    RunFrames(1);
    // Side 2 at y 5 plus 1.5 for track 3 is (0, 6.5), which half a turn about z brings to (0,
    // -6.5).
    ExpectNear(Entry(0)->get_transform()->get_position(), {0, -6.5f, 0}, "track 3 starts at side 2 turned");
}
} // namespace
} // namespace Fishing
