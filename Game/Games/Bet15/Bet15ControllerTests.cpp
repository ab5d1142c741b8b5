// The fifteen-area banker table's records against the peer's catalogue, and the controller on
// its own: every message's key, the size rule, the scene by status, the flag and the area
// numbers it writes, the copies the events keep.
#include <gtest/gtest.h>

#include "Game/Core/Data/UserData.h"
#include "Game/Games/Bet15/Bet15Events.h"
#include "Game/Games/Bet15/Bet15State.h"
#include "Game/Games/Bet15/GameController.h"
#include "Game/Games/Bet15/Testing/Bet15RecordingViews.h"
#include "Game/Games/Testing/GameTableFixture.h"

namespace Bet15
{
namespace
{
using GameTables::Testing::HexOfRecord;

TEST(Bet15RecordsTest, EveryRecordHasTheCataloguesSize)
{
    // The sizes come from the catalogue by record name, so a changed field on either side shows up
    // here. The loop below walks the list that follows, so a new record needs its own row to be
    // compared.
    const std::map<std::string, size_t> sizes = GameTables::Testing::CatalogueRecordSizes(KOLVI_BET15_RECORDS);
    const std::pair<const char*, size_t> records[] = {
        {"Bet15ChairRequest", sizeof(Bet15ChairRequest)},       {"Bet15BetRequest", sizeof(Bet15BetRequest)},
        {"Bet15ChairValueRequest", sizeof(Bet15ChairValueRequest)}, {"Bet15SceneRecord", sizeof(Bet15SceneRecord)},
        {"Bet15FreeTime", sizeof(Bet15FreeTime)},               {"Bet15RoundStart", sizeof(Bet15RoundStart)},
        {"Bet15ResultShow", sizeof(Bet15ResultShow)},           {"Bet15AreaAmounts", sizeof(Bet15AreaAmounts)},
        {"Bet15BankerApplyResult", sizeof(Bet15BankerApplyResult)}, {"Bet15BankerChanged", sizeof(Bet15BankerChanged)},
        {"Bet15BetResult", sizeof(Bet15BetResult)},             {"Bet15RoundResult", sizeof(Bet15RoundResult)},
        {"Bet15FlagNotice", sizeof(Bet15FlagNotice)},           {"Bet15ListNotice", sizeof(Bet15ListNotice)},
        {"Bet15BankerCleared", sizeof(Bet15BankerCleared)},     {"Bet15BetsRepeated", sizeof(Bet15BetsRepeated)},
        {"Bet15BetsCleared", sizeof(Bet15BetsCleared)}};
    for (const auto& [name, size] : records)
    {
        // Stops the test on an unknown name, because at() would throw for it.
        ASSERT_TRUE(sizes.contains(name)) << name;
        EXPECT_EQ(sizes.at(name), size) << name;
    }
}

TEST(Bet15RecordsTest, RequestsAreTheirWireBytes)
{
    // One byte for each field in declaration order: 3, 14, 4 become 03, 0e, 04.
    EXPECT_EQ(HexOfRecord(Bet15BetRequest{3, 14, 4}), "030e04");
    EXPECT_EQ(HexOfRecord(Bet15ChairRequest{7}), "07");
    EXPECT_EQ(HexOfRecord(Bet15ChairValueRequest{7, 2}), "0702");
    Bet15BetsCleared cleared{};
    cleared.chair = 2;
    cleared.amounts[0] = 0x0102030405060708;
    const std::string hex = HexOfRecord(cleared);
    // 242 hex digits are 121 bytes: one for the chair and 15 amounts of 8. The first 18 digits are
    // the chair 02 and the first amount with its lowest byte, 08, in front.
    ASSERT_EQ(hex.size(), 242u);
    EXPECT_EQ(hex.substr(0, 18), "020807060504030201") << "the amounts start at byte 1, little-endian";
}

// Feeds the controller through its two entrances, OnMessage for the game's sub ids and
// OnFrameMessage for status and scene, and reads the outcome from the posted keys, the error lines
// and the state.
class Bet15ControllerTest : public GameTables::Testing::GameBusTest<Bet15EventId>
{
protected:
    Bet15ControllerTest() : GameBusTest(kBet15KeyLimit) {}
    ~Bet15ControllerTest() override
    {
        GameController::get_Instance()->Exit();
        Bet15State::ReleaseInstance();
    }

    // The third header field tells the frame messages apart: 1 carries the status byte, 2 the
    // scene. The controller remembers the status and reads the next scene by it, so this call must
    // come before SendScene.
    void SetStatus(uint8_t status)
    {
        game->OnFrameMessage(GamePlatform::NetMessage(GamePlatform::MessageHeader{0, 180, 1, 0, 0}, std::vector<uint8_t>{status}));
    }
    void SendScene(const std::vector<uint8_t>& payload)
    {
        game->OnFrameMessage(GamePlatform::NetMessage(GamePlatform::MessageHeader{0, 180, 2, 0, 0}, payload));
    }
    // Gives each area its own number, first plus its index, so a shifted or partly copied array is
    // noticed: from 100, area 14 holds 114.
    static std::vector<uint8_t> SceneWithAreaNumbers(int32_t first)
    {
        Bet15SceneRecord scene{};
        for (size_t area = 0; area < kAreaCount; ++area)
            scene.areaNumbers[area] = first + int32_t(area);
        return GamePlatform::MessageSerializer::StructToBytes(scene);
    }

    sr::Ref<GameController> game = GameController::get_Instance();
};

TEST_F(Bet15ControllerTest, EachMessageAndSceneOfItsSizePostsItsKey)
{
    // The rows stand in the order of the keys they post, 5 to 18: sub id 66 posts 5, 65 posts 6
    // and 69 posts 15. Moving a row means moving its key in the expected list.
    const std::pair<int32_t, size_t> messages[] = {{66, 190}, {65, 2},   {56, 248}, {53, 194}, {54, 223}, {55, 50},  {58, 194},
                                                   {60, 191}, {62, 254}, {63, 99},  {69, 0},   {67, 1},   {87, 121}, {85, 121}};
    for (const auto& [subId, size] : messages)
        GameController::OnMessage(std::vector<uint8_t>(size, 1), subId);
    EXPECT_EQ(DeliveredKeys(), (std::vector<int32_t>{5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}));
    EXPECT_EQ(Errors(), 1u) << "the flag notice's own line";

    // Statuses 0, 1 and 23 share the idle key 1, while 20, 21 and 22 have their own. For 24, 19
    // and 2 a scene of the right size posts nothing and, as the error count below shows, logs
    // nothing either.
    const std::pair<uint8_t, std::vector<int32_t>> scenes[] = {{0, {1}},  {1, {1}},  {23, {1}}, {20, {2}}, {21, {3}},
                                                               {22, {4}}, {24, {}}, {19, {}},  {2, {}}};
    for (const auto& [status, keys] : scenes)
    {
        SetStatus(status);
        SendScene(std::vector<uint8_t>(sizeof(Bet15SceneRecord), 0));
        EXPECT_EQ(DeliveredKeys(), keys) << int(status);
    }
    EXPECT_EQ(Errors(), 1u);
}

TEST_F(Bet15ControllerTest, TheFlagNoticeSetsTheFeatureFlagOnlyForOne)
{
    Bet15State& state = Bet15State::get_Instance();
    GameController::OnMessage(std::vector<uint8_t>{0, 1}, 65);
    EXPECT_TRUE(state.featureFlag);
    // The first byte is 1 and the second 2, so the flag can only turn false if the second byte
    // decides and a value other than 1 clears it.
    GameController::OnMessage(std::vector<uint8_t>{1, 2}, 65);
    EXPECT_FALSE(state.featureFlag);
    ASSERT_EQ(DeliveredKeys(), (std::vector<int32_t>{6, 6}));
    const Bet15FlagNotice& second = GameCore::ExpectEvent<Bet15FlagNoticeEvent>(delivered[1]).Value;
    EXPECT_EQ(second.byte0, 1) << "the event carries both bytes";
    EXPECT_EQ(second.flag, 2);
    EXPECT_EQ(Errors(), 2u) << "one line per notice with its value";
    EXPECT_EQ(log.CountContaining("flag notice 2"), 1u);
}

TEST_F(Bet15ControllerTest, TheRevealPostsItsKeyWhateverItsPayload)
{
    // Sub id 69 carries no record, so the size rule does not apply: seven bytes and none give the
    // same key without an error line.
    GameController::OnMessage(std::vector<uint8_t>(7, 9), 69);
    GameController::OnMessage({}, 69);
    EXPECT_EQ(DeliveredKeys(), (std::vector<int32_t>{15, 15}));
    EXPECT_EQ(Errors(), 0u);
}

TEST_F(Bet15ControllerTest, TheIdleSceneReplacesTheAreaNumbersAndRefreshesTheLabelsBeforeItsEvent)
{
    Testing::RecordingViews views;
    Bet15State& state = Bet15State::get_Instance();
    EXPECT_EQ(state.areaNumbers, Bet15State::kAreaNumbers);
    // The betting scene goes first, while the state still holds its default numbers, so any write
    // by it would be seen.
    SetStatus(21);
    SendScene(SceneWithAreaNumbers(100));
    EXPECT_EQ(state.areaNumbers, Bet15State::kAreaNumbers) << "the betting scene leaves them";
    EXPECT_TRUE(views.calls.empty());
    EXPECT_EQ(DeliveredKeys(), std::vector<int32_t>{3});

    SetStatus(23);
    std::vector<uint8_t> scene = SceneWithAreaNumbers(100);
    SendScene(scene);
    EXPECT_EQ(state.areaNumbers[0], 100);
    EXPECT_EQ(state.areaNumbers[14], 114);
    ASSERT_EQ(views.Names(), std::vector<std::string>{"RefreshAreaNumbers"});
    // The recorded call notes how many events were queued when it was made; 0 proves that the
    // refresh ran before the post.
    EXPECT_EQ(views.calls[0].queued, 0) << "the labels are refreshed before the event is posted";
    ASSERT_EQ(DeliveredKeys(), std::vector<int32_t>{1});
    // The event and the state hold copies: the received bytes are gone.
    const Bet15SceneRecord& carried = GameCore::ExpectEvent<Bet15SceneIdleEvent>(delivered[0]).Value;
    // Copied to a local because EXPECT_EQ binds its arguments by reference, and a field of a
    // packed record may not be aligned for that.
    const int32_t carriedFirst = carried.areaNumbers[0];
    EXPECT_EQ(carriedFirst, 100);
    std::fill(scene.begin(), scene.end(), 0xEE);
    EXPECT_EQ(state.areaNumbers[0], 100);
}

TEST_F(Bet15ControllerTest, TwoBettingScenesInARowPostTwoEventsDeliveredInTurn)
{
    SetStatus(21);
    SendScene(SceneWithAreaNumbers(1));
    SendScene(SceneWithAreaNumbers(2));
    // Two scenes of the same kind must not be merged or replace each other in the queue, so both
    // are counted before the single Update.
    EXPECT_EQ(bus->QueuedCount(), 2);
    bus->Update();
    ASSERT_EQ(delivered.size(), 2u) << "one frame delivers both, in posting order";
    const int32_t first = GameCore::ExpectEvent<Bet15SceneBettingEvent>(delivered[0]).Value.areaNumbers[0];
    const int32_t second = GameCore::ExpectEvent<Bet15SceneBettingEvent>(delivered[1]).Value.areaNumbers[0];
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
}

TEST_F(Bet15ControllerTest, TheIdleSceneWithoutATableViewStillAppliesAndPosts)
{
    // No RecordingViews is created here, so the refresh of the labels finds no view to call, and
    // that must neither log nor stop the event.
    SetStatus(0);
    SendScene(SceneWithAreaNumbers(7));
    EXPECT_EQ(Bet15State::get_Instance().areaNumbers[1], 8);
    EXPECT_EQ(DeliveredKeys(), std::vector<int32_t>{1});
    EXPECT_EQ(Errors(), 0u);
}

TEST_F(Bet15ControllerTest, BadInputPostsNothingLogsOneLineAndChangesNothing)
{
    struct Case
    {
        int32_t subId;
        size_t length;
        size_t errorLines;
    };
    // Each sized message is tried one byte short and one byte long, for example 193 and 195 around
    // the 194 of sub id 53. A wrong size costs one line, a sub id that is not handled costs none.
    const Case cases[] = {{53, 193, 1}, {53, 195, 1}, {54, 222, 1}, {54, 224, 1}, {55, 49, 1},  {55, 51, 1},  {56, 247, 1},
                          {56, 249, 1}, {58, 193, 1}, {58, 195, 1}, {60, 190, 1}, {60, 192, 1}, {62, 253, 1}, {62, 255, 1},
                          {63, 98, 1},  {63, 100, 1}, {65, 1, 1},   {65, 3, 1},   {66, 189, 1}, {66, 191, 1}, {67, 0, 1},
                          {67, 2, 1},   {85, 120, 1}, {85, 122, 1}, {87, 120, 1}, {87, 122, 1}, {53, 0, 1},
                          // the requests' sub ids and others from the server: nothing at all
                          {57, 1, 0}, {59, 1, 0}, {61, 3, 0}, {64, 2, 0}, {84, 0, 0}, {86, 0, 0}, {100, 0, 0}, {100, 254, 0}};
    const Bet15State& state = Bet15State::get_Instance();
    for (const Case& c : cases)
    {
        // The error count grows over the whole test, so each case looks only at its own increase.
        const size_t before = Errors();
        GameController::OnMessage(std::vector<uint8_t>(c.length, 0x01), c.subId);
        EXPECT_EQ(Errors() - before, c.errorLines) << c.subId << " of " << c.length;
        EXPECT_EQ(bus->QueuedCount(), 0) << c.subId << " of " << c.length;
    }
    // The payloads are filled with ones, so a flag notice of three bytes would have set the flag
    // if it had been applied.
    EXPECT_FALSE(state.featureFlag);

    for (const uint8_t status : {0, 1, 23, 20, 21, 22})
        for (const size_t length : {size_t(328), size_t(330), size_t(300), size_t(0)})
        {
            SetStatus(status);
            const size_t before = Errors();
            // A good scene first puts 500 into the state, and DeliveredKeys empties the queue, so
            // the count of 0 below speaks for the bad scene alone. Bytes of 0x01 would read as
            // area number 16843009 if that scene were applied.
            SendScene(SceneWithAreaNumbers(500));
            DeliveredKeys();
            SendScene(std::vector<uint8_t>(length, 0x01));
            EXPECT_EQ(Errors() - before, 1u) << int(status) << " of " << length;
            EXPECT_EQ(bus->QueuedCount(), 0) << int(status) << " of " << length;
        }
    EXPECT_EQ(state.areaNumbers[0], 500) << "a dropped scene changes nothing";
}

// Stands outside the fixture with its own log and bus and a controller that has received no
// status. The 329 bytes are the right scene size, so the missing status is the one reason left for
// the drop.
TEST(Bet15SceneOrderTest, ASceneBeforeAnyStatusIsDroppedWithOneLine)
{
    GamePlatform::LogRecorder log;
    const sr::Ref<GameCore::EventDispatcher> bus = sr::New<GameCore::EventDispatcher>();
    GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::Install(bus);
    const sr::Ref<GameController> game = GameController::get_Instance();
    game->OnFrameMessage(GamePlatform::NetMessage(GamePlatform::MessageHeader{0, 180, 2, 0, 0}, std::vector<uint8_t>(329, 0)));
    EXPECT_EQ(bus->QueuedCount(), 0);
    EXPECT_EQ(log.CountAt(GamePlatform::LogLevel::Error), 1u);
    // The controller leaves while the bus is still installed; the bus is withdrawn after it.
    game->Exit();
    GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::Install(nullptr);
}

TEST_F(Bet15ControllerTest, ABetAnswerOfAChairOutsideTheTableIsCarriedUnchanged)
{
    Bet15BetResult answer{};
    answer.chair = 200; // the views check chairs, not the decoder
    answer.code = 2;
    answer.areaTotals[14] = 77;
    std::vector<uint8_t> bytes = GamePlatform::MessageSerializer::StructToBytes(answer);
    GameController::OnMessage(bytes, 62);
    // The source bytes are overwritten before delivery, so the values checked below can only come
    // from the event's own copy.
    std::fill(bytes.begin(), bytes.end(), 0xEE);
    ASSERT_EQ(DeliveredKeys(), std::vector<int32_t>{13});
    const Bet15BetResult& carried = GameCore::ExpectEvent<Bet15BetResultEvent>(delivered[0]).Value;
    const int64_t total = carried.areaTotals[14];
    EXPECT_EQ(carried.chair, 200);
    EXPECT_EQ(carried.code, 2);
    EXPECT_EQ(total, 77);
    EXPECT_EQ(delivered[0]->Describe(), "BetResult");
}

TEST_F(Bet15ControllerTest, ThePlayerGettersAnswerNothingForAnEmptyChairAndExitMakesAFreshController)
{
    EXPECT_EQ(game->GetPlayerUserId(3), 0);
    EXPECT_EQ(game->GetPlayerName(3), u"");
    EXPECT_EQ(game->GetPlayerScore(3), 0);
    // The member game still holds the old controller, so the new one cannot get the same address
    // and the comparison is meaningful.
    game->Exit();
    const sr::Ref<GameController> second = GameController::get_Instance();
    EXPECT_NE(second.Get(), game.Get());
    // Taken after the getters and the exit, so the one line counted belongs to SendEmpty.
    const size_t before = Errors();
    second->SendEmpty(GameController::kRepeatBetsSubId);
    EXPECT_EQ(Errors() - before, 1u) << "not attached: one line, nothing sent";
    game = second;
}
} // namespace
} // namespace Bet15
