// The room view stepping through 10, 100 and 1,000 rooms of one game, every second one hidden:
// a step walks past the hidden neighbour to the next visible room and swaps the entry's art (the
// same work at every size). Each iteration's frame runs outside the timing.
#include <benchmark/benchmark.h>

#include "Game/Hall/UI/Lobby/RoomViewTestFixture.h"

namespace GameHall::UI
{
namespace
{
class RoomScene final : public RoomViewFixture
{
public:
    void TestBody() override {}
    sr::Ref<RoomView> Make(int64_t rooms)
    {
        AddArt();
        sr::Ref<GameCore::IRoomInfo> first;
        for (int32_t id = 1; id <= rooms; ++id)
        {
            const sr::Ref<GameCore::IRoomInfo> room = AddRoom({.roomId = id, .hidden = id % 2 == 0});
            if (!first)
                first = room;
        }
        const sr::Ref<RoomView> view = OpenRooms(first);
        RunSeconds(1.5f);
        return view;
    }
    void EndFrame(benchmark::State& state)
    {
        state.PauseTiming();
        RunFrames(1);
        state.ResumeTiming();
    }
};

void BM_RoomViewStep(benchmark::State& state)
{
    RoomScene scene;
    const sr::Ref<RoomView> rooms = scene.Make(state.range(0));
    for (auto _ : state)
    {
        rooms->NextRoom();
        scene.EndFrame(state);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RoomViewStep)->Arg(10)->Arg(100)->Arg(1000);
} // namespace
} // namespace GameHall::UI
