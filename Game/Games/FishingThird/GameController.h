#pragma once
// The third fishing table's controller: it turns every server message of the table into one event
// of `FishEventKind`, applies the table scene (under game status 0) to the seat views, the stage
// and the fish manager, and offers one send operation per request. All of it runs on the main
// thread.
#include <cstdint>
#include <span>
#include <string>

#include "Game/Core/Data/GameBase.h"
#include "Game/Games/FishingThird/FishRecords.h"

namespace FishingThird
{
class GameController final : public GameCore::GameBase
{
    KV_CLASS(GameController, GameCore::GameBase)
public:
    // The one controller while at the table; `Exit` drops it.
    static sr::Ref<GameController> get_Instance();
    void Exit() override;

    // The message switch: a table message's payload and sub id.
    void OnMessage(std::span<const uint8_t> payload, int32_t subId);
    // The table scene, applied only under game status 0.
    void OnGameScene(std::span<const uint8_t> payload);

    // The nickname of the player on the chair; empty without one.
    std::u16string GetSeatName(int32_t chair);

    void SendFire(const FishRecord21& record) { Send(2, record); }
    void SendHit(const FishRecord18& record) { Send(3, record); }
    void SendBombTargets(const FishIdList300& record) { Send(4, record); }
    void SendPanelChoice(int32_t choice) { Send(6, FishIntRecord{choice}); }
    void RequestPanelData() { SendEmpty(11); }
    void SendPanelForm(const FishRecord17& record) { Send(12, record); }
    void SendPanelSelection(int32_t rowId) { Send(13, FishIntRecord{rowId}); }
    void SendPanelSettings(const FishRecord13& record) { Send(14, record); }
    void SendPanelPick(int32_t tableId, int32_t seatId) { Send(15, FishIntPairRecord{tableId, seatId}); }
    void SendPanelSwitchA(bool on) { Send(16, FishBoolRecord{uint8_t(on ? 1 : 0)}); }
    void SendPanelSwitchB(bool on) { Send(17, FishBoolRecord{uint8_t(on ? 1 : 0)}); }

    // The two actions the controller runs on the main thread.
    static void RefreshLastSeat();
    static void EndPowerMode();

protected:
    // The table set-up of `Enter`, which knows the chair count: the table data's chair counts too.
    void InitTable() override;
    void OnSceneMessage(std::span<const uint8_t> payload) override { OnGameScene(payload); }
    void OnMessageHook3(const GamePlatform::NetMessage& message) override;
};
} // namespace FishingThird
