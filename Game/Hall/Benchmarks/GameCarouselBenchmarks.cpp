// The game carousel over 5, 50 and 500 games: a reload and refresh (the entries are read from the
// whole game list, so it grows linearly; at most five icons are made) and one shift (one icon
// made, one destroyed, the others moved: the same at every size). Each iteration's frame, which
// ends the destroyed icons, runs outside the timing.
#include <benchmark/benchmark.h>

#include "Game/Hall/UI/Lobby/GameCarouselTestFixture.h"

namespace GameHall::UI
{
namespace
{
class CarouselScene final : public GameCarouselTest
{
public:
    void TestBody() override {}
    sr::Ref<GameCarousel> Make(int64_t games)
    {
        AddGames(static_cast<int32_t>(games));
        const sr::Ref<GameCarousel> carousel = MakeCarousel();
        RunFrames(1);
        SettleMoves();
        return carousel;
    }
    void EndFrame(benchmark::State& state)
    {
        state.PauseTiming();
        RunFrames(1);
        state.ResumeTiming();
    }
};

void BM_CarouselReloadAndRefresh(benchmark::State& state)
{
    CarouselScene scene;
    const sr::Ref<GameCarousel> carousel = scene.Make(state.range(0));
    for (auto _ : state)
    {
        carousel->Reload();
        carousel->Refresh();
        scene.EndFrame(state);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CarouselReloadAndRefresh)->Arg(5)->Arg(50)->Arg(500);

void BM_CarouselShift(benchmark::State& state)
{
    CarouselScene scene;
    const sr::Ref<GameCarousel> carousel = scene.Make(state.range(0));
    for (auto _ : state)
    {
        carousel->ShiftLeft(1);
        scene.EndFrame(state);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CarouselShift)->Arg(5)->Arg(50)->Arg(500);
} // namespace
} // namespace GameHall::UI
