#pragma once
// The gem game's controller: every server message becomes one gem event (or, for the player
// list, an update of `PlayerListData`); the requests leave from here. The server owns the game:
// the client acknowledges each finished animation step with 90, which lets the next step come.
// One shared instance while at the table; everything runs on the main thread.
#include <cstdint>
#include <span>

#include "Game/Core/Data/GameBase.h"
#include "Game/Games/GemBoard/GemRecords.h"

namespace GemBoard
{
class GameController final : public GameCore::GameBase
{
    KV_CLASS(GameController, GameCore::GameBase)
public:
    static constexpr int32_t kPlaySubId = 80;
    static constexpr int32_t kBetCountSubId = 81;
    static constexpr int32_t kBetStakeSubId = 82;
    static constexpr int32_t kAutoPlaySubId = 83;
    static constexpr int32_t kBonusStartSubId = 84;
    static constexpr int32_t kFlagRequestSubId = 85;
    static constexpr int32_t kAnimationDoneSubId = 90;
    static constexpr int32_t kAdminValueSubId = 91;
    static constexpr int32_t kAdminSetupSubId = 92;
    static constexpr int32_t kAdminRecordSubId = 93;
    static constexpr int32_t kAdminNumberSubId = 94;
    static constexpr int32_t kPlayerListSubId = 95;
    static constexpr int32_t kBonusDoneSubId = 100;

    // Made on first use; `Exit` drops it, so the next table gets a fresh one.
    static sr::Ref<GameController> get_Instance();
    void Exit() override;

    // A message's payload and sub id; sub ids the game does not use are ignored.
    static void OnMessage(std::span<const uint8_t> payload, int32_t subId);
    // The table state, whatever the table's status.
    void OnGameScene(std::span<const uint8_t> payload);

    void SendPlay(int32_t betCount, int32_t stake);
    void SendBetCount(int32_t value) { Send(kBetCountSubId, GameCore::FlagValueRecord{uint8_t(value), 0}); }
    void SendBetStake(int32_t value) { Send(kBetStakeSubId, GameCore::FlagValueRecord{uint8_t(value), 0}); }
    void SendAutoPlay(bool on) { Send(kAutoPlaySubId, FlagRecord{uint8_t(on ? 1 : 0)}); }
    void SendBonusStart();
    void SendFlagRequest() { Send(kFlagRequestSubId, FlagRecord{1}); }
    void SendAnimationDone();
    void SendAdminValueQuery();
    void SendAdminValue(int64_t value);
    void SendAdminSetup(uint8_t position, uint8_t kind, uint8_t count);
    void SendAdminRecord(int32_t id, uint8_t flag, int64_t value, int32_t number);
    void SendAdminNumber(int32_t number);
    void SendPlayerListRequest() { SendEmpty(kPlayerListSubId); }
    void SendBonusDone() { SendEmpty(kBonusDoneSubId); }

protected:
    void OnSceneMessage(std::span<const uint8_t> payload) override { OnGameScene(payload); }
    void OnMessageHook3(const GamePlatform::NetMessage& message) override;
};
} // namespace GemBoard
