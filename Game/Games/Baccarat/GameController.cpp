/*
 * Turns the table's raw messages into typed events and sends the options request. The sub id, or
 * for a scene the table status, picks an event class, and that class names the record its payload
 * is read as. Listeners get the result through the dispatcher, so this code needs no knowledge of
 * the views.
 */
#include "Game/Games/Baccarat/GameController.h"

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/PayloadRecords.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Games/Baccarat/BaccaratEvents.h"
#include "Game/Games/SharedController.h"

namespace Baccarat
{
namespace
{
// Reads the payload by the size rule and posts the event class's record.
template<class Event>
void PostBaccaratRecord(std::span<const uint8_t> payload, const char* what)
{
    // A payload that yields no record posts nothing, so listeners never see a partly read message.
    if (const auto record = GameCore::ReadPayloadRecord<typename Event::RecordType>(payload, what))
        GameCore::EventDispatcher::PostEvent(sr::New<Event>(*record));
}
} // namespace

KV_REFLECT(GameController, "Kolvi.Game.Baccarat", "GameController", GameCore::kGameAssembly) {}

sr::Ref<GameController> GameController::get_Instance() { return GameTables::SharedController<GameController>::Get(); }

void GameController::Exit() { GameTables::SharedController<GameController>::Exit(*this); }

void GameController::OnMessage(std::span<const uint8_t> payload, int32_t subId)
{
    // Sub id 93, for example, is read as a bet record and reaches the table view as
    // BaccaratBetPlacedEvent.
    switch (subId)
    {
    case 78: PostBaccaratRecord<BaccaratMsg78Event>(payload, "Baccarat 78"); break;
    case 80: PostBaccaratRecord<BaccaratOptionsEvent>(payload, "Baccarat options"); break;
    case 91: PostBaccaratRecord<BaccaratBankerListEvent>(payload, "Baccarat banker list"); break;
    case 93: PostBaccaratRecord<BaccaratBetPlacedEvent>(payload, "Baccarat bet"); break;
    case 100: PostBaccaratRecord<BaccaratBankerInfoEvent>(payload, "Baccarat banker"); break;
    case 101: PostBaccaratRecord<BaccaratBetStartEvent>(payload, "Baccarat bet start"); break;
    case 102: PostBaccaratRecord<BaccaratRoundResultEvent>(payload, "Baccarat cards"); break;
    case 104: PostBaccaratRecord<BaccaratWinAreasEvent>(payload, "Baccarat winning areas"); break;
    case 105: PostBaccaratRecord<BaccaratRoundEndEvent>(payload, "Baccarat round end"); break;
    default: break; // 103 and anything else
    }
}

void GameController::OnGameScene(std::span<const uint8_t> payload)
{
    // The scene payload does not say here which record it holds; the status does, so it must be
    // current before the scene is read. Statuses 0, 1 and 23 share one record, and an unlisted
    // status drops the scene.
    switch (get_TableStatus())
    {
    case 20: PostBaccaratRecord<BaccaratScene20Event>(payload, "Baccarat scene 20"); break;
    case 21: PostBaccaratRecord<BaccaratScene21Event>(payload, "Baccarat scene 21"); break;
    case 22: PostBaccaratRecord<BaccaratScene22Event>(payload, "Baccarat scene 22"); break;
    case 23:
    case 0:
    case 1: PostBaccaratRecord<BaccaratScene23Event>(payload, "Baccarat scene 23"); break;
    default: break;
    }
}

void GameController::SendOptions(uint8_t mode, const std::array<int32_t, 8>& flags)
{
    // Flags start at zero and are then all overwritten from the eight given.
    BaccaratOptions options{mode, {}};
    // The record is packed: entry by entry, never through a pointer into it.
    for (size_t i = 0; i < flags.size(); ++i)
        options.Flags[i] = flags[i];
    Send(kOptionsSubId, options);
}
} // namespace Baccarat
