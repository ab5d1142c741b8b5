/*
 * Sends the two timer queries and turns their replies into events. A query is an empty message
 * under the same pair of ids its reply handler is registered for. The request methods are static
 * and don't create the service, so get_Instance must have run before a reply can reach a handler
 * here.
 */
#include "Game/Hall/Protocol/TimerService.h"

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Hall/Protocol/HallClient.h"
#include "Game/Hall/Protocol/HallEvents.h"
#include "Game/Hall/Protocol/HallQueryRecords.h"
#include "Game/Platform/Runtime/Singleton.h"

namespace GameHall
{
namespace
{
constexpr std::string_view kTimerTag = "TimerService";
}

KV_REFLECT(TimerService, "Kolvi.Game.Hall", "TimerService", GameCore::kGameAssembly) {}

TimerService& TimerService::get_Instance() { return GamePlatform::Singleton<TimerService>::get_Instance(); }

// Without a hall client at this moment nothing is registered, and a later Register call is needed.
TimerService::TimerService() { Register(); }

void TimerService::Register()
{
    const sr::Ref<HallClient> hall = HallClient::get_Instance();
    if (!hall)
        return;
    // The handlers capture the bare this pointer, so they must be unregistered before the service
    // could be destroyed.
    hall->RegisterHandler(kTimerMain, kTimerSub, [this](const GamePlatform::NetMessage& message) { OnTimer(message); });
    hall->RegisterHandler(kTimerMain, kTimerExSub, [this](const GamePlatform::NetMessage& message) { OnTimerEx(message); });
}

void TimerService::Unregister()
{
    const sr::Ref<HallClient> hall = HallClient::get_Instance();
    if (!hall)
        return;
    hall->UnregisterHandler(kTimerMain, kTimerSub);
    hall->UnregisterHandler(kTimerMain, kTimerExSub);
}

void TimerService::RequestTimer()
{
    GameCore::Log("timer request", kTimerTag);
    if (const sr::Ref<HallClient> hall = HallClient::get_Instance())
        hall->SendEmpty(kTimerMain, kTimerSub);
}

void TimerService::RequestTimerEx()
{
    if (const sr::Ref<HallClient> hall = HallClient::get_Instance())
        hall->SendEmpty(kTimerMain, kTimerExSub);
}

void TimerService::OnTimer(const GamePlatform::NetMessage& message)
{
    // A message that yields no record posts no event.
    if (const auto record = SizedRecord<MSG_GP_S_TIMER_RES>(message))
        PostValues<TimerEvent>({record->Second, record->Third});
}

void TimerService::OnTimerEx(const GamePlatform::NetMessage& message)
{
    if (const auto record = SizedRecord<MSG_GP_S_TIMER_EX_RES>(message))
        PostValues<TimerExEvent>({record->Second, record->Third, record->Fourth});
}
} // namespace GameHall
