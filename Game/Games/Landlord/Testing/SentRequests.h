#pragma once
// A room connection that keeps what the table sends (sub id and payload bytes), for the panel
// tests that press buttons; the whole table against the scripted server is `LandlordTableTests`.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Game/Core/Data/RoomList.h"
#include "Game/Hall/Services/GameSession.h"

namespace Landlord::Testing
{
class SentRequests final : public GameHall::IGameConnection
{
    KV_CLASS(SentRequests, GameHall::IGameConnection)
public:
    std::vector<std::pair<int32_t, std::vector<uint8_t>>> Sent;
    // The seat flags passed on, in order.
    std::vector<bool> SeatFlags;
    bool RoomFlagA = false;
    bool RoomFlagB = false;
    sr::Ref<GameCore::IRoomInfo> Room;
    // The chat lines handed on: the text, the two values in the connection's order, room-wide.
    struct Chat
    {
        std::string text;
        int32_t first, second;
        bool roomWide;
        bool operator==(const Chat&) const = default;
    };
    std::vector<Chat> Chats;
    // The room's table requests (a new seat) asked for.
    int32_t TableRequests = 0;
    // The table requests with the table and user id (a private room's dissolve), in order.
    std::vector<std::pair<int32_t, int32_t>> TableRequestsWithId;

    bool IsConnected() override { return true; }
    const sr::Ref<GameCore::IRoomInfo>& GetRoomInfo() override { return Room; }
    void AttachGame(GameCore::IGameHandler*) override {}
    bool CanCloseAtOnce() override { return true; }
    void DetachGame() override {}
    GameCore::IGameHandler* GetGame() override { return nullptr; }
    void SendEmpty(int32_t subId) override { Sent.push_back({subId, {}}); }
    void Send(int32_t subId, std::span<const uint8_t> record) override { Sent.push_back({subId, {record.begin(), record.end()}}); }
    void SendMain(int32_t, int32_t subId, std::span<const uint8_t> record) override { Send(subId, record); }
    void Request0() override {}
    void Request1() override {}
    void Request2() override {}
    void Request3() override {}
    void RequestTable(int32_t) override {}
    void RequestWithMyId(int32_t table, int32_t userId) override { TableRequestsWithId.push_back({table, userId}); }
    void Request4(int32_t) override {}
    void SendChat(sr::String* text, int32_t first, int32_t second, bool roomWide) override
    {
        Chats.push_back({text ? text->ToUtf8() : std::string(), first, second, roomWide});
    }
    void Request5(int32_t, int32_t) override {}
    void Request6() override { ++TableRequests; }
    void SetSeatFlag(bool flag) override { SeatFlags.push_back(flag); }
    bool HasRoomFlagA() override { return RoomFlagA; }
    bool HasRoomFlagB() override { return RoomFlagB; }
    void Close() override {}
};
} // namespace Landlord::Testing
