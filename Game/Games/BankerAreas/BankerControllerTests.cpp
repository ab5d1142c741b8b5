// The banker table's records against the peer's catalogue, and the controller on its own: every
// message's key, the bank's answers, the scene by status with its size line, the requests' wire
// images and the table of bad payloads.
#include <gtest/gtest.h>

#include "Game/Games/BankerAreas/BankerEvents.h"
#include "Game/Games/BankerAreas/GameController.h"
#include "Game/Games/Testing/GameTableFixture.h"
#include "Game/Platform/Runtime/SettingsStore.h"

namespace BankerAreas
{
namespace
{
using GameTables::Testing::HexOfRecord;

// Ties the sizes of the C++ records to the catalogue's, by record name. A size that differs would
// make the controller refuse good messages or send wrong ones.
TEST(BankerRecordsTest, EveryRecordHasTheCataloguesSize)
{
    const std::map<std::string, size_t> sizes = GameTables::Testing::CatalogueRecordSizes(KOLVI_BANKER_AREAS_RECORDS);
    const std::pair<const char*, size_t> records[] = {
        {"GameStartRecord", sizeof(GameStartRecord)},         {"SendCardsRecord", sizeof(SendCardsRecord)},
        {"GameEndRecord", sizeof(GameEndRecord)},             {"GameFreeRecord", sizeof(GameFreeRecord)},
        {"ChairFlagRecord", sizeof(ChairFlagRecord)},         {"RepeatBetsRecord", sizeof(RepeatBetsRecord)},
        {"PlaceBetRecord", sizeof(PlaceBetRecord)},           {"BankerRequestRecord", sizeof(BankerRequestRecord)},
        {"DealStartRecord", sizeof(DealStartRecord)},         {"PlayerAmountRecord", sizeof(PlayerAmountRecord)},
        {"BankResultRecord", sizeof(BankResultRecord)},       {"BankDepositRecord", sizeof(BankDepositRecord)},
        {"BankWithdrawRecord", sizeof(BankWithdrawRecord)},   {"BankQueryRecord", sizeof(BankQueryRecord)},
        {"SceneFreeRecord", sizeof(SceneFreeRecord)},         {"SceneBetRecord", sizeof(SceneBetRecord)},
        {"SceneDealRecord", sizeof(SceneDealRecord)},         {"SceneEndRecord", sizeof(SceneEndRecord)}};
    for (const auto& [name, size] : records)
    {
        // Must stop the test when the name is absent, because `at` on the next line would throw.
        ASSERT_TRUE(sizes.contains(name)) << name;
        EXPECT_EQ(sizes.at(name), size) << name;
    }
}

// Compares the requests byte by byte, so a swapped field or a changed offset shows even when the
// total size still fits.
TEST(BankerRecordsTest, RequestsAreTheirWireBytes)
{
    const std::vector<uint8_t> bet = GamePlatform::MessageSerializer::StructToBytes(MakeBetRequest(5, 2, 3));
    ASSERT_EQ(bet.size(), 135u);
    // Everything the request does not set must be zero. The chair 5 lies at offset 2, the area 2
    // at 3 and the chip index 3 at 7; the last two are four-byte little-endian numbers, so only
    // their first byte is non-zero.
    std::vector<uint8_t> expected(135, 0);
    expected[2] = 5;
    expected[3] = 2;
    expected[7] = 3;
    EXPECT_EQ(bet, expected);

    const std::vector<uint8_t> apply = GamePlatform::MessageSerializer::StructToBytes(MakeBankerRequest(true));
    ASSERT_EQ(apply.size(), 743u);
    EXPECT_EQ(apply[4], 1);
    // One byte of 743 is set, the apply flag at offset 4. The queue inside the request is
    // therefore zeros too, not the -1 of empty entries.
    EXPECT_EQ(std::count(apply.begin(), apply.end(), 0), 742);
    const std::vector<uint8_t> cancel = GamePlatform::MessageSerializer::StructToBytes(MakeBankerRequest(false));
    EXPECT_EQ(cancel, std::vector<uint8_t>(743, 0));

    // Chair 5 and a zero success byte, then four little-endian bets of four bytes each.
    EXPECT_EQ(HexOfRecord(MakeRepeatBetsRequest(5, {1, 0, 0, 1})), "0500" "01000000" "00000000" "00000000" "01000000");
    // 1000 is 0x3E8 and fills eight bytes as e8 03 and zeros; 4242 is 0x1092 and fills four as 92
    // 10 00 00.
    EXPECT_EQ(HexOfRecord(BankDepositRecord{1000, 4242}), "e803000000000000" "92100000");
    const std::vector<uint8_t> withdraw =
        GamePlatform::MessageSerializer::StructToBytes(MakeWithdrawRequest(500, 4242, u"密码123"));
    ASSERT_EQ(withdraw.size(), 62u);
    // The password mixes Chinese characters with digits because only non-ASCII text shows which
    // encoding was hashed; digits alone give the same bytes in GBK and UTF-8.
    const std::string digest = GamePlatform::Md5HexGbk(u"密码123");
    ASSERT_EQ(digest.size(), 32u);
    EXPECT_TRUE(std::all_of(digest.begin(), digest.end(), [](char c) { return std::isdigit(c) || (c >= 'a' && c <= 'f'); }));
    // The digest follows the amount (8 bytes) and the user id (4), so its 32 characters take bytes
    // 12 to 43. The field holds 50, which leaves 18 zeros up to byte 62.
    EXPECT_EQ(std::string(withdraw.begin() + 12, withdraw.begin() + 44), digest);
    EXPECT_EQ(std::vector<uint8_t>(withdraw.begin() + 44, withdraw.end()), std::vector<uint8_t>(18, 0)) << "zero-filled to 50";
    EXPECT_EQ(HexOfRecord(BankQueryRecord{7}), "0700000000000000");
}

// Runs the controller over the fixture's event bus. Frame messages have main id 180, with sub id 1
// for the status and 2 for the scene; bank answers have main id 107 and enter through
// `OnNetMessage`.
class BankerControllerTest : public GameTables::Testing::GameBusTest<BankerEventId>
{
protected:
    BankerControllerTest() : GameBusTest(kBankerEventCount) {}
    // The controller is a singleton, so without `Exit` the next test would get this one's instance
    // and its status.
    ~BankerControllerTest() override { GameController::get_Instance()->Exit(); }

    // The status is a single byte and has to be sent before a scene, since it decides which record
    // the scene is read as.
    void SetStatus(uint8_t status)
    {
        game->OnFrameMessage(GamePlatform::NetMessage(GamePlatform::MessageHeader{0, 180, 1, 0, 0}, std::vector<uint8_t>{status}));
    }
    void SendScene(size_t length)
    {
        game->OnFrameMessage(GamePlatform::NetMessage(GamePlatform::MessageHeader{0, 180, 2, 0, 0}, std::vector<uint8_t>(length, 0)));
    }
    // The payload is filled with ones because only its length matters to these tests.
    void SendBank(int32_t subId, size_t length)
    {
        game->OnNetMessage(GamePlatform::NetMessage(GamePlatform::MessageHeader{0, 107, subId, 0, 0}, std::vector<uint8_t>(length, 1)));
    }

    sr::Ref<GameController> game = GameController::get_Instance();
};

// Sends each message at its exact size and compares the event keys in order. The keys do not
// follow the sub ids: 120 gives 3, 133 gives 11 and 134, which has no payload, gives 10.
TEST_F(BankerControllerTest, EachMessageOfItsSizePostsItsKey)
{
    const std::pair<int32_t, size_t> messages[] = {{111, 858}, {112, 81},  {113, 644}, {114, 740}, {115, 740}, {120, 2},
                                                   {121, 18},  {130, 135}, {131, 743}, {133, 4},   {134, 0},   {136, 12}};
    for (const auto& [subId, size] : messages)
        GameController::OnMessage(std::vector<uint8_t>(size, 1), subId);
    EXPECT_EQ(DeliveredKeys(), (std::vector<int32_t>{0, 1, 2, 4, 4, 3, 5, 6, 7, 11, 10, 8}));
    EXPECT_EQ(Errors(), 0u);
    // Entries 3 and 4 are what 114 and 115 delivered. They are read here, before the next
    // `DeliveredKeys` call collects new events.
    const GameFreeRecord& first = GameCore::ExpectEvent<GameFreeEvent>(delivered[3]).Value;
    const GameFreeRecord& second = GameCore::ExpectEvent<GameFreeEvent>(delivered[4]).Value;
    EXPECT_EQ(GamePlatform::MessageSerializer::StructToBytes(first), GamePlatform::MessageSerializer::StructToBytes(second))
        << "115 is 114";

    SendBank(9, 32);
    SendBank(11, 32);
    // Just the two new keys are expected, so each call reports what arrived since the one before.
    EXPECT_EQ(DeliveredKeys(), (std::vector<int32_t>{9, 9}));
    SendBank(8, 32);
    // Sub id 8 answers a query: it posts no event even at the size of a bank result and writes one
    // error line instead.
    EXPECT_EQ(DeliveredKeys(), std::vector<int32_t>{});
    EXPECT_EQ(Errors(), 1u) << "the query's answer is one line";
}

TEST_F(BankerControllerTest, TheSceneFollowsTheStatusAndNamesItsSizeEveryTime)
{
    struct Scene
    {
        uint8_t status;
        size_t size;
        std::vector<int32_t> keys;
    };
    // The sizes grow with the nested records: 1161 for the prefix, 1265 with 104 bytes of bets,
    // then either 1311 with 46 more bytes for the deal or 1319 with 54 more for the end.
    const Scene scenes[] = {{0, 1161, {12}},  {1, 1161, {12}},  {20, 1161, {12}}, {24, 1161, {12}},
                            {21, 1265, {13}}, {22, 1311, {14}}, {23, 1319, {15}}};
    for (const Scene& scene : scenes)
    {
        SetStatus(scene.status);
        const size_t before = Errors();
        SendScene(scene.size);
        EXPECT_EQ(DeliveredKeys(), scene.keys) << int(scene.status);
        // A correct scene writes a line as well, so the error count is compared with the count
        // before it and not with zero.
        EXPECT_EQ(Errors() - before, 1u) << int(scene.status) << ": the size line of every scene";
    }
    // Statuses without a scene record are dropped before the size line is written, even though
    // 1161 would fit the shared prefix.
    for (const uint8_t status : {2, 10, 19, 25, 200})
    {
        SetStatus(status);
        const size_t before = Errors();
        SendScene(1161);
        EXPECT_EQ(bus->QueuedCount(), 0) << int(status);
        EXPECT_EQ(Errors() - before, 0u) << int(status);
    }
}

TEST_F(BankerControllerTest, BadInputPostsNothingAndLogsItsLines)
{
    struct Case
    {
        int32_t subId;
        size_t length;
        size_t errorLines;
    };
    // Each sized message comes one byte short and one byte long, so a check for a minimum length
    // alone would fail here. An empty payload counts as a wrong size.
    const Case cases[] = {{111, 857, 1}, {111, 859, 1}, {112, 80, 1},  {112, 82, 1},  {113, 643, 1}, {113, 645, 1},
                          {114, 739, 1}, {114, 741, 1}, {115, 739, 1}, {115, 741, 1}, {120, 1, 1},   {120, 3, 1},
                          {121, 17, 1},  {121, 19, 1},  {130, 134, 1}, {130, 136, 1}, {131, 742, 1}, {131, 744, 1},
                          {133, 3, 1},   {133, 5, 1},   {136, 11, 1},  {136, 13, 1},  {111, 0, 1},
                          // ignored sub ids: nothing at all
                          {110, 858, 0}, {116, 4, 0},   {117, 0, 0},   {118, 9, 0},   {119, 1, 0},   {122, 2, 0},
                          {132, 0, 0},   {135, 5, 0},   {137, 12, 0},  {0, 0, 0},     {-5, 3, 0}};
    for (const Case& c : cases)
    {
        const size_t before = Errors();
        GameController::OnMessage(std::vector<uint8_t>(c.length, 0x02), c.subId);
        EXPECT_EQ(Errors() - before, c.errorLines) << c.subId << " of " << c.length;
        EXPECT_EQ(bus->QueuedCount(), 0) << c.subId << " of " << c.length;
    }
    // The bank's answers take the same exact check at 32 bytes, though they come in by the other
    // entry point.
    for (const auto& [subId, length] : {std::pair{9, 31}, std::pair{9, 33}, std::pair{11, 31}, std::pair{11, 33}})
    {
        const size_t before = Errors();
        SendBank(subId, size_t(length));
        EXPECT_EQ(Errors() - before, 1u) << "bank " << subId << " of " << length;
        EXPECT_EQ(bus->QueuedCount(), 0);
    }
    SendBank(12, 32);
    EXPECT_EQ(bus->QueuedCount(), 0);

    // The last case has the right size for status 21 but arrives under 23, so the size must be
    // checked against the current status.
    const std::pair<uint8_t, size_t> scenes[] = {{0, 1160}, {20, 1162}, {24, 1160}, {21, 1264}, {21, 1266},
                                                 {22, 1310}, {22, 1312}, {23, 1318}, {23, 1320}, {23, 1265}};
    for (const auto& [status, length] : scenes)
    {
        SetStatus(status);
        const size_t before = Errors();
        SendScene(length);
        EXPECT_EQ(Errors() - before, 2u) << int(status) << " of " << length << ": the size line and the mismatch";
        EXPECT_EQ(bus->QueuedCount(), 0);
    }
}

// Values reach the events unchecked and as copies: an area outside the table passes through, and
// the sender's buffer may be reused.
TEST_F(BankerControllerTest, RecordsAreCarriedAsTheServerSentThem)
{
    PlaceBetRecord bet{};
    bet.chair = 2;
    bet.area = 9; // no area of the table: the views check
    bet.areaSums[4] = 321;
    std::vector<uint8_t> bytes = GamePlatform::MessageSerializer::StructToBytes(bet);
    GameController::OnMessage(bytes, 130);
    // Overwrites the buffer before delivery. An event that pointed into it would show 0xEE bytes
    // below instead of 9 and 321.
    std::fill(bytes.begin(), bytes.end(), 0xEE);
    GameController::OnMessage(GamePlatform::MessageSerializer::StructToBytes(DealStartRecord{7}), 133);
    ASSERT_EQ(DeliveredKeys(), (std::vector<int32_t>{6, 11}));
    const PlaceBetRecord& carried = GameCore::ExpectEvent<PlaceBetEvent>(delivered[0]).Value;
    // Fields of a packed record may be misaligned and cannot be bound to the references that
    // `EXPECT_EQ` takes, so they are copied to locals first.
    const int32_t area = carried.area;
    const int64_t ownSum = carried.areaSums[4];
    EXPECT_EQ(area, 9);
    EXPECT_EQ(ownSum, 321);
    const int32_t dealt = GameCore::ExpectEvent<DealStartEvent>(delivered[1]).Value.value;
    // 7 modulo 5 is hand 2, but that step is left to the readers of the event.
    EXPECT_EQ(dealt, 7) << "the raw value; the hand is its modulo";
    EXPECT_EQ(delivered[0]->Describe(), "PlaceBet");
}

TEST_F(BankerControllerTest, AfterExitTheInstanceIsAFreshUnattachedController)
{
    game->Exit();
    const sr::Ref<GameController> second = GameController::get_Instance();
    // `game` still holds the old controller, so the new one cannot have been given the same
    // address by chance.
    EXPECT_NE(second.Get(), game.Get());
    const size_t before = Errors();
    second->SendBankQuery(1);
    EXPECT_EQ(Errors() - before, 1u) << "not attached: one line, nothing sent";
    // Moves the fixture to the current instance and lets go of the one that has exited.
    game = second;
}
} // namespace
} // namespace BankerAreas
