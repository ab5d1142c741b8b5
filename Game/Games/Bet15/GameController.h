#pragma once
// The fifteen-area banker table's controller: the one place where the game's messages enter and
// its requests leave. Every message becomes one event of `Bet15EventId` holding a copy of its
// record, the table scene one event of the key its game status selects. It writes the state in
// two places only: the flag of 65 and the area numbers of the idle scene. Main thread.
#include <cstdint>
#include <span>
#include <string>

#include "Game/Core/Data/GameBase.h"
#include "Game/Games/Bet15/Bet15Records.h"

namespace Bet15
{
class GameController final : public GameCore::GameBase
{
    KV_CLASS(GameController, GameCore::GameBase)
public:
    static constexpr int32_t kApplyBankerSubId = 57;
    static constexpr int32_t kCancelBankerSubId = 59;
    static constexpr int32_t kBetSubId = 61;
    static constexpr int32_t kRepeatBetsSubId = 84;
    static constexpr int32_t kClearBetsSubId = 86;

    // The one controller while at the table; `Exit` clears the state's feature flag and phase and
    // drops it.
    static sr::Ref<GameController> get_Instance();
    void Exit() override;

    // A game message's payload and sub id; any other sub id is ignored.
    static void OnMessage(std::span<const uint8_t> payload, int32_t subId);
    // The table scene, by the table's game status.
    void OnGameScene(std::span<const uint8_t> payload);

    // The player on that chair: user id, name and coins (0, empty, 0 for an empty chair).
    int32_t GetPlayerUserId(int32_t chair);
    std::u16string GetPlayerName(int32_t chair);
    int64_t GetPlayerScore(int32_t chair);

protected:
    void OnSceneMessage(std::span<const uint8_t> payload) override { OnGameScene(payload); }
    void OnMessageHook3(const GamePlatform::NetMessage& message) override { OnMessage(message.Payload(), message.SubId()); }
};

// The player's own chair as the user record gives it (255 without one).
uint8_t OwnChair();
} // namespace Bet15
