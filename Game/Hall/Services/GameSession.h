#pragma once
// The room connection as a game sees it (the room client implements it), and the game session
// that holds the current one while the player is in a game room.
#include <cstdint>
#include <span>

#include "Host/ScriptRuntime/Core/Reflect.h"
#include "Host/ScriptRuntime/Core/String.h"

namespace GameCore
{
class IGameHandler;
class IRoomInfo;
} // namespace GameCore

namespace GameHall
{
class IGameConnection : public sr::Object
{
    KV_CLASS(IGameConnection, sr::Object)
public:
    static constexpr int32_t kGameMainId = 180;

    virtual bool IsConnected() = 0;
    // The one room record the connection keeps; none before the room is known.
    virtual const sr::Ref<GameCore::IRoomInfo>& GetRoomInfo() = 0;
    // From now on the room client relays table notices and game messages to the handler.
    virtual void AttachGame(GameCore::IGameHandler* game) = 0;
    // True while the player holds no seat here (or the link is down): leaving needs no stand-up
    // first and the connection may close at once.
    virtual bool CanCloseAtOnce() = 0;
    virtual void DetachGame() = 0;
    // The attached game, none when no game is attached.
    virtual GameCore::IGameHandler* GetGame() = 0;
    // Main id 180, the sub id, no payload.
    virtual void SendEmpty(int32_t subId) = 0;
    // Main id 180, the sub id and the record's bytes.
    virtual void Send(int32_t subId, std::span<const uint8_t> record) = 0;
    virtual void SendMain(int32_t mainId, int32_t subId, std::span<const uint8_t> record) = 0;
    virtual void Request0() = 0;
    virtual void Request1() = 0;
    virtual void Request2() = 0;
    virtual void Request3() = 0;
    virtual void RequestTable(int32_t table) = 0;
    virtual void RequestWithMyId(int32_t table, int32_t userId) = 0;
    virtual void Request4(int32_t value) = 0;
    // A chat message: the text in code page 936 and the player's user id.
    virtual void SendChat(sr::String* text, int32_t a, int32_t b, bool flag) = 0;
    virtual void Request5(int32_t a, int32_t b) = 0;
    virtual void Request6() = 0;
    // The player's yes or no of the table's status pop-up; the room answers with the user's
    // status notice.
    virtual void SetSeatFlag(bool flag) = 0;
    virtual bool HasRoomFlagA() = 0;
    virtual bool HasRoomFlagB() = 0;
    // Ends the stay in the room from the client's side.
    virtual void Close() = 0;
};

class GameSession final : public sr::Object
{
    KV_CLASS(GameSession, sr::Object)
public:
    static GameSession* get_Instance();
    // True from the start: the path through the hall (hall and room client); the hall clears it
    // when it hands a game a connection of its own (the direct room client).
    static inline bool HallMode = true;

    // The connection the next game attaches to; none until one is set.
    sr::Ref<IGameConnection> get_Connection() { return m_Connection; }
    void set_Connection(sr::Ref<IGameConnection> connection) { m_Connection = std::move(connection); }
    void ClearConnection() { m_Connection = nullptr; }
    // Whether the game can be entered without a download: every bundle of the game (its extra
    // bundles, then its interface, scene and sound bundles) is stored and recorded downloaded.
    // Defined with the hall protocol, which sits above the game core's bundle loader.
    bool CheckGameBundles(int32_t gameId);
    // Whether a bundle of the game is not current; the walk stops at the first such bundle, so at
    // most one stale file is deleted a call.
    bool NeedsBundleUpdate(int32_t gameId);
    // The game-entry panel's intermediate view is never shown.
    bool IsEntryViewEnabled() const { return false; }

private:
    sr::Ref<IGameConnection> m_Connection;
};
} // namespace GameHall
