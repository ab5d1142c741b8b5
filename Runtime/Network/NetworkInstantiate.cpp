// The receiving side of network instantiation and destruction: the prefab named by its asset,
// cloned with the received view identifiers, told "OnNetworkInstantiate"; a remote destroy by
// view identifier; the server relays both. Main thread.
#include "Runtime/Core/ComponentRules/ComponentRules.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Network/NetStatePacker.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkScriptCalls.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Serialize/Cloning/CloneObject.h"

namespace {

// The shortest view identifier takes 16 bits.
constexpr size_t kShortestViewIDBits = 16;

// Depth first, a game object before its children, its components in order.
template <class Visit>
void ForEachComponentInHierarchy(Transform& transform, Visit visit)
{
    Kolvi::GameObject& gameObject = transform.GetGameObject();
    for (int32_t i = 0; i < gameObject.GetComponentCount(); ++i)
        visit(gameObject.GetComponentAtIndex(i));
    for (int32_t i = 0; i < transform.GetChildCount(); ++i)
        ForEachComponentInHierarchy(transform.GetChild(i), visit);
}

} // namespace

void NetworkManager::NetworkInstantiateHandler(const NetKit::RPCParameters& call)
{
    const NetKit::BitStream record = NetKit::BitStream::FromBits(call.input, call.numberOfBitsOfData);
    NetKit::BitStream reading = record;
    uint32_t group = 0;
    if (!reading.ReadUInt32(group))
    {
        NetError("Malformed Network.Instantiate from %s", call.sender.ToString().c_str());
        return;
    }
    if (!MayReceiveGroup(call.sender, int32_t(group)))
    {
        NetLog("Network.Instantiate was ignored since the group of the network view is disabled.");
        return;
    }
    InstantiateFromRecord(record, call.sender, call.timestamp);
    RelayRPC(kNetworkInstantiateRPC, kRPCTargetAll | kRPCBufferBit, NetworkViewID(), int32_t(group), call.timestamp,
             call.sender, call.input, call.numberOfBitsOfData);
}

Object* NetworkManager::InstantiateFromRecord(const NetKit::BitStream& record, const NetKit::SystemAddress& sender,
                                              uint64_t timestamp)
{
    NetKit::BitStream stream = record;
    NetStatePacker packer(stream, true);
    int32_t group = 0;
    AssetGUID asset;
    uint8_t componentIndex = 0;
    Vector3f position;
    Quaternionf rotation;
    int32_t count = 0;
    packer.SerializeInt(group);
    for (uint32_t& word : asset.data)
    {
        int32_t value = 0;
        packer.SerializeInt(value);
        word = uint32_t(value);
    }
    packer.SerializeByte(componentIndex);
    packer.SerializeVector3(position, 0);
    packer.SerializeQuaternion(rotation, 0);
    packer.SerializeInt(count);
    // The count comes from outside: no more identifiers than the bits left can hold.
    if (!packer.IsOk() || count < 0 || size_t(count) > stream.GetUnreadBits() / kShortestViewIDBits)
    {
        NetError("Malformed Network.Instantiate from %s", sender.ToString().c_str());
        return nullptr;
    }
    std::vector<NetworkViewID> viewIDs(static_cast<size_t>(count));
    for (NetworkViewID& viewID : viewIDs)
        packer.SerializeViewID(viewID);
    if (!packer.IsOk())
    {
        NetError("Malformed Network.Instantiate from %s", sender.ToString().c_str());
        return nullptr;
    }

    auto found = m_AssetToPrefab.find(asset);
    if (found == m_AssetToPrefab.end())
    {
        NetError("Network.Instantiate on the receiving client failed because the asset couldn't be found in the "
                 "project");
        return nullptr;
    }
    Kolvi::GameObject* prefab = found->second;
    if (!prefab)
    {
        NetError("Network.Instantiate sent component but found asset is not a prefab.");
        return nullptr;
    }
    Object* source = prefab;
    if (componentIndex != 255)
    {
        if (componentIndex >= prefab->GetComponentCount())
        {
            NetError("Network.Instantiate component index is out of bounds.");
            return nullptr;
        }
        source = &prefab->GetComponentAtIndex(componentIndex);
    }

    CloneRemapTable clones;
    Object* clone = InstantiateUnawake(*source, position, rotation, clones);
    Kolvi::Component* cloneComponent = AsComponent(clone);
    Kolvi::GameObject* cloneObject =
        cloneComponent ? cloneComponent->GetGameObjectPtr() : dynamic_cast<Kolvi::GameObject*>(clone);
    Transform* root = cloneObject ? cloneObject->QueryComponent<Transform>() : nullptr;
    if (!root)
    {
        WakeClones(clones);
        return clone;
    }
    size_t next = 0;
    bool exhausted = false;
    ForEachComponentInHierarchy(*root, [&](Kolvi::Component& component) {
        auto* view = dynamic_cast<NetworkView*>(&component);
        if (!view || exhausted)
            return;
        if (next == viewIDs.size())
        {
            exhausted = true;
            return;
        }
        view->SetViewID(viewIDs[next++]);
    });
    if (exhausted || next != viewIDs.size())
        NetError("Network.Instantiate received non-matching number of view id's as contained in prefab");
    WakeClones(clones);

    NetworkScriptCalls* calls = GetNetworkScriptCalls();
    const NetworkMessageInfoRecord info{double(timestamp) / 1000.0, GetPlayerIDFromAddress(sender), NetworkViewID()};
    ForEachComponentInHierarchy(*root, [&](Kolvi::Component& component) {
        const NetworkScriptCalls::Lookup lookup =
            calls ? calls->FindNetworkInstantiateMethod(component) : NetworkScriptCalls::Lookup();
        if (lookup.result == NetworkScriptCalls::kScriptMissing)
            KV_LOG_ERROR_OBJECT(FormatString("Network instantiated object, %s, has a missing script component attached",
                                             component.GetGameObject().GetName())
                                    .c_str(),
                                component.GetGameObject().GetInstanceID());
        if (lookup.result != NetworkScriptCalls::kFound)
            return;
        NetKit::BitStream empty;
        NetStatePacker noValues(empty, true);
        std::vector<RPCArgument> arguments;
        if (UnpackRPCArguments(noValues, empty, lookup.parameters, info, arguments))
            calls->InvokeRPCMethod(component, lookup.method, arguments);
        else
            KV_LOG_ERROR(FormatString("Failed to invoke arriving RPC method because the parameters didn't match the "
                                      "function declaration. '%s' of '%s'.",
                                      "OnNetworkInstantiate", lookup.className)
                             .c_str());
    });
    return clone;
}

void NetworkManager::NetworkDestroyHandler(const NetKit::RPCParameters& call)
{
    const NetKit::BitStream record = NetKit::BitStream::FromBits(call.input, call.numberOfBitsOfData);
    NetKit::BitStream reading = record;
    NetworkViewID viewID;
    if (!viewID.Read(reading))
    {
        NetError("Malformed Network.Destroy from %s", call.sender.ToString().c_str());
        return;
    }
    NetLogFull("Network destroying view ID '%s'", viewID.ToString().c_str());
    int32_t group = 0;
    if (NetworkView* view = ViewIDToNetworkView(viewID))
    {
        group = view->GetGroup();
        if (Kolvi::GameObject* gameObject = view->GetGameObjectPtr())
            DestroyObjectDelayed(*gameObject, -1.0f);
    }
    else
        NetError("Couldn't perform remote Network.Destroy because the network view '%s' could not be located.",
                 viewID.ToString().c_str());
    if (m_PeerType == kServer)
        RelayToOthers(kNetworkDestroyRPC, record, NetKit::kHighPriority, call.sender, std::nullopt, group);
}
