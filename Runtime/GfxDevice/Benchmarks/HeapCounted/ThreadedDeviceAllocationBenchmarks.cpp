// Recording draws into the threaded device's ring allocates nothing, on either thread.
#include <benchmark/benchmark.h>

#include "Runtime/Core/GameObjects/Benchmarks/HeapCounted/AllocationCounter.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceClient.h"
#include "Testing/RecordingGfxDevice/RecordingGfxDevice.h"

namespace
{
constexpr int32_t kDraws = 1000;
constexpr int64_t kIterations = 200;

void BM_ThreadedClientDrawBuffersAllocations(benchmark::State& state)
{
    SetGfxDeviceFactory([](GfxDeviceRenderer renderer) { return std::make_unique<RecordingGfxDevice>(renderer); });
    {
        GfxDeviceClient client(true);
        client.StartWorker(kGfxRendererOpenGLES3x);
        auto& real = static_cast<RecordingGfxDevice&>(client.GetRealDevice());
        VertexBuffer* buffer = client.CreateVertexBuffer();
        VertexChannelsLayout layout;
        layout.channels[0] = {0, 0, 0, 3};
        const VertexDeclaration* declaration = client.GetVertexDeclaration(layout);
        // The recording device's log must not grow while it is counted.
        client.AcquireThreadOwnership();
        real.ReserveCalls(size_t(kDraws * (kIterations + 1)) + 16);
        client.ReleaseThreadOwnership();
        const VertexStream stream{buffer, 12};
        DrawBuffersRange range;
        range.vertexCount = 3;
        // The recording device keeps its last draw; the first one sizes that copy.
        client.DrawBuffers(nullptr, &stream, 1, &range, 1, declaration, ChannelAssignments());
        client.FinishRendering();
        const uint64_t before = GetHeapAllocationCount();
        for (auto _ : state)
        {
            for (int32_t draw = 0; draw < kDraws; ++draw)
                client.DrawBuffers(nullptr, &stream, 1, &range, 1, declaration, ChannelAssignments());
            client.FinishRendering();
        }
        state.counters["allocations"] = double(GetHeapAllocationCount() - before);
        client.DeleteBuffer(buffer);
        client.FinishRendering();
    }
    SetGfxDeviceFactory({});
}
BENCHMARK(BM_ThreadedClientDrawBuffersAllocations)->Iterations(kIterations)->UseRealTime();
}  // namespace
