// A command buffer of 10,000 global property commands replayed on the recording device, beside a
// walk of the same stream that only decodes each command (its kind, record and property block)
// and performs none: what performing the commands adds to reading them.
#include <benchmark/benchmark.h>

#include "Runtime/Camera/CommandBuffers/CommandBufferRecorder.h"
#include "Runtime/Camera/CommandBuffers/RenderCommandRecords.h"
#include "Runtime/Camera/CommandBuffers/RenderingCommandBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Testing/RecordingGfxDevice/RecordingGfxDevice.h"

namespace
{
constexpr int32_t kCommandCount = 10000;
constexpr int32_t kPropertyNames = 16;

// Floats, vectors and matrices in turn over a few names, as a post-processing buffer sets them.
struct BenchmarkBuffer
{
    RenderingCommandBuffer* buffer = KV_NEW(RenderingCommandBuffer, RenderingCommandBuffer::kLabel, "Benchmark");
    PassApplyContext context;

    BenchmarkBuffer()
    {
        SetGfxDevice(new RecordingGfxDevice(kGfxRendererOpenGLES3x));
        CommandBufferRecorder recorder(*buffer);
        const float vector[4] = {1.0f, 2.0f, 3.0f, 4.0f};
        for (int32_t index = 0; index < kCommandCount; ++index)
        {
            const int32_t name = 1000 + index % kPropertyNames;
            switch (index % 3)
            {
                case 0: recorder.SetGlobalFloat(name, float(index)); break;
                case 1: recorder.SetGlobalVector(name + kPropertyNames, vector); break;
                default: recorder.SetGlobalMatrix(name + 2 * kPropertyNames, Matrix4x4f::identity); break;
            }
        }
    }
    ~BenchmarkBuffer()
    {
        buffer->ReleaseReference();
        DestroyGfxDevice();
    }
};

void BM_CommandBufferExecute(benchmark::State& state)
{
    BenchmarkBuffer setup;
    setup.buffer->Execute(setup.context);
    for (auto _ : state)
        setup.buffer->Execute(setup.context);
    state.SetItemsProcessed(state.iterations() * kCommandCount);
}
BENCHMARK(BM_CommandBufferExecute)->Repetitions(5)->ReportAggregatesOnly(true);

// The peer: the same stream walked and each record copied out, nothing performed.
void BM_CommandBufferDecodeOnly(benchmark::State& state)
{
    BenchmarkBuffer setup;
    const uint8_t* data = setup.buffer->GetStreamData();
    const size_t used = setup.buffer->GetStreamSize();
    for (auto _ : state)
    {
        uint32_t checksum = 0;
        size_t offset = 0;
        while ((offset = AlignStreamOffset(offset, 4)) < used)
        {
            int32_t kind = 0;
            std::memcpy(&kind, data + offset, sizeof(kind));
            const size_t recordOffset = RecordOffsetAfterKind(kind, offset + sizeof(kind));
            const size_t recordSize = RecordSize(kind);
            uint8_t record[sizeof(SetRenderTargetMultiRecord)];
            std::memcpy(record, data + recordOffset, recordSize);
            const int32_t blockSize = PropertyBlockSize(kind, record);
            checksum += uint32_t(kind) + record[0];
            offset = recordOffset + recordSize + size_t(blockSize > 0 ? blockSize : 0);
        }
        benchmark::DoNotOptimize(checksum);
    }
    state.SetItemsProcessed(state.iterations() * kCommandCount);
}
BENCHMARK(BM_CommandBufferDecodeOnly)->Repetitions(5)->ReportAggregatesOnly(true);
} // namespace
