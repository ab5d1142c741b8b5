// A baccarat round against the scripted game server through the real room client: the scene of
// the betting status, the betting start, the own bet (byte-exact), the bet placed, the cards, the
// winning areas and the round end, posted in order, with their fields in place; then
// the options and a banker request.
#include "Game/Games/Testing/GameTableFixture.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <tuple>

#include "Game/Games/Baccarat/BaccaratEvents.h"
#include "Game/Games/Baccarat/GameController.h"
#include "Game/Platform/TestSupport/DemoPace.h"

namespace Baccarat
{
namespace
{
using namespace GameTables::Testing;

constexpr int32_t kOwnChair = 3;

// Events are recorded from construction on, before a test seats the player, so the scene that
// answers the entry is captured too.
class BaccaratTableTest : public GameTableFixture
{
protected:
    BaccaratTableTest() { RecordGameEvents<BaccaratEvent>(kBaccaratEventCount); }
};

// The script and the client take turns. The peer waits at each ExpectRecord until the client has
// sent that record, and the client sends its requests from inside the event handler: the bet on
// the betting start, the options and the banker request on the round end. Leaving one of them out
// would stall the script at that step.
TEST_F(BaccaratTableTest, PlaysARoundAgainstTheScriptedServer)
{
    // The values differ from field to field so that a shifted layout shows up. The limit 800 sits
    // in the last place of its array, and 255 in the banker queue is the value that kNoChairEntry
    // is compared with below.
    const std::string scene = "{\"scene\":{\"record\":\"BaccaratScene20\",\"values\":" +
                              JsonObject({{"Header", JsonObject({{"BankerQueue", "[3,255]"}, {"BetSeconds", "21"}, {"BankerMinimum", "123456789"}})},
                                      {"Bets", JsonObject({{"AreaLimits", "[1,2,3,4,5,6,7,800]"}})}}) +
                              "}}";
    const std::string chair = std::to_string(kOwnChair);
    const std::string steps = Steps({
        "{\"status\":20}", scene,
        SendRecord(101, "BaccaratBetStart", JsonObject({{"BankerChair", "1"}, {"AreaLimits", "[9,9,9,9,9,9,9,9]"}})),
        ExpectRecord(92, "BaccaratBetRequest", JsonObject({{"Chair", chair}, {"ChipIndex", "6"}, {"Area", "7"}})),
        SendRecord(93, "BaccaratBetPlaced", JsonObject({{"Chair", chair}, {"Area", "1"}, {"Amount", "5"}, {"AreaTotalsA", "[0,11]"},
                                                    {"AreaTotalsB", "[0,12]"}, {"AreaTotalsC", "[0,13]"}, {"AreaLimits", "[0,14]"}})),
        SendRecord(102, "BaccaratRoundResult", JsonObject({{"Cards", "[1,2,0,40,41,52]"}})),
        SendRecord(104, "BaccaratWinAreas", JsonObject({{"Won", "[0,1,0,0,0,0,0,2]"}})),
        SendRecord(105, "BaccaratRoundEnd",
                   JsonObject({{"OwnResult", "1.25"}, {"Values", "[0,7,0,0,8,9]"}, {"History", JsonList({"{}", JsonObject({{"Outcome", "1"}})})}})),
        ExpectRecord(79, "BaccaratOptions", JsonObject({{"Mode", "1"}, {"Flags", "[1,0,0,1,0,0,1,0]"}})),
        ExpectRecord(90, "BaccaratBankerRequest", JsonObject({{"Join", "1"}})),
    });
    // The first and the last character, which enclose the step list, are cut off before the steps
    // go into the table script.
    PeerProcess peer(TableScript(steps.substr(1, steps.size() - 2), kOwnChair, KOLVI_BACCARAT_RECORDS));
    const sr::Ref<GameController> game = GameController::get_Instance();
    const BaccaratBetRequest bet{uint8_t(kOwnChair), 6, 7};
    // Holding references keeps the events alive after their dispatch, so their values can be
    // checked once the round is over.
    sr::Vector<sr::Ref<GameCore::GameEvent>> events;
    onEvent = [&](GameCore::GameEvent& event) {
        events.emplace_back(&event);
        if (sr::As<BaccaratBetStartEvent>(&event))
            game->SendBet(bet);
        else if (sr::As<BaccaratRoundEndEvent>(&event))
        {
            game->SendOptions(1, {1, 0, 0, 1, 0, 0, 1, 0});
            game->SendBankerRequest(1);
        }
    };
    ASSERT_TRUE(SeatAndEnter(peer, *game, 8, kOwnChair));
    // These are event keys, not the record numbers on the wire: scene 1, betting start 9, bet
    // placed 7, cards 10, winning areas 11, round end 12. Record 93 therefore arrives as key 7,
    // between keys 9 and 10.
    const std::vector<int32_t> expected{1, 9, 7, 10, 11, 12};
    // Waiting for at least this many and comparing exactly afterwards lets a surplus event fail
    // with the list of keys instead of going unnoticed.
    ASSERT_TRUE(RunFramesUntil([&] { return delivered.size() >= expected.size(); })) << ::testing::PrintToString(DeliveredKeys());
    EXPECT_EQ(DeliveredKeys(), expected);
    // The checks below index events up to 5, so a different count has to stop the test here.
    ASSERT_EQ(events.size(), expected.size());

    // Packed fields are read into values: a check takes its arguments by reference.
    const BaccaratScene20& table = GameCore::ExpectEvent<BaccaratScene20Event>(events[0]).Value;
    const int32_t betSeconds = table.Header.BetSeconds;
    const int64_t bankerMinimum = table.Header.BankerMinimum, lastLimit = table.Bets.AreaLimits[7];
    EXPECT_EQ(table.Header.BankerQueue[0], 3);
    EXPECT_EQ(table.Header.BankerQueue[1], kNoChairEntry);
    EXPECT_EQ(betSeconds, 21);
    EXPECT_EQ(bankerMinimum, 123456789);
    EXPECT_EQ(lastLimit, 800);
    const BaccaratBetPlaced& placed = GameCore::ExpectEvent<BaccaratBetPlacedEvent>(events[2]).Value;
    const int32_t area = placed.Area;
    const int64_t amount = placed.Amount, totalA = placed.AreaTotalsA[1], totalB = placed.AreaTotalsB[1],
                  totalC = placed.AreaTotalsC[1], limit = placed.AreaLimits[1];
    EXPECT_EQ(placed.Chair, kOwnChair);
    EXPECT_EQ(area, 1);
    EXPECT_EQ(amount, 5);
    // Each of the four arrays carries its own number at index 1, so two arrays read in swapped
    // order would not pass.
    EXPECT_EQ(std::vector<int64_t>({totalA, totalB, totalC, limit}), std::vector<int64_t>({11, 12, 13, 14}));
    const BaccaratRoundResult& cards = GameCore::ExpectEvent<BaccaratRoundResultEvent>(events[3]).Value;
    EXPECT_EQ(std::vector<int>(std::begin(cards.Cards), std::end(cards.Cards)), std::vector<int>({1, 2, 0, 40, 41, 52}));
    const BaccaratWinAreas& won = GameCore::ExpectEvent<BaccaratWinAreasEvent>(events[4]).Value;
    const int32_t wonOne = won.Won[1], wonSeven = won.Won[7];
    EXPECT_EQ(wonOne, 1);
    EXPECT_EQ(wonSeven, 2);
    const BaccaratRoundEnd& end = GameCore::ExpectEvent<BaccaratRoundEndEvent>(events[5]).Value;
    const float ownResult = end.OwnResult;
    const int64_t figure = end.Values[1], gold = end.Values[5];
    EXPECT_EQ(ownResult, 1.25f);
    EXPECT_EQ(figure, 7);
    EXPECT_EQ(gold, 9);
    // The first history entry was sent empty, so the 1 must turn up in the second: this checks the
    // size of an entry as well as its field.
    EXPECT_EQ(end.History[1].Outcome, 1);

    const std::vector<PeerProcess::Header>& headers = peer.Finish();
    EXPECT_TRUE(peer.Mismatches().empty()) << ::testing::PrintToString(peer.Mismatches());
    const BaccaratOptions options{1, {1, 0, 0, 1, 0, 0, 1, 0}};
    // The bet is nine bytes without padding: 03 is the chair in one byte, 06000000 the chip index
    // and 07000000 the area, each in four bytes with the lowest first.
    const std::vector<std::pair<int32_t, std::string>> sent{{92, "030600000007000000"}, {79, HexOfRecord(options)}, {90, "01"}};
    EXPECT_EQ(GameRequests(headers), sent);
    // The struct in memory must equal the bytes that were sent, which ties its packing to the wire
    // format.
    EXPECT_EQ(HexOfRecord(bet), sent[0].second);
    game->Exit();
}

// The demo's room server plays the table's round file on the test's clock: the betting scene, the
// guest's bet answered with the value of its chip and its options confirmed, two other players'
// bets, then the cards, the winning areas and the round's end of the first prepared round with
// its result in the history.
TEST_F(BaccaratTableTest, TheDemoPlaysItsRoundFileAndAnswersABetWithItsChipsValue)
{
    constexpr int32_t kDemoGuest = 10001;
    constexpr int32_t kBaccaratGameId = 101;
    PeerProcess peer(GamePlatform::PacedDemoScript());
    ASSERT_TRUE(SeatInRoom(peer.Port("room"), kBaccaratGameId, kDemoGuest, 8, kOwnChair));
    const sr::Ref<GameController> game = GameController::get_Instance();
    sr::Vector<sr::Ref<GameCore::GameEvent>> events;
    onEvent = [&](GameCore::GameEvent& event) {
        events.emplace_back(&event);
        if (sr::As<BaccaratBetStartEvent>(&event))
        {
            // Chip index 3 on area 2; the server's answer to it is the 500000 among the bets
            // checked below.
            game->SendBet(BaccaratBetRequest{uint8_t(kOwnChair), 3, 2});
            game->SendOptions(1, {0, 0, 0, 1, 0, 0, 0, 0});
        }
    };
    // Entered only after the handler is in place, so that the betting start cannot pass before
    // there is something to answer it.
    game->Enter();
    const sr::Ref<GameHall::RoomClient> room = GameHall::RoomClient::get_Instance();
    // Counts the demo's frames. Each pass of the wait loop sends the next number, beginning with
    // 1, so the round moves on with the loop and not with real time.
    int64_t frame = 0;
    ASSERT_TRUE(RunFramesUntil([&] {
        GamePlatform::SendDemoPace(*room, ++frame);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        const std::vector<int32_t> keys = DeliveredKeys();
        // The wait is for the round end itself, since bets and confirmations make the number of
        // events before it less fixed than in the scripted round.
        return std::count(keys.begin(), keys.end(), int32_t(BaccaratEvent::RoundEnd)) > 0;
    }, std::chrono::seconds(60))) << ::testing::PrintToString(DeliveredKeys());
    const std::vector<int32_t> keys = DeliveredKeys();
    ASSERT_GE(keys.size(), 2u);
    // Only the scene and the betting start are pinned by position. What follows is picked out by
    // event type, so the options confirmation may fall anywhere among the bets.
    EXPECT_EQ(std::vector<int32_t>(keys.begin(), keys.begin() + 2), (std::vector<int32_t>{1, 9}));
    std::vector<std::tuple<int, int, int64_t>> bets;
    for (const sr::Ref<GameCore::GameEvent>& event : events)
        if (const auto* placed = sr::As<BaccaratBetPlacedEvent>(event.Get()))
            bets.emplace_back(int(placed->Value.Chair), int(placed->Value.Area), int64_t(placed->Value.Amount));
    // Tuples of chair, area and amount in order of arrival: the own bet comes first, then those of
    // chairs 1 and 5.
    EXPECT_EQ(bets, (std::vector<std::tuple<int, int, int64_t>>{{kOwnChair, 2, 500000}, {1, 0, 10000}, {5, 1, 5000000}}));
    std::vector<int> confirmations;
    for (const sr::Ref<GameCore::GameEvent>& event : events)
        if (const auto* options = sr::As<BaccaratOptionsEvent>(event.Get()))
            confirmations.push_back(options->Value.Mode);
    EXPECT_EQ(confirmations, std::vector<int>{1});
    // The loop stops on the round end, so the cards, the winning areas and the round end are read
    // from the back of the list, whatever number of events came before.
    const auto* cards = sr::As<BaccaratRoundResultEvent>(events[events.size() - 3].Get());
    ASSERT_TRUE(cards);
    // The low hex digits add up to 7 + 1 = 8 in the first three places and 5 + 2 = 7 in the last
    // three, the same 8 and 7 that the history entry holds below.
    EXPECT_EQ(std::vector<int>(std::begin(cards->Value.Cards), std::end(cards->Value.Cards)), (std::vector<int>{0x07, 0x11, 0, 0x25, 0x32, 0}));
    const auto* won = sr::As<BaccaratWinAreasEvent>(events[events.size() - 2].Get());
    ASSERT_TRUE(won);
    EXPECT_EQ(int32_t(won->Value.Won[0]), 1) << "side 0's 8 beats side 1's 7";
    const BaccaratRoundEnd& end = GameCore::ExpectEvent<BaccaratRoundEndEvent>(events.back()).Value;
    const int64_t gold = end.Values[5];
    EXPECT_EQ(gold, 50000000);
    EXPECT_EQ(std::vector<int>({end.History[0].FirstValue, end.History[0].SecondValue, end.History[0].Outcome}),
              std::vector<int>({8, 7, 0}))
        << "the first round's result";
    // One round has been played, so the second history entry still carries the marker for no
    // entry.
    EXPECT_EQ(end.History[1].Outcome, kNoChairEntry);
    const std::vector<PeerProcess::Header>& headers = peer.Finish();
    EXPECT_TRUE(peer.Mismatches().empty()) << ::testing::PrintToString(peer.Mismatches());
    const std::vector<std::pair<int32_t, std::string>> requests = GameRequests(headers);
    // More requests may follow; only the first two are checked, in the order in which the handler
    // sent them.
    ASSERT_GE(requests.size(), 2u);
    EXPECT_EQ(requests.front(), std::make_pair(92, std::string("030300000002000000"))) << "chair 3, chip 3, area 2";
    EXPECT_EQ(requests[1].first, 79);
    game->Exit();
}
} // namespace
} // namespace Baccarat
