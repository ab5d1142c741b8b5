#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/Core/GameObjects/Benchmarks/HeapCounted/AllocationCounter.h"
#include "Runtime/GfxDevice/Metal/Benchmarks/MetalBenchmarkDevice.h"
#include "Testing/RecordingGfxDevice/RecordingGfxDevice.h"

namespace
{
constexpr int kDrawsPerFrame = 512;

struct DrawInputs
{
    explicit DrawInputs(GfxDevice& device)
    {
        VertexChannelsLayout layout;
        layout.channels[kVertexChannelPosition] = {0, 0, 0, 3};
        layout.channels[kVertexChannelTexCoord0] = {0, 12, 0, 2};
        channels.Bind(kVertexChannelPosition, 12);
        channels.Bind(kVertexChannelTexCoord0, 13);
        declaration = device.GetVertexDeclaration(layout);
        vertices = device.CreateVertexBuffer();
        indices = device.CreateIndexBuffer();
        const std::vector<uint8_t> vertexBytes(20 * 4, 0);
        const uint16_t indexBytes[6] = {0, 1, 2, 2, 3, 0};
        device.UpdateBuffer(vertices, kGfxBufferStatic, 0, uint32_t(vertexBytes.size()), vertexBytes.data());
        device.UpdateBuffer(indices, kGfxBufferStatic, 0, sizeof(indexBytes), indexBytes);
        stream = {vertices, 20};
        range.indexCount = 6;
        range.vertexCount = 4;
    }
    void Draw(GfxDevice& device) const
    {
        device.DrawBuffers(indices, &stream, 1, &range, 1, declaration, channels);
    }

    ChannelAssignments channels;
    const VertexDeclaration* declaration = nullptr;
    VertexBuffer* vertices = nullptr;
    IndexBuffer* indices = nullptr;
    VertexStream stream;
    DrawBuffersRange range;
};

// One indexed quad a draw with the pipeline, depth-stencil state and streams already bound:
// the pipeline key, its lookup, the per-draw constants and the encoder calls.
void BM_MetalDrawBuffers(benchmark::State& state)
{
    MetalBenchmarkDevice metal;
    GfxDeviceMetal& device = *metal.device;
    device.SetDepthState(device.CreateDepthState(GfxDepthState{}));
    device.SetRasterState(device.CreateRasterState(GfxRasterState{}));
    const DrawInputs inputs(device);
    // Warm-up: every ring slot and the encoder's record reach their size.
    for (int frame = 0; frame < 8; ++frame)
    {
        for (int i = 0; i < kDrawsPerFrame; ++i)
            inputs.Draw(device);
        metal.Recycle();
    }
    const uint64_t allocationsBefore = GetHeapAllocationCount();
    int draws = 0;
    for (auto _ : state)
    {
        inputs.Draw(device);
        if (++draws == kDrawsPerFrame)
        {
            metal.Recycle();
            draws = 0;
        }
    }
    state.counters["allocations"] = double(GetHeapAllocationCount() - allocationsBefore);
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_MetalDrawBuffers);

// The peer: the recording device's draw of the same inputs, its record cleared as often.
void BM_RecordingDrawBuffers(benchmark::State& state)
{
    RecordingGfxDevice device(kGfxRendererMetal);
    const DrawInputs inputs(device);
    for (int i = 0; i < kDrawsPerFrame; ++i)
        inputs.Draw(device);
    device.ClearCalls();
    const uint64_t allocationsBefore = GetHeapAllocationCount();
    int draws = 0;
    for (auto _ : state)
    {
        inputs.Draw(device);
        if (++draws == kDrawsPerFrame)
        {
            device.ClearCalls();
            draws = 0;
        }
    }
    state.counters["allocations"] = double(GetHeapAllocationCount() - allocationsBefore);
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_RecordingDrawBuffers);
} // namespace
