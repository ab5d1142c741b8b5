// What finding the graphics under the pointers costs: the graphic raycaster over a canvas of 1,000
// graphics for 5 pointers, against the peer, a plain loop testing the same 1,000 rectangles for
// the same pointers; and an idle frame of the standalone module against an empty update. The
// script objects made and the tracked bytes allocated per iteration after the warm-up are counted.
#include <benchmark/benchmark.h>

#include <vector>

#include "UI/Benchmarks/CanvasScene.h"
#include "UI/Events/InputModules.h"
#include "UI/Events/Raycasters.h"
#include "UI/Testing/FakeInput.h"

namespace KolviEngine::UI {
namespace {

constexpr int kColumns = 40;
constexpr int kRows = 25;
constexpr float kCell = 20;
const Vector2 kPointers[] = {{15, 15}, {205, 105}, {395, 255}, {601, 333}, {799, 499}};

void BM_GraphicRaycastOf5PointersOver1000Graphics(benchmark::State& state)
{
    CanvasScene scene;
    Testing::InstallFakeInput();
    GameObject* events = scene.NewRectObject(nullptr);
    const sr::Ref<EventSystem> system = events->AddComponent<EventSystem>();
    const sr::Ref<GraphicRaycaster> raycaster = scene.canvas->AddComponent<GraphicRaycaster>();
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column)
        {
            const sr::Ref<MaskedGraphic> graphic = scene.NewGraphic(scene.canvas, float(column) * kCell, float(row) * kCell);
            Vector2 size(kCell, kCell);
            InternalCalls::RectTransform_INTERNAL_set_sizeDelta(graphic->get_rectTransform().Get(), &size);
        }
    CanvasScene::Frame();
    const Vector3 corner = scene.canvas->get_transform()->get_position();
    Rect canvasRect;
    InternalCalls::RectTransform_INTERNAL_get_rect(sr::As<RectTransform>(scene.canvas->get_transform().Get()),
                                                   &canvasRect);
    const sr::Ref<PointerEventData> pointer = sr::New<PointerEventData>(system);
    const sr::Ref<sr::List<RaycastResult>> results = sr::New<sr::List<RaycastResult>>();
    const auto raycastAll = [&] {
        int64_t hits = 0;
        for (const Vector2& at : kPointers)
        {
            pointer->position = Vector2(corner.x + canvasRect.x + at.x, corner.y + canvasRect.y + at.y);
            raycaster->Raycast(pointer.Get(), results.Get());
            hits += results->Count();
            results->Clear();
        }
        return hits;
    };
    const int64_t hitsPerRound = raycastAll(); // warm-up: the lists reach their sizes
    const HeapUse before = HeapUse::Now();
    for (auto _ : state)
        benchmark::DoNotOptimize(raycastAll());
    ReportAllocations(state, before);
    state.counters["hits"] = double(hitsPerRound);
    state.SetItemsProcessed(state.iterations() * kRows * kColumns * 5);
}
BENCHMARK(BM_GraphicRaycastOf5PointersOver1000Graphics);

// The peer: the same rectangles as plain numbers, each pointer tested against all of them and the
// hits ordered deepest first.
void BM_PlainRectangleLoopOf5PointersOver1000(benchmark::State& state)
{
    struct Candidate
    {
        Rect rect;
        int32_t depth;
    };
    std::vector<Candidate> candidates;
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column)
            candidates.push_back({Rect(float(column) * kCell, float(row) * kCell, kCell, kCell),
                                  int32_t(candidates.size())});
    std::vector<const Candidate*> hits;
    hits.reserve(candidates.size());
    for (auto _ : state)
    {
        int64_t count = 0;
        for (const Vector2& at : kPointers)
        {
            for (const Candidate& candidate : candidates)
                if (at.x >= candidate.rect.x && at.x <= candidate.rect.x + candidate.rect.width &&
                    at.y >= candidate.rect.y && at.y <= candidate.rect.y + candidate.rect.height)
                    hits.push_back(&candidate);
            std::sort(hits.begin(), hits.end(), [](const Candidate* a, const Candidate* b) { return a->depth > b->depth; });
            count += int64_t(hits.size());
            hits.clear();
        }
        benchmark::DoNotOptimize(count);
    }
    state.SetItemsProcessed(state.iterations() * kRows * kColumns * 5);
}
BENCHMARK(BM_PlainRectangleLoopOf5PointersOver1000);

// An update that does nothing, called through its virtual slot: what any frame's call costs at
// least.
struct IdleUpdate
{
    virtual ~IdleUpdate() = default;
    virtual void Update() {}
};

// The standalone module's frame with no touch, no mouse movement and nothing selected.
void BM_IdleStandaloneProcess(benchmark::State& state)
{
    CanvasScene scene;
    Testing::InstallFakeInput();
    GameObject* events = scene.NewRectObject(nullptr);
    events->AddComponent<EventSystem>();
    const sr::Ref<StandaloneInputModule> module = events->AddComponent<StandaloneInputModule>();
    module->Process(); // warm-up: the mouse's three records are made
    const HeapUse before = HeapUse::Now();
    for (auto _ : state)
        module->Process();
    ReportAllocations(state, before);
}
BENCHMARK(BM_IdleStandaloneProcess);

void BM_EmptyUpdate(benchmark::State& state)
{
    IdleUpdate idle;
    IdleUpdate* update = &idle;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(update);
        update->Update();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_EmptyUpdate);

} // namespace
} // namespace KolviEngine::UI
