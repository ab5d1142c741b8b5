// What masking costs a graphic: its render material under one mask with 100 variants in the
// cache (a linear scan) against a graphic without a mask, and a rectangle mask's clipping of 200
// graphics when nothing moved against when every renderer moved.
#include <benchmark/benchmark.h>

#include "UI/Benchmarks/CanvasScene.h"
#include "UI/Graphics/Mask.h"

namespace KolviEngine::UI {
namespace {

using Benchmarking::CanvasScene;

constexpr int kCachedVariants = 100;

void BM_GetRenderMaterialUnderMaskWith100Variants(benchmark::State& state)
{
    CanvasScene scene;
    // 99 other bases fill the cache before this one, so its variant is found at the end of the scan.
    sr::Vector<sr::Ref<Material>> held;
    for (int i = 0; i < kCachedVariants - 1; ++i)
        held.push_back(StencilMaterialCache::Add(CanvasScene::NewStencilMaterial(i).Get(), 1, kStencilOpKeep,
                                                 kStencilCompareEqual, kColorMaskAll, 1, 0));
    GameObject* maskObject = scene.NewRectObject(scene.canvas);
    maskObject->AddComponent<CanvasRenderer>();
    maskObject->AddComponent<MaskedGraphic>()->SetMaterial(CanvasScene::NewStencilMaterial(kCachedVariants + 1).Get());
    maskObject->AddComponent<Mask>();
    const sr::Ref<MaskedGraphic> graphic = scene.NewGraphic(maskObject);
    graphic->SetMaterial(CanvasScene::NewStencilMaterial(kCachedVariants).Get());
    CanvasScene::Frame();
    for (auto _ : state)
        benchmark::DoNotOptimize(graphic->GetRenderMaterial());
    state.counters["variants"] = double(StencilMaterialCache::EntryCount());
}
BENCHMARK(BM_GetRenderMaterialUnderMaskWith100Variants);

// The peer: the same graphic without a mask above it.
void BM_GetRenderMaterialWithoutMask(benchmark::State& state)
{
    CanvasScene scene;
    const sr::Ref<MaskedGraphic> graphic = scene.NewGraphic(scene.canvas);
    graphic->SetMaterial(CanvasScene::NewStencilMaterial(0).Get());
    CanvasScene::Frame();
    for (auto _ : state)
        benchmark::DoNotOptimize(graphic->GetRenderMaterial());
}
BENCHMARK(BM_GetRenderMaterialWithoutMask);

constexpr int kClippedItems = 200;

// A scrolled list: 200 graphics under one rectangle mask; argument 1 moves every renderer each frame.
void BM_ApplyClippingOf200Items(benchmark::State& state)
{
    CanvasScene scene;
    GameObject* maskObject = scene.NewRectObject(scene.canvas, 0, 0, 100, 100);
    const sr::Ref<RectMask2D> mask = maskObject->AddComponent<RectMask2D>();
    GameObject* content = scene.NewRectObject(maskObject, 0, 0, 100, float(kClippedItems * 10));
    for (int i = 0; i < kClippedItems; ++i)
        scene.NewGraphic(content, 0, float(i * 10));
    CanvasScene::Frame();
    CanvasScene::Frame();
    const bool moveEveryFrame = state.range(0) != 0;
    float offset = 0;
    for (auto _ : state)
    {
        if (moveEveryFrame)
        {
            state.PauseTiming();
            offset = offset == 0 ? -5.0f : 0.0f;
            Vector2 position(0, offset);
            InternalCalls::RectTransform_INTERNAL_set_anchoredPosition(
                sr::As<RectTransform>(content->get_transform().Get()), &position);
            state.ResumeTiming();
        }
        mask->ApplyClipping();
    }
    state.SetItemsProcessed(state.iterations() * kClippedItems);
}
BENCHMARK(BM_ApplyClippingOf200Items)->Arg(0)->Arg(1);

} // namespace
} // namespace KolviEngine::UI
