// The landlord table: 100,000 messages (results, played hands and playing scenes) through the
// controller's switch, posted and drained, against copying them into their packed records; and
// the card rules over 10,000 random 20-card hands and last plays (classify, compare, hint)
// against finding a beating play by trying every subset of the hand; and 100,000 random played
// hands (1 to 20 cards) through the effects panel's classification against a plain classifier
// that counts the faces once and looks the shape up in a pattern table.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>

#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Games/Landlord/CardLogic.h"
#include "Game/Games/Landlord/GameController.h"
#include "Game/Games/Landlord/HandEffectPanel.h"
#include "Game/Games/Landlord/LandlordEvents.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Game/Platform/Threads/MainThreadDispatcher.h"

namespace Landlord
{
namespace
{
constexpr int kLandlordMessages = 100'000;
constexpr int kDeals = 10'000;
constexpr size_t kHandSize = 20;

struct LandlordMessage
{
    int32_t subId; // 0: the scene
    std::vector<uint8_t> payload;
};

std::vector<LandlordMessage> LandlordMessages()
{
    return {{84, std::vector<uint8_t>(sizeof(HandResultInfo), 1)},
            {78, std::vector<uint8_t>(sizeof(PlayInfo), 2)},
            {0, std::vector<uint8_t>(sizeof(LandlordScene22), 3)}};
}

void BM_LandlordMessagesThroughTheController(benchmark::State& state)
{
    GamePlatform::MainThreadDispatcher::Shared().CaptureMainThread();
    const sr::Ref<GameCore::EventDispatcher> bus = sr::New<GameCore::EventDispatcher>();
    GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::Install(bus);
    int64_t delivered = 0;
    const sr::Ref<GameCore::EventCallback> listener =
        GameCore::EventCallback::FromLambda([&delivered](sr::Ref<GameCore::GameEvent>) { ++delivered; });
    for (int32_t key = 1; key <= 34; ++key)
        bus->AddPersistentListener(GameCore::EventKey(LandlordEventId(key)).Get(), listener.Get());
    const sr::Ref<GameController> game = GameCore::GameBase::Create<GameController>();
    const std::vector<LandlordMessage> messages = LandlordMessages();
    for (auto _ : state)
    {
        for (int i = 0; i < kLandlordMessages; ++i)
        {
            const LandlordMessage& message = messages[size_t(i) % messages.size()];
            if (message.subId == 0)
                game->SetGameScene(22, message.payload, true);
            else
                game->OnMessage(message.payload, message.subId);
        }
        while (bus->QueuedCount() > 0)
            bus->Update();
    }
    GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::Install(nullptr);
    state.SetItemsProcessed(state.iterations() * kLandlordMessages);
    state.counters["delivered"] = double(delivered);
}

void BM_LandlordMessagesByMemcpyLowerBound(benchmark::State& state)
{
    const std::vector<LandlordMessage> messages = LandlordMessages();
    HandResultInfo result;
    PlayInfo play;
    LandlordScene22 scene;
    for (auto _ : state)
    {
        for (int i = 0; i < kLandlordMessages; ++i)
        {
            const LandlordMessage& message = messages[size_t(i) % messages.size()];
            void* target = message.subId == 84 ? static_cast<void*>(&result) : message.subId == 78 ? static_cast<void*>(&play) : &scene;
            std::memcpy(target, message.payload.data(), message.payload.size());
            benchmark::DoNotOptimize(target);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kLandlordMessages);
}

struct Deal
{
    std::vector<uint8_t> hand;
    std::vector<uint8_t> last;
};

// The 54 cards of each deck, in order.
std::vector<uint8_t> Decks(int copies)
{
    std::vector<uint8_t> deck;
    for (int copy = 0; copy < copies; ++copy)
    {
        for (int suit = 0; suit < 4; ++suit)
            for (int face = 1; face <= 13; ++face)
                deck.push_back(uint8_t(suit << 4 | face));
        deck.push_back(CardLogic::kSmallJoker);
        deck.push_back(CardLogic::kBigJoker);
    }
    return deck;
}

// Random 20-card hands of two decks, each with a last play dealt from the rest: a single, a
// pair, a triple, a triple with one or four equal cards, whichever the rest holds.
std::vector<Deal> RandomDeals()
{
    std::vector<uint8_t> deck = Decks(2);
    std::mt19937 random(20261217);
    CardLogic rules;
    rules.CardTypeMask = CardLogic::kAllRules;
    std::vector<Deal> deals;
    while (deals.size() < size_t(kDeals))
    {
        std::shuffle(deck.begin(), deck.end(), random);
        Deal deal{std::vector<uint8_t>(deck.begin(), deck.begin() + kHandSize), {}};
        rules.SortCards(deal.hand, {}, int32_t(kHandSize), false);
        const std::vector<uint8_t> rest(deck.begin() + kHandSize, deck.end());
        const int32_t size = int32_t(random() % 4) + 1;
        // The first card of the rest and as many of its value as the size wants.
        for (const uint8_t card : rest)
            if (int32_t(deal.last.size()) < size && (deal.last.empty() || CardLogic::LogicValue(card) == CardLogic::LogicValue(deal.last[0])))
                deal.last.push_back(card);
        if (size == 4 && random() % 2 == 0 && deal.last.size() >= 3)
        {
            deal.last.resize(3);
            for (const uint8_t card : rest)
                if (CardLogic::LogicValue(card) != CardLogic::LogicValue(deal.last[0]))
                {
                    deal.last.push_back(card);
                    break;
                }
        }
        if (rules.GetCardType(deal.last, int32_t(deal.last.size())) != CardType::None)
            deals.push_back(std::move(deal));
    }
    return deals;
}

void BM_CardRulesOverRandomDeals(benchmark::State& state)
{
    const std::vector<Deal> deals = RandomDeals();
    CardLogic rules;
    rules.CardTypeMask = CardLogic::kAllRules;
    int64_t hinted = 0;
    for (auto _ : state)
        for (const Deal& deal : deals)
        {
            const int32_t lastN = int32_t(deal.last.size());
            benchmark::DoNotOptimize(rules.GetCardType(deal.last, lastN));
            CardArray out{};
            int32_t outN = 0;
            rules.HintCards(deal.hand, int32_t(kHandSize), deal.last, lastN, out, outN, false);
            hinted += outN > 0 && rules.CompareCard(out, outN, deal.last, lastN, false);
        }
    state.SetItemsProcessed(state.iterations() * kDeals);
    state.counters["hinted"] = double(hinted) / double(state.iterations());
}

// Whether some subset of `size` cards from `from` on of the hand beats the last play.
bool AnySubsetBeats(const CardLogic& rules, const Deal& deal, std::vector<uint8_t>& chosen, size_t from, size_t size)
{
    if (chosen.size() == size)
        return rules.CompareCard(chosen, int32_t(size), deal.last, int32_t(deal.last.size()), false);
    for (size_t i = from; i + (size - chosen.size()) <= deal.hand.size(); ++i)
    {
        chosen.push_back(deal.hand[i]);
        const bool beats = AnySubsetBeats(rules, deal, chosen, i + 1, size);
        chosen.pop_back();
        if (beats)
            return true;
    }
    return false;
}

void BM_CardRulesBySubsetSearch(benchmark::State& state)
{
    const std::vector<Deal> deals = RandomDeals();
    CardLogic rules;
    rules.CardTypeMask = CardLogic::kAllRules;
    int64_t found = 0;
    for (auto _ : state)
        for (const Deal& deal : deals)
        {
            // A play of the same size, else a bomb or the rocket.
            std::vector<uint8_t> chosen;
            const bool beats = AnySubsetBeats(rules, deal, chosen, 0, deal.last.size()) ||
                               (deal.last.size() != 4 && AnySubsetBeats(rules, deal, chosen, 0, 4)) ||
                               AnySubsetBeats(rules, deal, chosen, 0, 2);
            found += beats;
        }
    state.SetItemsProcessed(state.iterations() * kDeals);
    state.counters["found"] = double(found) / double(state.iterations());
}

constexpr int kHands = 100'000;

// 100,000 random played hands of 1 to 20 distinct cards, sorted as played.
std::vector<PlayInfo> RandomHands()
{
    std::vector<uint8_t> deck = Decks(1);
    std::mt19937 random(222);
    std::uniform_int_distribution<int> count(1, int(kHandSize));
    CardLogic sorter;
    std::vector<PlayInfo> hands(kHands);
    for (PlayInfo& hand : hands)
    {
        std::shuffle(deck.begin(), deck.end(), random);
        hand = {};
        hand.Count = uint8_t(count(random));
        std::copy_n(deck.begin(), hand.Count, hand.Cards);
        sorter.SortCards(std::span<uint8_t>(hand.Cards, kMaxCards), {}, hand.Count, false);
    }
    return hands;
}

// The classification's peer: one count per face value, then the shape (the largest count, how many values hold
// it, whether they run) looked up in a table of patterns.
struct Pattern
{
    CardType type;
    int8_t count;       // the main group's count
    int8_t minGroups;   // main groups at least
    int8_t maxGroups;   // and at most
    bool run;           // the main groups' values consecutive
    int8_t perGroup;    // cards per main group, kickers included (0: `total` instead)
    int8_t total;       // the whole hand's count when `perGroup` is 0
    int8_t pairs;       // values held twice (-1: any)
};
constexpr std::array<Pattern, 17> kPatterns = {{
    {CardType::Single, 1, 1, 1, false, 0, 1, -1},
    {CardType::Pair, 2, 1, 1, false, 0, 2, -1},
    {CardType::Triple, 3, 1, 1, false, 0, 3, -1},
    {CardType::TripleWithOne, 3, 1, 1, false, 0, 4, -1},
    {CardType::TripleWithTwo, 3, 1, 1, false, 0, 5, -1},
    {CardType::Straight, 1, 5, 12, true, 1, 0, -1},
    {CardType::PairStraight, 2, 3, 10, true, 2, 0, -1},
    {CardType::TripleRunWithPairs, 3, 2, 6, true, 5, 0, -1},
    {CardType::TripleRunWithSingles, 3, 2, 6, true, 4, 0, -1},
    {CardType::TripleRun, 3, 2, 6, true, 3, 0, -1},
    {CardType::FourWithTwoPairs, 4, 1, 1, false, 0, 8, 2},
    {CardType::FourWithPair, 4, 1, 1, false, 0, 6, 1},
    {CardType::FourWithTwo, 4, 1, 1, false, 0, 6, -1},
    {CardType::FourWithOne, 4, 1, 1, false, 0, 5, -1},
    {CardType::QuadRunWithWings, 4, 2, 5, true, 6, 0, -1},
    {CardType::QuadRun, 4, 2, 5, true, 4, 0, -1},
    {CardType::Bomb, 4, 1, 1, false, 0, 4, -1},
}};
constexpr int kHighestRun = 14;

CardType ClassifyByFaceCounts(const PlayInfo& hand)
{
    const int n = std::min<int>(hand.Count, int(kMaxCards));
    if (n == 2 && (hand.Cards[0] & 0xFE) == CardLogic::kSmallJoker && (hand.Cards[1] & 0xFE) == CardLogic::kSmallJoker)
        return CardType::Rocket;
    std::array<uint8_t, 18> counts{};
    for (int i = 0; i < n; ++i)
        ++counts[size_t(CardLogic::LogicValue(hand.Cards[i]))];
    int main = 0, groups = 0, pairs = 0, lowest = 0, highest = 0;
    for (int value = 0; value < int(counts.size()); ++value)
    {
        const int c = counts[size_t(value)];
        pairs += c == 2;
        if (c > main)
        {
            main = c;
            groups = 0;
            lowest = value;
        }
        if (c == main && c != 0)
        {
            ++groups;
            highest = value;
        }
    }
    const bool run = highest <= kHighestRun && highest - lowest + 1 == groups &&
                     std::all_of(counts.begin() + lowest, counts.begin() + highest + 1, [main](uint8_t c) { return c == main; });
    for (const Pattern& p : kPatterns)
        if (p.count == main && groups >= p.minGroups && groups <= p.maxGroups && (!p.run || run) &&
            (p.perGroup ? n == p.perGroup * groups : n == p.total) && (p.pairs < 0 || p.pairs == pairs))
            return p.type;
    return CardType::None;
}

// Types every hand with `Classify` on each round; the hands typed per round as a counter.
template<CardType (*Classify)(const PlayInfo&)>
void TypeHands(benchmark::State& state, const std::vector<PlayInfo>& hands)
{
    CardLogic::get_Instance().CardTypeMask = CardLogic::kAllRules;
    int64_t typed = 0;
    for (auto _ : state)
        for (const PlayInfo& hand : hands)
            typed += Classify(hand) != CardType::None;
    benchmark::DoNotOptimize(typed);
    state.counters["typed"] = double(typed) / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * int64_t(hands.size()));
}

// Its peer is BM_LandlordHandTypesByFaceCountTable.
void BM_LandlordHandTypesThroughTheEffectsClassification(benchmark::State& state)
{
    TypeHands<&HandEffectPanel::Classify>(state, RandomHands());
}

void BM_LandlordHandTypesByFaceCountTable(benchmark::State& state)
{
    const std::vector<PlayInfo> hands = RandomHands();
    TypeHands<&ClassifyByFaceCounts>(state, hands);
    // The share of hands both classifiers type alike: the peer does the same work.
    int64_t alike = 0;
    for (const PlayInfo& hand : hands)
        alike += ClassifyByFaceCounts(hand) == HandEffectPanel::Classify(hand);
    state.counters["alike"] = double(alike) / double(hands.size());
}
} // namespace

BENCHMARK(BM_LandlordMessagesThroughTheController)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LandlordMessagesByMemcpyLowerBound)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CardRulesOverRandomDeals)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CardRulesBySubsetSearch)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LandlordHandTypesThroughTheEffectsClassification)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LandlordHandTypesByFaceCountTable)->Unit(benchmark::kMillisecond);
} // namespace Landlord
