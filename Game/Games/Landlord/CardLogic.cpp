/*
 * Names a set of cards, decides whether one set beats another and searches a hand for a set that
 * does. Card lists are arrays with a separate count, where a zero byte is an empty place, and most
 * decisions rest on a histogram of how many cards share a LogicValue. GetCardType names the shape,
 * CompareCard ranks two shapes, and FindBeatingCards builds a candidate that HintCards puts
 * through CompareCard before handing it out. AutoPlay sends such a hint for the local chair. The
 * search helpers expect counts already cut by Bounded, which their callers do first.
 */
#include "Game/Games/Landlord/CardLogic.h"

#include <algorithm>
#include <string>

#include "Game/Core/Common/GameLog.h"
#include "Game/Games/Landlord/GameController.h"

namespace Landlord
{
namespace
{
constexpr const char* kCardTag = "Landlord cards";
// Slots 0 to 17, indexed directly by LogicValue, so a higher value there would need more slots
// here.
constexpr int32_t kValueSlots = 18;
// Face 13 has value 14 and can end a run; face 1 has value 15 and cannot join one.
constexpr int32_t kHighestRunValue = 14;

using Histogram = std::array<int32_t, kValueSlots>;

// Expects n to be bounded already. A zero byte would count as value 1, so lists with cleared
// places are compacted and passed with their shorter count.
Histogram ValueCounts(Cards cards, int32_t n)
{
    Histogram counts{};
    for (int32_t i = 0; i < n; ++i)
        ++counts[size_t(CardLogic::LogicValue(cards[size_t(i)]))];
    return counts;
}

// The values that hold a card (with `thatCountOnly`, those that hold k): at least one, each holding
// exactly k, one after another and none above the highest run value. For a hand of a multiple of
// k cards this is `CardLogic::IsRun` of the hand (or of its cards whose value holds k).
bool IsRunOfCount(const Histogram& counts, int32_t k, bool thatCountOnly)
{
    int32_t lowest = -1, highest = -1, groups = 0;
    for (int32_t value = 0; value < kValueSlots; ++value)
    {
        const int32_t count = counts[size_t(value)];
        if (count == 0 || (thatCountOnly && count != k))
            continue;
        if (count != k)
            return false;
        if (lowest < 0)
            lowest = value;
        highest = value;
        ++groups;
    }
    // The span equals the number of groups only when no value between is missing: 5, 6, 7 give 7 -
    // 5 + 1 = 3 groups, while 5, 6, 8 give a span of 4 for 3 groups.
    return groups > 0 && highest <= kHighestRunValue && highest - lowest + 1 == groups;
}

// Zero means that no value up to `top` holds exactly k. It can't be mistaken for an ordinary card,
// whose value is at least 1.
int32_t LowestWithCountUpTo(const Histogram& counts, int32_t k, int32_t top)
{
    for (int32_t value = 0; value <= top; ++value)
        if (counts[size_t(value)] == k)
            return value;
    return 0;
}

// Takes the first `count` cards of `from` onto the end of `out`.
void Append(CardArray& out, int32_t& outN, Cards from, int32_t count)
{
    for (int32_t i = 0; i < count && outN < int32_t(kMaxCards); ++i)
        out[size_t(outN++)] = from[size_t(i)];
}

// The hand without the first `removeN` cards of `remove`, compacted.
CardArray HandWithout(Cards hand, int32_t handN, Cards remove, int32_t removeN)
{
    CardArray rest{};
    std::copy_n(hand.begin(), handN, rest.begin());
    for (int32_t i = 0; i < removeN; ++i)
    {
        // Clears one copy per removed card, so a card held twice and played once stays in the hand
        // once.
        const auto found = std::find(rest.begin(), rest.begin() + handN, remove[size_t(i)]);
        if (found != rest.begin() + handN)
            *found = 0;
    }
    // The cards left move to the front. The count is not returned: callers take handN less
    // removeN, which requires the removed cards to have come from this hand.
    CardLogic::CompactCards(rest, handN);
    return rest;
}
} // namespace

// Cuts a count to what the array and a CardArray can both hold, and raises a negative one to 0.
// Callers can then index up to the result without further checks.
int32_t CardLogic::Bounded(size_t arraySize, int32_t n)
{
    const int32_t limit = int32_t(std::min(arraySize, kMaxCards));
    if (n > limit)
    {
        GameCore::LogWithStack("Card count " + std::to_string(n) + " cut to " + std::to_string(limit), kCardTag);
        return limit;
    }
    return std::max(n, 0);
}

// The rank used for comparing, without suit. Face 2 gives 3, face 13 gives 14, and face 1 is
// lifted above them to 15. The mask drops the lowest bit, so kSmallJoker and the code one above it
// both take the first branch and still get different values.
int32_t CardLogic::LogicValue(uint8_t card)
{
    if ((card & 0xFE) == kSmallJoker)
        return card - 62;
    const int32_t face = card & 0x0F;
    return face == 1 ? 15 : face + 1; // 1 to 16 for any byte: every histogram slot exists
}

// Orders by value first and by the high four bits within a value. 0x3D gives 4 * 14 + 3 = 59 and
// 0x01 gives 4 * 15 + 0 = 60, so face 1 sorts above face 13 whatever the suit, as long as suits
// stay within 0 to 3.
int32_t CardLogic::SortKey(uint8_t card)
{
    if ((card & 0xFE) == kSmallJoker)
        return card - 14;
    return 4 * LogicValue(card) + (card >> 4);
}

// Gathers the values held by exactly k cards, lowest value first, keeping the hand's order within
// a value. Values 9, 5, 5, 9, 7 with k = 2 give 5, 5, 9, 9. Callers rely on this to step through
// the result k cards at a time and meet the lowest group first.
int32_t CardLogic::CollectByCount(Cards cards, int32_t n, CardArray& out, int32_t k)
{
    n = Bounded(cards.size(), n);
    const Histogram counts = ValueCounts(cards, n);
    int32_t outN = 0;
    for (int32_t value = 0; value < kValueSlots; ++value)
    {
        if (counts[size_t(value)] != k)
            continue;
        for (int32_t i = 0; i < n; ++i)
            if (LogicValue(cards[size_t(i)]) == value && outN < int32_t(kMaxCards))
                out[size_t(outN++)] = cards[size_t(i)];
    }
    return outN;
}

// A k of 0 would count the empty slots too.
int32_t CardLogic::CountValuesWithCount(Cards cards, int32_t n, int32_t k)
{
    const Histogram counts = ValueCounts(cards, Bounded(cards.size(), n));
    return int32_t(std::count(counts.begin(), counts.end(), k));
}

bool CardLogic::IsRun(Cards cards, int32_t n, int32_t k)
{
    n = Bounded(cards.size(), n);
    if (k <= 0)
        return false;
    const Histogram counts = ValueCounts(cards, n);
    bool any = false;
    for (int32_t value = 0; value <= kHighestRunValue; ++value)
    {
        const int32_t count = counts[size_t(value)];
        if (count != 0 && count != k)
            return false;
        any = any || count != 0;
    }
    if (!any)
        return false;
    const int32_t lowest = int32_t(std::find_if(counts.begin(), counts.end(), [](int32_t c) { return c != 0; }) - counts.begin());
    // Cards above the run limit pass the loop before this but still count in n, so they push the
    // top up. Values 11 to 15 with k = 1 give 11 + 5 - 1 = 15, past 14, and are refused; 5 to 9
    // with a 15 give a top of 10, whose slot is empty.
    const int32_t top = lowest + n / k - 1;
    if (top > kHighestRunValue)
        return false;
    for (int32_t value = lowest; value <= top; ++value)
        if (counts[size_t(value)] != k)
            return false;
    return true;
}

// The lowest value must account for all n cards. An empty list finds no value and is false.
bool CardLogic::IsSameValue(Cards cards, int32_t n)
{
    n = Bounded(cards.size(), n);
    const Histogram counts = ValueCounts(cards, n);
    const auto lowest = std::find_if(counts.begin(), counts.end(), [](int32_t c) { return c != 0; });
    return lowest != counts.end() && *lowest == n;
}

bool CardLogic::IsRocket(Cards cards, int32_t n)
{
    n = Bounded(cards.size(), n);
    // The length test comes first, so both cards exist when they are read. The jokers may stand in
    // either order.
    return n == 2 && (cards[0] & 0xFE) == kSmallJoker && (cards[1] & 0xFE) == kSmallJoker;
}

// Searches up to the top slot, unlike LowestValueWithCount, which stops at the highest run value.
// Both give 0 when nothing matches.
int32_t CardLogic::HighestValueWithCount(Cards cards, int32_t n, int32_t k)
{
    const Histogram counts = ValueCounts(cards, Bounded(cards.size(), n));
    for (int32_t value = kValueSlots - 1; value >= 1; --value)
        if (counts[size_t(value)] == k)
            return value;
    return 0;
}

int32_t CardLogic::LowestValueWithCount(Cards cards, int32_t n, int32_t k)
{
    return LowestWithCountUpTo(ValueCounts(cards, Bounded(cards.size(), n)), k, kHighestRunValue);
}

// Mode 1 asks for the lowest value and 255 for the highest; any other mode gives the first card's
// value, and an empty list gives 0.
int32_t CardLogic::ExtremeValue(Cards cards, int32_t n, int32_t mode)
{
    n = Bounded(cards.size(), n);
    if (n == 0)
        return 0;
    int32_t lowest = LogicValue(cards[0]), highest = lowest;
    for (int32_t i = 1; i < n; ++i)
    {
        lowest = std::min(lowest, LogicValue(cards[size_t(i)]));
        highest = std::max(highest, LogicValue(cards[size_t(i)]));
    }
    return mode == 1 ? lowest : mode == 255 ? highest : LogicValue(cards[0]);
}

// Looks at the first card of each group of `step` cards. The result 0 means either the first group
// or no match, so callers must compare the group they get once more. A step of 0 or less skips the
// loop, which would otherwise not advance.
int32_t CardLogic::FirstGroupAbove(Cards groups, int32_t m, uint8_t card, int32_t step)
{
    m = Bounded(groups.size(), m);
    for (int32_t i = 0; step > 0 && i < m; i += step)
        if (RanksBelow(card, groups[size_t(i)]))
            return i;
    return 0;
}

// Closes the gaps without changing the order of the cards, zeroes the places behind them and
// returns how many are left.
int32_t CardLogic::CompactCards(std::span<uint8_t> cards, int32_t n)
{
    n = Bounded(cards.size(), n);
    const auto end = std::stable_partition(cards.begin(), cards.begin() + n, [](uint8_t card) { return card != 0; });
    std::fill(end, cards.begin() + n, uint8_t(0));
    return int32_t(end - cards.begin());
}

// Clears one card of `from` for each match and closes the gaps. With fewer cards in `from` than
// asked for, nothing is touched.
int32_t CardLogic::RemoveCards(Cards cards, int32_t k, std::span<uint8_t> from, int32_t fromN)
{
    k = Bounded(cards.size(), k);
    fromN = Bounded(from.size(), fromN);
    if (fromN < k)
        return 0;
    int32_t cleared = 0;
    for (int32_t i = 0; i < k; ++i)
    {
        const auto found = std::find(from.begin(), from.begin() + fromN, cards[size_t(i)]);
        if (found != from.begin() + fromN && *found != 0)
        {
            *found = 0;
            ++cleared;
        }
    }
    const int32_t kept = CompactCards(from, fromN);
    // The number cleared is reported only if `from` had no empty places before. Removing 9 from
    // {5, 0, 9} clears one card but leaves one of three, so the result is 0 although the 9 is
    // gone. Full success is a result equal to k.
    return cleared == fromN - kept ? cleared : 0;
}

// Tests shapes in a fixed order and returns the first that fits and is allowed, so moving a test
// can rename a play. No cards, or no fitting shape, give None.
CardType CardLogic::GetCardType(Cards cards, int32_t n) const
{
    n = Bounded(cards.size(), n);
    if (n == 0)
        return CardType::None;
    // One count per value serves every shape below.
    const Histogram counts = ValueCounts(cards, n);
    int32_t pairs = 0, triples = 0, fours = 0;
    for (const int32_t count : counts)
    {
        pairs += count == 2;
        triples += count == 3;
        fours += count == 4;
    }
    // Two different jokers have different values, so they pass this by and reach the rocket test.
    if (n == 2 && Allows(1) && LogicValue(cards[0]) == LogicValue(cards[1]))
        return CardType::Pair;
    if (n == 1 && Allows(0))
        return CardType::Single;
    if (n >= 3 && n <= 5 && triples == 1)
    {
        if (n == 3 && Allows(2))
            return CardType::Triple;
        if (n == 4 && Allows(3))
            return CardType::TripleWithOne;
        // Tried before the pair form, so values 7, 7, 7, 9, 9 are named TripleWithPair only where
        // rule 4 is not allowed.
        if (n == 5 && Allows(4))
            return CardType::TripleWithTwo;
        if (pairs == 1 && Allows(5))
            return CardType::TripleWithPair;
    }
    if (n >= 5 && Allows(6) && IsRunOfCount(counts, 1, false))
        return CardType::Straight;
    if (n >= 6 && n % 2 == 0 && Allows(8) && IsRunOfCount(counts, 2, false))
        return CardType::PairStraight;
    if (n >= 6)
    {
        // Cards in triples. Two triples give t = 6, so 10 cards match the forms with two extra per
        // triple and 8 the form with one. Nine cards in three triples match neither 15 nor 12 and
        // go on to the plain run.
        const int32_t t = 3 * triples;
        const bool tripleRun = t > 0 && IsRunOfCount(counts, 3, true);
        if (tripleRun && n == t / 3 * 5 && Allows(12))
            return CardType::TripleRunWithPairs;
        if (tripleRun && n == t / 3 * 5 && Allows(11))
            return CardType::TripleRunWithTwo;
        if (tripleRun && n == t / 3 * 4 && Allows(10))
            return CardType::TripleRunWithSingles;
        if (n % 3 == 0 && Allows(9) && IsRunOfCount(counts, 3, false))
            return CardType::TripleRun;
    }
    // A bare four has n = 4 and fits no case here, so it falls through to the bomb test.
    if (fours == 1)
    {
        if (n == 8 && pairs == 2 && Allows(16))
            return CardType::FourWithTwoPairs;
        if (n == 6 && pairs == 1 && Allows(15))
            return CardType::FourWithPair;
        if (n == 6 && Allows(14))
            return CardType::FourWithTwo;
        if (n == 5 && Allows(13))
            return CardType::FourWithOne;
    }
    if (n >= 8)
    {
        const int32_t q = 4 * fours;
        if (q > 0 && n == q / 4 * 6 && IsRunOfCount(counts, 4, true))
            return CardType::QuadRunWithWings;
        if (n % 4 == 0 && IsRunOfCount(counts, 4, false))
            return CardType::QuadRun;
    }
    if (Allows(20) && IsRocket(cards, n))
        return CardType::Rocket;
    // The counts add up to n, so a slot holding n means that all the cards share one value.
    if (n >= 4 && Allows(19) && std::find(counts.begin(), counts.end(), n) != counts.end())
        return CardType::Bomb;
    return CardType::None;
}

// A play without a recognised type loses even when leading; a recognised one wins at once when
// `free` is set.
bool CardLogic::CompareCard(Cards mine, int32_t myN, Cards last, int32_t lastN, bool free) const
{
    myN = Bounded(mine.size(), myN);
    lastN = Bounded(last.size(), lastN);
    const CardType d = GetCardType(mine, myN);
    if (d == CardType::None)
        return false;
    if (free)
        return true;
    const CardType e = GetCardType(last, lastN);
    // Types rank by their order in CardType, so moving an enumerator changes which plays win.
    if (e > d)
        return false;
    const auto lowest = [](Cards cards, int32_t n) { return ExtremeValue(cards, n, 1); };
    if (e == d)
    {
        switch (d)
        {
        case CardType::Single:
        case CardType::Pair:
        case CardType::Triple: return lowest(last, lastN) < lowest(mine, myN);
        case CardType::Straight:
        case CardType::PairStraight:
        case CardType::TripleRun:
        case CardType::QuadRun: return myN == lastN && lowest(last, lastN) < lowest(mine, myN);
        case CardType::TripleWithOne:
        case CardType::TripleWithTwo:
        // The triple decides and the extra cards don't count: three 9s with a 3 beat three 8s with
        // a 14.
        case CardType::TripleWithPair: return HighestValueWithCount(last, lastN, 3) < HighestValueWithCount(mine, myN, 3);
        // The last run's lowest triple against my highest, as the rules have it.
        case CardType::TripleRunWithSingles:
        case CardType::TripleRunWithTwo:
        case CardType::TripleRunWithPairs:
            return myN == lastN && LowestValueWithCount(last, lastN, 3) < HighestValueWithCount(mine, myN, 3);
        case CardType::FourWithOne:
        case CardType::FourWithTwo:
        case CardType::FourWithPair:
        case CardType::FourWithTwoPairs: return HighestValueWithCount(last, lastN, 4) < HighestValueWithCount(mine, myN, 4);
        case CardType::QuadRunWithWings: return LowestValueWithCount(last, lastN, 4) < HighestValueWithCount(mine, myN, 4);
        // Size goes before value: five cards of value 4 beat four of value 13.
        case CardType::Bomb: return myN != lastN ? myN > lastN : lowest(last, lastN) < lowest(mine, myN);
        default: return false;
        }
    }
    if (d > CardType::QuadRunWithWings)
        return true;
    // A four with a pair is six cards that can also be named FourWithTwo when rule 15 is not
    // allowed. Against that type it may still win on the value of its four.
    return myN == lastN && d == CardType::FourWithPair && e == CardType::FourWithTwo &&
           HighestValueWithCount(last, lastN, 4) < HighestValueWithCount(mine, myN, 4);
}

// Leaves outN at 0 when nothing beats the last play. `out` is cleared before the hand is read, so
// the hand and the last play must not be views of it.
void CardLogic::HintCards(Cards hand, int32_t handN, Cards last, int32_t lastN, CardArray& out, int32_t& outN, bool free) const
{
    handN = Bounded(hand.size(), handN);
    lastN = Bounded(last.size(), lastN);
    outN = 0;
    out.fill(0);
    if (free)
    {
        if (handN == 0)
            return;
        // Leads with all cards that share the last card's value, which is the lowest value when
        // the hand is sorted descending.
        const int32_t value = LogicValue(hand[size_t(handN - 1)]);
        for (int32_t i = 0; i < handN; ++i)
            if (LogicValue(hand[size_t(i)]) == value)
                out[size_t(outN++)] = hand[size_t(i)];
        return;
    }
    FindBeatingCards(hand, handN, last, lastN, out, outN);
    // The search can return a bomb against a play it doesn't beat, or a shape that is not allowed.
    // This test turns both into no hint.
    if (!CompareCard(out, outN, last, lastN, false))
    {
        outN = 0;
        out.fill(0);
    }
}

// Tries the same shape first, then breaking up a small group for a single or pair, and bombs last.
// Types without a search of their own go straight to bombs.
void CardLogic::FindBeatingCards(Cards hand, int32_t handN, Cards last, int32_t lastN, CardArray& out, int32_t& outN) const
{
    handN = Bounded(hand.size(), handN);
    lastN = Bounded(last.size(), lastN);
    outN = 0;
    out.fill(0);
    const CardType t = GetCardType(last, lastN);
    bool found = false;
    switch (t)
    {
    case CardType::Single:
    case CardType::Pair:
    case CardType::Triple:
    case CardType::Bomb:
    {
        CardArray groups{};
        // Only groups of exactly the same size are considered, so pairs and triples stay whole
        // while a fitting group exists. Against a pair of 5s, a hand with pairs of 4 and 7 gives
        // {4, 4, 7, 7}, and index 2 is chosen.
        const int32_t g = CollectByCount(hand, handN, groups, lastN);
        if (g > 0)
        {
            const int32_t at = FirstGroupAbove(groups, g, last[0], lastN);
            std::copy_n(groups.begin() + at, lastN, out.begin());
            // Index 0 can also mean that no group is higher, hence the second comparison.
            found = RanksBelow(last[0], out[0]);
            outN = found ? lastN : 0;
        }
        break;
    }
    case CardType::Straight: found = RunSearch(hand, handN, last, lastN, out, outN, 1, false); break;
    case CardType::PairStraight: found = RunSearch(hand, handN, last, lastN, out, outN, 2, false); break;
    case CardType::TripleRun: found = RunSearch(hand, handN, last, lastN, out, outN, 3, false); break;
    case CardType::TripleWithOne: found = TripleWithKickers(hand, handN, last, lastN, out, outN, 1); break;
    case CardType::TripleWithTwo: found = TripleWithKickers(hand, handN, last, lastN, out, outN, 2); break;
    case CardType::TripleWithPair: found = TripleWithKickers(hand, handN, last, lastN, out, outN, 3); break;
    case CardType::TripleRunWithSingles: found = TripleRunWithWings(hand, handN, last, lastN, out, outN, 1); break;
    case CardType::TripleRunWithTwo: found = TripleRunWithWings(hand, handN, last, lastN, out, outN, 2); break;
    case CardType::TripleRunWithPairs: found = TripleRunWithWings(hand, handN, last, lastN, out, outN, 3); break;
    default: break;
    }
    if (found)
        return;
    out.fill(0);
    outN = 0;
    if (t == CardType::Bomb)
    {
        // A higher bomb of the same size was tried above, so the search goes on from one card
        // more.
        BiggerBomb(hand, handN, out, outN, lastN + 1);
        return;
    }
    if ((t == CardType::Single || t == CardType::Pair) && SplitGroup(hand, handN, out, outN, last, lastN))
        return;
    out.fill(0);
    outN = 0;
    BiggerBomb(hand, handN, out, outN, 4);
}

// Finds the lowest run that starts above the last one and has the same number of groups, `width`
// cards from each value. It works on a copy, so the hand keeps its order. The counts must already
// be bounded and `width` at least 1, since it divides lastN.
bool CardLogic::RunSearch(Cards hand, int32_t handN, Cards last, int32_t lastN, CardArray& out, int32_t& outN, int32_t width,
                          bool fromLowest)
{
    outN = 0;
    CardArray rest{};
    std::copy_n(hand.begin(), handN, rest.begin());
    int32_t restN = handN;
    // Bomb groups never go into a run: the cards of the smallest bomb size present.
    const Histogram handCounts = ValueCounts(rest, restN);
    for (int32_t k = 4; k <= 8; ++k)
    {
        if (std::find(handCounts.begin(), handCounts.end(), k) == handCounts.end())
            continue;
        CardArray bombs{};
        const int32_t b = CollectByCount(rest, restN, bombs, k);
        // Taking the cards out and lowering restN belong together; the sorting and counting below
        // see just the cards that remain.
        if (RemoveCards(bombs, b, rest, restN) == b)
            restN -= b;
        break;
    }
    std::span<uint8_t> sorted(rest.data(), size_t(restN));
    BubbleSortDescending(sorted, {}, restN);
    // Ascending order makes the copying loop take the lowest suits of a value first.
    ReverseCards(sorted, restN);
    const Histogram counts = ValueCounts(rest, restN);
    // Against a straight of values 3 to 7, need is 5 and start is 4. With 4, 5, 7, 8, 9, 10, 11 in
    // hand, the gap at 6 resets the stretch, and the run found is 7 to 11.
    const int32_t need = lastN / width;
    const int32_t start = fromLowest ? 3 : LowestWithCountUpTo(ValueCounts(last, lastN), width, kValueSlots - 1) + 1;
    if (need <= 0 || start > kHighestRunValue)
        return false;
    int32_t stretch = 0, first = 0;
    for (int32_t value = start; value <= kHighestRunValue && stretch < need; ++value)
    {
        // A value with more cards than needed also serves, so a run may break up a pair or triple.
        if (counts[size_t(value)] >= width)
        {
            if (stretch++ == 0)
                first = value;
        }
        else
            stretch = 0;
    }
    if (stretch < need)
        return false;
    for (int32_t value = first; value < first + need; ++value)
    {
        int32_t taken = 0;
        for (int32_t i = 0; i < restN && taken < width; ++i)
            if (LogicValue(rest[size_t(i)]) == value)
            {
                out[size_t(outN++)] = rest[size_t(i)];
                ++taken;
            }
    }
    return true;
}

// Takes the lowest exact triple above the last one, then fills up with extra cards from what is
// left. Kind 3 needs a pair; the other kinds take one or two cards. Groups of four or more are not
// used as extras.
bool CardLogic::TripleWithKickers(Cards hand, int32_t handN, Cards last, int32_t lastN, CardArray& out, int32_t& outN, int32_t kind)
{
    outN = 0;
    if (handN < lastN || lastN < 3)
        return false;
    CardArray triples{};
    const int32_t tripleN = CollectByCount(hand, handN, triples, 3);
    if (tripleN == 0)
        return false;
    const int32_t v = HighestValueWithCount(last, lastN, 3);
    // FirstGroupAbove compares against a card, not a value, so a card of the last triple is looked
    // up.
    const auto firstOfV = std::find_if(last.begin(), last.begin() + lastN, [v](uint8_t card) { return LogicValue(card) == v; });
    if (firstOfV == last.begin() + lastN)
        return false;
    const int32_t at = FirstGroupAbove(triples, tripleN, *firstOfV, 3);
    std::copy_n(triples.begin() + at, 3, out.begin());
    // Catches the case where no triple was higher and the first one was copied anyway.
    if (LogicValue(out[0]) <= v)
        return false;
    const int32_t need = lastN - 3;
    const CardArray rest = HandWithout(hand, handN, out, 3);
    const int32_t restN = handN - 3;
    CardArray singles{}, pairs{}, threes{};
    const int32_t singleN = CollectByCount(rest, restN, singles, 1);
    const int32_t pairN = CollectByCount(rest, restN, pairs, 2);
    const int32_t threeN = CollectByCount(rest, restN, threes, 3);
    outN = 3;
    if (kind == 3)
    {
        if (pairN > 0)
            Append(out, outN, pairs, 2);
        else if (threeN > 0)
            Append(out, outN, threes, 2);
    }
    else if (singleN >= need)
        Append(out, outN, singles, need);
    else if (pairN >= need)
        Append(out, outN, pairs, need);
    else if (threeN > 0)
        Append(out, outN, threes, need);
    // Too few extras leave the set short. The three cards stay in `out`, but a count of 0 tells
    // the caller not to use them.
    if (outN != lastN)
    {
        outN = 0;
        return false;
    }
    return true;
}

// Finds a higher run of triples through RunSearch, then adds as many extra cards as the last play
// carried. A last play of 10 cards with two triples leaves need at 4 once the 6 run cards are
// placed.
bool CardLogic::TripleRunWithWings(Cards hand, int32_t handN, Cards last, int32_t lastN, CardArray& out, int32_t& outN, int32_t kind)
{
    outN = 0;
    if (handN < lastN)
        return false;
    CardArray lastTriples{};
    const int32_t t = CollectByCount(last, lastN, lastTriples, 3);
    // Fewer than six cards in triples are not a run of two. Just the triples are passed on, so the
    // last play's extras can't affect where the search starts.
    if (t <= 5 || !RunSearch(hand, handN, lastTriples, t, out, outN, 3, false))
        return false;
    int32_t need = lastN - outN;
    const CardArray rest = HandWithout(hand, handN, out, outN);
    const int32_t restN = handN - outN;
    CardArray singles{}, pairs{}, threes{};
    const int32_t singleN = CollectByCount(rest, restN, singles, 1);
    const int32_t pairN = CollectByCount(rest, restN, pairs, 2);
    const int32_t threeN = CollectByCount(rest, restN, threes, 3);
    if (kind == 3)
    {
        // Both numbers are even for these plays, so pairs go in whole. With one pair and need 4,
        // two cards are left to come from a triple.
        const int32_t fromPairs = std::min(pairN, need);
        Append(out, outN, pairs, fromPairs);
        need -= fromPairs;
        // Two cards of each triple, lowest first.
        for (int32_t i = 0; need >= 2 && i < threeN; i += 3)
        {
            Append(out, outN, Cards(threes).subspan(size_t(i)), 2);
            need -= 2;
        }
    }
    else
    {
        // Singles go first, then pairs, then triples, and the classes may mix: one single and one
        // pair fill a need of 3.
        const std::pair<const CardArray*, int32_t> classes[] = {{&singles, singleN}, {&pairs, pairN}, {&threes, threeN}};
        for (const auto& [cards, count] : classes)
        {
            const int32_t take = std::min(count, need);
            Append(out, outN, *cards, take);
            need -= take;
            if (need == 0)
                break;
        }
    }
    if (outN != lastN)
    {
        outN = 0;
        return false;
    }
    return true;
}

bool CardLogic::SplitGroup(Cards hand, int32_t handN, CardArray& out, int32_t& outN, Cards last, int32_t lastN)
{
    outN = 0;
    if (lastN == 0)
        return false;
    const int32_t v = LogicValue(last[0]);
    const Histogram counts = ValueCounts(hand, handN);
    for (int32_t value = 0; value < kValueSlots; ++value)
    {
        // The group must be higher than the last play and larger than it, but at most three cards,
        // so a bomb is not broken up. Against a single 9, a pair of 10s gives one card; against a
        // pair, only a triple qualifies.
        if (value <= v || counts[size_t(value)] <= lastN || counts[size_t(value)] > 3)
            continue;
        for (int32_t i = 0; i < handN && outN < lastN; ++i)
            if (LogicValue(hand[size_t(i)]) == value)
                out[size_t(outN++)] = hand[size_t(i)];
        return true;
    }
    return false;
}

// Goes by size from `fromCount` to 8 and, within a size, takes the lowest value. This spends the
// smallest bomb that will do.
bool CardLogic::BiggerBomb(Cards hand, int32_t handN, CardArray& out, int32_t& outN, int32_t fromCount)
{
    outN = 0;
    const Histogram counts = ValueCounts(hand, handN);
    for (int32_t k = std::max(fromCount, 1); k <= 8; ++k)
    {
        const auto at = std::find(counts.begin(), counts.end(), k);
        if (at == counts.end())
            continue;
        const int32_t value = int32_t(at - counts.begin());
        for (int32_t i = 0; i < handN; ++i)
            if (LogicValue(hand[size_t(i)]) == value)
                out[size_t(outN++)] = hand[size_t(i)];
        return true;
    }
    // The jokers are the last resort, after no group of a fitting size was found, and exactly one
    // of each must be in the hand.
    const auto small = std::count(hand.begin(), hand.begin() + handN, kSmallJoker);
    const auto big = std::count(hand.begin(), hand.begin() + handN, kBigJoker);
    if (small != 1 || big != 1)
        return false;
    out[0] = kSmallJoker;
    out[1] = kBigJoker;
    outN = 2;
    return true;
}

// Returns false without sending unless the turn is the local chair's and that chair is on the
// table.
bool CardLogic::AutoPlay()
{
    const sr::Ref<GameController> game = GameController::Instance();
    if (game->OwnChair() != TurnChair || TurnChair >= kChairs)
        return false;
    const uint8_t chair = TurnChair;
    // The turn is given up before the request goes out, which is why the chair was copied for the
    // lookups below.
    TurnChair = kNoTurn;
    CardArray cards{};
    int32_t count = 0;
    // With no last play a card must be led, so a hint is taken even without MyAutoPlay. Otherwise
    // count stays 0 and an empty play is sent, as it is when the hint finds nothing.
    if (LastPlayCount == 0 || MyAutoPlay)
        HintCards(Hands[chair], CardCounts[chair], LastPlayCards, LastPlayCount, cards, count, LastPlayCount == 0);
    game->SendPlay(MakePlayRequest(Cards(cards).first(size_t(count))));
    return true;
}

// Orders by SortKey, highest first, and leaves equal keys in place. It doesn't cut n itself, so
// the caller must have bounded it to the cards.
void CardLogic::BubbleSortDescending(std::span<uint8_t> cards, std::span<uint8_t> flags, int32_t n)
{
    // Flags shorter than the hand are ignored, so an empty span sorts the cards alone.
    const bool withFlags = flags.size() >= size_t(n);
    for (int32_t i = 0; i + 1 < n; ++i)
        for (int32_t j = 0; j + 1 < n - i; ++j)
        {
            if (SortKey(cards[size_t(j)]) >= SortKey(cards[size_t(j + 1)]))
                continue;
            std::swap(cards[size_t(j)], cards[size_t(j + 1)]);
            if (withFlags)
            {
                // A swapped flag is stored as 0 or 1, whatever nonzero byte it was before.
                const uint8_t first = flags[size_t(j)] != 0, second = flags[size_t(j + 1)] != 0;
                flags[size_t(j)] = second;
                flags[size_t(j + 1)] = first;
            }
        }
}

void CardLogic::SortCards(std::span<uint8_t> cards, std::span<uint8_t> flags, int32_t n, bool ascending) const
{
    n = Bounded(cards.size(), n);
    BubbleSortDescending(cards, flags, n);
    if (ascending)
    {
        ReverseCards(cards, n);
        // The marks stay with their cards.
        if (flags.size() >= size_t(n))
            ReverseCards(flags, n);
    }
    else if (SortMode == 1)
        GroupSort(cards, n);
}

// Puts the largest groups first and leaves single cards at the end, in SortMode 1 only. Values 14,
// 9, 9, 9, 5, 5 become 9, 9, 9, 5, 5, 14. In other modes the hand is simply sorted descending.
void CardLogic::GroupSort(std::span<uint8_t> cards, int32_t n) const
{
    n = Bounded(cards.size(), n);
    BubbleSortDescending(cards, {}, n);
    if (SortMode != 1)
        return;
    int32_t placed = 0;
    for (int32_t size = 8; size >= 2; --size)
    {
        // Everything before `placed` is finished, so smaller sizes are looked for behind it.
        // Groups of one size are met in descending order and stay so.
        for (int32_t i = placed; i < n;)
        {
            int32_t end = i;
            while (end < n && LogicValue(cards[size_t(end)]) == LogicValue(cards[size_t(i)]))
                ++end;
            if (end - i == size)
            {
                // Moves the group forward and shifts the cards it passes to the right by its size.
                // Nothing from `end` on moves, so the scan can go on there.
                std::rotate(cards.begin() + placed, cards.begin() + i, cards.begin() + end);
                placed += size;
            }
            i = end;
        }
    }
}

void CardLogic::ReverseCards(std::span<uint8_t> cards, int32_t n)
{
    n = Bounded(cards.size(), n);
    std::reverse(cards.begin(), cards.begin() + n);
}
} // namespace Landlord
