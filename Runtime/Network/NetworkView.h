#pragma once
// NetworkView (class 148): a behaviour that names its game object across the network by its
// view identifier, belongs to a group, and keeps one observed component's state in step: its
// owner sends the state at the manager's send rate (reliable delta, or full states unreliable),
// each player's scope and initial state tracked by the player's scope slot; receivers apply it.
// Main thread.
#include <span>
#include <vector>

#include "Host/NetKit/Peer.h"
#include "Runtime/Core/Behaviours/Behaviour.h"
#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Network/NetworkViewID.h"

namespace NetKit {
class BitStream;
}
struct NetworkMessageInfoRecord;

class NetworkView : public Behaviour
{
    KV_DECLARE_OBJECT_CLASS(NetworkView, Behaviour)
    KV_DECLARE_OBJECT_TRANSFER
public:
    enum StateSynchronization : int32_t
    {
        kSynchronizationOff = 0,
        kReliableDeltaCompressed = 1,
        kUnreliable = 2,
    };

    NetworkView(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    const NetworkViewID& GetViewID() const { return m_ViewID; }
    // Takes the identifier: the owner becomes this peer (its own identifier), the player that
    // owns it (on a server) or nobody known here; the scope set grows to the manager's slots.
    void SetViewID(const NetworkViewID& viewID);
    const NetKit::SystemAddress& GetOwnerAddress() const { return m_Owner; }
    // 0 to 31: players enable and disable the groups they send and receive.
    int32_t GetGroup() const { return m_Group; }
    void SetGroup(int32_t group) { m_Group = group; }
    // 0 is off (never sent), 1 reliable delta, anything else unreliable full states.
    int32_t GetStateSynchronization() const { return m_StateSynchronization; }
    void SetStateSynchronization(int32_t mode) { m_StateSynchronization = mode; }
    Kolvi::Component* GetObserved() const { return static_cast<Kolvi::Component*>(m_Observed); }
    void SetObserved(Kolvi::Component* observed) { m_Observed = observed; }

    // Per scope slot of the players: whether the view's state goes to that player (a slot past
    // the set joins it in scope), and whether its initial state has gone.
    bool InScope(int32_t slot);
    void SetScope(int32_t slot, bool inScope);
    bool IsInitialStateSent(int32_t slot) const;
    void SetInitialStateSent(int32_t slot, bool sent);
    // New slots of the manager start in scope.
    void GrowScope(size_t slots);
    void ClearInitialStateAndOwner();
    bool HasReceivedInitialState() const { return m_InitialStateReceived; }

    // The state message 127 or 128 for the observed component; with newState, delta against
    // `previous` (appending the new previous state to newState). Whether any value was sent.
    bool PackState(NetKit::BitStream& stream, dynamic_array<uint8_t>* newState, std::span<const uint8_t> previous,
                   uint8_t identifier);
    // The owner's send: to the address, or with broadcast to every player but it.
    void SendState(const NetKit::SystemAddress& address, bool broadcast);
    void SendStateToAllButOwner() { SendState(m_Owner, true); }
    // Applies an arriving state read from the stream (positioned after the view identifier).
    void ReceiveState(NetKit::BitStream& stream, const NetworkMessageInfoRecord& info, uint8_t identifier);

    void Reset() override;

protected:
    ~NetworkView() override = default;
    // Enabled and active: in the manager's list of its kind.
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    // Packs or unpacks the observed component's values; whether a supported kind was found.
    bool SerializeObserved(class NetStatePacker& packer, const NetworkMessageInfoRecord& info);
    bool SendTo(const std::vector<const struct NetworkPlayerRecord*>& players, const NetKit::BitStream& message,
                NetKit::PacketReliability reliability);

    std::vector<bool> m_InScope;
    std::vector<bool> m_InitialStateSent;
    dynamic_array<uint8_t> m_SentState = dynamic_array<uint8_t>(kMemNetwork);
    dynamic_array<uint8_t> m_ReceivedState = dynamic_array<uint8_t>(kMemNetwork);
    NetworkViewID m_ViewID;
    PPtr<Kolvi::Component> m_Observed;
    NetKit::SystemAddress m_Owner;
    int32_t m_Group = 0;
    int32_t m_StateSynchronization = kReliableDeltaCompressed;
    bool m_InitialStateReceived = false;
};
