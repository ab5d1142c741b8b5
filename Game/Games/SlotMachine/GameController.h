#pragma once
// The slot machine's controller: the scene (read only under game status 1) sets the
// administration flag and becomes a scene event; every later message becomes one slot event. The
// panels send their requests through it. One shared instance while at the table; everything runs
// on the main thread.
#include <cstdint>
#include <span>

#include "Game/Core/Data/GameBase.h"
#include "Game/Games/SlotMachine/SlotRecords.h"

namespace SlotMachine
{
class GameController final : public GameCore::GameBase
{
    KV_CLASS(GameController, GameCore::GameBase)
public:
    static constexpr uint8_t kSceneStatus = 1;
    static constexpr int32_t kCreditSubId = 80;
    static constexpr int32_t kBetSubId = 81;
    static constexpr int32_t kSpinSubId = 82;
    static constexpr int32_t kBonusNextSubId = 83;
    static constexpr int32_t kDoubleUpSubId = 84;
    static constexpr int32_t kCollectSubId = 85;
    static constexpr int32_t kDiceGuessSubId = 86;
    static constexpr int32_t kAdminRecordSubId = 87;
    static constexpr int32_t kAdminNumberSubId = 88;
    static constexpr int32_t kPlayerListSubId = 89;

    // Made on first use; `Exit` drops it, so the next `get_Instance` makes a fresh one.
    static sr::Ref<GameController> get_Instance();
    void Exit() override;

    // A message's payload and sub id, read by the size rule; other sub ids are ignored.
    static void OnMessage(std::span<const uint8_t> payload, int32_t subId);
    void OnGameScene(std::span<const uint8_t> payload);

    void SendCredit(uint8_t direction) { Send(kCreditSubId, CreditRequestRecord{direction}); }
    void SendBetStep() { Send(kBetSubId, BetRecord{0, 1, 0, 0}); }
    void SendSpin() { Send(kSpinSubId, ByteRequestRecord{1}); }
    void SendBonusNext() { Send(kBonusNextSubId, ByteRequestRecord{0}); }
    void SendDoubleUp() { Send(kDoubleUpSubId, ByteRequestRecord{0}); }
    void SendCollect(bool fromDoubleUp) { Send(kCollectSubId, CollectRequestRecord{0, fromDoubleUp ? 1 : 0}); }
    void SendDiceGuess(int32_t guess) { Send(kDiceGuessSubId, DiceGuessRecord{guess, 0}); }
    void SendAdminRecord(const AdminRecord& record) { Send(kAdminRecordSubId, record); }
    void SendAdminNumber(int32_t number) { Send(kAdminNumberSubId, AdminNumberRecord{number}); }
    void SendPlayerListRequest() { SendEmpty(kPlayerListSubId); }

protected:
    void OnSceneMessage(std::span<const uint8_t> payload) override { OnGameScene(payload); }
    void OnMessageHook3(const GamePlatform::NetMessage& message) override { OnMessage(message.Payload(), message.SubId()); }
};
} // namespace SlotMachine
