// The threaded device's costs beside their peers: a draw recorded into the ring (and recorded
// and replayed) against the recording device's own call, and 16 MiB through the ring against a
// plain copy.
#include <benchmark/benchmark.h>

#include <cstring>
#include <thread>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceClient.h"
#include "Testing/RecordingGfxDevice/RecordingGfxDevice.h"

namespace
{
constexpr int32_t kDrawsPerIteration = 1000;
// The recording device's log is emptied this often, outside the timing.
constexpr int64_t kIterationsPerLog = 64;

// The channel assignments live as long as the draws, as a program's do: a temporary made for
// each draw would be copied while its stores are still in flight, a stall that depends on what
// the stores before it wait for rather than on the call measured.
void DrawMany(GfxDevice& device, GfxBuffer* buffer, const VertexDeclaration* declaration)
{
    const VertexStream stream{buffer, 12};
    DrawBuffersRange range;
    range.vertexCount = 3;
    const ChannelAssignments channels;
    for (int32_t draw = 0; draw < kDrawsPerIteration; ++draw)
        device.DrawBuffers(nullptr, &stream, 1, &range, 1, declaration, channels);
}

VertexChannelsLayout PositionLayout()
{
    VertexChannelsLayout layout;
    layout.channels[0] = {0, 0, 0, 3};
    return layout;
}

void BM_RecordingDeviceDrawBuffers(benchmark::State& state)
{
    RecordingGfxDevice device(kGfxRendererOpenGLES3x);
    device.ReserveCalls(size_t(kDrawsPerIteration * kIterationsPerLog));
    VertexBuffer* buffer = device.CreateVertexBuffer();
    const VertexDeclaration* declaration = device.GetVertexDeclaration(PositionLayout());
    for (auto _ : state)
    {
        DrawMany(device, buffer, declaration);
        if (state.iterations() % kIterationsPerLog == 0)
            device.ClearCalls();
    }
    device.DeleteBuffer(buffer);
    state.SetItemsProcessed(state.iterations() * kDrawsPerIteration);
}
BENCHMARK(BM_RecordingDeviceDrawBuffers);

// Threaded: with waitForReplay the time includes the render thread's replay of the draws.
void ClientDrawBuffers(benchmark::State& state, bool waitForReplay)
{
    SetGfxDeviceFactory([](GfxDeviceRenderer renderer) { return std::make_unique<RecordingGfxDevice>(renderer); });
    {
        GfxDeviceClient client(true);
        client.StartWorker(kGfxRendererOpenGLES3x);
        auto& real = static_cast<RecordingGfxDevice&>(client.GetRealDevice());
        VertexBuffer* buffer = client.CreateVertexBuffer();
        const VertexDeclaration* declaration = client.GetVertexDeclaration(PositionLayout());
        auto emptyLog = [&] {
            client.AcquireThreadOwnership();
            real.ClearCalls();
            real.ReserveCalls(size_t(kDrawsPerIteration * kIterationsPerLog) + 16);
            client.ReleaseThreadOwnership();
        };
        emptyLog();
        int64_t sinceLog = 0;
        for (auto _ : state)
        {
            DrawMany(client, buffer, declaration);
            if (waitForReplay)
                client.FinishRendering();
            if (++sinceLog == kIterationsPerLog)
            {
                state.PauseTiming();
                emptyLog();
                sinceLog = 0;
                state.ResumeTiming();
            }
        }
        client.DeleteBuffer(buffer);
        client.FinishRendering();
    }
    SetGfxDeviceFactory({});
    state.SetItemsProcessed(state.iterations() * kDrawsPerIteration);
}

void BM_ClientRecordsDrawBuffers(benchmark::State& state)
{
    ClientDrawBuffers(state, false);
}
BENCHMARK(BM_ClientRecordsDrawBuffers)->UseRealTime();

void BM_ClientRecordsAndReplaysDrawBuffers(benchmark::State& state)
{
    ClientDrawBuffers(state, true);
}
BENCHMARK(BM_ClientRecordsAndReplaysDrawBuffers)->UseRealTime();

constexpr uint32_t kBulkBytes = 16u * 1024 * 1024;

void BM_Memcpy16MiB(benchmark::State& state)
{
    std::vector<uint8_t> source(kBulkBytes, 1);
    std::vector<uint8_t> destination(kBulkBytes);
    for (auto _ : state)
    {
        std::memcpy(destination.data(), source.data(), kBulkBytes);
        benchmark::DoNotOptimize(destination.data());
    }
    state.SetBytesProcessed(state.iterations() * kBulkBytes);
}
BENCHMARK(BM_Memcpy16MiB)->UseRealTime();

// The writer streams the payload through the 8 MiB ring while a reader thread takes it out.
void BM_Ring16MiB(benchmark::State& state)
{
    StreamBuffer ring;
    ring.Create(StreamBuffer::kModeThreaded, GfxDeviceClient::kMainRingSize);
    std::vector<uint8_t> source(kBulkBytes, 1);
    std::vector<uint8_t> bulk;
    std::thread reader([&] {
        GfxCommandReader in(ring, false);
        while (in.Value<uint32_t>() != 0)
            in.Payload(kBulkBytes, false, bulk);
    });
    GfxCommandWriter out(ring);
    for (auto _ : state)
    {
        out.Value<uint32_t>(1);
        out.Payload(source.data(), kBulkBytes, false);
    }
    out.Value<uint32_t>(0);
    out.Publish();
    reader.join();
    state.SetBytesProcessed(state.iterations() * kBulkBytes);
}
BENCHMARK(BM_Ring16MiB)->UseRealTime();
}  // namespace
