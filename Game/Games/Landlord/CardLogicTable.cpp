// `CardLogic`'s table state: the resets, the view seats, the multiplier and the scene restores.
#include <algorithm>
#include <bit>
#include <string>

#include "Game/Core/Common/GameLog.h"
#include "Game/Games/Landlord/CardLogic.h"
#include "Game/Games/Landlord/GameController.h"
#include "Game/Games/Landlord/NotifyCenter.h"
#include "Game/Games/Landlord/TableCommands.h"
#include "Game/Games/Landlord/TableNotices.h"
#include "Game/Games/Landlord/TableRelay.h"

namespace Landlord
{
namespace
{
constexpr const char* kTableTag = "Landlord table";
// The widest doubling a multiplier term may ask for: 2^30 still fits the 32-bit product's sign.
constexpr int32_t kMaxExponent = 30;

// Where the scene records keep what the restores read; the head bytes follow the records' own
// order of ready clock, rule A, call clock and rule B.
namespace Call
{
// Two arrays are indexed here: `kRuleWord` picks from the record's `Values`, the others from its
// `Head`, so the two constants equal to 5 do not collide.
constexpr size_t kRuleByte1 = 3, kTurnSeconds = 4, kRuleByte2 = 5, kDecisionSeconds = 7, kRuleWord = 5;
constexpr size_t kSceneFlag1 = 8, kSceneFlag2 = 9;
} // namespace Call
namespace Play
{
// `kRuleWord` and `kMask` index `Values`, the rest index `Head`. The call scene needs no mask
// index because its mask is a field of its own.
constexpr size_t kRuleByte1 = 4, kTurnSeconds = 5, kRuleByte2 = 6, kDecisionSeconds = 8, kRuleWord = 9, kMask = 10;
constexpr size_t kTurnChair = 0, kLandlordChair = 1;
// Each picks a row of `ChairBytes`; the row is then read by chair.
constexpr size_t kAutoPlay = 3, kCounts = 5;
} // namespace Play
} // namespace

CardLogic::CardLogic()
{
    ResetMultiplier(1);
    m_Relay = sr::New<TableRelay>();
    m_Relay->Bind(this);
}

// The relay was bound to this object, so its listeners come off before the object is gone.
CardLogic::~CardLogic()
{
    if (m_Relay)
        m_Relay->Remove();
}

void CardLogic::Init()
{
    GameController::Instance()->ResetTable(false);
    AddListeners();
    ResetSelection();
}

void CardLogic::AddListeners()
{
    m_Relay->Add();
}

void CardLogic::RemoveListeners()
{
    m_Relay->Remove();
}

bool CardLogic::HasListeners() const
{
    return m_Relay->IsAdded();
}

void CardLogic::PostNotification(std::string_view name, sr::Object* argument)
{
    NotifyCenter::Post(name, argument);
}

void CardLogic::RegisterDirectHandlers()
{
    NotifyCenter::SetHandler<TableSetupCommand>(Notice::RoomOptionsDirect);
    NotifyCenter::SetHandler<SideSetupCommand>(Notice::SecondSetupDirect);
    NotifyCenter::SetHandler<TableStartCommand>(Notice::TableDirectNotice);
    NotifyCenter::SetHandler<IdleSceneCommand>(Notice::IdleSceneRestored);
    NotifyCenter::SetHandler<HandStartCommand>(Notice::HandStartDirect);
    NotifyCenter::SetHandler<DealCommand>(Notice::DealDirect);
    NotifyCenter::SetHandler<AllHandsCommand>(Notice::AllHandsDirect);
}

// The whole record is replaced first, so the doubling counts and show flags of an earlier hand go
// too. With those at zero `TotalMultiplier` gives back `base`: base x 100 / 100.
void CardLogic::ResetMultiplier(int32_t base)
{
    Multiplier = MultiplierInfo{};
    Multiplier.Base = base;
    Multiplier.Score = 1;
    Multiplier.Exponent = 0;
    Multiplier.Factor = 1;
    Multiplier.Percent = 100;
}

// The notice goes out last, so its listeners read the cleared state. The hands, their counts and
// the turn chair stay as they are.
void CardLogic::ResetHand()
{
    LandlordChair = kNoChair;
    ClearSelection();
    ResetMultiplier(1);
    // Clears just the slots in use, so it has to run before the count itself goes to 0.
    std::fill_n(LastPlayCards.begin(), std::min<size_t>(LastPlayCount, kMaxCards), uint8_t(0));
    LastPlayCount = 0;
    PostNotification(Notice::MultiplierReset);
}

void CardLogic::ResetSelection()
{
    ClearSelection();
    PressedCard = -1;
    AutoPlayFlags.fill(0);
}

void CardLogic::ClearSelection()
{
    SelectedCards.fill(kFreeSlot);
}

int32_t CardLogic::SelectedCount() const
{
    return int32_t(std::count_if(SelectedCards.begin(), SelectedCards.end(), [](uint8_t card) { return card != kFreeSlot && card != 0; }));
}

int32_t CardLogic::ViewSeat(int32_t chair, int32_t own)
{
    // With own chair 1, chair 1 gives 2, chair 2 gives 3 % 3 = 0 and chair 0 gives 1. The second
    // remainder is for negative differences, as `%` keeps the dividend's sign: chair 0 with own
    // 255 gives -253, remainder -1, and so 2. The result can therefore index three seats directly.
    return ((chair - own + 2) % 3 + 3) % 3;
}

int32_t CardLogic::OwnChair() const
{
    const sr::Ref<GameController> controller = GameController::Instance();
    const sr::Ref<GameCore::IUserInfo> me = controller->GetMyPlayer();
    // The player's own record decides the chair; the controller's stored chair serves while there
    // is no such record.
    return me ? me->get_ChairId() : controller->get_MyChair();
}

int32_t CardLogic::ViewSeat(int32_t chair) const
{
    return ViewSeat(chair, OwnChair());
}

int32_t CardLogic::DoublingFactor() const
{
    int32_t sum = 0;
    for (const uint8_t count : Multiplier.DoublingCounts)
        sum += count;
    // Each count adds to the exponent, so counts of 1, 2 and 0 give 2^3 = 8, and no doubling gives
    // 1.
    return int32_t(uint32_t(1) << std::min(sum, kMaxExponent));
}

int32_t CardLogic::ShowFactor() const
{
    const uint8_t largest = *std::max_element(std::begin(Multiplier.ShowOnPlayFlags), std::end(Multiplier.ShowOnPlayFlags));
    // A flag holds the factor itself. Zero flags must yield 1, or the whole product in
    // `TotalMultiplier` would be 0.
    return largest == 0 ? 1 : largest;
}

int32_t CardLogic::TotalMultiplier() const
{
    // The server's terms wrap as 32-bit products do; the exponent is bounded so the shift is defined.
    // The record is packed: its fields are copied before a reference can bind to them.
    const int32_t storedExponent = Multiplier.Exponent;
    const int32_t exponent = std::clamp(storedExponent, 0, kMaxExponent);
    uint32_t product = uint32_t(1) << exponent;
    for (const int32_t term : {Multiplier.Base, Multiplier.Score, Multiplier.Factor, Multiplier.Percent, DoublingFactor(), ShowFactor()})
        product *= uint32_t(term);
    // `Percent` is in hundredths, so the division comes once, after all the products, and drops
    // any fraction. Exponent 2, base 3, percent 150 and one doubling give 4 x 3 x 150 x 2 = 3600,
    // hence 36.
    return int32_t(product) / 100;
}

int32_t CardLogic::HandCount(int32_t n, const char* what) const
{
    if (n > HandCapacity)
    {
        GameCore::LogWithStack(std::string(what) + ": " + std::to_string(n) + " cards cut to " + std::to_string(HandCapacity),
                               kTableTag);
        return HandCapacity;
    }
    return std::max(n, 0);
}

void CardLogic::FillHand(size_t chair, std::span<const uint8_t> from, int32_t count, const char* what)
{
    if (chair >= kChairs)
        return;
    // Cut twice: to `HandCapacity` with a log line, then silently to the bytes left at `from`. An
    // empty source leaves an empty hand.
    const int32_t n = std::min(HandCount(count, what), int32_t(from.size()));
    CardArray& hand = Hands[chair];
    hand.fill(0);
    std::copy_n(from.begin(), n, hand.begin());
    CardCounts[chair] = uint8_t(n);
    SortCards(std::span<uint8_t>(hand.data(), HandCapacity), {}, n, false);
}

// Each step stores its part of the state before posting the notice for it, because listeners may
// read this object as well as the record. Keep a new field's assignment ahead of the notice that
// announces it.
void CardLogic::RestoreCallScene(const LandlordScene20& scene)
{
    RuleByte1 = scene.Head[Call::kRuleByte1];
    TurnSeconds = scene.Head[Call::kTurnSeconds];
    RuleByte2 = scene.Head[Call::kRuleByte2];
    DecisionSeconds = scene.Head[Call::kDecisionSeconds];
    RuleWord = scene.Values[Call::kRuleWord];
    PostNotification(Notice::CallSceneBegin);
    std::copy_n(scene.AutoPlay, kChairs, AutoPlayFlags.begin());
    const int32_t own = OwnChair();
    // The own chair may lie outside the table, so the range is tested before it is used as an
    // index; such a player counts as not playing automatically.
    MyAutoPlay = own >= 0 && own < int32_t(kChairs) && AutoPlayFlags[size_t(own)] != 0;
    const sr::Ref<RecordNotice> record = RecordNotice::Of(scene);
    PostNotification(Notice::CallSceneRules, record.Get());
    CardTypeMask = uint64_t(scene.Long287);
    const std::span<const uint8_t> hands(scene.Hands);
    // The hands lie back to back: counts of 17, 20 and 17 start at 0, 17 and 37. `FillHand` never
    // stores more than the bytes left, so the offset cannot pass the array's end and `subspan`
    // stays valid.
    size_t offset = 0;
    for (size_t chair = 0; chair < kChairs; ++chair)
    {
        FillHand(chair, hands.subspan(offset), scene.ChairBytesC[chair], "Calling scene hand");
        offset += CardCounts[chair];
    }
    for (const std::string_view name : {Notice::RedrawHand, Notice::CallSceneHands, Notice::CallSceneSeats})
        PostNotification(name, record.Get());
    // The cut keeps the copy inside the buffer. Slots beyond the count keep their earlier bytes,
    // so read the buffer only up to `BottomCount`.
    BottomCount = uint8_t(std::min<size_t>(scene.Byte286, kBottomSlots));
    std::copy_n(scene.Bytes, BottomCount, BottomCardBuffer.begin());
    PostNotification(Notice::CallSceneBottom, record.Get());
    Multiplier = scene.Multiplier;
    PostNotification(Notice::CallSceneMultiplier, record.Get());
    SceneFlag1 = scene.Head[Call::kSceneFlag1];
    SceneFlag2 = scene.Head[Call::kSceneFlag2];
}

void CardLogic::RestorePlayScene(const LandlordScene22& scene)
{
    RuleByte1 = scene.Head[Play::kRuleByte1];
    TurnSeconds = scene.Head[Play::kTurnSeconds];
    RuleByte2 = scene.Head[Play::kRuleByte2];
    DecisionSeconds = scene.Head[Play::kDecisionSeconds];
    RuleWord = scene.Values[Play::kRuleWord];
    const sr::Ref<RecordNotice> record = RecordNotice::Of(scene);
    PostNotification(Notice::PlaySceneBegin, record.Get());
    // The mask arrives as a plain value here. Widening it through a signed type can only set bits
    // above the rule bits 0 to 20.
    CardTypeMask = uint64_t(int64_t(scene.Values[Play::kMask]));
    std::copy_n(scene.ChairBytes[Play::kAutoPlay], kChairs, AutoPlayFlags.begin());
    const int32_t own = OwnChair();
    MyAutoPlay = own >= 0 && own < int32_t(kChairs) && AutoPlayFlags[size_t(own)] != 0;
    PostNotification(Notice::PlaySceneRules, record.Get());
    const std::span<const uint8_t> hands(scene.Hands);
    const std::span<const uint8_t> played(scene.PlayedA);
    size_t offset = 0;
    for (size_t chair = 0; chair < kChairs; ++chair)
    {
        FillHand(chair, hands.subspan(offset), scene.ChairBytes[Play::kCounts][chair], "Playing scene hand");
        // Played cards sit at the hand's offset, within the played array.
        const std::span<const uint8_t> from = played.subspan(std::min(offset, played.size()));
        const int32_t n = std::min(HandCount(scene.ChairBytesA[chair], "Playing scene played cards"), int32_t(from.size()));
        PlayedCards[chair].fill(0);
        // Unlike the hands, played cards are not sorted and keep the order the record gives them.
        std::copy_n(from.begin(), n, PlayedCards[chair].begin());
        PlayedCounts[chair] = uint8_t(n);
        offset += CardCounts[chair];
    }
    for (const std::string_view name : {Notice::RestoreCardArea, Notice::PlaySceneHands, Notice::PlaySceneSeats})
        PostNotification(name, record.Get());
    BottomCount = uint8_t(std::min<size_t>(scene.Byte615, kBottomSlots));
    std::copy_n(scene.Bytes, BottomCount, BottomCardBuffer.begin());
    // Both chairs are set before the turn notice; the notices posted earlier in this restore still
    // see the previous ones.
    TurnChair = scene.Head[Play::kTurnChair];
    LandlordChair = scene.Head[Play::kLandlordChair];
    PostNotification(Notice::PlaySceneTurn, record.Get());
    PostNotification(Notice::PlaySceneBottom, record.Get());
    Multiplier = scene.Multiplier;
    PostNotification(Notice::PlaySceneMultiplier, record.Get());
    // The count is cut to 45 first, as it also bounds the copy below. The array is zeroed in
    // between, so a shorter play leaves no old cards behind.
    LastPlayCount = uint8_t(Bounded(kMaxCards, scene.Byte275));
    LastPlayCards.fill(0);
    std::copy_n(scene.LastCards, LastPlayCount, LastPlayCards.begin());
    PostNotification(Notice::PlaySceneLastPlay, record.Get());
    PostNotification(Notice::PlaySceneDone, record.Get());
}

// Takes over the rules without posting a notice and puts the multiplier back to base 1.
void CardLogic::ApplyRules(const LandlordScene23& scene)
{
    RuleByte1 = scene.Head[2];
    TurnSeconds = scene.Head[3];
    RuleByte2 = scene.Head[4];
    DecisionSeconds = scene.Head[6];
    RuleWord = scene.RuleC;
    CardTypeMask = uint64_t(scene.RuleD);
    ResetMultiplier(1);
}

std::string_view CardLogic::VoicePrefix(int32_t chair) const
{
    const bool first = chair >= 0 && chair < int32_t(kChairs) && Sexes[size_t(chair)] == 1;
    return kVoicePrefixes[first ? 0 : 1];
}
} // namespace Landlord
