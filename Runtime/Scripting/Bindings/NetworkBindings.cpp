// The engine side of the legacy networking value types and stream: the player queries and view
// lookups ask the network manager of slot 13 (without one, players are unknown and no view is
// found); a script BitStream holds the state packer of the message being read or written.
#include "Runtime/Network/NetStatePacker.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "Runtime/Scripting/Bindings/NativeHandles.h"
#include "Runtime/Scripting/ScriptingExceptions.h"

namespace {

// The braces initialise by position, so this function and ToScriptViewID must list the three parts
// in the same order, or a view ID would change on its way through a stream. The third part only
// changes signedness: -1 becomes 0xFFFFFFFF here and -1 again on the way back.
NetworkViewID ToNetworkViewID(const KolviEngine::NetworkViewID& viewID)
{
    return NetworkViewID{viewID.a, viewID.b, uint32_t(viewID.c)};
}

KolviEngine::NetworkViewID ToScriptViewID(const NetworkViewID& viewID)
{
    return KolviEngine::NetworkViewID{viewID.levelPrefix, viewID.id, int32_t(viewID.type)};
}

// What the manager answers, or the value for a peer without one.
template <class Answer, class Result>
Result AskNetworkManager(Answer answer, Result withoutManager)
{
    // Result is deduced from the fallback, not from the lambda, and the answer is converted to it.
    // A fallback of std::string() therefore makes the answer an owned string, and a pointer
    // fallback must be typed: a bare nullptr would deduce the null pointer type instead of the
    // pointer wanted.
    const NetworkManager* manager = GetNetworkManagerPtr();
    return manager ? Result(answer(*manager)) : withoutManager;
}

// Each BitStream call below goes through here first, so a stream whose field is empty raises
// before any value is converted or changed.
NetStatePacker& RequirePacker(KolviEngine::BitStream* stream)
{
    auto* packer = BlockOfHandle<NetStatePacker>(stream);
    if (!packer)
        RaiseNullReferenceException("%s", "CHECK_PTR");
    return *packer;
}

} // namespace

// KolviEngine.NetworkPlayer

sr::String* ICALL_NetworkPlayer_Internal_GetIPAddress(int32_t player)
{
    return ToScriptString(AskNetworkManager([&](const NetworkManager& m) { return m.GetIPAddress(player); }, std::string()));
}

int32_t ICALL_NetworkPlayer_Internal_GetPort(int32_t player)
{
    return AskNetworkManager([&](const NetworkManager& m) { return m.GetPort(player); }, 0);
}

sr::String* ICALL_NetworkPlayer_Internal_GetExternalIP()
{
    return ToScriptString(
        AskNetworkManager([](const NetworkManager& m) { return m.GetTransport().externalAddress; }, std::string("0.0.0.0")));
}

int32_t ICALL_NetworkPlayer_Internal_GetExternalPort()
{
    return AskNetworkManager([](const NetworkManager& m) { return m.GetTransport().externalPort; }, 0);
}

sr::String* ICALL_NetworkPlayer_Internal_GetLocalIP()
{
    // The one player query here that does not go through the manager, so it answers without one
    // too.
    return ToScriptString(GetLocalIP());
}

int32_t ICALL_NetworkPlayer_Internal_GetLocalPort()
{
    return AskNetworkManager([](const NetworkManager& m) { return m.GetLocalPort(); }, 0);
}

int32_t ICALL_NetworkPlayer_Internal_GetPlayerIndex()
{
    // The fallback of -1 is the same as the owner's in Internal_GetOwner, so without a manager
    // both report the same index.
    return AskNetworkManager([](const NetworkManager& m) { return m.GetPlayerID(); }, -1);
}

sr::String* ICALL_NetworkPlayer_Internal_GetGUID(int32_t player)
{
    return ToScriptString(AskNetworkManager([&](const NetworkManager& m) { return m.GetGUID(player); }, std::string("0")));
}

sr::String* ICALL_NetworkPlayer_Internal_GetLocalGUID()
{
    return ToScriptString(AskNetworkManager([](const NetworkManager& m) { return m.GetTransport().guid; }, std::string("0")));
}

// KolviEngine.NetworkViewID, NetworkView, NetworkMessageInfo

void ICALL_NetworkViewID_INTERNAL_get_unassigned(KolviEngine::NetworkViewID* out)
{
    *out = KolviEngine::NetworkViewID{};
}

bool ICALL_NetworkViewID_INTERNAL_CALL_Internal_IsMine(KolviEngine::NetworkViewID* viewID)
{
    const NetworkViewID id = ToNetworkViewID(*viewID);
    return AskNetworkManager([&](const NetworkManager& m) { return m.IsMine(id); }, false);
}

void ICALL_NetworkViewID_INTERNAL_CALL_Internal_GetOwner(KolviEngine::NetworkViewID* viewID,
                                                         KolviEngine::NetworkPlayer* owner)
{
    const NetworkViewID id = ToNetworkViewID(*viewID);
    owner->index = AskNetworkManager([&](const NetworkManager& m) { return m.GetOwner(id); }, -1);
}

sr::String* ICALL_NetworkViewID_INTERNAL_CALL_Internal_GetString(KolviEngine::NetworkViewID* viewID)
{
    return ToScriptString(ToNetworkViewID(*viewID).ToString());
}

bool ICALL_NetworkViewID_INTERNAL_CALL_Internal_Compare(KolviEngine::NetworkViewID* lhs, KolviEngine::NetworkViewID* rhs)
{
    // Both sides are converted so that the engine type's own equality decides, not a comparison of
    // the script structs.
    return ToNetworkViewID(*lhs) == ToNetworkViewID(*rhs);
}

KolviEngine::NetworkView* ICALL_NetworkView_INTERNAL_CALL_Find(KolviEngine::NetworkViewID* viewID)
{
    const NetworkViewID id = ToNetworkViewID(*viewID);
    // The cast gives AskNetworkManager its result type; see there.
    NetworkView* view = AskNetworkManager([&](const NetworkManager& m) { return m.ViewIDToNetworkView(id); },
                                          static_cast<NetworkView*>(nullptr));
    return static_cast<KolviEngine::NetworkView*>(ToScriptObject(view));
}

KolviEngine::NetworkView* ICALL_NetworkMessageInfo_NullNetworkView()
{
    return nullptr;
}

// KolviEngine.BitStream

void ICALL_BitStream_Serializeb(KolviEngine::BitStream* self, int32_t* value)
{
    // The script side passes the flag as a 32-bit integer. Any nonzero value counts as true and
    // comes back as 1, so 5 turns into 1 even when the stream is writing.
    NetStatePacker& packer = RequirePacker(self);
    bool flag = *value != 0;
    packer.SerializeBool(flag);
    *value = flag ? 1 : 0;
}

void ICALL_BitStream_Serializec(KolviEngine::BitStream* self, char16_t* value)
{
    NetStatePacker& packer = RequirePacker(self);
    // Only the low 8 bits travel. A character 0x0141 is sent as 0x41, and because the byte is
    // stored back in both directions, the writer's own variable is cut to 0x41 as well.
    uint8_t byte = uint8_t(*value);
    packer.SerializeByte(byte);
    *value = char16_t(byte);
}

void ICALL_BitStream_Serializes(KolviEngine::BitStream* self, int16_t* value)
{
    // The script's storage already has the packer's type, so it is handed over directly, with no
    // local copy and no store afterwards.
    RequirePacker(self).SerializeShort(*value);
}

void ICALL_BitStream_Serializei(KolviEngine::BitStream* self, int32_t* value)
{
    RequirePacker(self).SerializeInt(*value);
}

void ICALL_BitStream_Serializef(KolviEngine::BitStream* self, float* value, float maxDelta)
{
    RequirePacker(self).SerializeFloat(*value, maxDelta);
}

void ICALL_BitStream_INTERNAL_CALL_Serializeq(KolviEngine::BitStream* self, KolviEngine::Quaternion* value, float maxDelta)
{
    NetStatePacker& packer = RequirePacker(self);
    // The packer works on the engine type, so the value goes through a local. The store afterwards
    // is needed for reading, where the packer's result would otherwise stay in the local.
    Quaternionf rotation = ToQuaternionf(*value);
    packer.SerializeQuaternion(rotation, maxDelta);
    *value = ToScriptQuaternion(rotation);
}

void ICALL_BitStream_INTERNAL_CALL_Serializev(KolviEngine::BitStream* self, KolviEngine::Vector3* value, float maxDelta)
{
    NetStatePacker& packer = RequirePacker(self);
    Vector3f vector = ToVector3f(*value);
    packer.SerializeVector3(vector, maxDelta);
    *value = ToScriptVector3(vector);
}

void ICALL_BitStream_INTERNAL_CALL_Serializen(KolviEngine::BitStream* self, KolviEngine::NetworkViewID* value)
{
    NetStatePacker& packer = RequirePacker(self);
    NetworkViewID viewID = ToNetworkViewID(*value);
    packer.SerializeViewID(viewID);
    *value = ToScriptViewID(viewID);
}

bool ICALL_BitStream_get_isReading(KolviEngine::BitStream* self)
{
    return RequirePacker(self).IsReading();
}

bool ICALL_BitStream_get_isWriting(KolviEngine::BitStream* self)
{
    return RequirePacker(self).IsWriting();
}

void ICALL_BitStream_Serialize(KolviEngine::BitStream* self, sr::String** value)
{
    NetStatePacker& packer = RequirePacker(self);
    // When reading, the old script string is neither looked at nor converted; the packer starts
    // from an empty text.
    std::string text = packer.IsWriting() ? ToEngineString(*value) : std::string();
    packer.SerializeString(text);
    // Only reading replaces the script's reference. When writing, the variable keeps the very
    // string object it held, unlike the value types above, which are stored back either way.
    if (packer.IsReading())
        sr::StoreRef(value, ToScriptString(text));
}
