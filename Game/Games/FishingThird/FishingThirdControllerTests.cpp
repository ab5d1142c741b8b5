// The third fishing table's records against the peer's catalogue, and its controller on its own:
// every message of its size, the size rule's table of bad payloads, the scene's offsets and status,
// the views it writes and calls, and a fresh controller after `Exit`.
#include <gtest/gtest.h>

#include <cstring>

#include "Game/Games/FishingThird/FishEvents.h"
#include "Game/Games/FishingThird/FishTableViews.h"
#include "Game/Games/FishingThird/GameController.h"
#include "Game/Games/Testing/GameTableFixture.h"

namespace FishingThird
{
namespace
{
// Payloads are read as raw records, so a field added, resized or padded differently would shift
// what follows it. Comparing sizeof with the catalogue by name catches a change in total size, but
// not two fields of equal size that swap places.
TEST(ThirdFishRecordsTest, EveryRecordHasTheCataloguesSize)
{
    const std::map<std::string, size_t> sizes = GameTables::Testing::CatalogueRecordSizes(KOLVI_FISHING_THIRD_RECORDS);
    const std::pair<const char*, size_t> records[] = {
        {"FishPoint", sizeof(FishPoint)}, {"FishSpawnRecord", sizeof(FishSpawnRecord)}, {"FishSeatTotals", sizeof(FishSeatTotals)},
        {"FishTableConfig", sizeof(FishTableConfig)}, {"FishSceneRecord", sizeof(FishSceneRecord)},
        {"FishGroup250", sizeof(FishGroup250)}, {"FishRecord33", sizeof(FishRecord33)}, {"FishRecord27", sizeof(FishRecord27)},
        {"FishRecord15", sizeof(FishRecord15)}, {"FishPairList200", sizeof(FishPairList200)},
        {"FishGroup245", sizeof(FishGroup245)}, {"FishTextRecord", sizeof(FishTextRecord)},
        {"FishByteLongRecord", sizeof(FishByteLongRecord)}, {"FishRecord17", sizeof(FishRecord17)},
        {"FishRecord17List40", sizeof(FishRecord17List40)}, {"FishRecord9", sizeof(FishRecord9)},
        {"FishRecord40", sizeof(FishRecord40)}, {"FishRecord40List20", sizeof(FishRecord40List20)},
        {"FishRecord70", sizeof(FishRecord70)}, {"FishRecord71", sizeof(FishRecord71)}, {"FishRecord2", sizeof(FishRecord2)},
        {"FishRecord1041", sizeof(FishRecord1041)}, {"FishBoolRecord", sizeof(FishBoolRecord)},
        {"FishRecord21", sizeof(FishRecord21)}, {"FishRecord18", sizeof(FishRecord18)}, {"FishIdList300", sizeof(FishIdList300)},
        {"FishRecord13", sizeof(FishRecord13)}, {"FishIntRecord", sizeof(FishIntRecord)},
        {"FishIntPairRecord", sizeof(FishIntPairRecord)}};
    for (const auto& [name, size] : records)
    {
        // The name is asserted first because at() throws on a missing key, which would hide which
        // record is absent.
        ASSERT_TRUE(sizes.contains(name)) << name;
        EXPECT_EQ(sizes.at(name), size) << name;
    }
}

TEST(ThirdFishRecordsTest, RequestsHaveTheirWireSizes)
{
    namespace MessageSerializer = GamePlatform::MessageSerializer;
    // These are the lengths after serialising, in a fixed order that the expected list below
    // repeats. The bare 0 keeps the place of an entry without a record. For a name such as
    // FishRecord21 the number is the byte length, but for FishIdList300 it is not: that one takes
    // 1210 bytes.
    const std::vector<size_t> sizes{MessageSerializer::StructToBytes(FishRecord21{}).size(),
                                    MessageSerializer::StructToBytes(FishRecord18{}).size(),
                                    MessageSerializer::StructToBytes(FishIdList300{}).size(),
                                    MessageSerializer::StructToBytes(FishIntRecord{}).size(),
                                    0,
                                    MessageSerializer::StructToBytes(FishRecord17{}).size(),
                                    MessageSerializer::StructToBytes(FishIntRecord{}).size(),
                                    MessageSerializer::StructToBytes(FishRecord13{}).size(),
                                    MessageSerializer::StructToBytes(FishIntPairRecord{}).size(),
                                    MessageSerializer::StructToBytes(FishBoolRecord{}).size(),
                                    MessageSerializer::StructToBytes(FishBoolRecord{}).size()};
    EXPECT_EQ(sizes, (std::vector<size_t>{21, 18, 1210, 4, 0, 17, 4, 13, 8, 1, 1}));
    // The sign is turned and the degrees are scaled by 0.017452: 30 x 0.017452 = 0.52356. An exact
    // pi / 180 gives about 0.523599, which lies outside the tolerance of EXPECT_FLOAT_EQ, so the
    // shortened factor must stay.
    EXPECT_FLOAT_EQ(DegreesToWireAngle(-30.0f), 0.52356f);
}

// The controller and the views keep their state in statics that outlive a test. The destructor
// puts back the values other cases start from, such as step 10 and largest multiple 1000, and ends
// with Exit so that the next fixture gets a new controller.
class ThirdFishControllerTest : public GameTables::Testing::GameBusTest<FishEventKind>
{
protected:
    ThirdFishControllerTest() : GameBusTest(kFishEventKindCount) {}
    ~ThirdFishControllerTest() override
    {
        FishTableView::Instance = nullptr;
        FishSeatView::LastStarted = nullptr;
        FishSeatView::LargestMultiple = 1000;
        FishSeatView::MultipleStep = 10;
        GameController::get_Instance()->Exit();
    }

    // Status and scene arrive by this route, as sub 1 and sub 2, while the table's own messages go
    // straight to OnMessage. The payload is taken by value, so a test can send the same scene
    // twice.
    void Frame(uint8_t sub, std::vector<uint8_t> payload)
    {
        game->OnFrameMessage(GamePlatform::NetMessage(GamePlatform::MessageHeader{0, 180, sub, 0, 0}, std::move(payload)));
    }
    // The bytes are copied in the host's order, and memcpy allows odd offsets such as 183. Nothing
    // checks the bounds: offset + 4 must not exceed the size of the vector.
    static void PutInt(std::vector<uint8_t>& bytes, size_t offset, int32_t value) { std::memcpy(bytes.data() + offset, &value, 4); }

    sr::Ref<GameController> game = GameController::get_Instance();
};

TEST_F(ThirdFishControllerTest, EachMessageOfItsSizePostsItsKeyInOrder)
{
    // Zero bytes are enough here because only the length decides whether a message is accepted.
    // 101 takes a list, and 76 bytes are one spawn record; 107, 113 and 127 have no body. 106 is
    // left out because it posts nothing.
    const std::pair<int32_t, size_t> messages[] = {{101, 76},  {102, 2025}, {104, 33}, {105, 27},  {108, 15},  {109, 1626},
                                                   {111, 2012}, {112, 9},    {115, 406}, {121, 680}, {122, 800}, {123, 71},
                                                   {124, 2},   {125, 1041}, {126, 1},  {107, 0},   {113, 0},   {127, 0}};
    for (const auto& [subId, size] : messages)
        game->OnMessage(std::vector<uint8_t>(size, 0), subId);
    // The keys follow the order of the messages above, so 101 gives 0 and 102 gives 7. Each key
    // from 0 to 17 appears once.
    EXPECT_EQ(DeliveredKeys(), (std::vector<int32_t>{0, 7, 1, 2, 5, 6, 3, 11, 17, 16, 14, 10, 12, 13, 9, 8, 4, 15}));
}

// A scene is applied only under status 0, and it is written straight into the statics of the views
// and the manager. The same bytes are sent under status 1 first, to show that the status and not
// the content makes the difference.
TEST_F(ThirdFishControllerTest, TheSceneUnderStatusZeroSetsTheViewsFromItsOffsets)
{
    const sr::Ref<FishSeatView> seat = sr::New<FishSeatView>();
    seat->SetMultiple(70);
    FishSeatView::LastStarted = seat.Get();
    std::vector<uint8_t> scene(1163, 0);
    PutInt(scene, 183, 20);   // step
    PutInt(scene, 187, 2000); // largest
    PutInt(scene, 199, 33);   // odds of kind 0
    // Writing the first and last of 32 entries pins both ends of the table. Entry 31 starts at 199
    // + 124 = 323 and ends at 327, exactly where the speed table begins.
    PutInt(scene, 199 + 31 * 4, 34);
    PutInt(scene, 327, 45); // speed of kind 0
    PutInt(scene, 327 + 31 * 4, 46);
    PutInt(scene, 7, 3); // background

    Frame(1, {1});
    Frame(2, scene);
    EXPECT_EQ(FishSeatView::MultipleStep, 10) << "status 1 keeps the defaults";
    EXPECT_EQ(FishSeatView::LargestMultiple, 1000);
    EXPECT_EQ(seat->Multiple(), 70);

    Frame(1, {0});
    Frame(2, scene);
    EXPECT_EQ(FishSeatView::MultipleStep, 20);
    EXPECT_EQ(FishSeatView::LargestMultiple, 2000);
    // The seat's 70 falls back to the new step of 20, so a scene also resets the multiple a seat
    // had chosen.
    EXPECT_EQ(seat->Multiple(), 20) << "the last started seat view was refreshed";
    EXPECT_EQ(FishStage::CurrentScene, 3);
    EXPECT_EQ(FishManager::OddsTable[0], 33);
    EXPECT_EQ(FishManager::OddsTable[31], 34);
    EXPECT_EQ(FishManager::SpeedTable[0], 45);
    EXPECT_EQ(FishManager::SpeedTable[31], 46);
    EXPECT_EQ(bus->QueuedCount(), 0) << "a scene posts nothing";
}

TEST_F(ThirdFishControllerTest, ThePanelSwitchThePowerModeEndAndMessage127ReachTheirViews)
{
    const sr::Ref<Cannon> cannon = sr::New<Cannon>();
    cannon->PowerMode = true;
    const sr::Ref<FishTableView> view = sr::New<FishTableView>();
    view->OwnCannon = cannon;
    FishTableView::Instance = view.Get();

    // Errors() is a running total, so tests compare it before and after. Trace lines count as
    // errors too, which is why valid messages raise it.
    const size_t before = Errors();
    game->OnMessage(std::vector<uint8_t>{1}, 126);
    // 106 ends the power mode of the view's own cannon and posts no event, so only the keys of 126
    // and 127 are delivered below.
    game->OnMessage({}, 106);
    game->OnMessage({}, 127);
    EXPECT_EQ(Errors() - before, 4u) << "126: its line and the byte; 106 and 127: their lines";
    EXPECT_EQ(view->Mode, 1);
    EXPECT_FALSE(cannon->PowerMode);
    ASSERT_EQ(DeliveredKeys(), (std::vector<int32_t>{9, 15})) << "key 15 with no listener of its own";
    EXPECT_EQ(GameCore::ExpectEvent<FishPanelSwitchEvent>(delivered[0]).Value, 1);
}

// The length alone gives the number of fish: it must be a multiple of 76, and zero is a valid list
// of none. 100 bytes are one record and 24 left over, so the whole message is dropped and not cut
// down to one fish.
TEST_F(ThirdFishControllerTest, ASpawnListPostsItsFishInOrderAnEmptyListForZeroAndNothingForAWrongLength)
{
    std::vector<uint8_t> two(152, 0);
    PutInt(two, 68, 501);
    // The second record starts at byte 76. Within a record the fish id is at 68 and the kind at
    // 44, so these two values land at 144 and 120.
    PutInt(two, 76 + 68, 502);
    PutInt(two, 76 + 44, 30);
    game->OnMessage({}, 101);
    game->OnMessage(two, 101);
    const size_t before = Errors();
    game->OnMessage(std::vector<uint8_t>(100, 7), 101);
    EXPECT_EQ(Errors() - before, 1u) << "the length, once";
    ASSERT_EQ(DeliveredKeys(), (std::vector<int32_t>{0, 0})) << "the list of the wrong length posts nothing";
    EXPECT_TRUE(GameCore::ExpectEvent<FishSpawnEvent>(delivered[0]).Records.empty());
    const std::vector<FishSpawnRecord>& fish = GameCore::ExpectEvent<FishSpawnEvent>(delivered[1]).Records;
    ASSERT_EQ(fish.size(), 2u);
    // EXPECT_EQ takes its arguments by reference. Copying the fields first gives it ordinary
    // aligned integers, however the record is packed.
    const int32_t first = fish[0].FishId, second = fish[1].FishId, kind = fish[1].Kind;
    EXPECT_EQ(first, 501);
    EXPECT_EQ(second, 502);
    EXPECT_EQ(kind, 30);
}

TEST_F(ThirdFishControllerTest, BadInputPostsNothingAndLogsItsLines)
{
    struct Case
    {
        int32_t subId;
        size_t length;
        size_t errorLines; // the sub id's trace line, then the size rule's one line
    };
    // Sized messages are tried one byte short and one byte long. 104, 105, 109 and 111 have no
    // trace line, so a bad size logs one line instead of two. 100, 110, 114 and 120 log their
    // trace and post nothing; 103, 116 to 119 and the ids outside the range, 99 and 128, stay
    // silent.
    const Case cases[] = {
        {102, 2024, 2}, {102, 2026, 2}, {104, 32, 1},  {104, 34, 1},  {105, 26, 1},   {105, 28, 1},   {108, 14, 2},
        {108, 16, 2},   {109, 1625, 1}, {109, 1627, 1}, {111, 2011, 1}, {111, 2013, 1}, {112, 8, 2},    {112, 10, 2},
        {115, 405, 2},  {115, 407, 2},  {121, 679, 2},  {121, 681, 2},  {122, 799, 2},  {122, 801, 2},  {123, 70, 2},
        {123, 72, 2},   {124, 1, 2},    {124, 3, 2},    {125, 1040, 2}, {125, 1042, 2}, {126, 0, 2},    {126, 2, 2},
        {100, 0, 1},    {110, 0, 1},    {114, 0, 1},    {120, 0, 1},    {103, 0, 0},    {103, 33, 0},   {116, 0, 0},
        {117, 4, 0},    {118, 0, 0},    {119, 9, 0},    {99, 0, 0},     {128, 0, 0}};
    for (const Case& c : cases)
    {
        const size_t before = Errors();
        game->OnMessage(std::vector<uint8_t>(c.length, 0x5A), c.subId);
        EXPECT_EQ(Errors() - before, c.errorLines) << c.subId << " of " << c.length;
        EXPECT_EQ(bus->QueuedCount(), 0) << c.subId << " of " << c.length;
    }

    // 126 without a table view: one line more, and still posted.
    size_t before = Errors();
    // The payload is valid here and only the view is absent, which relies on the fixture having
    // cleared the instance after earlier cases. The two usual lines of 126 plus one for the view
    // make three.
    game->OnMessage(std::vector<uint8_t>{1}, 126);
    EXPECT_EQ(Errors() - before, 3u);
    EXPECT_EQ(DeliveredKeys(), std::vector<int32_t>{9});
    // 106 without one: its line and the skip's.
    before = Errors();
    game->OnMessage({}, 106);
    EXPECT_EQ(Errors() - before, 2u);

    // Scenes: before any status, under status 24, of 1162 and 1164 bytes.
    FishSeatView::MultipleStep = 77;
    std::vector<uint8_t> scene(1163, 0);
    PutInt(scene, 183, 20);
    before = Errors();
    // No status has arrived yet, so a scene of the right length is still refused.
    Frame(2, scene);
    EXPECT_EQ(Errors() - before, 1u) << "the base's line";
    Frame(1, {24});
    before = Errors();
    Frame(2, scene);
    EXPECT_EQ(Errors() - before, 1u) << "the status line only";
    // One status message serves both lengths below, because a rejected scene leaves the status in
    // force.
    Frame(1, {0});
    for (const size_t length : {size_t(1162), size_t(1164)})
    {
        before = Errors();
        Frame(2, std::vector<uint8_t>(length, 0));
        EXPECT_EQ(Errors() - before, 2u) << "the status line and the size rule's";
    }
    EXPECT_EQ(FishSeatView::MultipleStep, 77);
    EXPECT_EQ(bus->QueuedCount(), 0);
}

// Exit gives up the shared instance, and the next get_Instance makes another. Code that keeps a
// Ref across Exit goes on talking to the old controller.
TEST_F(ThirdFishControllerTest, AfterExitTheInstanceIsAFreshUnattachedController)
{
    const sr::Ref<GameController> first = GameController::get_Instance();
    EXPECT_EQ(first.Get(), game.Get());
    first->Exit();
    const sr::Ref<GameController> second = GameController::get_Instance();
    // Both first and game still hold the old controller, so its address cannot be reused and the
    // comparison is reliable.
    EXPECT_NE(second.Get(), first.Get());
    // A controller that is not attached to a table logs the request and drops it, so a late shot
    // after leaving does no more than write a line.
    second->SendFire(FishRecord21{});
    EXPECT_EQ(log.CountContaining("nothing sent"), 1u);
    EXPECT_EQ(second->GetSeatName(0), u"");
}
} // namespace
} // namespace FishingThird
