// The converter's throughput against handing the same stored bytes along unchanged: a 16 MiB
// streamed-LZMA archive re-written into 128 KiB LZ4 chunks (on the caller's thread and on the
// converter's own), and an LZ4-chunked archive that is copied. Each is fed in 64 KiB pieces, as
// a download delivers it. Run by hand: the ratio of each to "RawBytes" is what matters.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "Runtime/Files/Bundles/ConverterTestSupport.h"

namespace
{
constexpr size_t kDataSize = 16u << 20;
constexpr size_t kFeedPiece = 0x10000;
constexpr uint32_t kChunk = 0x20000;

struct Sources
{
    std::string folder;
    Bytes lzmaArchive;
    Bytes lz4Archive;
};

const Sources& GetSources()
{
    static const Sources sources = [] {
        CreateFileSystem();
        Sources made;
        made.folder = std::filesystem::temp_directory_path().string() + "/kolvi_converter_bench_" + std::to_string(getpid());
        std::filesystem::create_directories(made.folder);
        const std::vector<TestNode> nodes = {{"CAB-bench", MakeMixedBytes(kDataSize, 5)}};
        made.lzmaArchive = MakeStreamedLzmaArchive(nodes);
        const std::string lz4Path = made.folder + "/lz4";
        WriteTestArchive(lz4Path, nodes, kCompressionLz4, kChunk);
        made.lz4Archive = ReadDiskFile(lz4Path);
        return made;
    }();
    return sources;
}

void Convert(benchmark::State& state, const Bytes& source, bool useThread)
{
    const std::string output = GetSources().folder + "/converted";
    for (auto _ : state)
    {
        OutputChoosingListener listener(output, kCompressionLz4, kChunk);
        ArchiveStorageConverter converter(&listener, useThread);
        for (size_t position = 0; position < source.size(); position += kFeedPiece)
            converter.Feed(source.data() + position, std::min(kFeedPiece, source.size() - position));
        uint32_t crc = 0;
        if (!converter.Finish(&crc))
            state.SkipWithError("conversion failed");
        benchmark::DoNotOptimize(crc);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(source.size()));
}

void BM_RawBytes(benchmark::State& state)
{
    const Bytes& source = GetSources().lzmaArchive;
    const std::string output = GetSources().folder + "/raw";
    for (auto _ : state)
    {
        FileAccessor file;
        file.Open(output.c_str(), kFileWriteMode);
        for (size_t position = 0; position < source.size(); position += kFeedPiece)
        {
            uint64_t written = 0;
            file.Write(std::min(kFeedPiece, source.size() - position), source.data() + position, &written);
        }
        file.Close();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(source.size()));
}
BENCHMARK(BM_RawBytes)->Unit(benchmark::kMillisecond);

void BM_RewriteStreamedLzma(benchmark::State& state)
{
    Convert(state, GetSources().lzmaArchive, false);
}
BENCHMARK(BM_RewriteStreamedLzma)->Unit(benchmark::kMillisecond);

void BM_RewriteStreamedLzmaOnThread(benchmark::State& state)
{
    Convert(state, GetSources().lzmaArchive, true);
}
BENCHMARK(BM_RewriteStreamedLzmaOnThread)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CopyLz4Chunks(benchmark::State& state)
{
    Convert(state, GetSources().lz4Archive, false);
}
BENCHMARK(BM_CopyLz4Chunks)->Unit(benchmark::kMillisecond);
} // namespace
