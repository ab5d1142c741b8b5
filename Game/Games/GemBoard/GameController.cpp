/*
 * Turns server messages into typed gem events and builds the requests that go back. A message
 * passes from OnMessageHook3 to the static OnMessage, whose switch picks a handler by sub id; the
 * handler reads the payload into a fixed record, fills an event value from it and publishes that
 * through the dispatcher. When a record cannot be read, the handler stops there and listeners hear
 * nothing. Player entries are the exception: they go straight into the shared PlayerListData, and
 * a separate event announces the list. The Send methods log a line, fill a record in the order of
 * its fields and pass it to the base class with a sub id.
 */
#include "Game/Games/GemBoard/GameController.h"

#include <algorithm>
#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Common/PayloadRecords.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Games/GemBoard/GemEvents.h"
#include "Game/Games/GemBoard/PlayerListData.h"
#include "Game/Games/SharedController.h"

namespace GemBoard
{
namespace
{
constexpr const char* kGemTag = "GemBoard";
namespace Serializer = GamePlatform::MessageSerializer;

// Gives an empty optional when the payload does not yield the record, so callers test the result
// before they use any field. The text in what names the message for the reader.
template<class Record>
std::optional<Record> Read(std::span<const uint8_t> payload, const char* what)
{
    return GameCore::ReadPayloadRecord<Record>(payload, what);
}

void Publish(sr::Ref<GameCore::GameEvent> event) { GameCore::EventDispatcher::PostEvent(std::move(event)); }

// Shared by the first deal and the next stage, so both events carry the same BoardDeal and a new
// board field has to be copied in this one place.
BoardDeal ToBoardDeal(const BoardRecord& record)
{
    BoardDeal deal;
    Serializer::CopyArray(deal.fill, std::span<const int32_t>(Serializer::ArrayField<int32_t, kFillCells>(record, offsetof(BoardRecord, fill))));
    deal.counterValue = record.counterValue;
    deal.gold = record.gold;
    deal.stageType = record.stageType;
    Serializer::CopyArray(deal.kinds, std::span<const int32_t>(Serializer::ArrayField<int32_t, kBoardCells>(record, offsetof(BoardRecord, kinds))));
    return deal;
}

// The event type is a template argument because sub ids 51 and 57 carry the same record and differ
// just in which event announces it.
template<class Event>
void PostBoard(std::span<const uint8_t> payload, const char* what)
{
    if (const auto record = Read<BoardRecord>(payload, what))
        Publish(sr::New<Event>(ToBoardDeal(*record)));
}

void PostMarkTable(std::span<const uint8_t> payload)
{
    const auto record = Read<MarkTableRecord>(payload, "Gem mark table");
    if (!record)
        return;
    MarkTable table;
    table.cell = record->cell;
    Serializer::CopyArray(table.marks, std::span<const uint8_t>(record->marks));
    Publish(sr::New<MarkTableEvent>(table));
}

void PostMatchGroup(std::span<const uint8_t> payload)
{
    const auto record = Read<MatchGroupRecord>(payload, "Gem match group");
    if (!record)
        return;
    const int32_t count = record->cellCount;
    // The count comes from the message and becomes the end of a range over a fixed array, so a
    // larger one would read past the cells. A count equal to kBoardCells passes, as the range then
    // ends exactly at the array's end.
    if (count > int32_t(kBoardCells))
    {
        GameCore::LogWithStack("Gem match group of " + std::to_string(count) + " cells: dropped", kGemTag);
        return;
    }
    const auto cells = Serializer::ArrayField<int32_t, kBoardCells>(*record, offsetof(MatchGroupRecord, cells));
    // No cells or a negative count: a group without cells.
    std::vector<int32_t> used(cells.begin(), cells.begin() + std::max(count, 0));
    // A group without cells is still published, so its kind and win reach the listeners.
    Publish(sr::New<MatchGroupEvent>(GameCore::GemKind(record->kind), record->win, std::move(used)));
}

void PostRefill(std::span<const uint8_t> payload)
{
    const auto record = Read<FillRecord>(payload, "Gem refill");
    if (!record)
        return;
    Refill refill;
    Serializer::CopyArray(refill.fill, std::span<const int32_t>(Serializer::ArrayField<int32_t, kFillCells>(*record, offsetof(FillRecord, fill))));
    Publish(sr::New<RefillEvent>(refill));
}

void PostStageEnd(std::span<const uint8_t> payload)
{
    const auto record = Read<StageEndRecord>(payload, "Gem stage end");
    if (!record)
        return;
    // The path starts as zeros and is filled by the copy below. It has kBonusPathSteps entries,
    // the same length as the path of a bonus result and the one BonusPanel takes.
    StageEnd end{record->stageType, record->counterValue, record->gold, {}};
    Serializer::CopyArray(std::span<int32_t>(end.path),
                          std::span<const int32_t>(Serializer::ArrayField<int32_t, kBonusPathSteps>(*record, offsetof(StageEndRecord, path))));
    Publish(sr::New<StageEndEvent>(end));
}

// Flag 1 becomes true and every other value false, so a flag of 2 reads as off. The value is
// passed on whatever the flag says.
template<class Event>
void PostFlagValue(std::span<const uint8_t> payload, const char* what)
{
    if (const auto record = Read<GameCore::FlagValueRecord>(payload, what))
        Publish(sr::New<Event>(FlagAndValue{record->Flag == 1, record->Value}));
}

void PostBonusResult(std::span<const uint8_t> payload)
{
    const auto record = Read<BonusRecord>(payload, "Gem bonus result");
    if (!record)
        return;
    BonusResult result;
    Serializer::CopyArray(std::span<int32_t>(result.path),
                          std::span<const int32_t>(Serializer::ArrayField<int32_t, kBonusPathSteps>(*record, offsetof(BonusRecord, path))));
    result.prize = record->prize;
    Publish(sr::New<BonusResultEvent>(result));
}

void PostAdminRecords(std::span<const uint8_t> payload)
{
    const auto record = Read<AdminRecordListRecord>(payload, "Gem admin records");
    if (!record)
        return;
    // Entries with id 0 are treated as unused places and left out; the others keep their order.
    // With ids 7, 0, 9 the event carries 7 and 9. If none remain, the event goes out with an empty
    // list, so a listener still learns that the answer came.
    std::vector<AdminRecord> records;
    for (const AdminRecord& entry : record->records)
        if (entry.id != 0)
            records.push_back(entry);
    Publish(sr::New<AdminRecordsEvent>(std::move(records)));
}

// Publishes nothing: the entry is merged into PlayerListData. The event for sub id 98 has no data
// of its own, so its listeners have to take the entries from there.
void ApplyPlayerEntry(std::span<const uint8_t> payload)
{
    if (const auto record = Read<PlayerEntryUpdateRecord>(payload, "Gem player entry"))
        PlayerListData::get_Instance().Apply(*record);
}

void PostBonusPayout(std::span<const uint8_t> payload)
{
    const auto record = Read<BonusPayoutRecord>(payload, "Gem bonus payout");
    if (!record)
        return;
    GameCore::Log("Bonus paid out", kGemTag);
    // Amount comes first and total second, as in BonusPanel::ShowPayout. PayoutPanel::Show takes
    // them the other way round, so check the order when passing these two on.
    Publish(sr::New<BonusPayoutEvent>(BonusPayout{record->amount, record->total}));
}
} // namespace

KV_REFLECT(GameController, "Kolvi.Game.GemBoard", "GameController", GameCore::kGameAssembly) {}

sr::Ref<GameController> GameController::get_Instance() { return GameTables::SharedController<GameController>::Get(); }

void GameController::Exit() { GameTables::SharedController<GameController>::Exit(*this); }

// The log line is written before the sub id is looked at, so a message the game ignores still
// leaves a trace. A direct call of OnMessage skips that line.
void GameController::OnMessageHook3(const GamePlatform::NetMessage& message)
{
    GameCore::Log("Gem message " + std::to_string(message.SubId()), kGemTag);
    OnMessage(message.Payload(), message.SubId());
}

// Static because it uses no state of the controller: its effects are the published events and the
// changes to PlayerListData.
void GameController::OnMessage(std::span<const uint8_t> payload, int32_t subId)
{
    switch (subId)
    {
    case 51: PostBoard<BoardDealEvent>(payload, "Gem deal"); break;
    case 52: PostMarkTable(payload); break;
    case 53: PostMatchGroup(payload); break;
    // A flag other than 1 publishes nothing here, since the event carries no value that could tell
    // the two apart.
    case 54:
        if (const auto record = Read<FlagRecord>(payload, "Gem clear start"); record && record->flag == 1)
            Publish(sr::New<ClearStartEvent>());
        break;
    case 55: PostRefill(payload); break;
    case 56: PostStageEnd(payload); break;
    case 57: PostBoard<NextStageEvent>(payload, "Gem next stage"); break;
    // The event takes the record itself, so a change to BetLimitsRecord also changes what
    // listeners receive.
    case 58:
        if (const auto record = Read<BetLimitsRecord>(payload, "Gem bet limits"))
            Publish(sr::New<BetLimitsEvent>(*record));
        break;
    // Raises the flag on the shared player list; no case in this switch lowers it again.
    case 59: PlayerListData::get_Instance().AdminFlag = true; break; // payload not read
    case 61: PostFlagValue<BetCountEvent>(payload, "Gem bet count"); break;
    case 62: PostFlagValue<BetStakeEvent>(payload, "Gem bet stake"); break;
    // Both answers are published, unlike clear start above: the auto-play switch does not change
    // its display on a click and needs an answer for off as well as for on.
    case 63:
        if (const auto record = Read<FlagRecord>(payload, "Gem auto play"))
            Publish(sr::New<AutoPlayEvent>(AutoPlay{record->flag == 1}));
        break;
    case 64: PostBonusResult(payload); break;
    case 65:
        if (const auto record = Read<AdminValueRecord>(payload, "Gem admin value"))
            Publish(sr::New<AdminValueEvent>(AdminValue{record->value}));
        break;
    case 96: ApplyPlayerEntry(payload); break;
    case 97: PostAdminRecords(payload); break;
    case 98: Publish(sr::New<PlayerListReadyEvent>()); break; // payload not read
    // Sub id 100 is used in both directions: a payout arrives with it here, and SendBonusDone
    // sends the same number without a payload.
    case 100: PostBonusPayout(payload); break;
    default: break; // 60, 99 and every other sub id
    }
}

// Reached through OnSceneMessage and not through the switch, so the table state has no sub id
// here.
void GameController::OnGameScene(std::span<const uint8_t> payload)
{
    const auto record = Read<TableStateRecord>(payload, "Gem table state");
    if (!record)
        return;
    // TableState is filled by position, so its fields and this list have to be changed together.
    Publish(sr::New<TableStateEvent>(TableState{record->betCount, record->stake, record->flag3, record->counterValue, record->gold}));
}

// The count travels in one byte and the stake in full, so betCount has to lie within 0 to 255; the
// 0 to 5 of the bet panel fits.
void GameController::SendPlay(int32_t betCount, int32_t stake)
{
    GameCore::Log("Play: " + std::to_string(betCount) + " x " + std::to_string(stake), kGemTag);
    Send(kPlaySubId, PlayRequestRecord{1, 1, uint8_t(betCount), stake});
}

// The request uses the same record type as the result. It goes out with 1 in the first field, a
// zeroed path and prize 0; PostBonusResult reads the path and the prize and passes over the first
// field.
void GameController::SendBonusStart()
{
    GameCore::Log("Bonus start", kGemTag);
    Send(kBonusStartSubId, BonusRecord{1, {}, 0});
}

void GameController::SendAnimationDone()
{
    GameCore::Log("Animation done", kGemTag);
    SendEmpty(kAnimationDoneSubId);
}

// Query and change share one sub id and one record: the second field is 0 to ask and 1 to set. The
// value sent with a query is 0.
void GameController::SendAdminValueQuery()
{
    GameCore::Log("Admin value query", kGemTag);
    Send(kAdminValueSubId, AdminValueRequestRecord{uint8_t(get_MyChair()), 0, 0});
}

void GameController::SendAdminValue(int64_t value)
{
    GameCore::Log("Admin value " + std::to_string(value), kGemTag);
    Send(kAdminValueSubId, AdminValueRequestRecord{uint8_t(get_MyChair()), 1, value});
}

void GameController::SendAdminSetup(uint8_t position, uint8_t kind, uint8_t count)
{
    GameCore::Log("Admin setup " + std::to_string(position) + ": kind " + std::to_string(kind) + " x " + std::to_string(count), kGemTag);
    // The record is filled as position, count, kind, while the parameters run position, kind,
    // count. A call with 4, 2, 6 therefore fills it with 4, 6, 2. All three are bytes, so the
    // compiler would not notice a swap.
    Send(kAdminSetupSubId, AdminSetupRecord{position, count, kind});
}

// Sends the same record type that PostAdminRecords receives in its list, where an entry with id 0
// is left out. The id is the first parameter but the last field.
void GameController::SendAdminRecord(int32_t id, uint8_t flag, int64_t value, int32_t number)
{
    GameCore::Log("Admin record " + std::to_string(id), kGemTag);
    Send(kAdminRecordSubId, AdminRecord{flag, number, value, id});
}

void GameController::SendAdminNumber(int32_t number)
{
    GameCore::Log("Admin number " + std::to_string(number), kGemTag);
    Send(kAdminNumberSubId, AdminNumberRecord{number});
}
} // namespace GemBoard
