#pragma once
// The slot views in the engine against the scripted game server through the real room client:
// the hall's stores and clients beside the engine's fixture, the game's events recorded, and
// frames that pump the room, the main thread's queue, the bus and the engine.
#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include "Game/Games/SlotMachine/SlotEvents.h"
#include "Game/Games/SlotMachine/Testing/SlotSceneTest.h"
#include "Game/Games/Testing/GameTableFixture.h"
#include "Game/Platform/Threads/MainThreadDispatcher.h"

namespace SlotMachine::Testing
{
using namespace GameTables::Testing;

// The hall's stores and clients, fresh before and gone after.
struct SlotHallScope final : HallFixture
{
    void TestBody() override {}
};

class SlotTableSceneTest : public SlotSceneTest
{
protected:
    SlotTableSceneTest() { session.RecordGameEvents<SlotEventId>(kSlotEventCount); }
    ~SlotTableSceneTest() override { GameController::get_Instance()->Exit(); }
    void RunTableFrame()
    {
        GameHall::PumpHallClients();
        GamePlatform::MainThreadDispatcher::Shared().Pump();
        TableSession::Bus()->Update();
        RunFrames(1);
    }
    // Frames until `done` holds, within a generous limit.
    bool RunUntil(const std::function<bool()>& done, int limit = 3000)
    {
        for (int frame = 0; frame < limit; ++frame)
        {
            RunTableFrame();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    // The game's events of the key delivered so far.
    size_t Delivered(int32_t key) const
    {
        const std::vector<int32_t> keys = session.DeliveredKeys();
        return size_t(std::count(keys.begin(), keys.end(), key));
    }

    SlotHallScope hall;
    TableSession session;
};
} // namespace SlotMachine::Testing
