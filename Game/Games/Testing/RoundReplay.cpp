#include "Game/Games/Testing/RoundReplay.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Data/UserData.h"
#include "Game/Hall/Protocol/RoomClient.h"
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

// Stands for the game at the real connection: every call goes on to the game, its game messages
// noted first.
class RecordedGameRelay final : public GameCore::IGameHandler
{
    KV_CLASS(RecordedGameRelay, GameCore::IGameHandler)
public:
    RecordedGameRelay(RecordingConnection* recorder, GameCore::IGameHandler* game) : recorder(recorder), game(game) {}

    // Cleared when the recording connection lets go of the relay.
    RecordingConnection* recorder;
    sr::Ref<GameCore::IGameHandler> game;

    // The game held for the whole call: a game that leaves while it handles one detaches the relay.
    sr::Ref<GameCore::IGameHandler> Game() const { return game; }

    void CloseGame() override { Game()->CloseGame(); }
    void OnGameStarted(int32_t table) override { Game()->OnGameStarted(table); }
    void OnGameEnded(int32_t table) override { Game()->OnGameEnded(table); }
    void OnReadyChanged(int32_t table, int32_t chair, bool ready) override { Game()->OnReadyChanged(table, chair, ready); }
    void OnUserSat(int32_t userId, int32_t table, int32_t chair, int32_t extra) override
    {
        if (recorder)
            recorder->NoteSat(userId);
        Game()->OnUserSat(userId, table, chair, extra);
    }
    void OnUserStood(int32_t userId, int32_t table, int32_t chair, int32_t extra) override
    {
        Game()->OnUserStood(userId, table, chair, extra);
    }
    void OnUserOffline(int32_t userId) override { Game()->OnUserOffline(userId); }
    void OnFrameMessage(const GamePlatform::NetMessage& message) override
    {
        if (recorder)
            recorder->Note(message);
        Game()->OnFrameMessage(message);
    }
    void OnGameStatus(uint8_t a, uint8_t b, uint8_t c, sr::String* text) override { Game()->OnGameStatus(a, b, c, text); }
    void OnPayload(std::span<const uint8_t> payload) override { Game()->OnPayload(payload); }
    void OnNetMessage(const GamePlatform::NetMessage& message) override
    {
        if (recorder)
            recorder->Note(message);
        Game()->OnNetMessage(message);
    }
    void OnTableMessage(const GamePlatform::NetMessage& message) override { Game()->OnTableMessage(message); }
    void OnRoomNotice() override { Game()->OnRoomNotice(); }
    bool HandlesSelfStandUp() override { return Game()->HandlesSelfStandUp(); }
};
KV_REFLECT(RecordedGameRelay, "Kolvi.Game.Tables", "RecordedGameRelay", GameCore::kGameAssembly)
{
    b.Trace(&RecordedGameRelay::game);
}

RecordingConnection::RecordingConnection(sr::Ref<GameHall::IGameConnection> connection) : m_Connection(std::move(connection)) {}

RecordingConnection::~RecordingConnection()
{
    StopRoomMessages();
    if (m_Relay)
        m_Relay->recorder = nullptr;
}

namespace
{
// The room's own messages a replay hands to the room client: its notices and its chat.
bool IsRoomMessage(int32_t main, int32_t sub)
{
    return main == GameHall::RoomClient::kNoticeMain ||
           (main == GameHall::RoomClient::kRoomMain && sub == GameHall::RoomClient::kRoomChatSub);
}

// A message's copy for a recording, or none (with a line) when its reader would refuse it.
std::optional<RoundRecording::Message> RecordedMessage(int64_t frame, const GamePlatform::NetMessage& message)
{
    const std::span<const uint8_t> payload = message.Payload();
    // A recording's reader takes no bigger payload; the round could not be played from it.
    if (payload.size() > kMaxRoundMessageBytes)
    {
        GameCore::Log("a message of " + std::to_string(payload.size()) + " bytes is too big to record; left out", kReplayTag);
        return std::nullopt;
    }
    return RoundRecording::Message{frame, message.MainId(), message.SubId(), {payload.begin(), payload.end()}};
}
} // namespace

void RecordingConnection::StartRoomMessages()
{
    StopRoomMessages();
    m_TappedClient = dynamic_cast<GamePlatform::NetClient*>(m_Connection.Get());
    if (!m_TappedClient)
        return;
    m_TappedClient->SetPumpTap([this](const GamePlatform::NetMessage& message) {
        if (!IsRoomMessage(message.MainId(), message.SubId()))
            return;
        if (std::optional<RoundRecording::Message> recorded = RecordedMessage(m_Frame, message))
            m_RoomMessages.push_back(std::move(*recorded));
    });
}

void RecordingConnection::StopRoomMessages()
{
    // The tap holds this connection: the client lets go of it here.
    if (m_TappedClient)
        m_TappedClient->SetPumpTap(nullptr);
    m_TappedClient = nullptr;
}

namespace
{
RoundRecording::User UserLine(int64_t frame, GameCore::IUserInfo& user)
{
    const sr::Ref<sr::String> name = user.get_NickName();
    std::string text = name ? name->ToUtf8() : std::string();
    // A longer name could not be read back; its start is what a table shows anyway.
    if (text.size() > kMaxRoundUserNameBytes)
        text.resize(kMaxRoundUserNameBytes);
    return {frame, false, user.get_UserId(), user.get_TableId(), user.get_ChairId(), user.get_Balance(), std::move(text)};
}
} // namespace

void RecordingConnection::StartUsers(int32_t table)
{
    StopUsers();
    m_Table = table;
    const sr::Ref<GameCore::UserArray> users = GameCore::UserList::get_Instance()->GetUsersOfTable(table);
    for (const sr::Ref<GameCore::IUserInfo>& user : *users)
    {
        m_Users.push_back(UserLine(0, *user));
        m_KnownUsers.push_back(user->get_UserId());
    }
    m_UsersListener = GameCore::UserChangeCallback::Bind<&RecordingConnection::OnUsersChanged>(this);
    GameCore::UserList::get_Instance()->AddChangeListener(m_UsersListener.Get());
}

void RecordingConnection::StopUsers()
{
    // The listener holds this connection: the list lets go of it here.
    if (m_UsersListener)
        GameCore::UserList::get_Instance()->RemoveChangeListener(m_UsersListener.Get());
    m_UsersListener = nullptr;
}

void RecordingConnection::OnUsersChanged(GameCore::UserChangeKind kind, sr::Ref<GameCore::IUserInfo> user)
{
    const auto known = [this](int32_t id) { return std::ranges::find(m_KnownUsers, id) != m_KnownUsers.end(); };
    if (kind == GameCore::UserChangeKind::Cleared)
    {
        for (const int32_t id : m_KnownUsers)
            m_Users.push_back(RoundRecording::User::Gone(m_Frame, id));
        m_KnownUsers.clear();
        return;
    }
    if (!user)
        return;
    const int32_t id = user->get_UserId();
    if (kind == GameCore::UserChangeKind::Removed)
    {
        if (known(id))
        {
            m_Users.push_back(RoundRecording::User::Gone(m_Frame, id));
            std::erase(m_KnownUsers, id);
        }
        return;
    }
    if (user->get_TableId() != m_Table && !known(id))
        return;
    m_Users.push_back(UserLine(m_Frame, *user));
    if (!known(id))
        m_KnownUsers.push_back(id);
}

void RecordingConnection::NoteSat(int32_t userId)
{
    // The room raises the seat's change before it tells the game: the user's line of this frame.
    const auto line = std::ranges::find_if(m_Users.rbegin(), m_Users.rend(),
                                           [&](const RoundRecording::User& user) { return user.userId == userId; });
    if (line != m_Users.rend() && line->frame == m_Frame && !line->gone)
        line->sat = true;
}

void ApplyRoundUser(const RoundRecording::User& user, GameCore::IGameHandler* game)
{
    GameCore::UserList* list = GameCore::UserList::get_Instance();
    const sr::Ref<GameCore::IUserInfo> before = list->GetUser(user.userId);
    const bool wasSeated = before && before->get_ChairId() != GameCore::kNoChair;
    if (user.gone)
    {
        list->RemoveById(user.userId);
        // The room told the game of a seated user's leaving as it dropped him.
        if (game && wasSeated)
            game->OnUserStood(user.userId, before->get_TableId(), before->get_ChairId(), 0);
        return;
    }
    const bool sitsDown = user.chair != GameCore::kNoChair &&
                          (user.sat || !wasSeated || before->get_TableId() != user.table || before->get_ChairId() != user.chair);
    const sr::Ref<GameCore::UserData> data = sr::New<GameCore::UserData>();
    data->set_UserId(user.userId);
    data->set_TableId(uint8_t(user.table));
    data->set_ChairId(uint8_t(user.chair));
    data->set_Balance(user.gold);
    if (!user.name.empty())
        data->set_NickName(sr::String::FromUtf8(user.name));
    list->AddOrUpdate(data);
    // A user who takes a chair while the game plays came with the room's sit notice.
    if (game && sitsDown)
        game->OnUserSat(user.userId, user.table, user.chair, 0);
}

void RecordingConnection::Note(const GamePlatform::NetMessage& message)
{
    if (std::optional<RoundRecording::Message> recorded = RecordedMessage(m_Frame, message))
        m_Messages.push_back(std::move(*recorded));
}

void RecordingConnection::AttachGame(GameCore::IGameHandler* game)
{
    if (m_Relay)
        m_Relay->recorder = nullptr;
    m_Relay = game ? sr::New<RecordedGameRelay>(this, game) : nullptr;
    m_Connection->AttachGame(m_Relay.Get());
}

void RecordingConnection::DetachGame()
{
    if (m_Relay)
        m_Relay->recorder = nullptr;
    m_Relay = nullptr;
    m_Connection->DetachGame();
}

GameCore::IGameHandler* RecordingConnection::GetGame() { return m_Relay ? m_Relay->game.Get() : nullptr; }

KV_REFLECT(RecordingConnection, "Kolvi.Game.Tables", "RecordingConnection", GameCore::kGameAssembly)
{
    b.Trace(&RecordingConnection::m_Connection);
    b.Trace(&RecordingConnection::m_Relay);
    b.Trace(&RecordingConnection::m_UsersListener);
}

ReplayingConnection::ReplayingConnection(sr::Ref<GameCore::IRoomInfo> room, std::vector<RoundRecording::Message> messages,
                                         std::vector<RoundRecording::User> users,
                                         std::vector<RoundRecording::Message> roomMessages)
    : m_Room(std::move(room)), m_Messages(std::move(messages)), m_Users(std::move(users)),
      m_RoomMessages(std::move(roomMessages))
{
}

void ReplayingConnection::HandOver(int64_t frame)
{
    // The users the table held at the start are the game's to read from the list; later changes
    // reach an attached game as the room's notices did.
    while (m_NextUser < m_Users.size() && m_Users[m_NextUser].frame <= frame)
    {
        const RoundRecording::User& user = m_Users[m_NextUser++];
        ApplyRoundUser(user, user.frame > 0 ? m_Game.Get() : nullptr);
    }
    // The room's messages go through the room client's own handlers, as the live ones did.
    while (m_NextRoomMessage < m_RoomMessages.size() && m_RoomMessages[m_NextRoomMessage].frame <= frame)
    {
        const RoundRecording::Message& recorded = m_RoomMessages[m_NextRoomMessage++];
        if (!IsRoomMessage(recorded.main, recorded.sub))
        {
            GameCore::Log("a recorded room message " + std::to_string(recorded.main) + "/" + std::to_string(recorded.sub) +
                              " is none of the room's notices or chat; skipped",
                          kReplayTag);
            continue;
        }
        const sr::Ref<GameHall::RoomClient> client = GameHall::RoomClient::get_Instance();
        if (!client)
            continue;
        client->Dispatch(GamePlatform::NetMessage(GamePlatform::MessageHeader{0, recorded.main, recorded.sub, 0, 0}, recorded.payload));
    }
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

KV_REFLECT(ReplayingConnection, "Kolvi.Game.Tables", "ReplayingConnection", GameCore::kGameAssembly)
{
    b.Trace(&ReplayingConnection::m_Room);
    b.Trace(&ReplayingConnection::m_Game);
}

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
