#pragma once
// The animal wheel table's controller: the one place where the room connection's traffic for the
// wheel enters. It reads every message and the table scene by the core's size rule, writes the
// values into the wheel's stores and the bet book, queues round results and next-round layouts for
// the round phases, and puts the round machine into the phase that the server's clock says is
// running when the player joins. Work on scene objects goes to the main thread: at once through
// `RunOnMainThreadAndWait` (the round flow's start, two log lines) or in a later frame through
// `QueueOnMainThread` (the notices and the stock panel's refresh).
#include <cstdint>
#include <span>
#include <string>

#include "Game/Core/Data/GameBase.h"
#include "Game/Games/AnimalWheel/AnimalWheelRecords.h"

namespace AnimalWheel
{
// A text shown in the hall's tip popup for three seconds.
class NoticeAction
{
public:
    static constexpr float kSeconds = 3.0f;
    explicit NoticeAction(std::string text) : m_Text(std::move(text)) {}
    void Show() const;
    const std::string& Text() const { return m_Text; }

private:
    std::string m_Text;
};

class GameController final : public GameCore::GameBase
{
    KV_CLASS(GameController, GameCore::GameBase)
public:
    static constexpr int32_t kNextRoundSubId = 55;
    static constexpr int32_t kPlaceBetsSubId = 56;
    static constexpr int32_t kValuePairSubId = 57;
    static constexpr int32_t kRoundResultSubId = 58;
    static constexpr int32_t kRoundLayoutSubId = 59;
    static constexpr int32_t kExchangeSubId = 60;
    static constexpr int32_t kGoldSubId = 61;
    static constexpr int32_t kFeatureSubId = 62;
    static constexpr int32_t kResultControlSubId = 63;
    static constexpr int32_t kActionReplySubId = 64;
    static constexpr int32_t kAreaTotalsSubId = 66;
    static constexpr int32_t kStockSettingSubId = 67;
    static constexpr int32_t kTargetSubId = 68;
    static constexpr int32_t kPanelSubId = 69;
    static constexpr int32_t kNoticeSubId = 167;
    static constexpr int32_t kStockListSubId = 168;
    static constexpr int32_t kStockInfoSubId = 169;

    static constexpr const char* kSuccessText = "Done";
    static constexpr const char* kFailureText = "Failed";
    static constexpr const char* kSeparator = ": ";
    static constexpr const char* kReasonTexts[11] = {
        "not enough gold", "betting is closed", "the area is full", "the amount is too small", "the amount is too large",
        "the table is busy", "you are not seated", "the request was repeated", "the exchange is closed",
        "the service is unavailable", "the limit is reached"};
    static constexpr const char* kNoticeTextA = "The banker has changed";
    static constexpr const char* kNoticeTextB = "The table's settings have changed";

    // The one controller while at the table; `Exit` drops it.
    static sr::Ref<GameController> get_Instance();
    void Exit() override;

    // A message's payload and sub id; sub ids outside the wheel's are ignored silently.
    static void OnMessage(std::span<const uint8_t> payload, int32_t subId);
    static void SetGameStatus(uint8_t status);
    static void ApplyTableInfo(const WheelTableInfo& record);
    static void RestoreRound(const WheelPlayScene& record);
    // The tip text of a 64 reply.
    static std::string ActionReplyText(const WheelActionReply& reply);

protected:
    void OnTableStatus(uint8_t status) override { SetGameStatus(status); }
    // The table scene, read as the record of the last status.
    void OnSceneMessage(std::span<const uint8_t> payload) override;
    void OnMessageHook3(const GamePlatform::NetMessage& message) override { OnMessage(message.Payload(), message.SubId()); }
    void OnMyInfo(GameCore::IUserInfo* me) override;
};
} // namespace AnimalWheel
