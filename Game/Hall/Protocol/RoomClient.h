#pragma once
// The connection to the game-room server of the room chosen in the lobby: it logs in with the
// signed-in user, keeps the room's user list and table states current, relays each game's traffic
// to the attached game (`IGameHandler`) and sends the game's requests (`IGameConnection`), and
// turns table events, chat, voice and room notices into game calls or events on the bus.
// `DirectRoomClient` is the same client on the path without the hall.
#include <cstdint>

#include "Game/Core/Data/GameBase.h"
#include "Game/Core/Data/RoomList.h"
#include "Game/Hall/Services/GameSession.h"
#include "Game/Hall/Services/HallRules.h"
#include "Game/Platform/Network/NetClient.h"

namespace GameHall
{
// The single bits of a room's kind word that the hall and the games read.
struct RoomKindTest
{
    static constexpr bool HasBit23(uint32_t word) { return (word & 0x800000u) != 0; }
    static constexpr bool HasBit20(uint32_t word) { return (word & 0x100000u) != 0; }
    static constexpr bool HasBit18(uint32_t word) { return (word & 0x40000u) != 0; }
    static constexpr bool HasBit16(uint32_t word) { return (word & 0x10000u) != 0; }
    static constexpr bool HasBit2(uint32_t word) { return (word & 0x4u) != 0; }
    static constexpr bool IsSpecial(uint32_t word) { return HasBit23(word) || HasBit20(word); }
};

// What the room client reads of a room record (the core's room record keeps the wire fields
// under its own names).
struct RoomWire
{
    // The id sent to the servers (offset 16).
    static int32_t RoomId(GameCore::IRoomInfo& room) { return room.get_GameId(); }
    // The key the room list files the room under (offset 20).
    static int32_t ListKey(GameCore::IRoomInfo& room) { return room.get_RoomId(); }
    static int32_t Port(GameCore::IRoomInfo& room) { return room.get_Number11(); }
    static uint32_t KindWord(GameCore::IRoomInfo& room) { return static_cast<uint32_t>(room.get_RuleFlags()); }
    // The values at offsets 28 and 160 that the room queries send back.
    static int32_t Value28(GameCore::IRoomInfo& room) { return room.get_Number7(); }
    static int32_t Value160(GameCore::IRoomInfo& room) { return room.get_Number8(); }
    // The values at offsets 148, 152 and 156, kept as they came.
    static int32_t Value148(GameCore::IRoomInfo& room) { return room.get_Number13(); }
    static int32_t Value152(GameCore::IRoomInfo& room) { return room.get_Number14(); }
    static int32_t Value156(GameCore::IRoomInfo& room) { return room.get_Number15(); }
    // The byte at offset 147: 1 allows the 181/2 request.
    static bool NoticeEnabled(GameCore::IRoomInfo& room) { return room.get_IsPrivate(); }
};

// The attached game's second interface: the text notice of 181/0.
class IGameNoticeHandler
{
public:
    virtual ~IGameNoticeHandler() = default;
    virtual void OnNotice(int32_t first, sr::String* text, int32_t second) = 0;
};

class RoomClient : public IGameConnection, public GamePlatform::NetClient
{
    KV_CLASS(RoomClient, IGameConnection)
public:
    static constexpr int32_t kLoginMain = 100;
    static constexpr int32_t kUserMain = 101;
    static constexpr int32_t kSeatMain = 102;
    static constexpr int32_t kTableMain = 103;
    static constexpr int32_t kMain107 = 107;
    static constexpr int32_t kRoomMain = 150;
    // The room-wide chat line (150/4), both ways.
    static constexpr int32_t kRoomChatSub = 4;
    static constexpr int32_t kNoticeMain = 181;
    static constexpr int32_t kVoiceSub = 200;

    // The process's room client (main 100 registered); none while the application quits.
    static sr::Ref<RoomClient> get_Instance();
    // The instance when one was made, without making one.
    static sr::Ref<RoomClient> PeekInstance();
    static void DisposeInstance();

    RoomClient();
    ~RoomClient() override;
    virtual void Dispose();

    void SetRoom(sr::Ref<GameCore::IRoomInfo> room);
    sr::Ref<GameCore::IRoomInfo> get_Room() { return m_Room; }
    void ConnectRoom();
    void SetRoomAndConnect(sr::Ref<GameCore::IRoomInfo> room);
    void Connect();
    bool IsConnecting() const { return NetClient::IsConnecting(); }
    void SendRoomLogin();
    bool get_IsLoggedIn() const { return m_IsLoggedIn; }
    bool get_PendingNotice() const { return m_PendingNotice; }
    uint32_t get_RoomKindWord() const { return m_RoomKindWord; }
    int32_t get_RequestedTable() const { return m_RequestedTable; }

    bool IsKindBit2() const { return RoomKindTest::HasBit2(m_RoomKindWord); }
    bool IsKindBit23() const { return RoomKindTest::HasBit23(m_RoomKindWord); }
    bool IsKindBit20() const { return RoomKindTest::HasBit20(m_RoomKindWord); }
    bool IsKindBit23Or20() const { return RoomKindTest::IsSpecial(m_RoomKindWord); }
    bool IsRoomBit18() { return m_Room && RoomKindTest::HasBit18(RoomWire::KindWord(*m_Room)); }
    bool IsRoomBit16() { return m_Room && RoomKindTest::HasBit16(RoomWire::KindWord(*m_Room)); }

    // True when a game is attached; otherwise one line with the stack.
    bool HasGame();
    virtual void LeaveRoom();
    void StandUp();
    void SitDown(uint8_t table, uint8_t chair);
    void SendTableRequest();
    void SendRoomValue(int32_t value);
    // The match sign-up (102/24 with the user id and 0) and its cancel (the same with 1).
    void SignUpMatch() { SendMatchSignUp(kMatchSignUp); }
    void CancelMatchSignUp() { SendMatchSignUp(kMatchCancel); }
    // A match room's way in once it opens: the stand-up request's message (102/1, only for a
    // user whose status is above standing, else a log line).
    void RequestEnter() { StandUp(); }
    void RequestGameStatus();
    void SendRoomTextRequest();
    void SendChatText(const std::u16string& text, int32_t first, int32_t second, bool roomWide);
    void SendVoice(int32_t first, int32_t second);
    void SendNoticePair(uint8_t first, int32_t second);
    void SendNoticeValue(int32_t value);
    // The seat flag request; the room answers with its status notice (0x8000003E).
    void SendSeatFlag(bool flag);
    // Fails with an error to the caller without a room record (after clearing the pending flag).
    void SendNoticeValue2(int32_t value);

    // IGameConnection.
    bool IsConnected() override { return NetClient::IsConnected(); }
    const sr::Ref<GameCore::IRoomInfo>& GetRoomInfo() override { return m_Room; }
    void AttachGame(GameCore::IGameHandler* game) override { m_Game = game; }
    bool CanCloseAtOnce() override;
    void DetachGame() override { m_Game = nullptr; }
    GameCore::IGameHandler* GetGame() override { return m_Game.Get(); }
    void SendEmpty(int32_t subId) override { NetClient::SendEmpty(kGameMainId, subId); }
    void Send(int32_t subId, std::span<const uint8_t> record) override { SendMain(kGameMainId, subId, record); }
    void SendMain(int32_t mainId, int32_t subId, std::span<const uint8_t> record) override;
    void Request0() override { StandUp(); }
    void Request1() override { LeaveRoom(); }
    void Request2() override { RequestGameStatus(); }
    void Request3() override { SendRoomTextRequest(); }
    void RequestTable(int32_t table) override { SendNoticeValue2(table); }
    void RequestWithMyId(int32_t table, int32_t userId) override { SendNoticePair(static_cast<uint8_t>(table), userId); }
    void Request4(int32_t value) override { SendNoticeValue(value); }
    void SendChat(sr::String* text, int32_t a, int32_t b, bool roomWide) override;
    void Request5(int32_t a, int32_t b) override { SendVoice(a, b); }
    void Request6() override { SendTableRequest(); }
    void SetSeatFlag(bool flag) override { SendSeatFlag(flag); }
    bool HasRoomFlagA() override { return IsRoomBit18(); }
    bool HasRoomFlagB() override { return IsRoomBit16(); }
    void Close() override;

protected:
    // The direct room client's construction: every group but main 100.
    explicit RoomClient(ClientKind kind);
    // Makes the voice notice of the platform's voice service this class's voice request (the
    // client made last is the one that carries it); nothing goes out while it is not connected.
    static void InstallVoiceNotice(sr::Ref<RoomClient> (*instance)());
    // The link is up: the room login goes out (the room server sends no handshake).
    virtual void OnReady(bool ok);
    void OnConnectionChanged(bool connected) override;
    void OnUserList(const GamePlatform::NetMessage& message);
    void OnUserEnter(const GamePlatform::NetMessage& message);
    void OnTableSnapshot(const GamePlatform::NetMessage& message);
    void OnUserSeated(const GamePlatform::NetMessage& message);
    void OnReadyState(const GamePlatform::NetMessage& message);
    // Calls `handler` of this client for each message.
    GamePlatform::MessageHandler Bind(void (RoomClient::*handler)(const GamePlatform::NetMessage&));
    void ClearLinkFlags() { m_ClosedByClient = false; }

    sr::Ref<GameCore::IGameHandler> m_Game;
    uint32_t m_RoomKindWord = 0;

private:
    static constexpr int32_t kMatchSignUp = 0;
    static constexpr int32_t kMatchCancel = 1;
    void SendMatchSignUp(int32_t operation);
    void RegisterTableEvents();
    void RegisterUserEvents();
    void RegisterRelay();
    void RegisterMain107();
    void RegisterTableEvents2();
    void RegisterNotices();
    void RegisterRoomChat();

    void OnLoginReply(const GamePlatform::NetMessage& message);
    void OnTableStates(const GamePlatform::NetMessage& message);
    void OnUserLeave(const GamePlatform::NetMessage& message);
    void OnUserStatus20(const GamePlatform::NetMessage& message);
    void OnUserStoodUp(const GamePlatform::NetMessage& message);
    void OnSitFailed(const GamePlatform::NetMessage& message);
    void OnSeatNotice(const GamePlatform::NetMessage& message);
    void OnTableStarted(const GamePlatform::NetMessage& message);
    void OnTableEnded(const GamePlatform::NetMessage& message);
    void OnGameScore(const GamePlatform::NetMessage& message);
    void OnUserScore(const GamePlatform::NetMessage& message);
    void OnUserValueC(const GamePlatform::NetMessage& message);
    void OnUserValueD(const GamePlatform::NetMessage& message);
    void OnUserLookup(const GamePlatform::NetMessage& message);
    void OnTableChat(const GamePlatform::NetMessage& message);
    void OnRoomChat(const GamePlatform::NetMessage& message);
    void OnGameMessage(const GamePlatform::NetMessage& message);
    void OnVoice(const GamePlatform::NetMessage& message);
    void OnRoomText(const GamePlatform::NetMessage& message);
    void OnRoomData(const GamePlatform::NetMessage& message);
    void OnMain107(const GamePlatform::NetMessage& message);
    void OnTableNoticeA(const GamePlatform::NetMessage& message);
    void OnTableNoticeB(const GamePlatform::NetMessage& message);
    void OnTableNoticeC(const GamePlatform::NetMessage& message);
    void OnTableNoticeD(const GamePlatform::NetMessage& message);
    void OnTableNoticeE(const GamePlatform::NetMessage& message);
    void OnTableNoticeF(const GamePlatform::NetMessage& message);
    void OnTableNoticeG(const GamePlatform::NetMessage& message);
    void OnTableNoticeH(const GamePlatform::NetMessage& message);
    void OnNoticeText(const GamePlatform::NetMessage& message);
    void OnNoticeValue(const GamePlatform::NetMessage& message);
    void OnNoticeState(const GamePlatform::NetMessage& message);
    void OnNoticePair(const GamePlatform::NetMessage& message);
    void PostChat(const GamePlatform::NetMessage& message, bool roomWide);

    bool m_IsLoggedIn = false;
    int32_t m_RequestedTable = 0;
    sr::Ref<GameCore::IRoomInfo> m_Room;
    bool m_HasRoom = false;
    bool m_PendingNotice = false;
    bool m_ClosedByClient = false;
    bool m_HasServer = false;
};
} // namespace GameHall
