#pragma once
// The fishing table's controller: it turns every server message of the table into one fishing
// event (one per record of a list), applies the table scene to the table's shared values, and
// offers one send operation per request. The two variants are one template over their variant
// table; all of it runs on the main thread.
#include <cstdint>
#include <span>
#include <string>
#include <type_traits>

#include "Game/Core/Data/GameBase.h"
#include "Game/Games/Fishing/FishRecords.h"
#include "Game/Games/Fishing/FishVariants.h"

namespace Fishing
{
template<class VariantTable>
class FishTableController : public GameCore::GameBase
{
public:
    using Variant = VariantTable;
    using Scene = SceneRecord<Variant::kKindCount>;
    using PanelBlock = PanelBlockRecord<Variant::kPanelBlockBytes>;

    // The message switch: payload bytes of a table message and its sub id.
    void OnMessage(std::span<const uint8_t> payload, int32_t subId);
    // The table scene, applied only under game status 0.
    void ApplySceneRecord(std::span<const uint8_t> payload);

    // Requests.
    void SendShot(const ShotRequest& request) { Send(2, request); }
    void SendHit(const HitRequest& request) { Send(3, request); }
    void SendChainKill(const ChainKillRequest& request) { Send(4, request); }
    void SendMode(uint8_t mode) { Send(6, FlagRecord{mode}); }
    void RequestPanelData() { SendEmpty(11); }
    void SendPlayerSetting(const TableSettingRecord& record) { Send(12, record); }
    void SendResultChoice(int32_t resultId) { Send(13, ResultChoiceRequest{resultId}); }
    void SendGroup(const GroupRequest& request) { Send(14, request); }
    void SendEntryChoice(const EntryChoiceRequest& request) { Send(15, request); }
    void SendToggleB(bool on) { Send(16, FlagRecord{uint8_t(on ? 1 : 0)}); }
    void SendToggleA(bool on) { Send(17, FlagRecord{uint8_t(on ? 1 : 0)}); }

    // The player on the chair: -1 and "" without one.
    int32_t GetPlayerUserId(int32_t chair) { return GetChairUserId(chair); }
    std::u16string GetPlayerName(int32_t chair);

    static void ResetSeatLevel();
    static void EndBoost();

protected:
    // The table set-up of `Enter`, which knows the chair count: the configuration's seats too.
    void InitTable() override;
    void OnSceneMessage(std::span<const uint8_t> payload) override { ApplySceneRecord(payload); }
    void OnMessageHook3(const GamePlatform::NetMessage& message) override;

private:
    template<class Record, class Event>
    void PostRecord(std::span<const uint8_t> payload, const char* what);
    template<class Record, class Event>
    bool PostList(std::span<const uint8_t> payload, const char* what);
};

// The first and the second variant's controllers, one shared instance each while at the table.
class GameController final : public FishTableController<FirstVariant>
{
    KV_CLASS(GameController, GameCore::GameBase)
public:
    static sr::Ref<GameController> Instance();
    void Exit() override;
};

class SecondGameController final : public FishTableController<SecondVariant>
{
    KV_CLASS(SecondGameController, GameCore::GameBase)
public:
    static sr::Ref<SecondGameController> Instance();
    void Exit() override;
};
} // namespace Fishing

namespace Fishing
{
// The controller of a variant, for the templates over the variant table.
template<class Variant>
using ControllerOf = std::conditional_t<std::is_same_v<Variant, FirstVariant>, GameController, SecondGameController>;
} // namespace Fishing
