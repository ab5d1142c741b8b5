/*
 * Runs the client against a recording device in place of a real one, so that each call that comes
 * out at the far end can be counted. The first two tests drive a render thread through a 64 KiB
 * ring, one checking how BeginFrame waits for slow presents and the other keeping many kinds of
 * command in flight while the ring wraps. The last refuses the thread and expects the same calls
 * to arrive synchronously. In each test the factory is set before StartWorker, which makes the
 * device from it, and cleared after the client is gone.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/Threaded/ThreadedDisplayList.h"
#include "Testing/LogCapture.h"
#include "Testing/RecordingGfxDevice/RecordingGfxDevice.h"
#include "Testing/ThreadCreationRefused.h"

namespace
{
// At 20,000 bytes of vertices a frame this sends about 200 MB through the 64 KiB ring, some three
// thousand times its size.
constexpr int32_t kFrames = 10000;

// The platform's present, which the recording device's present calls: it takes its time, then
// counts the presents done.
std::atomic<int32_t> g_PresentsDone{0};
// Atomic, like the count, because the test thread sets it and the render thread reads it.
std::atomic<int64_t> g_PresentMicroseconds{0};

void SlowPlatformPresent(const GfxDevice&)
{
    std::this_thread::sleep_for(std::chrono::microseconds(g_PresentMicroseconds.load()));
    // Counted after the sleep, so a count of n means n presents have fully ended, not merely
    // begun.
    g_PresentsDone.fetch_add(1);
}

// However long the present takes, BeginFrame returns only once the last present is done, frame
// after frame, so no signal is left over for a later frame.
TEST(GfxDeviceClientConcurrency, BeginFrameReturnsOnlyOnceTheLastPresentIsDone)
{
    // Restored on every exit, a failed assertion too, so later tests get the product present.
    struct RestorePlatform
    {
        // Copied when the object is constructed, which has to come before the present function is
        // replaced below.
        GfxDevicePlatform platform = GetGfxDevicePlatform();
        ~RestorePlatform()
        {
            SetGfxDeviceFactory({});
            GetGfxDevicePlatform() = platform;
        }
    } restore;
    GetGfxDevicePlatform().presentFrame = SlowPlatformPresent;
    SetGfxDeviceFactory([](GfxDeviceRenderer renderer) { return std::make_unique<RecordingGfxDevice>(renderer); });
    for (const int64_t presentMicroseconds : {0, 200, 20000})
    {
        SCOPED_TRACE(presentMicroseconds);
        g_PresentMicroseconds.store(presentMicroseconds);
        // Reset while no client exists, so no render thread can still be adding to the count.
        g_PresentsDone.store(0);
        {
            GfxDeviceClient client(true, 64 * 1024);
            ASSERT_TRUE(client.StartWorker(kGfxRendererOpenGLES3x));
            const float color[4] = {0.0f, 0.5f, 1.0f, 1.0f};
            constexpr int32_t kSlowFrames = 12;
            for (int32_t frame = 0; frame < kSlowFrames; ++frame)
            {
                client.BeginFrame();
                // Before frame 3, presents 0 to 2 have been issued, so the count must be exactly
                // 3. A BeginFrame satisfied by an earlier present's signal would return too soon
                // and read a lower number.
                EXPECT_EQ(g_PresentsDone.load(), frame);
                client.Clear(kGfxClearColor, color, 1.0f, 0);
                client.EndFrame();
                client.PresentBackBuffer();
            }
            // The loop's last check sees only 11 presents, so one more BeginFrame is needed to
            // wait for the twelfth.
            client.BeginFrame();
            EXPECT_EQ(g_PresentsDone.load(), kSlowFrames);
            client.EndFrame();
            client.FinishRendering();
        }
    }
}

TEST(GfxDeviceClientConcurrency, FramesOfMixedCommandsCrossAWrappingRing)
{
    SetGfxDeviceFactory([](GfxDeviceRenderer renderer) { return std::make_unique<RecordingGfxDevice>(renderer); });
    {
        GfxDeviceClient client(true, 64 * 1024);
        ASSERT_TRUE(client.StartWorker(kGfxRendererOpenGLES3x));
        // The cast holds because the factory above makes this type. The reference is valid only
        // while the client lives.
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
            // Four descriptions recur, so from frame 4 onwards each request repeats one made
            // before.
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
                // 48 bytes are the 4 vertices of 12 bytes asked for, and the 6 indices all name
                // vertex 0.
                std::memset(chunk.vertices, 1, 48);
                std::fill_n(chunk.indices, 6, uint16_t(0));
                client.GetDynamicVBO()->ReleaseChunk(chunk, 4, 6);
                client.GetDynamicVBO()->DrawChunk(chunk, ChannelAssignments(), 1, declaration);
            }
            client.CallDisplayList(list, nullptr);
            if (frame % 10 == 0)
            {
                // Waits on the fence inserted ten frames earlier, so the render thread can lag
                // without falling behind indefinitely. At frame 0 nothing has been inserted and
                // the value is still 0.
                client.WaitOnCPUFence(fence);
                fence = client.InsertCPUFence();
            }
            if (frame % 100 == 0)
            {
                // The render thread appends to the recorded calls, so they are read here only
                // between taking the device and handing it back.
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
        // The counts below are read without ownership, so every command still in the ring has to
        // be executed first.
        client.FinishRendering();
        // The dynamic chunk drawn each frame is not part of this count; only the direct
        // DrawBuffers calls are.
        EXPECT_EQ(real.CountCalls(GfxDeviceCall::DrawBuffers), size_t(kFrames));
        // The end of the recording played the list once as well.
        EXPECT_EQ(real.CountCalls(GfxDeviceCall::Clear), size_t(kFrames) + 1);
        EXPECT_EQ(real.CountCalls(GfxDeviceCall::PresentBackBuffer), size_t(kFrames));
        // A full count also shows that BeginBufferWrite never returned null, which the condition
        // in the loop would have skipped silently.
        EXPECT_EQ(real.CountCalls(GfxDeviceCall::EndBufferWrite), size_t(kFrames));
        EXPECT_EQ(real.GetRecordingDynamicVBO().GetEndedFrames(), uint32_t(kFrames));
    }
    SetGfxDeviceFactory({});
}
// A render thread the system refuses leaves a client that draws on its caller's thread: one
// error, and every call reaches the real device before it returns.
TEST(GfxDeviceClientConcurrency, WithoutItsRenderThreadTheClientDrawsDirectlyAfterOneError)
{
    SetGfxDeviceFactory([](GfxDeviceRenderer renderer) { return std::make_unique<RecordingGfxDevice>(renderer); });
    LogCapture log;
    {
        std::unique_ptr<GfxDeviceClient> client;
        {
            // The refusal covers only the start of the worker. The client is declared outside this
            // block so that it outlives it.
            ThreadCreationRefused refused;
            client = std::make_unique<GfxDeviceClient>(true);
            ASSERT_TRUE(client->StartWorker(kGfxRendererOpenGLES3x));
        }
        EXPECT_FALSE(client->IsThreaded());
        EXPECT_FALSE(client->GetWorker().IsThreaded());
        EXPECT_EQ(log.CountMessage("Error creating thread 'KolviGfxDeviceWorker': " + std::to_string(EAGAIN)), 1u);
        EXPECT_EQ(log.GetMessages().size(), 1u);
        // True without taking ownership, since the device was made on this thread and stays there.
        EXPECT_TRUE(IsRealGfxDeviceThread());

        auto& real = static_cast<RecordingGfxDevice&>(client->GetRealDevice());
        // Drops the calls made while the client was being linked, so the counts below start from
        // zero.
        real.ClearCalls();
        VertexBuffer* buffer = client->CreateVertexBuffer();
        const std::vector<uint8_t> bytes(36, 1);
        client->UpdateBuffer(buffer, kGfxBufferDynamic, 0, uint32_t(bytes.size()), bytes.data());
        const VertexStream stream{buffer, 12};
        DrawBuffersRange range;
        range.indexCount = 3;
        client->BeginFrame();
        client->DrawBuffers(nullptr, &stream, 1, &range, 1, nullptr, ChannelAssignments());
        // Reached at once: no ring, no render thread to wait for.
        EXPECT_EQ(real.CountCalls(GfxDeviceCall::DrawBuffers), 1u);
        // The caller passes the client's proxy, and the real device must receive the buffer behind
        // it.
        EXPECT_EQ(real.GetLastDraw().streams.at(0).buffer, RealBuffer(buffer));
        EXPECT_EQ(RecordingGfxDevice::GetBufferBytes(*RealBuffer(buffer)), bytes);
        client->EndFrame();
        client->PresentBackBuffer();
        EXPECT_EQ(real.CountCalls(GfxDeviceCall::PresentBackBuffer), 1u);
        client->DeleteBuffer(buffer);
        client->FinishRendering();
    }
    SetGfxDeviceFactory({});
    // Checked again after the client is destroyed, so shutting down without a render thread must
    // not log anything either.
    EXPECT_EQ(log.GetMessages().size(), 1u);
}
}  // namespace
