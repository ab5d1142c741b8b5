/*
 * Turns the room's events into the table's notifications. Add registers one handler for each event
 * key and Remove takes them off again. A handler checks the event's class and, where a chair or
 * cards matter, their range; then it posts its notices through `NotifyCenter` in a fixed order.
 * Scene restores and a few flags go to the game logic in `m_Logic` instead, and where a handler
 * both changes that logic and posts, the change comes first. Plays by other chairs are shown after
 * a delay.
 */
#include "Game/Games/Landlord/TableRelay.h"

#include <algorithm>
#include <initializer_list>
#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Events/CoreEvents.h"
#include "Game/Games/Landlord/CardLogic.h"
#include "Game/Games/Landlord/GameController.h"
#include "Game/Games/Landlord/LandlordEvents.h"
#include "Game/Games/Landlord/NotifyCenter.h"
#include "Game/Games/Landlord/TableNotices.h"
#include "Game/Hall/Protocol/HallEvents.h"
#include "Game/Platform/Runtime/RoutineRunner.h"

namespace Landlord
{
namespace
{
constexpr const char* kRelayTag = "Landlord relay";
using GameCore::EventId;
using GameCore::GameEvent;

// One notification of a relay: its name, and whether the record goes with it.
struct Step
{
    std::string_view Name;
    // False posts the name with a null argument even though the relay has a record.
    bool WithRecord = true;
};
// Gives the false in the step lists a readable name.
constexpr bool kNoArgument = false;

// Posts in list order, and each step that wants the record gets the same object. Callers pass a
// temporary's pointer; it stays valid until this call returns, which covers every step.
void Post(std::initializer_list<Step> steps, sr::Object* record)
{
    for (const Step& step : steps)
        NotifyCenter::Post(step.Name, step.WithRecord ? record : nullptr);
}

// The event as its key's class; another class drops the event with one line.
template<class Event>
Event* Expect(const sr::Ref<GameEvent>& event)
{
    // A null event takes the same path as one of another class: one log line and a null result, so
    // callers test the pointer only.
    Event* typed = event ? sr::As<Event>(event.Get()) : nullptr;
    if (!typed)
        GameCore::LogWithStack("An event of another class dropped", kRelayTag);
    return typed;
}

// For events that keep their record in `Value`. The record is boxed once for all the steps, and
// nothing is posted when the class is wrong.
template<class Event>
void Relay(const sr::Ref<GameEvent>& event, std::initializer_list<Step> steps)
{
    if (Event* typed = Expect<Event>(event))
        Post(steps, RecordNotice::Of(typed->Value).Get());
}

// Relays of core events hand the event itself on, or nothing when it is of another class.
template<class Event>
void RelayCore(const sr::Ref<GameEvent>& event, std::initializer_list<Step> steps)
{
    // Unlike Relay, this posts the steps even for a null event or one of another class, with a
    // null argument and no log line. Panels that listen to these names have to accept null.
    Post(steps, event ? sr::As<Event>(event.Get()) : nullptr);
}

// Takes the play by value, so the coroutine owns a copy while it waits. A reference would point at
// the caller's local, which is gone by the time the wait ends.
sr::Enumerator OtherChairPlay(PlayInfo play)
{
    co_yield sr::New<KolviEngine::WaitForSeconds>(TableRelay::kOtherPlayDelay);
    // ShowPlay is static, so the routine needs no relay object when it resumes.
    TableRelay::ShowPlay(play);
}
} // namespace

KV_REFLECT(TableRelay, "Kolvi.Game.Landlord", "TableRelay", GameCore::kGameAssembly)
{
    // The same handlers in the same order as in ForEachListener; keep the two lists in step when
    // one is added.
    KV_M(OnUserSat);
    KV_M(OnUserStood);
    KV_M(OnTableNotice);
    KV_M(OnIdleScene);
    KV_M(OnCallingScene);
    KV_M(OnPlayingScene);
    KV_M(OnRulesScene);
    KV_M(OnHandStart);
    KV_M(OnDeal);
    KV_M(OnAllHands);
    KV_M(OnCallTurn);
    KV_M(OnCallAnswer);
    KV_M(OnCallEnd);
    KV_M(OnBottomCards);
    KV_M(OnShowHandAsk);
    KV_M(OnShowHandAnswer);
    KV_M(OnShowHandEnd);
    KV_M(OnHandShown);
    KV_M(OnHandMadeKnown);
    KV_M(OnHandShownAgain);
    KV_M(OnLead);
    KV_M(OnTurnPassed);
    KV_M(OnPlayed);
    KV_M(OnNewLead);
    KV_M(OnDoubled);
    KV_M(OnHandResult);
    KV_M(OnSecondHandResult);
    KV_M(OnNotice);
    KV_M(OnSecondNotice);
    KV_M(OnThirdNotice);
    KV_M(OnAutoPlay);
    KV_M(OnSeatText);
    KV_M(OnShowHands);
    KV_M(OnRoomSummary);
    KV_M(OnVoiceNotice);
}

// Keys 19 and 24 are not heard: nothing follows from them at this table.
template<class Visit>
void TableRelay::ForEachListener(Visit visit)
{
    using GameCore::EventCallback;
    using K = LandlordEventId;
    // The one table of keys and handlers, walked by both Add and Remove, so a handler entered here
    // is registered and removed alike. Each walk binds new callbacks, which means removal has to
    // match them by target and method.
    visit(EventId::UserSat, EventCallback::Bind<&TableRelay::OnUserSat>(this));
    visit(EventId::UserStood, EventCallback::Bind<&TableRelay::OnUserStood>(this));
    visit(EventId::TableNotice, EventCallback::Bind<&TableRelay::OnTableNotice>(this));
    visit(K::IdleScene, EventCallback::Bind<&TableRelay::OnIdleScene>(this));
    visit(K::CallingScene, EventCallback::Bind<&TableRelay::OnCallingScene>(this));
    visit(K::PlayingScene, EventCallback::Bind<&TableRelay::OnPlayingScene>(this));
    visit(K::RulesScene, EventCallback::Bind<&TableRelay::OnRulesScene>(this));
    visit(K::HandStart, EventCallback::Bind<&TableRelay::OnHandStart>(this));
    visit(K::Deal, EventCallback::Bind<&TableRelay::OnDeal>(this));
    visit(K::AllHands, EventCallback::Bind<&TableRelay::OnAllHands>(this));
    visit(K::CallTurn, EventCallback::Bind<&TableRelay::OnCallTurn>(this));
    visit(K::CallAnswer, EventCallback::Bind<&TableRelay::OnCallAnswer>(this));
    visit(K::CallEnd, EventCallback::Bind<&TableRelay::OnCallEnd>(this));
    visit(K::BottomCards, EventCallback::Bind<&TableRelay::OnBottomCards>(this));
    // The keys and handlers are named differently here: the three flag-value events are the
    // question, the answer and the end of the show-hand round.
    visit(K::FlagValue, EventCallback::Bind<&TableRelay::OnShowHandAsk>(this));
    visit(K::SecondFlagValue, EventCallback::Bind<&TableRelay::OnShowHandAnswer>(this));
    visit(K::ThirdFlagValue, EventCallback::Bind<&TableRelay::OnShowHandEnd>(this));
    visit(K::HandShown, EventCallback::Bind<&TableRelay::OnHandShown>(this));
    visit(K::SecondHandShown, EventCallback::Bind<&TableRelay::OnHandMadeKnown>(this));
    visit(K::ThirdHandShown, EventCallback::Bind<&TableRelay::OnHandShownAgain>(this));
    visit(K::Lead, EventCallback::Bind<&TableRelay::OnLead>(this));
    visit(K::TurnPassed, EventCallback::Bind<&TableRelay::OnTurnPassed>(this));
    visit(K::Played, EventCallback::Bind<&TableRelay::OnPlayed>(this));
    visit(K::NewLead, EventCallback::Bind<&TableRelay::OnNewLead>(this));
    visit(K::Doubled, EventCallback::Bind<&TableRelay::OnDoubled>(this));
    visit(K::HandResult, EventCallback::Bind<&TableRelay::OnHandResult>(this));
    visit(K::SecondHandResult, EventCallback::Bind<&TableRelay::OnSecondHandResult>(this));
    visit(K::Notice, EventCallback::Bind<&TableRelay::OnNotice>(this));
    visit(K::SecondNotice, EventCallback::Bind<&TableRelay::OnSecondNotice>(this));
    visit(K::ThirdNotice, EventCallback::Bind<&TableRelay::OnThirdNotice>(this));
    visit(K::AutoPlay, EventCallback::Bind<&TableRelay::OnAutoPlay>(this));
    // A core key, although the event heard under it is the hall's `RoomChatEvent`.
    visit(EventId::LandlordSeatText, EventCallback::Bind<&TableRelay::OnSeatText>(this));
    visit(K::ShowHands, EventCallback::Bind<&TableRelay::OnShowHands>(this));
    visit(K::RoomSummary, EventCallback::Bind<&TableRelay::OnRoomSummary>(this));
    visit(EventId::VoiceNotice, EventCallback::Bind<&TableRelay::OnVoiceNotice>(this));
}

void TableRelay::Add()
{
    // A second Add without this would register every handler again, and each event would be
    // relayed twice.
    if (m_Added)
        return;
    // The lambda is needed because ForEachListener is a template: it cannot be passed as a
    // function itself, while a generic lambda accepts whatever visitor the helper hands over.
    GameCore::AddSceneListeners([this](auto visit) { ForEachListener(visit); });
    m_Added = true;
}

void TableRelay::Remove()
{
    GameCore::RemoveSceneListeners([this](auto visit) { ForEachListener(visit); });
    // Cleared so that a later Add registers again.
    m_Added = false;
}

// Accepts 0 up to kChairs - 1. Chairs come from received records and can index per-chair arrays,
// as in OnAutoPlay. `what` opens the log line: chair -1 with "Lead" gives "Lead for chair -1 not
// relayed".
bool TableRelay::IsChair(int32_t chair, const char* what)
{
    if (chair >= 0 && chair < int32_t(kChairs))
        return true;
    GameCore::LogWithStack(std::string(what) + " for chair " + std::to_string(chair) + " not relayed", kRelayTag);
    return false;
}

bool TableRelay::IsPlayableHand(const PlayInfo& play)
{
    // The record is packed: the count is copied before use.
    const int32_t count = play.Count;
    // Tested before the loop, so no more than kMostPlayed entries of `Cards` are read. A count of
    // 0 passes, with no card to check.
    if (count > kMostPlayed)
    {
        GameCore::LogWithStack("Played hand of " + std::to_string(count) + " cards not relayed", kRelayTag);
        return false;
    }
    for (int32_t i = 0; i < count; ++i)
    {
        const uint8_t card = play.Cards[i];
        // The high four bits are the suit and the low four the face: 0x2B is suit 2, face 11.
        const int32_t suit = card >> 4, face = card & 0x0F;
        // Suits 0 to 3 take faces 1 to 13, and 0x4E and 0x4F are the only other bytes let through.
        // So 0x3D passes, while 0x3E (face 14), 0x10 (face 0) and 0x41 (suit 4) do not.
        if (card == 0x4E || card == 0x4F || (suit <= 3 && face >= 1 && face <= 13))
            continue;
        // The byte is logged in decimal, so 0x3E appears as 62. One such byte drops the whole
        // hand.
        GameCore::LogWithStack("Played hand with the byte " + std::to_string(card) + ", no card, not relayed", kRelayTag);
        return false;
    }
    return true;
}

void TableRelay::OnUserSat(sr::Ref<GameEvent> event)
{
    RelayCore<GameCore::UserSatEvent>(event, {{Notice::CoreRelay30A}, {Notice::CoreRelay30B}});
}
void TableRelay::OnUserStood(sr::Ref<GameEvent> event)
{
    RelayCore<GameCore::UserStoodEvent>(event, {{Notice::CoreRelay33A}, {Notice::CoreRelay33B}});
}
void TableRelay::OnTableNotice(sr::Ref<GameEvent> event)
{
    RelayCore<GameCore::TableNoticeEvent>(event, {{Notice::CoreRelay32}});
}
void TableRelay::OnIdleScene(sr::Ref<GameEvent> event)
{
    Relay<IdleSceneEvent>(event, {{Notice::IdleSceneRestored}});
}
void TableRelay::OnCallingScene(sr::Ref<GameEvent> event)
{
    // Nothing is posted from here: the logic gets the record and restores the scene itself. The
    // playing scene and the rules below work the same way.
    if (CallingSceneEvent* typed = Expect<CallingSceneEvent>(event))
        m_Logic->RestoreCallScene(typed->Value);
}
void TableRelay::OnPlayingScene(sr::Ref<GameEvent> event)
{
    if (PlayingSceneEvent* typed = Expect<PlayingSceneEvent>(event))
        m_Logic->RestorePlayScene(typed->Value);
}
void TableRelay::OnRulesScene(sr::Ref<GameEvent> event)
{
    if (RulesSceneEvent* typed = Expect<RulesSceneEvent>(event))
        m_Logic->ApplyRules(typed->Value);
}
void TableRelay::OnHandStart(sr::Ref<GameEvent> event)
{
    Relay<HandStartEvent>(event, {{Notice::HandStartDirect}});
}
void TableRelay::OnDeal(sr::Ref<GameEvent> event)
{
    // Checked before Relay so that an event of another class does not still post the timer.
    // Relay's own check then always passes and adds no second log line.
    if (!Expect<DealEvent>(event))
        return;
    Relay<DealEvent>(event, {{Notice::DealDirect}});
    // The timer's argument is the fixed deal time, not anything from the event.
    NotifyCenter::Post(Notice::DealTimer, BoxArgument<float>(kDealSeconds).Get());
}
void TableRelay::OnAllHands(sr::Ref<GameEvent> event)
{
    // The same record goes out before and after a middle step that carries nothing.
    Relay<AllHandsEvent>(event, {{Notice::AllHandsDirect}, {Notice::AllHandsClear, kNoArgument}, {Notice::AllHandsRelay}});
}
void TableRelay::OnCallTurn(sr::Ref<GameEvent> event)
{
    const CallTurnEvent* typed = Expect<CallTurnEvent>(event);
    // The class check comes first, as the chair can only be read from a typed event. The other
    // chair-checked handlers follow the same pattern.
    if (typed && IsChair(typed->Value.Chair, "Call turn"))
        Relay<CallTurnEvent>(event, {{Notice::Msg61Relay}});
}
void TableRelay::OnCallAnswer(sr::Ref<GameEvent> event)
{
    const CallAnswerEvent* typed = Expect<CallAnswerEvent>(event);
    if (typed && IsChair(typed->Value.Chair, "Call answer"))
        Relay<CallAnswerEvent>(event,
                               {{Notice::Msg62Relay}, {Notice::MultiplierRefresh6, kNoArgument}, {Notice::Msg62Relay2}});
}
void TableRelay::OnCallEnd(sr::Ref<GameEvent> event)
{
    const CallEndEvent* typed = Expect<CallEndEvent>(event);
    if (typed && IsChair(typed->Value.Chair, "Call end"))
        Relay<CallEndEvent>(event, {{Notice::Msg65Relay}});
}
void TableRelay::OnBottomCards(sr::Ref<GameEvent> event)
{
    const BottomCardsEvent* typed = Expect<BottomCardsEvent>(event);
    // Here the chair is the landlord's. The last step carries the record again, after two that
    // carry nothing.
    if (typed && IsChair(typed->Value.LandlordChair, "Bottom cards"))
        Relay<BottomCardsEvent>(event, {{Notice::BottomCardsRelay},
                                        {Notice::BottomCardsClear, kNoArgument},
                                        {Notice::ShowHandPanelOpen, kNoArgument},
                                        {Notice::MultiplierScore}});
}
void TableRelay::OnShowHandAsk(sr::Ref<GameEvent> event)
{
    const GameCore::FlagValueEvent* typed = Expect<GameCore::FlagValueEvent>(event);
    // `Flag` holds the chair that is asked. This event keeps its data in `Record` instead of
    // `Value`, so Relay does not fit and the record is boxed here.
    if (typed && IsChair(typed->Record.Flag, "Show-hand question"))
        Post({{Notice::ShowHandAsk}}, RecordNotice::Of(typed->Record).Get());
}
void TableRelay::OnShowHandAnswer(sr::Ref<GameEvent> event)
{
    const SecondFlagValueEvent* typed = Expect<SecondFlagValueEvent>(event);
    if (typed && IsChair(typed->Value.Flag, "Show-hand answer"))
        Relay<SecondFlagValueEvent>(event, {{Notice::ShowHandAnswered},
                                            {Notice::MultiplierRefresh10, kNoArgument},
                                            {Notice::ShowHandAnsweredRelay}});
}
void TableRelay::OnShowHandEnd(sr::Ref<GameEvent> event)
{
    // No chair check: the end of the round is relayed whatever its record holds.
    Relay<ThirdFlagValueEvent>(event, {{Notice::ShowHandPanelClose}, {Notice::ShowHandClosedRelay}});
}
void TableRelay::OnHandShown(sr::Ref<GameEvent> event)
{
    const HandShownEvent* typed = Expect<HandShownEvent>(event);
    if (typed && IsChair(typed->Value.Chair, "Hand shown"))
        Relay<HandShownEvent>(event, {{Notice::HandShownRelay12}});
}
void TableRelay::OnHandMadeKnown(sr::Ref<GameEvent> event)
{
    const SecondHandShownEvent* typed = Expect<SecondHandShownEvent>(event);
    if (typed && IsChair(typed->Value.Chair, "Hand made known"))
        Relay<SecondHandShownEvent>(event, {{Notice::HandShownRelay13},
                                            {Notice::MultiplierRefresh13, kNoArgument},
                                            {Notice::HandShown}});
}
void TableRelay::OnHandShownAgain(sr::Ref<GameEvent> event)
{
    const ThirdHandShownEvent* typed = Expect<ThirdHandShownEvent>(event);
    if (typed && IsChair(typed->Value.Chair, "Hand shown again"))
        Relay<ThirdHandShownEvent>(event, {{Notice::HandShownRelay14}, {Notice::HandShownClear14, kNoArgument}});
}
void TableRelay::OnLead(sr::Ref<GameEvent> event)
{
    const LeadEvent* typed = Expect<LeadEvent>(event);
    if (typed && IsChair(typed->Value.Chair, "Lead"))
        Relay<LeadEvent>(event, {{Notice::Msg76Relay}, {Notice::Msg76Relay2}});
}
void TableRelay::OnTurnPassed(sr::Ref<GameEvent> event)
{
    const TurnPassedEvent* typed = Expect<TurnPassedEvent>(event);
    if (typed && IsChair(typed->Value.Chair, "Turn passed"))
        Relay<TurnPassedEvent>(event,
                               {{Notice::TurnRelayA}, {Notice::ClearPlayedCards}, {Notice::TurnRelayC}, {Notice::TurnStarted}});
}
void TableRelay::OnPlayed(sr::Ref<GameEvent> event)
{
    const PlayedEvent* typed = Expect<PlayedEvent>(event);
    // The tests run in the order they depend on each other: class, chair, cards. The first to fail
    // writes its own log line and stops the play.
    if (!typed || !IsChair(typed->Value.Chair, "Played hand") || !IsPlayableHand(typed->Value))
        return;
    // A copy, since the delayed routine may run long after the event is gone.
    const PlayInfo play = typed->Value;
    // Goes out at once for every chair; only the showing of the cards below can wait.
    NotifyCenter::Post(Notice::PlayStarted, RecordNotice::Of(play).Get());
    // With the own chair at 2, a play by chair 2 is shown within this call, while one by chair 0
    // is shown after kOtherPlayDelay seconds.
    if (play.Chair == m_Logic->OwnChair())
        ShowPlay(play);
    else
        GamePlatform::RoutineRunner::Run(OtherChairPlay(play), {});
}
// Shared by the direct and the delayed path, so both post the same five notices in the same order.
void TableRelay::ShowPlay(const PlayInfo& play)
{
    Post({{Notice::PlayRelayB}, {Notice::PlayRelayD}, {Notice::PlayRelayE}, {Notice::PlayRelayF}, {Notice::ShowPlayedCards}},
         RecordNotice::Of(play).Get());
}
void TableRelay::OnNewLead(sr::Ref<GameEvent> event)
{
    if (!Expect<NewLeadEvent>(event))
        return;
    // Reset before the notices go out, so a handler that reads the counter already finds 0.
    m_Logic->PlayCounter = 0;
    Relay<NewLeadEvent>(event, {{Notice::PlayRelayA}, {Notice::ClearAllPlayedCards}, {Notice::PlayRelayC}, {Notice::Msg82Relay}});
}
void TableRelay::OnDoubled(sr::Ref<GameEvent> event)
{
    Relay<DoubledEvent>(event, {{Notice::MultiplierDoubled}});
}
void TableRelay::OnHandResult(sr::Ref<GameEvent> event)
{
    if (!Expect<HandResultEvent>(event))
        return;
    // With the status flagged the result is not shown: the hand is reset and the reset notices
    // take the place of the result's three.
    if (GameController::Instance()->IsStatusFlagged())
    {
        // The logic is reset first, so panels that redraw on the notices below read the cleared
        // hand. The null record means none of the seven carries an argument.
        m_Logic->ResetHand();
        Post({{Notice::ResetRelayA}, {Notice::ResetRelayB}, {Notice::ResetRelayC}, {Notice::ClearCardArea},
              {Notice::ClearShowHandMarks}, {Notice::ResetRelayD}, {Notice::ResetRelayE}},
             nullptr);
        return;
    }
    Relay<HandResultEvent>(event, {{Notice::HandResultRelay}, {Notice::HandResultMultiplier}, {Notice::HandResultShown}});
}
void TableRelay::OnSecondHandResult(sr::Ref<GameEvent> event)
{
    // A flagged status drops this event without posting anything; the reset belongs to
    // OnHandResult.
    if (!Expect<SecondHandResultEvent>(event) || GameController::Instance()->IsStatusFlagged())
        return;
    Relay<SecondHandResultEvent>(event,
                                 {{Notice::HandResult2Relay}, {Notice::HandResult2Multiplier}, {Notice::HandResult2Shown}});
}
void TableRelay::OnNotice(sr::Ref<GameEvent> event)
{
    // Only the class is checked; the notice goes out without the record. The next two handlers do
    // the same for their own events.
    if (Expect<NoticeEvent>(event))
        NotifyCenter::Post(Notice::Msg87Notice);
}
void TableRelay::OnSecondNotice(sr::Ref<GameEvent> event)
{
    if (Expect<SecondNoticeEvent>(event))
        NotifyCenter::Post(Notice::Msg88Notice);
}
void TableRelay::OnThirdNotice(sr::Ref<GameEvent> event)
{
    if (Expect<ThirdNoticeEvent>(event))
        NotifyCenter::Post(Notice::Msg90Notice);
}
void TableRelay::OnAutoPlay(sr::Ref<GameEvent> event)
{
    const AutoPlayEvent* typed = Expect<AutoPlayEvent>(event);
    if (!typed || !IsChair(typed->Value.Chair, "Auto play"))
        return;
    // The chair check above keeps this index in range. The flag is stored before posting, so
    // panels asking the logic see the new state.
    m_Logic->AutoPlayFlags[typed->Value.Chair] = typed->Value.On;
    Relay<AutoPlayEvent>(event, {{Notice::AutoPlayChanged}, {Notice::AutoPlayRelay}});
}
void TableRelay::OnSeatText(sr::Ref<GameEvent> event)
{
    // A chat without its values (no sender) is nobody's.
    auto* chat = event ? sr::As<GameHall::RoomChatEvent>(event.Get()) : nullptr;
    // Chats that do not fit are dropped without a log line, unlike events that go through Expect.
    if (!chat || chat->Values.empty())
        return;
    Post({{Notice::ChatText}, {Notice::CoreRelay66}}, chat);
}
void TableRelay::OnShowHands(sr::Ref<GameEvent> event)
{
    if (const ShowHandsEvent* typed = Expect<ShowHandsEvent>(event))
        m_Logic->ShowAllHands = typed->Value.ShowAll == 1;
}
void TableRelay::OnRoomSummary(sr::Ref<GameEvent> event)
{
    if (RoomSummaryEvent* typed = Expect<RoomSummaryEvent>(event))
        NotifyCenter::Post(Notice::RecordListRelay, typed);
}
void TableRelay::OnVoiceNotice(sr::Ref<GameEvent> event)
{
    GameCore::Log("Voice notice at the table", kRelayTag);
    // The event is passed on as it came, with no class check, so a listener of ChatVoice has to
    // test the argument's type itself.
    NotifyCenter::Post(Notice::ChatVoice, event.Get());
}
} // namespace Landlord
