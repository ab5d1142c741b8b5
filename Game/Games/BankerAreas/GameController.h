#pragma once
// The banker-versus-areas table's controller: the game's messages, the table scene (by the
// table's game status) and the bank's answers (main 107) each become one event of
// `BankerEventId` holding a copy of its record; the game's and the bank's requests leave here.
// It keeps no table state. Main thread.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "Game/Core/Data/GameBase.h"
#include "Game/Games/BankerAreas/BankerRecords.h"

namespace BankerAreas
{
class GameController final : public GameCore::GameBase
{
    KV_CLASS(GameController, GameCore::GameBase)
public:
    static constexpr int32_t kRepeatBetsSubId = 121;
    static constexpr int32_t kBetSubId = 130;
    static constexpr int32_t kBankerRequestSubId = 131;
    static constexpr int32_t kBankQuerySubId = 8;
    static constexpr int32_t kBankWithdrawSubId = 9;
    static constexpr int32_t kBankDepositSubId = 11;

    // The one controller while at the table; `Exit` drops it.
    static sr::Ref<GameController> get_Instance();
    void Exit() override;

    // A game message's payload and sub id: 111 to 136, the rest ignored.
    static void OnMessage(std::span<const uint8_t> payload, int32_t subId);
    // The table scene, read as the record of the table's game status.
    void OnGameScene(std::span<const uint8_t> payload);
    // A bank message (main 107): 9 and 11 are answers, 8 only a line.
    static void OnBankMessage(std::span<const uint8_t> payload, int32_t subId);

    void SendBet(const PlaceBetRecord& record) { Send(kBetSubId, record); }
    void SendRepeatBets(uint8_t ownChair, const std::array<int32_t, kAreaCount>& flags);
    void SendBankerRequest(const BankerRequestRecord& record) { Send(kBankerRequestSubId, record); }
    void SendBankQuery(int64_t value) { SendMain(kBankMainId, kBankQuerySubId, BankQueryRecord{value}); }
    void SendBankDeposit(int64_t amount, int32_t userId) { SendMain(kBankMainId, kBankDepositSubId, BankDepositRecord{amount, userId}); }
    void SendBankWithdraw(const BankWithdrawRecord& record) { SendMain(kBankMainId, kBankWithdrawSubId, record); }

protected:
    void OnSceneMessage(std::span<const uint8_t> payload) override { OnGameScene(payload); }
    void OnMessageHook3(const GamePlatform::NetMessage& message) override { OnMessage(message.Payload(), message.SubId()); }
    void OnBankNetMessage(const GamePlatform::NetMessage& message) override { OnBankMessage(message.Payload(), message.SubId()); }
};

// The bet request: every field but the chair, area and chip zero.
PlaceBetRecord MakeBetRequest(uint8_t ownChair, int32_t area, int32_t chipIndex);
// The repeat-bets request: the own chair and one 0/1 flag per area.
RepeatBetsRecord MakeRepeatBetsRequest(uint8_t ownChair, const std::array<int32_t, kAreaCount>& flags);
// The banker request: apply 1 or 0, every other byte zero.
BankerRequestRecord MakeBankerRequest(bool apply);
// The withdraw request with the password's lower-case MD5 hex text, zero-filled.
BankWithdrawRecord MakeWithdrawRequest(int64_t amount, int32_t userId, std::u16string_view password);
} // namespace BankerAreas
