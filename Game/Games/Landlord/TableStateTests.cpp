// `CardLogic`'s table state and its relay of the game's events to the panels, in the running
// engine: listeners added once and removed, the scene restores' hands, the multiplier, the view
// seats, the other chairs' plays shown later than the own, and bad server values.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "Game/Core/Data/UserData.h"
#include "Game/Games/Landlord/CardLogic.h"
#include "Game/Games/Landlord/GameController.h"
#include "Game/Games/Landlord/LandlordEvents.h"
#include "Game/Games/Landlord/TableNotices.h"
#include "Game/Games/Landlord/Testing/LandlordSceneTest.h"

namespace Landlord
{
namespace
{
using Testing::g_Heard;

// 54 distinct cards: the four suits of 1 to 13, then both jokers.
std::vector<uint8_t> Deck()
{
    // Each byte is the suit in the high four bits and the face in the low four, so suit 3 with
    // face 13 is 3 << 4 | 13 = 0x3D. The four suits give 52 cards and the jokers make 54, in a
    // fixed order that lets tests name a hand by its range of indexes.
    std::vector<uint8_t> deck;
    for (uint8_t suit = 0; suit < 4; ++suit)
        for (uint8_t face = 1; face <= 13; ++face)
            deck.push_back(uint8_t(suit << 4 | face));
    deck.push_back(CardLogic::kSmallJoker);
    deck.push_back(CardLogic::kBigJoker);
    return deck;
}

std::vector<uint8_t> SortedHighToLow(std::vector<uint8_t> cards)
{
    // Sorting goes by the game's own key and not by the byte, so the expected hands show that a
    // hand is ordered by that key, not that the key itself ranks cards correctly.
    std::sort(cards.begin(), cards.end(), [](uint8_t a, uint8_t b) { return CardLogic::SortKey(a) > CardLogic::SortKey(b); });
    return cards;
}

class TableStateTest : public Testing::LandlordSceneTest
{
protected:
    // The base constructor has already put the private bus in place, and `logic` is bound before
    // this body runs.
    TableStateTest() { logic.AddListeners(); }
    ~TableStateTest() override
    {
        // This has to happen here, ahead of the base destructor, which stores a new `CardLogic`
        // and takes the bus away while `logic` still refers to the old one.
        logic.RemoveListeners();
    }
    std::vector<uint8_t> Hand(size_t chair) const
    {
        // Only the first `CardCounts[chair]` entries are the hand; the array is longer than the
        // cards it holds.
        return {logic.Hands[chair].begin(), logic.Hands[chair].begin() + logic.CardCounts[chair]};
    }

    CardLogic& logic = CardLogic::get_Instance();
};

TEST_F(TableStateTest, AfterRemovalNoEventArrivesAndAddingTwiceRegistersOnce)
{
    NewProbe("Seat", "Seat", {std::string(Notice::Msg76Relay)});
    // The fixture's constructor made the first addition, so this is the second. If it registered
    // again, the one event would be heard twice.
    logic.AddListeners();
    Deliver(sr::New<LeadEvent>(LandlordMsg76{1}));
    EXPECT_EQ(g_Heard, (std::vector<std::string>{"Seat:Msg76Relay"})) << "one listener after two additions";

    logic.RemoveListeners();
    EXPECT_FALSE(logic.HasListeners());
    g_Heard.clear();
    Deliver(sr::New<LeadEvent>(LandlordMsg76{1}));
    EXPECT_TRUE(g_Heard.empty());
    // Adding after a removal must register afresh, and again just once.
    logic.AddListeners();
    Deliver(sr::New<LeadEvent>(LandlordMsg76{1}));
    EXPECT_EQ(g_Heard.size(), 1u);
}

TEST_F(TableStateTest, ARestoreFillsEachHandFromItsCountsSortedHighToLow)
{
    const std::vector<uint8_t> deck = Deck();
    LandlordScene22 scene{};
    // The record keeps the hands as one run with no gaps: chair 0 has bytes 0 to 16, chair 1 has
    // 17 to 33 and chair 2 has 34 to 53. Where a hand begins follows only from the counts before
    // it.
    std::copy(deck.begin(), deck.end(), scene.Hands);
    const uint8_t counts[] = {17, 17, 20};
    std::copy(std::begin(counts), std::end(counts), scene.ChairBytes[5]);
    GamePlatform::LogRecorder log;
    Deliver(sr::New<PlayingSceneEvent>(scene));
    EXPECT_EQ(log.CountAt(GamePlatform::LogLevel::Error), 0u);

    size_t from = 0;
    for (size_t chair = 0; chair < 3; ++chair)
    {
        EXPECT_EQ(logic.CardCounts[chair], counts[chair]);
        EXPECT_EQ(Hand(chair), SortedHighToLow({deck.begin() + from, deck.begin() + from + counts[chair]})) << chair;
        from += counts[chair];
    }

    // The calling scene reads its hands the same way.
    LandlordScene20 call{};
    // The reversed deck gives every chair other cards than the first restore did, so hands left
    // over from it could not pass. Chair 2 now gets deck entries 19 down to 0.
    std::copy(deck.rbegin(), deck.rend(), call.Hands);
    std::copy(std::begin(counts), std::end(counts), call.ChairBytesC);
    Deliver(sr::New<CallingSceneEvent>(call));
    EXPECT_EQ(Hand(2), SortedHighToLow({deck.rbegin() + 34, deck.rbegin() + 54}));
}

TEST_F(TableStateTest, TheTotalMultiplierMultipliesEveryTermAndDividesLast)
{
    struct Case
    {
        MultiplierInfo terms;
        int32_t total;
    };
    // The third row shows why the division comes last: 24 * 150 / 100 is 36, while 150 / 100 taken
    // first would be cut to 1 and leave 24. In the last row 1 * 50 / 100 is cut to 0, so a total
    // can be zero.
    const Case cases[] = {
        {{1, 3, 2, 1, 100, {0, 0, 0}, {1, 0, 0}, {0, 0, 0}}, 24},
        {{1, 1, 0, 1, 100, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, 1},
        {{2, 1, 0, 1, 150, {0, 0, 0}, {1, 1, 0}, {0, 3, 2}}, 36},
        {{1, 1, 0, 1, 50, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, 0},
    };
    for (const Case& c : cases)
    {
        logic.Multiplier = c.terms;
        EXPECT_EQ(logic.TotalMultiplier(), c.total);
    }
    logic.ResetMultiplier(3);
    EXPECT_EQ(logic.TotalMultiplier(), 3);
    // With the 3 kept from the reset, 3 * 2^30 is past the range of int32_t. The test therefore
    // names no total and asks only that an exponent of 1000 gives the same result as 30.
    logic.Multiplier.Exponent = 30;
    const int32_t widest = logic.TotalMultiplier();
    logic.Multiplier.Exponent = 1000; // bounded, not an undefined shift
    EXPECT_EQ(logic.TotalMultiplier(), widest);
}

TEST_F(TableStateTest, TheOwnChairSitsAtViewSeatTwo)
{
    // Seats follow the chair order, wrapping after 2. For own chair 2, chair 0 is at view seat 0
    // and chair 1 at view seat 1.
    for (int32_t own = 0; own < 3; ++own)
    {
        EXPECT_EQ(CardLogic::ViewSeat(own, own), 2);
        EXPECT_EQ(CardLogic::ViewSeat((own + 1) % 3, own), 0);
        EXPECT_EQ(CardLogic::ViewSeat((own + 2) % 3, own), 1);
    }
    // The one-argument form takes the own chair from the signed-in user, so he must be seated
    // first.
    SeatOwn(1);
    EXPECT_EQ(logic.ViewSeat(1), 2);
    EXPECT_EQ(logic.ViewSeat(2), 0);
    EXPECT_EQ(logic.ViewSeat(0), 1);
}

TEST_F(TableStateTest, AnOwnPlayShowsAtOnceAnotherChairsAfterTheDelay)
{
    SeatOwn(1);
    NewProbe("Cards", "Cards", {std::string(Notice::PlayStarted), std::string(Notice::ShowPlayedCards)});
    PlayInfo play{};
    play.Chair = 1;
    play.Count = 1;
    play.Cards[0] = 0x05;
    Deliver(sr::New<PlayedEvent>(play));
    // Both names arrive within the one dispatch, before any frame has run.
    EXPECT_EQ(g_Heard, (std::vector<std::string>{"Cards:PlayStarted", "Cards:ShowPlayedCards"}));

    g_Heard.clear();
    play.Chair = 2;
    Deliver(sr::New<PlayedEvent>(play));
    EXPECT_EQ(g_Heard, (std::vector<std::string>{"Cards:PlayStarted"}));
    // The checks stand on both sides of `kOtherPlayDelay` (0.4 s), at 0.2 s and 0.45 s, so neither
    // depends on how the summed frame times round.
    RunFrames(20, 0.01); // 0.2 s
    EXPECT_EQ(g_Heard.size(), 1u);
    RunFrames(25, 0.01); // 0.45 s
    EXPECT_EQ(g_Heard, (std::vector<std::string>{"Cards:PlayStarted", "Cards:ShowPlayedCards"}));
}

TEST_F(TableStateTest, APlayedHandTooLongOrWithABytesThatIsNoCardWritesOneLineAndPostsNothing)
{
    SeatOwn(1);
    NewProbe("Cards", "Cards", {std::string(Notice::PlayStarted), std::string(Notice::ShowPlayedCards)});
    struct Case
    {
        uint8_t count;
        std::vector<uint8_t> cards;
        bool relayed;
    };
    // The rows sit at the edges of the rule: 20 cards pass and 25 do not, 0x3D is the last suited
    // card, 0x1E has face 14, and 0x4E and 0x4F are the jokers while 0x40 is not. One bad byte
    // drops the whole hand, even beside the good 0x05. An empty play is relayed.
    const Case cases[] = {
        {25, std::vector<uint8_t>(25, 0x05), false}, {1, {0x00}, false}, {1, {0x1E}, false}, {1, {0x50}, false},
        {2, {0x05, 0x40}, false},                    {1, {0x4E}, true},  {1, {0x4F}, true},  {1, {0x3D}, true},
        {20, std::vector<uint8_t>(20, 0x31), true},  {0, {}, true},
    };
    for (const Case& c : cases)
    {
        g_Heard.clear();
        GamePlatform::LogRecorder log;
        PlayInfo play{};
        play.Chair = 1;
        play.Count = c.count;
        // The copy has no bound of its own, so `play.Cards` must have room for the longest row, 25
        // bytes.
        std::copy(c.cards.begin(), c.cards.end(), play.Cards);
        Deliver(sr::New<PlayedEvent>(play));
        EXPECT_EQ(!g_Heard.empty(), c.relayed) << int32_t(c.count) << " " << int32_t(c.cards.empty() ? 0 : c.cards.back());
        EXPECT_EQ(log.CountAt(GamePlatform::LogLevel::Error), c.relayed ? 0u : 1u);
    }
}

TEST_F(TableStateTest, BadServerValuesWriteOneLineAndPostNothingPastTheBound)
{
    NewProbe("All", "All", {std::string(Notice::PlayStarted), std::string(Notice::PlaySceneDone), std::string(Notice::Msg76Relay)});
    {
        GamePlatform::LogRecorder log;
        PlayInfo play{};
        play.Chair = 4;
        Deliver(sr::New<PlayedEvent>(play));
        EXPECT_EQ(log.CountAt(GamePlatform::LogLevel::Error), 1u);
        EXPECT_TRUE(g_Heard.empty());
    }
    {
        GamePlatform::LogRecorder log;
        LandlordScene22 scene{};
        const std::vector<uint8_t> deck = Deck();
        std::copy(deck.begin(), deck.end(), scene.Hands);
        // A restore with bad counts is cut down and still goes through, unlike a bad play, which
        // is dropped. Each of the seven counts set here is too large and writes its own line.
        std::fill(std::begin(scene.ChairBytes[5]), std::end(scene.ChairBytes[5]), uint8_t(60));
        std::fill(std::begin(scene.ChairBytesA), std::end(scene.ChairBytesA), uint8_t(200));
        scene.Byte275 = 90;
        Deliver(sr::New<PlayingSceneEvent>(scene));
        EXPECT_EQ(log.CountAt(GamePlatform::LogLevel::Error), 7u) << "three hands, three played arrays, the last play";
        for (size_t chair = 0; chair < 3; ++chair)
        {
            EXPECT_EQ(logic.CardCounts[chair], logic.HandCapacity);
            EXPECT_LE(logic.PlayedCounts[chair], logic.HandCapacity);
            // A cut count alone would not prove that the copy stopped too; the zeros past the
            // capacity do.
            EXPECT_TRUE(std::all_of(logic.Hands[chair].begin() + logic.HandCapacity, logic.Hands[chair].end(),
                                    [](uint8_t card) { return card == 0; }));
        }
        // The last play is bounded by `kMaxCards`, not by the hand's capacity.
        EXPECT_EQ(logic.LastPlayCount, kMaxCards);
        EXPECT_EQ(g_Heard, (std::vector<std::string>{"All:PlaySceneDone"}));
    }
    g_Heard.clear();
    Deliver(sr::New<LeadEvent>(LandlordMsg76{2}));
    EXPECT_EQ(g_Heard, (std::vector<std::string>{"All:Msg76Relay"})) << "the hand goes on";
}

// One table of bad records: a played hand for chair 5, one of 25 cards, card bytes 0x00, 0x1E and
// 0x50, an auto-play state for chair 3. Each writes one line, posts and changes nothing, and the
// hand goes on: the next good hand is relayed.
TEST_F(TableStateTest, EachBadRecordOfAHandIsOneLineAndTheHandGoesOn)
{
    NewProbe("All", "All", {std::string(Notice::PlayStarted), std::string(Notice::AutoPlayChanged), std::string(Notice::AutoPlayRelay)});
    const auto played = [](uint8_t chair, std::vector<uint8_t> cards) {
        PlayInfo play{};
        play.Chair = chair;
        play.Count = uint8_t(cards.size());
        // The copy stops at `kMaxCards`, but `Count` keeps the full size, so the record still
        // claims 25 cards.
        std::copy_n(cards.begin(), std::min(cards.size(), kMaxCards), play.Cards);
        return sr::Ref<GameCore::GameEvent>(sr::New<PlayedEvent>(play));
    };
    struct Case
    {
        const char* what;
        sr::Ref<GameCore::GameEvent> event;
    };
    // Each row has a single fault, so its one line can come from that check alone: the play for
    // chair 5, for example, holds the good card 0x05.
    const Case cases[] = {
        {"78 for chair 5", played(5, {0x05})},
        {"78 of 25 cards", played(1, std::vector<uint8_t>(25, 0x05))},
        {"card byte 0x00", played(1, {0x00})},
        {"card byte 0x1E", played(1, {0x1E})},
        {"card byte 0x50", played(1, {0x50})},
        {"91 for chair 3", sr::New<AutoPlayEvent>(AutoPlayRequest{3, 1})},
    };
    // This is a copy taken before the first bad record, so a flag changed by any row shows up.
    const std::array<uint8_t, 3> flags = logic.AutoPlayFlags;
    for (const Case& c : cases)
    {
        GamePlatform::LogRecorder log;
        Deliver(c.event);
        EXPECT_EQ(log.CountAt(GamePlatform::LogLevel::Error), 1u) << c.what;
        EXPECT_TRUE(g_Heard.empty()) << c.what;
        EXPECT_EQ(logic.AutoPlayFlags, flags) << c.what;
    }
    Deliver(played(1, {0x05, 0x15}));
    EXPECT_EQ(g_Heard, (std::vector<std::string>{"All:PlayStarted"}));
}

TEST_F(TableStateTest, TheHandResetClearsTheHandsStateAndSaysSo)
{
    NewProbe("Multiplier", "Multiplier", {std::string(Notice::MultiplierReset)});
    // The fields get values a reset must change, or the checks below would pass without one.
    logic.LandlordChair = 1;
    logic.Multiplier.Score = 3;
    logic.LastPlayCount = 2;
    logic.LastPlayCards[0] = 0x05;
    logic.LastPlayCards[1] = 0x15;
    logic.SelectedCards[0] = 0x05;
    logic.ResetHand();
    EXPECT_EQ(logic.LandlordChair, CardLogic::kNoChair);
    // The score returns to 1 and not 0, since a zero factor would make every later total zero.
    EXPECT_EQ(int32_t(logic.Multiplier.Score), 1);
    EXPECT_EQ(logic.LastPlayCount, 0);
    // The card bytes are cleared as well as the count, so an old card cannot reappear under a
    // later count.
    EXPECT_EQ(logic.LastPlayCards[1], 0);
    EXPECT_EQ(logic.SelectedCount(), 0);
    EXPECT_EQ(g_Heard, (std::vector<std::string>{"Multiplier:MultiplierReset"}));
}
} // namespace
} // namespace Landlord
