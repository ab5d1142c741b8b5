#pragma once
// The landlord card rules: ranks, the classifier under the table's rule mask, whether a play
// beats another, the hand sorts, the hint and the auto play. A card is a byte: the high nibble
// the suit, the low nibble the face 1 to 13; 0x4E and 0x4F are the jokers, 0 no card. Every
// routine reads its cards as (array, count) and rebuilds what it needs on each call; a count
// beyond 45 or beyond its array is cut with one line, so nothing reads past an array.
// `CardLogic` is the game's plain singleton; it also keeps the table's card state that the auto
// play reads.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Game/Games/Landlord/LandlordRecords.h"
#include "Game/Platform/Runtime/Singleton.h"
#include "ScriptAPI/ScriptTypes.h"

namespace Landlord
{
class TableRelay;

enum class CardType : uint8_t
{
    None = 0,
    Single = 1,
    Pair = 2,
    Straight = 4,
    Triple = 7,
    TripleWithOne = 8,
    TripleWithTwo = 9,
    TripleWithPair = 10,
    PairStraight = 12,
    TripleRun = 14,
    TripleRunWithSingles = 16,
    TripleRunWithTwo = 18,
    TripleRunWithPairs = 20,
    FourWithOne = 23,
    FourWithTwo = 24,
    FourWithPair = 25,
    FourWithTwoPairs = 26,
    QuadRun = 28,
    QuadRunWithWings = 36,
    Bomb = 39,
    Rocket = 41,
};

using CardArray = std::array<uint8_t, kMaxCards>;
using Cards = std::span<const uint8_t>;

class CardLogic final : public GamePlatform::SimpleSingleton<CardLogic>
{
public:
    static constexpr uint8_t kSmallJoker = 0x4E;
    static constexpr uint8_t kBigJoker = 0x4F;
    static constexpr uint8_t kNoTurn = 255;
    // Every rule bit of the mask (0 to 20).
    static constexpr uint64_t kAllRules = (uint64_t(1) << 21) - 1;

    // The rules' two fields.
    uint64_t CardTypeMask = 0;
    uint8_t SortMode = 0;

    static constexpr uint8_t kNoChair = 255;
    static constexpr uint8_t kFreeSlot = 255;
    static constexpr size_t kBottomSlots = 12;
    static constexpr size_t kNameSlots = 45;

    CardLogic();
    ~CardLogic();

    // The table's card state, kept by the relay below; per-chair arrays by server chair.
    sr::StaticRef<KolviEngine::GameObject> TableRoot;
    sr::StaticRef<KolviEngine::GameObject> SideRoot;
    // Every hand and played-cards count is cut to this.
    uint8_t HandCapacity = 29;
    uint8_t TurnChair = kNoTurn;
    uint8_t LastPlayCount = 0;
    bool MyAutoPlay = false;
    std::array<CardArray, kChairs> Hands{};
    std::array<uint8_t, kChairs> CardCounts{};
    CardArray LastPlayCards{};
    std::vector<uint8_t> BottomCards;
    uint8_t RuleByte1 = 0;
    uint8_t RuleByte2 = 0;
    uint8_t TurnSeconds = 0;
    uint8_t DecisionSeconds = 0;
    uint8_t LandlordChair = kNoChair;
    int32_t RuleWord = 1;
    std::array<uint8_t, kChairs> Sexes{};
    MultiplierInfo Multiplier{};
    std::array<std::string, kNameSlots> PlayerNames{};
    std::array<uint8_t, kChairs> DealtCounts{};
    uint8_t SetUpFlag = 0;
    std::array<uint8_t, kChairs> AutoPlayFlags{};
    int32_t TimeoutCount = 0;
    std::array<CardArray, kChairs> PlayedCards{};
    std::array<uint8_t, kChairs> PlayedCounts{};
    CardArray SelectedCards{};
    // The kind byte of each chair's call answer of value 3.
    std::array<uint8_t, kChairs> CallKinds{};
    // Each chair's level, which picks the kind of its derived choice.
    std::array<uint8_t, kChairs> ChairLevels{};
    // The card a press began on, -1 while no press is under way.
    int32_t PressedCard = -1;
    int32_t PlayCounter = 0;
    uint8_t BottomCount = 0;
    std::array<uint8_t, kBottomSlots> BottomCardBuffer{};
    uint8_t SceneFlag1 = 0;
    uint8_t SceneFlag2 = 0;
    bool ShowAllHands = false;
    int32_t RoomOptionFlag = 0;
    // The background music option the player picked (0 to 2); it outlives the table's panels.
    uint8_t MusicOption = 0;

    // The table's start: the controller's per-table reset, this object as the instance, the
    // listeners and a free selection.
    void Init();
    // The relay's listeners of the game's events; adding twice registers once, removing does
    // nothing once the bus is gone.
    void AddListeners();
    void RemoveListeners();
    bool HasListeners() const;
    static void PostNotification(std::string_view name, sr::Object* argument = nullptr);
    // The seven commands of the table's direct notifications.
    static void RegisterDirectHandlers();

    void ResetMultiplier(int32_t base);
    void ResetHand();
    void ResetSelection();
    void ClearSelection();
    int32_t SelectedCount() const;
    // Chair c at view seat (c - own + 2) mod 3: 2 is the local seat, 0 the next chair, 1 the
    // previous one. The second form reads the own chair from the controller.
    static int32_t ViewSeat(int32_t chair, int32_t own);
    int32_t ViewSeat(int32_t chair) const;
    int32_t OwnChair() const;
    // The chair's voice and portrait prefix by its `Sexes` byte (1 the first, else the second);
    // a chair outside the table takes the second.
    static constexpr std::array<std::string_view, 2> kVoicePrefixes = {"man", "woman"};
    std::string_view VoicePrefix(int32_t chair) const;
    int32_t TotalMultiplier() const;
    int32_t DoublingFactor() const;
    int32_t ShowFactor() const;
    // The count of a hand or played-cards array actually stored: cut to `HandCapacity` with one line.
    int32_t HandCount(int32_t n, const char* what) const;
    // Hand i from the first `count` bytes at `from`, sorted high to low; cut as `HandCount`.
    void FillHand(size_t chair, std::span<const uint8_t> from, int32_t count, const char* what);

    // The scene restores and the rules scene, from the relay.
    void RestoreCallScene(const LandlordScene20& scene);
    void RestorePlayScene(const LandlordScene22& scene);
    void ApplyRules(const LandlordScene23& scene);

    // The classifier, the comparison and the hint (`out` receives at most 45 cards).
    CardType GetCardType(Cards cards, int32_t n) const;
    bool CompareCard(Cards mine, int32_t myN, Cards last, int32_t lastN, bool free) const;
    void HintCards(Cards hand, int32_t handN, Cards last, int32_t lastN, CardArray& out, int32_t& outN, bool free) const;
    // The search behind the hint, not yet checked against the last play.
    void FindBeatingCards(Cards hand, int32_t handN, Cards last, int32_t lastN, CardArray& out, int32_t& outN) const;
    // Plays for the local player when his turn runs out: the hint when he leads or plays
    // automatically, else a pass. False (and nothing sent) off his turn.
    bool AutoPlay();

    // Sorts the first min(n, 45) cards high to low (low to high with `ascending`), the optional
    // per-card marks moving with them; sort mode 1 then groups them.
    void SortCards(std::span<uint8_t> cards, std::span<uint8_t> flags, int32_t n, bool ascending) const;
    // Largest groups first, then smaller ones, then single cards, each part high to low (sort
    // mode 0: high to low).
    void GroupSort(std::span<uint8_t> cards, int32_t n) const;
    static void ReverseCards(std::span<uint8_t> cards, int32_t n);

    // Building blocks.
    static int32_t LogicValue(uint8_t card);
    static int32_t SortKey(uint8_t card);
    static bool RanksBelow(uint8_t a, uint8_t b) { return LogicValue(a) < LogicValue(b); }
    static int32_t CollectByCount(Cards cards, int32_t n, CardArray& out, int32_t k);
    static int32_t CountValuesWithCount(Cards cards, int32_t n, int32_t k);
    static bool IsRun(Cards cards, int32_t n, int32_t k);
    static bool IsSameValue(Cards cards, int32_t n);
    static bool IsRocket(Cards cards, int32_t n);
    static int32_t HighestValueWithCount(Cards cards, int32_t n, int32_t k);
    static int32_t LowestValueWithCount(Cards cards, int32_t n, int32_t k);
    static int32_t ExtremeValue(Cards cards, int32_t n, int32_t mode);
    static int32_t FirstGroupAbove(Cards groups, int32_t m, uint8_t card, int32_t step);
    static int32_t RemoveCards(Cards cards, int32_t k, std::span<uint8_t> from, int32_t fromN);
    static int32_t CompactCards(std::span<uint8_t> cards, int32_t n);

    // The count actually read: n cut to 45 and to the array, with one line when it was cut.
    static int32_t Bounded(size_t arraySize, int32_t n);

private:
    sr::StaticRef<TableRelay> m_Relay;
    bool Allows(int bit) const { return (CardTypeMask >> bit) & 1; }
    static void BubbleSortDescending(std::span<uint8_t> cards, std::span<uint8_t> flags, int32_t n);
    static bool RunSearch(Cards hand, int32_t handN, Cards last, int32_t lastN, CardArray& out, int32_t& outN, int32_t width,
                          bool fromLowest);
    static bool TripleWithKickers(Cards hand, int32_t handN, Cards last, int32_t lastN, CardArray& out, int32_t& outN, int32_t kind);
    static bool TripleRunWithWings(Cards hand, int32_t handN, Cards last, int32_t lastN, CardArray& out, int32_t& outN, int32_t kind);
    static bool SplitGroup(Cards hand, int32_t handN, CardArray& out, int32_t& outN, Cards last, int32_t lastN);
    static bool BiggerBomb(Cards hand, int32_t handN, CardArray& out, int32_t& outN, int32_t fromCount);
};
} // namespace Landlord
