/*
 * Each name is a string constant whose text equals its identifier, so posters and panels meet on
 * the same key and a misspelt one fails to compile. `TableRelay` posts many of them when a room
 * event arrives, usually several in a fixed order, and a panel receives those it has put in its
 * `NameList`. The argument depends on the name: a boxed record, the event itself, a boxed number
 * or nothing.
 */
#pragma once
// The names of the landlord table's notifications: keys shared by the relay, the commands and
// the panels.
#include <string_view>

namespace Landlord::Notice
{
// The identifier becomes the text: `KV_LANDLORD_NOTICE(ChatText)` defines `ChatText` as
// "ChatText". Renaming a constant therefore changes its key as well. The views point at literals,
// so they stay valid for the whole run.
#define KV_LANDLORD_NOTICE(Name) inline constexpr std::string_view Name = #Name
// Relayed core events.
KV_LANDLORD_NOTICE(CoreRelay30A);
KV_LANDLORD_NOTICE(CoreRelay30B);
KV_LANDLORD_NOTICE(CoreRelay33A);
KV_LANDLORD_NOTICE(CoreRelay33B);
KV_LANDLORD_NOTICE(CoreRelay32);
// Carries the chat event itself and goes out just before CoreRelay66, which gets the same event.
KV_LANDLORD_NOTICE(ChatText);
KV_LANDLORD_NOTICE(CoreRelay66);
KV_LANDLORD_NOTICE(ChatVoice);
// Scene restores.
KV_LANDLORD_NOTICE(IdleSceneRestored);
KV_LANDLORD_NOTICE(IdleSceneRelay);
KV_LANDLORD_NOTICE(CallSceneBegin);
KV_LANDLORD_NOTICE(CallSceneRules);
KV_LANDLORD_NOTICE(RedrawHand);
KV_LANDLORD_NOTICE(CallSceneHands);
KV_LANDLORD_NOTICE(CallSceneSeats);
KV_LANDLORD_NOTICE(CallSceneBottom);
KV_LANDLORD_NOTICE(CallSceneMultiplier);
KV_LANDLORD_NOTICE(PlaySceneBegin);
KV_LANDLORD_NOTICE(PlaySceneRules);
KV_LANDLORD_NOTICE(RestoreCardArea);
KV_LANDLORD_NOTICE(PlaySceneHands);
KV_LANDLORD_NOTICE(PlaySceneSeats);
KV_LANDLORD_NOTICE(PlaySceneTurn);
KV_LANDLORD_NOTICE(PlaySceneBottom);
KV_LANDLORD_NOTICE(PlaySceneMultiplier);
KV_LANDLORD_NOTICE(PlaySceneLastPlay);
KV_LANDLORD_NOTICE(PlaySceneDone);
// The hand.
KV_LANDLORD_NOTICE(HandStartDirect);
KV_LANDLORD_NOTICE(HandStartRelay);
KV_LANDLORD_NOTICE(ClearHands);
KV_LANDLORD_NOTICE(HandStartNotice);
KV_LANDLORD_NOTICE(HideBottomCards);
KV_LANDLORD_NOTICE(HideLandlordBadges);
KV_LANDLORD_NOTICE(MultiplierRefresh0);
KV_LANDLORD_NOTICE(HandStartTableNotice);
KV_LANDLORD_NOTICE(HideCardCounters);
KV_LANDLORD_NOTICE(DealDirect);
// The argument is a boxed float of seconds, not the deal's record.
KV_LANDLORD_NOTICE(DealTimer);
KV_LANDLORD_NOTICE(AllHandsDirect);
KV_LANDLORD_NOTICE(AllHandsClear);
KV_LANDLORD_NOTICE(AllHandsRelay);
KV_LANDLORD_NOTICE(AllHandsNotice);
KV_LANDLORD_NOTICE(RevealAllHands);
KV_LANDLORD_NOTICE(Msg61Relay);
// A call answer posts this with its record, then MultiplierRefresh6 with nothing, then Msg62Relay2
// with the record again.
KV_LANDLORD_NOTICE(Msg62Relay);
KV_LANDLORD_NOTICE(MultiplierRefresh6);
KV_LANDLORD_NOTICE(Msg62Relay2);
KV_LANDLORD_NOTICE(Msg65Relay);
KV_LANDLORD_NOTICE(BottomCardsRelay);
KV_LANDLORD_NOTICE(BottomCardsClear);
// Posted by the bottom cards panel with the landlord chair (a byte) once the cards are taken.
KV_LANDLORD_NOTICE(LandlordChosen);
KV_LANDLORD_NOTICE(ShowHandPanelOpen);
KV_LANDLORD_NOTICE(MultiplierScore);
KV_LANDLORD_NOTICE(ShowHandAsk);
KV_LANDLORD_NOTICE(ShowHandAnswered);
KV_LANDLORD_NOTICE(MultiplierRefresh10);
KV_LANDLORD_NOTICE(ShowHandAnsweredRelay);
KV_LANDLORD_NOTICE(ShowHandPanelClose);
KV_LANDLORD_NOTICE(ShowHandClosedRelay);
KV_LANDLORD_NOTICE(HandShownRelay12);
KV_LANDLORD_NOTICE(HandShownRelay13);
KV_LANDLORD_NOTICE(MultiplierRefresh13);
KV_LANDLORD_NOTICE(HandShown);
KV_LANDLORD_NOTICE(HandShownRelay14);
KV_LANDLORD_NOTICE(HandShownClear14);
KV_LANDLORD_NOTICE(Msg76Relay);
KV_LANDLORD_NOTICE(Msg76Relay2);
KV_LANDLORD_NOTICE(TurnRelayA);
KV_LANDLORD_NOTICE(ClearPlayedCards);
KV_LANDLORD_NOTICE(TurnRelayC);
KV_LANDLORD_NOTICE(TurnStarted);
// Posted as soon as a valid play arrives; PlayRelayB to ShowPlayedCards follow later when another
// chair played.
KV_LANDLORD_NOTICE(PlayStarted);
KV_LANDLORD_NOTICE(PlayRelayB);
KV_LANDLORD_NOTICE(PlayRelayD);
KV_LANDLORD_NOTICE(PlayRelayE);
KV_LANDLORD_NOTICE(PlayRelayF);
KV_LANDLORD_NOTICE(ShowPlayedCards);
KV_LANDLORD_NOTICE(PlayRelayA);
KV_LANDLORD_NOTICE(ClearAllPlayedCards);
KV_LANDLORD_NOTICE(PlayRelayC);
KV_LANDLORD_NOTICE(Msg82Relay);
KV_LANDLORD_NOTICE(MultiplierDoubled);
// The relay posts the reset names with no argument, in place of the hand result's names, when the
// game's status is flagged.
KV_LANDLORD_NOTICE(ResetRelayA);
KV_LANDLORD_NOTICE(ResetRelayB);
KV_LANDLORD_NOTICE(ResetRelayC);
KV_LANDLORD_NOTICE(ClearCardArea);
KV_LANDLORD_NOTICE(ClearShowHandMarks);
// A show-hand answer changed a multiplier term.
KV_LANDLORD_NOTICE(MultiplierChanged);
KV_LANDLORD_NOTICE(ResetRelayD);
KV_LANDLORD_NOTICE(ResetRelayE);
KV_LANDLORD_NOTICE(HandResultRelay);
KV_LANDLORD_NOTICE(HandResultMultiplier);
KV_LANDLORD_NOTICE(HandResultShown);
KV_LANDLORD_NOTICE(HandResult2Relay);
KV_LANDLORD_NOTICE(HandResult2Multiplier);
KV_LANDLORD_NOTICE(HandResult2Shown);
KV_LANDLORD_NOTICE(Msg87Notice);
KV_LANDLORD_NOTICE(Msg88Notice);
KV_LANDLORD_NOTICE(Msg90Notice);
KV_LANDLORD_NOTICE(AutoPlayChanged);
KV_LANDLORD_NOTICE(AutoPlayRelay);
// Carries the room summary event itself, not a boxed record.
KV_LANDLORD_NOTICE(RecordListRelay);
KV_LANDLORD_NOTICE(MultiplierReset);
// The table's start.
KV_LANDLORD_NOTICE(RoomOptionsDirect);
KV_LANDLORD_NOTICE(SecondSetupDirect);
KV_LANDLORD_NOTICE(TableDirectNotice);
KV_LANDLORD_NOTICE(TableStarted);
KV_LANDLORD_NOTICE(RefreshSeats);
KV_LANDLORD_NOTICE(TableBuilt);
#undef KV_LANDLORD_NOTICE
} // namespace Landlord::Notice
