// 10,000 views of 10 floats each packed in delta mode with one float in ten changing a frame,
// beside a hand-written bit writer that puts every float with no change bits (the floor). Both
// count the bytes they wrote per frame.
#include <benchmark/benchmark.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "Host/NetKit/BitStream.h"
#include "Runtime/Network/NetStatePacker.h"

namespace {

constexpr int kViews = 10000;
constexpr int kFloats = 10;

// The views' values, one in ten moved by more than the maximum difference each frame.
struct ViewStates
{
    std::vector<float> values = std::vector<float>(size_t(kViews) * kFloats, 1.0f);
    int frame = 0;

    void Advance()
    {
        ++frame;
        for (int view = 0; view < kViews; ++view)
            values[size_t(view) * kFloats + size_t((view + frame) % kFloats)] += 1.0f;
    }
};

void BM_DeltaPackedViews(benchmark::State& state)
{
    ViewStates views;
    // Each view keeps its previous state and a buffer for the next, swapped after every message.
    std::vector<dynamic_array<uint8_t>> previous(kViews, dynamic_array<uint8_t>(kMemNetwork));
    std::vector<dynamic_array<uint8_t>> nextStates(kViews, dynamic_array<uint8_t>(kMemNetwork));
    // The first frame fills every view's previous state.
    size_t bytes = 0;
    auto packFrame = [&] {
        NetKit::BitStream stream;
        for (int view = 0; view < kViews; ++view)
        {
            dynamic_array<uint8_t>& next = nextStates[size_t(view)];
            next.clear();
            NetStatePacker packer(stream, next, previous[size_t(view)].data(), int32_t(previous[size_t(view)].size()),
                                  false);
            float* values = &views.values[size_t(view) * kFloats];
            for (int i = 0; i < kFloats; ++i)
                packer.SerializeFloat(values[i], 0.01f);
            previous[size_t(view)].swap(next);
        }
        bytes = stream.GetData().size();
        benchmark::DoNotOptimize(stream.GetData().data());
    };
    packFrame();
    for (auto _ : state)
    {
        state.PauseTiming();
        views.Advance();
        state.ResumeTiming();
        packFrame();
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_DeltaPackedViews)->Unit(benchmark::kMillisecond);

// Bits most significant first through a 64-bit accumulator, the fastest plain form.
class HandWrittenBitWriter
{
public:
    void WriteUInt32(uint32_t value)
    {
        m_Accumulator = (m_Accumulator << 32) | value;
        m_Bits += 32;
        while (m_Bits >= 8)
        {
            m_Bits -= 8;
            m_Bytes.push_back(uint8_t(m_Accumulator >> m_Bits));
        }
    }
    const std::vector<uint8_t>& Bytes() const { return m_Bytes; }

private:
    std::vector<uint8_t> m_Bytes;
    uint64_t m_Accumulator = 0;
    int m_Bits = 0;
};

void BM_PlainBitWriterFloor(benchmark::State& state)
{
    ViewStates views;
    size_t bytes = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        views.Advance();
        state.ResumeTiming();
        HandWrittenBitWriter writer;
        for (float value : views.values)
            writer.WriteUInt32(std::bit_cast<uint32_t>(value));
        bytes = writer.Bytes().size();
        benchmark::DoNotOptimize(writer.Bytes().data());
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_PlainBitWriterFloor)->Unit(benchmark::kMillisecond);

} // namespace
