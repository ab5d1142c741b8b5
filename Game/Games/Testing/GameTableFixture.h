#pragma once
// Test support of the table games: `TableSession` seats the player at a table of the scripted
// game server (the platform's test peer, with the game's record catalogue) through the real room
// client, enters the game and runs frames: each frame pumps the room client and lets the bus
// deliver a frame's events (a fake clock moves one frame on). The game's events are recorded with the
// frame that delivered them. `GameTableFixture` is the session in a test over the hall's stores;
// the benchmarks use the session alone.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Testing/FakeClock.h"
#include "Game/Core/Data/GameBase.h"
#include "Game/Games/Testing/RecordCatalogue.h"
#include "Game/Games/Testing/RoomWithoutLink.h"
#include "Host/ScriptRuntime/Core/RefContainers.h"
#include "Game/Hall/Protocol/HallTestSupport.h"
#include "Game/Hall/Protocol/RoomClient.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Game/Platform/TestSupport/LogRecorder.h"

namespace GameTables::Testing
{
using namespace GameHall::Testing;

class TableSession
{
public:
    static constexpr int32_t kUserId = 4242;
    static constexpr int32_t kOtherUserId = 5151;
    static constexpr int32_t kTable = 1;

    struct Delivered
    {
        int32_t key;
        int64_t frame;
    };

    // Listens for the game's keys 0 to keyCount - 1 of the enumeration E.
    template<class E>
    void RecordGameEvents(int32_t keyCount)
    {
        m_GameCallback = GameCore::EventCallback::FromLambda([this](sr::Ref<GameCore::GameEvent> event) {
            const int32_t key = static_cast<int32_t>(sr::Unbox<E>(event->GetKey().Get()));
            delivered.push_back({key, frame});
            if (onEvent)
                onEvent(*event);
        });
        for (int32_t key = 0; key < keyCount; ++key)
            Bus()->AddPersistentListener(GameCore::EventKey(static_cast<E>(key)).Get(), m_GameCallback.Get());
    }

    // The room's steps up to the seat, then the client's table request (which `Enter` sends),
    // then the game's steps, whose records the catalogue file names.
    static std::string TableScript(const std::string& gameSteps, int32_t chair, const char* catalogue = KOLVI_FISHING_RECORDS)
    {
        return "{\"time_limit\":60,\"catalogues\":[" + Quote(catalogue) + "],\"connections\":[[" +
               "{\"expect_message\":{\"main\":100,\"sub\":5}}," +
               Send({Message(100, 2, 0),
                     Message(101, 1, 0, Join(UserRecordFields(kUserId, "player01"), UserRecordFields(kOtherUserId, "other", kTable, 0, 2))),
                     Message(100, 4, 0)}) +
               ",{\"expect_message\":{\"main\":102,\"sub\":2}}," +
               Send({Message(102, 2, 50, {I32(kUserId), U8(0), U8(kTable), U8(chair), U8(2), I32(0)})}) +
               ",{\"expect_message\":{\"main\":181,\"sub\":2}}" + (gameSteps.empty() ? "" : "," + gameSteps) + "]]}";
    }

    // Signs the player in as far as the room needs, seats him at the chair and enters the game;
    // false when the room did not seat him.
    [[nodiscard]] bool SeatAndEnter(PeerProcess& peer, GameCore::GameBase& game, int32_t chairs, int32_t chair)
    {
        if (!Seat(peer, chairs, chair))
            return false;
        game.Enter();
        return true;
    }

    // The same up to the seat, for a table whose own start-up enters the game.
    [[nodiscard]] bool Seat(PeerProcess& peer, int32_t chairs, int32_t chair)
    {
        return SeatInRoom(peer.Port(), 0, kUserId, chairs, chair);
    }
    // Seats the user at the chair of table 1 in the room on that port whose login names the game
    // (as the demo's room server, which seats its own guest, needs). Only a private room answers
    // the table request, so only there does the table's entry send one.
    [[nodiscard]] bool SeatInRoom(int32_t port, int32_t gameId, int32_t userId, int32_t chairs, int32_t chair,
                                  bool privateRoom = true)
    {
        sr::Ref<GameCore::UserData> me = sr::New<GameCore::UserData>();
        me->set_UserId(userId);
        me->set_TableId(GameCore::kNoChair);
        me->set_ChairId(GameCore::kNoChair);
        GameCore::CurrentUser::get_Instance()->set_UserData(me);
        GameCore::RoomRecord record{};
        record.chairCount = chairs;
        record.tableCount = 10;
        record.gameId = gameId;
        record.number11 = port;
        record.privateFlag = privateRoom ? 1 : 0;
        std::memcpy(record.text1, "127.0.0.1", 9);
        const sr::Ref<GameHall::RoomClient> room = GameHall::RoomClient::get_Instance();
        room->SetRoomAndConnect(GameCore::RoomInfo::FromRecord(record));
        if (!RunFramesUntil([&] { return room->get_IsLoggedIn(); }))
            return false;
        room->SitDown(kTable, static_cast<uint8_t>(chair));
        if (!RunFramesUntil([&] { return GameCore::CurrentUser::get_Instance()->get_UserData()->get_ChairId() == chair; }))
            return false;
        GameHall::GameSession::get_Instance()->set_Connection(room);
        return true;
    }

    // Leaves the room and the hall's stores as the next session expects to find them, so that
    // sessions may follow each other in one process (the benchmarks' repetitions): a room client
    // left connected to a finished server would count as signed in and never seat the player.
    static void LeaveRoom()
    {
        GameHall::RoomClient::DisposeInstance();
        ResetHallStores();
    }

    // One frame: the room client's messages, then the bus's frame of delivery (every queued
    // event with `drainBus`).
    void RunFrame()
    {
        GameHall::PumpHallClients();
        Bus()->Update();
        while (drainBus && Bus()->QueuedCount() > 0)
            Bus()->Update();
        ++frame;
        clock.Advance(1.0 / 30.0);
    }

    // Frames until `done` holds (a generous limit of wall time, never a timing).
    bool RunFramesUntil(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(30))
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end)
        {
            RunFrame();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    std::vector<int32_t> DeliveredKeys() const
    {
        std::vector<int32_t> keys;
        for (const Delivered& event : delivered)
            keys.push_back(event.key);
        return keys;
    }

    static sr::Ref<GameCore::EventDispatcher> Bus()
    {
        return GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::get_Instance();
    }

    FakeClock clock;
    int64_t frame = 0;
    std::vector<Delivered> delivered;
    // Called with each of the game's events while it is delivered.
    std::function<void(GameCore::GameEvent&)> onEvent;
    bool drainBus = false;

private:
    sr::Ref<GameCore::EventCallback> m_GameCallback;
};

// Drops the platform log's lines while it lives, for the benchmarks.
struct QuietLog
{
    QuietLog() { m_Previous = GamePlatform::SetLogSink([](GamePlatform::LogLevel, std::string_view, std::string_view) {}); }
    ~QuietLog() { GamePlatform::SetLogSink(std::move(m_Previous)); }
    GamePlatform::LogSink m_Previous;
};

// Steps of the game server's script and the hex form the peer records requests in.
inline std::string JsonObject(const std::vector<std::pair<std::string, std::string>>& fields)
{
    std::string out;
    for (const auto& [name, value] : fields)
        out += (out.empty() ? "" : ",") + Quote(name) + ":" + value;
    return "{" + out + "}";
}
inline std::string JsonList(const std::vector<std::string>& items)
{
    std::string out;
    for (const std::string& item : items)
        out += (out.empty() ? "" : ",") + item;
    return "[" + out + "]";
}
inline std::string JsonNumbers(const std::vector<int32_t>& numbers)
{
    std::vector<std::string> items;
    for (const int32_t number : numbers)
        items.push_back(std::to_string(number));
    return JsonList(items);
}
inline std::string SendRecord(int sub, const std::string& record, const std::string& values = "{}")
{
    return "{\"send_record\":{\"sub\":" + std::to_string(sub) + ",\"record\":" + Quote(record) + ",\"values\":" + values + "}}";
}
inline std::string SendList(int sub, const std::string& record, const std::vector<std::string>& list)
{
    return "{\"send_record\":{\"sub\":" + std::to_string(sub) + ",\"record\":" + Quote(record) + ",\"list\":" + JsonList(list) + "}}";
}
// A request the peer expects, on the game's main id unless another is named.
inline std::string ExpectRecord(int sub, const std::string& record, const std::string& values = "{}", const std::string& capture = "",
                                int main = GameCore::GameBase::kGameMainId)
{
    return "{\"expect_record\":{\"sub\":" + std::to_string(sub) + ",\"main\":" + std::to_string(main) + ",\"record\":" +
           Quote(record) + ",\"values\":" + values + (capture.empty() ? "" : ",\"capture\":" + Quote(capture)) + "}}";
}

// The game's requests among what the peer received: sub id and payload hex, in order.
inline std::vector<std::pair<int32_t, std::string>> GameRequests(const std::vector<PeerProcess::Header>& headers)
{
    std::vector<std::pair<int32_t, std::string>> requests;
    for (const PeerProcess::Header& header : headers)
        if (header.fields[1] == GameCore::GameBase::kGameMainId)
            requests.emplace_back(header.fields[2], header.payloadHex);
    return requests;
}

// A controller's messages without a room: a private bus installed as the dispatcher, keeping
// every event of the game's keys 0 to keyCount - 1 of the enumeration E it delivers.
template<class E>
class GameBusTest : public ::testing::Test
{
protected:
    explicit GameBusTest(int32_t keyCount)
    {
        GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::Install(bus);
        for (int32_t key = 0; key < keyCount; ++key)
            bus->AddPersistentListener(GameCore::EventKey(E(key)).Get(), m_Record.Get());
    }
    ~GameBusTest() override { GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::Install(nullptr); }

    size_t Errors() const { return log.CountAt(GamePlatform::LogLevel::Error); }
    // Delivers everything posted and gives the keys in order; `delivered` keeps the events.
    std::vector<int32_t> DeliveredKeys()
    {
        delivered.clear();
        while (bus->QueuedCount() > 0)
            bus->Update();
        std::vector<int32_t> keys;
        for (const sr::Ref<GameCore::GameEvent>& event : delivered)
            keys.push_back(int32_t(sr::Unbox<E>(event->GetKey().Get())));
        return keys;
    }

    GamePlatform::LogRecorder log;
    sr::Ref<GameCore::EventDispatcher> bus = sr::New<GameCore::EventDispatcher>();
    sr::Vector<sr::Ref<GameCore::GameEvent>> delivered;

private:
    sr::Ref<GameCore::EventCallback> m_Record =
        GameCore::EventCallback::FromLambda([this](sr::Ref<GameCore::GameEvent> event) { delivered.push_back(event); });
};

class GameTableFixture : public HallFixture, public TableSession
{
};
} // namespace GameTables::Testing
