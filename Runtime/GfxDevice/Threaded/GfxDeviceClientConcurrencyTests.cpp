#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/Threaded/ThreadedDisplayList.h"
#include "Testing/RecordingGfxDevice/RecordingGfxDevice.h"

namespace
{
constexpr int32_t kFrames = 10000;

TEST(GfxDeviceClientConcurrency, FramesOfMixedCommandsCrossAWrappingRing)
{
    SetGfxDeviceFactory([](GfxDeviceRenderer renderer) { return std::make_unique<RecordingGfxDevice>(renderer); });
    {
        GfxDeviceClient client(true, 64 * 1024);
        ASSERT_TRUE(client.StartWorker(kGfxRendererOpenGLES3x));
        auto& real = static_cast<RecordingGfxDevice&>(client.GetRealDevice());
        const float color[4] = {0.0f, 0.5f, 1.0f, 1.0f};

        ASSERT_TRUE(client.BeginRecording());
        client.SetViewport({0, 0, 64, 64});
        client.Clear(kGfxClearColor, color, 1.0f, 0);
        ThreadedDisplayList* list = nullptr;
        ASSERT_TRUE(client.EndRecording(&list, nullptr));

        VertexBuffer* buffer = client.CreateVertexBuffer();
        // Larger than a quarter of the ring, so the ring wraps every few frames.
        std::vector<uint8_t> vertices(20000, 3);
        VertexChannelsLayout layout;
        layout.channels[0] = {0, 0, 0, 3};
        const VertexDeclaration* declaration = client.GetVertexDeclaration(layout);
        uint32_t fence = 0;
        for (int32_t frame = 0; frame < kFrames; ++frame)
        {
            client.BeginFrame();
            GfxBlendState blend;
            blend.srcBlend = uint8_t(frame % 4);
            client.SetBlendState(client.CreateBlendState(blend));
            client.UpdateBuffer(buffer, kGfxBufferDynamic, 0, uint32_t(vertices.size()), vertices.data());
            if (void* write = client.BeginBufferWrite(buffer, 0, 64))
            {
                std::memset(write, frame & 0xFF, 64);
                client.EndBufferWrite(buffer, 64);
            }
            const VertexStream stream{buffer, 12};
            DrawBuffersRange range;
            range.vertexCount = 3;
            client.DrawBuffers(nullptr, &stream, 1, &range, 1, declaration, ChannelAssignments());
            DynamicVBOChunkHandle chunk;
            if (client.GetDynamicVBO()->GetChunk(12, 4, 6, kPrimitiveTriangles, chunk))
            {
                std::memset(chunk.vertices, 1, 48);
                std::fill_n(chunk.indices, 6, uint16_t(0));
                client.GetDynamicVBO()->ReleaseChunk(chunk, 4, 6);
                client.GetDynamicVBO()->DrawChunk(chunk, ChannelAssignments(), 1, declaration);
            }
            client.CallDisplayList(list, nullptr);
            if (frame % 10 == 0)
            {
                client.WaitOnCPUFence(fence);
                fence = client.InsertCPUFence();
            }
            if (frame % 100 == 0)
            {
                client.AcquireThreadOwnership();
                EXPECT_TRUE(IsRealGfxDeviceThread());
                EXPECT_FALSE(real.GetCalls().empty());
                client.ReleaseThreadOwnership();
            }
            client.EndFrame();
            client.PresentBackBuffer();
            client.EndDynamicVBOFrame(uint64_t(AdvanceDynamicVBOFrame()));
        }
        list->Release(kMemGfxDevice);
        client.DeleteBuffer(buffer);
        client.FinishRendering();
        EXPECT_EQ(real.CountCalls(GfxDeviceCall::DrawBuffers), size_t(kFrames));
        // The end of the recording played the list once as well.
        EXPECT_EQ(real.CountCalls(GfxDeviceCall::Clear), size_t(kFrames) + 1);
        EXPECT_EQ(real.CountCalls(GfxDeviceCall::PresentBackBuffer), size_t(kFrames));
        EXPECT_EQ(real.CountCalls(GfxDeviceCall::EndBufferWrite), size_t(kFrames));
        EXPECT_EQ(real.GetRecordingDynamicVBO().GetEndedFrames(), uint32_t(kFrames));
    }
    SetGfxDeviceFactory({});
}
}  // namespace
