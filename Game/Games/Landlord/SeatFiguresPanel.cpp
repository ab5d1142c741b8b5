/*
 * Animates the figures around the table and lays out the cards they hold and play. Notices come in
 * by name, Cases() maps them to a case, and OnNotification checks the payload before it calls the
 * method for that moment. Chairs are table positions; CardLogic's ViewSeat turns them into view
 * seats, where 0 and 1 are the others and 2 is the player's own. SeatAt gathers a view seat's
 * objects, and figure B's active switch decides which animator and card rows are used, so figures
 * must be chosen before states are played. Played cards appear a frame later through a coroutine.
 */
#include "Game/Games/Landlord/SeatFiguresPanel.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Common/ViewUtil.h"
#include "Game/Core/Events/CoreEvents.h"
#include "Game/Games/Landlord/CardLogic.h"
#include "Game/Games/Landlord/GameController.h"
#include "Game/Games/Landlord/NotifyCenter.h"
#include "Game/Games/Landlord/TableAssetLoader.h"
#include "Game/Games/Landlord/TableNotices.h"
#include "Game/Games/Landlord/TurnClockPanel.h"

namespace Landlord
{
namespace SeatFigures
{
constexpr const char* kOwner = "Seat figures";
constexpr const char* kNoAnimator = "Seat figure without an animator";

// Notices are strings and cannot be switched on, so Cases() translates each name into one of these
// constants for OnNotification.
enum Case
{
    HandPlayedCase,
    PlayerSatCase,
    PlayerLeftCase,
    ShowEffectCase,
    ClearSeatCase,
    ClearAllCase,
    EnterIdleCase,
    RoundOverCase,
    RestoreCallingCase,
    RestorePlayingCase,
    ResetCase,
    CallGestureCase,
    DecisionGestureCase,
    ExpressionCase,
    ClockWarningCase,
};

// The relay's names for the table's moments: a hand's first notice, the core's sit-down and
// stand-up, the deal's effect timer, the next turn's clearing (77) and the new lead's (82), the
// table's start, the round's end (a flagged room's game end or the result's close), the restored
// seats, the hand's start (51), the call answer (62), the show-hand answer (69); the chat's
// expression and the turn clock's warnings.
const std::vector<std::pair<std::string_view, Case>>& Cases()
{
    // The same table feeds the subscription and the dispatch, so a name added here is both
    // received and found; it still needs its case in OnNotification's switch. The table is built
    // on first use.
    static const std::vector<std::pair<std::string_view, Case>> cases = {
        {Notice::PlayStarted, HandPlayedCase},
        {Notice::CoreRelay30B, PlayerSatCase},
        {Notice::CoreRelay33B, PlayerLeftCase},
        {Notice::DealTimer, ShowEffectCase},
        {Notice::ClearPlayedCards, ClearSeatCase},
        {Notice::ClearAllPlayedCards, ClearAllCase},
        {Notice::TableStarted, EnterIdleCase},
        {Notice::ResetRelayB, RoundOverCase},
        {Notice::CallSceneSeats, RestoreCallingCase},
        {Notice::PlaySceneSeats, RestorePlayingCase},
        {Notice::HandStartRelay, ResetCase},
        {Notice::Msg62Relay2, CallGestureCase},
        {Notice::ShowHandAnsweredRelay, DecisionGestureCase},
        {SeatFiguresPanel::kExpression, ExpressionCase},
        {TurnClockPanel::kWarning, ClockWarningCase},
    };
    return cases;
}

// Accepts null, so callers can pass a seat's missing root, figure or card without checking it.
void Show(KolviEngine::Transform* object, bool shown)
{
    if (object)
        object->get_gameObject()->SetActive(shown);
}

// Looks at the object's own switch, not at its parents'. A figure under a hidden seat root
// therefore still counts as active, and a missing one counts as inactive.
bool Active(KolviEngine::Transform* object) { return object && object->get_gameObject()->get_activeSelf(); }

// The other seat that reacts: one of the two chairs after the given one, drawn by the engine.
int32_t ReactingChair(int32_t chair) { return (chair + KolviEngine::Random::Range(1, 3)) % int32_t(kChairs); }

// Chairs arrive inside messages and later index arrays such as CardCounts, so handlers test them
// with this first.
bool IsChair(int32_t chair) { return chair >= 0 && chair < int32_t(kChairs); }
} // namespace SeatFigures

KV_REFLECT(SeatFiguresPanel, "Kolvi.Game.Landlord", "SeatFiguresPanel", GameCore::kGameAssembly)
{
    KV_F(OwnFigureA);
    KV_F(OwnFigureB);
    KV_F(OwnAnimatorA);
    KV_F(OwnAnimatorB);
    KV_F(Seat0Root);
    KV_F(Seat0FigureA);
    KV_F(Seat0FigureB);
    KV_F(Seat0AnimatorA);
    KV_F(Seat0AnimatorB);
    KV_F(Seat1Root);
    KV_F(Seat1FigureA);
    KV_F(Seat1FigureB);
    KV_F(Seat1AnimatorA);
    KV_F(Seat1AnimatorB);
    KV_F(EffectObject);
    KV_F(Seat0Prop);
    KV_F(Seat1Prop);
    KV_F(OwnProp);
    KV_F(PlacedCount);
    b.Trace(&SeatFiguresPanel::RowElements);
    KV_M(Awake);
}

void SeatFiguresPanel::BindChildren()
{
    using GameCore::FindChildComponentLogged;
    using GameCore::FindChildLogged;
    using SeatFigures::kOwner;
    KolviEngine::Transform* root = get_transform().Get();
    // A figure and its animator come from the same path: the animator is a component on the figure
    // object itself.
    const auto bindSeat = [&](const std::string& rootName, sr::Ref<KolviEngine::Transform>& seatRoot,
                              sr::Ref<KolviEngine::Transform>& a, sr::Ref<KolviEngine::Transform>& b,
                              sr::Ref<KolviEngine::Animator>& animatorA, sr::Ref<KolviEngine::Animator>& animatorB) {
        seatRoot = FindChildLogged(root, rootName, kOwner);
        a = FindChildLogged(root, rootName + "/" + kFigureA, kOwner);
        b = FindChildLogged(root, rootName + "/" + kFigureB, kOwner);
        animatorA = FindChildComponentLogged<KolviEngine::Animator>(root, rootName + "/" + kFigureA, kOwner);
        animatorB = FindChildComponentLogged<KolviEngine::Animator>(root, rootName + "/" + kFigureB, kOwner);
    };
    bindSeat(kSeat0Root, Seat0Root, Seat0FigureA, Seat0FigureB, Seat0AnimatorA, Seat0AnimatorB);
    bindSeat(kSeat1Root, Seat1Root, Seat1FigureA, Seat1FigureB, Seat1AnimatorA, Seat1AnimatorB);
    // The player's own figures have no common root to bind, which is why SeatAt returns a null
    // root for that seat.
    OwnFigureA = FindChildLogged(root, kOwnFigureA, kOwner);
    OwnFigureB = FindChildLogged(root, kOwnFigureB, kOwner);
    OwnAnimatorA = FindChildComponentLogged<KolviEngine::Animator>(root, kOwnFigureA, kOwner);
    OwnAnimatorB = FindChildComponentLogged<KolviEngine::Animator>(root, kOwnFigureB, kOwner);
    EffectObject = FindChildLogged(root, kEffect, kOwner);
    // Stores the rows one after another in a flat array: element i of row r is at r * kRow + i,
    // and its object is named by the row's prefix followed by i. RowElements must keep this
    // layout, since the rows are read back by position.
    for (size_t i = 0; i < kRow; ++i)
        for (size_t row = 0; row < kRowPrefixes.size(); ++row)
            RowElements[row * kRow + i] = FindChildLogged(root, kRowPrefixes[row] + std::to_string(i), kOwner);
}

// Returns plain pointers into the panel's references, meant for use right away and not for
// keeping. A value other than 0 or 1 gives the own seat.
SeatFiguresPanel::Seat SeatFiguresPanel::SeatAt(int32_t viewSeat)
{
    const auto rows = [this](size_t first) {
        // After the three seats' slots, each seat's held A, thrown A, held B, thrown B.
        first += 3;
        return std::array<Row, 4>{RowAt(first), RowAt(first + 1), RowAt(first + 2), RowAt(first + 3)};
    };
    switch (viewSeat)
    {
    // The argument is the seat's first row within the card-back rows: seat 0 reads rows 3 to 6,
    // seat 1 rows 7 to 10 and the own seat rows 11 to 14.
    case 0: return {Seat0Root.Get(), Seat0FigureA.Get(), Seat0FigureB.Get(), Seat0AnimatorA.Get(), Seat0AnimatorB.Get(), Seat0Prop.Get(), rows(0)};
    case 1: return {Seat1Root.Get(), Seat1FigureA.Get(), Seat1FigureB.Get(), Seat1AnimatorA.Get(), Seat1AnimatorB.Get(), Seat1Prop.Get(), rows(4)};
    default: return {nullptr, OwnFigureA.Get(), OwnFigureB.Get(), OwnAnimatorA.Get(), OwnAnimatorB.Get(), OwnProp.Get(), rows(8)};
    }
}

bool SeatFiguresPanel::FigureBActive(int32_t viewSeat) const
{
    // SeatAt is not const, hence the cast; it only reads members, so the panel is not changed.
    return SeatFigures::Active(const_cast<SeatFiguresPanel*>(this)->SeatAt(viewSeat).figureB);
}

void SeatFiguresPanel::GetNotificationNames()
{
    for (const auto& [name, _] : SeatFigures::Cases())
        NameList.emplace_back(name);
}

// A payload that is missing or cannot be read as the expected type makes its case do nothing.
void SeatFiguresPanel::OnNotification(std::string_view name, sr::Object* argument)
{
    using SeatFigures::Active;
    using SeatFigures::IsChair;
    using SeatFigures::Show;
    const auto& cases = SeatFigures::Cases();
    const auto found = std::find_if(cases.begin(), cases.end(), [name](const auto& entry) { return entry.first == name; });
    if (found == cases.end())
        return;
    CardLogic& logic = CardLogic::get_Instance();
    const sr::Ref<GameController> controller = GameController::Instance();
    // Sit and stand events carry a table id, and those of other tables must not move this table's
    // figures. Without an own player no table matches.
    const auto ownTable = [&](int32_t tableId) {
        const sr::Ref<GameCore::IUserInfo> me = controller->GetMyPlayer();
        return me && me->get_TableId() == tableId;
    };
    switch (found->second)
    {
    case SeatFigures::HandPlayedCase:
        if (const std::optional<PlayInfo> hand = RecordNotice::Read<PlayInfo>(argument))
            HandPlayed(*hand);
        break;
    case SeatFigures::PlayerSatCase:
        if (auto* seat = argument ? sr::As<GameCore::UserSatEvent>(argument) : nullptr; seat && ownTable(seat->TableId))
            PlayerSat(seat->UserId, seat->Chair);
        break;
    case SeatFigures::PlayerLeftCase:
        if (auto* seat = argument ? sr::As<GameCore::UserStoodEvent>(argument) : nullptr; seat && ownTable(seat->TableId))
        {
            // An invalid chair is mapped to 2, the own seat, which the next test leaves alone; so
            // one comparison covers both situations.
            const int32_t view = IsChair(seat->Chair) ? logic.ViewSeat(seat->Chair) : 2;
            if (view != 2)
                Show(SeatAt(view).root, false); // the own seat stays
        }
        break;
    case SeatFigures::ShowEffectCase:
        // The coroutine receives a counted reference, which keeps the panel object alive while the
        // effect's wait runs.
        if (const std::optional<float> seconds = UnboxArgument<float>(argument))
            StartCoroutine(TableEffect(sr::Ref<SeatFiguresPanel>(this), *seconds));
        break;
    case SeatFigures::ClearSeatCase:
        // Clears the chair that plays next, not the one that has just played, so the other hands
        // stay visible.
        if (const std::optional<PlayInfo> turn = RecordNotice::Read<PlayInfo>(argument))
            ClearSeatCards(turn->NextChair);
        break;
    case SeatFigures::ClearAllCase: ClearAllSeats(); break;
    // Null selects each seat's waiting state. Here the figures are chosen anew as well, while a
    // reset keeps the ones already shown.
    case SeatFigures::EnterIdleCase: ForOccupied(nullptr, false, true); break;
    // The end of a round is a reset that first removes the played cards; the reset notice alone
    // leaves them lying.
    case SeatFigures::RoundOverCase:
        ClearAllSeats();
        [[fallthrough]];
    case SeatFigures::ResetCase: ForOccupied(nullptr, false, false); break;
    case SeatFigures::RestoreCallingCase:
        // The scene record only has to be readable. What is shown comes from the controller's
        // players and CardLogic's card counts, so those must be up to date before this notice.
        if (RecordNotice::Read<LandlordScene20>(argument))
            ForOccupied(kPlaying, true, true);
        break;
    case SeatFigures::RestorePlayingCase:
        if (RecordNotice::Read<LandlordScene22>(argument))
            ForOccupied(kPlaying, true, true);
        break;
    case SeatFigures::CallGestureCase:
        if (const std::optional<LandlordRecord61> call = RecordNotice::Read<LandlordRecord61>(argument); call && IsChair(call->Chair))
        {
            // Value 1 plays the call, 2 and 3 the accept gesture, and anything else the pass.
            const int32_t value = call->Value;
            PlayState(logic.ViewSeat(call->Chair), value == 1 ? kCall : value == 2 || value == 3 ? kAccept : kPass);
        }
        break;
    case SeatFigures::DecisionGestureCase:
        // In this record the chair is taken from the Flag field.
        if (const std::optional<LandlordRecord68> answer = RecordNotice::Read<LandlordRecord68>(argument);
            answer && IsChair(answer->Flag))
        {
            const int32_t value = answer->Value;
            PlayState(logic.ViewSeat(answer->Flag), value > 0 ? kAccept : kPass);
        }
        break;
    case SeatFigures::ExpressionCase:
        if (const std::optional<int64_t> packed = UnboxArgument<int64_t>(argument))
        {
            // The low 32 bits hold the chair and the high 32 bits the expression. For example
            // 12884901889 is 3 * 4294967296 + 1: chair 1 plays "expression_3", provided 3 is below
            // kExpressions. Negative halves stay negative after the split and are refused by the
            // range test.
            const int32_t chair = int32_t(uint32_t(uint64_t(*packed)));
            const int64_t index = *packed >> 32;
            if (IsChair(chair) && index >= 0 && index < int64_t(kExpressions))
                PlayState(logic.ViewSeat(chair), ("expression_" + std::to_string(index)).c_str());
        }
        break;
    case SeatFigures::ClockWarningCase:
        if (const std::optional<ClockWarningInfo> warning = RecordNotice::Read<ClockWarningInfo>(argument);
            warning && IsChair(warning->Chair))
            ClockWarning(warning->Chair, warning->SecondsLeft);
        break;
    }
}

// Plays on the animator of the visible figure: B's when figure B is active, otherwise A's. Calling
// it before ShowFigure would animate the figure about to be hidden. A missing animator is logged
// as an error and the state is skipped.
void SeatFiguresPanel::PlayState(int32_t viewSeat, const char* state)
{
    const Seat seat = SeatAt(viewSeat);
    KolviEngine::Animator* animator = SeatFigures::Active(seat.figureB) ? seat.animatorB : seat.animatorA;
    if (!animator)
    {
        KolviEngine::Debug::LogError(sr::Autorelease(sr::String::FromUtf8(SeatFigures::kNoAnimator)));
        return;
    }
    animator->Play(sr::Autorelease(sr::String::FromUtf8(state)));
}

// Hides all four rows first, including those of the figure not in use, so nothing remains from an
// earlier hand or a swapped figure. It then shows the first cards of the visible figure's two
// rows.
void SeatFiguresPanel::ShowCardBacks(int32_t viewSeat, int32_t thrown, int32_t held)
{
    const Seat seat = SeatAt(viewSeat);
    for (const Row row : seat.rows)
        for (const sr::Ref<KolviEngine::Transform>& card : row)
            SeatFigures::Show(card.Get(), false);
    const bool b = SeatFigures::Active(seat.figureB);
    // The order within rows is held A, thrown A, held B, thrown B, hence 1 or 3 for thrown and 0
    // or 2 for held.
    const Row thrownRow = seat.rows[b ? 3 : 1];
    const Row heldRow = seat.rows[b ? 2 : 0];
    // The clamp keeps the index inside the row: a negative count shows no card and one above kRow
    // shows a full row.
    for (int32_t i = 0; i < std::clamp(thrown, 0, int32_t(kRow)); ++i)
        SeatFigures::Show(thrownRow[size_t(i)].Get(), true);
    for (int32_t i = 0; i < std::clamp(held, 0, int32_t(kRow)); ++i)
        SeatFigures::Show(heldRow[size_t(i)].Get(), true);
}

// The player is looked up by user id when byUser is set, otherwise by chair. If there is none,
// both figures stay as they are.
void SeatFiguresPanel::ShowFigure(int32_t chair, bool byUser, int32_t userId)
{
    const sr::Ref<GameController> controller = GameController::Instance();
    const sr::Ref<GameCore::IUserInfo> player = byUser ? controller->GetPlayerByUserId(userId) : controller->GetPlayer(chair);
    if (!player)
        return;
    // The portrait flag picks figure B, and exactly one of the two is switched on. PlayState and
    // ShowCardBacks later read that switch.
    const bool b = player->get_PortraitFlag();
    const Seat seat = SeatAt(CardLogic::get_Instance().ViewSeat(chair));
    SeatFigures::Show(seat.figureA, !b);
    SeatFigures::Show(seat.figureB, b);
}

// Brings the occupied seats to one common state; empty chairs are skipped and keep what they
// showed. The thrown row is cleared in any case, and the held row shows CardLogic's count or
// nothing.
void SeatFiguresPanel::ForOccupied(const char* state, bool heldCounts, bool showFigures)
{
    CardLogic& logic = CardLogic::get_Instance();
    const sr::Ref<GameController> controller = GameController::Instance();
    for (int32_t chair = 0; chair < int32_t(kChairs); ++chair)
    {
        if (!controller->IsChairOccupied(chair))
            continue;
        const int32_t view = logic.ViewSeat(chair);
        // Has to come before the next two calls, which choose their animator and rows by the
        // active figure.
        if (showFigures)
            ShowFigure(chair, false, 0);
        PlayState(view, state ? state : kWaiting[size_t(view)]);
        ShowCardBacks(view, 0, heldCounts ? logic.CardCounts[size_t(chair)] : 0);
    }
}

void SeatFiguresPanel::HandPlayed(const PlayInfo& hand)
{
    // The relay lets no other chair nor count through; the record is packed, so its fields are copied.
    const int32_t chair = hand.Chair, n = hand.Count;
    if (!SeatFigures::IsChair(chair) || n > int32_t(kRow))
        return;
    CardLogic& logic = CardLogic::get_Instance();
    const int32_t view = logic.ViewSeat(chair);
    const CardType type = logic.GetCardType(Cards(hand.Cards, size_t(n)), n);
    if (n == 0)
    {
        PlayState(view, kPass);
        return; // a pass: the backs stay, nobody reacts, nothing to place
    }
    // Bomb and rocket are tested before the length, so they get the big gesture whatever their
    // count. Otherwise six cards or more give the long play, and one to five the ordinary one.
    PlayState(view, type == CardType::Bomb || type == CardType::Rocket ? kBigPlay : n > 5 ? kLongPlay : kPlay);
    // The count is the hand's before this play (the card area takes the cards off after it).
    ShowCardBacks(view, n, logic.CardCounts[size_t(chair)] - n);
    // For chair 2 the draw adds 1 or 2, and the wrap makes that chair 0 or 1, so the player never
    // reacts to their own hand. A play of five cards, or of fewer than four, gets no reaction
    // unless it is a bomb or rocket.
    const int32_t reacting = logic.ViewSeat(SeatFigures::ReactingChair(chair));
    const char* reaction = type == CardType::Bomb     ? kBombReaction
                           : type == CardType::Rocket ? kRocketReaction
                           : n > 5                    ? kLongReaction
                           : n == 4                   ? kFourReaction
                                                      : nullptr;
    if (reaction)
        PlayState(reacting, reaction);
    StartPlacement(hand);
}

void SeatFiguresPanel::PlayerSat(int32_t userId, int32_t chair)
{
    // Posted before the checks, so its listeners hear of the sit-down even when no figure can be
    // shown for it.
    NotifyCenter::Post(kEffectB, BoxArgument<int32_t>(chair).Get());
    if (!SeatFigures::IsChair(chair) || !GameController::Instance()->GetPlayerByUserId(userId))
        return;
    const int32_t view = CardLogic::get_Instance().ViewSeat(chair);
    // Undoes the hiding done when a player left. The figure is then chosen from the new player's
    // flag before the entering state is played on it.
    SeatFigures::Show(SeatAt(view).root, true);
    ShowFigure(chair, true, userId);
    PlayState(view, kEntering[size_t(view)]);
    // Someone who has just sat down holds nothing, so backs left from the previous player are
    // hidden.
    ShowCardBacks(view, 0, 0);
}

// The seat that reacts is one of the other two, not the one whose clock is running. At 15 and 7
// seconds it only plays a gesture; any other value goes on to the prop and the effect notice
// below.
void SeatFiguresPanel::ClockWarning(int32_t chair, int32_t secondsLeft)
{
    const int32_t reacting = SeatFigures::ReactingChair(chair);
    const int32_t view = CardLogic::get_Instance().ViewSeat(reacting);
    if (secondsLeft == 15 || secondsLeft == 7)
    {
        PlayState(view, kClockStates[secondsLeft == 15 ? 0 : 1]);
        return;
    }
    const Seat seat = SeatAt(view);
    // The prop belongs to figure A alone, may be missing, and is switched on only if it is not
    // already.
    if (!SeatFigures::Active(seat.figureB) && seat.prop && !SeatFigures::Active(seat.prop))
        SeatFigures::Show(seat.prop, true);
    PlayState(view, kClockStates[2]);
    // Carries the reacting chair, not the warned one.
    NotifyCenter::Post(kEffectA, BoxArgument<int32_t>(reacting).Get());
}

sr::Enumerator SeatFiguresPanel::TableEffect(sr::Ref<SeatFiguresPanel> panel, float seconds)
{
    if (KolviEngine::Transform* effect = panel->EffectObject.Get())
    {
        // Switching off and on again makes the object become active anew even if it was still on
        // from the previous deal.
        effect->get_gameObject()->SetActive(false);
        effect->get_gameObject()->SetActive(true);
    }
    co_yield sr::New<KolviEngine::WaitForSeconds>(seconds);
    // The reference keeps the panel object itself, but its game object may be gone after the wait,
    // so that is tested before any seat is touched.
    if (!panel || !panel->get_gameObject())
        co_return; // the table closed meanwhile
    // Figures are not chosen again here; only their state and the held cards change once the
    // effect's time is over.
    panel->ForOccupied(kPlaying, true, false);
}

void SeatFiguresPanel::StartPlacement(const PlayInfo& hand) { StartCoroutine(Placement(sr::Ref<SeatFiguresPanel>(this), hand)); }

// Takes the hand by value: the coroutine resumes after its caller has returned, when a reference
// to the caller's record could be dead.
sr::Enumerator SeatFiguresPanel::Placement(sr::Ref<SeatFiguresPanel> panel, PlayInfo hand)
{
    // The cards appear in the next frame.
    co_yield sr::New<KolviEngine::WaitForSeconds>(0.0f);
    if (!panel || !panel->get_gameObject())
        co_return;
    // The counter is shared by all seats, so each hand starts it at zero. The loop below does not
    // yield, so two hands cannot mix their counts. Cards already lying there are not removed here;
    // that is left to the clearing notices.
    panel->PlacedCount = 0;
    const int32_t n = std::min<int32_t>(hand.Count, int32_t(kRow));
    for (int32_t k = 0; k < n; ++k)
        panel->PlaceCard(hand.Chair, hand.Cards[k]);
}

// Puts one card on the next free slot of the seat, with PlacedCount as the slot's index. The
// prefab's name ends in the card's decimal value, so card 18 loads the prefix followed by 18.
void SeatFiguresPanel::PlaceCard(int32_t chair, uint8_t card)
{
    if (!SeatFigures::IsChair(chair) || PlacedCount < 0 || PlacedCount >= int32_t(kRow))
        return;
    KolviEngine::Transform* slot = PlayedSlots(CardLogic::get_Instance().ViewSeat(chair))[size_t(PlacedCount)].Get();
    if (!slot)
        return;
    const sr::Ref<KolviEngine::Transform> container = slot->get_parent();
    const sr::Ref<KolviEngine::GameObject> object =
        TableAssetLoader::get_Instance().LoadPanel(kCardPrefabPrefix + std::to_string(card), container.Get());
    // A missing prefab is the loader's line; the card's slot stays free and the hand's next card takes it.
    if (!object)
        return;
    // ClearSeatCards recognises placed cards by this name alone; a card named otherwise would stay
    // on the table.
    object->set_name(sr::Autorelease(sr::String::FromUtf8(kPlayedCardName)));
    const sr::Ref<KolviEngine::Transform> placed = object->get_transform();
    // The parent is set before the pose is copied, because local rotation and scale count relative
    // to it. Card and slot share the parent, so the slot's values fit unchanged.
    placed->SetParent(container.Get());
    placed->set_position(slot->get_position());
    placed->set_localRotation(slot->get_localRotation());
    placed->set_localScale(slot->get_localScale());
    object->SetActive(true);
    ++PlacedCount;
}

void SeatFiguresPanel::ClearSeatCards(int32_t chair)
{
    if (!SeatFigures::IsChair(chair))
        return;
    // The seat's first slot leads to the container of its cards. This relies on all slots of a
    // seat having the same parent, since PlaceCard puts each card under its own slot's parent.
    KolviEngine::Transform* first = PlayedSlots(CardLogic::get_Instance().ViewSeat(chair))[0].Get();
    if (!first)
        return;
    const sr::Ref<KolviEngine::Transform> container = first->get_parent();
    if (!container)
        return;
    // Cards are collected first and destroyed afterwards, so the child list is not altered while
    // it is walked by index. The slots are in the same container and are kept because their names
    // differ.
    sr::Vector<sr::Ref<KolviEngine::GameObject>> placed;
    for (int32_t i = 0; i < container->get_childCount(); ++i)
    {
        const sr::Ref<KolviEngine::Transform> child = container->GetChild(i);
        if (GameCore::Utf8(child->get_name().Get()) == kPlayedCardName)
            placed.push_back(child->get_gameObject());
    }
    for (const sr::Ref<KolviEngine::GameObject>& object : placed)
        KolviEngine::Object::Destroy(object.Get());
}

// Goes over all chairs, occupied or not, so the cards of a player who has left are removed too.
void SeatFiguresPanel::ClearAllSeats()
{
    for (int32_t chair = 0; chair < int32_t(kChairs); ++chair)
        ClearSeatCards(chair);
}
} // namespace Landlord
