#pragma once
// The roulette's controller: the scene (the whole table) sets the chip values, the table limit
// and the phase lengths and becomes a snapshot event; every later message becomes one roulette
// event. It sends the player's bets and the designate request. One instance for the process:
// `Exit` only leaves the room, and the next `Enter` attaches the same controller again.
// Everything runs on the main thread.
#include <array>
#include <cstdint>
#include <limits>
#include <span>

#include "Game/Core/Data/GameBase.h"
#include "Game/Games/Roulette/RouletteEvents.h"

namespace Roulette
{
class GameController final : public GameCore::GameBase
{
    KV_CLASS(GameController, GameCore::GameBase)
public:
    static constexpr int32_t kBetSubId = 54;
    static constexpr int32_t kDesignateSubId = 65;

    // Made on first use and kept for the process: leaving the table runs the base's exit only.
    static sr::Ref<GameController> get_Instance();

    // A message's payload and sub id; sub ids the table does not use (54 among them) are ignored.
    void OnMessage(std::span<const uint8_t> payload, int32_t subId);
    // Reads the scene and applies it (`ApplyScene`).
    void OnGameScene(std::span<const uint8_t> payload);
    void ApplyScene(const TableSceneRecord& scene);

    // One 54 per entry, in order, with the own chair.
    void SendBets(std::span<const SeatBet> bets);
    // The own chair and the number, narrowed to a byte.
    void SendDesignateNumber(int32_t number);
    bool IsSingleChair() const { return get_ChairCount() == 1; }

    static constexpr std::array<int64_t, kChipCount> kDefaultChipValues{100, 1000, 10000, 100000, 1000000};
    std::array<int64_t, kChipCount> ChipValues = kDefaultChipValues;
    int64_t MinAreaBet = 1;
    int64_t MaxAreaBet = std::numeric_limits<int32_t>::max();
    int64_t MaxPlayerBet = std::numeric_limits<int64_t>::max();
    int64_t MaxTableBet = std::numeric_limits<int32_t>::max();
    int64_t TableLimit = 1000000;
    float SettleSeconds = 5;
    float BetSeconds = 30;
    float SpinSeconds = 15;
    int32_t ChipPileCap = 15;

protected:
    void OnSceneMessage(std::span<const uint8_t> payload) override { OnGameScene(payload); }
    void OnMessageHook3(const GamePlatform::NetMessage& message) override { OnMessage(message.Payload(), message.SubId()); }

private:
    // The answers addressed to the own chair only.
    void PostDesignateAnswer(std::span<const uint8_t> payload);
    void PostOwnSeatMark(std::span<const uint8_t> payload);
};
} // namespace Roulette
