// The lobby's table list in rooms of 10, 100 and 1,000 tables of four chairs (two a page): a
// rebuild (the directory is counted, one page is spawned) and one page turn with the frames that
// finish its slide (two items spawned, two returned to the pool). Neither walks the room's
// tables, so both should stay flat as the room grows.
#include <benchmark/benchmark.h>

#include "Game/Hall/UI/Lobby/TableListViewTestFixture.h"

namespace GameHall::UI
{
namespace
{
class TableScene final : public TableListViewTest
{
public:
    void TestBody() override {}
    using HallUiTest::RunFrames;
    using HallUiTest::RunSeconds;
    sr::Ref<TableListView> Make(int64_t tables)
    {
        Enter(4, static_cast<int32_t>(tables), 4);
        RunSeconds(1.0f);
        return tables_;
    }
};

void BM_TableListRebuild(benchmark::State& state)
{
    TableScene scene;
    const sr::Ref<TableListView> view = scene.Make(state.range(0));
    for (auto _ : state)
    {
        view->Rebuild();
        state.PauseTiming();
        scene.RunFrames(1);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TableListRebuild)->Arg(10)->Arg(100)->Arg(1000);

void BM_TableListPageTurn(benchmark::State& state)
{
    TableScene scene;
    const sr::Ref<TableListView> view = scene.Make(state.range(0));
    for (auto _ : state)
    {
        if (view->currentPage == view->pageCount)
        {
            state.PauseTiming();
            view->Rebuild();
            scene.RunSeconds(1.0f);
            state.ResumeTiming();
        }
        view->NextPage();
        scene.RunSeconds(TableListView::kTurnSeconds + 0.1f);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TableListPageTurn)->Arg(10)->Arg(100)->Arg(1000);
} // namespace
} // namespace GameHall::UI
