// The batched sprite path with its geometry jobs on four real workers: the chunk the draw reads
// is complete when the chunk's fence is synced, holds what the same batch writes inline, and the
// workers give every reference on the sprites' data back.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Jobs/JobQueue.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Threads/ProcessorCount.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Renderers/SpriteRenderer.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/Textures/Texture.h"
#include "Testing/ObjectModelEnvironment.h"
#include "Testing/RecordingGfxDevice/RecordingGfxDevice.h"

namespace
{
void RegisterSpriteConcurrencyClasses(ClassRegistry& registry)
{
    RegisterShaderClasses(registry);
    RegisterTextureClasses(registry);
    RegisterMeshClasses(registry);
    RegisterRendererClasses(registry);
}

// The vertex and index bytes of the batch's chunks, in order.
std::vector<uint8_t> DrawBatch(const std::vector<BatchInstance>& instances, const ChannelAssignments& channels)
{
    // Each run gets a fresh device, so its chunk list holds this batch alone. The bytes are copied
    // out before DestroyGfxDevice takes the chunks away.
    auto* device = new RecordingGfxDevice(kGfxRendererOpenGLES3x);
    SetGfxDevice(device);
    BatchDescription batch;
    batch.instances = instances.data();
    batch.count = int32_t(instances.size());
    instances[0].renderer->RenderMultiple(batch, channels);
    std::vector<uint8_t> bytes;
    for (const RecordedDynamicVBOChunk& chunk : device->GetRecordingDynamicVBO().GetChunks())
    {
        EXPECT_TRUE(chunk.released);
        EXPECT_EQ(chunk.drawCount, 1u);
        bytes.insert(bytes.end(), chunk.vertices.begin(), chunk.vertices.end());
        // The indices are 16-bit, so their byte length is the count times two; vertices and
        // indices of a chunk go into one stream that a single comparison covers.
        const auto* indices = reinterpret_cast<const uint8_t*>(chunk.indices.data());
        bytes.insert(bytes.end(), indices, indices + chunk.indices.size() * sizeof(uint16_t));
    }
    DestroyGfxDevice();
    return bytes;
}
} // namespace

TEST(SpriteRendererConcurrency, JobsOnFourWorkersWriteWhatTheInlineRunWritesAndReleaseEveryReference)
{
    ObjectModelEnvironment environment(&RegisterSpriteConcurrencyClasses);
    InitializeFastPropertyNames();
    std::vector<Sprite*> sprites;
    for (const float pixels : {16.0f, 40.0f})
    {
        Sprite& sprite = *CreateObject<Sprite>(kMemBaseObject);
        sprite.Initialize(nullptr, Rectf(0, 0, pixels, pixels), Vector2f(0.5f, 0.5f), 0, kSpriteMeshTypeFullRect,
                          Vector4f(0, 0, 0, 0), false, 100.0f);
        sprites.push_back(&sprite);
    }
    // Two draws' worth of sprites, mixed sizes, tints and flips.
    std::vector<BatchInstance> instances;
    // 9000 quads are 36,000 vertices. The first draw takes 8129 sprites (127 full jobs of 64 and
    // one sprite more), the second the remaining 871 in 14 jobs. Each sprite has its own position,
    // so a job that writes at a wrong offset changes the bytes.
    for (int32_t i = 0; i < 9000; ++i)
    {
        Kolvi::GameObject& object = CreateGameObject("Sprite", {"Transform", "SpriteRenderer"});
        SpriteRenderer& renderer = *object.QueryComponent<SpriteRenderer>();
        renderer.SetSprite(sprites[size_t(i % 2)]);
        renderer.SetColor(ColorRGBAf(float(i % 7) / 7.0f, 0.5f, 1.0f, 1.0f));
        renderer.SetFlipX(i % 3 == 0);
        BatchInstance instance;
        instance.worldMatrix.SetTranslate(Vector3f(float(i % 100), float(i / 100), 1.0f));
        instance.renderer = &renderer;
        instances.push_back(instance);
    }
    ChannelAssignments channels;
    channels.Bind(kVertexChannelPosition, 0);
    channels.Bind(kVertexChannelNormal, 1);
    channels.Bind(kVertexChannelColor, 2);
    channels.Bind(kVertexChannelTexCoord0, 3);

    // This run has to come before CreateJobQueue: with no workers yet, its bytes are the reference
    // for the second run.
    const std::vector<uint8_t> inlineBytes = DrawBatch(instances, channels);
    // The override must be in place before the queue is created; five processors give the four
    // workers asserted below.
    SetProcessorCountOverride(5);
    CreateJobQueue("SpriteJobs", "Sprite Worker");
    ASSERT_EQ(GetJobWorkerCount(), 4u);
    const std::vector<uint8_t> workerBytes = DrawBatch(instances, channels);
    DestroyJobQueue();
    SetProcessorCountOverride(0);

    // Two empty results would compare equal, so the reference run must have written something.
    ASSERT_FALSE(inlineBytes.empty());
    EXPECT_EQ(workerBytes, inlineBytes);
    // The one count left is the sprite's own. Both runs took references on these two sprites, 9000
    // renderers each time, so a single one kept by a worker shows here.
    for (Sprite* sprite : sprites)
        EXPECT_EQ(sprite->GetRenderData().GetSharedData().GetRefCount(), 1);
    DestroyAllLiveObjects();
    CleanupFastPropertyNames();
}
