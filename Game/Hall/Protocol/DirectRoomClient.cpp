#include "Game/Hall/Protocol/DirectRoomClient.h"

#include <stdexcept>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Data/UserList.h"
#include "Game/Hall/Protocol/ClientInstance.h"
#include "Game/Hall/Protocol/HallClient.h"
#include "Game/Hall/Protocol/HallEvents.h"
#include "Game/Hall/Protocol/HallNetwork.h"
#include "Game/Hall/Protocol/ProtocolRecords.h"

namespace GameHall
{
namespace
{
constexpr std::string_view kDirectTag = "DirectRoomClient";
constexpr int32_t kSeated = 2;
constexpr int32_t kReady = 3;
constexpr int32_t kPlaying = 21;
} // namespace

KV_REFLECT(DirectRoomClient, "Kolvi.Game.Hall", "DirectRoomClient", GameCore::kGameAssembly) {}

sr::Ref<DirectRoomClient> DirectRoomClient::get_Instance()
{
    if (!ClientInstance<DirectRoomClient>())
    {
        ClientInstance<DirectRoomClient>() = sr::New<DirectRoomClient>();
        InstallVoiceNotice([]() -> sr::Ref<RoomClient> { return ClientInstance<DirectRoomClient>(); });
    }
    return ClientInstance<DirectRoomClient>();
}

bool DirectRoomClient::HasInstance() { return ClientInstance<DirectRoomClient>() != nullptr; }

void DirectRoomClient::DisposeInstance() { DisposeClientInstance<DirectRoomClient>(); }

DirectRoomClient::DirectRoomClient() : RoomClient(ClientKind::Fourth)
{
    // The server's traffic decides which message is the entry, the user update and the signal.
    RegisterHandler(8, 0, [this](const GamePlatform::NetMessage& message) { OnEntry(message); });
    RegisterHandler(10, 0, [this](const GamePlatform::NetMessage& message) { OnUserUpdate(message); });
    RegisterHandler(4, 2, [this](const GamePlatform::NetMessage& message) { OnSignal(message); });
}

void DirectRoomClient::OnReady(bool ok)
{
    if (ok)
        EnableKeepAlive(HallWire::kDirectKeepAliveMain, HallWire::kDirectKeepAliveSub);
    PostConnectionEvent<GameCore::ConnectionResultEvent>(ok, Kind());
}

void DirectRoomClient::OnConnectionChanged(bool connected)
{
    ClearLinkFlags();
    PostConnectionEvent<GameCore::ConnectionClosedEvent>(connected, Kind());
    if (connected)
        OnReady(true);
}

void DirectRoomClient::LeaveRoom()
{
    RoomClient::LeaveRoom();
    StandUp();
    // The queued sends go out before the link closes: the sender writes in order.
    Dispose();
}

void DirectRoomClient::OnEntry(const GamePlatform::NetMessage& message)
{
    const auto entry = SizedRecord<MSG_GP_S_DIRECT_ENTRY>(message);
    if (!entry)
        return;
    MSG_GP_S_ROOM_INFO record{};
    record.chairCount = entry->ChairCount;
    record.roomId = entry->ListKey;
    record.number1 = entry->Value8;
    record.gameId = entry->RoomId;
    std::copy(std::begin(entry->RoomName), std::end(entry->RoomName), record.text2);
    record.number14 = entry->Value152;
    record.number13 = entry->Value148;
    const sr::Ref<GameCore::RoomInfo> room = GameCore::RoomInfo::FromRecord(record);
    GameCore::CurrentUser* current = GameCore::CurrentUser::get_Instance();
    current->set_CurrentRoom(room);
    const sr::Ref<GameCore::UserData> user = GameCore::UserData::FromUserRecord(entry->User);
    current->set_UserData(user);
    m_RoomKindWord = RoomWire::KindWord(*room);
    GameCore::Log("direct entry: room " + std::to_string(RoomWire::ListKey(*room)) + "/" + std::to_string(RoomWire::RoomId(*room)) +
                      ", " + std::to_string(room->get_ChairCount()) + " chairs; user " + std::to_string(user->get_UserId()) +
                      " with " + std::to_string(user->get_Balance()),
                  kDirectTag);
}

void DirectRoomClient::OnUserUpdate(const GamePlatform::NetMessage& message)
{
    const auto record = SizedRecord<MSG_GP_S_ROOM_USER>(message);
    if (!record)
        return;
    const sr::Ref<GameCore::UserData> user = GameCore::UserData::FromUserRecord(*record);
    GameCore::UserList::get_Instance()->AddOrUpdate(user);
    GameCore::Log("direct user update " + std::to_string(user->get_UserId()), kDirectTag);
    const sr::Ref<GameCore::IUserInfo> me = GameCore::CurrentUser::get_Instance()->get_UserData();
    if (me && me->get_UserId() == user->get_UserId())
    {
        me->set_TableId(user->get_TableId());
        me->set_ChairId(user->get_ChairId());
        me->set_Balance(user->get_Balance());
        me->set_SecondBalance(user->get_SecondBalance());
    }
    const int32_t status = user->get_Status();
    if (status != kSeated && status != kReady && status != kPlaying)
        return;
    if (!m_Game)
        throw std::logic_error("a seated user's update needs an attached game");
    m_Game->OnUserSat(user->get_UserId(), user->get_TableId(), user->get_ChairId(), status);
    if (status == kReady || status == kPlaying)
        m_Game->OnReadyChanged(user->get_TableId(), user->get_ChairId(), true);
}

void DirectRoomClient::OnSignal(const GamePlatform::NetMessage&)
{
    if (!m_Game)
        throw std::logic_error("the room's signal needs an attached game");
    m_Game->OnRoomNotice();
}

size_t PumpHallClients()
{
    size_t handled = 0;
    // Each client is held while it is pumped: a handler may dispose the instance.
    if (const sr::Ref<HallClient> hall = HallClient::PeekInstance())
        handled += hall->PumpAll();
    if (const sr::Ref<RoomClient> room = RoomClient::PeekInstance())
        handled += room->Pump();
    if (DirectRoomClient::HasInstance())
        handled += sr::Ref<DirectRoomClient>(DirectRoomClient::get_Instance())->Pump();
    return handled;
}
} // namespace GameHall
