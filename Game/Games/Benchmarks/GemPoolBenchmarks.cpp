// The gem pieces' pool: 100,000 spawn and despawn pairs of one gem prefab from the pool, under a
// column, against instantiating and destroying the same prefab as often (its peer).
#include <benchmark/benchmark.h>

#include "Game/Games/GemBoard/GemViewUtil.h"
#include "Game/Games/GemBoard/Testing/GemSceneTest.h"

namespace GemBoard
{
namespace
{
constexpr int kPairs = 100'000;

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
} // namespace
} // namespace GemBoard

BENCHMARK(GemBoard::BM_GemPoolSpawnDespawnPairs)->Unit(benchmark::kMillisecond);
BENCHMARK(GemBoard::BM_GemPrefabInstantiateDestroy)->Unit(benchmark::kMillisecond);
