#pragma once
// Test support: the demo's rounds paced by the test's own clock (test_peer.py's "pace"). A test
// that steps fixed 1/60 s frames sends the peer its clock every frame on the room connection, so
// a round's timed messages come on the same frames however fast or slow the machine runs.
#include <cstdint>
#include <string>

#include "Game/Platform/Network/NetClient.h"

namespace GamePlatform
{
// Ids no server or client message uses.
constexpr int32_t kDemoPaceMainId = 250;
constexpr int32_t kDemoPaceSubId = 1;

struct DemoPaceRecord
{
    int64_t clockMicroseconds = 0;
};
static_assert(sizeof(DemoPaceRecord) == 8);

// The demo script with its rounds on the client's clock; the entry server on a free port.
inline std::string PacedDemoScript()
{
    return "{\"demo\":{\"entry_port\":0,\"pace\":{\"main\":" + std::to_string(kDemoPaceMainId) +
           ",\"sub\":" + std::to_string(kDemoPaceSubId) + "}}}";
}

// The same with one game's round file replaced by another (an absolute path, holding no
// character that JSON escapes).
inline std::string PacedDemoScriptWithRound(int32_t gameId, const std::string& roundFile)
{
    return "{\"demo\":{\"entry_port\":0,\"pace\":{\"main\":" + std::to_string(kDemoPaceMainId) +
           ",\"sub\":" + std::to_string(kDemoPaceSubId) + "},\"rounds\":{\"" + std::to_string(gameId) + "\":\"" + roundFile +
           "\"}}}";
}

// The clock after `frames` frames of `framesPerSecond`, sent on the room connection.
inline void SendDemoPace(NetClient& room, int64_t frames, int64_t framesPerSecond = 60)
{
    room.SendStruct(kDemoPaceMainId, kDemoPaceSubId, DemoPaceRecord{frames * 1000000 / framesPerSecond});
}
} // namespace GamePlatform
