// A frame of a canvas in which nothing changed: 100 graphics under a stencil mask and 100 under a
// rectangle mask, with the heap allocations the frame makes counted (the "allocations" counter is
// per frame and must stay 0).
#include <benchmark/benchmark.h>

#include "Runtime/Core/GameObjects/Benchmarks/HeapCounted/AllocationCounter.h"
#include "UI/Benchmarks/CanvasScene.h"
#include "UI/Graphics/Mask.h"
#include "UI/Graphics/RectMask2D.h"

namespace KolviEngine::UI {
namespace {

constexpr int kGraphicsPerMask = 100;

void BM_MaskedCanvasSteadyFrameAllocations(benchmark::State& state)
{
    CanvasScene scene;
    GameObject* stencilMask = scene.NewRectObject(scene.canvas, 0, 0, 100, 100);
    stencilMask->AddComponent<CanvasRenderer>();
    stencilMask->AddComponent<MaskedGraphic>()->SetMaterial(CanvasScene::NewStencilMaterial(0).Get());
    stencilMask->AddComponent<Mask>();
    GameObject* rectMask = scene.NewRectObject(scene.canvas, 200, 0, 100, 100);
    rectMask->AddComponent<RectMask2D>();
    const sr::Ref<Material> base = CanvasScene::NewStencilMaterial(1);
    for (int i = 0; i < kGraphicsPerMask; ++i)
    {
        scene.NewGraphic(stencilMask, 0, float(i))->SetMaterial(base.Get());
        scene.NewGraphic(rectMask, 0, float(i * 2));
    }
    // The first frames build every mesh, variant and batch array.
    CanvasScene::Frame();
    CanvasScene::Frame();
    const uint64_t before = GetHeapAllocationCount();
    for (auto _ : state)
        CanvasScene::Frame();
    state.counters["allocations"] =
        benchmark::Counter(double(GetHeapAllocationCount() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_MaskedCanvasSteadyFrameAllocations)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace KolviEngine::UI
