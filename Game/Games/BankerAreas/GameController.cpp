/*
 * Passes payloads on as events and builds the records for requests. Incoming messages share one
 * path: a sub id, or the table status for a scene, selects the event type, and PostRecord reads
 * that type's record and posts the event. OnMessage and OnBankMessage work from their arguments
 * alone, while OnGameScene also depends on get_TableStatus, so the status has to be current before
 * a scene is read. The Make functions work in the other direction, filling a zeroed record from
 * plain values for the Send methods.
 */
#include "Game/Games/BankerAreas/GameController.h"

#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/PayloadRecords.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Games/BankerAreas/BankerEvents.h"
#include "Game/Games/SharedController.h"
#include "Game/Platform/Runtime/SettingsStore.h"

namespace BankerAreas
{
namespace
{
constexpr const char* kBankerTag = "BankerAreas";

// Event has to name its RecordType and be constructible from it. When the read yields no record
// nothing is posted, so listeners never see a half-filled event. The text in what goes to the
// reader along with the payload.
template<class Event>
void PostRecord(std::span<const uint8_t> payload, const char* what)
{
    if (const auto record = GameCore::ReadPayloadRecord<typename Event::RecordType>(payload, what))
        GameCore::EventDispatcher::PostEvent(sr::New<Event>(*record));
}

// Every scene names its length against its record first, as the table's log has it.
template<class Event>
void PostScene(std::span<const uint8_t> payload)
{
    // Logged before the read, so both sizes are on record even when the payload then yields no
    // event.
    GameCore::LogWithStack("Banker scene of " + std::to_string(payload.size()) + " bytes, record of " +
                               std::to_string(sizeof(typename Event::RecordType)),
                           kBankerTag);
    PostRecord<Event>(payload, "Banker scene");
}
} // namespace

KV_REFLECT(GameController, "Kolvi.Game.BankerAreas", "GameController", GameCore::kGameAssembly) {}

sr::Ref<GameController> GameController::get_Instance() { return GameTables::SharedController<GameController>::Get(); }

void GameController::Exit() { GameTables::SharedController<GameController>::Exit(*this); }

void GameController::OnMessage(std::span<const uint8_t> payload, int32_t subId)
{
    switch (subId)
    {
    case 111: PostRecord<GameStartEvent>(payload, "Banker game start"); break;
    case 112: PostRecord<SendCardsEvent>(payload, "Banker cards"); break;
    case 113: PostRecord<GameEndEvent>(payload, "Banker game end"); break;
    // Both sub ids end in the same event, which is built from the record alone: a listener isn't
    // told which of the two arrived.
    case 114:
    case 115: PostRecord<GameFreeEvent>(payload, "Banker game free"); break;
    case 120: PostRecord<OpenRateTableEvent>(payload, "Banker rate table"); break;
    case 121: PostRecord<RepeatBetsResultEvent>(payload, "Banker repeat bets"); break;
    case 130: PostRecord<PlaceBetEvent>(payload, "Banker bet"); break;
    case 131: PostRecord<BankerRequestEvent>(payload, "Banker request"); break;
    case 133: PostRecord<DealStartEvent>(payload, "Banker deal start"); break;
    case 134: GameCore::EventDispatcher::PostEvent(sr::New<ServerNoticeEvent>()); break; // no payload read
    case 136: PostRecord<PlayerAmountNoticeEvent>(payload, "Banker player amount"); break;
    default: break; // 116-119, 122-129, 132, 135 and anything outside 111-136
    }
}

void GameController::OnGameScene(std::span<const uint8_t> payload)
{
    // The status picks the record type and the payload is not consulted for it. A status outside
    // these cases drops the scene before PostScene, so not even the size line is written.
    switch (get_TableStatus())
    {
    case 0:
    case 1:
    case 20:
    case 24: PostScene<SceneFreeEvent>(payload); break;
    case 21: PostScene<SceneBetEvent>(payload); break;
    case 22: PostScene<SceneDealEvent>(payload); break;
    case 23: PostScene<SceneEndEvent>(payload); break;
    default: break;
    }
}

void GameController::OnBankMessage(std::span<const uint8_t> payload, int32_t subId)
{
    switch (subId)
    {
    case kBankQuerySubId: GameCore::LogWithStack("Bank query answer: not handled at the banker table", kBankerTag); break;
    // Withdraw and deposit answers share one event, and the sub id is not passed on with it.
    case kBankWithdrawSubId:
    case kBankDepositSubId: PostRecord<BankResultEvent>(payload, "Bank answer"); break;
    default: break;
    }
}

// The flags are copied as given, not reduced to 0 or 1: chair 2 with {1, 0, 0, 1} gives chair 2
// and areaBets 1, 0, 0, 1.
RepeatBetsRecord MakeRepeatBetsRequest(uint8_t ownChair, const std::array<int32_t, kAreaCount>& flags)
{
    RepeatBetsRecord record{};
    record.chair = ownChair;
    // The record is packed: entry by entry, never through a pointer into it.
    for (size_t area = 0; area < flags.size(); ++area)
        record.areaBets[area] = flags[area];
    return record;
}

void GameController::SendRepeatBets(uint8_t ownChair, const std::array<int32_t, kAreaCount>& flags)
{
    Send(kRepeatBetsSubId, MakeRepeatBetsRequest(ownChair, flags));
}

// Area and chip index go in unchecked, so their range is up to the caller.
PlaceBetRecord MakeBetRequest(uint8_t ownChair, int32_t area, int32_t chipIndex)
{
    PlaceBetRecord record{};
    record.chair = ownChair;
    record.area = area;
    record.chipIndex = chipIndex;
    return record;
}

BankerRequestRecord MakeBankerRequest(bool apply)
{
    BankerRequestRecord record{};
    record.apply = apply ? 1 : 0;
    return record;
}

BankWithdrawRecord MakeWithdrawRequest(int64_t amount, int32_t userId, std::u16string_view password)
{
    BankWithdrawRecord record{};
    record.amount = amount;
    record.userId = userId;
    const std::string digest = GamePlatform::Md5HexGbk(password);
    // Bounded by both lengths: a shorter digest leaves zero bytes behind it, a longer one is cut,
    // and no terminator is added.
    for (size_t i = 0; i < digest.size() && i < kPasswordDigestLength; ++i)
        record.passwordDigest[i] = uint8_t(digest[i]);
    return record;
}
} // namespace BankerAreas
