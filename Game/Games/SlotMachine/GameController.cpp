/*
 * Turns the slot table's incoming bytes into events. The sub id picks an event class, that class's
 * record type decides how the payload is read, and the filled record is posted for the views to
 * handle. Messages change no shared state here; the scene alone takes a path of its own, which
 * writes one flag to SlotData before its event goes out.
 */
#include "Game/Games/SlotMachine/GameController.h"

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/PayloadRecords.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Games/SharedController.h"
#include "Game/Games/SlotMachine/SlotData.h"
#include "Game/Games/SlotMachine/SlotEvents.h"

namespace SlotMachine
{
namespace
{
// Reads the payload by the size rule and posts the event class's record.
template<class Event>
void PostSlotRecord(std::span<const uint8_t> payload, const char* what)
{
    // An empty result from the read posts nothing, so listeners only get events built from a full
    // record.
    if (const auto record = GameCore::ReadPayloadRecord<typename Event::RecordType>(payload, what))
        GameCore::EventDispatcher::PostEvent(sr::New<Event>(*record));
}
} // namespace

KV_REFLECT(GameController, "Kolvi.Game.SlotMachine", "GameController", GameCore::kGameAssembly) {}

sr::Ref<GameController> GameController::get_Instance() { return GameTables::SharedController<GameController>::Get(); }

void GameController::Exit() { GameTables::SharedController<GameController>::Exit(*this); }

void GameController::OnMessage(std::span<const uint8_t> payload, int32_t subId)
{
    // The request ids 80 to 89 are for sending only; arriving here, they end in the default
    // branch.
    switch (subId)
    {
    case 51: PostSlotRecord<NoticeEvent>(payload, "Slot notice"); break;
    case 60: PostSlotRecord<CreditEvent>(payload, "Slot credit"); break;
    case 61: PostSlotRecord<BetEvent>(payload, "Slot bet"); break;
    case 62: PostSlotRecord<SpinResultEvent>(payload, "Slot spin result"); break;
    case 63: PostSlotRecord<BonusRoundEvent>(payload, "Slot bonus round"); break;
    case 64: PostSlotRecord<DiceHistoryEvent>(payload, "Slot dice history"); break;
    case 65: PostSlotRecord<CollectEvent>(payload, "Slot collect"); break;
    case 66: PostSlotRecord<DiceResultEvent>(payload, "Slot dice result"); break;
    case 90: PostSlotRecord<PlayerEntryUpdateEvent>(payload, "Slot player entry"); break;
    case 91: PostSlotRecord<AdminRecordsEvent>(payload, "Slot admin records"); break;
    case 92: GameCore::EventDispatcher::PostEvent(sr::New<PlayerListReadyEvent>()); break; // payload not read
    default: break; // 52 to 59, 67 to 89 and every other sub id
    }
}

void GameController::OnGameScene(std::span<const uint8_t> payload)
{
    // Under another status the payload is not even read.
    if (get_TableStatus() != kSceneStatus)
        return;
    const auto record = GameCore::ReadPayloadRecord<SlotSceneRecord>(payload, "Slot scene");
    if (!record)
        return;
    // Stored before the event is posted, so a listener to the scene finds the flag already set. A
    // byte other than 0 counts as true.
    SlotData::get_Instance().AdminFlag = record->adminFlag != 0;
    GameCore::EventDispatcher::PostEvent(sr::New<SceneEvent>(*record));
}
} // namespace SlotMachine
