/*
 * Packs a target's guid into a request to the facilitator, and unpacks the facilitator's
 * introduction into the result packet that the application reads.
 */
#include "Host/NetKit/NatPunchthroughClient.h"

#include "Host/NetKit/BitStream.h"

namespace NetKit {

bool OpenNAT(Peer& peer, GlobalID target, const SystemAddress& facilitator)
{
    BitStream request;
    const uint8_t identifier = kIDNATPunchthroughRequest;
    request.WriteBytes(&identifier, 1);
    request.WriteUInt32(uint32_t(target.value >> 32));
    request.WriteUInt32(uint32_t(target.value));
    const std::vector<uint8_t>& bytes = request.GetData();
    return peer.Send(bytes.data(), bytes.size(), kHighPriority, kReliableOrdered, 0, facilitator, false);
}

std::unique_ptr<Packet> PunchthroughResultFromIntroduction(const Packet& introduction)
{
    if (introduction.GetLength() != kNATPunchthroughIntroductionLength)
        return nullptr;
    // The identifier byte is skipped unread, so the caller picks introductions out by it. The
    // exact length above covers the 15 bytes read here (4 + 4 + 4 + 2 + 1), which is why the reads
    // go untested.
    BitStream stream(introduction.GetData() + 1, introduction.GetLength() - 1);
    uint32_t high = 0, low = 0;
    uint8_t startedHere = 0;
    auto result = std::make_unique<Packet>();
    stream.ReadUInt32(high);
    stream.ReadUInt32(low);
    stream.ReadUInt32(result->systemAddress.address);
    stream.ReadUInt16(result->systemAddress.port);
    stream.ReadBytes(&startedHere, 1);
    result->guid.value = uint64_t(high) << 32 | low;
    result->bytes = {kIDNATPunchthroughSucceeded, uint8_t(startedHere != 0)};
    return result;
}

} // namespace NetKit
