// The gem pieces' pool: 100,000 spawn and despawn pairs of one gem prefab from the pool, under a
// column, against instantiating and destroying the same prefab as often (its peer); and 10,000
// cascade steps on a full 6 x 6 board (the bottom row explodes, the columns refill from the fill
// table, the board is checked), the engine's frames stepping the tweens and routines to their
// ends without drawing, against a plain loop that despawns, spawns and places the same pieces
// from the same pool at their end positions.
#include <benchmark/benchmark.h>

#include "Game/Games/GemBoard/GemViewUtil.h"
#include "Game/Games/GemBoard/Testing/GemSceneTest.h"

namespace GemBoard
{
namespace
{
constexpr int kPairs = 100'000;
constexpr int kCascadeSteps = 10'000;
// A frame long enough for every wait and tween of a step to end in it.
constexpr double kLongFrame = 3.0;

class GemPoolScene final : public Testing::GemSceneTest
{
public:
    GemPoolScene()
    {
        prefab = NewPiecePrefab(2);
        column = NewObject("Column")->get_transform();
    }
    void TestBody() override {}

    KolviEngine::GameObject* prefab = nullptr;
    sr::Ref<KolviEngine::Transform> column;
};

void BM_GemPoolSpawnDespawnPairs(benchmark::State& state)
{
    GamePlatform::MainThreadDispatcher::Shared().CaptureMainThread();
    const GameTables::Testing::QuietLog quiet;
    GemPoolScene scene;
    for (auto _ : state)
        for (int i = 0; i < kPairs; ++i)
        {
            const sr::Ref<KolviEngine::Transform> copy = SpawnFromPool(scene.prefab, scene.column.Get(), "bench");
            DespawnToPool(copy.Get(), "bench");
        }
    state.SetItemsProcessed(state.iterations() * kPairs);
}

// The peer: a new instance of the prefab under the column each time, destroyed at once.
void BM_GemPrefabInstantiateDestroy(benchmark::State& state)
{
    GamePlatform::MainThreadDispatcher::Shared().CaptureMainThread();
    const GameTables::Testing::QuietLog quiet;
    GemPoolScene scene;
    for (auto _ : state)
        for (int i = 0; i < kPairs; ++i)
        {
            const sr::Ref<KolviEngine::GameObject> copy = KolviEngine::Object::Instantiate<KolviEngine::GameObject>(scene.prefab);
            copy->get_transform()->SetParent(scene.column.Get(), false);
            copy->get_transform()->set_localPosition(KolviEngine::Vector3(0, 0, 0));
            KolviEngine::Object::DestroyImmediate(copy.Get());
        }
    state.SetItemsProcessed(state.iterations() * kPairs);
}
class GemCascadeScene final : public Testing::GemSceneTest
{
public:
    GemCascadeScene()
    {
        grid = NewGrid();
        KindBoard board;
        for (int32_t r = 0; r < kRows; ++r)
            for (int32_t c = 0; c < kColumns; ++c)
                board[r][c] = 2 + (r * kColumns + c) % 15;
        grid->SetKinds(board);
        FillTable none = {};
        grid->SetFill(none);
        grid->StartDeal();
        RunUntil([this] { return !grid->busy; });
        for (int32_t r = 0; r < int32_t(kFillRows); ++r)
            for (int32_t c = 0; c < kColumns; ++c)
                fill[r][c] = 2 + (r + c) % 15;
    }
    void TestBody() override {}
    template<class Done>
    int RunUntil(Done done)
    {
        int frames = 0;
        while (!done() && frames < 100)
        {
            RunFrames(1, kLongFrame);
            ++frames;
        }
        return frames;
    }
    // The bottom row explodes and the board refills; whether it checked out.
    bool Step()
    {
        for (int32_t c = 0; c < kColumns; ++c)
            grid->AddClearCell(5 * kColumns + c);
        grid->StartClear();
        RunUntil([this] { return grid->clearList.empty(); });
        grid->SetFill(fill);
        grid->StartRefill();
        RunUntil([this] { return !grid->busy; });
        return grid->Verify();
    }

    sr::Ref<GemGrid> grid;
    FillTable fill = {};
};

void BM_GemCascadeSteps(benchmark::State& state)
{
    GamePlatform::MainThreadDispatcher::Shared().CaptureMainThread();
    const GameTables::Testing::QuietLog quiet;
    GemCascadeScene scene;
    int64_t checked = 0;
    for (auto _ : state)
        for (int i = 0; i < kCascadeSteps; ++i)
            checked += scene.Step() ? 1 : 0;
    state.SetItemsProcessed(state.iterations() * kCascadeSteps);
    state.counters["checked"] = benchmark::Counter(double(checked), benchmark::Counter::kAvgIterations);
}

// The peer: the bottom row's pieces given back, the pieces above placed a row lower and a new
// piece from the pool placed on each column's top, at once.
void BM_GemCascadePlainLoop(benchmark::State& state)
{
    GamePlatform::MainThreadDispatcher::Shared().CaptureMainThread();
    const GameTables::Testing::QuietLog quiet;
    GemCascadeScene scene;
    GemGrid& grid = *scene.grid;
    for (auto _ : state)
        for (int i = 0; i < kCascadeSteps; ++i)
            for (int32_t c = 0; c < kColumns; ++c)
            {
                DespawnToPool(grid.cells[5 * kColumns + c]->get_transform().Get(), "bench");
                for (int32_t r = kRows - 1; r > 0; --r)
                {
                    grid.cells[r * kColumns + c] = grid.cells[(r - 1) * kColumns + c];
                    grid.cells[r * kColumns + c]->get_transform()->set_localPosition(KolviEngine::Vector3(0, GemPiece::RowY(r), 0));
                }
                KolviEngine::Transform* column = (*grid.columns)[c].Get();
                const sr::Ref<KolviEngine::Transform> copy =
                    SpawnFromPool((*grid.prefabs)[scene.fill[5][c] - 1].Get(), column, "bench");
                copy->set_localPosition(KolviEngine::Vector3(0, GemPiece::RowY(0), 0));
                grid.cells[c] = copy->GetComponent<GemPiece>();
            }
    state.SetItemsProcessed(state.iterations() * kCascadeSteps);
}
} // namespace
} // namespace GemBoard

BENCHMARK(GemBoard::BM_GemCascadeSteps)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(GemBoard::BM_GemCascadePlainLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(GemBoard::BM_GemPoolSpawnDespawnPairs)->Unit(benchmark::kMillisecond);
BENCHMARK(GemBoard::BM_GemPrefabInstantiateDestroy)->Unit(benchmark::kMillisecond);
