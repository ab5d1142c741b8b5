#pragma once
// The two timer queries of the hall (135/1, 135/2), read by the claim panel: made on first use,
// it registers its two handlers on the hall client and keeps them for that client's life.
#include "Game/Platform/Network/NetMessage.h"
#include "Host/ScriptRuntime/Core/Object.h"

namespace GameHall
{
class TimerService final : public sr::Object
{
    KV_CLASS(TimerService, sr::Object)
public:
    static constexpr int32_t kTimerMain = 135;
    static constexpr int32_t kTimerSub = 1;
    static constexpr int32_t kTimerExSub = 2;

    static TimerService& get_Instance();
    TimerService();

    // On the hall client of the moment (none while the application quits).
    void Register();
    void Unregister();
    static void RequestTimer();
    static void RequestTimerEx();

private:
    void OnTimer(const GamePlatform::NetMessage& message);
    void OnTimerEx(const GamePlatform::NetMessage& message);
};
} // namespace GameHall
