#pragma once
// The base of every game's controller: it attaches the game to the room connection, keeps the
// seat picture of the player's table, answers seat questions with the table's chair conventions
// (chairs 0 to count - 1 in the server's order, 255 none), sends the game's requests under main
// id 180 and turns the room connection's table notices into calls of its virtual hooks.
// `TablePlayers` keeps the users of the player's table in step with the room's user list.
#include <cstdint>
#include <span>
#include <vector>

#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Data/GameCatalog.h"
#include "Game/Core/Data/GameWire.h"
#include "Game/Core/Data/RoomList.h"
#include "Game/Core/Data/UserList.h"
#include "Game/Core/Events/GameEvent.h"
#include "Game/Hall/Services/GameSession.h"
#include "Game/Platform/Network/NetMessage.h"

namespace GameCore
{
inline constexpr int32_t kNoChair = 255;

// A chair of the server's records that is the player's own; 255 (no chair, an empty entry) never
// is, even while the player has no chair himself.
inline bool IsOwnChair(int32_t chair, int32_t own) { return chair != kNoChair && chair == own; }

// How the room connection drives the attached game.
class IGameHandler : public sr::Object
{
    KV_CLASS(IGameHandler, sr::Object)
public:
    // The hall leaves the room under the game: the game ends its stay and lets go of the table.
    virtual void CloseGame() = 0;
    virtual void OnGameStarted(int32_t table) = 0;
    virtual void OnGameEnded(int32_t table) = 0;
    virtual void OnReadyChanged(int32_t table, int32_t chair, bool ready) = 0;
    virtual void OnUserSat(int32_t userId, int32_t table, int32_t chair, int32_t extra) = 0;
    virtual void OnUserStood(int32_t userId, int32_t table, int32_t chair, int32_t extra) = 0;
    virtual void OnUserOffline(int32_t userId) = 0;
    // A relayed game message with sub id 1 or 2.
    virtual void OnFrameMessage(const GamePlatform::NetMessage& message) = 0;
    // A game-status notice: head bytes 0, 2 and 1, then the text.
    virtual void OnGameStatus(uint8_t a, uint8_t b, uint8_t c, sr::String* text) = 0;
    virtual void OnPayload(std::span<const uint8_t> payload) = 0;
    virtual void OnNetMessage(const GamePlatform::NetMessage& message) = 0;
    // A message with sub id 107 of the room connection's second relay.
    virtual void OnTableMessage(const GamePlatform::NetMessage& message) = 0;
    virtual void OnRoomNotice() = 0;
    // The player was stood up while a game is attached: true keeps the hall from acting.
    virtual bool HandlesSelfStandUp() = 0;
};

class TablePlayers final : public sr::Object
{
    KV_CLASS(TablePlayers, sr::Object)
public:
    // Subscribes to the room's user list.
    TablePlayers();
    int32_t SetTable(int32_t table);
    void Clear() { m_Users->Clear(); }
    void Dispose();
    sr::Ref<IUserInfo> FindByChair(int32_t chair);
    sr::Ref<IUserInfo> FindByUserId(int32_t userId);
    sr::Ref<IUserInfo> GetAt(int32_t index);
    int32_t Count() { return m_Users ? m_Users->Count() : 0; }
    template<class F>
    void ForEach(F&& visit);
    void OnUserListChanged(UserChangeKind kind, sr::Ref<IUserInfo> user);

private:
    int32_t m_TableId = kNoChair;
    sr::Ref<UserArray> m_Users;
    sr::Ref<UserChangeCallback> m_Subscription;
};

class GameBase : public IGameHandler
{
    KV_CLASS(GameBase, IGameHandler)
public:
    static constexpr int32_t kGameMainId = GameHall::IGameConnection::kGameMainId;
    static_assert(kGameMainId == GameWire::kGameMainId);
    static constexpr int32_t kVoiceSubId = GameWire::kVoiceSubId;
    // The table's status (a 1-byte record) and scene messages of every game, and the bank's main id.
    static constexpr int32_t kStatusSubId = GameWire::kStatusSubId;
    static constexpr int32_t kSceneSubId = GameWire::kSceneSubId;
    static constexpr int32_t kBankMainId = GameWire::kBankMainId;

    // Makes a game's controller, then runs its virtual `OnCreate` (which a C++ constructor could
    // not reach in the derived class).
    template<class Controller, class... A>
    static sr::Ref<Controller> Create(A&&... arguments)
    {
        sr::Ref<Controller> controller = sr::New<Controller>(std::forward<A>(arguments)...);
        static_cast<GameBase*>(controller.Get())->OnCreate();
        return controller;
    }

    // Attaches, sets up the table, reads the player's seat, then asks for the table.
    void Enter();
    bool Attach();
    // Attached to a room connection since `Enter` (or `Attach`), until `Exit`.
    bool IsAttached() const { return bool(m_Connection); }
    void SyncMyTable();
    void SetMyTable(int32_t table, int32_t chair);
    void ResetTable(bool flag);
    // Leaves the table: detaches from the room connection and drops the seat picture. A game's
    // override ends its own stay too (its shared controller, its lines) and calls this one; every
    // exit path (the hall's room clean-up through `CloseGame`, a leave, a lost link) runs it.
    virtual void Exit();

    // Seat queries; before the table is set up (and after `Exit`) nobody sits and the chair
    // count is 0.
    sr::Ref<IUserInfo> GetPlayer(int32_t chair) { return m_Players ? m_Players->FindByChair(chair) : nullptr; }
    sr::Ref<IUserInfo> GetMyPlayer();
    sr::Ref<IUserInfo> GetPlayerByUserId(int32_t userId) { return m_Players ? m_Players->FindByUserId(userId) : nullptr; }
    int32_t GetChairUserId(int32_t chair);
    int32_t FindChairByUserId(int32_t userId);
    // Chairs outside the table answer null, false.
    sr::Ref<sr::String> GetSeatObject(int32_t chair) { return IsTableChair(chair) ? m_ChairNames[size_t(chair)] : nullptr; }
    sr::Ref<sr::String> GetNameByUserId(int32_t userId);
    int32_t FindChairByName(sr::String* name);
    int32_t GetChairFaceId(int32_t chair);
    int32_t GetFaceIdByUserId(int32_t userId);
    bool GetChairPortraitFlag(int32_t chair);
    bool IsChairOccupied(int32_t chair) { return IsTableChair(chair) && m_Occupied[size_t(chair)]; }
    bool IsChairReady(int32_t chair) { return IsTableChair(chair) && m_Ready[size_t(chair)]; }
    bool AreAllChairsOccupied() { return AllSet(m_Occupied); }
    bool AreAllReady() { return AllSet(m_Ready); }
    std::vector<bool> GetOccupiedFlags() const { return m_Occupied; }
    std::vector<bool> GetReadyFlags() const { return m_Ready; }
    int32_t get_MyChair() const { return m_MyChair; }
    bool IsMyChair(int32_t chair) const { return IsOwnChair(chair, m_MyChair); }
    int32_t get_TableId() const { return m_TableId; }
    int32_t get_ChairCount() const { return m_ChairCount; }
    // The game status of the last status message since `InitTable` (0 before any).
    uint8_t get_TableStatus() const { return m_TableStatus; }
    // Stores the scene and its status; `notify` hands the payload to `OnSceneMessage`.
    void SetGameScene(uint8_t status, std::span<const uint8_t> payload, bool notify);
    const std::vector<uint8_t>& get_ScenePayload() const { return m_ScenePayload; }
    uint8_t get_SceneStatus() const { return m_SceneStatus; }
    bool HasScene() const { return m_HasScene; }
    int32_t NextReadyChair(int32_t chair) { return WalkToReadyChair(chair, 1); }
    int32_t PreviousReadyChair(int32_t chair) { return WalkToReadyChair(chair, -1); }
    bool IsMyChairInFirstHalf() const { return IsChairInFirstHalf(m_MyChair); }
    bool IsChairInFirstHalf(int32_t chair) const { return chair < m_ChairCount / 2; }
    int32_t RotateChair(int32_t chair) const;
    int32_t ServerToViewChair(int32_t chair) const;
    int32_t ViewToServerChair(int32_t viewChair) const;

    // Room and private-table queries.
    // The connection's room record, none without a connection. Inline with `IsPrivateRoom`: the
    // invite refresh asks on every seat notice.
    const sr::Ref<IRoomInfo>& GetRoomInfo() { return m_Connection ? m_Connection->GetRoomInfo() : kNoRoom; }
    bool IsPrivateRoom()
    {
        const sr::Ref<IRoomInfo>& room = GetRoomInfo();
        return room && room->get_IsPrivate();
    }
    // The room's option word (its rule flags), 0 without a room.
    uint32_t GetRoomOptionWord();
    // The hall's special rooms: bit 0x800000 or 0x100000 of the room's word.
    bool IsStatusFlagged() { return (GetRoomOptionWord() & (0x800000u | 0x100000u)) != 0; }
    // A room that hides its players' identities: the connection's room flag A.
    bool IsAnonymousRoom() { return HasRoomFlagA(); }
    bool IsTableClearedAtEnd();
    sr::Ref<sr::String> GetGameName();
    void SetPrivateTable(int32_t ownerUserId, sr::Ref<sr::String> roomCode, int32_t totalRounds);
    void SetPlayedRounds(int32_t count);
    void ClearPrivateStarted();
    bool get_PrivateStarted() const { return m_PrivateStarted; }
    bool get_PrivateFlag2() const { return m_PrivateFlag2; }
    int32_t GetRemainingRounds() const;
    sr::Ref<sr::String> get_RoomCode() const { return m_RoomCode; }
    int32_t get_TotalRounds() const { return m_TotalRounds; }
    // The last value of `SetPlayedRounds` (0 before any).
    int32_t get_PlayedRounds() const { return m_PlayedRounds; }
    bool IsOwner();
    // Opens the share menu (WeChat chat and QQ) with an invitation to the private table: a text
    // naming the game and the room code, and the hall's share address for the room's game and
    // code. Without a room or a web service it logs a line and shares nothing.
    void ShareInvite();
    static constexpr const char16_t* kInviteFormatStart = u"我在【";
    static constexpr const char16_t* kInviteFormatMiddle = u"】开了房间，房号：";
    static constexpr const char16_t* kInviteFormatEnd = u"，快来一起玩吧！";
    static constexpr const char16_t* kInviteGameParameter = u"?gameid=";
    static constexpr const char16_t* kInviteRoomParameter = u"&roomcode=";

    // Sending, through the room connection (a line with stack text and nothing sent without one).
    void SendEmpty(int32_t subId);
    template<GamePlatform::WireRecord T>
    void Send(int32_t subId, const T& record)
    {
        SendBytes(subId, GamePlatform::MessageSerializer::StructToBytes(record));
    }
    template<GamePlatform::WireRecord T>
    void SendMain(int32_t mainId, int32_t subId, const T& record)
    {
        SendMainBytes(mainId, subId, GamePlatform::MessageSerializer::StructToBytes(record));
    }
    void SendBytes(int32_t subId, std::span<const uint8_t> record);
    void SendMainBytes(int32_t mainId, int32_t subId, std::span<const uint8_t> record);
    void SendChat(sr::String* text, int32_t a, int32_t b);
    // Further requests of the room connection, their arguments handed on unchanged.
    void Request0();
    void Request1() { Forward([](GameHall::IGameConnection& c) { c.Request1(); }); }
    void Request2() { Forward([](GameHall::IGameConnection& c) { c.Request2(); }); }
    void Request3() { Forward([](GameHall::IGameConnection& c) { c.Request3(); }); }
    void Request4(int32_t value) { Forward([value](GameHall::IGameConnection& c) { c.Request4(value); }); }
    void Request5(int32_t a, int32_t b) { Forward([a, b](GameHall::IGameConnection& c) { c.Request5(a, b); }); }
    void Request6() { Forward([](GameHall::IGameConnection& c) { c.Request6(); }); }
    // The room's table request with the table and the own user id (a private room's dissolve).
    void SendTableRequest();
    // The player's yes or no of the status pop-up, handed to the room connection.
    void SetSeatFlag(bool flag) { Forward([flag](GameHall::IGameConnection& c) { c.SetSeatFlag(flag); }); }
    // The table is ready for the own chair (the table's start, or the room's ready notice): a
    // line with the table and chair, and the count a game's override or a test reads.
    virtual void OnTableReady();
    int32_t get_TableReadyCount() const { return m_TableReadyCount; }
    bool HasRoomFlagA() { return m_Connection && m_Connection->HasRoomFlagA(); }
    bool HasRoomFlagB() { return m_Connection && m_Connection->HasRoomFlagB(); }

    // The room connection's notices.
    void OnGameStarted(int32_t table) override;
    void OnGameEnded(int32_t table) override;
    void OnReadyChanged(int32_t table, int32_t chair, bool ready) override;
    void OnUserSat(int32_t userId, int32_t table, int32_t chair, int32_t extra) override;
    void OnUserStood(int32_t userId, int32_t table, int32_t chair, int32_t extra) override;
    void OnUserOffline(int32_t userId) override;
    // Status and scene: applied, then handed to hook 1 as well.
    void OnFrameMessage(const GamePlatform::NetMessage& message) override;
    void OnGameStatus(uint8_t a, uint8_t b, uint8_t c, sr::String* text) override;
    void OnPayload(std::span<const uint8_t> payload) override { OnMessageHook2(payload); }
    // Voice messages (sub id 200) never reach the game; the bank's (main 107) go to `OnBankNetMessage`.
    void OnNetMessage(const GamePlatform::NetMessage& message) override;
    void OnTableMessage(const GamePlatform::NetMessage& message) override { OnMessageHook4(message); }
    void OnRoomNotice() override {}
    bool HandlesSelfStandUp() override { return false; }
    void CloseGame() override { Exit(); }

    void OnSeatAssigned(int32_t table, const std::vector<int32_t>& userIds, const std::vector<int32_t>& chairs, int32_t count);
    void MarkReadyAsPlaying();
    void MarkSeatsFromPlayers();
    void PostUserChair(int32_t userId);
    void CheckRoomFlags();
    static void PostTableEvent(int32_t a, int32_t b, bool flag);
    static void PostLeaveEvent();

protected:
    // Hooks; the base ones do nothing unless said otherwise.
    virtual void OnStatusText(sr::String*) {}
    virtual void OnReadyChangedHook(int32_t, int32_t, bool) {}
    virtual void OnGameStartedHook(int32_t) {}
    // The base hands the text to `OnStatusText`.
    virtual void OnGameStatusHook(uint8_t, uint8_t, uint8_t, sr::String* text) { OnStatusText(text); }
    virtual void OnMessageHook1(const GamePlatform::NetMessage&) {}
    virtual void OnTableStatus(uint8_t) {}
    virtual void OnSceneMessage(std::span<const uint8_t>) {}
    virtual void OnBankNetMessage(const GamePlatform::NetMessage&) {}
    virtual void OnMessageHook2(std::span<const uint8_t>) {}
    virtual void OnMessageHook3(const GamePlatform::NetMessage&) {}
    virtual void OnGameEndedHook(int32_t) {}
    virtual void OnMessageHook4(const GamePlatform::NetMessage&) {}
    virtual void OnUserSatHook(int32_t, int32_t, int32_t, int32_t) {}
    virtual void OnSeatAssignedHook(int32_t, const std::vector<int32_t>&, const std::vector<int32_t>&, int32_t) {}
    virtual void OnUserStoodHook(int32_t, int32_t, int32_t, int32_t) {}
    virtual void OnUserOfflineHook(int32_t) {}
    virtual void OnMyInfo(IUserInfo*) {}
    virtual void OnCreate() {}
    // The table set-up: fresh seat arrays of the room's chair count and an empty player list.
    virtual void InitTable();
    // Rebuilds the seat picture from the table's players.
    virtual void RefreshSeats();
    virtual void OnRoomFlagsSet(bool) {}
    virtual void OnTableReset() {}
    virtual void OnRoomFlagsClear() {}

    void MarkSeat(IUserInfo* user);

private:
    static bool AllSet(const std::vector<bool>& flags);
    static inline const sr::Ref<IRoomInfo> kNoRoom;
    static void Post(sr::Ref<GameEvent> event);
    int32_t WalkToReadyChair(int32_t chair, int32_t step);
    // A chair of the seat arrays (0 to chair count - 1 while they exist).
    bool IsTableChair(int32_t chair) const { return chair >= 0 && size_t(chair) < m_Occupied.size(); }
    // The chair of a seat notice, which comes from the server: one outside the table is logged
    // (the first time only, so a misbehaving server cannot flood the log) and the notice ignored.
    bool AcceptsNoticeChair(int32_t chair, const char* notice);
    int32_t MyUserId();
    // Calls the connection when there is one, else logs a line with stack text.
    template<class Call>
    void Forward(Call&& call)
    {
        if (m_Connection)
            call(*m_Connection);
        else
            LogWithStack("The game has no room connection: nothing sent", "GameBase");
    }
    void ClearFlags();

    sr::Ref<GameHall::IGameConnection> m_Connection;
    int32_t m_TableReadyCount = 0;
    sr::Ref<TablePlayers> m_Players;
    int32_t m_TableId = 0;
    int32_t m_MyChair = kNoChair;
    uint8_t m_StatusByte1 = 0;
    uint8_t m_StatusByte0 = 0;
    int32_t m_ChairOffset = 0;
    uint8_t m_StatusByte2 = 0;
    int32_t m_ChairCount = 0;
    bool m_ResetFlag = false;
    std::vector<bool> m_Occupied;
    std::vector<bool> m_Ready;
    sr::Vector<sr::Ref<sr::String>> m_ChairNames;
    std::vector<int32_t> m_ChairUserIds;
    sr::Ref<sr::String> m_RoomCode = sr::String::Empty();
    int32_t m_TotalRounds = 0;
    int32_t m_OwnerUserId = 0;
    int32_t m_PlayedRounds = 0;
    bool m_PrivateStarted = false;
    bool m_PrivateFlag2 = false;
    bool m_LoggedChairOutsideTable = false;
    uint8_t m_TableStatus = 0;
    // A scene is taken only after a status message since `InitTable`.
    bool m_HasStatus = false;
    bool m_HasScene = false;
    uint8_t m_SceneStatus = 0;
    std::vector<uint8_t> m_ScenePayload;
};

template<class F>
void TablePlayers::ForEach(F&& visit)
{
    if (!m_Users)
    {
        LogWithStack("The table's players are gone", "TablePlayers");
        return;
    }
    for (const sr::Ref<IUserInfo>& user : *m_Users)
        visit(user.Get());
}
} // namespace GameCore
