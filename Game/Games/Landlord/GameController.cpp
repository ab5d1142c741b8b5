/*
 * Reads each table message into an event for the dispatcher and builds the play and show-hand
 * requests. OnMessageHook3 splits a message into payload and sub id for OnMessage, whose switch
 * picks the event type, and PostRecord does the reading and posting. The room summary and the
 * played rounds have their own readers because they also change state kept by the controller. A
 * scene payload carries no type of its own, so OnGameScene depends on the game status having been
 * stored before it arrives. A payload that cannot be read posts nothing and leaves that state
 * alone.
 */
#include "Game/Games/Landlord/GameController.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Common/PayloadRecords.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Games/Landlord/LandlordEvents.h"

namespace Landlord
{
namespace
{
constexpr const char* kLandlordTag = "Landlord";

// Reverses the four bytes on a little-endian machine, so 0x01000000 becomes 0x00000001, and
// returns the value as it is on a big-endian one. The parameter is unsigned so that the right
// shifts bring in zeros, not copies of a sign bit.
uint32_t NetworkToHost(uint32_t value)
{
    if constexpr (std::endian::native == std::endian::little)
        return ((value & 0xFFu) << 24) | ((value & 0xFF00u) << 8) | ((value >> 8) & 0xFF00u) | (value >> 24);
    else
        return value;
}
} // namespace

KV_REFLECT(GameController, "Kolvi.Game.Landlord", "GameController", GameCore::kGameAssembly) {}

// Instance calls this only while s_Shared is empty. Exit empties it again, so the next Instance
// call builds a new controller.
void GameController::MakeShared()
{
    s_Shared = GameCore::GameBase::Create<GameController>();
}

void GameController::Exit()
{
    // `Instance()->Exit()` holds no count of its own: dropping the shared one must not end this
    // call's object.
    const sr::Ref<GameController> self(this);
    // The base runs while s_Shared is still set: code it reaches that asks for Instance gets the
    // existing controller instead of creating another one.
    GameBase::Exit();
    s_Shared = nullptr;
    GameCore::Log("Left the landlord table", kLandlordTag);
}

uint8_t GameController::OwnChair()
{
    const sr::Ref<GameCore::IUserInfo> me = GetMyPlayer();
    return me ? me->get_ChairId() : uint8_t(GameCore::kNoChair);
}

void GameController::SendValue1(uint8_t value)
{
    // Value 3 on chair 2 sends the bytes 1, 3, 2, 0.
    if (value == 0)
        SendEmpty1();
    else
        SendMsg1(LandlordMsg1{1, value, OwnChair(), 0});
}

void GameController::OnMessageHook3(const GamePlatform::NetMessage& message)
{
    OnMessage(message.Payload(), message.SubId());
}

// Record defaults to the type of the event's Value member, so a case normally names just the
// event. The text in what labels the record for the reader.
template<class Event, class Record>
void GameController::PostRecord(std::span<const uint8_t> payload, const char* what)
{
    if (const std::optional<Record> record = GameCore::ReadPayloadRecord<Record>(payload, what))
        GameCore::EventDispatcher::PostEvent(sr::New<Event>(*record));
}

void GameController::PostRoomSummary(std::span<const uint8_t> payload)
{
    // An empty payload is a valid list of no entries and still posts, while 26 bytes, not a
    // multiple of the 25-byte entry, end here.
    auto records = GameCore::ReadPayloadList<LandlordRecord98>(payload, "Room summary");
    if (!records)
        return;
    // Cleared only after the read succeeded, so a summary of a wrong size leaves the private flags
    // as they were.
    ClearPrivateStarted();
    GameCore::EventDispatcher::PostEvent(sr::New<RoomSummaryEvent>(std::move(*records)));
}

void GameController::ReadPlayedRounds(std::span<const uint8_t> payload)
{
    const std::optional<NetworkInt32Record> record = GameCore::ReadPayloadRecord<NetworkInt32Record>(payload, "Played rounds");
    if (!record)
        return;
    std::array<uint8_t, 4> bytes;
    std::memcpy(bytes.data(), record->Bytes, bytes.size());
    // The serializer's big-endian read, turned back from network order: the little-endian value.
    const int32_t read = GamePlatform::MessageSerializer::BigEndianToInt32(bytes);
    // The payload 1, 0, 0, 0 is read as 0x01000000, which a little-endian machine turns back into
    // 1.
    SetPlayedRounds(int32_t(NetworkToHost(uint32_t(read))));
}

void GameController::OnMessage(std::span<const uint8_t> payload, int32_t subId)
{
    switch (subId)
    {
    case Wire::kHandStartSubId: PostRecord<HandStartEvent>(payload, "Hand start"); break;
    case Wire::kDealSubId: PostRecord<DealEvent>(payload, "Deal"); break;
    case Wire::kAllHandsSubId: PostRecord<AllHandsEvent>(payload, "All hands"); break;
    case Wire::kCallTurnSubId: PostRecord<CallTurnEvent>(payload, "Call turn"); break;
    case Wire::kCallAnswerSubId: PostRecord<CallAnswerEvent>(payload, "Call answer"); break;
    case Wire::kCallEndSubId: PostRecord<CallEndEvent>(payload, "Call end"); break;
    case Wire::kBottomCardsSubId: PostRecord<BottomCardsEvent>(payload, "Bottom cards"); break;
    // The record type is given explicitly here instead of being deduced from the event's Value.
    case Wire::kShowHandQuestionSubId: PostRecord<FlagValueEvent, LandlordRecord68>(payload, "Show-hand question"); break;
    case Wire::kShowHandAnswerSubId: PostRecord<SecondFlagValueEvent>(payload, "Show-hand answer"); break;
    case Wire::kShowHandEndSubId: PostRecord<ThirdFlagValueEvent>(payload, "Show-hand end"); break;
    case Wire::kHandShownSubId: PostRecord<HandShownEvent>(payload, "Hand shown"); break;
    case Wire::kHandMadeKnownSubId: PostRecord<SecondHandShownEvent>(payload, "Hand made known"); break;
    case Wire::kHandShownAgainSubId: PostRecord<ThirdHandShownEvent>(payload, "Hand shown again"); break;
    case Wire::kLeadSubId: PostRecord<LeadEvent>(payload, "Lead"); break;
    case Wire::kTurnPassedSubId: PostRecord<TurnPassedEvent>(payload, "Turn passed"); break;
    case Wire::kPlayedSubId: PostRecord<PlayedEvent>(payload, "Played hand"); break;
    case Wire::kShowHandsSubId: PostRecord<ShowHandsEvent>(payload, "Show hands"); break;
    // The payload is not read, so this event is posted whatever its length.
    case Wire::kRoomOptionSubId: GameCore::EventDispatcher::PostEvent(sr::New<RoomOptionEvent>()); break;
    case Wire::kNewLeadSubId: PostRecord<NewLeadEvent>(payload, "New lead"); break;
    case Wire::kDoubledSubId: PostRecord<DoubledEvent>(payload, "Doubled"); break;
    case Wire::kHandResultSubId: PostRecord<HandResultEvent>(payload, "Hand result"); break;
    case Wire::kSecondHandResultSubId: PostRecord<SecondHandResultEvent>(payload, "Hand result, second form"); break;
    case Wire::kHandResultNoticeSubId: PostRecord<ThirdHandResultEvent>(payload, "Hand result notice"); break;
    case Wire::kNoticeSubId: PostRecord<NoticeEvent>(payload, "Notice"); break;
    case Wire::kSecondNoticeSubId: PostRecord<SecondNoticeEvent>(payload, "Second notice"); break;
    case Wire::kThirdNoticeSubId: PostRecord<ThirdNoticeEvent>(payload, "Third notice"); break;
    case Wire::kAutoPlaySubId: PostRecord<AutoPlayEvent>(payload, "Auto play"); break;
    case Wire::kRoomSummarySubId: PostRoomSummary(payload); break;
    case Wire::kPlayedRoundsSubId: ReadPlayedRounds(payload); break;
    default: break; // below 51, above 99 and the gaps between
    }
}

void GameController::OnGameScene(std::span<const uint8_t> payload)
{
    // Statuses 0 and 1 share a scene record, as do 20 and 21. A status outside the cases drops the
    // payload without a log line.
    switch (get_SceneStatus())
    {
    case 0:
    case 1: PostRecord<IdleSceneEvent>(payload, "Idle scene"); break;
    case 20:
    case 21: PostRecord<CallingSceneEvent>(payload, "Calling scene"); break;
    case 22: PostRecord<PlayingSceneEvent>(payload, "Playing scene"); break;
    case 23: PostRecord<RulesSceneEvent>(payload, "Rules scene"); break;
    default: break;
    }
}

PlayCardsRequest MakePlayRequest(std::span<const uint8_t> cards)
{
    // Zeroed first, so the card places past the count go out as zeros.
    PlayCardsRequest request{};
    // The text names 45 literally and has to follow any change to kMaxCards.
    if (cards.size() > kMaxCards)
        GameCore::LogWithStack("Play of " + std::to_string(cards.size()) + " cards cut to 45", kLandlordTag);
    const size_t count = std::min(cards.size(), kMaxCards);
    // The cut count is stored, not the caller's: 60 cards give 45, matching what is copied below.
    request.Count = int32_t(count);
    std::copy_n(cards.begin(), count, request.Cards);
    return request;
}

HandShownInfo MakeShowHandRequest(uint8_t chair, int32_t choice)
{
    // Zeroing leaves the cards and the remaining fields empty; only the chair and the choice are
    // filled in.
    HandShownInfo request{};
    request.Chair = chair;
    request.Shown = choice;
    return request;
}
} // namespace Landlord
