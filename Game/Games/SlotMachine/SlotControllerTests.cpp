// The slot records against the scripted server's catalogue, the shared state's initial values
// and its release, and the controller's scene gate and switch on their own.
#include <gtest/gtest.h>

#include <set>

#include "Game/Games/SlotMachine/GameController.h"
#include "Game/Games/SlotMachine/SlotData.h"
#include "Game/Games/SlotMachine/SlotEvents.h"
#include "Game/Games/Testing/GameTableFixture.h"

namespace SlotMachine
{
namespace
{
using GamePlatform::MessageSerializer::StructToBytes;

// The records travel as raw bytes, so their sizes in memory must equal the catalogue's. A field or
// padding that changes a size fails here under the record's name.
TEST(SlotRecordsTest, EveryRecordHasTheCataloguesSize)
{
    const std::map<std::string, size_t> sizes = GameTables::Testing::CatalogueRecordSizes(KOLVI_SLOT_RECORDS);
    const std::pair<const char*, size_t> records[] = {
        {"SlotSceneRecord", sizeof(SlotSceneRecord)}, {"NoticeRecord", sizeof(NoticeRecord)},
        {"CreditRecord", sizeof(CreditRecord)}, {"BetRecord", sizeof(BetRecord)},
        {"SpinResultRecord", sizeof(SpinResultRecord)}, {"BonusRoundRecord", sizeof(BonusRoundRecord)},
        {"DiceHistoryRecord", sizeof(DiceHistoryRecord)}, {"CollectRecord", sizeof(CollectRecord)},
        {"DiceResultRecord", sizeof(DiceResultRecord)}, {"PlayerEntryRecord", sizeof(PlayerEntryRecord)},
        {"PlayerEntryUpdateRecord", sizeof(PlayerEntryUpdateRecord)}, {"AdminRecord", sizeof(AdminRecord)},
        {"AdminRecordListRecord", sizeof(AdminRecordListRecord)}, {"CreditRequestRecord", sizeof(CreditRequestRecord)},
        {"ByteRequestRecord", sizeof(ByteRequestRecord)}, {"CollectRequestRecord", sizeof(CollectRequestRecord)},
        {"DiceGuessRecord", sizeof(DiceGuessRecord)}, {"AdminNumberRecord", sizeof(AdminNumberRecord)}};
    for (const auto& [name, size] : records)
    {
        // Stops at a missing name, because at() would throw on it in the next line.
        ASSERT_TRUE(sizes.contains(name)) << name;
        EXPECT_EQ(sizes.at(name), size) << name;
    }
}

// Changes a plain field, the phase and the line table, then resets, to show that the new object
// takes none of it over.
TEST(SlotDataTest, StartsWithTheMachinesValuesAndResetsToAFreshObject)
{
    SlotData::ResetRound();
    SlotData* first = &SlotData::get_Instance();
    EXPECT_EQ(first->State, 1);
    EXPECT_EQ(first->LineCount, 9);
    EXPECT_EQ(first->Credits, 10000000);
    EXPECT_EQ(first->Win, -1);
    EXPECT_EQ(first->BonusState, -1);
    EXPECT_TRUE(first->SpareFlag);
    EXPECT_FALSE(first->AdminFlag || first->AutoSpin || first->ButtonsFresh);
    first->Credits = 0;
    first->State = 5;
    first->LineTable[0][0] = 99;

    // Releases the object that `first` points to, so from here on only `fresh` may be used.
    SlotData::ResetRound();
    const SlotData& fresh = SlotData::get_Instance();
    EXPECT_EQ(fresh.Credits, 10000000);
    EXPECT_EQ(fresh.State, 1);
    // Every line crosses one cell of each reel, and no two lines are the same.
    std::set<std::vector<int32_t>> lines;
    for (size_t line = 0; line < kLineCount; ++line)
    {
        std::vector<int32_t> cells;
        for (size_t reel = 0; reel < kReelCount; ++reel)
        {
            EXPECT_EQ(fresh.LineTable[line][reel] / 3, int32_t(reel)) << line;
            cells.push_back(fresh.LineTable[line][reel]);
        }
        lines.insert(cells);
    }
    // The set drops duplicates, so two equal lines would leave fewer than kLineCount entries.
    EXPECT_EQ(lines.size(), kLineCount);
    EXPECT_EQ(fresh.LineTable[0][0], 1);
    EXPECT_EQ(fresh.LineTable[8][4], 13);
    // The state is shared by the whole process, so it is reset again for the tests that follow.
    SlotData::ResetRound();
}

// Gives each test fresh shared state and a fresh controller. Both are singletons, so what one test
// left behind would reach the next.
class SlotControllerTest : public GameTables::Testing::GameBusTest<SlotEventId>
{
protected:
    SlotControllerTest() : GameBusTest(kSlotEventCount) { SlotData::ResetRound(); }
    ~SlotControllerTest() override
    {
        // Fetches the instance again instead of using `game`, so a test that already called Exit
        // has the replacement closed too.
        GameController::get_Instance()->Exit();
        SlotData::ResetRound();
    }

    // Status and scene go through the same entry and differ in the header's third value, 1 here
    // and 2 for the scene.
    void SetStatus(uint8_t status)
    {
        game->OnFrameMessage(GamePlatform::NetMessage(GamePlatform::MessageHeader{0, 180, 1, 0, 0}, std::vector<uint8_t>{status}));
    }
    void SendScene(std::span<const uint8_t> payload)
    {
        game->OnFrameMessage(GamePlatform::NetMessage(GamePlatform::MessageHeader{0, 180, 2, 0, 0}, payload));
    }

    sr::Ref<GameController> game = GameController::get_Instance();
};

// The same scene is sent under status 0 and then under 1: the first must neither post an event nor
// touch the shared state. A later scene of zeros must take the admin flag back.
TEST_F(SlotControllerTest, TheSceneCountsOnlyUnderStatusOne)
{
    const SlotSceneRecord scene{0, 0, 2, 0, 9, 77};
    SetStatus(0);
    SendScene(StructToBytes(scene));
    EXPECT_TRUE(DeliveredKeys().empty());
    EXPECT_FALSE(SlotData::get_Instance().AdminFlag);
    SetStatus(1);
    SendScene(StructToBytes(scene));
    ASSERT_EQ(DeliveredKeys(), std::vector<int32_t>{1});
    EXPECT_TRUE(SlotData::get_Instance().AdminFlag) << "any nonzero value counts";
    const SlotSceneRecord& carried = GameCore::ExpectEvent<SceneEvent>(delivered[0]).Value;
    // Copied into locals first, because the EXPECT macros bind references, which the fields of a
    // packed record do not allow.
    const int32_t lines = carried.lineCount;
    const int64_t value = carried.sceneValue;
    EXPECT_EQ(lines, 9);
    EXPECT_EQ(value, 77);
    SendScene(StructToBytes(SlotSceneRecord{}));
    // One key again and not two: DeliveredKeys gives only what arrived since it was last asked.
    ASSERT_EQ(DeliveredKeys(), std::vector<int32_t>{1});
    EXPECT_FALSE(SlotData::get_Instance().AdminFlag);
}

// Pairs each message number and size with the event key it must post, in the order sent: 51 gives
// 3, 60 gives 6 and so on to 92. Numbers without a meaning must post nothing and log no error.
TEST_F(SlotControllerTest, EachMessageOfItsSizePostsItsKey)
{
    // 92 is listed twice, with no payload and with 3 bytes, and posts key 13 both times; its size
    // is not fixed.
    const std::pair<int32_t, size_t> messages[] = {{51, 1},  {60, 17}, {61, 10}, {62, 68},  {63, 29},  {64, 40},
                                                   {65, 8},  {66, 12}, {90, 75}, {91, 340}, {92, 0},   {92, 3}};
    for (const auto& [subId, size] : messages)
        GameController::OnMessage(std::vector<uint8_t>(size, 1), subId);
    EXPECT_EQ(DeliveredKeys(), (std::vector<int32_t>{3, 6, 9, 2, 10, 5, 8, 7, 11, 12, 13, 13}));
    EXPECT_EQ(Errors(), 0u);
    // Tries the gaps 52 to 59 and 67 to 89. The payload of 17 bytes is one that 60 accepts, so it
    // is the number that makes these ignored.
    for (int32_t subId = 52; subId <= 89; ++subId)
        if (subId < 60 || subId > 66)
            GameController::OnMessage(std::vector<uint8_t>(17, 1), subId);
    EXPECT_TRUE(DeliveredKeys().empty());
    EXPECT_EQ(Errors(), 0u) << "ignored without a line";
}

TEST_F(SlotControllerTest, EventsCarryTheirRecordsWhole)
{
    SpinResultRecord spin{500, 20, {}};
    // Gives neighbouring cells different symbols within 0 to 8, so a shifted array would show:
    // cell 14 must hold 14 % 9 = 5.
    for (size_t i = 0; i < kCellCount; ++i)
        spin.cells[i] = int32_t(i % 9);
    GameController::OnMessage(StructToBytes(spin), 62);
    GameController::OnMessage(StructToBytes(BonusRoundRecord{1, 3, {4, 5, 6, 7}, 23, 900}), 63);
    GameController::OnMessage(StructToBytes(DiceResultRecord{3, 6, 40}), 66);
    ASSERT_EQ(DeliveredKeys(), (std::vector<int32_t>{2, 10, 7}));
    const SpinResultRecord& result = GameCore::ExpectEvent<SpinResultEvent>(delivered[0]).Value;
    const int32_t credits = result.credits, win = result.win, last = result.cells[14];
    EXPECT_EQ(std::vector<int32_t>({credits, win, last}), std::vector<int32_t>({500, 20, 5}));
    const BonusRoundRecord& bonus = GameCore::ExpectEvent<BonusRoundEvent>(delivered[1]).Value;
    // The record is 29 bytes, one byte and seven 4-byte numbers (1 + 7 * 4), so these numbers are
    // not aligned and are copied before they are compared. The single byte `more` can be compared
    // directly.
    const int32_t rounds = bonus.roundsLeft, center = bonus.centerSymbols[3], stop = bonus.stopIndex, bonusWin = bonus.win;
    EXPECT_EQ(bonus.more, 1);
    EXPECT_EQ(std::vector<int32_t>({rounds, center, stop, bonusWin}), std::vector<int32_t>({3, 7, 23, 900}));
    const DiceResultRecord& dice = GameCore::ExpectEvent<DiceResultEvent>(delivered[2]).Value;
    const int32_t die1 = dice.die1, die2 = dice.die2, diceWin = dice.win;
    EXPECT_EQ(std::vector<int32_t>({die1, die2, diceWin}), std::vector<int32_t>({3, 6, 40}));
}

TEST_F(SlotControllerTest, AfterExitTheInstanceIsFresh)
{
    // Holding this reference keeps the old controller alive, so the new one cannot get the same
    // address and the comparison below means something.
    const sr::Ref<GameController> first = GameController::get_Instance();
    first->Exit();
    EXPECT_NE(GameController::get_Instance().Get(), first.Get());
}
} // namespace
} // namespace SlotMachine
