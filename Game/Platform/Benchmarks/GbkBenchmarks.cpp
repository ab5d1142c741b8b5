// Code page 936 conversion throughput of the platform encoding against the C library's iconv,
// over the same mixed text (ideographs, punctuation and ASCII, as chat and names carry).
#include <benchmark/benchmark.h>
#include <iconv.h>

#include <string>
#include <vector>

#include "Game/Platform/Text/Gbk936Encoding.h"

namespace {

using GamePlatform::Gbk936Encoding;

// Whole lines are added until there are at least 4096 UTF-16 units, so the text ends a little
// above that and never inside a line. It is built once and shared by all the benchmarks here.
const std::u16string& SampleText()
{
    static const std::u16string text = [] {
        const std::u16string line = u"欢迎来到游戏大厅，玩家 Player01 加入了房间 123。斗地主：春天！";
        std::u16string out;
        while (out.size() < 4096)
            out += line;
        return out;
    }();
    return text;
}

// One instance, built on the first call and kept, so that construction isn't repeated in each
// iteration.
const Gbk936Encoding& Encoding()
{
    static const Gbk936Encoding encoding;
    return encoding;
}

void RunIconv(benchmark::State& state, const char* to, const char* from, const void* input, size_t inputSize,
              size_t outputCapacity)
{
    iconv_t handle = iconv_open(to, from);
    std::vector<char> output(outputCapacity);
    for (auto _ : state)
    {
        // A call without input puts the converter back into its initial state, so no iteration
        // depends on the one before.
        iconv(handle, nullptr, nullptr, nullptr, nullptr);
        // iconv moves both pointers and lowers both counts as it converts. Without fresh ones each
        // time, the second iteration would have no input left.
        char* in = static_cast<char*>(const_cast<void*>(input));
        char* out = output.data();
        size_t inLeft = inputSize, outLeft = output.size();
        iconv(handle, &in, &inLeft, &out, &outLeft);
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    iconv_close(handle);
    // Items are the sample's UTF-16 units in both directions, which keeps encoding and decoding
    // rates comparable.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(SampleText().size()));
}

void GbkEncode(benchmark::State& state)
{
    const std::u16string& text = SampleText();
    const std::span<const char16_t> chars(text.data(), text.size());
    // Code page 936 needs at most two bytes for a UTF-16 unit.
    std::vector<uint8_t> bytes(2 * text.size());
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(Encoding().GetBytes(chars, 0, static_cast<int>(chars.size()), bytes, 0));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(GbkEncode);

void IconvEncode(benchmark::State& state)
{
    const std::u16string& text = SampleText();
    // Sizes are in bytes here, hence twice the unit count for the input.
    RunIconv(state, "CP936", "UTF-16LE", text.data(), 2 * text.size(), 2 * text.size());
}
BENCHMARK(IconvEncode);

void GbkDecode(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = Encoding().GetBytes(SampleText());
    // Each byte decodes to at most one unit, so the byte count is room enough.
    std::u16string text(bytes.size(), u'\0');
    const std::span<char16_t> chars(text.data(), text.size());
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(Encoding().GetChars(bytes, 0, static_cast<int>(bytes.size()), chars, 0));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(SampleText().size()));
}
BENCHMARK(GbkDecode);

void IconvDecode(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = Encoding().GetBytes(SampleText());
    RunIconv(state, "UTF-16LE", "CP936", bytes.data(), bytes.size(), 2 * bytes.size());
}
BENCHMARK(IconvDecode);

} // namespace
