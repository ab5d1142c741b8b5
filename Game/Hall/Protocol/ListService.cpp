#include "Game/Hall/Protocol/ListService.h"

#include <span>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Hall/Protocol/HallClient.h"
#include "Game/Hall/Protocol/HallEvents.h"
#include "Game/Hall/Protocol/ProtocolRecords.h"
#include "Game/Platform/Runtime/Singleton.h"

namespace GameHall
{
KV_REFLECT(ListEvent, "Kolvi.Game.Hall", "ListEvent", GameCore::kGameAssembly) {}
KV_REFLECT(ListService, "Kolvi.Game.Hall", "ListService", GameCore::kGameAssembly) {}

std::string ListEvent::DescribeFields()
{
    return GameCore::HexText(std::span(reinterpret_cast<const uint8_t*>(&List), sizeof List));
}

ListService& ListService::get_Instance() { return GamePlatform::Singleton<ListService>::get_Instance(); }

void ListService::Request()
{
    const sr::Ref<HallClient> hall = HallClient::get_Instance();
    if (!hall)
        return;
    GameCore::Log("list request", "ListService");
    hall->SendAndListen(HallClient::kAccountStateMain, kListSub, MSG_GP_C_USER_REQ{CurrentUserId()},
                        [this](const GamePlatform::NetMessage& message) { OnList(message); });
}

void ListService::OnList(const GamePlatform::NetMessage& message)
{
    const auto record = SizedRecord<MSG_GP_S_LIST_RES>(message);
    if (!record)
        return;
    const sr::Ref<ListEvent> event = sr::New<ListEvent>();
    event->List = *record;
    PostIfDispatcherExists(event);
}
} // namespace GameHall
