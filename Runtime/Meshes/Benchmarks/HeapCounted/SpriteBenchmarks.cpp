// Initialising a rectangle sprite (its four vertices and six indices written in place into the
// shared arrays) beside writing the same vertices and indices into two std::vectors that already
// have the room, counting heap allocations on both.
#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/Core/GameObjects/Benchmarks/HeapCounted/AllocationCounter.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/Sprite.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
constexpr int32_t kInitializationsPerIteration = 1000;

void RegisterClasses(ClassRegistry& registry)
{
    RegisterTextureClasses(registry);
    RegisterMeshClasses(registry);
}

void BM_SpriteInitializeRectangle(benchmark::State& state)
{
    ObjectModelEnvironment environment{&RegisterClasses};
    Texture2D* texture = CreateObject<Texture2D>(kMemBaseObject);
    texture->InitTexture(128, 128, kTexFormatRGBA32, 0);
    Sprite* sprite = CreateObject<Sprite>(kMemBaseObject);
    const Vector4f border(0, 0, 0, 0);
    // The first initialisation gives the arrays their capacity.
    sprite->Initialize(texture, Rectf(16, 16, 64, 64), Vector2f(0.5f, 0.5f), 0, kSpriteMeshTypeFullRect, border,
                       false, 100.0f);
    uint64_t allocations = 0;
    for (auto _ : state)
    {
        const uint64_t before = GetHeapAllocationCount();
        for (int32_t i = 0; i < kInitializationsPerIteration; ++i)
        {
            sprite->Initialize(texture, Rectf(16, 16, float(64 + (i & 1)), 64), Vector2f(0.5f, 0.5f), 0,
                               kSpriteMeshTypeFullRect, border, false, 100.0f);
            benchmark::DoNotOptimize(sprite->GetRenderData().GetSharedData().vertices.data());
        }
        allocations += GetHeapAllocationCount() - before;
    }
    state.counters["allocations per iteration"] = double(allocations) / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * kInitializationsPerIteration);
    DestroyAllLiveObjects();
}
BENCHMARK(BM_SpriteInitializeRectangle)->Repetitions(5);

// The peer: the same corners, computed from the same rectangle, pivot and pixels per unit (kept
// opaque to the optimiser, as the sprite's arguments are), and the same indices assigned into two
// vectors with capacity.
void BM_RectangleIntoTwoVectors(benchmark::State& state)
{
    std::vector<SpriteVertex> vertices;
    std::vector<uint16_t> indices;
    vertices.reserve(4);
    indices.reserve(6);
    float pixelsPerUnit = 100.0f, height = 64.0f;
    Vector2f pivot(0.5f, 0.5f);
    uint64_t allocations = 0;
    for (auto _ : state)
    {
        const uint64_t before = GetHeapAllocationCount();
        for (int32_t i = 0; i < kInitializationsPerIteration; ++i)
        {
            float width = float(64 + (i & 1));
            benchmark::DoNotOptimize(width);
            benchmark::DoNotOptimize(height);
            benchmark::DoNotOptimize(pivot);
            benchmark::DoNotOptimize(pixelsPerUnit);
            const float p = pixelsPerUnit, hw = width * 0.5f, hh = height * 0.5f;
            const Vector2f offset(width * pivot.x - hw, height * pivot.y - hh);
            const float left = (-hw - offset.x) / p, right = (hw - offset.x) / p;
            const float top = (hh - offset.y) / p, bottom = (-hh - offset.y) / p;
            vertices.resize(4);
            vertices[0] = {Vector3f(left, top, 0.0f), Vector2f(0.0f, 0.0f)};
            vertices[1] = {Vector3f(right, top, 0.0f), Vector2f(0.0f, 0.0f)};
            vertices[2] = {Vector3f(left, bottom, 0.0f), Vector2f(0.0f, 0.0f)};
            vertices[3] = {Vector3f(right, bottom, 0.0f), Vector2f(0.0f, 0.0f)};
            indices.resize(6);
            indices[0] = 0, indices[1] = 1, indices[2] = 2, indices[3] = 2, indices[4] = 1, indices[5] = 3;
            benchmark::DoNotOptimize(vertices.data());
            benchmark::DoNotOptimize(indices.data());
        }
        allocations += GetHeapAllocationCount() - before;
    }
    state.counters["allocations per iteration"] = double(allocations) / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * kInitializationsPerIteration);
}
BENCHMARK(BM_RectangleIntoTwoVectors)->Repetitions(5);
} // namespace
