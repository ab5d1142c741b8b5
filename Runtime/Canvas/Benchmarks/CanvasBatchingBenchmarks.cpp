// A canvas rebuilt after one colour change and after one quad moved (1,000 and 10,000 quads, four
// textures) beside their peer, a plain loop that writes the same transformed vertices and indices;
// a whole rebuild after a move that changes what the quad overlaps; and a frame in which nothing
// changed.
#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/Canvas/Benchmarks/CanvasBenchmarkScene.h"
#include "Runtime/Meshes/UIVertex.h"
#include "Runtime/Core/Math/Gradient.h"

namespace
{
using canvasbenchmark::CanvasScene;

void BM_CanvasRebuildAfterOneColourChange(benchmark::State& state)
{
    CanvasScene scene(int32_t(state.range(0)));
    float red = 0.0f;
    for (auto _ : state)
    {
        red = red > 0.5f ? 0.0f : 1.0f;
        scene.renderers[0]->SetColor(ColorRGBAf(red, 1.0f, 1.0f, 1.0f));
        scene.Frame();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_CanvasRebuildAfterOneColourChange)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The first quad moved to and fro along x by the distance given among its neighbours, the canvas
// rebuilt after each move.
void MoveTheFirstQuadToAndFro(benchmark::State& state, float distance)
{
    CanvasScene scene(int32_t(state.range(0)));
    Transform& moved = *scene.renderers[0]->GetGameObject().QueryTransform();
    const Vector3f start = moved.GetLocalPosition();
    float x = 0.0f;
    for (auto _ : state)
    {
        x = x > 0.0f ? 0.0f : distance;
        moved.SetLocalPosition(start + Vector3f(x, 0.0f, 0.0f));
        scene.Frame();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}

// A move by one unit keeps what the quad overlaps (the next quad in its row and two in the next
// row): only its vertices are rewritten.
void BM_CanvasRebuildAfterOneMove(benchmark::State& state)
{
    MoveTheFirstQuadToAndFro(state, 1.0f);
}
BENCHMARK(BM_CanvasRebuildAfterOneMove)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A move by three quads' places changes what the quad overlaps: a whole rebuild, with the
// overlap test that turns the redrawing down.
void BM_CanvasRebuildAfterAMoveThatChangesOverlaps(benchmark::State& state)
{
    MoveTheFirstQuadToAndFro(state, 30.0f);
}
BENCHMARK(BM_CanvasRebuildAfterAMoveThatChangesOverlaps)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The peer: every quad's four vertices carried through its matrix with its colour, and its six
// indices, written in order.
void BM_PlainQuadVertexLoop(benchmark::State& state)
{
    const int32_t quads = int32_t(state.range(0));
    std::vector<Matrix4x4f> matrices(size_t(quads), Matrix4x4f::identity);
    for (int32_t i = 0; i < quads; ++i)
        matrices[size_t(i)].SetTranslate(Vector3f(float(i % 100) * 10.0f - 512.0f, float(i / 100 % 76) * 10.0f - 384.0f, 0.0f));
    const Vector3f corners[4] = {{0, 0, 0}, {0, 12, 0}, {12, 12, 0}, {12, 0, 0}};
    const uint16_t quadIndices[6] = {0, 1, 2, 0, 2, 3};
    std::vector<UIVertex> vertices(size_t(quads) * 4);
    std::vector<uint16_t> indices(size_t(quads) * 6);
    for (auto _ : state)
    {
        for (int32_t q = 0; q < quads; ++q)
        {
            const Matrix4x4f& m = matrices[size_t(q)];
            for (int32_t v = 0; v < 4; ++v)
            {
                UIVertex& out = vertices[size_t(q) * 4 + size_t(v)];
                out.position = m.MultiplyPoint3(corners[v]);
                out.normal = m.MultiplyVector3(Vector3f(0.0f, 0.0f, -1.0f));
                const ColorRGBA32 color = ToColor32(ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
                out.color[0] = color.r;
                out.color[1] = color.g;
                out.color[2] = color.b;
                out.color[3] = color.a;
            }
            const uint16_t base = uint16_t((q * 4) % 65532);
            for (int32_t i = 0; i < 6; ++i)
                indices[size_t(q) * 6 + size_t(i)] = uint16_t(base + quadIndices[i]);
        }
        benchmark::DoNotOptimize(vertices.data());
        benchmark::DoNotOptimize(indices.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * quads);
}
BENCHMARK(BM_PlainQuadVertexLoop)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_CanvasFrameWithNothingChanged(benchmark::State& state)
{
    CanvasScene scene(int32_t(state.range(0)));
    for (auto _ : state)
        scene.Frame();
}
BENCHMARK(BM_CanvasFrameWithNothingChanged)->Arg(10000)->Unit(benchmark::kMicrosecond);
}  // namespace
