// The network manager's dispatch of received packets: a server with one player and a client that
// has heard from its server (neither peer started, so nothing goes out), both with a view of
// scene identifier 1, a prefab under asset 1-2-3-4 and the remote call "Hit" registered, so remote
// calls, states, instantiations and destructions reach their readers; the stranger is the master
// server, whose packets go to the master server interface. Each input is a run of
// packets: a byte naming the sender (0 the player, 1 the server, 2 a stranger), a length byte
// (cut to what the input holds), then the packet's bytes. Every packet goes to both managers;
// they are made anew for every input.
#include <cstddef>
#include <algorithm>
#include <cstdint>

#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Objects/BaseObject.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"

namespace {

const NetKit::SystemAddress kSenders[] = {{0x7F000001u, 30001}, {0x7F000001u, 30000}, {0x7F000001u, 30002}};

NetKit::Packet PacketFrom(const NetKit::SystemAddress& sender, const uint8_t* data, size_t size)
{
    NetKit::Packet packet;
    packet.systemAddress = sender;
    packet.bytes.assign(data, data + size);
    return packet;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ObjectModelEnvironment* const environment = new ObjectModelEnvironment(&RegisterNetworkClasses);
    (void)environment;
    static LogCapture* const quiet = new LogCapture();
    quiet->Clear();

    NetworkManager* server = CreateObject<NetworkManager>(kMemBaseObject);
    server->SetPeer(NetworkManager::kServer, 0, {0, "127.0.0.1", kSenders[1].port, "1"});
    server->AddPlayer({1, "127.0.0.1", kSenders[0].port, "2"});
    server->SetDebugLevel(2);
    NetworkManager* client = CreateObject<NetworkManager>(kMemBaseObject);
    const uint8_t accepted = NetKit::kIDConnectionRequestAccepted;
    client->HandlePacket(PacketFrom(kSenders[1], &accepted, 1));
    client->SetDebugLevel(2);
    MasterServerInterface* master = CreateObject<MasterServerInterface>(kMemBaseObject);
    master->SetMasterServerAddress("127.0.0.1", kSenders[2].port);
    SetManagerAt(kMasterServerInterfaceSlot, master);
    Kolvi::GameObject& networked = CreateGameObject("Networked", {"Transform", "NetworkView"});
    NetworkView& view = *networked.QueryComponent<NetworkView>();
    view.SetViewID({0, 1, NetworkViewID::kSceneKind});
    client->AddView(view, true);
    Kolvi::GameObject& prefab = CreateGameObject("Prefab", {"Transform", "NetworkView"});
    for (NetworkManager* manager : {server, client})
    {
        manager->GetAssetToPrefab()[AssetGUID{{1, 2, 3, 4}}] = &prefab;
        manager->RegisterRPCName("Hit");
    }

    size_t offset = 0;
    while (offset + 2 <= size)
    {
        const NetKit::SystemAddress& sender = kSenders[data[offset] % 3];
        const size_t length = std::min<size_t>(data[offset + 1], size - offset - 2);
        offset += 2;
        const NetKit::Packet packet = PacketFrom(sender, data + offset, length);
        offset += length;
        server->HandlePacket(packet);
        client->HandlePacket(packet);
    }
    SetManagerAt(kMasterServerInterfaceSlot, nullptr);
    DestroyAllLiveObjects();
    return 0;
}
