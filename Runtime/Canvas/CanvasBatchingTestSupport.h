#pragma once
// The fixture of the batching tests: the canvas test environment on the recording device with a
// 1024 x 768 screen, and the batches of a canvas after one frame.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Runtime/Canvas/CanvasBatching.h"
#include "Runtime/Canvas/CanvasTestEnvironment.h"
#include "Runtime/Canvas/CanvasTestSupport.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Textures/Texture2D.h"
#include "Testing/LogCapture.h"

namespace canvastest
{
const ColorRGBAf kWhite(1.0f, 1.0f, 1.0f, 1.0f);

class CanvasBatchingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Canvases =
            std::make_unique<CanvasTestEnvironment>(Vector2f(1024.0f, 768.0f), CanvasTestEnvironment::kRecordingDevice);
        ASSERT_TRUE(m_Canvases->deviceReady);
    }
    void TearDown() override { m_Canvases.reset(); }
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

    std::unique_ptr<CanvasTestEnvironment> m_Canvases;
    LogCapture m_Log;
};

}  // namespace canvastest
