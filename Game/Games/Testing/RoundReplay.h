#pragma once
// A round recorded and played again (RoundRecording.h). Recording: a room connection over the real
// one that notes each game message the game is handed with its frame, the room's users of the
// seat's table and their changes, the room's own messages (notices and chat) as its client
// received them, and the drawn frames' CRCs. Replaying, without servers: a room connection that
// puts each recorded user in the room's user list, hands the room's messages to the room client's
// handlers and the attached game each recorded message on its frame, and the drawn frames' checks
// compared with the recorded ones. Main thread.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Game/Core/Data/GameBase.h"
#include "Game/Core/Data/RoomList.h"
#include "Game/Core/Data/UserList.h"
#include "Game/Games/Testing/RoundRecording.h"
#include "Game/Hall/Services/GameSession.h"

namespace GamePlatform
{
class NetClient;
}

namespace GameTables
{
// The CRC-32 a recording checks a drawn frame by: of its pixels' bytes as read back.
uint32_t DrawnFrameCrc(std::span<const uint8_t> pixels);

class RecordedGameRelay;

// The room connection of a recording: every call goes to the real connection, and the game is
// attached to it through a relay that notes each game message the game is handed, on the frame
// last set.
class RecordingConnection final : public GameHall::IGameConnection
{
    KV_CLASS(RecordingConnection, GameHall::IGameConnection)
public:
    explicit RecordingConnection(sr::Ref<GameHall::IGameConnection> connection);
    ~RecordingConnection() override;

    void SetFrame(int64_t frame) { m_Frame = frame; }
    // A drawn frame's check, on the frame last set.
    void Drawn(std::span<const uint8_t> pixels) { m_Checks.push_back({m_Frame, DrawnFrameCrc(pixels)}); }
    const std::vector<RoundRecording::Message>& Messages() const { return m_Messages; }
    const std::vector<RoundRecording::Check>& Checks() const { return m_Checks; }
    const std::vector<RoundRecording::User>& Users() const { return m_Users; }
    const std::vector<RoundRecording::Message>& RoomMessages() const { return m_RoomMessages; }
    // Notes a game message the game was handed (the relay's call).
    void Note(const GamePlatform::NetMessage& message);
    // Notes, until `StopRoomMessages`, each room notice (181) and room chat line (150/4) the real
    // connection's client pumps, on the frame last set. A connection that is no client has none.
    void StartRoomMessages();
    void StopRoomMessages();
    // Notes the room's users of the table as frame 0's and, until `StopUsers`, each change of the
    // room's user list that concerns the table on the frame last set.
    void StartUsers(int32_t table);
    void StopUsers();
    void OnUsersChanged(GameCore::UserChangeKind kind, sr::Ref<GameCore::IUserInfo> user);
    // Marks the user's line of the frame last set as the room's sit notice's (the relay's call:
    // the game is told of the seat).
    void NoteSat(int32_t userId);

    bool IsConnected() override { return m_Connection->IsConnected(); }
    const sr::Ref<GameCore::IRoomInfo>& GetRoomInfo() override { return m_Connection->GetRoomInfo(); }
    void AttachGame(GameCore::IGameHandler* game) override;
    bool CanCloseAtOnce() override { return m_Connection->CanCloseAtOnce(); }
    void DetachGame() override;
    GameCore::IGameHandler* GetGame() override;
    void SendEmpty(int32_t subId) override { m_Connection->SendEmpty(subId); }
    void Send(int32_t subId, std::span<const uint8_t> record) override { m_Connection->Send(subId, record); }
    void SendMain(int32_t mainId, int32_t subId, std::span<const uint8_t> record) override
    {
        m_Connection->SendMain(mainId, subId, record);
    }
    void Request0() override { m_Connection->Request0(); }
    void Request1() override { m_Connection->Request1(); }
    void Request2() override { m_Connection->Request2(); }
    void Request3() override { m_Connection->Request3(); }
    void RequestTable(int32_t table) override { m_Connection->RequestTable(table); }
    void RequestWithMyId(int32_t table, int32_t userId) override { m_Connection->RequestWithMyId(table, userId); }
    void Request4(int32_t value) override { m_Connection->Request4(value); }
    void SendChat(sr::String* text, int32_t a, int32_t b, bool flag) override { m_Connection->SendChat(text, a, b, flag); }
    void Request5(int32_t a, int32_t b) override { m_Connection->Request5(a, b); }
    void Request6() override { m_Connection->Request6(); }
    void SetSeatFlag(bool flag) override { m_Connection->SetSeatFlag(flag); }
    bool HasRoomFlagA() override { return m_Connection->HasRoomFlagA(); }
    bool HasRoomFlagB() override { return m_Connection->HasRoomFlagB(); }
    void Close() override { m_Connection->Close(); }

private:
    template<class>
    friend class sr::ClassBuilder;
    sr::Ref<GameHall::IGameConnection> m_Connection;
    sr::Ref<RecordedGameRelay> m_Relay;
    int64_t m_Frame = 0;
    std::vector<RoundRecording::Message> m_Messages;
    std::vector<RoundRecording::Check> m_Checks;
    std::vector<RoundRecording::User> m_Users;
    std::vector<RoundRecording::Message> m_RoomMessages;
    // The real connection's client while its room messages are noted.
    GamePlatform::NetClient* m_TappedClient = nullptr;
    int32_t m_Table = -1;
    // The users noted so far: their later changes are noted wherever they sit.
    std::vector<int32_t> m_KnownUsers;
    sr::Ref<GameCore::UserChangeCallback> m_UsersListener;
};

// The room's user list after a recorded user line: the user added or replaced, or removed. A
// game given is told, as the room tells it, of a user who takes a chair (new, at another chair,
// or at his own again with the room's sit notice) and of a seated user's leaving.
void ApplyRoundUser(const RoundRecording::User& user, GameCore::IGameHandler* game = nullptr);

// The room connection of a replay. What the game sends is counted and dropped: the recorded
// messages already hold the answers it got.
class ReplayingConnection final : public GameHall::IGameConnection
{
    KV_CLASS(ReplayingConnection, GameHall::IGameConnection)
public:
    // The room the game is told it sits in, the recorded users, game messages and room messages,
    // in frame order.
    ReplayingConnection(sr::Ref<GameCore::IRoomInfo> room, std::vector<RoundRecording::Message> messages,
                        std::vector<RoundRecording::User> users = {},
                        std::vector<RoundRecording::Message> roomMessages = {});

    // Puts every user recorded up to `frame` in the room's user list, hands every room message
    // recorded up to it to the room client's handlers (which post their events as they did live),
    // then hands the attached game every game message recorded up to it, in order, as the room
    // client hands them over (sub ids 1 and 2 as frame messages). Without a game the game's
    // messages wait for one; the users and the room's messages do not.
    void HandOver(int64_t frame);
    // Game messages not handed over yet.
    size_t Pending() const { return m_Messages.size() - m_Next; }
    // Room messages not handed over yet.
    size_t PendingRoomMessages() const { return m_RoomMessages.size() - m_NextRoomMessage; }
    size_t SentCount() const { return m_Sent; }

    bool IsConnected() override { return true; }
    const sr::Ref<GameCore::IRoomInfo>& GetRoomInfo() override { return m_Room; }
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
    void SetSeatFlag(bool) override { ++m_Sent; }
    bool HasRoomFlagA() override { return false; }
    bool HasRoomFlagB() override { return false; }
    void Close() override { m_Game = nullptr; }

private:
    template<class>
    friend class sr::ClassBuilder;
    sr::Ref<GameCore::IRoomInfo> m_Room;
    std::vector<RoundRecording::Message> m_Messages;
    size_t m_Next = 0;
    std::vector<RoundRecording::User> m_Users;
    size_t m_NextUser = 0;
    std::vector<RoundRecording::Message> m_RoomMessages;
    size_t m_NextRoomMessage = 0;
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
