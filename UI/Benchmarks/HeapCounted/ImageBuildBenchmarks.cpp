// What an image's geometry costs against the peer, the graphic's default quad: a sliced build
// (nine quads), a tiled build of 10 x 10 tiles and radial fills, each into the one reused vertex
// helper, with the heap allocations per build counted after a warm-up build (the "allocations"
// counter is per build and must stay 0).
#include <benchmark/benchmark.h>

#include "Runtime/Core/GameObjects/Benchmarks/HeapCounted/AllocationCounter.h"
#include "UI/Benchmarks/CanvasScene.h"
#include "UI/Graphics/Image.h"
#include "UI/Graphics/VertexHelper.h"

namespace KolviEngine::UI {
namespace {

constexpr int32_t kSpriteSize = 64;

sr::Ref<Sprite> NewBenchmarkSprite(float border)
{
    const sr::Ref<Texture2D> texture = sr::New<Texture2D>();
    InternalCalls::Texture2D_Internal_Create(texture.Get(), kSpriteSize, kSpriteSize, TextureFormat(kTexFormatARGB32),
                                             false, false, sr::IntPtr{});
    Rect whole(0, 0, float(kSpriteSize), float(kSpriteSize));
    Vector2 pivot(0.5f, 0.5f);
    Vector4 borders(border, border, border, border);
    return InternalCalls::Sprite_INTERNAL_CALL_Create(texture.Get(), &whole, &pivot, 100, 0, SpriteMeshType(0),
                                                      &borders);
}

// Builds the graphic's geometry over and over into one helper.
void RunBuilds(benchmark::State& state, Graphic& graphic)
{
    const sr::Ref<VertexHelper> vertices = sr::New<VertexHelper>();
    graphic.OnPopulateMesh(vertices.Get()); // grows the helper's lists once
    const uint64_t before = GetHeapAllocationCount();
    for (auto _ : state)
    {
        graphic.OnPopulateMesh(vertices.Get());
        benchmark::DoNotOptimize(vertices->GetVertexCount());
    }
    state.counters["allocations"] =
        benchmark::Counter(double(GetHeapAllocationCount() - before), benchmark::Counter::kAvgIterations);
    state.counters["vertices"] = double(vertices->GetVertexCount());
    vertices->Dispose();
}

void BM_DefaultQuadBuild(benchmark::State& state)
{
    CanvasScene scene;
    const sr::Ref<MaskedGraphic> graphic = scene.NewGraphic(scene.canvas, 0, 0, 200, 100);
    RunBuilds(state, *graphic);
}
BENCHMARK(BM_DefaultQuadBuild);

void BM_SlicedImageBuild(benchmark::State& state)
{
    CanvasScene scene;
    const sr::Ref<Image> image = scene.NewGraphic<Image>(scene.canvas, 0, 0, 200, 100);
    image->set_sprite(NewBenchmarkSprite(8).Get());
    image->set_type(ImageType::Sliced);
    RunBuilds(state, *image);
}
BENCHMARK(BM_SlicedImageBuild);

// 64-pixel tiles without borders over 640 x 640: 10 x 10 tiles.
void BM_TiledImageBuildOf10By10Tiles(benchmark::State& state)
{
    CanvasScene scene;
    const sr::Ref<Image> image = scene.NewGraphic<Image>(scene.canvas, 0, 0, 640, 640);
    image->set_sprite(NewBenchmarkSprite(0).Get());
    image->set_type(ImageType::Tiled);
    RunBuilds(state, *image);
}
BENCHMARK(BM_TiledImageBuildOf10By10Tiles);

// Argument: the fill method (3 Radial180, 4 Radial360), at amount 0.6 (quads cut and whole).
void BM_RadialFilledImageBuild(benchmark::State& state)
{
    CanvasScene scene;
    const sr::Ref<Image> image = scene.NewGraphic<Image>(scene.canvas, 0, 0, 100, 100);
    image->set_sprite(NewBenchmarkSprite(0).Get());
    image->set_type(ImageType::Filled);
    image->set_fillMethod(FillMethod(state.range(0)));
    image->set_fillAmount(0.6f);
    RunBuilds(state, *image);
}
BENCHMARK(BM_RadialFilledImageBuild)->Arg(int(FillMethod::Radial180))->Arg(int(FillMethod::Radial360));

} // namespace
} // namespace KolviEngine::UI
