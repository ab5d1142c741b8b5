// The landlord card rules: the classifier's rows and mask, the comparisons (the run quirk pinned
// as the rules have it), the hint, the sorts, the count cut, and the classifier against a
// brute-force reading of its table over every subset of two hands.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "Game/Games/Landlord/CardLogic.h"
#include "Game/Platform/TestSupport/LogRecorder.h"

namespace Landlord
{
namespace
{
// The card of a logic value (3 to 15; 16 and 17 the jokers) in a suit.
uint8_t Card(int32_t value, int32_t suit = 0)
{
    // 16 gives 0x4E and 17 gives 0x4F; the suit is ignored for jokers.
    if (value >= 16)
        return uint8_t(0x4E + value - 16);
    // The inverse of `LogicValue` for plain cards: value 3 is face 2, 14 is face 13, and 15 wraps
    // round to face 1. So `Card(9, 2)` is 0x28.
    return uint8_t((suit << 4) | (value == 15 ? 1 : value - 1));
}
// Cards of logic values, each equal value in the next suit.
std::vector<uint8_t> Of(std::initializer_list<int32_t> values)
{
    // `Of({9, 9, 9})` gives 0x08, 0x18 and 0x28. A fifth equal value starts again at suit 0 and so
    // repeats a card.
    std::vector<uint8_t> cards;
    std::map<int32_t, int32_t> suits;
    for (const int32_t value : values)
        cards.push_back(Card(value, suits[value]++ % 4));
    return cards;
}
// Lets a test compare plays by value, so it does not depend on which suit a routine picked.
std::vector<int32_t> ValuesOf(std::span<const uint8_t> cards)
{
    std::vector<int32_t> values;
    for (const uint8_t card : cards)
        values.push_back(CardLogic::LogicValue(card));
    return values;
}

class CardLogicTest : public ::testing::Test
{
protected:
    // A fresh `CardLogic` has mask 0, which would turn off nearly every type. Each test gets its
    // own fixture, so one that changes the mask or the sort mode does not affect the next.
    CardLogicTest() { rules.CardTypeMask = CardLogic::kAllRules; }
    CardType TypeOf(const std::vector<uint8_t>& cards) const { return rules.GetCardType(cards, int32_t(cards.size())); }
    bool Beats(const std::vector<uint8_t>& mine, const std::vector<uint8_t>& last, bool free = false) const
    {
        return rules.CompareCard(mine, int32_t(mine.size()), last, int32_t(last.size()), free);
    }
    std::vector<uint8_t> Hint(const std::vector<uint8_t>& hand, const std::vector<uint8_t>& last, bool free = false) const
    {
        CardArray out{};
        // Starts at a count no hint can have: `HintCards` has to write it, with 0 when nothing
        // beats the last play.
        int32_t outN = -1;
        rules.HintCards(hand, int32_t(hand.size()), last, int32_t(last.size()), out, outN, free);
        return std::vector<uint8_t>(out.begin(), out.begin() + outN);
    }

    CardLogic rules;
};

TEST_F(CardLogicTest, TheClassifierFollowsItsRowsAndTheMask)
{
    const uint64_t all = CardLogic::kAllRules;
    // Several rows can fit the same cards, and the mask decides which is reported. 9, 9, 9, 5, 5
    // is a triple with two by bit 4; without bit 4 it falls to bit 5, a triple with a pair;
    // without both it is nothing. Runs end at 14, so 11 to 15 is no straight, nor can a joker fill
    // a gap.
    const struct
    {
        std::vector<uint8_t> cards;
        uint64_t mask;
        CardType type;
    } cases[] = {
        {{0x4E, 0x4F}, all, CardType::Rocket},
        {Of({9, 9, 9, 5, 5}), all, CardType::TripleWithTwo},
        {Of({9, 9, 9, 5, 5}), all & ~(uint64_t(1) << 4), CardType::TripleWithPair},
        {Of({9, 9, 9, 5, 5}), all & ~(uint64_t(3) << 4), CardType::None},
        {Of({9, 9, 9, 9}), all, CardType::Bomb},
        {Of({9, 9, 9, 9}), all & ~(uint64_t(1) << 19), CardType::None},
        {Of({3, 4, 5, 6, 7}), all, CardType::Straight},
        {Of({10, 11, 12, 13, 14}), all, CardType::Straight},
        {Of({11, 12, 13, 14, 15}), all, CardType::None},
        {Of({3, 4, 5, 6, 16}), all, CardType::None},
        {Of({5, 5, 5, 5, 6, 6, 6, 6}), all, CardType::QuadRun},
        {Of({5, 5, 5, 5, 7, 7, 7, 7}), all, CardType::None},
        {Of({3, 3, 4, 4, 5, 5}), all, CardType::PairStraight},
        {Of({3, 3, 3, 4, 4, 4}), all, CardType::TripleRun},
        {Of({3, 3, 3, 4, 4, 4, 7, 9}), all, CardType::TripleRunWithSingles},
        {Of({3, 3, 3, 4, 4, 4, 7, 7, 9, 9}), all, CardType::TripleRunWithPairs},
        {Of({3, 3, 3, 4, 4, 4, 7, 7, 9, 9}), all & ~(uint64_t(1) << 12), CardType::TripleRunWithTwo},
        {Of({8, 8, 8, 8, 5, 5}), all, CardType::FourWithPair},
        {Of({8, 8, 8, 8, 5, 6}), all, CardType::FourWithTwo},
        {Of({8, 8, 8, 8, 5}), all, CardType::FourWithOne},
        {Of({8, 8, 8, 8, 5, 5, 6, 6}), all, CardType::FourWithTwoPairs},
        {{}, all, CardType::None},
    };
    for (const auto& c : cases)
    {
        // The mask stays in `rules` between cases, so each case sets its own.
        rules.CardTypeMask = c.mask;
        EXPECT_EQ(TypeOf(c.cards), c.type) << ::testing::PrintToString(ValuesOf(c.cards)) << " mask " << c.mask;
    }
}

TEST_F(CardLogicTest, BombsAndTheRocketBeatWhatTheyShouldAndSinglesRankByValue)
{
    const auto bomb = Of({9, 9, 9, 9});
    const auto rocket = std::vector<uint8_t>{0x4E, 0x4F};
    EXPECT_TRUE(Beats(bomb, Of({15})));
    EXPECT_TRUE(Beats(bomb, Of({3, 4, 5, 6, 7})));
    // Four with a pair is an ordinary play, not a bomb, so a bomb beats it although its own four
    // is only one lower.
    EXPECT_TRUE(Beats(bomb, Of({8, 8, 8, 8, 5, 5})));
    EXPECT_TRUE(Beats(rocket, bomb));
    EXPECT_FALSE(Beats(bomb, rocket));
    EXPECT_FALSE(Beats(rocket, rocket));
    EXPECT_TRUE(Beats(Of({10, 10, 10, 10}), bomb));
    EXPECT_FALSE(Beats(bomb, Of({10, 10, 10, 10})));
    EXPECT_TRUE(Beats(Of({15}), Of({14})));
    EXPECT_FALSE(Beats(Of({14}), Of({15})));
    EXPECT_TRUE(Beats({0x4E}, Of({15})));
    EXPECT_TRUE(Beats({0x4F}, Of({15})));
    EXPECT_FALSE(Beats(Of({15}), {0x4E}));
    EXPECT_FALSE(Beats(Of({9}), Of({9}))) << "equal values do not beat";
    EXPECT_FALSE(Beats(Of({3, 4, 5, 6, 7, 8}), Of({3, 4, 5, 6, 7}))) << "runs of other lengths";
    EXPECT_TRUE(Beats(Of({8, 8, 8, 8, 5, 5}), Of({7, 7, 7, 7, 5, 6}))) << "four with a pair over four with two";
    // The pairing works one way only: two loose cards do not answer a pair, even with the higher
    // four.
    EXPECT_FALSE(Beats(Of({8, 8, 8, 8, 5, 6}), Of({7, 7, 7, 7, 5, 5})));
    // A free lead takes any play of a type.
    EXPECT_TRUE(Beats(Of({3}), bomb, true));
    EXPECT_TRUE(Beats(Of({3, 3, 4, 4, 5, 5}), rocket, true));
    // Leading freely waives the comparison but not the classifier: 3 and 5 form no type.
    EXPECT_FALSE(Beats(Of({3, 5}), {}, true));
}

TEST_F(CardLogicTest, EqualTwoTripleRunsBeatEachOther)
{
    // The last run's lowest triple is compared with my highest: equal runs beat each other.
    const auto mine = Of({3, 3, 3, 4, 4, 4, 5, 6});
    // The kickers differ but do not count. Either way round the highest triple is 4 and the other
    // run's lowest is 3, so both comparisons hold.
    const auto last = Of({3, 3, 3, 4, 4, 4, 7, 8});
    ASSERT_EQ(TypeOf(mine), CardType::TripleRunWithSingles);
    EXPECT_TRUE(Beats(mine, last));
    EXPECT_TRUE(Beats(last, mine));
}

TEST_F(CardLogicTest, TheHintSplitsAPairBeforeItBreaksABomb)
{
    // One 4 is taken from the pair and the four 9s stay whole; the next hand has nothing else, so
    // there the bomb itself is played.
    EXPECT_EQ(ValuesOf(Hint(Of({9, 9, 9, 9, 4, 4}), Of({3}))), std::vector<int32_t>{4});
    EXPECT_EQ(ValuesOf(Hint(Of({9, 9, 9, 9}), Of({3}))), (std::vector<int32_t>{9, 9, 9, 9}));
    EXPECT_EQ(ValuesOf(Hint(Of({14, 9, 5, 5}), Of({6}))), std::vector<int32_t>{9}) << "the lowest single above";
    // The search goes up from the lowest start that beats 3 to 7, so it finds 4 to 8, and the
    // cards come out low to high.
    EXPECT_EQ(ValuesOf(Hint(Of({14, 8, 7, 6, 5, 4, 3}), Of({3, 4, 5, 6, 7}))), (std::vector<int32_t>{4, 5, 6, 7, 8}));
    // The kicker is the lowest spare card, 3, rather than 5 or 14.
    EXPECT_EQ(ValuesOf(Hint(Of({14, 10, 10, 10, 5, 3}), Of({9, 9, 9, 4}))), (std::vector<int32_t>{10, 10, 10, 3}));
    EXPECT_EQ(ValuesOf(Hint(Of({14, 9, 5}), Of({15}))), std::vector<int32_t>{}) << "nothing beats it";
    // Compared as bytes, since it matters which joker is chosen: the small one is enough, so the
    // rocket is kept.
    EXPECT_EQ(Hint({0x4F, 0x4E, Card(5)}, Of({15})), std::vector<uint8_t>{0x4E});
    EXPECT_EQ(Hint({0x4F, 0x4E, Card(5)}, Of({15, 15})), (std::vector<uint8_t>{0x4E, 0x4F})) << "the rocket at last";
    // A free lead: every card of the hand's lowest value, in hand order.
    EXPECT_EQ(ValuesOf(Hint(Of({14, 9, 5, 5}), {}, true)), (std::vector<int32_t>{5, 5}));
}

TEST_F(CardLogicTest, GroupSortPutsLargerGroupsFirst)
{
    rules.SortMode = 1;
    // In the last case the joker (16) is a single card, so it comes after the pair of 9s but
    // before the 5: group size counts first, value only within a size.
    const struct
    {
        std::vector<uint8_t> cards;
        std::vector<int32_t> values;
    } cases[] = {{Of({9, 9, 9, 7, 7, 5}), {9, 9, 9, 7, 7, 5}},
                 {Of({9, 7, 7, 7, 5, 5}), {7, 7, 7, 5, 5, 9}},
                 {Of({5, 3, 3, 3, 3, 16, 9, 9}), {3, 3, 3, 3, 9, 9, 16, 5}}};
    // Copied by value, because the sort works in place.
    for (auto c : cases)
    {
        rules.GroupSort(c.cards, int32_t(c.cards.size()));
        EXPECT_EQ(ValuesOf(c.cards), c.values);
    }
    // Mode 0 ignores groups: the 9 stays ahead of the three 7s, where mode 1 put it last.
    rules.SortMode = 0;
    auto plain = Of({9, 7, 7, 7, 5, 5});
    rules.GroupSort(plain, int32_t(plain.size()));
    EXPECT_EQ(ValuesOf(plain), (std::vector<int32_t>{9, 7, 7, 7, 5, 5}));
}

TEST_F(CardLogicTest, SortingMovesTheMarksWithTheirCards)
{
    std::vector<uint8_t> cards{Card(3), Card(15), Card(9)};
    // The mark 7 belongs to the 3 and comes back as 1: sorting keeps whether a card is marked, not
    // the mark's value.
    std::vector<uint8_t> marks{7, 0, 0};
    rules.SortCards(cards, marks, 3, false);
    EXPECT_EQ(ValuesOf(cards), (std::vector<int32_t>{15, 9, 3}));
    EXPECT_EQ(marks, (std::vector<uint8_t>{0, 0, 1}));
    rules.SortCards(cards, marks, 3, true);
    EXPECT_EQ(ValuesOf(cards), (std::vector<int32_t>{3, 9, 15}));
    EXPECT_EQ(marks, (std::vector<uint8_t>{1, 0, 0}));
}

TEST_F(CardLogicTest, ACountBeyondTheArrayIsCutWithOneLine)
{
    GamePlatform::LogRecorder log;
    std::vector<uint8_t> many(60, Card(9));
    // The call with 45 cards is within the limit and logs nothing, so the single line below comes
    // from the call with 60.
    EXPECT_EQ(rules.GetCardType(many, 60), rules.GetCardType(std::span(many).first(45), 45));
    EXPECT_EQ(log.CountAt(GamePlatform::LogLevel::Error), 1u);
    const std::vector<uint8_t> three = Of({9, 9, 9});
    EXPECT_EQ(rules.GetCardType(three, 60), CardType::Triple) << "cut to its array";
    EXPECT_EQ(log.CountAt(GamePlatform::LogLevel::Error), 2u);
}

TEST(CardLogicInstanceTest, TheStoredObjectIsTheInstance)
{
    auto stored = std::make_unique<CardLogic>();
    stored->SortMode = 1;
    // Taken before the move, which leaves `stored` empty.
    CardLogic* const expected = stored.get();
    CardLogic::StoreInstance(std::move(stored));
    EXPECT_EQ(&CardLogic::get_Instance(), expected);
    EXPECT_EQ(CardLogic::get_Instance().SortMode, 1);
}

// The classifier's table read row by row over the multiset of values.
struct ValueOracle
{
    // Ordered by value, which `Run` relies on to find the lowest one.
    std::map<int32_t, int32_t> counts;
    int32_t n = 0;

    explicit ValueOracle(std::span<const uint8_t> cards) : n(int32_t(cards.size()))
    {
        for (const uint8_t card : cards)
            ++counts[CardLogic::LogicValue(card)];
    }
    // Counts distinct values held exactly k times: four 9s add nothing to `Kinds(3)`, so a bomb is
    // never read as a triple with one.
    int32_t Kinds(int32_t k) const
    {
        int32_t kinds = 0;
        for (const auto& [value, count] : counts)
            kinds += count == k;
        return kinds;
    }
    // A run of k over these counts: every plain value below 15 k times, from the lowest value
    // n/k values up, none above 14.
    static bool Run(const std::map<int32_t, int32_t>& counts, int32_t n, int32_t k)
    {
        // The first pass skips values above 14; the second rejects them by length. For 3, 4, 5, 6,
        // 16 the first pass succeeds, then n / k = 5 asks for 3 to 7 and 7 is missing.
        bool any = false;
        for (const auto& [value, count] : counts)
            if (value <= 14)
            {
                if (count != k)
                    return false;
                any = true;
            }
        // Also covers an empty map, whose first element must not be read below.
        if (!any)
            return false;
        const int32_t lowest = counts.begin()->first;
        for (int32_t value = lowest; value < lowest + n / k; ++value)
            if (value > 14 || !counts.contains(value) || counts.at(value) != k)
                return false;
        return true;
    }
    // The cards of the values held exactly k times, as counts, and their number.
    std::pair<std::map<int32_t, int32_t>, int32_t> Only(int32_t k) const
    {
        std::map<int32_t, int32_t> only;
        for (const auto& [value, count] : counts)
            if (count == k)
                only[value] = k;
        // For 3, 3, 3, 4, 4, 4, 7, 9 and k = 3 this is the values 3 and 4, with 6 cards.
        return {only, int32_t(only.size()) * k};
    }
    CardType Classify(uint64_t mask, bool rocket) const
    {
        // Bit -1 marks a row without a rule bit: the two quad runs hold under every mask.
        const auto on = [mask](int bit) { return bit < 0 || ((mask >> bit) & 1); };
        const auto [triples, t] = Only(3);
        const auto [quads, q] = Only(4);
        const bool tripleRun = t > 0 && Run(triples, t, 3);
        const bool quadRun = q > 0 && Run(quads, q, 4);
        // The order of the rows is the preference, as the first one that holds and is enabled
        // wins. `Run` accepts a lone group too, so the minimum of 6 keeps 9, 9, 9, 5, 5 out of the
        // triple run rows, and that of 8 keeps 8, 8, 8, 8, 5, 5 out of the wings row. With two
        // triples t = 6, so single wings need 6 / 3 * 4 = 8 cards and pairs 10.
        const std::tuple<CardType, int, bool> rows[] = {
            {CardType::Pair, 1, n == 2 && counts.size() == 1},
            {CardType::Single, 0, n == 1},
            {CardType::Triple, 2, n == 3 && Kinds(3) == 1},
            {CardType::TripleWithOne, 3, n == 4 && Kinds(3) == 1},
            {CardType::TripleWithTwo, 4, n == 5 && Kinds(3) == 1},
            {CardType::TripleWithPair, 5, n >= 3 && n <= 5 && Kinds(3) == 1 && Kinds(2) == 1},
            {CardType::Straight, 6, n >= 5 && Run(counts, n, 1)},
            {CardType::PairStraight, 8, n >= 6 && n % 2 == 0 && Run(counts, n, 2)},
            {CardType::TripleRunWithPairs, 12, n >= 6 && tripleRun && n == t / 3 * 5},
            {CardType::TripleRunWithTwo, 11, n >= 6 && tripleRun && n == t / 3 * 5},
            {CardType::TripleRunWithSingles, 10, n >= 6 && tripleRun && n == t / 3 * 4},
            {CardType::TripleRun, 9, n >= 6 && n % 3 == 0 && Run(counts, n, 3)},
            {CardType::FourWithTwoPairs, 16, n == 8 && Kinds(4) == 1 && Kinds(2) == 2},
            {CardType::FourWithPair, 15, n == 6 && Kinds(4) == 1 && Kinds(2) == 1},
            {CardType::FourWithTwo, 14, n == 6 && Kinds(4) == 1},
            {CardType::FourWithOne, 13, n == 5 && Kinds(4) == 1},
            {CardType::QuadRunWithWings, -1, n >= 8 && quadRun && n == q / 4 * 6},
            {CardType::QuadRun, -1, n >= 8 && n % 4 == 0 && Run(counts, n, 4)},
            {CardType::Rocket, 20, rocket},
            {CardType::Bomb, 19, n >= 4 && counts.size() == 1},
        };
        for (const auto& [type, bit, holds] : rows)
            if (holds && on(bit))
                return type;
        return CardType::None;
    }
};

TEST_F(CardLogicTest, TheClassifierAgreesWithItsTableOverEverySubsetOfUpToEightCards)
{
    // The first hand mixes a four, a triple, a pair, a straight of 3 to 7 and both jokers; the
    // second has two neighbouring fours for the quad run.
    const std::vector<uint8_t> hands[] = {
        {Card(3, 0), Card(3, 1), Card(3, 2), Card(3, 3), Card(4, 0), Card(4, 1), Card(4, 2), Card(5, 0), Card(5, 1),
         Card(6, 0), Card(7, 0), Card(15, 0), 0x4E, 0x4F},
        {Card(5, 0), Card(5, 1), Card(5, 2), Card(5, 3), Card(6, 0), Card(6, 1), Card(6, 2), Card(6, 3), Card(7, 0),
         Card(7, 1), Card(8, 0), Card(9, 0), Card(15, 2), 0x4E},
    };
    // The second mask uncovers the rows hidden behind bits 4 and 12, the third drops pairs and
    // bombs, and 0 leaves only rows that have no bit.
    const uint64_t masks[] = {CardLogic::kAllRules, CardLogic::kAllRules & ~(uint64_t(1) << 4) & ~(uint64_t(1) << 12),
                              CardLogic::kAllRules & ~(uint64_t(1) << 1) & ~(uint64_t(1) << 19), 0};
    size_t checked = 0;
    for (const std::vector<uint8_t>& hand : hands)
        for (uint32_t subset = 1; subset < (1u << hand.size()); ++subset)
        {
            if (std::popcount(subset) > 8)
                continue;
            std::vector<uint8_t> cards;
            for (size_t i = 0; i < hand.size(); ++i)
                if (subset & (1u << i))
                    cards.push_back(hand[i]);
            const ValueOracle oracle(cards);
            // Clearing the lowest bit makes 0x4E and 0x4F equal. No hand holds a joker twice, so
            // two matches are the rocket.
            const bool rocket = cards.size() == 2 && (cards[0] & 0xFE) == 0x4E && (cards[1] & 0xFE) == 0x4E;
            for (const uint64_t mask : masks)
            {
                rules.CardTypeMask = mask;
                ASSERT_EQ(TypeOf(cards), oracle.Classify(mask, rocket)) << ::testing::PrintToString(ValuesOf(cards)) << " mask " << mask;
                ++checked;
            }
        }
    // Proves that no subset was lost: 14 cards have 12910 subsets of one to eight cards, for two
    // hands and four masks.
    EXPECT_EQ(checked, 2u * 12910u * 4u);
}
} // namespace
} // namespace Landlord
