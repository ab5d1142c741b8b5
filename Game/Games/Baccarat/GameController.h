#pragma once
// The baccarat table's controller: it reads each of the table's nine notifications and the table
// scene (chosen by the table's game status) into its record and posts one baccarat event per
// message; it sends the game's three requests. It keeps no table state (`BaccaratTableState`
// does). All of it runs on the main thread.
#include <array>
#include <cstdint>
#include <span>

#include "Game/Core/Data/GameBase.h"
#include "Game/Games/Baccarat/BaccaratRecords.h"

namespace Baccarat
{
class GameController final : public GameCore::GameBase
{
    KV_CLASS(GameController, GameCore::GameBase)
public:
    static constexpr int32_t kOptionsSubId = 79;
    static constexpr int32_t kBankerSubId = 90;
    static constexpr int32_t kBetSubId = 92;

    // The one controller while at the table; `Exit` drops it.
    static sr::Ref<GameController> get_Instance();
    void Exit() override;

    // A notification's payload and sub id; any other sub id is ignored.
    static void OnMessage(std::span<const uint8_t> payload, int32_t subId);
    // The table scene, read as the record of the table's current game status.
    void OnGameScene(std::span<const uint8_t> payload);

    void SendOptions(uint8_t mode, const std::array<int32_t, 8>& flags);
    void SendBankerRequest(uint8_t join) { Send(kBankerSubId, BaccaratBankerRequest{join}); }
    void SendBet(const BaccaratBetRequest& request) { Send(kBetSubId, request); }

protected:
    void OnSceneMessage(std::span<const uint8_t> payload) override { OnGameScene(payload); }
    void OnMessageHook3(const GamePlatform::NetMessage& message) override { OnMessage(message.Payload(), message.SubId()); }
};
} // namespace Baccarat
