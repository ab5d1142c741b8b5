// The manager's remote calls of script methods: the record's reading, the server's relaying and
// buffer, and the invocation on a view's scripts. Main thread.

#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Network/NetStatePacker.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkScriptCalls.h"
#include "Runtime/Network/NetworkView.h"

namespace {

// The remaining bits of the stream appended to another, unchanged.
void AppendUnreadBits(NetKit::BitStream& from, NetKit::BitStream& to)
{
    // Whole bytes go first and the remaining bits, at most seven, one at a time: 35 unread bits
    // are copied as four bytes and three bits. The second loop ends when ReadBit finds nothing
    // left.
    uint8_t byte = 0;
    while (from.GetUnreadBits() >= 8 && from.ReadBytes(&byte, 1))
        to.WriteBytes(&byte, 1);
    bool bit = false;
    while (from.ReadBit(bit))
        to.WriteBit(bit);
}

// Folds a group number into one bit of a 32-bit mask. Group 35 gives 35 % 32 = 3, so it shares the
// bit 1 << 3 with group 3. The unsigned cast keeps the shift within 0 to 31 for a negative number
// too.
uint32_t GroupBit(int32_t group)
{
    return 1u << (uint32_t(group) % 32);
}

} // namespace

bool NetworkManager::MayReceiveGroup(const NetKit::SystemAddress& address, int32_t group) const
{
    return MayReceiveGroup(FindPlayerByAddress(address), group);
}

// A null record, meaning an address that belongs to no player, may receive nothing. ReceiveRPC
// relies on this to turn away unknown senders.
bool NetworkManager::MayReceiveGroup(const NetworkPlayerRecord* player, int32_t group)
{
    return player && (player->receiveMask & GroupBit(group)) != 0;
}

// Tests the send mask where MayReceiveGroup tests the receive mask. The first record holding the
// address decides, and an address without a record is logged and refused.
bool NetworkManager::MaySendGroup(const NetKit::SystemAddress& address, int32_t group) const
{
    for (const NetworkPlayerRecord& player : m_Players)
        if (player.HasAddress(address))
            return (player.sendMask & GroupBit(group)) != 0;
    NetLog("NetworkPlayer instance not found for address %s, probably not connected", address.ToString().c_str());
    return false;
}

void NetworkManager::RegisterRPCName(const std::string& name)
{
    // The handler outlives this call, so it holds its own copy of the name. It holds the manager
    // as a plain pointer, so the manager has to live as long as the registration is in use.
    m_Peer->RegisterAsRemoteProcedureCall(name, [this, name](const NetKit::RPCParameters& call) { ReceiveRPC(name, call); });
}

// Lends the member scratch to the outermost call, so its storage is reused from one call to the
// next. The flag marks it as taken while scripts may be running.
void NetworkManager::ReceiveRPC(const std::string& name, const NetKit::RPCParameters& call)
{
    if (m_RPCScratchInUse)
    {
        // A call that arrives while another is being handled gets a scratch of its own. Sharing
        // the member one would overwrite the record and arguments the outer call is still working
        // with.
        RPCScratch own;
        ReceiveRPC(name, call, own);
        return;
    }
    m_RPCScratchInUse = true;
    ReceiveRPC(name, call, m_RPCScratch);
    // The record borrowed the kit's packet, which goes after this call.
    m_RPCScratch.record.BorrowBits(nullptr, 0);
    m_RPCScratchInUse = false;
}

// Reads the header in the order the sender wrote it: view identifier, three mode bits and, for a
// call to one player, a relay bit. What is left unread is the method's parameters. The call is
// then passed on to one player, or checked against the view's group, relayed and run here.
void NetworkManager::ReceiveRPC(const std::string& name, const NetKit::RPCParameters& call, RPCScratch& scratch)
{
    // Read where the kit's packet holds it: the call ends before the packet goes.
    NetKit::BitStream& record = scratch.record;
    record.BorrowBits(call.input, call.numberOfBitsOfData);
    NetworkViewID viewID;
    uint32_t mode = 0;
    if (!viewID.Read(record) || !record.ReadBitsRightAligned(mode, 3))
    {
        NetError("Malformed RPC '%s' from %s", name.c_str(), call.sender.ToString().c_str());
        return;
    }
    // The low two bits pick the target. The buffer flag stays in mode, which is why RelayRPC is
    // given mode and not target.
    const int32_t target = int32_t(mode & 3);
    // The one look-up of the sender's record: the relay check, the group check and the message info.
    const NetworkPlayerRecord* sender = FindPlayerByAddress(call.sender);
    if (m_DebugLevel >= 2)
        NetLogFull("Received RPC '%s'- mode %d - sender %s", name.c_str(), target, call.sender.ToString().c_str());
    if (target == kRPCTargetPlayer)
    {
        // This bit exists only in records for a single player. It has to be consumed even when it
        // is false, or the parameters would be read one bit too early.
        bool relay = false;
        if (!record.ReadBit(relay))
        {
            NetError("Malformed RPC '%s' from %s", name.c_str(), call.sender.ToString().c_str());
            return;
        }
        if (relay)
        {
            // Only a player may have calls passed on to another one.
            if (!sender)
            {
                NetError("RPC '%s' from %s is not relayed: the sender is not a player", name.c_str(),
                         call.sender.ToString().c_str());
                return;
            }
            uint32_t player = 0;
            if (!record.ReadUInt32(player))
            {
                NetError("Malformed RPC '%s' from %s", name.c_str(), call.sender.ToString().c_str());
                return;
            }
            // The header is written anew with the relay bit false and the player index left out,
            // so the receiver runs the call instead of passing it on again. The parameter bits
            // follow unchanged.
            NetKit::BitStream relayed;
            viewID.Write(relayed);
            relayed.WriteBitsRightAligned(mode, 3);
            relayed.WriteBit(false);
            AppendUnreadBits(record, relayed);
            // Returns before the view is looked up: this peer neither runs nor buffers the call,
            // and the view need not exist here.
            RelayToPlayer(name, relayed, int32_t(player));
            return;
        }
    }
    NetworkView* view = ViewIDToNetworkView(viewID);
    if (!view)
    {
        NetError("Could't invoke RPC function '%s' because the networkView '%s' doesn't exist", name.c_str(),
                 viewID.ToString().c_str());
        return;
    }
    // Also covers a sender without a player record, since a null record fails the check. Past this
    // point sender is not null, which the next read of it needs.
    if (!MayReceiveGroup(sender, view->GetGroup()))
    {
        NetLog("RPC %s is ignored since the group of the network view is disabled.", name.c_str());
        return;
    }
    // Copied before anything runs: a script may change the player list.
    const int32_t senderPlayer = sender->playerIndex;
    // Passes the raw bits of the packet because the whole record, header included, must go out,
    // while record has already been read up to the first parameter. That position is where
    // InvokeRPC starts below.
    RelayRPC(name, int32_t(mode), viewID, view->GetGroup(), call.timestamp, call.sender, call.input,
             call.numberOfBitsOfData);
    // A view without a game object has nothing to run, but the call has been relayed by then.
    if (Kolvi::GameObject* gameObject = view->GetGameObjectPtr())
        InvokeRPC(*gameObject, name, record, senderPlayer, viewID, call.timestamp, *view, scratch);
}

// Does something on a server only. The data must be the complete record with its header, because
// receivers and the buffer's later replay parse it from the start.
void NetworkManager::RelayRPC(const std::string& name, int32_t mode, const NetworkViewID& viewID, int32_t group,
                              uint64_t timestamp, const NetKit::SystemAddress& sender, const uint8_t* data,
                              uint32_t bits)
{
    const int32_t target = mode & 3;
    if (m_DebugLevel >= 2)
        NetLogFull("Relay RPC - name: %s - mode %d - sender %s", name.c_str(), target, sender.ToString().c_str());
    if (m_PeerType != kServer)
        return;
    // Others and All are alike here, as the server runs the call itself in either case. The buffer
    // flag counts on its own: a call to the server with the flag is stored without being sent to
    // the present players.
    const bool toOthers = target == kRPCTargetOthers || target == kRPCTargetAll;
    if (!toOthers && (mode & kRPCBufferBit) == 0)
        return;
    const NetKit::BitStream record = NetKit::BitStream::FromBits(data, bits);
    if (toOthers)
        RelayToOthers(name, record, NetKit::kHighPriority, sender, timestamp, group);
    // Stored under the player index of the original sender, which RemoveRPCs compares later.
    if (mode & kRPCBufferBit)
        AddRPCToBuffer(name, GetPlayerIDFromAddress(sender), viewID, group, record);
}

// Sends the record to the players other than its sender. The timestamp is handed through
// untouched, so receivers see the time the sender stamped.
void NetworkManager::RelayToOthers(const std::string& name, const NetKit::BitStream& data,
                                   NetKit::PacketPriority priority, const NetKit::SystemAddress& sender,
                                   std::optional<uint64_t> timestamp, int32_t group)
{
    // Walks a copy, so a change to m_Players during a send cannot invalidate the loop.
    const std::vector<NetworkPlayerRecord> players = m_Players;
    for (const NetworkPlayerRecord& player : players)
    {
        const NetKit::SystemAddress address = player.GetSystemAddress();
        // The group is tested against the send mask of the receiving player, looked up afresh in
        // m_Players. A player gone from the list since the copy was made is thus skipped as well.
        if (address == sender || player.disconnected || !MaySendGroup(address, group))
            continue;
        // A failed send is reported and the remaining players are still served.
        if (!SendRPCToPlayer(name, data, player, priority, timestamp))
            NetError(player.relayed ? "Couldn't send RPC function '%s' through proxy\n" : "Couldn't send RPC function '%s'\n",
                     name.c_str());
    }
}

// Finds the player by index, not by address. The call is stamped with this peer's current time,
// unlike in RelayToOthers, where the sender's time is kept.
void NetworkManager::RelayToPlayer(const std::string& name, const NetKit::BitStream& data, int32_t playerID)
{
    const NetworkPlayerRecord* player = nullptr;
    for (const NetworkPlayerRecord& record : m_Players)
        if (record.playerIndex == playerID)
        {
            player = &record;
            break;
        }
    if (!player)
    {
        NetError("Couldn't relay RPC call '%s' because the player %d is not connected", name.c_str(), playerID);
        return;
    }
    if (player->relayed)
        NetLogFull("Server sending proxied relay specific target RPC '%s' to %s", name.c_str(),
                   player->GetSystemAddress().ToString().c_str());
    if (!SendRPCToPlayer(name, data, *player, NetKit::kHighPriority, NetKit::GetTimeMS()))
        NetError("Couldn't relay RPC call '%s'", name.c_str());
}

// The one place that chooses between the direct route and the proxy. Both use reliable ordered
// delivery on channel 0. The length is passed in bits, as a record need not end on a byte
// boundary.
bool NetworkManager::SendRPCToPlayer(const std::string& name, const NetKit::BitStream& data,
                                     const NetworkPlayerRecord& player, NetKit::PacketPriority priority,
                                     std::optional<uint64_t> timestamp)
{
    const uint32_t bits = uint32_t(data.GetWrittenBits());
    if (!player.relayed)
        return m_Peer->RPC(name, data.GetData().data(), bits, priority, NetKit::kReliableOrdered, 0,
                           player.GetSystemAddress(), false, timestamp);
    // The proxy forwards plain bytes, so the call's packet is built here in full and placed behind
    // a prefix naming the client's address. An empty result means that the packet could not be
    // built.
    const std::vector<uint8_t> call = NetKit::BuildRPCPacket(name, data.GetData().data(), bits, timestamp);
    if (call.empty())
        return false;
    NetKit::BitStream message;
    WriteProxyRelayTo(message, player.GetSystemAddress());
    message.WriteBytes(call.data(), call.size());
    const std::vector<uint8_t>& bytes = message.GetData();
    return m_Peer->Send(bytes.data(), bytes.size(), priority, NetKit::kReliableOrdered, 0, m_ProxyAddress, false);
}

// Appends without looking for duplicates: a call buffered twice is replayed twice, and the
// buffer's order is the order of replay.
void NetworkManager::AddRPCToBuffer(const std::string& name, int32_t playerID, const NetworkViewID& viewID,
                                    int32_t group, const NetKit::BitStream& data)
{
    m_RPCBuffer.push_back({name, viewID, playerID, group, data});
    NetLog("Added RPC '%s' to buffer.", name.c_str());
}

// Replays the buffer to one player, oldest call first, each stamped with the time of this sending
// and not of the original call. An entry that fails is logged and the next one still goes out.
void NetworkManager::SendBufferedRPCs(const NetworkPlayerRecord& player)
{
    for (const BufferedRPC& entry : m_RPCBuffer)
        if (!SendRPCToPlayer(entry.name, entry.data, player, NetKit::kHighPriority, NetKit::GetTimeMS()))
            KV_LOG_ERROR(player.relayed ? "Couldn't send buffered RPCs to proxied client"
                                        : "Couldn't send buffered RPCs to client");
}

// A player of -1 and an unassigned view each match anything. The mask has no such special value: 0
// matches no entry and 0xFFFFFFFF matches all groups.
void NetworkManager::RemoveRPCs(int32_t playerID, const NetworkViewID& viewID, uint32_t groupMask)
{
    // A client changes nothing locally and asks its server instead. The fields follow the
    // identifier byte in a fixed order, and a player of -1 travels as 0xFFFFFFFF.
    if (m_PeerType == kClient)
    {
        NetKit::BitStream message;
        const uint8_t identifier = kNetRemoveRPCs;
        message.WriteBytes(&identifier, 1);
        message.WriteUInt32(uint32_t(playerID));
        viewID.Write(message);
        message.WriteUInt32(groupMask);
        if (SendReliable(message, m_ServerAddress))
            NetLog("Sent remove RPCs player command to server");
        else
            NetError("Failed to send remove RPCs command to network");
        return;
    }
    const NetworkViewID unassigned;
    int32_t removed = 0;
    std::erase_if(m_RPCBuffer, [&](const BufferedRPC& entry) {
        // An entry goes only if group, view and player all match; one mismatch keeps it.
        if ((groupMask & GroupBit(entry.group)) == 0 || (viewID != unassigned && entry.viewID != viewID) ||
            (playerID != -1 && entry.sender != playerID))
            return false;
        NetLog("RPC %s with %s, player ID %d and group %d, removed from RPC buffer.", entry.name.c_str(),
               entry.viewID.ToString().c_str(), entry.sender, entry.group);
        ++removed;
        return true;
    });
    NetLog("%d RPC function were removed with RemoveRPC", removed);
}

bool NetworkManager::InvokeRPC(Kolvi::GameObject& gameObject, const std::string& name,
                               const NetKit::BitStream& parameters, const NetKit::SystemAddress& sender,
                               const NetworkViewID& viewID, uint64_t timestamp, const NetworkView& view)
{
    // The parameters come in const, but reading moves a stream's position, so they are read from a
    // copy in a local scratch.
    RPCScratch own;
    own.record = parameters;
    return InvokeRPC(gameObject, name, own.record, GetPlayerIDFromAddress(sender), viewID, timestamp, view, own);
}

// Offers the call to the object's components in turn until one runs it or refuses it. Returns true
// only if a method ran to its end.
bool NetworkManager::InvokeRPC(Kolvi::GameObject& gameObject, const std::string& name,
                               NetKit::BitStream& parameters, int32_t senderPlayer, const NetworkViewID& viewID,
                               uint64_t timestamp, const NetworkView& view, RPCScratch& scratch)
{
    // Not necessarily zero: a record from ReceiveRPC has its header already read, and each attempt
    // must return to this point.
    const size_t start = parameters.GetReadBits();
    NetworkScriptCalls* calls = GetNetworkScriptCalls();
    // Milliseconds become seconds: 5000 gives 5.0.
    const NetworkMessageInfoRecord info{double(timestamp) / 1000.0, senderPlayer, viewID};
    bool found = false;
    // kNext tries the following component, kRan ends the search with success, and kRefused ends it
    // with an error that has already been logged.
    enum class Step { kNext, kRan, kRefused };
    const auto tryComponent = [&](Kolvi::Component& component) {
        // Each script reads the parameters from their start.
        parameters.SetReadBits(start);
        const NetworkScriptCalls::CallOutcome outcome =
            calls->CallRPCMethod(component, name, parameters, info, scratch.arguments);
        switch (outcome.result)
        {
        case NetworkScriptCalls::kNotAScript:
        case NetworkScriptCalls::kNotFound:
            return Step::kNext;
        case NetworkScriptCalls::kScriptMissing:
            KV_LOG_ERROR_OBJECT(
                FormatString("RPC call failed because the script couldn't be loaded. The function was '%s'.", name.c_str())
                    .c_str(),
                view.GetInstanceID());
            return Step::kRefused;
        case NetworkScriptCalls::kWithoutRPCAttribute:
            KV_LOG_ERROR_OBJECT(FormatString("RPC call failed because the function '%s' in '%s' does not have the RPC "
                                             "attribute. You need to add the RPC attribute in front of the function "
                                             "declaration",
                                             name.c_str(), outcome.className)
                                    .c_str(),
                                view.GetInstanceID());
            return Step::kRefused;
        case NetworkScriptCalls::kFound:
            break;
        }
        // Set even if the parameters turn out not to fit, so the closing message about a function
        // that does not exist is not logged on top.
        found = true;
        if (!outcome.unpacked)
        {
            KV_LOG_ERROR(FormatString("Failed to invoke arriving RPC method because the parameters didn't match the "
                                      "function declaration. '%s' of '%s'.",
                                      name.c_str(), outcome.className)
                             .c_str());
            return Step::kNext;
        }
        // A method that was found but did not complete does not end the search; the next script
        // gets its turn.
        return outcome.ran ? Step::kRan : Step::kNext;
    };
    Step step = Step::kNext;
    if (calls && calls->OnlyScriptBehavioursTakeCalls())
        // The object's kept list of scripts, not a class check of every component.
        gameObject.ForEachScriptBehaviour([&](Kolvi::Component& component) {
            // The callback's return value says whether to go on, so the walk stops at the first
            // script that ran or refused the call.
            step = tryComponent(component);
            return step == Step::kNext;
        });
    else
        for (int32_t i = 0; calls && step == Step::kNext && i < gameObject.GetComponentCount(); ++i)
            step = tryComponent(gameObject.GetComponentAtIndex(i));
    if (step != Step::kNext)
        return step == Step::kRan;
    if (!found)
        KV_LOG_ERROR_OBJECT(FormatString("RPC call failed because the function '%s' does not exist in any script "
                                         "attached to'%s'",
                                         name.c_str(), gameObject.GetName())
                                .c_str(),
                            view.GetInstanceID());
    return false;
}
