// The private room bar's invite button on the seat notices of a three-chair table: each notice
// runs the bar's handler, which checks the room, the platform and the table's seat and ready
// flags and shows or hides the button. The peer checks the same flags, kept in plain arrays, and
// keeps the answer in a plain flag.
#include <benchmark/benchmark.h>

#include <array>
#include <memory>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Events/CoreEvents.h"
#include "Game/Games/Landlord/RoomInfoBar.h"
#include "Game/Games/Landlord/Testing/LandlordSceneTest.h"
#include "Game/Games/Landlord/Testing/SeatedRoom.h"
#include "Game/Games/Testing/GameTableFixture.h"
#include "Game/Platform/Threads/MainThreadDispatcher.h"
#include "UI/Controls/Button.h"

namespace Landlord
{
namespace Testing
{
// The tests' connection that keeps the requests; the tests reflect it in their own binary.
KV_REFLECT(SentRequests, "Kolvi.Game.Landlord.Tests", "SentRequests", GameCore::kGameAssembly) { b.Trace(&SentRequests::Room); }
} // namespace Testing

namespace RoomBarBench
{
constexpr int kSeatNotices = 100'000;
constexpr int32_t kFirstUser = 800;
constexpr int32_t kTable = 5;

class RoomBarTable final : public Testing::LandlordSceneTest
{
public:
    RoomBarTable()
    {
        sr::RegisterInternalCall("KolviEngine.Application::get_platform", +[] { return int32_t(8); });
        room = std::make_unique<Testing::SeatedRoom>(kFirstUser, kTable, 0);
        GameCore::RoomRecord record{};
        record.chairCount = 3;
        record.tableCount = 10;
        record.privateFlag = 1;
        room->connection->Room = GameCore::RoomInfo::FromRecord(record);
        for (int32_t chair = 0; chair < 2; ++chair)
            GameController::Instance()->OnUserSat(kFirstUser + chair, kTable, chair, 0);
        KolviEngine::GameObject* canvas = NewRectObject("Canvas", nullptr);
        KolviEngine::GameObject* object = NewRectObject("RoomInfoBar", canvas);
        for (const char* button : {RoomInfoBar::kDissolveButton, RoomInfoBar::kInviteButton})
            NewRectObject(button, object)->AddComponent<KolviEngine::UI::Button>();
        bar = Add<RoomInfoBar>(object);
        RunFrames(1);
        // Alternately a sit-down and a stand-up of the third chair's player.
        sat->Set(kFirstUser + 2, kTable, 2, 0);
        stood->Set(kFirstUser + 2, kTable, 2, 0);
    }
    void TestBody() override {}

    std::unique_ptr<Testing::SeatedRoom> room;
    sr::Ref<RoomInfoBar> bar;
    sr::Ref<GameCore::UserSatEvent> sat = sr::New<GameCore::UserSatEvent>();
    sr::Ref<GameCore::UserStoodEvent> stood = sr::New<GameCore::UserStoodEvent>();
};

// The same flags as plain arrays, and the answer kept as a plain flag.
struct PlainTable
{
    int32_t platform = 8;
    bool privateRoom = true;
    bool inviteHidden = false;
    std::array<bool, 3> occupied = {true, true, false};
    std::array<bool, 3> ready = {false, false, false};
    bool inviteShown = false;
};

__attribute__((noinline)) void PlainRefresh(PlainTable& table)
{
    const bool editor = table.platform == 7 || table.platform == 0;
    const bool windows = table.platform == 2;
    bool allOccupied = true, allReady = true;
    for (size_t chair = 0; chair < table.occupied.size(); ++chair)
    {
        allOccupied = allOccupied && table.occupied[chair];
        allReady = allReady && table.ready[chair];
    }
    table.inviteShown = table.privateRoom && !editor && !windows && !table.inviteHidden && !allOccupied && !allReady;
}

// Its peer is BM_LandlordInviteFlagsCheckedPlainly.
void BM_LandlordRoomBarInviteOnSeatNotices(benchmark::State& state)
{
    GamePlatform::MainThreadDispatcher::Shared().CaptureMainThread();
    const GameTables::Testing::QuietLog quiet;
    RoomBarTable table;
    const sr::Ref<GameCore::GameEvent> notices[] = {table.sat, table.stood};
    for (auto _ : state)
        for (int i = 0; i < kSeatNotices; ++i)
            table.bar->OnSeatChanged(notices[i % 2]);
    benchmark::DoNotOptimize(table.bar->InviteButton->get_gameObject()->get_activeSelf());
    state.SetItemsProcessed(state.iterations() * kSeatNotices);
}

void BM_LandlordInviteFlagsCheckedPlainly(benchmark::State& state)
{
    PlainTable table;
    for (auto _ : state)
        for (int i = 0; i < kSeatNotices; ++i)
        {
            benchmark::DoNotOptimize(table);
            PlainRefresh(table);
        }
    benchmark::DoNotOptimize(table.inviteShown);
    state.SetItemsProcessed(state.iterations() * kSeatNotices);
}
} // namespace RoomBarBench
} // namespace Landlord

BENCHMARK(Landlord::RoomBarBench::BM_LandlordRoomBarInviteOnSeatNotices)->Unit(benchmark::kMillisecond);
BENCHMARK(Landlord::RoomBarBench::BM_LandlordInviteFlagsCheckedPlainly)->Unit(benchmark::kMillisecond);
