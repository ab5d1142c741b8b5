/*
 * Keeps the client's picture of one game table: who sits where, who is ready, the player's own
 * chair, the last status and scene, and the private room's rounds. Enter attaches to the session's
 * connection, sizes the per-chair vectors, fills them from the user list and requests the table;
 * Exit undoes this. In between, the connection's notices arrive in the On... methods, which update
 * the state and call a hook; where an event is posted too, it comes after the hook. The per-chair
 * vectors share one size and are indexed by server chair, while TablePlayers follows the user list
 * through its own subscription.
 */
#include "Game/Core/Data/GameBase.h"

#include <algorithm>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Events/CoreEvents.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Hall/Services/HallRules.h"
#include "Game/Hall/Services/HallServices.h"
#include "Game/Platform/Bridge/NativeBridge.h"

namespace GameCore
{
namespace
{
constexpr const char* kGameLogTag = "GameBase";
} // namespace

KV_REFLECT(IGameHandler, kCoreNamespace, "IGameHandler", kGameAssembly) {}

KV_REFLECT(TablePlayers, kCoreNamespace, "TablePlayers", kGameAssembly)
{
    KV_F(m_TableId).Private();
    KV_F(m_Users).Private();
    KV_F(m_Subscription).Private();
    KV_M(OnUserListChanged);
}

// Listening starts in the constructor, before SetTable has named a table. The callback is kept in
// m_Subscription because Dispose has to hand the same object back to end the listening.
TablePlayers::TablePlayers()
    : m_Users(sr::New<UserArray>()), m_Subscription(UserChangeCallback::Bind<&TablePlayers::OnUserListChanged>(this))
{
    UserList::get_Instance()->AddChangeListener(m_Subscription.Get());
}

int32_t TablePlayers::SetTable(int32_t table)
{
    // The id is stored as well as used for the query, because later notices are matched against
    // it. What was held before is replaced, not merged.
    m_TableId = table;
    m_Users->Clear();
    const sr::Ref<UserArray> users = UserList::get_Instance()->GetUsersOfTable(table);
    for (const sr::Ref<IUserInfo>& user : *users)
        m_Users->Add(user);
    return m_Users->Count();
}

void TablePlayers::Dispose()
{
    // The list is told before the reference is dropped, as the callback object identifies the
    // listener. A second call finds no subscription and only clears the users.
    if (m_Subscription)
        UserList::get_Instance()->RemoveChangeListener(m_Subscription.Get());
    m_Subscription = nullptr;
    if (m_Users)
        m_Users->Clear();
}

sr::Ref<IUserInfo> TablePlayers::FindByChair(int32_t chair)
{
    for (const sr::Ref<IUserInfo>& user : *m_Users)
        if (user->get_ChairId() == chair)
            return user;
    return nullptr;
}

sr::Ref<IUserInfo> TablePlayers::FindByUserId(int32_t userId)
{
    const int32_t index = IndexOfUser(*m_Users, userId);
    return index < 0 ? nullptr : (*m_Users)[index];
}

sr::Ref<IUserInfo> TablePlayers::GetAt(int32_t index)
{
    return index < 0 || index >= m_Users->Count() ? nullptr : (*m_Users)[index];
}

// Keeps m_Users in step with the user list, matching by user id, so one user is not entered twice.
// A notice without a user changes nothing.
void TablePlayers::OnUserListChanged(UserChangeKind kind, sr::Ref<IUserInfo> user)
{
    if (!user)
        return;
    const int32_t index = IndexOfUser(*m_Users, user->get_UserId());
    switch (kind)
    {
    // A known user is replaced by the new object even if it names another table. An unknown one is
    // taken in only when the update places him at this table.
    case UserChangeKind::Updated:
        if (index >= 0)
            (*m_Users)[index] = user;
        else if (user->get_TableId() == m_TableId)
            m_Users->Add(user);
        break;
    case UserChangeKind::Removed:
        // A playing user stays at the table after he leaves the room.
        if (index >= 0 && user->get_Status() != 21)
            m_Users->RemoveAt(index);
        break;
    case UserChangeKind::Added:
        if (index < 0 && user->get_TableId() == m_TableId)
            m_Users->Add(user);
        break;
    // The table's users stay as they are when the whole list is cleared; the next SetTable or
    // Clear replaces them.
    case UserChangeKind::Cleared:
        break;
    }
}

KV_REFLECT(GameBase, kCoreNamespace, "GameBase", kGameAssembly)
{
    KV_F(m_Connection).Private();
    KV_F(m_Players).Private();
    KV_F(m_RoomCode).Private();
    // m_ChairNames is a vector of script references, not a single one, so it is handed to Trace
    // and not to KV_F.
    b.Trace(&GameBase::m_ChairNames);
}

void GameBase::Post(sr::Ref<GameEvent> event)
{
    EventDispatcher::PostEvent(std::move(event));
}

int32_t GameBase::MyUserId()
{
    const sr::Ref<IUserInfo> me = CurrentUser::get_Instance()->get_UserData();
    // Without a current user this is -1, the value GetChairUserId also gives for a chair without a
    // player.
    return me ? me->get_UserId() : -1;
}

// The steps depend on each other. Attach provides the connection the room info is read from, the
// chair count has to be known before InitTable sizes the vectors, and SyncMyTable needs the
// TablePlayers that InitTable makes. The table is requested last, when the state its answers will
// change exists. A current user and a room info are required by then.
void GameBase::Enter()
{
    Log("Entering the game", kGameLogTag);
    if (!Attach())
        return;
    const sr::Ref<IUserInfo> me = CurrentUser::get_Instance()->get_UserData();
    m_TableId = me->get_TableId();
    m_ChairCount = m_Connection->GetRoomInfo()->get_ChairCount();
    InitTable();
    SyncMyTable();
    OnMyInfo(me.Get());
    m_Connection->RequestTable(m_TableId);
}

bool GameBase::Attach()
{
    const sr::Ref<GameHall::IGameConnection> connection = GameHall::GameSession::get_Instance()->get_Connection();
    if (!connection)
    {
        LogWithStack("No room connection to attach the game to", kGameLogTag);
        return false;
    }
    connection->AttachGame(this);
    // Set only once a connection was found and given this game, so a failed Attach leaves the
    // member as it was.
    m_Connection = connection;
    return true;
}

void GameBase::ClearFlags()
{
    // Only the values are reset; the vectors keep their size, so chair indices stay valid.
    std::fill(m_Occupied.begin(), m_Occupied.end(), false);
    std::fill(m_Ready.begin(), m_Ready.end(), false);
}

void GameBase::InitTable()
{
    m_StatusByte0 = 0;
    m_MyChair = kNoChair;
    m_StatusByte2 = 0;
    m_ChairOffset = 0;
    m_TableStatus = 0;
    m_HasStatus = false;
    m_HasScene = false;
    m_SceneStatus = 0;
    m_ScenePayload.clear();
    // The old list must end its subscription before it is replaced, or it would go on receiving
    // user changes beside the new one.
    if (m_Players)
        m_Players->Dispose();
    m_Players = sr::New<TablePlayers>();
    // A negative count would turn into a huge size_t, so it is raised to 0 and gives empty
    // vectors.
    const size_t chairs = size_t(std::max(m_ChairCount, 0));
    m_Ready.assign(chairs, false);
    m_Occupied.assign(chairs, false);
    m_ChairNames.assign(chairs, nullptr);
    m_ChairUserIds.assign(chairs, 0);
    ClearFlags();
}

void GameBase::SyncMyTable()
{
    const sr::Ref<IUserInfo> me = CurrentUser::get_Instance()->get_UserData();
    SetMyTable(me->get_TableId(), me->get_ChairId());
}

void GameBase::SetMyTable(int32_t table, int32_t chair)
{
    m_TableId = table;
    m_MyChair = chair;
    // The offset is the negated chair: chair 2 gives -2. RefreshSeats writes the same form when it
    // finds the player in the list.
    m_ChairOffset = -chair;
    // The player may have no chair yet (255): nothing is marked then.
    if (IsTableChair(chair))
        m_Occupied[size_t(chair)] = true;
    // The users have to be loaded before RefreshSeats walks them. It may then replace the chair
    // given here by the one the list shows for the player.
    m_Players->SetTable(table);
    RefreshSeats();
}

// Copies what the table's users say into the per-chair vectors. It only adds: a chair without a
// user is passed over and keeps its entries, so a caller that wants flags dropped runs ClearFlags
// first.
void GameBase::RefreshSeats()
{
    const int32_t myId = MyUserId();
    for (int32_t i = 0; i < m_ChairCount; ++i)
    {
        const sr::Ref<IUserInfo> user = m_Players->FindByChair(i);
        if (!user)
            continue;
        if (user->get_UserId() == myId)
        {
            m_MyChair = i;
            m_ChairOffset = -i;
        }
        m_Occupied[size_t(i)] = true;
        const int32_t status = user->get_Status();
        // Both statuses count as ready; MarkReadyAsPlaying turns 3 into 21, so the flag survives
        // that change.
        if (status == 3 || status == 21)
            m_Ready[size_t(i)] = true;
        m_ChairNames[size_t(i)] = user->get_NickName();
        m_ChairUserIds[size_t(i)] = user->get_UserId();
    }
}

// With false only the flag is stored. With true the flags and users are emptied, but the
// subscription stays, so later user changes can fill the list again.
void GameBase::ResetTable(bool flag)
{
    m_ResetFlag = flag;
    if (!flag)
        return;
    m_StatusByte0 = 0;
    m_StatusByte2 = 0;
    m_ChairOffset = 0;
    ClearFlags();
    if (m_Players)
        m_Players->Clear();
    OnTableReset();
    Log("Table reset", kGameLogTag);
}

void GameBase::Exit()
{
    m_Connection = nullptr;
    if (const sr::Ref<GameHall::IGameConnection> connection = GameHall::GameSession::get_Instance()->get_Connection())
        connection->DetachGame();
    if (m_Players)
        m_Players->Dispose();
    m_Players = nullptr;
    // With a count of 0 the chair conversions return their input and WalkToReadyChair gives -1
    // without a step. A later Enter sizes everything afresh.
    m_ChairCount = 0;
    m_Occupied.clear();
    m_Ready.clear();
    m_ChairNames.clear();
    m_ChairUserIds.clear();
    Log("Left the game", kGameLogTag);
}

sr::Ref<IUserInfo> GameBase::GetMyPlayer()
{
    if (sr::Ref<IUserInfo> player = GetPlayer(m_MyChair))
        return player;
    // Before the player has a seat, or when the list does not hold him, his own user data stands
    // in.
    return CurrentUser::get_Instance()->get_UserData();
}

int32_t GameBase::GetChairUserId(int32_t chair)
{
    const sr::Ref<IUserInfo> player = GetPlayer(chair);
    return player ? player->get_UserId() : -1;
}

// Answers kNoChair for an unknown user, where FindChairByName answers -1, so the two results need
// different tests. Chairs not yet filled hold the id 0, so the id asked for should be a real one.
int32_t GameBase::FindChairByUserId(int32_t userId)
{
    const auto found = std::find(m_ChairUserIds.begin(), m_ChairUserIds.end(), userId);
    return found == m_ChairUserIds.end() ? kNoChair : static_cast<int32_t>(found - m_ChairUserIds.begin());
}

sr::Ref<sr::String> GameBase::GetNameByUserId(int32_t userId)
{
    const int32_t chair = FindChairByUserId(userId);
    if (IsTableChair(chair) && m_ChairNames[size_t(chair)])
        return m_ChairNames[size_t(chair)];
    // An unknown user or a chair without a name gives the empty string, not null.
    return sr::String::Empty();
}

int32_t GameBase::FindChairByName(sr::String* name)
{
    // Chairs without a name are skipped, and a null name matches none. Of two equal names the
    // lower chair wins.
    for (size_t i = 0; i < m_ChairNames.size(); ++i)
        if (m_ChairNames[i] && name && m_ChairNames[i]->View() == name->View())
            return int32_t(i);
    return -1;
}

int32_t GameBase::GetChairFaceId(int32_t chair)
{
    const sr::Ref<IUserInfo> player = GetPlayer(chair);
    return player ? player->get_FaceId() : -1;
}

int32_t GameBase::GetFaceIdByUserId(int32_t userId)
{
    const sr::Ref<IUserInfo> player = GetPlayerByUserId(userId);
    return player ? player->get_FaceId() : -1;
}

bool GameBase::GetChairPortraitFlag(int32_t chair)
{
    const sr::Ref<IUserInfo> player = GetPlayer(chair);
    // A chair without a player answers true, unlike the number getters, which have -1 to say so.
    return player ? player->get_PortraitFlag() : true;
}

bool GameBase::AllSet(const std::vector<bool>& flags)
{
    // An empty vector counts as all set, so a table without chairs passes.
    return std::all_of(flags.begin(), flags.end(), [](bool flag) { return flag; });
}

// Looks for the next chair that is flagged ready and also has a player, moving by `step`, which
// may be negative. At most m_ChairCount chairs are tried, so with a step of 1 or -1 the starting
// chair comes last.
int32_t GameBase::WalkToReadyChair(int32_t chair, int32_t step)
{
    for (int32_t i = 0; i < m_ChairCount; ++i)
    {
        // The remainder of a negative number is negative in C++, hence the second round. With 4
        // chairs, from 0 by -1: -1 % 4 = -1, -1 + 4 = 3, 3 % 4 = 3.
        chair = ((chair + step) % m_ChairCount + m_ChairCount) % m_ChairCount;
        if (IsChairReady(chair) && GetPlayer(chair))
            return chair;
    }
    return -1;
}

int32_t GameBase::RotateChair(int32_t chair) const
{
    // Half a turn round the table: of 4 chairs, 1 becomes 3 and 3 becomes 5 % 4 = 1. With 3 chairs
    // the half is rounded down to 1. The test for 0 avoids a division by zero.
    return m_ChairCount == 0 ? chair : (chair + m_ChairCount / 2) % m_ChairCount;
}

int32_t GameBase::ServerToViewChair(int32_t chair) const
{
    // The player's own chair becomes view chair 0. With 3 chairs and the player at 2, server chair
    // 0 gives (0 - 2 + 3) % 3 = 1. Adding the count keeps the difference from going negative.
    return m_ChairCount == 0 ? chair : (chair - m_MyChair + m_ChairCount) % m_ChairCount;
}

int32_t GameBase::ViewToServerChair(int32_t viewChair) const
{
    // The inverse of ServerToViewChair: in the same example view chair 1 gives (1 + 2 + 3) % 3 =
    // 0.
    return m_ChairCount == 0 ? viewChair : (viewChair + m_MyChair + m_ChairCount) % m_ChairCount;
}

uint32_t GameBase::GetRoomOptionWord()
{
    const sr::Ref<IRoomInfo>& room = GetRoomInfo();
    return room ? uint32_t(room->get_RuleFlags()) : 0u;
}

bool GameBase::IsTableClearedAtEnd()
{
    const sr::Ref<IRoomInfo>& room = GetRoomInfo();
    // Despite its name, UserStatusTest is given the room's rule flags here, not a user's status.
    // Without a room the answer is no.
    return room && GameHall::UserStatusTest(room->get_RuleFlags());
}

sr::Ref<sr::String> GameBase::GetGameName()
{
    const sr::Ref<IRoomInfo>& room = GetRoomInfo();
    const sr::Ref<IGameInfo> game = room ? GameCatalog::get_Instance()->FindGame(room->get_GameId()) : nullptr;
    return game ? game->get_Name() : sr::String::Empty();
}

void GameBase::SetPrivateTable(int32_t ownerUserId, sr::Ref<sr::String> roomCode, int32_t totalRounds)
{
    m_OwnerUserId = ownerUserId;
    // A null code is stored as the empty string, since ShareInvite reads its characters without a
    // null test.
    m_RoomCode = roomCode ? std::move(roomCode) : sr::String::Empty();
    m_TotalRounds = totalRounds;
}

void GameBase::ShareInvite()
{
    const sr::Ref<IRoomInfo> room = GetRoomInfo();
    const sr::Ref<GameHall::HallWebService> web = GameHall::HallWebService::get_Instance();
    if (!room || !web)
    {
        LogWithStack(room ? "No hall web service to invite through" : "No room to invite to", kGameLogTag);
        return;
    }
    const std::u16string code(m_RoomCode->View());
    const std::u16string name(GetGameName()->View());
    const std::u16string text = std::u16string(kInviteFormatStart) + name + kInviteFormatMiddle + code +
                                kInviteFormatEnd;
    // The link is the service's share address, or nothing when that is null, followed by the game
    // id and the room code, each behind its own parameter text.
    const std::u16string address = std::u16string(web->ShareAddress ? web->ShareAddress->View() : u"") +
                                   kInviteGameParameter + sr::Utf8ToUtf16(std::to_string(room->get_GameId())) +
                                   kInviteRoomParameter + code;
    // Static, so the vector is still there after this method returns; the menu is handed a pointer
    // to it. The callback captures nothing and so does not depend on this object either.
    static const std::vector<int32_t> chatPlatforms{1, 3};
    GamePlatform::SocialShare::ShowShareMenu(&chatPlatforms, text, u"", name, address,
                                             [](int32_t platform, int32_t result, const std::u16string& message) {
                                                 Log("Invitation shared to " + std::to_string(platform) + ": " +
                                                         std::to_string(result) + " " + sr::Utf16ToUtf8(message),
                                                     kGameLogTag);
                                             });
}

void GameBase::SetPlayedRounds(int32_t count)
{
    Log("Rounds played: " + std::to_string(count), kGameLogTag);
    // Stored before the event is posted, so a listener that asks GetRemainingRounds gets the new
    // figure.
    m_PlayedRounds = count;
    sr::Ref<PlayedRoundsEvent> event = sr::New<PlayedRoundsEvent>();
    event->Count = count;
    Post(event);
}

void GameBase::ClearPrivateStarted()
{
    m_PrivateStarted = false;
    m_PrivateFlag2 = true;
}

int32_t GameBase::GetRemainingRounds() const
{
    // The round numbered m_PlayedRounds still counts as remaining, hence the + 1. Of 8 rounds, 0
    // played gives 8, 1 gives 8 and 3 gives 8 - 3 + 1 = 6.
    return m_PlayedRounds > 0 ? m_TotalRounds - m_PlayedRounds + 1 : m_TotalRounds;
}

bool GameBase::IsOwner()
{
    return MyUserId() == m_OwnerUserId;
}

void GameBase::SendEmpty(int32_t subId)
{
    Forward([subId](GameHall::IGameConnection& connection) { connection.SendEmpty(subId); });
}

void GameBase::SendBytes(int32_t subId, std::span<const uint8_t> record)
{
    // The lambda captures the span, not the bytes, so the caller's buffer has to last until the
    // connection has taken it.
    Forward([subId, record](GameHall::IGameConnection& connection) { connection.Send(subId, record); });
}

void GameBase::SendMainBytes(int32_t mainId, int32_t subId, std::span<const uint8_t> record)
{
    Forward([mainId, subId, record](GameHall::IGameConnection& connection) { connection.SendMain(mainId, subId, record); });
}

void GameBase::SendChat(sr::String* text, int32_t a, int32_t b)
{
    // The connection receives the two numbers in the other order, `b` before `a`.
    Forward([text, a, b](GameHall::IGameConnection& connection) { connection.SendChat(text, b, a, true); });
}

void GameBase::Request0()
{
    Log("Request 0", kGameLogTag);
    Forward([](GameHall::IGameConnection& connection) { connection.Request0(); });
}

void GameBase::OnTableReady()
{
    ++m_TableReadyCount;
    Log("table ready " + std::to_string(m_TableId) + " chair " + std::to_string(m_MyChair), kGameLogTag);
}

void GameBase::SendTableRequest()
{
    const int32_t table = m_TableId, userId = MyUserId();
    Forward([table, userId](GameHall::IGameConnection& connection) { connection.RequestWithMyId(table, userId); });
}

void GameBase::OnGameStarted(int32_t table)
{
    if (table != m_TableId)
        return;
    // The hook runs before the seats are refreshed and before m_PrivateStarted is set, so it sees
    // the state from before the start.
    OnGameStartedHook(table);
    RefreshSeats();
    if (IsPrivateRoom())
        m_PrivateStarted = true;
    Post(sr::New<GameStartedEvent>());
}

// Ends a round in a fixed order: the users' statuses are rewritten, the flags dropped, the users
// of the table read again, and only then the hook is called. A room that clears its table does so
// after the hook, which can therefore still read the players.
void GameBase::OnGameEnded(int32_t table)
{
    if (table != m_TableId)
        return;
    m_Players->ForEach([](IUserInfo* user) {
        const int32_t status = user->get_Status();
        // These users keep their chair and go back to status 2. Any other one loses chair and
        // table, so he no longer carries this table's id when SetTable asks for its users.
        if (status == 2 || status == 3 || status == 21)
        {
            user->set_Status(2);
            return;
        }
        user->set_ChairId(kNoChair);
        user->set_TableId(kNoChair);
        user->set_Status(1);
    });
    ClearFlags();
    m_Players->SetTable(m_TableId);
    OnGameEndedHook(table);
    if (IsTableClearedAtEnd())
    {
        Log("The room clears the table at game end", kGameLogTag);
        m_Players->Clear();
    }
    Post(sr::New<GameEndedEvent>());
}

// Guards the per-chair vectors, which the notice handlers index with the chair they were sent. One
// flag is shared by the different notices, so the first bad chair of any kind uses up the log
// line.
bool GameBase::AcceptsNoticeChair(int32_t chair, const char* notice)
{
    if (IsTableChair(chair))
        return true;
    if (!m_LoggedChairOutsideTable)
        Log(std::string(notice) + " for chair " + std::to_string(chair) + " outside the table's " +
                std::to_string(m_Occupied.size()) + " chairs ignored (later ones are not logged)",
            kGameLogTag);
    m_LoggedChairOutsideTable = true;
    return false;
}

void GameBase::OnReadyChanged(int32_t table, int32_t chair, bool ready)
{
    // The table is compared first, so a notice for another table neither is checked for its chair
    // nor uses up the log line.
    if (table != m_TableId || !AcceptsNoticeChair(chair, "Ready notice"))
        return;
    m_Ready[size_t(chair)] = ready;
    OnReadyChangedHook(table, chair, ready);
}

void GameBase::OnUserSat(int32_t userId, int32_t table, int32_t chair, int32_t extra)
{
    if (!AcceptsNoticeChair(chair, "Sit notice"))
        return;
    // The player's own sitting down may move him to another table. SetMyTable has to change
    // m_TableId before the comparison below, or his own notice would be dropped as one of a
    // foreign table.
    if (userId == MyUserId())
        SetMyTable(table, chair);
    if (table != m_TableId)
        return;
    m_Occupied[size_t(chair)] = true;
    m_ChairUserIds[size_t(chair)] = userId;
    if (const sr::Ref<IUserInfo> user = m_Players->FindByUserId(userId))
        m_ChairNames[size_t(chair)] = user->get_NickName();
    OnUserSatHook(userId, table, chair, extra);
    sr::Ref<UserSatEvent> event = sr::New<UserSatEvent>();
    event->Set(userId, table, chair, extra);
    Post(event);
}

void GameBase::OnUserStood(int32_t userId, int32_t table, int32_t chair, int32_t extra)
{
    if (table != m_TableId || !AcceptsNoticeChair(chair, "Stand-up notice"))
        return;
    // The flags are cleared before the hook and the event, so both find the chair already free.
    m_Occupied[size_t(chair)] = false;
    m_Ready[size_t(chair)] = false;
    OnUserStoodHook(userId, table, chair, extra);
    sr::Ref<UserStoodEvent> event = sr::New<UserStoodEvent>();
    event->Set(userId, table, chair, extra);
    Post(event);
}

void GameBase::OnUserOffline(int32_t userId)
{
    const sr::Ref<IUserInfo> user = GetPlayerByUserId(userId);
    // A user known here may carry another table's id by now; the hook is called only for one still
    // at this table.
    if (user && user->get_TableId() == m_TableId)
        OnUserOfflineHook(userId);
}

void GameBase::OnGameStatus(uint8_t a, uint8_t b, uint8_t c, sr::String* text)
{
    m_StatusByte0 = a;
    // The second argument goes to m_StatusByte2 and the third to m_StatusByte1, while the hook
    // gets them in the order they came.
    m_StatusByte2 = b;
    m_StatusByte1 = c;
    OnGameStatusHook(a, b, c, text);
}

void GameBase::OnNetMessage(const GamePlatform::NetMessage& message)
{
    // Bank messages are picked out by main id before the sub id is looked at. Of the rest, those
    // with the voice sub id end here and the others go to OnMessageHook3.
    if (message.MainId() == kBankMainId)
        OnBankNetMessage(message);
    else if (message.SubId() != kVoiceSubId)
        OnMessageHook3(message);
}

// A status has to come before a scene, because the scene is stored and passed on under the last
// status; InitTable clears m_HasStatus, so each table starts anew. OnMessageHook1 is called at the
// end for every message, including those whose content was dropped.
void GameBase::OnFrameMessage(const GamePlatform::NetMessage& message)
{
    const std::span<const uint8_t> payload = message.Payload();
    if (message.SubId() == kStatusSubId)
    {
        if (payload.size() == 1)
        {
            m_TableStatus = payload[0];
            m_HasStatus = true;
            OnTableStatus(m_TableStatus);
        }
        else
            LogWithStack("Status message of " + std::to_string(payload.size()) + " bytes, not 1: dropped", kGameLogTag);
    }
    else if (message.SubId() == kSceneSubId)
    {
        if (m_HasStatus)
            SetGameScene(m_TableStatus, payload, true);
        else
            LogWithStack("Scene message before any status message: dropped", kGameLogTag);
    }
    OnMessageHook1(message);
}

void GameBase::SetGameScene(uint8_t status, std::span<const uint8_t> payload, bool notify)
{
    m_SceneStatus = status;
    // The payload is only a view of the message, so its bytes are copied to outlast it. With
    // `notify` false the scene is stored and OnSceneMessage is not called.
    m_ScenePayload.assign(payload.begin(), payload.end());
    m_HasScene = true;
    if (notify)
        OnSceneMessage(payload);
}

void GameBase::OnSeatAssigned(int32_t table, const std::vector<int32_t>& userIds, const std::vector<int32_t>& chairs,
                              int32_t count)
{
    const int32_t myId = MyUserId();
    // The two lists are read in parallel, so the loop ends at the shortest: a count of 5 with 4
    // ids and 3 chairs gives 3. A negative count gives no pass at all.
    const int32_t limit = std::min<int32_t>(count, int32_t(std::min(userIds.size(), chairs.size())));
    for (int32_t i = 0; i < limit; ++i)
    {
        if (userIds[size_t(i)] != myId)
            continue;
        // Only the low byte counts, so -1 becomes 255, the value for no chair, and the assignment
        // is passed over. The search ends at the player's first entry either way.
        const int32_t chair = chairs[size_t(i)] & 0xFF;
        if (chair != kNoChair)
        {
            SetMyTable(table, chair);
            OnSeatAssignedHook(table, userIds, chairs, count);
        }
        return;
    }
}

void GameBase::MarkReadyAsPlaying()
{
    m_Players->ForEach([](IUserInfo* user) {
        // Besides the ready flag, status 21 decides that TablePlayers keeps a user who is removed
        // from the user list.
        if (user->get_Status() == 3)
            user->set_Status(21);
    });
}

void GameBase::MarkSeatsFromPlayers()
{
    m_Players->ForEach([this](IUserInfo* user) { MarkSeat(user); });
}

void GameBase::MarkSeat(IUserInfo* user)
{
    const int32_t chair = user->get_ChairId();
    // A user without a chair at this table marks nothing. Seats are only set here; freeing them is
    // left to ClearFlags and OnUserStood.
    if (IsTableChair(chair))
        m_Occupied[size_t(chair)] = true;
    // The switch only decides whether a line is written and orders no other data, so a relaxed
    // read is enough. The text is built only when it is on.
    if (GameHall::LogSwitch::Verbose.load(std::memory_order_relaxed))
        Log("Seat of user " + std::to_string(user->get_UserId()) + " status " + std::to_string(user->get_Status()) +
                " chair " + std::to_string(chair),
            kGameLogTag);
}

void GameBase::PostUserChair(int32_t userId)
{
    // A user without a chair here posts nothing, so listeners can rely on the event's chair being
    // a real index.
    const int32_t chair = FindChairByUserId(userId);
    if (chair == kNoChair)
        return;
    sr::Ref<UserChairEvent> event = sr::New<UserChairEvent>();
    event->UserId = userId;
    event->TableId = m_TableId;
    event->Chair = chair;
    Post(event);
}

void GameBase::CheckRoomFlags()
{
    if (HasRoomFlagA() || HasRoomFlagB())
        OnRoomFlagsSet(true);
    else
        OnRoomFlagsClear();
}

void GameBase::PostTableEvent(int32_t a, int32_t b, bool flag)
{
    if (GameHall::LogSwitch::Verbose.load(std::memory_order_relaxed))
        Log("Table event " + std::to_string(a) + " " + std::to_string(b) + (flag ? " True" : " False"), kGameLogTag);
    sr::Ref<TableNoticeEvent> event = sr::New<TableNoticeEvent>();
    event->First = a;
    event->Second = b;
    event->Flag = flag;
    Post(event);
}

void GameBase::PostLeaveEvent()
{
    Post(sr::New<LeaveGameEvent>());
}
} // namespace GameCore
