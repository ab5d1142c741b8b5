#include "Runtime/Network/NetworkManager.h"

#include <algorithm>

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Network/NetworkView.h"

void NetworkViewIDAllocator::Reset(uint32_t batchSize, int32_t serverPlayer, int32_t ownPlayer)
{
    m_BatchSize = batchSize;
    m_ServerPlayer = serverPlayer;
    m_OwnPlayer = ownPlayer;
    m_BatchOwners.clear();
    m_OwnBatches.clear();
}

uint32_t NetworkViewIDAllocator::AllocateBatch(int32_t owner)
{
    m_BatchOwners.push_back(owner);
    return uint32_t(m_BatchOwners.size() - 1);
}

void NetworkViewIDAllocator::AddOwnBatch(uint32_t batch)
{
    m_OwnBatches.push_back(batch);
}

int32_t NetworkViewIDAllocator::FindOwner(const NetworkViewID& viewID) const
{
    if (viewID.IsScene())
        return m_ServerPlayer;
    const uint32_t batch = m_BatchSize ? viewID.id / m_BatchSize : 0;
    if (m_OwnBatches.empty())
        return batch < m_BatchOwners.size() ? m_BatchOwners[batch] : -1;
    return std::find(m_OwnBatches.begin(), m_OwnBatches.end(), batch) != m_OwnBatches.end() ? m_OwnPlayer
                                                                                             : m_ServerPlayer;
}

void NetworkManager::SetPeer(PeerType type, int32_t ownPlayer, const NetworkPlayerRecord& self)
{
    m_PeerType = type;
    m_PlayerID = ownPlayer;
    m_Self = self;
    m_Self.playerIndex = ownPlayer;
}

const NetworkPlayerRecord* NetworkManager::FindPlayer(int32_t playerIndex) const
{
    if (playerIndex == kServerPlayerIndex && m_PeerType == kServer)
        return &m_Self;
    auto found = std::find_if(m_Players.begin(), m_Players.end(),
                              [&](const NetworkPlayerRecord& player) { return player.playerIndex == playerIndex; });
    return found == m_Players.end() ? nullptr : &*found;
}

std::string NetworkManager::GetIPAddress(int32_t playerIndex) const
{
    const NetworkPlayerRecord* player = FindPlayer(playerIndex);
    return player ? player->address : std::string();
}

uint16_t NetworkManager::GetPort(int32_t playerIndex) const
{
    const NetworkPlayerRecord* player = FindPlayer(playerIndex);
    return player ? player->port : 0;
}

std::string NetworkManager::GetGUID(int32_t playerIndex) const
{
    const NetworkPlayerRecord* player = FindPlayer(playerIndex);
    return player ? player->guid : std::string("0");
}

NetworkView* NetworkManager::ViewIDToNetworkView(const NetworkViewID& viewID) const
{
    for (const std::vector<NetworkView*>* views : {&m_SynchronisedViews, &m_OtherViews})
        for (NetworkView* view : *views)
            if (view->GetViewID() == viewID)
                return view;
    KV_LOG_ERROR(FormatString("View ID %s not found during lookup. Strange behaviour may occur", viewID.ToString().c_str())
                     .c_str());
    return nullptr;
}

void NetworkManager::AddView(NetworkView& view, bool synchronised)
{
    (synchronised ? m_SynchronisedViews : m_OtherViews).push_back(&view);
}

void NetworkManager::RemoveView(NetworkView& view)
{
    std::erase(m_SynchronisedViews, &view);
    std::erase(m_OtherViews, &view);
}

NetworkManager* GetNetworkManagerPtr()
{
    return static_cast<NetworkManager*>(GetManagerAt(kNetworkManagerSlot));
}

void RegisterNetworkClasses(ClassRegistry& registry)
{
    RegisterClassCallbacksOf<NetworkManager>(registry);
    RegisterClassCallbacksOf<NetworkView>(registry);
}
