#pragma once
// The landlord table's controller: the one place where the game's server messages enter and its
// requests leave. Every table message becomes one landlord event holding a copy of its record,
// the table scene one event of the record its game status selects; 99 goes to the played rounds.
// Everything runs on the main thread; posting only queues.
#include <cstdint>
#include <span>

#include "Game/Core/Data/GameBase.h"
#include "Game/Games/Landlord/LandlordRecords.h"
#include "Game/Games/Landlord/LandlordWire.h"

namespace Landlord
{
class GameController final : public GameCore::GameBase
{
    KV_CLASS(GameController, GameCore::GameBase)
public:
    static constexpr int32_t kRoomMainId = Wire::kRoomMainId;
    static constexpr int32_t kRoomTalkSubId = Wire::kRoomTalkSubId;

    // The shared instance: made on first use, dropped by `Exit`. Returned as the shared reference
    // itself, so reading it counts nothing; copy it to keep the controller past an `Exit`. Inline,
    // as the panels ask for it on every notice: once made, it is one load and a test.
    static const sr::Ref<GameController>& Instance()
    {
        if (!s_Shared) [[unlikely]]
            MakeShared();
        return s_Shared;
    }
    void Exit() override;

    // The message switch: payload bytes of a table message and its sub id.
    void OnMessage(std::span<const uint8_t> payload, int32_t subId);
    // The table scene, read by the game status stored with it.
    void OnGameScene(std::span<const uint8_t> payload);

    // The own chair of the requests: the player's own user record's, 255 without one.
    uint8_t OwnChair();

    // Requests.
    void SendMsg1(const LandlordMsg1& record) { Send(Wire::kReadySubId, record); }
    void SendEmpty1() { SendEmpty(Wire::kReadySubId); }
    // The 1 request of a value: the four bytes with the own chair, or no payload for 0.
    void SendValue1(uint8_t value);
    void SendMsg61(const LandlordMsg61& record) { Send(Wire::kCallTurnSubId, record); }
    void SendMsg68(const LandlordMsg68& record) { Send(Wire::kShowHandQuestionSubId, record); }
    void SendShowHand(const HandShownInfo& record) { Send(Wire::kHandShownSubId, record); }
    void SendPlay(const PlayCardsRequest& record) { Send(Wire::kTurnPassedSubId, record); }
    void SendAutoPlay(const AutoPlayRequest& record) { Send(Wire::kAutoPlaySubId, record); }
    void SendRoomTalk(const RoomTalkRecord& record) { SendMain(kRoomMainId, kRoomTalkSubId, record); }
    // The result's continue in a room with either flag, where the room seats its players for each
    // hand: ask it for a table instead of the plain ready.
    virtual void ContinueInFlaggedRoom() { Request6(); }

protected:
    void OnSceneMessage(std::span<const uint8_t> payload) override { OnGameScene(payload); }
    void OnMessageHook3(const GamePlatform::NetMessage& message) override;
    // A seat's ready state reaches the panels as the core table notice (table, chair, flag).
    void OnReadyChangedHook(int32_t table, int32_t chair, bool ready) override { PostTableEvent(table, chair, ready); }

private:
    static void MakeShared();

    static inline sr::StaticRef<GameController> s_Shared;

    template<class Event, class Record = decltype(Event::Value)>
    void PostRecord(std::span<const uint8_t> payload, const char* what);
    void PostRoomSummary(std::span<const uint8_t> payload);
    void ReadPlayedRounds(std::span<const uint8_t> payload);
};

// The 77 request of the first min(count, 45) cards (a longer list is cut with one line); no cards
// is the pass.
PlayCardsRequest MakePlayRequest(std::span<const uint8_t> cards);
// The 72 request: the own chair, no cards and the choice.
HandShownInfo MakeShowHandRequest(uint8_t chair, int32_t choice);
} // namespace Landlord
