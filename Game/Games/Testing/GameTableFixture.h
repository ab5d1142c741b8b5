#pragma once
// Test support of the table games: `TableSession` seats the player at a table of the scripted
// game server (the platform's test peer, with the game's record catalogue) through the real room
// client, enters the game and runs frames: each frame pumps the room client and lets the bus
// deliver one event (a fake clock moves one frame on). The game's events are recorded with the
// frame that delivered them. `GameTableFixture` is the session in a test over the hall's stores;
// the benchmarks use the session alone.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Testing/FakeClock.h"
#include "Game/Core/Data/GameBase.h"
#include "Game/Hall/Protocol/HallTestSupport.h"
#include "Game/Hall/Protocol/RoomClient.h"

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
    // then the game's steps, whose records come from the game's catalogue.
    static std::string TableScript(const std::string& gameSteps, int32_t chair, const std::string& catalogue = KOLVI_FISHING_RECORDS)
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
        sr::Ref<GameCore::UserData> me = sr::New<GameCore::UserData>();
        me->set_UserId(kUserId);
        me->set_TableId(GameCore::kNoChair);
        me->set_ChairId(GameCore::kNoChair);
        GameCore::CurrentUser::get_Instance()->set_UserData(me);
        GameCore::RoomRecord record{};
        record.chairCount = chairs;
        record.tableCount = 10;
        record.number11 = peer.Port();
        record.privateFlag = 1; // the room answers the table request, so the table's entry shows
        std::memcpy(record.text1, "127.0.0.1", 9);
        const sr::Ref<GameHall::RoomClient> room = GameHall::RoomClient::get_Instance();
        room->SetRoomAndConnect(GameCore::RoomInfo::FromRecord(record));
        if (!RunFramesUntil([&] { return room->get_IsLoggedIn(); }))
            return false;
        room->SitDown(kTable, static_cast<uint8_t>(chair));
        if (!RunFramesUntil([&] { return GameCore::CurrentUser::get_Instance()->get_UserData()->get_ChairId() == chair; }))
            return false;
        GameHall::GameSession::get_Instance()->set_Connection(room);
        game.Enter();
        return true;
    }

    // One frame: the room client's messages, then at most one event of the bus (every queued
    // one with `drainBus`).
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

class GameTableFixture : public HallFixture, public TableSession
{
};
} // namespace GameTables::Testing
