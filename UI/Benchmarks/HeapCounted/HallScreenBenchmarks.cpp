// A hall-like screen of 100 texts (Chinese, through WenQuanYi), 150 images and 50 buttons, every
// graphic marked for a geometry rebuild each frame: the widget layer's frame (the registry rebuilds
// each graphic) beside the peer, the same meshes, built once, set straight on the canvas renderers.
// In the rebuilt frame nothing changed, so each graphic finds its renderer still showing what it
// made and hands over nothing; in the recoloured frame every graphic's colour changes, so each
// fills its mesh and hands it over as an animated screen does. The "allocations" counter is per
// frame: after the warm-up frames the widget layer's must equal the peer's, which are none (the
// renderers refill the geometry records they keep).
#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/Core/GameObjects/Benchmarks/HeapCounted/AllocationCounter.h"
#include "Runtime/TextRendering/Testing/TextTestFonts.h"
#include "UI/Benchmarks/CanvasScene.h"
#include "UI/Controls/Button.h"
#include "UI/Graphics/Image.h"
#include "UI/Graphics/Text.h"
#include "UI/Graphics/VertexHelper.h"

namespace KolviEngine::UI {
namespace {

constexpr int kTexts = 100;
constexpr int kImages = 150;
constexpr int kButtons = 50;
constexpr int kWarmUpFrames = 3;

// The screen on a canvas of the scene: rows of texts, images and buttons.
struct HallScreen
{
    explicit HallScreen(CanvasScene& scene)
    {
        TextRenderingPrivate::Font::StaticInitialize();
        engineFont = &texttest::MakeDynamicFont("WenQuanYi Micro Hei", 16);
        font = static_cast<Font*>(reinterpret_cast<sr::Object*>(GetOrCreateScriptingObject(engineFont)));
        for (int i = 0; i < kTexts; ++i)
        {
            const sr::Ref<Text> text = scene.NewGraphic<Text>(scene.canvas, float(i % 10) * 110, float(i / 10) * 30, 100, 24);
            text->set_font(font.Get());
            text->set_fontSize(18);
            text->set_text(sr::String::New(i % 2 ? u"\u6b22\u8fce\u6765\u5230\u6e38\u620f\u5927\u5385" : u"\u5f00\u59cb")
                               .Get());
            graphics.push_back(text);
        }
        for (int i = 0; i < kImages; ++i)
        {
            const sr::Ref<Image> image =
                scene.NewGraphic<Image>(scene.canvas, float(i % 15) * 70, 320 + float(i / 15) * 40, 60, 30);
            image->set_color(Color(0.2f, 0.6f, 1.0f, 1.0f));
            graphics.push_back(image);
        }
        for (int i = 0; i < kButtons; ++i)
        {
            const sr::Ref<Image> image =
                scene.NewGraphic<Image>(scene.canvas, float(i % 10) * 110, 740 + float(i / 10) * 50, 100, 40);
            image->get_gameObject()->AddComponent<Button>()->set_targetGraphic(image);
            graphics.push_back(image);
        }
    }
    // The font's faces go before FreeType does.
    ~HallScreen()
    {
        ::Object::DestroySingle(engineFont);
        TextRenderingPrivate::Font::StaticCleanup();
    }

    TextRenderingPrivate::Font* engineFont = nullptr;
    sr::Ref<Font> font;
    sr::Vector<sr::Ref<Graphic>> graphics;
};

// The warm-up frames, then the timed ones with the general-heap allocations a frame counted.
template <class Frame>
void RunFramesCountingAllocations(benchmark::State& state, const Frame& frame)
{
    for (int i = 0; i < kWarmUpFrames; ++i)
        frame();
    const uint64_t before = GetHeapAllocationCount();
    for (auto _ : state)
        frame();
    state.counters["allocations"] =
        benchmark::Counter(double(GetHeapAllocationCount() - before), benchmark::Counter::kAvgIterations);
}

void BM_HallScreenRebuiltFrame(benchmark::State& state)
{
    CanvasScene scene;
    HallScreen screen(scene);
    const auto frame = [&screen] {
        for (const sr::Ref<Graphic>& graphic : screen.graphics)
            graphic->MarkGeometryDirty();
        CanvasScene::Frame();
    };
    RunFramesCountingAllocations(state, frame);
}
BENCHMARK(BM_HallScreenRebuiltFrame)->Unit(benchmark::kMicrosecond);

void BM_HallScreenRecolouredFrame(benchmark::State& state)
{
    CanvasScene scene;
    HallScreen screen(scene);
    const Color colours[] = {Color(0.2f, 0.6f, 1.0f, 1.0f), Color(1.0f, 0.8f, 0.2f, 1.0f)};
    int frames = 0;
    const auto frame = [&] {
        const Color& colour = colours[frames++ % 2];
        for (const sr::Ref<Graphic>& graphic : screen.graphics)
            graphic->set_color(colour);
        CanvasScene::Frame();
    };
    RunFramesCountingAllocations(state, frame);
}
BENCHMARK(BM_HallScreenRecolouredFrame)->Unit(benchmark::kMicrosecond);

void BM_HallScreenMeshesSetStraight(benchmark::State& state)
{
    CanvasScene scene;
    HallScreen screen(scene);
    CanvasScene::Frame();
    // Each graphic's mesh, built once as the widget layer builds it.
    sr::Vector<sr::Ref<Mesh>> meshes;
    sr::Vector<sr::Ref<CanvasRenderer>> renderers;
    const sr::Ref<VertexHelper> vertices = sr::New<VertexHelper>();
    for (const sr::Ref<Graphic>& graphic : screen.graphics)
    {
        graphic->OnPopulateMesh(vertices.Get());
        meshes.push_back(Mesh::Create());
        vertices->FillMesh(meshes.back().Get());
        renderers.push_back(graphic->GetCanvasRenderer());
    }
    vertices->Dispose();
    const auto frame = [&] {
        for (size_t i = 0; i < renderers.size(); ++i)
            renderers[i]->SetMesh(meshes[i].Get());
        CanvasScene::Frame();
    };
    RunFramesCountingAllocations(state, frame);
}
BENCHMARK(BM_HallScreenMeshesSetStraight)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace KolviEngine::UI
