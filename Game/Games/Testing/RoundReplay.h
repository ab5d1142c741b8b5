#pragma once
// A round played again from its recording (RoundRecording.h), without servers: a room connection
// that hands the attached game each recorded message on its frame, and the drawn frames' checks
// compared with the recorded ones. Main thread.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Game/Core/Data/GameBase.h"
#include "Game/Core/Data/RoomList.h"
#include "Game/Games/Testing/RoundRecording.h"
#include "Game/Hall/Services/GameSession.h"

namespace GameTables
{
// The CRC-32 a recording checks a drawn frame by: of its pixels' bytes as read back.
uint32_t DrawnFrameCrc(std::span<const uint8_t> pixels);

// The room connection of a replay. What the game sends is counted and dropped: the recorded
// messages already hold the answers it got.
class ReplayingConnection final : public GameHall::IGameConnection
{
    KV_CLASS(ReplayingConnection, GameHall::IGameConnection)
public:
    // The room the game is told it sits in and the recorded messages, in frame order.
    ReplayingConnection(sr::Ref<GameCore::IRoomInfo> room, std::vector<RoundRecording::Message> messages);

    // Hands the attached game every message recorded up to `frame`, in order, as the room client
    // hands them over (sub ids 1 and 2 as frame messages). Without a game they wait for one.
    void HandOver(int64_t frame);
    // Messages not handed over yet.
    size_t Pending() const { return m_Messages.size() - m_Next; }
    size_t SentCount() const { return m_Sent; }

    bool IsConnected() override { return true; }
    sr::Ref<GameCore::IRoomInfo> GetRoomInfo() override { return m_Room; }
    void AttachGame(GameCore::IGameHandler* game) override { m_Game = game; }
    bool CanCloseAtOnce() override { return true; }
    void DetachGame() override { m_Game = nullptr; }
    GameCore::IGameHandler* GetGame() override { return m_Game.Get(); }
    void SendEmpty(int32_t) override { ++m_Sent; }
    void Send(int32_t, std::span<const uint8_t>) override { ++m_Sent; }
    void SendMain(int32_t, int32_t, std::span<const uint8_t>) override { ++m_Sent; }
    void Request0() override { ++m_Sent; }
    void Request1() override { ++m_Sent; }
    void Request2() override { ++m_Sent; }
    void Request3() override { ++m_Sent; }
    void RequestTable(int32_t) override { ++m_Sent; }
    void RequestWithMyId(int32_t, int32_t) override { ++m_Sent; }
    void Request4(int32_t) override { ++m_Sent; }
    void SendChat(sr::String*, int32_t, int32_t, bool) override { ++m_Sent; }
    void Request5(int32_t, int32_t) override { ++m_Sent; }
    void Request6() override { ++m_Sent; }
    bool HasRoomFlagA() override { return false; }
    bool HasRoomFlagB() override { return false; }
    void Close() override { m_Game = nullptr; }

private:
    sr::Ref<GameCore::IRoomInfo> m_Room;
    std::vector<RoundRecording::Message> m_Messages;
    size_t m_Next = 0;
    size_t m_Sent = 0;
    sr::Ref<GameCore::IGameHandler> m_Game;
};

// The checks of a replay: the drawn frames the recording checks, their CRCs kept, and the verdict.
class RoundReplayChecks
{
public:
    explicit RoundReplayChecks(std::vector<RoundRecording::Check> expected);

    // A drawn frame; kept only when the recording checks that frame.
    void Drawn(int64_t frame, std::span<const uint8_t> pixels);
    // Whether every recorded check's frame was drawn.
    bool Done() const { return m_Drawn.size() == m_Expected.size(); }
    // The last frame the recording checks (0 for none): a replay runs to it.
    int64_t LastFrame() const { return m_Expected.empty() ? 0 : m_Expected.back().frame; }
    // The first frame that differs or was never drawn; none when every check matched.
    std::optional<int64_t> FirstDifferent() const { return FirstDifferentFrame(m_Expected, m_Drawn); }
    // The run's one line: "round replay: <n> checks match" or
    // "round replay: frame <n> differs from the recording".
    std::string Verdict() const;

private:
    std::vector<RoundRecording::Check> m_Expected;
    std::vector<RoundRecording::Check> m_Drawn;
    size_t m_NextExpected = 0;
};
} // namespace GameTables
