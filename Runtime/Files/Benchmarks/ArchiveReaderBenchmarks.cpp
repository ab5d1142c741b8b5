// Cold sequential reads of a 64 MiB archive through the reader against decoding the same
// stored blocks with the codec libraries directly, and random 4 KiB reads served by the
// decoded-block cache against copies from the decoded data in memory. Run by hand with
// interleaved repetitions, pinned to one processor:
//   taskset -c N kolvi_files_benchmarks --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true
// The ratios of "Reader" to "Raw" and of "RandomReads" to "RandomReadsFromMemory" are what matter.
#include <benchmark/benchmark.h>
#include <lz4.h>
#include <lzma.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "Runtime/Files/Archive/ArchiveStorageReader.h"
#include "Runtime/Files/Archive/ArchiveStorageWriter.h"
#include "Runtime/Files/FileSystem.h"

namespace
{
constexpr uint64_t kArchiveSize = 64ull << 20;
constexpr uint32_t kBlockSize = 0x20000;
constexpr uint64_t kReadPiece = 1 << 20;

std::string g_Folder;
std::string g_Lz4Archive;
std::string g_LzmaArchive;
std::vector<uint8_t> g_Data;
std::vector<uint8_t> g_LzmaBlock;

std::vector<uint8_t> MakeData()
{
    std::vector<uint8_t> data(kArchiveSize);
    uint32_t state = 12345;
    for (size_t i = 0; i < data.size(); ++i)
    {
        state = state * 1103515245u + 12345u;
        data[i] = (i % 97) < 70 ? uint8_t("serialized engine object data "[i % 30]) : uint8_t(state >> 24);
    }
    return data;
}

void WriteBigEndian(std::vector<uint8_t>& out, uint64_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(uint8_t(value >> (8 * i)));
}

void WriteLz4Archive()
{
    ArchiveStorageWriter writer;
    writer.Open(g_Lz4Archive.c_str(), false, false);
    writer.BeginChunkedBlocks(kCompressionLz4, 5, kBlockSize);
    writer.AddData(g_Data.data(), g_Data.size());
    writer.AddNode("data", 0, 0, g_Data.size());
    writer.Finish(nullptr);
}

// One streamed LZMA block, as archives carry large LZMA data.
void WriteLzmaArchive()
{
    lzma_options_lzma options;
    lzma_lzma_preset(&options, 0);
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    g_LzmaBlock.resize(5);
    lzma_properties_encode(&filters[0], g_LzmaBlock.data());
    lzma_stream stream = LZMA_STREAM_INIT;
    std::vector<uint8_t> packed(g_Data.size() + (1 << 20));
    stream.next_in = g_Data.data();
    stream.avail_in = g_Data.size();
    stream.next_out = packed.data();
    stream.avail_out = packed.size();
    if (lzma_raw_encoder(&stream, filters) != LZMA_OK || lzma_code(&stream, LZMA_FINISH) != LZMA_STREAM_END)
        std::abort();
    packed.resize(stream.total_out);
    lzma_end(&stream);
    g_LzmaBlock.insert(g_LzmaBlock.end(), packed.begin(), packed.end());

    std::vector<uint8_t> info(16, 0);
    WriteBigEndian(info, 1, 4);
    WriteBigEndian(info, g_Data.size(), 4);
    WriteBigEndian(info, g_LzmaBlock.size(), 4);
    WriteBigEndian(info, kCompressionLzma | uint32_t(kArchiveBlockStreamed), 2);
    WriteBigEndian(info, 0, 4);
    std::vector<uint8_t> file;
    for (const char* text : {"KolviFS", ""})
        file.insert(file.end(), text, text + std::strlen(text) + 1);
    file.pop_back();
    WriteBigEndian(file, 6, 4);
    for (const char* text : {"5.x.x", "bench"})
        file.insert(file.end(), text, text + std::strlen(text) + 1);
    WriteBigEndian(file, 0, 8);
    WriteBigEndian(file, info.size(), 4);
    WriteBigEndian(file, info.size(), 4);
    WriteBigEndian(file, 0, 4);
    file.insert(file.end(), info.begin(), info.end());
    file.insert(file.end(), g_LzmaBlock.begin(), g_LzmaBlock.end());
    FILE* out = std::fopen(g_LzmaArchive.c_str(), "wb");
    std::fwrite(file.data(), 1, file.size(), out);
    std::fclose(out);
}

void RemoveFixtures()
{
    std::filesystem::remove_all(g_Folder);
    DestroyFileSystem();
}

// The archives are written once, before the first benchmark, and removed at exit.
void EnsureFixtures()
{
    static const bool ready = [] {
        CreateFileSystem();
        g_Folder = std::filesystem::temp_directory_path().string() + "/kolvi_archive_bench_" + std::to_string(getpid());
        std::filesystem::create_directories(g_Folder);
        g_Lz4Archive = g_Folder + "/lz4.kolvi3d";
        g_LzmaArchive = g_Folder + "/lzma.kolvi3d";
        g_Data = MakeData();
        WriteLz4Archive();
        WriteLzmaArchive();
        std::atexit(&RemoveFixtures);
        return true;
    }();
    (void)ready;
}

void ReadArchiveSequentially(benchmark::State& state, const std::string& path)
{
    std::vector<uint8_t> buffer(kReadPiece);
    for (auto _ : state)
    {
        ArchiveStorageReader* reader = KV_NEW(ArchiveStorageReader, kMemFile);
        reader->Open(path.c_str(), 0);
        for (uint64_t position = 0; position < kArchiveSize; position += kReadPiece)
        {
            uint64_t got = 0;
            reader->Read(position, kReadPiece, buffer.data(), &got);
            benchmark::DoNotOptimize(buffer.data());
        }
        reader->ReleaseFile();
        reader->Release();
    }
    state.SetBytesProcessed(int64_t(state.iterations() * kArchiveSize));
}

void Lz4Reader(benchmark::State& state)
{
    EnsureFixtures();
    ReadArchiveSequentially(state, g_Lz4Archive);
}

// The same blocks, read from the same file and decoded with LZ4_decompress_safe directly.
void Lz4Raw(benchmark::State& state)
{
    EnsureFixtures();
    ArchiveStorageReader* reader = KV_NEW(ArchiveStorageReader, kMemFile);
    reader->Open(g_Lz4Archive.c_str(), 0);
    const std::vector<ArchiveBlock> blocks = reader->GetBlockInfo().blocks;
    const uint64_t dataStart = reader->GetHeader().GetDataOffset();
    reader->ReleaseFile();
    reader->Release();
    std::vector<char> stored(kBlockSize * 2);
    std::vector<char> decoded(kBlockSize);
    for (auto _ : state)
    {
        FILE* file = std::fopen(g_Lz4Archive.c_str(), "rb");
        uint64_t position = dataStart;
        for (const ArchiveBlock& block : blocks)
        {
            fseeko(file, off_t(position), SEEK_SET);
            const size_t got = std::fread(stored.data(), 1, block.compressedSize, file);
            position += block.compressedSize;
            if (block.GetCompression() == kCompressionNone)
                std::memcpy(decoded.data(), stored.data(), got);
            else
                LZ4_decompress_safe(stored.data(), decoded.data(), int(got), int(block.uncompressedSize));
            benchmark::DoNotOptimize(decoded.data());
        }
        std::fclose(file);
    }
    state.SetBytesProcessed(int64_t(state.iterations() * kArchiveSize));
}

void LzmaReader(benchmark::State& state)
{
    EnsureFixtures();
    ReadArchiveSequentially(state, g_LzmaArchive);
}

// The same stream decoded by liblzma's raw decoder in windows of the reader's size.
void LzmaRaw(benchmark::State& state)
{
    EnsureFixtures();
    std::vector<uint8_t> window(ArchiveStorageReader::kStreamWindowSize);
    for (auto _ : state)
    {
        FILE* file = std::fopen(g_LzmaArchive.c_str(), "rb");
        std::vector<uint8_t> stored(g_LzmaBlock.size());
        fseeko(file, off_t(std::filesystem::file_size(g_LzmaArchive) - g_LzmaBlock.size()), SEEK_SET);
        const size_t got = std::fread(stored.data(), 1, stored.size(), file);
        std::fclose(file);
        lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, nullptr}, {LZMA_VLI_UNKNOWN, nullptr}};
        lzma_stream stream = LZMA_STREAM_INIT;
        if (lzma_properties_decode(&filters[0], nullptr, stored.data(), 5) != LZMA_OK ||
            lzma_raw_decoder(&stream, filters) != LZMA_OK)
            std::abort();
        free(filters[0].options);
        stream.next_in = stored.data() + 5;
        stream.avail_in = got - 5;
        uint64_t produced = 0;
        while (produced < kArchiveSize)
        {
            stream.next_out = window.data();
            stream.avail_out = window.size();
            if (lzma_code(&stream, LZMA_RUN) != LZMA_OK)
                break;
            produced += window.size() - stream.avail_out;
            benchmark::DoNotOptimize(window.data());
        }
        lzma_end(&stream);
    }
    state.SetBytesProcessed(int64_t(state.iterations() * kArchiveSize));
}

// Positions of random 4 KiB reads in a working set of a few blocks that moves now and then, as
// a serialized file's reads cluster; the same sequence for the reader and its peer.
class RandomReadPositions
{
public:
    static constexpr uint64_t kReadSize = 4096;

    explicit RandomReadPositions(int64_t blocks) : m_Span(uint64_t(blocks) * kBlockSize) {}

    uint64_t Next()
    {
        if ((m_Random() & 1023) == 0)
            m_Base = m_Random() % (kArchiveSize - m_Span);
        return m_Base + m_Random() % (m_Span - kReadSize);
    }

private:
    std::mt19937_64 m_Random{7};
    uint64_t m_Span;
    uint64_t m_Base = 0;
};

// Random 4 KiB reads from one open reader: mostly served by decoded blocks in the cache.
void Lz4RandomReads(benchmark::State& state)
{
    EnsureFixtures();
    ArchiveStorageReader* reader = KV_NEW(ArchiveStorageReader, kMemFile);
    reader->Open(g_Lz4Archive.c_str(), 0);
    RandomReadPositions positions(state.range(0));
    uint8_t buffer[RandomReadPositions::kReadSize];
    for (auto _ : state)
    {
        uint64_t got = 0;
        reader->Read(positions.Next(), sizeof(buffer), buffer, &got);
        benchmark::DoNotOptimize(buffer);
    }
    state.SetBytesProcessed(int64_t(state.iterations() * sizeof(buffer)));
    reader->ReleaseFile();
    reader->Release();
}

// The peer of the random reads: the same 4 KiB copied from the data decoded in memory, the
// most a cache of decoded blocks can give.
void Lz4RandomReadsFromMemory(benchmark::State& state)
{
    EnsureFixtures();
    RandomReadPositions positions(state.range(0));
    uint8_t buffer[RandomReadPositions::kReadSize];
    for (auto _ : state)
    {
        std::memcpy(buffer, g_Data.data() + positions.Next(), sizeof(buffer));
        benchmark::DoNotOptimize(buffer);
    }
    state.SetBytesProcessed(int64_t(state.iterations() * sizeof(buffer)));
}

BENCHMARK(Lz4Reader)->Unit(benchmark::kMillisecond);
BENCHMARK(Lz4Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(LzmaReader)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(LzmaRaw)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Lz4RandomReads)->Arg(1)->Arg(4)->Arg(16)->Arg(256);
BENCHMARK(Lz4RandomReadsFromMemory)->Arg(1)->Arg(4)->Arg(16)->Arg(256);
} // namespace
