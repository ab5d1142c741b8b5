// The sprite renderer's two paths over the same 10,000 quad sprites on the OpenGL ES device, drawn
// with the default sprite material's program into a render texture and waited for each iteration:
// each sprite through Render under its own world matrix beside all of them through RenderMultiple;
// the batched path's geometry jobs for one full draw of 8,129 sprites on 1 and 4 workers
// (recording device, so only the jobs and the chunk are measured); and one sprite's vertices
// written through the vector kernels beside the generic reference writer.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Runtime/Camera/Benchmarks/BuiltinShadersBenchmarkSetup.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Jobs/JobQueue.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/VertexTransformReference.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Threads/ProcessorCount.h"
#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Renderers/SpriteRenderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Testing/ObjectModelEnvironment.h"
#include "Testing/RecordingGfxDevice/RecordingGfxDevice.h"

namespace
{
constexpr int32_t kSpriteCount = 10000;
constexpr int32_t kFullDrawSprites = 8129;

void RegisterSpriteBenchmarkClasses(ClassRegistry& registry)
{
    RegisterShaderClasses(registry);
    RegisterTextureClasses(registry);
    RegisterMeshClasses(registry);
    RegisterRendererClasses(registry);
}

// Renderers of one quad sprite in a row, with the batch the loops would hand over.
struct SpriteRow
{
    ObjectModelEnvironment environment{&RegisterSpriteBenchmarkClasses};
    std::vector<SpriteRenderer*> renderers;
    std::vector<BatchInstance> instances;
    ChannelAssignments channels;

    explicit SpriteRow(int32_t count)
    {
        InitializeFastPropertyNames();
        Sprite* sprite = CreateObject<Sprite>(kMemBaseObject);
        sprite->Initialize(nullptr, Rectf(0, 0, 16, 16), Vector2f(0.5f, 0.5f), 0, kSpriteMeshTypeFullRect,
                           Vector4f(0, 0, 0, 0), false, 100.0f);
        for (int32_t i = 0; i < count; ++i)
        {
            Kolvi::GameObject& object = CreateGameObject("Sprite", {"Transform", "SpriteRenderer"});
            SpriteRenderer& renderer = *object.QueryComponent<SpriteRenderer>();
            renderer.SetSprite(sprite);
            renderers.push_back(&renderer);
            BatchInstance instance;
            instance.worldMatrix.SetTranslate(Vector3f(0.01f * float(i % 100), 0.01f * float(i / 100), 1.0f));
            instance.renderer = &renderer;
            instances.push_back(instance);
        }
        channels.Bind(kVertexChannelPosition, 0);
        channels.Bind(kVertexChannelColor, 1);
        channels.Bind(kVertexChannelTexCoord0, 2);
    }
    ~SpriteRow()
    {
        DestroyAllLiveObjects();
        CleanupFastPropertyNames();
    }
    BatchDescription Batch(int32_t count) const
    {
        BatchDescription batch;
        batch.instances = instances.data();
        batch.count = count;
        return batch;
    }
};

void EndFrame(GfxDevice& device)
{
    device.EndGeometryJobFrame();
    device.EndDynamicVBOFrame(uint64_t(AdvanceDynamicVBOFrame()));
}

// 10,000 white sprites of 0.02 units in a 100 x 100 grid over the clip square, one pixel or two each
// in a 128 x 128 render texture, in the default sprite material with its pass applied: the draws
// cost what a real program and target cost, and the fill stays small beside them.
struct DrawnSpriteGrid
{
    static constexpr int32_t kTargetSize = 128;
    static constexpr int32_t kColumns = 100;

    BuiltinShadersBenchmarkSetup setup;
    std::vector<BatchInstance> instances;
    const ChannelAssignments* channels = nullptr;

    DrawnSpriteGrid()
    {
        if (!setup.IsReady())
            return;
        GlobalCallbacks::Get().afterGraphicsInitialized.Invoke();
        Material* material = GetDefaultSpriteMaterial();
        if (!material)
            return;
        Texture2D& texture = *CreateObject<Texture2D>(kMemBaseObject);
        texture.Reset();
        texture.InitTexture(4, 4, kTexFormatRGBA32, 0);
        const std::vector<ColorRGBA32> white(16, ColorRGBA32(255, 255, 255, 255));
        texture.SetPixels32(0, white.data(), 16);
        texture.Apply(false, false);
        Sprite* sprite = CreateObject<Sprite>(kMemBaseObject);
        sprite->Initialize(&texture, Rectf(0, 0, 4, 4), Vector2f(0.5f, 0.5f), 0, kSpriteMeshTypeFullRect,
                           Vector4f(0, 0, 0, 0), false, 200.0f);
        for (int32_t i = 0; i < kSpriteCount; ++i)
        {
            Kolvi::GameObject& object = CreateGameObject("Sprite", {"Transform", "SpriteRenderer"});
            SpriteRenderer& renderer = *object.QueryComponent<SpriteRenderer>();
            renderer.SetSprite(sprite);
            BatchInstance instance;
            instance.worldMatrix.SetTranslate(
                Vector3f(-0.99f + 0.02f * float(i % kColumns), -0.99f + 0.02f * float(i / kColumns), 0.0f));
            instance.renderer = &renderer;
            instances.push_back(instance);
        }
        RenderTexture& target = *CreateObject<RenderTexture>(kMemBaseObject);
        target.Reset();
        target.SetWidth(kTargetSize);
        target.SetHeight(kTargetSize);
        target.SetDepthFormat(RenderTexture::kDepthFormatNone);
        target.AwakeFromLoad(kDefaultAwakeFromLoad);
        if (!target.Create() || !RenderTexture::SetActive(&target))
            return;
        GfxDevice& device = setup.Device();
        device.SetViewport(GfxRect{0, 0, kTargetSize, kTargetSize});
        device.SetProjectionMatrix(Matrix4x4f::identity);
        device.SetViewMatrix(Matrix4x4f::identity);
        channels = material->SetPass(0, *GetGlobalPassApplyContext(), 0);
    }
    // The objects go while the device lives: the shaders' programs are the device's to delete.
    ~DrawnSpriteGrid() { DestroyAllLiveObjects(); }
    DrawnSpriteGrid(const DrawnSpriteGrid&) = delete;
    DrawnSpriteGrid& operator=(const DrawnSpriteGrid&) = delete;

    BatchDescription Batch() const
    {
        BatchDescription batch;
        batch.instances = instances.data();
        batch.count = int32_t(instances.size());
        return batch;
    }
};

// Ends the frame as the player does: the device's own end lets its buffers be reused once the
// GPU is past them, so the frames measure the reused buffers, not new ones each frame.
void EndDrawnFrame(GfxDevice& device)
{
    device.FinishRendering();
    device.EndGeometryJobFrame();
    device.EndFrame();
    device.EndDynamicVBOFrame(uint64_t(AdvanceDynamicVBOFrame()));
}

void BM_SpritesThroughRender(benchmark::State& state)
{
    DrawnSpriteGrid grid;
    if (!grid.channels)
    {
        state.SkipWithError("no OpenGL ES device or no default sprite material");
        return;
    }
    GfxDevice& device = grid.setup.Device();
    for (auto _ : state)
    {
        for (const BatchInstance& instance : grid.instances)
        {
            device.SetWorldMatrixAndType(instance.worldMatrix, 0);
            instance.renderer->Render(0, *grid.channels);
        }
        EndDrawnFrame(device);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSpriteCount);
}
BENCHMARK(BM_SpritesThroughRender)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SpritesThroughRenderMultiple(benchmark::State& state)
{
    DrawnSpriteGrid grid;
    if (!grid.channels)
    {
        state.SkipWithError("no OpenGL ES device or no default sprite material");
        return;
    }
    GfxDevice& device = grid.setup.Device();
    const BatchDescription batch = grid.Batch();
    for (auto _ : state)
    {
        grid.instances[0].renderer->RenderMultiple(batch, *grid.channels);
        EndDrawnFrame(device);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSpriteCount);
}
BENCHMARK(BM_SpritesThroughRenderMultiple)->Unit(benchmark::kMillisecond)->UseRealTime();

// One full draw of the batched path with the process-wide job queue of state.range(0) workers.
void BM_SpriteGeometryJobsOfOneDraw(benchmark::State& state)
{
    SetProcessorCountOverride(int(state.range(0)) + 1);
    CreateJobQueue("SpriteBenchmark", "Sprite Worker");
    SetGfxDevice(new RecordingGfxDevice(kGfxRendererOpenGLES3x));
    {
        SpriteRow row(kFullDrawSprites);
        const BatchDescription batch = row.Batch(kFullDrawSprites);
        for (auto _ : state)
        {
            row.renderers[0]->RenderMultiple(batch, row.channels);
            EndFrame(GetGfxDevice());
        }
        state.SetItemsProcessed(int64_t(state.iterations()) * kFullDrawSprites);
    }
    DestroyGfxDevice();
    DestroyJobQueue();
    SetProcessorCountOverride(0);
}
BENCHMARK(BM_SpriteGeometryJobsOfOneDraw)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// A 64-vertex sprite with normals and tangents, 1,000 times per iteration.
struct SpriteVertices
{
    std::vector<SpriteVertex> source = std::vector<SpriteVertex>(64);
    std::vector<uint16_t> indices = std::vector<uint16_t>(96, 3);
    std::vector<uint8_t> destination = std::vector<uint8_t>(64 * 52);
    std::vector<uint16_t> indexDestination = std::vector<uint16_t>(96);
    Matrix4x4f matrix = Matrix4x4f().SetTRS(Vector3f(1, 2, 3), Quaternionf(0.1f, 0.2f, 0.3f, 0.9f), Vector3f(1, 2, 1));

    SpriteVertices()
    {
        for (size_t i = 0; i < source.size(); ++i)
            source[i] = SpriteVertex{Vector3f(float(i), 0.5f * float(i), 0.0f), Vector2f(0.1f, 0.2f)};
    }
};
constexpr int32_t kSpriteWrites = 1000;
constexpr uint32_t kNormalTangentMask = 0x8F;

void BM_SpriteVerticesThroughKernels(benchmark::State& state)
{
    SpriteVertices data;
    for (auto _ : state)
        for (int32_t i = 0; i < kSpriteWrites; ++i)
        {
            uint8_t* vertexWrite = data.destination.data();
            uint16_t* indexWrite = data.indexDestination.data();
            WriteSpriteGeometry(vertexWrite, indexWrite, kNormalTangentMask, data.matrix,
                                reinterpret_cast<const uint8_t*>(data.source.data()), 64, data.indices.data(), 96,
                                0xFF8040FFu, 0);
            benchmark::DoNotOptimize(data.destination.data());
        }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSpriteWrites * 64);
}
BENCHMARK(BM_SpriteVerticesThroughKernels);

// The peer: the generic writer the kernels are checked against, with the same index copy.
void BM_SpriteVerticesThroughGenericWriter(benchmark::State& state)
{
    SpriteVertices data;
    for (auto _ : state)
        for (int32_t i = 0; i < kSpriteWrites; ++i)
        {
            reference::TransformSprites(true, true, data.source.data(), data.source.data() + data.source.size(), data.matrix,
                             data.destination.data(), 0xFF8040FFu);
            std::memcpy(data.indexDestination.data(), data.indices.data(), 96 * sizeof(uint16_t));
            benchmark::DoNotOptimize(data.destination.data());
        }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSpriteWrites * 64);
}
BENCHMARK(BM_SpriteVerticesThroughGenericWriter);
} // namespace
