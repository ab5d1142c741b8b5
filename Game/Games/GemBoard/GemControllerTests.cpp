// The gem records against the scripted server's catalogue, and the controller's switch on its
// own: every message's key and what its event carries, the match group's counts, the player
// list, the admin records, the messages read whatever their length.
#include <gtest/gtest.h>

#include "Game/Games/GemBoard/GameController.h"
#include "Game/Games/GemBoard/GemEvents.h"
#include "Game/Games/GemBoard/PlayerListData.h"
#include "Game/Games/Testing/GameTableFixture.h"

namespace GemBoard
{
namespace
{
using GamePlatform::MessageSerializer::StructToBytes;

// The records are sent and read as raw bytes, so a size that differs from the catalogue's would
// shift the fields behind it.
TEST(GemRecordsTest, EveryRecordHasTheCataloguesSize)
{
    const std::map<std::string, size_t> sizes = GameTables::Testing::CatalogueRecordSizes(KOLVI_GEM_RECORDS);
    // The names must match the catalogue's spelling, since they are the lookup keys. The list is
    // kept by hand: a record takes part in this check once it has a row here.
    const std::pair<const char*, size_t> records[] = {
        {"TableStateRecord", sizeof(TableStateRecord)}, {"BoardRecord", sizeof(BoardRecord)},
        {"MarkTableRecord", sizeof(MarkTableRecord)}, {"MatchGroupRecord", sizeof(MatchGroupRecord)},
        {"FlagRecord", sizeof(FlagRecord)}, {"FillRecord", sizeof(FillRecord)}, {"StageEndRecord", sizeof(StageEndRecord)},
        {"BetLimitsRecord", sizeof(BetLimitsRecord)}, {"FlagValueRecord", sizeof(FlagValueRecord)},
        {"BonusRecord", sizeof(BonusRecord)}, {"AdminValueRecord", sizeof(AdminValueRecord)},
        {"PlayerEntryRecord", sizeof(PlayerEntryRecord)}, {"PlayerEntryUpdateRecord", sizeof(PlayerEntryUpdateRecord)},
        {"AdminRecord", sizeof(AdminRecord)}, {"AdminRecordListRecord", sizeof(AdminRecordListRecord)},
        {"BonusPayoutRecord", sizeof(BonusPayoutRecord)}, {"PlayRequestRecord", sizeof(PlayRequestRecord)},
        {"AdminValueRequestRecord", sizeof(AdminValueRequestRecord)}, {"AdminSetupRecord", sizeof(AdminSetupRecord)},
        {"AdminNumberRecord", sizeof(AdminNumberRecord)}};
    for (const auto& [name, size] : records)
    {
        // Asserted before the lookup, because at() throws for a name that the map lacks and the
        // test would end without naming it.
        ASSERT_TRUE(sizes.contains(name)) << name;
        EXPECT_EQ(sizes.at(name), size) << name;
    }
}

// Feeds messages straight into the controller and reads back the events posted on the bus. The
// controller and the player list are singletons, so both are dropped around each test to keep one
// test's state out of the next.
class GemControllerTest : public GameTables::Testing::GameBusTest<GemEventId>
{
protected:
    GemControllerTest() : GameBusTest(kGemEventCount)
    {
        PlayerListData::ReleaseInstance();
        // Just these three events need a listener of their own; the other tests read the delivered
        // events afterwards, when their values are still there.
        for (const GemEventId key : {GemEventId::MatchGroup, GemEventId::ClearStart, GemEventId::AdminRecords})
            bus->AddPersistentListener(GameCore::EventKey(key).Get(), m_Capture.Get());
    }
    ~GemControllerTest() override
    {
        // Exit gives up the current controller, so the next test's get_Instance makes a new one.
        GameController::get_Instance()->Exit();
        PlayerListData::ReleaseInstance();
    }

    // Turns a record into its wire bytes and hands them to the switch under the given message
    // number; the event is only queued until DeliveredKeys is called.
    template<class Record>
    static void Receive(int32_t subId, const Record& record)
    {
        GameController::OnMessage(StructToBytes(record), subId);
    }

    void SetStatus(uint8_t status)
    {
        // Message 180 with 1 carries the status byte; with 2, as in the scene test, it carries the
        // table state.
        game->OnFrameMessage(GamePlatform::NetMessage(GamePlatform::MessageHeader{0, 180, 1, 0, 0}, std::vector<uint8_t>{status}));
    }

    // Initialized after the base class, so the bus fixture is already set up when the controller
    // is fetched.
    sr::Ref<GameController> game = GameController::get_Instance();
    // What the list events and the flag-and-text event hold while they are delivered (their
    // release after delivery drops it).
    std::vector<std::vector<int32_t>> groupCells;
    // One inner list for each delivered event, so a test can tell an event with no records from no
    // event at all.
    std::vector<std::vector<AdminRecord>> adminRecords;
    std::vector<std::string> clearTexts;

private:
    // Copies the contents during delivery. It captures this, and being declared after the lists it
    // fills, it is built after them and destroyed before them.
    sr::Ref<GameCore::EventCallback> m_Capture = GameCore::EventCallback::FromLambda([this](sr::Ref<GameCore::GameEvent> event) {
        if (auto* group = dynamic_cast<MatchGroupEvent*>(event.Get()))
            groupCells.push_back(group->cells);
        else if (auto* records = dynamic_cast<AdminRecordsEvent*>(event.Get()))
            adminRecords.push_back(records->records);
        else
            clearTexts.push_back(event->Describe());
    });
};

// Runs one message of each size through the switch and compares the event keys in order. The keys
// don't follow the message numbers: 57 gives key 8, between 51's 2 and 52's 3.
TEST_F(GemControllerTest, EachMessageOfItsSizePostsItsKey)
{
    // Bytes of 1 (53's of 0, so that its cell count is one).
    const std::pair<int32_t, size_t> messages[] = {{51, 325}, {57, 325}, {52, 49}, {53, 156}, {54, 1},  {55, 168},
                                                   {56, 37},  {58, 12},  {61, 5},  {62, 5},   {63, 1},  {64, 25},
                                                   {65, 8},   {97, 340}, {98, 0},  {98, 7},   {100, 16}};
    // Four bytes of 1 read as a count of 16843009, far over the 36 cells a match group can hold,
    // and 53 would be dropped. Zeros give a count of 0, which is kept.
    for (const auto& [subId, size] : messages)
        GameController::OnMessage(std::vector<uint8_t>(size, subId == 53 ? 0 : 1), subId);
    // 98 appears twice, as 15, 15: it posts its event both with no payload and with 7 bytes.
    EXPECT_EQ(DeliveredKeys(), (std::vector<int32_t>{2, 8, 3, 4, 5, 6, 7, 0, 9, 10, 11, 12, 13, 14, 15, 15, 16}));
    EXPECT_EQ(Errors(), 0u);

    // Numbers between and around the handled ones. 59 and 96 are left out because they are handled
    // without posting an event: they change the player list.
    const size_t ignored[] = {0, 50, 60, 66, 80, 95, 99, 101};
    for (const size_t subId : ignored)
        GameController::OnMessage(std::vector<uint8_t>(5, 1), int32_t(subId));
    EXPECT_TRUE(DeliveredKeys().empty());
    EXPECT_EQ(Errors(), 0u) << "ignored without a line";
}

TEST_F(GemControllerTest, TheSceneCarriesTheTableState)
{
    // The five values checked below all differ, so two swapped fields would show.
    const TableStateRecord scene{0, 0, 0, 3, 4, 8, 12, 16};
    // The status message posts nothing itself: the only key delivered after both messages is the
    // scene's 1.
    SetStatus(24); // any status
    game->OnFrameMessage(GamePlatform::NetMessage(GamePlatform::MessageHeader{0, 180, 2, 0, 0}, StructToBytes(scene)));
    ASSERT_EQ(DeliveredKeys(), std::vector<int32_t>{1});
    const TableState& state = GameCore::ExpectEvent<TableStateEvent>(delivered[0]).Value;
    EXPECT_EQ(std::vector<int64_t>({state.betCount, state.stake, state.flag3, state.counterValue, state.gold}),
              std::vector<int64_t>({4, 8, 3, 12, 16}));
}

// Checks how flat arrays become rows. Kinds and fill have rows of six, so element 15 of the fill
// is row 2, column 3 (2 * 6 + 3), and the last, 41, is row 6, column 5.
TEST_F(GemControllerTest, BoardsAndTablesFillTheirRowsInOrder)
{
    BoardRecord board{};
    board.stageType = 4;
    // Every element gets its own value, and kinds and fill use separate ranges, so a shifted,
    // transposed or mixed-up copy can't pass.
    for (size_t i = 0; i < kBoardCells; ++i)
        board.kinds[i] = int32_t(100 + i);
    for (size_t i = 0; i < kFillCells; ++i)
        board.fill[i] = int32_t(200 + i);
    board.counterValue = 7;
    // Too large for 32 bits, so a narrowed copy of the gold would fail.
    board.gold = 1234567890123;
    MarkTableRecord marks{};
    marks.cell = 35;
    // Rows of the mark table are 15 long, not six: element 16 is 1 * 15 + 1, so row 1, column 1.
    marks.marks[16] = 1;
    FillRecord fill{};
    // The last of the 42 elements, so the copy has to reach the end of the table.
    fill.fill[41] = 9;
    // Zero is the leading field, then come the stage type 5, the counter 6, the gold -7 and the
    // path. Negative gold must arrive unchanged.
    StageEndRecord end{0, 5, 6, -7, {1, 2, 3, 4, 5}};
    Receive(51, board);
    Receive(57, board);
    Receive(52, marks);
    Receive(55, fill);
    Receive(56, end);
    ASSERT_EQ(DeliveredKeys(), (std::vector<int32_t>{2, 8, 3, 6, 7}));
    // 51 and 57 carry the same record and give equal deals, but in two event types, so a listener
    // can tell the next stage from the current one.
    for (size_t index : {0u, 1u})
    {
        const BoardDeal& deal = index == 0 ? GameCore::ExpectEvent<BoardDealEvent>(delivered[0]).Value
                                           : GameCore::ExpectEvent<NextStageEvent>(delivered[1]).Value;
        EXPECT_EQ(deal.stageType, 4);
        EXPECT_EQ(deal.kinds[0][0], 100);
        EXPECT_EQ(deal.kinds[1][0], 106) << "row 1 starts at element 6";
        EXPECT_EQ(deal.kinds[5][5], 135);
        EXPECT_EQ(deal.fill[6][5], 241);
        EXPECT_EQ(deal.fill[2][3], 215);
        EXPECT_EQ(deal.counterValue, 7);
        EXPECT_EQ(deal.gold, 1234567890123);
    }
    const MarkTable& table = GameCore::ExpectEvent<MarkTableEvent>(delivered[2]).Value;
    EXPECT_EQ(table.cell, 35);
    EXPECT_EQ(table.marks[1][1], 1) << "element 16 is row 1, column 1";
    EXPECT_EQ(table.marks[0][1], 0);
    EXPECT_EQ(GameCore::ExpectEvent<RefillEvent>(delivered[3]).Value.fill[6][5], 9);
    const StageEnd& stage = GameCore::ExpectEvent<StageEndEvent>(delivered[4]).Value;
    EXPECT_EQ(std::vector<int64_t>({stage.stageType, stage.counterValue, stage.gold, stage.path[0], stage.path[4]}),
              std::vector<int64_t>({5, 6, -7, 1, 5}));
}

// The record always has 36 cells and its count says how many matter. Counts from 1 to 36 keep that
// many, zero or less keeps none but still posts, and more than 36 drops the message with one error
// line.
TEST_F(GemControllerTest, AMatchGroupKeepsItsFirstCountCells)
{
    MatchGroupRecord group{};
    group.kind = int32_t(GameCore::GemKind::Diamond);
    group.win = 50;
    // Each cell holds its own index, so the kept cells can be checked for order as well as number.
    for (size_t i = 0; i < kBoardCells; ++i)
        group.cells[i] = int32_t(i);
    const std::pair<int32_t, size_t> counts[] = {{0, 0}, {-1, 0}, {3, 3}, {36, 36}};
    for (const auto& [count, kept] : counts)
    {
        group.cellCount = count;
        Receive(53, group);
        // Cleared after Receive yet before DeliveredKeys, since delivery happens inside that call
        // and refills the list with this round's event alone.
        groupCells.clear();
        ASSERT_EQ(DeliveredKeys(), std::vector<int32_t>{4}) << count;
        const MatchGroupEvent& event = GameCore::ExpectEvent<MatchGroupEvent>(delivered[0]);
        EXPECT_EQ(event.kind, GameCore::GemKind::Diamond);
        EXPECT_EQ(event.win, 50);
        EXPECT_TRUE(event.cells.empty()) << "released after delivery";
        ASSERT_EQ(groupCells.size(), 1u);
        ASSERT_EQ(groupCells[0].size(), kept) << count;
        for (size_t i = 0; i < kept; ++i)
            EXPECT_EQ(groupCells[0][i], int32_t(i));
    }
    group.cellCount = 37;
    // Errors counts on from earlier lines, so only the difference belongs to this message.
    const size_t before = Errors();
    Receive(53, group);
    EXPECT_TRUE(DeliveredKeys().empty()) << "37 cells are dropped";
    EXPECT_EQ(Errors() - before, 1u);
}

// Three rules for a flag byte: 54 posts only when it is 1; 61 and 62 always post and read anything
// but 1 as false; 63 posts for both on and off.
TEST_F(GemControllerTest, FlagsCountOnlyWhenOne)
{
    Receive(54, FlagRecord{0});
    Receive(54, FlagRecord{2});
    EXPECT_TRUE(DeliveredKeys().empty()) << "54 without its flag posts nothing";
    Receive(54, FlagRecord{1});
    Receive(61, GameCore::FlagValueRecord{1, 4});
    // A flag of 2 shows that the test is for exactly 1, not for non-zero; the value 900 is carried
    // all the same.
    Receive(62, GameCore::FlagValueRecord{2, 900});
    Receive(63, FlagRecord{1});
    Receive(63, FlagRecord{0});
    ASSERT_EQ(DeliveredKeys(), (std::vector<int32_t>{5, 9, 10, 11, 11}));
    EXPECT_TRUE(GameCore::ExpectEvent<ClearStartEvent>(delivered[0]).Success);
    EXPECT_EQ(clearTexts, std::vector<std::string>{"ClearStart True \"\""}) << "true with an empty text";
    const FlagAndValue& count = GameCore::ExpectEvent<BetCountEvent>(delivered[1]).Value;
    EXPECT_TRUE(count.flag);
    EXPECT_EQ(count.value, 4);
    const FlagAndValue& stake = GameCore::ExpectEvent<BetStakeEvent>(delivered[2]).Value;
    EXPECT_FALSE(stake.flag);
    EXPECT_EQ(stake.value, 900);
    EXPECT_TRUE(GameCore::ExpectEvent<AutoPlayEvent>(delivered[3]).Value.on);
    EXPECT_FALSE(GameCore::ExpectEvent<AutoPlayEvent>(delivered[4]).Value.on);
}

TEST_F(GemControllerTest, BonusAndAdminValuesAreCarried)
{
    Receive(58, BetLimitsRecord{10, 500, 10});
    Receive(64, BonusRecord{1, {0, 1, 1, 0, 1}, 777});
    Receive(65, AdminValueRecord{-5});
    // The record holds the total before the amount, with a leading field of 99 that isn't
    // compared. The total is beyond 32 bits, so it must stay 64 bits wide.
    Receive(100, BonusPayoutRecord{99, 123456789012, 42});
    ASSERT_EQ(DeliveredKeys(), (std::vector<int32_t>{0, 12, 13, 16}));
    const BetLimitsRecord& limits = GameCore::ExpectEvent<BetLimitsEvent>(delivered[0]).Value;
    EXPECT_EQ(std::vector<int32_t>({limits.minStake, limits.maxStake, limits.stakeStep}), std::vector<int32_t>({10, 500, 10}));
    const BonusResult& bonus = GameCore::ExpectEvent<BonusResultEvent>(delivered[1]).Value;
    EXPECT_EQ(std::vector<int32_t>(std::begin(bonus.path), std::end(bonus.path)), std::vector<int32_t>({0, 1, 1, 0, 1}));
    EXPECT_EQ(bonus.prize, 777);
    EXPECT_EQ(GameCore::ExpectEvent<AdminValueEvent>(delivered[2]).Value.value, -5);
    const BonusPayout& payout = GameCore::ExpectEvent<BonusPayoutEvent>(delivered[3]).Value;
    EXPECT_EQ(payout.amount, 42);
    EXPECT_EQ(payout.total, 123456789012);
}

// The message has a fixed number of slots, and one with id 0 counts as empty. An event is posted
// even when all are empty, so that the list can be shown as empty.
TEST_F(GemControllerTest, AdminRecordsKeepTheFilledSlotsInOrder)
{
    AdminRecordListRecord list{};
    Receive(97, list);
    ASSERT_EQ(DeliveredKeys(), std::vector<int32_t>{14});
    ASSERT_EQ(adminRecords.size(), 1u);
    EXPECT_TRUE(adminRecords[0].empty()) << "all ids 0";
    list.records[3] = AdminRecord{1, 30, 300, 33};
    // A first field of 0 and a value of -1 don't make a slot empty; the id alone decides. Id 7
    // stays behind 33, as slot order counts and not id order.
    list.records[17] = AdminRecord{0, 170, -1, 7};
    Receive(97, list);
    ASSERT_EQ(DeliveredKeys(), std::vector<int32_t>{14});
    ASSERT_EQ(adminRecords.size(), 2u);
    const std::vector<AdminRecord>& records = adminRecords[1];
    ASSERT_EQ(records.size(), 2u);
    // Copied to locals because EXPECT_EQ takes its arguments by reference, which suits packed
    // fields badly: 20 slots in 340 bytes leave 17 bytes each, so they can't all be aligned.
    const int32_t firstId = records[0].id, secondId = records[1].id, secondNumber = records[1].number;
    const int64_t firstValue = records[0].value;
    EXPECT_EQ(firstId, 33);
    EXPECT_EQ(firstValue, 300);
    EXPECT_EQ(secondId, 7);
    EXPECT_EQ(secondNumber, 170);
}

// Builds a player message with its name as UTF-16 bytes. The record starts zeroed, so what follows
// a shorter name stays zero; the name must fit its field, as the copy doesn't check the length.
PlayerEntryUpdateRecord EntryUpdate(uint8_t reset, int32_t id, const std::u16string& name, int64_t amount)
{
    PlayerEntryUpdateRecord update{};
    update.reset = reset;
    update.entry.entryFlag = reset;
    update.entry.id = id;
    update.entry.amount = amount;
    const std::vector<int8_t> bytes = GamePlatform::MessageSerializer::StringToBytes(name);
    std::copy(bytes.begin(), bytes.end(), update.entry.name);
    return update;
}

TEST_F(GemControllerTest, ThePlayerListKeepsOneEntryPerIdAndTheAdminFlag)
{
    // The reference stays good through the test, because the list is released only in the
    // fixture's constructor and destructor.
    PlayerListData& list = PlayerListData::get_Instance();
    Receive(96, EntryUpdate(0, 1, u"甲", 10));
    // With the reset flag the list is emptied first and the entry added afterwards, so id 1 goes
    // and id 5 remains.
    Receive(96, EntryUpdate(1, 5, u"玩家", 100));
    ASSERT_EQ(list.Entries.size(), 1u) << "a reset leaves the new entry alone";
    // Id 5 is known, so its name and amount are replaced and its place is kept; id 6 is new and
    // goes to the end.
    Receive(96, EntryUpdate(0, 5, u"新名", 250));
    Receive(96, EntryUpdate(0, 6, u"other", 1));
    ASSERT_EQ(list.Entries.size(), 2u);
    EXPECT_EQ(list.Entries[0].id, 5);
    EXPECT_EQ(list.Entries[0].name, u"新名") << "updated in place";
    EXPECT_EQ(list.Entries[0].amount, 250);
    EXPECT_EQ(list.Entries[1].name, u"other");

    EXPECT_FALSE(list.AdminFlag);
    GameController::OnMessage({}, 59);
    EXPECT_TRUE(list.AdminFlag) << "59 needs no payload";
    GameController::OnMessage(std::vector<uint8_t>(9, 0), 59);
    EXPECT_TRUE(list.AdminFlag);
    EXPECT_TRUE(DeliveredKeys().empty()) << "neither posts an event";
    EXPECT_EQ(Errors(), 0u);
}

TEST_F(GemControllerTest, AfterExitTheInstanceIsFresh)
{
    // Holding the old controller keeps its memory in use, so a new one can't get the same address
    // and the pointer comparison means something.
    const sr::Ref<GameController> first = GameController::get_Instance();
    first->Exit();
    EXPECT_NE(GameController::get_Instance().Get(), first.Get());
}
} // namespace
} // namespace GemBoard
