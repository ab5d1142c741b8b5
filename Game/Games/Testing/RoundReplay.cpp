#include "Game/Games/Testing/RoundReplay.h"

#include <utility>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Platform/Network/NetMessage.h"
#include "Runtime/Core/Hashing/CRC32.h"

namespace GameTables
{
namespace
{
// The game messages the room client hands over as frame messages.
constexpr int32_t kStatusSub1 = 1;
constexpr int32_t kStatusSub2 = 2;
constexpr const char* kReplayTag = "RoundReplay";
} // namespace

uint32_t DrawnFrameCrc(std::span<const uint8_t> pixels) { return ComputeCRC32(pixels.data(), pixels.size()); }

ReplayingConnection::ReplayingConnection(sr::Ref<GameCore::IRoomInfo> room, std::vector<RoundRecording::Message> messages)
    : m_Room(std::move(room)), m_Messages(std::move(messages))
{
}

void ReplayingConnection::HandOver(int64_t frame)
{
    while (m_Game && m_Next < m_Messages.size() && m_Messages[m_Next].frame <= frame)
    {
        const RoundRecording::Message& recorded = m_Messages[m_Next++];
        // The room client hands a game only the game's main id; anything else in a recording
        // was never the game's to see.
        if (recorded.main != kGameMainId)
        {
            GameCore::Log("a recorded message of main id " + std::to_string(recorded.main) + " is not a game message; skipped",
                          kReplayTag);
            continue;
        }
        const GamePlatform::NetMessage message(GamePlatform::MessageHeader{0, recorded.main, recorded.sub, 0, 0}, recorded.payload);
        // The game may close the connection while it handles a message.
        const sr::Ref<GameCore::IGameHandler> game = m_Game;
        if (recorded.sub == kStatusSub1 || recorded.sub == kStatusSub2)
            game->OnFrameMessage(message);
        else
            game->OnNetMessage(message);
    }
}

KV_REFLECT(ReplayingConnection, "Kolvi.Game.Tables", "ReplayingConnection", GameCore::kGameAssembly) {}

RoundReplayChecks::RoundReplayChecks(std::vector<RoundRecording::Check> expected) : m_Expected(std::move(expected)) {}

void RoundReplayChecks::Drawn(int64_t frame, std::span<const uint8_t> pixels)
{
    while (m_NextExpected < m_Expected.size() && m_Expected[m_NextExpected].frame < frame)
        ++m_NextExpected;
    if (m_NextExpected == m_Expected.size() || m_Expected[m_NextExpected].frame != frame)
        return;
    m_Drawn.push_back({frame, DrawnFrameCrc(pixels)});
    ++m_NextExpected;
}

std::string RoundReplayChecks::Verdict() const
{
    if (const std::optional<int64_t> frame = FirstDifferent())
        return "round replay: frame " + std::to_string(*frame) + " differs from the recording";
    return "round replay: " + std::to_string(m_Expected.size()) + " checks match";
}
} // namespace GameTables
