// The wheel table without a room: its records against the catalogue and their offsets, the
// message switch into the stores, the stores' defaults and release, the bet book, the wheel's
// tables, the mid-round join into the running phase, and a table of bad server values.
#include <limits>
#include <map>

#include "Game/Games/AnimalWheel/Testing/WheelTestSupport.h"
#include "Game/Games/AnimalWheel/WheelUtil.h"
#include "Game/Games/Testing/RecordCatalogue.h"
#include "Game/Hall/Services/HallServices.h"

namespace AnimalWheel
{
namespace
{
using namespace AnimalWheel::Testing;

// Compares the records twice: by name with the catalogue, then with sizes written out here. A
// change made alike in a record and in the catalogue would pass the first comparison and fail the
// second.
TEST(AnimalWheelRecordsTest, EveryRecordHasTheCataloguesSize)
{
    const std::map<std::string, size_t> sizes = GameTables::Testing::CatalogueRecordSizes(KOLVI_ANIMAL_WHEEL_RECORDS);
    const std::map<std::string, size_t> records = {
        {"WheelNextRoundNotice", sizeof(WheelNextRoundNotice)}, {"WheelValuePair", sizeof(WheelValuePair)},
        {"WheelRoundResult", sizeof(WheelRoundResult)},         {"WheelRoundLayout", sizeof(WheelRoundLayout)},
        {"WheelGoldUpdate", sizeof(WheelGoldUpdate)},           {"WheelFeatureNotice", sizeof(WheelFeatureNotice)},
        {"WheelActionReply", sizeof(WheelActionReply)},         {"WheelAreaTotals", sizeof(WheelAreaTotals)},
        {"WheelNotice", sizeof(WheelNotice)},                   {"WheelStockList", sizeof(WheelStockList)},
        {"WheelStockInfo", sizeof(WheelStockInfo)},             {"WheelTableInfo", sizeof(WheelTableInfo)},
        {"WheelPlayScene", sizeof(WheelPlayScene)},             {"WheelPlaceBets", sizeof(WheelPlaceBets)},
        {"WheelExchangeRequest", sizeof(WheelExchangeRequest)}, {"ResultControlRecord", sizeof(ResultControlRecord)},
        {"WheelResultList", sizeof(WheelResultList)},           {"WheelStockSetting", sizeof(WheelStockSetting)},
        {"WheelTargetRecord", sizeof(WheelTargetRecord)},       {"WheelPanelRecord", sizeof(WheelPanelRecord)},
    };
    // A name absent from the catalogue throws in at() and fails the test, so a renamed record
    // cannot slip through unnoticed.
    for (const auto& [name, size] : records)
        EXPECT_EQ(sizes.at(name), size) << name;
    // In 1, 16, 120, 81, 16, 1, 2, 60, 5, 96, 136; scenes 194, 194, 378; out 64, 8, 15, 12, 12, 2, 2.
    const std::vector<size_t> wire = {sizeof(WheelNextRoundNotice), sizeof(WheelValuePair), sizeof(WheelRoundResult),
                                      sizeof(WheelRoundLayout), sizeof(WheelGoldUpdate), sizeof(WheelFeatureNotice),
                                      sizeof(WheelActionReply), sizeof(WheelAreaTotals), sizeof(WheelNotice),
                                      sizeof(WheelStockList), sizeof(WheelStockInfo), sizeof(WheelFreeScene),
                                      sizeof(WheelBetScene), sizeof(WheelPlayScene), sizeof(WheelPlaceBets),
                                      sizeof(WheelExchangeRequest), sizeof(ResultControlRecord), sizeof(WheelResultList),
                                      sizeof(WheelStockSetting), sizeof(WheelTargetRecord), sizeof(WheelPanelRecord)};
    // The sizes also have to fit each other: the play scene of 378 bytes is the 194 of the table,
    // the 120 of the round result and the 64 of the sixteen bets.
    EXPECT_EQ(wire, (std::vector<size_t>{1, 16, 120, 81, 16, 1, 2, 60, 5, 96, 136, 194, 194, 378, 64, 8, 15, 12, 12, 2, 2}));
}

TEST(AnimalWheelRecordsTest, FieldsDecodeFromTheirWireOffsets)
{
    // Built byte by byte, not from the struct, so that a field that has moved cannot agree with
    // itself. The eight amount bytes all differ, and 0x11 to 0x88 read with the lowest byte first
    // give 0x8877665544332211.
    std::vector<uint8_t> layout(81, 0);
    layout[48] = 7;
    for (size_t i = 0; i < 8; ++i)
        layout[49 + i] = uint8_t(0x11 * (i + 1));
    const auto decodedLayout = GamePlatform::MessageSerializer::BytesToStruct<WheelRoundLayout>(layout);
    ASSERT_TRUE(decodedLayout);
    EXPECT_EQ(decodedLayout->pointerSlot, 7);
    EXPECT_EQ(uint64_t(decodedLayout->value0), 0x8877665544332211ull);

    // The value starts at offset 1, directly behind the one-byte field; padding between them would
    // shift it and make the record longer than these five bytes.
    std::vector<uint8_t> notice = {1, 0x78, 0x56, 0x34, 0x12};
    EXPECT_EQ(int32_t(GamePlatform::MessageSerializer::BytesToStruct<WheelNotice>(notice)->value), 0x12345678);

    // The result begins at 194, behind the table, and the bets at 314, behind the result. The
    // sixteenth bet entry lies at 314 + 15 * 4 = 374 and fills the record's last four bytes.
    std::vector<uint8_t> scene(378, 0);
    scene[194 + 5] = 3;  // the result's kind
    scene[194 + 33] = 9; // its first pointer slot
    scene[314] = 50;     // the first bet
    scene[314 + 60] = 50; // the bets' total
    const auto play = GamePlatform::MessageSerializer::BytesToStruct<WheelPlayScene>(scene);
    ASSERT_TRUE(play);
    EXPECT_EQ(play->result.kind, 3);
    EXPECT_EQ(play->result.pointerSlots[0], 9);
    EXPECT_EQ(int32_t(play->bets[0]), 50); // packed fields are read by value
    EXPECT_EQ(int32_t(play->bets[15]), 50);
}

TEST(AnimalWheelUtilTest, TheWheelsTablesAndTheirFallbacks)
{
    GamePlatform::LogRecorder log;
    const WheelUtil& util = WheelUtil::Instance();
    // Two colour numberings meet here. Yellow is 2 as an argument, in the wheel's numbering, but 3
    // when it is read back from the result number.
    EXPECT_EQ(util.ResultOf(4, 2), 2) << "yellow rabbit";
    EXPECT_EQ(util.ColourOfResult(2), 3) << "the result numbering's yellow";
    EXPECT_EQ(util.ResultOf(1, 1), 9);
    // An animal of 0 or a colour of 4 gives -1 without an error line; the count of zero errors
    // further down covers these two calls as well.
    EXPECT_EQ(util.ResultOf(0, 1), -1);
    EXPECT_EQ(util.ResultOf(1, 4), -1);
    EXPECT_EQ(util.AnimalOfResult(11), 4);
    EXPECT_EQ(util.ExtraSpinSlot(1), 0);
    EXPECT_EQ(util.ExtraSpinSlot(11), 2);
    EXPECT_EQ(util.MapSlot(12), 0);
    EXPECT_EQ(util.MapSlot(18), 18);
    EXPECT_EQ(util.MapSlot(7), 19);
    EXPECT_EQ(util.MapSlot(23), 23);
    EXPECT_EQ(util.ColorOf(2), KolviEngine::Color::get_yellow()) << "the wheel's colour kinds: red, yellow, green";
    EXPECT_EQ(util.ColorOf(3), KolviEngine::Color::get_green());
    EXPECT_EQ(util.ColorOf(0), KolviEngine::Color::get_gray());
    // The dot product is 6 and the axis has a squared length of 4, so the axis is scaled by 1.5
    // and gives (3, 0, 0).
    const KolviEngine::Vector3 projected = WheelUtil::ProjectVector3({3, 4, 0}, {2, 0, 0});
    EXPECT_EQ(projected, KolviEngine::Vector3(3, 0, 0));
    EXPECT_EQ(log.CountAt(GamePlatform::LogLevel::Error), 0u) << "lookups inside their tables say nothing";
    // From here on the arguments lie just outside the tables. Each look-up returns a usable
    // fallback and writes one error, so five calls make the five lines counted at the end.
    EXPECT_EQ(util.ExtraSpinSlot(0), 1);
    EXPECT_EQ(util.ExtraSpinSlot(12), 1);
    EXPECT_EQ(util.MapSlot(24), 0);
    EXPECT_EQ(util.ColourOfResult(12), 0);
    EXPECT_EQ(util.ColorOf(4), KolviEngine::Color::get_white());
    EXPECT_EQ(log.CountAt(GamePlatform::LogLevel::Error), 5u) << "one line for each lookup outside its table";
}

// Adds nothing to its base; it gives the store tests a suite name of their own.
class AnimalWheelStoreTest : public WheelTest
{
};

TEST_F(AnimalWheelStoreTest, TheStoresHaveTheirDefaultsAgainAfterRelease)
{
    WheelGameData& data = WheelGameData::Instance();
    data.betSeconds = 3;
    data.showTime = 1.0f;
    data.exchangeMax = 7;
    data.EnqueueResult(RoundResult(1, 1));
    BetBook::Instance().shownGold = 5;
    WheelGameData::Release();
    BetBook::Release();

    // Fetched anew, because the reference above belongs to the store that was released and must
    // not be used any more.
    const WheelGameData& fresh = WheelGameData::Instance();
    EXPECT_EQ(fresh.betSeconds, 20);
    EXPECT_EQ(fresh.spinTime, 10.0f);
    EXPECT_EQ(fresh.focusTime, 2.0f);
    EXPECT_EQ(fresh.leapTime, 2.0f);
    EXPECT_EQ(fresh.showTime, 5.0f);
    EXPECT_EQ(fresh.introTime, 5.0f);
    EXPECT_EQ(fresh.settleTime, 5.0f);
    EXPECT_EQ(fresh.extraPauseTime, 5.0f);
    EXPECT_EQ(fresh.exchangeRate, 10);
    EXPECT_EQ(fresh.exchangeMax, 1000000);
    EXPECT_EQ(fresh.areaLimit, 1000);
    EXPECT_FALSE(fresh.HasResult());
    EXPECT_EQ(BetBook::Instance().shownGold, 0);
}

TEST_F(AnimalWheelStoreTest, UnitsForGoldFollowTheRate)
{
    WheelGameData& data = WheelGameData::Instance();
    // At rate 10 the 95 gold make 9 units and the remainder is dropped. Rate 0 gives 0 instead of
    // a division by zero, and -1 is divided like any other rate, giving -95.
    const std::vector<std::pair<int32_t, int64_t>> cases = {{10, 9}, {0, 0}, {-1, -95}};
    for (const auto& [rate, units] : cases)
    {
        data.exchangeRate = rate;
        EXPECT_EQ(data.UnitsFor(95), units) << "rate " << rate;
    }
    data.exchangeRate = 10;
    // The way back does not restore the remainder: 95 gold became 9 units, and those are worth 90.
    EXPECT_EQ(data.GoldFor(9), 90);
}

TEST_F(AnimalWheelStoreTest, ServerAmountsBeyondTheRangeStopAtItsLimitsWithOneLineEach)
{
    WheelGameData& data = WheelGameData::Instance();
    data.exchangeRate = -1;
    // The smallest 64-bit number has no positive counterpart, so dividing it by -1 would overflow;
    // the result stops at the largest number instead.
    EXPECT_EQ(data.UnitsFor(std::numeric_limits<int64_t>::min()), std::numeric_limits<int64_t>::max());
    data.exchangeRate = 10;
    // A fifth of the largest number times 10 is about twice the range, so this product has to stop
    // at the limit too.
    EXPECT_EQ(data.GoldFor(std::numeric_limits<int64_t>::max() / 5), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(log.CountContaining("leaves the amounts' range"), 2u);

    WheelStockInfo stock{};
    // Each entry fits on its own, but fifteen eighths of the largest number do not, so it is the
    // running total that has to be limited.
    for (int64_t& value : stock.stock)
        value = std::numeric_limits<int64_t>::max() / 8;
    Receive(GameController::kStockInfoSubId, stock);
    RunFrame();
    EXPECT_EQ(log.CountContaining("Stock total " + std::to_string(std::numeric_limits<int64_t>::max())), 1u);
    EXPECT_EQ(log.CountContaining("Wheel stock total leaves the amounts' range"), 1u);

    BetBook& book = BetBook::Instance();
    // One below the limit, so the refund of 100 cannot fit. The amount paid back is the last
    // entry, which holds the total; the fifteen areas are not added up.
    book.SetShownGold(std::numeric_limits<int64_t>::max() - 1);
    book.SetBets(std::vector<int32_t>(kBetEntries, 100));
    book.CancelBets();
    EXPECT_EQ(book.GetShownGold(), std::numeric_limits<int64_t>::max());
    book.SetShownGold(0);
}

TEST_F(AnimalWheelStoreTest, QueuedRecordsAreCopiesTheirLaterChangesMiss)
{
    WheelRoundResult result = RoundResult(4, 2);
    // Three of the history's entries count. The checks below therefore expect entry 2 to be set
    // and entry 3 to be unset.
    result.historyCount = 3;
    result.history[0] = {1, 2, 3, 4};
    WheelRoundLayout layout{};
    layout.animalOrder[0] = 4;
    layout.shownGold = 900;
    Receive(GameController::kRoundResultSubId, result);
    Receive(GameController::kRoundLayoutSubId, layout);
    // Changed after both messages were received but before anything is taken from the queues: a
    // queue that kept a reference to the record would now show 6 and 1.
    result.kind = 6;
    layout.shownGold = 1;

    WheelGameData& data = WheelGameData::Instance();
    const std::shared_ptr<RoundResultInfo> taken = data.DequeueResult();
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->kind, 4);
    EXPECT_EQ(taken->historyCount, 3);
    ASSERT_TRUE(taken->history[0]);
    // The first of the four bytes is the lowest, so 1, 2, 3, 4 read as 0x04030201.
    EXPECT_EQ(taken->history[0]->Value(), 0x04030201);
    EXPECT_TRUE(taken->history[2]);
    EXPECT_FALSE(taken->history[3]) << "the entries past the count stay unset";
    EXPECT_FALSE(data.DequeueResult()) << "one object per message";
    EXPECT_FALSE(data.HasResult());
    const std::shared_ptr<WheelLayout> next = data.DequeueLayout();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->shownGold, 900);
    EXPECT_EQ(next->animalOrder[0], 4);
    EXPECT_FALSE(data.HasLayout());
}

TEST_F(AnimalWheelStoreTest, TheSwitchWritesTheStoresAndIgnoresTheClientsOwnRequests)
{
    WheelGameData& data = WheelGameData::Instance();
    BetBook& book = BetBook::Instance();
    // These two numbers belong to requests the client sends. Coming from the server they must
    // neither place a bet nor change the gold, and they are ignored without a log line.
    Receive(GameController::kPlaceBetsSubId, WheelPlaceBets{{5, 5, 5}});
    Receive(GameController::kExchangeSubId, WheelExchangeRequest{500});
    EXPECT_EQ(book.GetTotal(), 0);
    EXPECT_EQ(book.shownGold, 0);
    EXPECT_EQ(log.Lines().size(), 0u) << "56 and 60 from the server do nothing";

    // One message sets three things: the gold shown at the table, the gold in hand and the panel
    // flag of the round status.
    Receive(GameController::kGoldSubId, WheelGoldUpdate{300, 7000});
    EXPECT_EQ(book.shownGold, 300);
    EXPECT_EQ(book.gold, 7000);
    EXPECT_TRUE(WheelRoundStatus::Instance().panelFlag);
    Receive(GameController::kFeatureSubId, WheelFeatureNotice{1});
    EXPECT_TRUE(data.featureFlag);
    WheelAreaTotals totals{};
    totals.areaTotals[14] = 60;
    Receive(GameController::kAreaTotalsSubId, totals);
    EXPECT_EQ(data.areaTotals[14], 60);
    // The payload is 0 on purpose, so the flag cannot have been copied from it.
    Receive(GameController::kNextRoundSubId, WheelNextRoundNotice{0});
    EXPECT_TRUE(WheelRoundStatus::Instance().nextRound) << "only the arrival counts";

    WheelStockInfo stock{};
    // Every entry gets a different number, so a list shifted by one place would show: entry 11 has
    // to hold 12.
    for (size_t i = 0; i < 15; ++i)
        stock.stock[i] = int64_t(i + 1);
    stock.stockValue1 = 77;
    stock.stockValue2 = 8;
    Receive(GameController::kStockInfoSubId, stock);
    EXPECT_EQ(data.stock[11], 12);
    EXPECT_EQ(data.stockValue1, 77);
    EXPECT_EQ(data.stockValue2, 8);
    EXPECT_TRUE(views.CallsStartingWith("ResultControlPanel").empty()) << "the panel refreshes in a later frame";
    // The stores are written as soon as the message arrives, while the panel is called in this
    // frame, first with the values and then with the stock.
    RunFrame();
    EXPECT_EQ(views.CallsStartingWith("ResultControlPanel"),
              (std::vector<std::string>{"ResultControlPanel.ShowValues", "ResultControlPanel.ShowStock"}));
}

TEST_F(AnimalWheelStoreTest, RepliesAndNoticesShowTheirTipTheNextFrame)
{
    struct Case
    {
        int32_t subId;
        std::vector<uint8_t> payload;
        std::string tip;
    };
    // In a reply the first byte decides between done and failed, and the second is a reason used
    // only on failure; a reason without a text, such as 12, leaves the tip open after the colon.
    // In a notice the first byte picks the text and the other four have no influence on it.
    const std::vector<Case> cases = {
        {GameController::kActionReplySubId, {1, 3}, "Done"},
        {GameController::kActionReplySubId, {0, 12}, "Failed: "},
        {GameController::kActionReplySubId, {0, 1}, "Failed: not enough gold"},
        {GameController::kActionReplySubId, {0, 11}, "Failed: the limit is reached"},
        {GameController::kNoticeSubId, {1, 9, 9, 9, 9}, GameController::kNoticeTextA},
        {GameController::kNoticeSubId, {2, 0, 0, 0, 0}, GameController::kNoticeTextB},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.tip);
        // The panel's counter runs on across the cases, so each case measures the difference.
        const int32_t shown = GameHall::TipPanel::ShownCount();
        GameController::OnMessage(c.payload, c.subId);
        EXPECT_EQ(GameHall::TipPanel::ShownCount(), shown) << "not in the message's own frame";
        RunFrame();
        ASSERT_EQ(GameHall::TipPanel::ShownCount(), shown + 1);
        const GameHall::TipPanel::Tip& tip = GameHall::TipPanel::Current();
        EXPECT_EQ(tip.text, c.tip);
        EXPECT_EQ(tip.seconds, 3.0f);
        EXPECT_FALSE(tip.flag1);
        EXPECT_TRUE(tip.flag2);
        EXPECT_FALSE(tip.flag3);
    }
}

TEST_F(AnimalWheelStoreTest, PayloadsOfAnotherSizeAreDroppedWithOneLine)
{
    WheelGameData& data = WheelGameData::Instance();
    // The lengths miss the record by a single byte, above or below, except for 100 against the
    // stock list's 96. Longer payloads are refused as well, not cut to size.
    const std::vector<std::pair<int32_t, size_t>> cases = {
        {GameController::kStockInfoSubId, 135}, {GameController::kStockListSubId, 95},
        {GameController::kStockListSubId, 100}, {GameController::kRoundResultSubId, 121},
        {GameController::kRoundLayoutSubId, 80}, {GameController::kGoldSubId, 17},
    };
    for (const auto& [subId, length] : cases)
    {
        SCOPED_TRACE(std::to_string(subId) + " of " + std::to_string(length));
        log.Clear();
        // Filled with ones so that a payload accepted by mistake would leave a value other than
        // the zeros checked after the loop.
        GameController::OnMessage(std::vector<uint8_t>(length, 1), subId);
        EXPECT_EQ(log.CountAt(GamePlatform::LogLevel::Error), 1u);
    }
    EXPECT_EQ(data.stock[0], 0);
    EXPECT_FALSE(data.HasResult());
    EXPECT_FALSE(data.HasLayout());
    EXPECT_EQ(BetBook::Instance().gold, 0);
}

TEST_F(AnimalWheelStoreTest, TheBetBookPaysCancelsAndRepeats)
{
    BetBook& book = BetBook::Instance();
    book.shownGold = 100;
    // Paying exactly what is there is allowed and leaves 0. A payment that is refused leaves the
    // amount as it was.
    EXPECT_TRUE(book.TryPay(100));
    EXPECT_EQ(book.shownGold, 0);
    EXPECT_FALSE(book.TryPay(1));
    EXPECT_EQ(book.shownGold, 0);
    book.gold = 10;
    EXPECT_FALSE(book.TrySpendGold(11));
    EXPECT_TRUE(book.TrySpendGold(10));
    EXPECT_EQ(book.gold, 0);

    // Bets on one area add up, and the total follows them.
    book.AddBet(3, 50);
    book.AddBet(3, 50);
    EXPECT_EQ(book.GetBet(3), 100);
    EXPECT_EQ(book.GetTotal(), 100);
    log.Clear();
    // Index 15 is the total's own entry, not an area, so it is refused like -1. Were it accepted,
    // the total would no longer be the sum of the areas.
    book.AddBet(15, 10);
    book.AddBet(-1, 10);
    EXPECT_EQ(log.CountContaining("is no bet"), 2u);
    EXPECT_EQ(book.GetTotal(), 100);

    // The last entry has to carry the sum of the others, here 300, because the cancel pays back
    // that entry: 5 + 300 = 305.
    book.SetBets(std::array<int32_t, 16>{100, 200, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 300});
    book.shownGold = 5;
    book.CancelBets();
    EXPECT_EQ(book.shownGold, 305);
    EXPECT_EQ(*book.bets, BetArray{});

    // The last round cost 500. With 200 in hand the repeat does nothing at all; with 1000 it
    // places the bets and leaves 500.
    const std::vector<std::pair<int64_t, bool>> repeats = {{200, false}, {1000, true}};
    for (const auto& [shown, repeated] : repeats)
    {
        SCOPED_TRACE(shown);
        // A new array for each case, since the end of a round turns the current bets into the last
        // round's.
        book.bets = std::make_shared<BetArray>(BetArray{500, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 500});
        book.EndRound();
        book.shownGold = shown;
        book.RepeatLastBets();
        EXPECT_EQ(book.shownGold, repeated ? 500 : 200);
        EXPECT_EQ(book.GetTotal(), repeated ? 500 : 0);
        // Compares the pointers, not the contents: if both shared one array, later chips would
        // change the last round's bets too.
        EXPECT_NE(book.bets, book.lastBets) << "a repeat places a copy of the last round's bets";
    }
}

// Once the bets were repeated, chips added and then cancelled are no part of the last round: the
// next repeat places the last round's bets as they were.
TEST_F(AnimalWheelStoreTest, ChipsAfterARepeatLeaveTheLastRoundsBetsAsTheyWere)
{
    BetBook& book = BetBook::Instance();
    const BetArray lastRound{0, 300, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 300};
    book.bets = std::make_shared<BetArray>(lastRound);
    book.EndRound();
    book.shownGold = 10000;
    book.RepeatLastBets();
    // Paying and betting are separate steps: TryPay only takes the gold and AddBet only books the
    // chips, so a caller needs both.
    ASSERT_TRUE(book.TryPay(1000));
    book.AddBet(4, 1000);
    EXPECT_EQ(book.GetTotal(), 1300);
    EXPECT_EQ(*book.lastBets, lastRound);
    book.CancelBets();
    book.RepeatLastBets();
    EXPECT_EQ(*book.bets, lastRound);
    // In numbers: 10000 falls to 9700 with the repeat and to 8700 with the chip, returns to 10000
    // with the cancel and ends at 9700.
    EXPECT_EQ(book.shownGold, 10000 - 300 - 1000 + 1300 - 300) << "the cancel pays back 1,300, the repeat takes 300 again";
}

class AnimalWheelRestoreTest : public WheelTest
{
protected:
    // A round in play: the scene's seconds left, its kind, and the extra-spin fields.
    void JoinRound(int32_t secondsLeft, uint8_t kind, uint8_t extraSpinMark = 0, uint8_t extraSpinSeconds = 0)
    {
        WheelPlayScene scene{};
        // The seconds left sit in the table part of the scene; the restore compares them with the
        // lengths of the phases to find where the round stands.
        scene.table = BetScene(secondsLeft);
        scene.table.extraSpinMark = extraSpinMark;
        scene.table.extraSpinSeconds = extraSpinSeconds;
        scene.result = RoundResult(kind, 1);
        scene.result.extraSpinNumber = 3;
        SendScene(22, scene);
    }
};

TEST_F(AnimalWheelRestoreTest, AJoinEntersThePhaseTheServersClockSays)
{
    struct Case
    {
        int32_t secondsLeft;
        uint8_t kind;
        uint8_t extraSpinMark;
        WheelPhase* phase;
        float seconds;
    };
    // The phases are counted back from the round's end: 5 s of showing, 2 of leaping, 2 of focus,
    // 10 of spinning. With 6 s left the leap has 6 - 5 = 1 s to go, with 8 s the focus has 8 - 7 =
    // 1, and 19 s is the very start of the spin. A time on a border belongs to the later phase.
    // Undrawn extra spins ignore this count and use their own 7 s.
    const std::vector<Case> cases = {
        {5, 1, 0, &WinnerShowState::Instance(), 5.0f},
        {6, 1, 0, &WinnerLeapState::Instance(), 1.0f},
        {8, 1, 0, &WinFocusState::Instance(), 1.0f},
        {19, 1, 0, &SpinState::Instance(), 10.0f},
        {20, 1, 0, &RoundIntroState::Instance(), 5.0f},
        {6, 2, 0, &WinnerLeapState::Instance(), 1.0f}, // kind 2 walks leap and focus too, as written
        {30, 5, kExtraSpinsNotDrawn, &ExtraSpinState::Instance(), 7.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.phase->Name()) + " from " + std::to_string(c.secondsLeft) + " s, kind " + std::to_string(c.kind));
        WheelGameData& data = WheelGameData::Instance();
        // Left-overs from before the join. Their kind 6 occurs in no case, so a restore that took
        // the old result would be noticed when the kind is compared.
        data.EnqueueResult(RoundResult(6, 1));
        data.EnqueueLayout(WheelRoundLayout{});
        JoinRound(c.secondsLeft, c.kind, c.extraSpinMark, 7);
        EXPECT_FALSE(data.HasLayout()) << "both queues are cleared first";
        EXPECT_EQ(RestoreState::Instance().target, c.phase);
        EXPECT_EQ(RestoreState::Instance().remaining, c.seconds);
        EXPECT_EQ(Current(), &RestoreState::Instance());
        EXPECT_TRUE(WheelRoundStatus::Instance().sceneReceived);

        // The first frame takes the result and passes to the delay state, the second enters the
        // target phase. Both frames are needed in this order.
        RunFrame();
        EXPECT_EQ(Current(), &DelayState::Instance()) << "the restore hands over without an enter";
        EXPECT_FALSE(data.HasResult()) << "the restore took the scene's result";
        ASSERT_TRUE(flow.GetResult());
        EXPECT_EQ(flow.GetResult()->kind, c.kind);
        RunFrame();
        EXPECT_EQ(Current(), c.phase) << "entered on the frame after the restore";
    }
}

TEST_F(AnimalWheelRestoreTest, ABetSceneRestoresIntoBettingWithTheTimeLeft)
{
    SendScene(21, BetScene(12));
    // The same two-frame hand-over as for a round in play, after which betting runs for the
    // scene's 12 s and not for the default 20.
    RunFrames(2);
    EXPECT_EQ(Current(), &BetState::Instance());
    EXPECT_EQ(CurrentDuration(), 12.0f);
    EXPECT_TRUE(flow.bettingOpen);
    EXPECT_EQ(views.CallsStartingWith("ToggleTweenGroup.OpenAll").size(), 2u) << "the restore's and the betting's";
}

TEST_F(AnimalWheelRestoreTest, WithoutAResultTheRestoreWaitsAndSaysSoOncePerWait)
{
    // The target is set by hand and the queue left empty, a state in which the restore has nothing
    // to hand to the flow.
    WheelGameData::Instance().ClearQueues();
    RestoreState::Instance().target = &SpinState::Instance();
    flow.ChangeTo(&RestoreState::Instance());
    log.Clear();
    // The restore looks for a result in each of these five frames but may write its line only
    // once.
    RunFrames(5);
    EXPECT_EQ(Current(), &RestoreState::Instance());
    EXPECT_EQ(log.CountContaining("RestoreState: no round result"), 1u);
    // A result that arrives late is enough to end the wait in the next frame; no new scene message
    // is needed.
    WheelGameData::Instance().EnqueueResult(RoundResult(1, 1));
    RunFrame();
    EXPECT_EQ(Current(), &DelayState::Instance());
}

TEST_F(AnimalWheelRestoreTest, BadServerValuesWriteOneLineEachAndTheRoundGoesOn)
{
    struct Case
    {
        const char* name;
        std::function<void()> send;
        const char* line;
    };
    const std::vector<Case> cases = {
        {"spin count 40",
         [&] {
             // The count is limited when the message is received, so the phases never meet a
             // number above 11.
             WheelRoundResult result = RoundResult(1, 40);
             Receive(GameController::kRoundResultSubId, result);
         },
         "spins counts as 11"},
        {"restore index 12",
         [&] {
             // Mark 0 with 3 s left joins in the middle of the extra spins, where the number 12
             // has to be brought down to an index of at most 10.
             WheelPlayScene scene{};
             scene.table = BetScene(3);
             scene.table.extraSpinMark = 0;
             scene.table.extraSpinSeconds = 3;
             scene.result = RoundResult(5, 12);
             scene.result.extraSpinNumber = 12;
             SendScene(22, scene);
         },
         "restored spin index of 12 counts as 10"},
        {"history count 30",
         [&] {
             WheelTableInfo scene = BetScene(10);
             scene.historyCount = 30;
             SendScene(20, scene);
         },
         "a history of 30 entries is cut to 10"},
        {"status 7", [&] { SendScene(7, BetScene(10)); }, "unknown status 7"},
        {"scene before any status",
         [&] {
             // A fresh controller has not yet seen a status. The case comes last because it
             // replaces the one the others use.
             game->Exit();
             game = GameController::get_Instance();
             // Given to the controller directly, because SendScene takes a status along with the
             // scene and this case must have none.
             game->OnFrameMessage(GamePlatform::NetMessage(GameCore::GameBase::kGameMainId, GameCore::GameBase::kSceneSubId, 0, 0,
                                                           BetScene(10)));
         },
         "Scene message before any status message"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        log.Clear();
        c.send();
        EXPECT_EQ(log.CountContaining(c.line), 1u);
        // Lets the states work with the limited values for three frames, so a failure that only
        // shows later in the round is still tied to its case.
        RunFrames(3);
    }
    EXPECT_EQ(WheelRoundStatus::Instance().spinIndex >= 0, true);
    const std::shared_ptr<RoundResultInfo> counted = [] {
        // Emptied first, so that the result taken below is the one just received and not one left
        // by an earlier case.
        WheelGameData::Instance().ClearQueues();
        WheelRoundResult result = RoundResult(1, 40);
        Receive(GameController::kRoundResultSubId, result);
        return WheelGameData::Instance().DequeueResult();
    }();
    EXPECT_EQ(counted->spinCount, 11);
    // Still the value of the history case: 30 entries were announced and 10 kept.
    EXPECT_EQ(RestoreState::Instance().historyCount, 10);
}
} // namespace
} // namespace AnimalWheel
