// The baccarat records against the peer's catalogue, and the controller's notifications, scenes
// and requests on their own: the size rule, the statuses, the copies the events keep.
#include <gtest/gtest.h>

#include <cstring>

#include "Game/Games/Baccarat/BaccaratEvents.h"
#include "Game/Games/Baccarat/BaccaratTableState.h"
#include "Game/Games/Baccarat/GameController.h"
#include "Game/Games/Testing/GameTableFixture.h"

namespace Baccarat
{
namespace
{
using GameTables::Testing::HexOfRecord;

// Records are copied to and from messages byte for byte, so padding or a changed field would shift
// everything behind it. Comparing each sizeof with the catalogue catches a change in length,
// though not two fields of equal size that swapped places.
TEST(BaccaratRecordsTest, EveryRecordHasTheCataloguesSize)
{
    const std::map<std::string, size_t> sizes = GameTables::Testing::CatalogueRecordSizes(KOLVI_BACCARAT_RECORDS);
    const std::pair<const char*, size_t> records[] = {
        {"BaccaratHistoryEntry", sizeof(BaccaratHistoryEntry)}, {"BaccaratSceneHeader", sizeof(BaccaratSceneHeader)},
        {"BaccaratSceneBets", sizeof(BaccaratSceneBets)}, {"BaccaratScene23", sizeof(BaccaratScene23)},
        {"BaccaratScene20", sizeof(BaccaratScene20)}, {"BaccaratScene21", sizeof(BaccaratScene21)},
        {"BaccaratScene22", sizeof(BaccaratScene22)}, {"BaccaratMsg78", sizeof(BaccaratMsg78)},
        {"BaccaratOptions", sizeof(BaccaratOptions)}, {"BaccaratBankerList", sizeof(BaccaratBankerList)},
        {"BaccaratBetPlaced", sizeof(BaccaratBetPlaced)}, {"BaccaratBankerInfo", sizeof(BaccaratBankerInfo)},
        {"BaccaratBetStart", sizeof(BaccaratBetStart)}, {"BaccaratRoundResult", sizeof(BaccaratRoundResult)},
        {"BaccaratWinAreas", sizeof(BaccaratWinAreas)}, {"BaccaratRoundEnd", sizeof(BaccaratRoundEnd)},
        {"BaccaratBankerRequest", sizeof(BaccaratBankerRequest)}, {"BaccaratBetRequest", sizeof(BaccaratBetRequest)}};
    for (const auto& [name, size] : records)
    {
        // Stops here on an unknown name, because at() below would throw.
        ASSERT_TRUE(sizes.contains(name)) << name;
        EXPECT_EQ(sizes.at(name), size) << name;
    }
}

TEST(BaccaratRecordsTest, RequestsAreTheirWireBytes)
{
    // One byte and two 32-bit values, low byte first and without padding: 03, then 06000000, then
    // 07000000, nine bytes in all.
    EXPECT_EQ(HexOfRecord(BaccaratBetRequest{3, 6, 7}), "030600000007000000");
    EXPECT_EQ(HexOfRecord(BaccaratBankerRequest{0}), "00");
    EXPECT_EQ(HexOfRecord(BaccaratBankerRequest{1}), "01");
    // One byte and eight 32-bit flags make 33 bytes, or 66 hex digits.
    BaccaratOptions options{1, {1, 0, 0, 1, 0, 0, 1, 0}};
    const std::string hex = HexOfRecord(options);
    ASSERT_EQ(hex.size(), 66u);
    // Ten digits cover the leading byte and the first flag, both 1.
    EXPECT_EQ(hex.substr(0, 2 + 8), "0101000000");
    // Skips the leading byte's two digits and three flags of eight digits each, which lands on the
    // fourth flag, set to 1 above.
    EXPECT_EQ(hex.substr(2 + 3 * 8, 8), "01000000");
}

// The state is one shared instance, so these defaults hold only while nothing has written to it. A
// test that changes it has to release it afterwards, or its values show up here.
TEST(BaccaratTableStateTest, StartsWithTheClientDefaults)
{
    const BaccaratTableState& state = BaccaratTableState::get_Instance();
    EXPECT_EQ(state.BetSeconds, 15);
    EXPECT_EQ(state.ResultSeconds, 10);
    EXPECT_EQ(state.ThirdSeconds, 10);
    EXPECT_EQ(state.WinSeconds, 5);
    EXPECT_EQ(state.SelectedChip, 0);
    EXPECT_FALSE(state.BettingOpen || state.BetButtonShown || state.DisplayMode || state.OptionsActive || state.OwnIsBanker);
    EXPECT_EQ(state.CardsDealt, 0);
    EXPECT_TRUE(std::all_of(std::begin(state.AreaLimits), std::end(state.AreaLimits), [](int64_t limit) { return limit == 0; }));
    EXPECT_EQ(state.BankerMinimum, 0);
}

// Feeds the controller raw messages and compares the event keys that come out on the bus and the
// number of error lines logged.
class BaccaratControllerTest : public GameTables::Testing::GameBusTest<BaccaratEvent>
{
protected:
    BaccaratControllerTest() : GameBusTest(kBaccaratEventCount) {}
    // Asks for the current instance instead of using game, because a test may already have exited
    // that one and made a second.
    ~BaccaratControllerTest() override { GameController::get_Instance()->Exit(); }

    // The controller remembers this one-byte status and uses it to decide which scene record the
    // next scene message must hold, so call it before SendScene.
    void SetStatus(uint8_t status)
    {
        game->OnFrameMessage(GamePlatform::NetMessage(GamePlatform::MessageHeader{0, 180, 1, 0, 0}, std::vector<uint8_t>{status}));
    }
    void SendScene(size_t length)
    {
        // Zeros are enough, since these tests look only at the length.
        game->OnFrameMessage(GamePlatform::NetMessage(GamePlatform::MessageHeader{0, 180, 2, 0, 0}, std::vector<uint8_t>(length, 0)));
    }

    sr::Ref<GameController> game = GameController::get_Instance();
};

TEST_F(BaccaratControllerTest, EachNotificationAndSceneOfItsSizePostsItsKey)
{
    // Each pair is a message id and the exact size of its record. The order matters: the ids rise
    // in step with the event keys 4 to 12 expected below.
    const std::pair<int32_t, size_t> notifications[] = {{78, 2},    {80, 33},   {91, 206},  {93, 277}, {100, 24},
                                                        {101, 292}, {102, 78}, {104, 32}, {105, 446}};
    for (const auto& [subId, size] : notifications)
        GameController::OnMessage(std::vector<uint8_t>(size, 1), subId);
    EXPECT_EQ(DeliveredKeys(), (std::vector<int32_t>{4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(Errors(), 0u);

    struct Scene
    {
        uint8_t status;
        size_t size;
        std::vector<int32_t> keys;
    };
    // Statuses 0, 1 and 23 share the 402-byte scene and its key 0. Status 24 posts nothing at
    // either length and, as the error count after the loop shows, logs nothing either.
    const Scene scenes[] = {{20, 666, {1}}, {21, 754, {2}}, {22, 670, {3}}, {23, 402, {0}},
                            {0, 402, {0}},  {1, 402, {0}},  {24, 402, {}},  {24, 666, {}}};
    for (const Scene& scene : scenes)
    {
        SetStatus(scene.status);
        SendScene(scene.size);
        // Each comparison names just the one scene's key, so DeliveredKeys has to answer only what
        // arrived since its last call.
        EXPECT_EQ(DeliveredKeys(), scene.keys) << int(scene.status);
    }
    EXPECT_EQ(Errors(), 0u);
}

TEST_F(BaccaratControllerTest, BadPayloadsPostNothingAndLogOneLine)
{
    struct Case
    {
        int32_t subId;
        size_t length;
        size_t errorLines;
    };
    // Every known id is tried one byte short and one byte long, 78 also with an empty payload, and
    // each logs one line. The ids 92, 99 and 103 are ignored without a line, whatever their
    // length.
    const Case cases[] = {{78, 1, 1},    {78, 3, 1},    {80, 32, 1},   {80, 34, 1},   {91, 205, 1},  {91, 207, 1},
                          {93, 276, 1},  {93, 278, 1},  {100, 23, 1},  {100, 25, 1},  {101, 291, 1}, {101, 293, 1},
                          {102, 77, 1},  {102, 79, 1},  {104, 31, 1},  {104, 33, 1},  {105, 445, 1}, {105, 447, 1},
                          {78, 0, 1},    {99, 0, 0},    {99, 24, 0},   {103, 0, 0},   {103, 32, 0},  {92, 9, 0}};
    for (const Case& c : cases)
    {
        // The error count keeps growing over the test, so each case compares with the count just
        // before it.
        const size_t before = Errors();
        GameController::OnMessage(std::vector<uint8_t>(c.length, 0x5A), c.subId);
        EXPECT_EQ(Errors() - before, c.errorLines) << c.subId << " of " << c.length;
        EXPECT_EQ(bus->QueuedCount(), 0) << c.subId << " of " << c.length;
    }

    // The last pair is a length that fits status 20 but not status 1, so a scene is measured
    // against the current status and not against the whole set of known sizes.
    const std::pair<uint8_t, size_t> scenes[] = {{20, 665}, {20, 667}, {21, 753}, {21, 755}, {22, 669},
                                                 {22, 671}, {23, 401}, {23, 403}, {1, 666}};
    for (const auto& [status, length] : scenes)
    {
        SetStatus(status);
        const size_t before = Errors();
        SendScene(length);
        EXPECT_EQ(Errors() - before, 1u) << int(status) << " of " << length;
        EXPECT_EQ(bus->QueuedCount(), 0) << int(status) << " of " << length;
    }
}

TEST_F(BaccaratControllerTest, AnEventKeepsTheCopyItWasBuiltWith)
{
    BaccaratBetPlaced bet{};
    bet.Chair = 200; // outside any table: the views check, not the decoder
    bet.Area = 9;
    bet.Amount = 5;
    std::vector<uint8_t> bytes = GamePlatform::MessageSerializer::StructToBytes(bet);
    GameController::OnMessage(bytes, 93);
    // Overwrites the source bytes while the event is still queued. An event that only pointed into
    // this buffer would deliver 0xEE bytes instead of the bet.
    std::fill(bytes.begin(), bytes.end(), 0xEE);
    ASSERT_EQ(DeliveredKeys(), std::vector<int32_t>{7});
    const BaccaratBetPlaced& carried = GameCore::ExpectEvent<BaccaratBetPlacedEvent>(delivered[0]).Value;
    // The record is packed and EXPECT_EQ takes its arguments by reference, so the possibly
    // unaligned fields are copied into locals first.
    const int32_t area = carried.Area;
    const int64_t amount = carried.Amount;
    EXPECT_EQ(carried.Chair, 200);
    EXPECT_EQ(area, 9);
    EXPECT_EQ(amount, 5);
    EXPECT_EQ(delivered[0]->Describe(), "BetPlaced");
}

TEST_F(BaccaratControllerTest, AfterExitTheInstanceIsAFreshUnattachedController)
{
    // Until Exit is called, each request answers the same controller.
    const sr::Ref<GameController> first = GameController::get_Instance();
    EXPECT_EQ(first.Get(), game.Get());
    first->Exit();
    // The old controller is still held by first and game, so its address cannot be reused and the
    // comparison below is meaningful.
    const sr::Ref<GameController> second = GameController::get_Instance();
    EXPECT_NE(second.Get(), first.Get());
    const size_t before = Errors();
    // The new controller was never attached, so the request must end in one log line; the text
    // check below makes sure it is the expected one.
    second->SendBet(BaccaratBetRequest{3, 6, 7});
    EXPECT_EQ(Errors() - before, 1u) << "not attached: one line, nothing sent";
    EXPECT_EQ(log.CountContaining("nothing sent"), 1u);
}
} // namespace
} // namespace Baccarat
