/*
 * Completes 64 command buffers from four threads, each buffer's handler raising the shared frame,
 * while the main thread polls and checks that the value never drops and ends at 64.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "Runtime/GfxDevice/Metal/MetalContext.h"

// Command buffers complete on the GPU's threads in any order; the main thread reads the
// completed frame while they do.
TEST(MetalContextConcurrency, CompletionHandlersOnOtherThreadsOnlyRaiseTheCompletedFrame)
{
    ResetMetalContext();
    constexpr int kFrames = 64;
    std::vector<mtl::CommandBufferRef> buffers;
    for (int frame = 1; frame <= kFrames; ++frame)
    {
        auto buffer = std::make_shared<mtl::CommandBuffer>();
        buffer->AddCompletedHandler([frame](mtl::CommandBuffer&) { MetalCompleteFrame(frame); });
        buffer->Commit();
        buffers.push_back(buffer);
    }
    std::vector<std::thread> gpu;
    for (int lane = 0; lane < 4; ++lane)
        gpu.emplace_back([&buffers, lane] {
            // Each lane takes every fourth buffer from the back: lane 0 goes 63, 59, down to 3.
            // The index is unsigned, so 3 - 4 wraps to a huge value and fails i < size, which ends
            // the loop.
            for (size_t i = buffers.size() - 1 - size_t(lane); i < buffers.size(); i -= 4)
                buffers[i]->Complete();
        });
    int32_t seen = 0;
    while (seen < kFrames)
    {
        const int32_t now = GetMetalContext().lastCompletedFrame.load(std::memory_order_acquire);
        ASSERT_GE(now, seen);
        seen = now;
        std::this_thread::yield();
    }
    for (std::thread& thread : gpu)
        thread.join();
    EXPECT_EQ(GetMetalContext().lastCompletedFrame.load(), kFrames);
    for (const mtl::CommandBufferRef& buffer : buffers)
        EXPECT_TRUE(buffer->IsCompleted());
    ResetMetalContext();
}
