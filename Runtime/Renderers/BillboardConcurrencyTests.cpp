// Billboard batches written by geometry jobs on four real workers: once the batch is drawn, its
// chunks hold exactly what the same batch writes without workers, several jobs a group and two
// assets interleaved included, and the jobs have given back every reference they held.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Core/Jobs/JobQueue.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Threads/ProcessorCount.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Renderers/BillboardAsset.h"
#include "Runtime/Renderers/BillboardDrawing.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLang/RuntimeShader.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/Textures/Texture.h"
#include "Testing/ObjectModelEnvironment.h"
#include "Testing/RecordingGfxDevice/RecordingGfxDevice.h"

namespace
{
void RegisterBillboardConcurrencyClasses(ClassRegistry& registry)
{
    RegisterShaderClasses(registry);
    RegisterTextureClasses(registry);
    RegisterMeshClasses(registry);
    RegisterRendererClasses(registry);
}

// Builds a triangle fan around corner 0: 4 corners give the triangles (0, 1, 2) and (0, 2, 3), so
// 6 indices, and 7 corners give 5 triangles with 15 indices. The data comes back with only the
// asset's reference on it, which the test counts on at its end.
BillboardAsset& NewAsset(uint32_t corners)
{
    BillboardAsset& asset = *CreateObject<BillboardAsset>(kMemBaseObject);
    asset.Reset();
    SharedBillboardData& data = asset.GetWritableData();
    for (uint32_t i = 0; i < corners; ++i)
        data.vertices.push_back(Vector2f(float(i), float(i % 2)));
    for (uint32_t i = 1; i + 1 < corners; ++i)
        for (const uint16_t index : {uint16_t(0), uint16_t(i), uint16_t(i + 1)})
            data.indices.push_back(index);
    return asset;
}

// Draws one fixed batch on a new device and returns every chunk's vertices followed by its indices
// as raw bytes. Nothing but the job setup around the call differs between two runs, so the results
// can be compared byte for byte.
std::vector<uint8_t> DrawOnFreshDevice(const SharedBillboardData& a, const SharedBillboardData& b)
{
    AdvanceDynamicVBOFrame();
    auto* device = new RecordingGfxDevice(kGfxRendererOpenGLES3x);
    SetGfxDevice(device);
    BeginBillboardBatch(3000);
    // Every third billboard uses b, starting with the first, so 1,000 of b lie scattered among
    // 2,000 of a and drawing has to sort them apart. Position, scale and rotation vary with i, so
    // an instance written to the wrong place shows up in the bytes.
    for (uint32_t i = 0; i < 3000; ++i)
        AddBillboardToBatch(i % 3 == 0 ? b : a, Vector3f(float(i), float(i % 17), 0), 1.0f + float(i % 5), 2.0f,
                            0.01f * float(i), 0.0f);
    ChannelAssignments channels;
    for (int32_t channel : {0, 3, 4})
        channels.Bind(channel, channel);
    DrawBillboardBatch(channels);
    std::vector<uint8_t> bytes;
    // The chunks belong to the device, so their contents are copied out before it is destroyed.
    for (const RecordedDynamicVBOChunk& chunk : device->GetRecordingDynamicVBO().GetChunks())
    {
        bytes.insert(bytes.end(), chunk.vertices.begin(), chunk.vertices.end());
        const auto* indices = reinterpret_cast<const uint8_t*>(chunk.indices.data());
        bytes.insert(bytes.end(), indices, indices + chunk.indices.size() * sizeof(uint16_t));
    }
    DestroyGfxDevice();
    return bytes;
}
} // namespace

TEST(BillboardConcurrency, BatchesWrittenOnFourWorkersMatchTheInlineBuild)
{
    ObjectModelEnvironment environment(&RegisterBillboardConcurrencyClasses);
    InitializeFastPropertyNames();
    ShaderLang::InitializeShaderLang();
    BillboardAsset& quad = NewAsset(4);
    BillboardAsset& fan = NewAsset(7);

    // Drawn before any job queue is created, which makes this the result without workers.
    const std::vector<uint8_t> inlineBytes = DrawOnFreshDevice(quad.GetData(), fan.GetData());
    // An override of 5 processors yields the 4 workers asserted below.
    SetProcessorCountOverride(5);
    CreateJobQueue("BillboardJobs", "Billboard Worker");
    ASSERT_EQ(GetJobWorkerCount(), 4u);
    const std::vector<uint8_t> workerBytes = DrawOnFreshDevice(quad.GetData(), fan.GetData());
    DestroyJobQueue();
    SetProcessorCountOverride(0);
    // Two empty results would compare equal, so the comparison means something only once bytes are
    // known to exist.
    ASSERT_FALSE(inlineBytes.empty());
    EXPECT_EQ(workerBytes, inlineBytes);
    // The one reference left is the asset's own; a higher count would mean a job kept its
    // reference.
    EXPECT_EQ(quad.GetData().GetRefCount(), 1);
    EXPECT_EQ(fan.GetData().GetRefCount(), 1);
    DestroyAllLiveObjects();
    ShaderLang::CleanupShaderLang();
    CleanupFastPropertyNames();
}
