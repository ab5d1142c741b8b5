// The script side of the legacy networking value types: what they do not hold they ask the
// engine's networking layer.
//
// The legacy networking value types NetworkPlayer (index; addresses, port and unique identifier are
// this peer's own when the index is this peer's; made from an address it logs an error and is
// player 0), NetworkViewID (equality and text asked of the engine, hash the exclusive or of the
// fields), NetworkMessageInfo (24 bytes; a message without a view logs an error and answers null)
// and NetworkView.Find; BitStream (the engine's packer its first field). Equals takes the same
// value type.
#include <string>

#include "Host/ScriptRuntime/Core/Reflect.h"
#include "ScriptAPI/Core/Logging.h"
#include "ScriptAPI/InternalCalls.h"
#include "ScriptAPI/ScriptTypes.h"

namespace KolviEngine {

KV_STRUCT(NetworkPlayer, "KolviEngine", "NetworkPlayer", kEngineAssembly)
{
    KV_F(index);
}

KV_STRUCT(NetworkViewID, "KolviEngine", "NetworkViewID", kEngineAssembly)
{
    KV_F(a).Private();
    KV_F(b).Private();
    KV_F(c).Private();
}

KV_STRUCT(NetworkMessageInfo, "KolviEngine", "NetworkMessageInfo", kEngineAssembly)
{
    KV_F(m_TimeStamp).Private();
    KV_F(m_Sender).Private();
    KV_F(m_ViewID).Private();
}

KV_REFLECT(NetworkView, "KolviEngine", "NetworkView", kEngineAssembly) {}

KV_REFLECT(BitStream, "KolviEngine", "BitStream", kEngineAssembly)
{
    KV_F(m_Ptr).Private();
}

namespace {

void LogNetworkingError(const char* text)
{
    Debug::LogError(sr::Autorelease(sr::String::FromUtf8(text)));
}

} // namespace

NetworkPlayer::NetworkPlayer(sr::String*, int32_t)
{
    LogNetworkingError("A NetworkPlayer cannot be made from an address and port: players come from the connections");
    index = 0;
}

sr::Ref<sr::String> NetworkPlayer::get_ipAddress() const
{
    if (index == InternalCalls::NetworkPlayer_Internal_GetPlayerIndex())
        return InternalCalls::NetworkPlayer_Internal_GetLocalIP();
    return InternalCalls::NetworkPlayer_Internal_GetIPAddress(index);
}

int32_t NetworkPlayer::get_port() const
{
    if (index == InternalCalls::NetworkPlayer_Internal_GetPlayerIndex())
        return InternalCalls::NetworkPlayer_Internal_GetLocalPort();
    return InternalCalls::NetworkPlayer_Internal_GetPort(index);
}

sr::Ref<sr::String> NetworkPlayer::get_guid() const
{
    if (index == InternalCalls::NetworkPlayer_Internal_GetPlayerIndex())
        return InternalCalls::NetworkPlayer_Internal_GetLocalGUID();
    return InternalCalls::NetworkPlayer_Internal_GetGUID(index);
}

sr::Ref<sr::String> NetworkPlayer::get_externalIP() const
{
    return InternalCalls::NetworkPlayer_Internal_GetExternalIP();
}

int32_t NetworkPlayer::get_externalPort() const
{
    return InternalCalls::NetworkPlayer_Internal_GetExternalPort();
}

sr::Ref<sr::String> NetworkPlayer::ToString() const
{
    return sr::String::FromUtf8(std::to_string(index));
}

NetworkViewID NetworkViewID::get_unassigned()
{
    NetworkViewID unassigned;
    InternalCalls::NetworkViewID_INTERNAL_get_unassigned(&unassigned);
    return unassigned;
}

bool NetworkViewID::get_isMine() const
{
    NetworkViewID copy = *this;
    return InternalCalls::NetworkViewID_INTERNAL_CALL_Internal_IsMine(&copy);
}

NetworkPlayer NetworkViewID::get_owner() const
{
    NetworkViewID copy = *this;
    NetworkPlayer owner;
    InternalCalls::NetworkViewID_INTERNAL_CALL_Internal_GetOwner(&copy, &owner);
    return owner;
}

bool operator==(const NetworkViewID& lhs, const NetworkViewID& rhs)
{
    NetworkViewID left = lhs, right = rhs;
    return InternalCalls::NetworkViewID_INTERNAL_CALL_Internal_Compare(&left, &right);
}

sr::Ref<sr::String> NetworkViewID::ToString() const
{
    NetworkViewID copy = *this;
    return InternalCalls::NetworkViewID_INTERNAL_CALL_Internal_GetString(&copy);
}

sr::Ref<NetworkView> NetworkView::Find(const NetworkViewID& viewID)
{
    NetworkViewID copy = viewID;
    return InternalCalls::NetworkView_INTERNAL_CALL_Find(&copy);
}

sr::Ref<NetworkView> NetworkMessageInfo::get_networkView() const
{
    if (m_ViewID == NetworkViewID::get_unassigned())
    {
        LogNetworkingError("No NetworkView is assigned to this NetworkMessageInfo object. Note that this is expected in "
                           "OnNetworkInstantiate().");
        return InternalCalls::NetworkMessageInfo_NullNetworkView();
    }
    return NetworkView::Find(m_ViewID);
}

} // namespace KolviEngine
