/*
 * Sends the state of one observed component to other peers and applies the states that arrive for
 * it. SendState sorts the players into those due an initial state and those due an update,
 * PackState builds each message and SendTo delivers it; ReceiveState handles the arriving side.
 * Both directions run through SerializeObserved, which keeps their wire order the same. In delta
 * mode m_SentState and m_ReceivedState are the bases that messages are packed and read against, so
 * an initial state, packed against nothing, must come before any update.
 */
#include "Runtime/Network/NetworkView.h"

#include <cstring>

#include "Host/NetKit/BitStream.h"
#include "Runtime/Animation/Legacy/AnimationStateNetworkProvider.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Network/NetStatePacker.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkScriptCalls.h"
#include "Runtime/Physics/IPhysics.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"
#include "Runtime/Serialize/Transfer/BinaryTransfers.h"
#include "Runtime/Serialize/Transfer/ObjectReferenceTraits.h"

namespace {

// SerializeObserved compares GetClassID with this before a static_cast to Rigidbody, so the number
// must stay that class's own.
constexpr int32_t kRigidbodyClassID = 54;
constexpr int32_t kAnimationClassID = 111;

// The high half goes first: 0x100000002 is written as 1 and then 2. A reader has to join the
// halves in the same order.
void WriteTime(NetKit::BitStream& stream, uint64_t time)
{
    stream.WriteUInt32(uint32_t(time >> 32));
    stream.WriteUInt32(uint32_t(time));
}

// A slot outside the vector reads as false, so a slot nobody has set counts as one whose initial
// state was not sent.
bool BitOf(const std::vector<bool>& bits, int32_t slot)
{
    return slot >= 0 && size_t(slot) < bits.size() && bits[size_t(slot)];
}

} // namespace

// These three fields and the base's are what is stored. Scope, owner and the sent and received
// states belong to a running session and start anew.
template <class TransferFunction>
void NetworkView::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_StateSynchronization, "m_StateSynchronization");
    transfer.Transfer(m_Observed, "m_Observed");
    transfer.Transfer(m_ViewID, "m_ViewID");
}
KV_IMPLEMENT_OBJECT_TRANSFER(NetworkView)

void NetworkView::AddToManager()
{
    // The view is added even when its synchronisation is off; the flag tells the manager which
    // case it is.
    if (NetworkManager* manager = GetNetworkManagerPtr())
        manager->AddView(*this, m_StateSynchronization != kSynchronizationOff);
}

void NetworkView::RemoveFromManager()
{
    if (NetworkManager* manager = GetNetworkManagerPtr())
        manager->RemoveView(*this);
}

void NetworkView::Reset()
{
    Super::Reset();
    // A reference that resolves to an existing component is kept. The transform is only the
    // default, and a view without a game object is left observing nothing.
    if (!static_cast<Kolvi::Component*>(m_Observed) && GetGameObjectPtr())
        m_Observed = GetGameObject().QueryComponent<Transform>();
}

// Derives the owner's address from the new identifier: this peer's own when the identifier is
// ours, or, on a server, the address of the player whose batch holds it. In other cases, such as a
// client setting another peer's identifier, the owner stays empty.
void NetworkView::SetViewID(const NetworkViewID& viewID)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager)
        manager->NetLogFull("Assigning a view ID: old view ID '%s', new view ID '%s'\n", m_ViewID.ToString().c_str(),
                            viewID.ToString().c_str());
    m_Owner = {};
    if (manager && manager->IsMine(viewID))
        m_Owner = manager->GetPeer().GetInternalID();
    else if (manager && manager->GetPeerType() == NetworkManager::kServer)
        if (const NetworkPlayerRecord* owner = manager->FindPlayer(manager->GetOwner(viewID)))
            m_Owner = owner->GetSystemAddress();
    if (manager)
        GrowScope(manager->GetUsedScopeSlots().size());
    // Stored last, because the log line above still prints the old identifier.
    m_ViewID = viewID;
}

// New slots start in scope and existing ones keep their setting: {false, true} grown to 4 becomes
// {false, true, true, true}. The vector is never shrunk here.
void NetworkView::GrowScope(size_t slots)
{
    if (m_InScope.size() < slots)
        m_InScope.resize(slots, true);
}

// Asking may change the view: an unknown slot is put in scope and remembered. A negative slot also
// answers true, but SetScope ignores it and nothing is stored.
bool NetworkView::InScope(int32_t slot)
{
    if (slot >= 0 && size_t(slot) < m_InScope.size())
        return m_InScope[size_t(slot)];
    SetScope(slot, true);
    return true;
}

// Slots skipped over are filled as out of scope, unlike in GrowScope: setting slot 5 when there
// are 2 leaves 2, 3 and 4 false.
void NetworkView::SetScope(int32_t slot, bool inScope)
{
    if (slot < 0)
        return;
    NetworkManager* manager = GetNetworkManagerPtr();
    const bool inside = size_t(slot) < m_InScope.size();
    if (!inside)
        m_InScope.resize(size_t(slot) + 1, false);
    m_InScope[size_t(slot)] = inScope;
    if (manager)
        manager->NetLog(inside ? "Scope index %d is now %s scope for %s" : "New scope index %d is now %s scope for %s",
                        slot, inScope ? "in" : "out of", m_ViewID.ToString().c_str());
}

bool NetworkView::IsInitialStateSent(int32_t slot) const
{
    return BitOf(m_InitialStateSent, slot);
}

void NetworkView::SetInitialStateSent(int32_t slot, bool sent)
{
    if (slot < 0)
        return;
    if (size_t(slot) >= m_InitialStateSent.size())
    {
        // A slot beyond the end already reads as not sent, so there is nothing to store.
        if (!sent)
            return;
        m_InitialStateSent.resize(size_t(slot) + 1, false);
    }
    m_InitialStateSent[size_t(slot)] = sent;
}

// With the flags gone every slot reads as not sent, so the next SendState gives each player it
// picks a full initial state instead of an update.
void NetworkView::ClearInitialStateAndOwner()
{
    m_InitialStateSent.clear();
    m_Owner.address = 0;
}

// Runs the same way in both directions: take the component's current values, pass them through the
// packer, which writes or replaces them, and apply them only after a good read. True means that
// the component's kind is handled, even if nothing was exchanged; false makes the callers log an
// error about an unsupported kind.
bool NetworkView::SerializeObserved(NetStatePacker& packer, const NetworkMessageInfoRecord& info)
{
    Kolvi::Component* observed = static_cast<Kolvi::Component*>(m_Observed);
    if (!observed)
        return false;
    if (observed->GetClassID() == kRigidbodyClassID)
    {
        Rigidbody& body = static_cast<Rigidbody&>(*observed);
        // Without the physics module a body has no state to exchange.
        IPhysics* physics = GetIPhysics();
        if (!physics)
            return true;
        RigidbodyState state;
        physics->GetRigidbodyState(body, state);
        // The second argument is the largest difference that a delta packer leaves unsent,
        // measured for each component of the vector from the last value sent.
        packer.SerializeVector3(state.position, 0.00001f);
        packer.SerializeQuaternion(state.rotation, 0.0001f);
        packer.SerializeVector3(state.velocity, 0.00001f);
        packer.SerializeVector3(state.angularVelocity, 0.00001f);
        if (packer.IsReading() && packer.IsOk())
            physics->SetRigidbodyState(body, state);
        return true;
    }
    if (auto* transform = dynamic_cast<Transform*>(observed))
    {
        Vector3f position = transform->GetLocalPosition();
        Quaternionf rotation = transform->GetLocalRotation();
        Vector3f scale = transform->GetLocalScale();
        packer.SerializeVector3(position, 0.00001f);
        packer.SerializeQuaternion(rotation, 0.0001f);
        packer.SerializeVector3(scale, 0.00001f);
        // A damaged state moves nothing.
        if (packer.IsReading() && packer.IsOk())
            transform->SetLocalTRS(position, rotation, scale);
        return true;
    }
    if (observed->GetClassID() == kAnimationClassID)
    {
        IAnimationStateNetworkProvider* provider = GetIAnimationStateNetworkProvider();
        // No provider is not an unsupported kind, so this is true, as for a body without physics.
        if (!provider)
            return true;
        // The count is not sent. Both peers must have the same number of animation states in the
        // same order, or the values are read into the wrong records.
        const int32_t count = provider->GetStateCount(*observed);
        std::vector<uint8_t> records(size_t(std::max(count, 0)) * kAnimationStateRecordSize);
        provider->WriteStates(*observed, records.data(), count);
        for (int32_t i = 0; i < count; ++i)
        {
            uint8_t* record = records.data() + size_t(i) * kAnimationStateRecordSize;
            bool enabled = record[0] != 0;
            float weight = 0, time = 0;
            // In a record, byte 0 is the enabled flag, bytes 4 to 7 the weight and bytes 8 to 11
            // the time. Other bytes keep what WriteStates put there. Copying with memcpy avoids
            // reading floats through a byte pointer.
            std::memcpy(&weight, record + 4, 4);
            std::memcpy(&time, record + 8, 4);
            packer.SerializeBool(enabled);
            packer.SerializeFloat(weight, 0.01f);
            packer.SerializeFloat(time, 0.01f);
            record[0] = enabled;
            std::memcpy(record + 4, &weight, 4);
            std::memcpy(record + 8, &time, 4);
        }
        if (packer.IsReading() && packer.IsOk())
            provider->ReadStates(*observed, records.data(), count);
        return true;
    }
    NetworkScriptCalls* calls = GetNetworkScriptCalls();
    return calls && calls->SerializeNetworkView(*observed, packer, info);
}

// Lays out the timestamp byte, 8 bytes of time, the message identifier, the view identifier and
// then the state. A null newState selects the plain form; otherwise the state is packed against
// `previous` and newState receives the next base. False means that nothing changed or that the
// component could not be packed.
bool NetworkView::PackState(NetKit::BitStream& stream, dynamic_array<uint8_t>* newState,
                            std::span<const uint8_t> previous, uint8_t identifier)
{
    stream = NetKit::BitStream();
    const uint8_t stamp = NetKit::kIDTimestamp;
    stream.WriteBytes(&stamp, 1);
    WriteTime(stream, NetKit::GetTimeMS());
    stream.WriteBytes(&identifier, 1);
    m_ViewID.Write(stream);
    NetStatePacker plain(stream, false);
    NetStatePacker delta(stream, newState ? *newState : m_SentState, previous.data(), int32_t(previous.size()), false);
    NetStatePacker& packer = newState ? delta : plain;
    const NetworkMessageInfoRecord info{-1.0, -1, m_ViewID};
    if (!SerializeObserved(packer, info))
    {
        KV_LOG_ERROR_OBJECT(FormatString("The observed component of the network view %s is of a kind that cannot be "
                                         "synchronised; pack its state in a script's OnSerializeNetworkView instead",
                                         m_ViewID.ToString().c_str())
                                .c_str(),
                            GetInstanceID());
        return false;
    }
    return packer.HasChanged();
}

// The caller must have checked that there is a manager. The result is false if any single send
// failed.
bool NetworkView::SendTo(const std::vector<const NetworkPlayerRecord*>& players, const NetKit::BitStream& message,
                         NetKit::PacketReliability reliability)
{
    NetworkManager& manager = *GetNetworkManagerPtr();
    const std::vector<uint8_t>& bytes = message.GetData();
    const bool clientThroughProxy = manager.GetPeerType() == NetworkManager::kClient && manager.GetUseProxy();
    bool sentAll = true;
    for (const NetworkPlayerRecord* player : players)
    {
        // Through the proxy a message goes with the proxy's prefix: to the server (133), or to a
        // relayed player named after 134.
        NetKit::BitStream framed;
        NetKit::SystemAddress target = player->GetSystemAddress();
        if (player->relayed || clientThroughProxy)
        {
            if (player->relayed)
            {
                WriteProxyRelayTo(framed, target);
                target = manager.GetProxyAddress();
            }
            else
            {
                const uint8_t prefix = kNetProxyToServer;
                framed.WriteBytes(&prefix, 1);
            }
            framed.WriteBytes(bytes.data(), bytes.size());
        }
        // An empty `framed` means that no prefix was needed, so the message's own bytes go out
        // uncopied.
        const std::vector<uint8_t>& sent = framed.GetData().empty() ? bytes : framed.GetData();
        // With &= the send runs even after an earlier failure, so one unreachable player does not
        // cut off the rest; && would skip them.
        sentAll &= manager.GetPeer().Send(sent.data(), sent.size(), NetKit::kHighPriority, reliability, 0, target, false);
    }
    return sentAll;
}

// On a client the address and the broadcast flag are not used and each listed player in scope is
// sent to. On a server a broadcast goes to everyone but the address, otherwise to that address
// alone, and the group must be allowed in both cases.
void NetworkView::SendState(const NetKit::SystemAddress& address, bool broadcast)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    if (!manager || m_StateSynchronization == kSynchronizationOff)
        return;
    // A copy that has to live until the end of the method, since `updates` and `initials` point
    // into it.
    const std::vector<NetworkPlayerRecord> players = manager->GetPlayers();
    const bool client = manager->GetPeerType() == NetworkManager::kClient;
    std::vector<const NetworkPlayerRecord*> updates, initials;
    for (const NetworkPlayerRecord& player : players)
    {
        const NetKit::SystemAddress target = player.GetSystemAddress();
        const bool candidate =
            client || (manager->MaySendGroup(target, m_Group) && (broadcast ? target != address : target == address));
        // The order matters: InScope can add a slot, so it is asked only about players who are
        // candidates.
        if (!candidate || !InScope(player.scopeSlot))
            continue;
        if (IsInitialStateSent(player.scopeSlot))
            updates.push_back(&player);
        else
        {
            initials.push_back(&player);
            SetInitialStateSent(player.scopeSlot, true);
        }
    }
    const bool deltaMode = m_StateSynchronization == kReliableDeltaCompressed;
    const char* broadcastText = broadcast ? "on" : "off";
    NetKit::BitStream message;
    // Updates go before initial states, because their base is the m_SentState these players were
    // last sent, and packing an initial state replaces it. A delta needs reliable, ordered
    // delivery since each builds on the one before; a plain update is complete in itself and may
    // be lost.
    if (!updates.empty())
    {
        dynamic_array<uint8_t> newState(kMemNetwork);
        newState.reserve(m_SentState.size());
        if (PackState(message, deltaMode ? &newState : nullptr, m_SentState, kNetStateUpdate))
        {
            if (!SendTo(updates, message, deltaMode ? NetKit::kReliableOrdered : NetKit::kUnreliableSequenced))
                manager->NetError("Failed to send state update");
            manager->NetLogFull("Sending generic state update, broadcast %s, view ID '%s'\n", broadcastText,
                                m_ViewID.ToString().c_str());
            if (deltaMode)
                m_SentState = std::move(newState);
        }
    }
    if (!initials.empty())
    {
        dynamic_array<uint8_t> newState(kMemNetwork);
        newState.reserve(m_SentState.size());
        // The result is not asked, because an initial state must go out even when all its values
        // equal the zeros of an empty base and nothing counts as changed.
        PackState(message, deltaMode ? &newState : nullptr, {}, kNetStateInitial);
        if (!SendTo(initials, message, NetKit::kReliableOrdered))
            manager->NetError("Failed to send initial update");
        manager->NetLogFull("Sending generic initial state update, broadcast %s, view ID '%s'\n", broadcastText,
                            m_ViewID.ToString().c_str());
        if (deltaMode)
            m_SentState = std::move(newState);
    }
}

void NetworkView::ReceiveState(NetKit::BitStream& stream, const NetworkMessageInfoRecord& info, uint8_t identifier)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    const bool deltaMode = m_StateSynchronization == kReliableDeltaCompressed;
    if (identifier == kNetStateInitial)
    {
        m_InitialStateReceived = true;
        // The sender packed this message against an empty base, so it has to be read against one
        // too.
        m_ReceivedState.clear();
    }
    else if (deltaMode && !m_InitialStateReceived)
    {
        if (manager)
            manager->NetError("Received state update for view ID %s but no initial state has ever been sent. Ignoring "
                              "message.\n",
                              m_ViewID.ToString().c_str());
        return;
    }
    dynamic_array<uint8_t> newState(kMemNetwork);
    newState.reserve(m_ReceivedState.size());
    NetStatePacker plain(stream, true);
    NetStatePacker delta(stream, newState, m_ReceivedState.data(), int32_t(m_ReceivedState.size()), true);
    NetStatePacker& packer = deltaMode ? delta : plain;
    if (!static_cast<Kolvi::Component*>(m_Observed))
    {
        KV_LOG_INFO(FormatString("Receiving state for an object whose network view exists but the observed object no "
                                 "longer exists")
                        .c_str());
        return;
    }
    if (!SerializeObserved(packer, info))
    {
        KV_LOG_ERROR("Network View synchronization error. Received packet but the observed class is not supported as "
                     "a synchronization type");
        return;
    }
    // A damaged state is dropped whole: the last good state stays the base of the next delta.
    if (!packer.IsOk())
    {
        if (manager)
            manager->NetError("Malformed state for view ID %s", m_ViewID.ToString().c_str());
        return;
    }
    if (manager)
        manager->NetLogFull("Received state update for view ID %s\n", m_ViewID.ToString().c_str());
    // Taken over only now, after the checks above, so that a message that was turned away does not
    // become a base.
    if (deltaMode)
        m_ReceivedState = std::move(newState);
}
