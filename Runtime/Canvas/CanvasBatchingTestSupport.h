#pragma once
// The fixture of the batching tests: the canvas classes with shaders, textures, meshes and cameras
// on the recording device, a 1024 x 768 screen, and the batches of a canvas after one frame.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Canvas/CanvasBatching.h"
#include "Runtime/Canvas/CanvasTestSupport.h"
#include "Runtime/Core/Utilities/InitCleanupCallbacks.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/Textures/Texture2D.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"
#include "Testing/RecordingGfxDevice/RecordingGfxDevice.h"

namespace canvastest
{
const ColorRGBAf kWhite(1.0f, 1.0f, 1.0f, 1.0f);

class CanvasBatchingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Environment = std::make_unique<ObjectModelEnvironment>(&RegisterClasses);
        RunInitCallbacks();
        InitializeFastPropertyNames();
        SetGfxDevice(new RecordingGfxDevice(kGfxRendererOpenGLES3x, {}));
        ASSERT_TRUE(GetGfxDevice().Initialize());
        GetCameraManager().SetDisplaySize(Vector2f(1024.0f, 768.0f));
    }
    void TearDown() override
    {
        DestroyAllLiveObjects();
        GetCameraManager().SetDisplaySize(Vector2f(0.0f, 0.0f));
        DestroyGfxDevice();
        CleanupFastPropertyNames();
        m_Environment.reset();
        RunCleanupCallbacks();
    }
    static void RegisterClasses(ClassRegistry& registry)
    {
        RegisterShaderClasses(registry);
        RegisterTextureClasses(registry);
        RegisterMeshClasses(registry);
        RegisterCameraClasses(registry);
        RegisterCanvasClasses(registry);
    }
    static Material* NewMaterial() { return Material::CreateMaterial(nullptr, 0); }
    static Texture2D* NewTexture(int32_t format = kTexFormatRGBA32)
    {
        Texture2D& texture = *CreateObject<Texture2D>(kMemBaseObject);
        texture.Reset();
        EXPECT_TRUE(texture.InitTexture(2, 2, format, 0));
        return &texture;
    }
    // The batches of the canvas after one frame, complete.
    static CanvasBatchData& Batch(Canvas& canvas)
    {
        BatchFrame();
        CanvasBatchData& data = canvas.GetBatchData();
        SyncCanvasBatchesForDrawing(data);
        return data;
    }
    static std::vector<int32_t> Depths(const CanvasBatchData& data)
    {
        std::vector<int32_t> depths;
        for (const CanvasSortRecord& record : data.sortRecords)
            depths.push_back(record.depth);
        return depths;
    }
    static int32_t SubBatchCount(const CanvasBatchData& data)
    {
        int32_t count = 0;
        for (const CanvasBatch& batch : data.batches)
            count += batch.subBatchCount;
        return count;
    }

    std::unique_ptr<ObjectModelEnvironment> m_Environment;
    LogCapture m_Log;
};

}  // namespace canvastest
