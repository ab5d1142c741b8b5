#pragma once
// The kit's NAT punch-through client: asks a facilitator, which both peers are connected to, to
// bring this peer and a target together, and turns the facilitator's introduction into the
// punch-through result the application reads (74 from the other peer's address). Each peer's
// router is opened by the connection attempt that follows; on one machine, or where the routers
// allow it, that attempt goes straight through.
#include <cstdint>
#include <memory>

#include "Host/NetKit/Peer.h"

namespace NetKit {

enum NatPunchthroughMessageIdentifier : uint8_t
{
    // To the facilitator: 109, the target's guid (64 bits, network order). A target it does not
    // know is answered with 69 and that guid.
    kIDNATPunchthroughRequest = 109,
    // From the facilitator to both peers: 110, the other peer's guid (64 bits), address (32) and
    // port (16), all network order, and a byte that is 1 for the peer that asked.
    kIDNATPunchthroughIntroduction = 110,
};

constexpr size_t kNATPunchthroughRequestLength = 9;
constexpr size_t kNATPunchthroughIntroductionLength = 16;

// False when the peer cannot send to the facilitator (not started or not connected to it).
bool OpenNAT(Peer& peer, GlobalID target, const SystemAddress& facilitator);

// The result an introduction stands for: 74 and the started byte, from the other peer's address
// and guid. Null for a message of another length.
std::unique_ptr<Packet> PunchthroughResultFromIntroduction(const Packet& introduction);

} // namespace NetKit
