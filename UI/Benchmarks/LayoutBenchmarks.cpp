// What the automatic layout and the scroll view cost: the rebuild of a vertical group of 500
// elements after one of them was marked, against the peer, setting the same 500 positions and
// sizes directly; the rebuild of grids of 100 and 1,000 cells (linear in the cells); and the late
// update of a coasting scroll view, with the script objects made and tracked bytes allocated per
// iteration counted.
#include <benchmark/benchmark.h>

#include <vector>

#include "UI/Benchmarks/CanvasScene.h"
#include "UI/Controls/ScrollRect.h"
#include "UI/Layout/GridLayoutGroup.h"
#include "UI/Layout/HorizontalOrVerticalLayoutGroup.h"
#include "UI/Layout/LayoutElement.h"

namespace KolviEngine::UI {
namespace {

constexpr int kColumnChildren = 500;
constexpr float kRowHeight = 30;
constexpr float kColumnWidth = 300;

RectTransform* RectOf(GameObject* object)
{
    return sr::As<RectTransform>(object->get_transform().Get());
}

// A column of 500 rows, each an element preferring 30 of height, laid out once.
struct Column
{
    explicit Column(CanvasScene& scene)
    {
        group = scene.NewRectObject(scene.canvas, 0, 0, kColumnWidth, kRowHeight * kColumnChildren);
        const sr::Ref<VerticalLayoutGroup> layout = group->AddComponent<VerticalLayoutGroup>();
        layout->set_childForceExpandHeight(false);
        for (int i = 0; i < kColumnChildren; ++i)
        {
            GameObject* row = scene.NewRectObject(group);
            row->AddComponent<LayoutElement>()->set_preferredHeight(kRowHeight);
            rows.push_back(RectOf(row));
        }
        CanvasScene::Frame();
    }
    GameObject* group;
    std::vector<RectTransform*> rows;
};

void BM_VerticalGroupOf500RebuiltAfterOneMark(benchmark::State& state)
{
    CanvasScene scene;
    Column column(scene);
    for (auto _ : state)
    {
        LayoutRebuilder::MarkLayoutForRebuild(column.rows[0]);
        CanvasUpdateRegistry::instance().PerformUpdate();
    }
}
BENCHMARK(BM_VerticalGroupOf500RebuiltAfterOneMark);

// The peer: the places the group computes, set straight onto the rectangles.
void BM_SettingThe500PlacesDirectly(benchmark::State& state)
{
    CanvasScene scene;
    Column column(scene);
    for (auto _ : state)
        for (int i = 0; i < kColumnChildren; ++i)
        {
            RectTransform* row = column.rows[static_cast<size_t>(i)];
            row->SetInsetAndSizeFromParentEdge(0, 0, kColumnWidth);
            row->SetInsetAndSizeFromParentEdge(2, kRowHeight * static_cast<float>(i), kRowHeight);
        }
}
BENCHMARK(BM_SettingThe500PlacesDirectly);

void BM_GridRebuild(benchmark::State& state)
{
    CanvasScene scene;
    const int cells = static_cast<int>(state.range(0));
    GameObject* grid = scene.NewRectObject(scene.canvas, 0, 0, 1000, 1000);
    const sr::Ref<GridLayoutGroup> layout = grid->AddComponent<GridLayoutGroup>();
    layout->set_cellSize(Vector2(20, 20));
    for (int i = 0; i < cells; ++i)
        scene.NewRectObject(grid);
    CanvasScene::Frame();
    for (auto _ : state)
        LayoutRebuilder::ForceRebuildLayoutImmediate(RectOf(grid));
    state.SetComplexityN(cells);
}
BENCHMARK(BM_GridRebuild)->Arg(100)->Arg(1000)->Complexity(benchmark::oN);

float SixtiethOfASecond()
{
    return 1.0f / 60.0f;
}

// A list kept coasting: every frame moves the content and notifies; nothing is allocated.
void BM_CoastingScrollViewLateUpdate(benchmark::State& state)
{
    CanvasScene scene;
    sr::RegisterInternalCall("KolviEngine.Time::get_unscaledDeltaTime", &SixtiethOfASecond);
    GameObject* view = scene.NewRectObject(scene.canvas, 0, 0, 300, 300);
    GameObject* content = scene.NewRectObject(view, 0, 0, 300, 1000);
    const sr::Ref<ScrollRect> scroll = view->AddComponent<ScrollRect>();
    scroll->set_content(sr::Ref<RectTransform>(RectOf(content)));
    scroll->set_movementType(MovementType::Unrestricted);
    CanvasScene::Frame();
    scroll->set_velocity(Vector2(0, 1000));
    scroll->LateUpdate(); // warm-up
    const HeapUse before = HeapUse::Now();
    for (auto _ : state)
    {
        scroll->set_velocity(Vector2(0, 1000));
        scroll->LateUpdate();
    }
    ReportAllocations(state, before);
}
BENCHMARK(BM_CoastingScrollViewLateUpdate);

} // namespace
} // namespace KolviEngine::UI
