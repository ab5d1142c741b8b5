/*
 * Defines the typed events through which the table's messages reach their listeners. The key is a
 * template argument, so it belongs to the type, and the record is copied into the event when it is
 * built. A macro stamps out the classes that hold exactly one record. The two that differ are
 * written by hand: one carries nothing, the other a list of any length.
 */
#pragma once
// The landlord table's events: one class per key of the core's `LandlordEventId`, each holding a
// copy of its record (key 9's class is the core's `FlagValueEvent`). Keys 2 and 33 have no class:
// nothing posts them.
#include <cstdint>
#include <vector>

#include "Game/Core/Data/FlagValueRecord.h"
#include "Game/Games/Landlord/LandlordRecords.h"

namespace Landlord
{
using GameCore::LandlordEventId;

// Two keys give two unrelated types even when their records are the same, so events sharing a
// record cannot be mixed up.
template<LandlordEventId Key>
using LandlordEvent = GameCore::KeyedEvent<LandlordEventId, Key>;

// An event carrying its record; the log text is the key's name.
template<LandlordEventId Key, class Record>
class LandlordRecordEvent : public LandlordEvent<Key>
{
public:
    // An event built without a record still has a defined Value: the braces on the member zero the
    // fields of the plain records, which have no initializers of their own.
    LandlordRecordEvent() = default;
    // Copies the whole record, up to 650 bytes for TableSceneRecord22, so the source may go away
    // once the event exists. Being explicit, it keeps a bare record from turning into an event
    // unnoticed.
    explicit LandlordRecordEvent(const Record& record) : Value(record) {}
    Record Value{};
};

// The inherited constructor lets each class be built straight from its record. KV_CLASS is given
// GameCore::GameEvent as the base, not the template in between. The closing semicolon is left to
// the line that uses the macro.
#define KV_LANDLORD_RECORD_EVENT(Name, Key, Record)                                                                   \
    class Name final : public LandlordRecordEvent<LandlordEventId::Key, Record>                                       \
    {                                                                                                                 \
        KV_CLASS(Name, GameCore::GameEvent)                                                                           \
    public:                                                                                                           \
        using LandlordRecordEvent::LandlordRecordEvent;                                                               \
    }

KV_LANDLORD_RECORD_EVENT(HandStartEvent, HandStart, LandlordRecord51);
KV_LANDLORD_RECORD_EVENT(DealEvent, Deal, LandlordRecord55);
KV_LANDLORD_RECORD_EVENT(AllHandsEvent, AllHands, LandlordRecord56);
// The three call events share one record, which has no field saying which of them it is; only the
// class tells.
KV_LANDLORD_RECORD_EVENT(CallTurnEvent, CallTurn, LandlordRecord61);
KV_LANDLORD_RECORD_EVENT(CallAnswerEvent, CallAnswer, LandlordRecord61);
KV_LANDLORD_RECORD_EVENT(CallEndEvent, CallEnd, LandlordRecord61);
KV_LANDLORD_RECORD_EVENT(BottomCardsEvent, BottomCards, LandlordRecord67);
KV_LANDLORD_RECORD_EVENT(SecondFlagValueEvent, SecondFlagValue, LandlordRecord68);
KV_LANDLORD_RECORD_EVENT(ThirdFlagValueEvent, ThirdFlagValue, LandlordRecord68);
KV_LANDLORD_RECORD_EVENT(HandShownEvent, HandShown, LandlordRecord72);
KV_LANDLORD_RECORD_EVENT(SecondHandShownEvent, SecondHandShown, LandlordRecord72);
KV_LANDLORD_RECORD_EVENT(ThirdHandShownEvent, ThirdHandShown, LandlordRecord72);
KV_LANDLORD_RECORD_EVENT(LeadEvent, Lead, LandlordRecord76);
// A pass and a play use the same layout, so Count and Cards exist in both.
KV_LANDLORD_RECORD_EVENT(TurnPassedEvent, TurnPassed, LandlordRecord77);
KV_LANDLORD_RECORD_EVENT(PlayedEvent, Played, LandlordRecord77);
KV_LANDLORD_RECORD_EVENT(ShowHandsEvent, ShowHands, LandlordRecord79);
KV_LANDLORD_RECORD_EVENT(NewLeadEvent, NewLead, LandlordRecord82);
KV_LANDLORD_RECORD_EVENT(DoubledEvent, Doubled, LandlordRecord83);
KV_LANDLORD_RECORD_EVENT(HandResultEvent, HandResult, LandlordRecord84);
KV_LANDLORD_RECORD_EVENT(SecondHandResultEvent, SecondHandResult, LandlordRecord84);
KV_LANDLORD_RECORD_EVENT(ThirdHandResultEvent, ThirdHandResult, LandlordRecord84);
KV_LANDLORD_RECORD_EVENT(NoticeEvent, Notice, LandlordRecord87);
KV_LANDLORD_RECORD_EVENT(SecondNoticeEvent, SecondNotice, LandlordRecord87);
KV_LANDLORD_RECORD_EVENT(ThirdNoticeEvent, ThirdNotice, LandlordRecord87);
KV_LANDLORD_RECORD_EVENT(AutoPlayEvent, AutoPlay, LandlordRecord91);
// The scene layouts are not interchangeable. Rule value C, for example, starts at byte 10 here, at
// 31 and 46 in the next two (11 + 5 x 4 and 10 + 9 x 4) and at 7 in the last.
KV_LANDLORD_RECORD_EVENT(IdleSceneEvent, IdleScene, TableSceneRecord0);
KV_LANDLORD_RECORD_EVENT(CallingSceneEvent, CallingScene, TableSceneRecord20);
KV_LANDLORD_RECORD_EVENT(PlayingSceneEvent, PlayingScene, TableSceneRecord22);
KV_LANDLORD_RECORD_EVENT(RulesSceneEvent, RulesScene, TableSceneRecord23);
#undef KV_LANDLORD_RECORD_EVENT

using FlagValueEvent = GameCore::FlagValueEvent;

// 81: its payload is not read.
class RoomOptionEvent final : public LandlordEvent<LandlordEventId::RoomOption>
{
    KV_CLASS(RoomOptionEvent, GameCore::GameEvent)
};

// 98: one entry per player in chair order, possibly none.
class RoomSummaryEvent final : public LandlordEvent<LandlordEventId::RoomSummary>
{
    KV_CLASS(RoomSummaryEvent, GameCore::GameEvent)
public:
    // Has to be spelled out, because the constructor below suppresses the implicit one; it leaves
    // Records empty.
    RoomSummaryEvent() = default;
    // Taken by value and moved, so a caller that hands over its vector avoids copying the entries.
    explicit RoomSummaryEvent(std::vector<LandlordRecord98> records) : Records(std::move(records)) {}
    // Check the size before indexing by chair, as the list may be empty.
    std::vector<LandlordRecord98> Records;
};
} // namespace Landlord
