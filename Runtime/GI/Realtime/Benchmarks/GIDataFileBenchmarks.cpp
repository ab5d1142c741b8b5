/*
 * Measures how much page buffering saves when a GI file mixes tiny header reads with large
 * payloads, and how loading a data store grows with the number of systems. The two read benchmarks
 * share one in-memory file and issue the same sequence of reads, so their times and call counts
 * can be compared directly. The store benchmark writes real files to a temporary folder first and
 * times just the loading, commit and teardown.
 */
#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>
#include <vector>

#include "Content/GIDataWriter.h"
#include "Host/GIKit/GeoAllocator.h"
#include "Runtime/Files/FileEntry.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/GI/Realtime/GIDataStore.h"
#include "Runtime/GI/Realtime/DataFiles/KolviGeoStream.h"
#include "Runtime/GI/Realtime/DataFiles/Testing/CountingMemoryFileSystem.h"

// A 1 MiB GI file of runs of 2- and 4-byte header words, each run followed by a 64 KiB payload,
// read through the page-buffered stream beside the same reads made straight through
// FileAccessor::ReadAt; "file_calls" counts the reads the file system served per pass. Then the
// store loading the files of N systems (linear in N).
namespace
{
// 15 runs of 341 x 6 + 65536 = 67582 bytes make 1013730 bytes, slightly under 1 MiB.
constexpr int kSegments = 15;
constexpr int kWordPairs = 341; // 2046 bytes of header words a run
constexpr size_t kPayloadBytes = 64 * 1024;

struct StreamFile
{
    StreamFile()
    {
        CreateFileSystem();
        GetFileSystem().MountHandler(&files);
        std::vector<uint8_t> bytes;
        for (int s = 0; s < kSegments; ++s)
        {
            // Six bytes a pair: a 2-byte word holding the low byte of w, then a 4-byte word
            // holding s, both little-endian. The cast wraps, so w = 256 is stored as 0.
            for (int w = 0; w < kWordPairs; ++w)
                bytes.insert(bytes.end(), {uint8_t(w), 0, uint8_t(s), 0, 0, 0});
            bytes.resize(bytes.size() + kPayloadBytes, uint8_t(s));
        }
        FileAccessor writer;
        writer.Open("count:/gi", kFileWriteMode);
        uint64_t written = 0;
        writer.Write(bytes.size(), bytes.data(), &written);
        writer.Close();
        reader.Open("count:/gi", kFileReadMode);
    }
    ~StreamFile()
    {
        // The reader is closed while its handler is still mounted, and the handler is unmounted
        // before the file system goes.
        reader.Close();
        GetFileSystem().UnmountHandler(&files);
        DestroyFileSystem();
    }
    CountingMemoryFileSystem files{"count:/"};
    FileAccessor reader;
    std::vector<uint8_t> payload = std::vector<uint8_t>(kPayloadBytes);
};

void BM_GIFileReadThroughStream(benchmark::State& state)
{
    StreamFile file;
    // Taken after the file is built, so that the setup does not count towards the reads.
    const int64_t before = file.files.readCalls;
    uint16_t shortWord;
    uint32_t longWord;
    for (auto _ : state)
    {
        // Made anew in each pass, so that no pass profits from a page buffered by the one before.
        KolviGeoStream stream(&file.reader);
        for (int s = 0; s < kSegments; ++s)
        {
            for (int w = 0; w < kWordPairs; ++w)
            {
                stream.Read(&shortWord, 2, 1);
                stream.Read(&longWord, 4, 1);
            }
            stream.Read(file.payload.data(), 1, kPayloadBytes);
        }
        benchmark::DoNotOptimize(file.payload.data());
    }
    state.counters["file_calls"] = double(file.files.readCalls - before) / double(state.iterations());
}
BENCHMARK(BM_GIFileReadThroughStream);

// The peer: every read is one file call.
void BM_GIFileReadAtDirectly(benchmark::State& state)
{
    StreamFile file;
    const int64_t before = file.files.readCalls;
    uint16_t shortWord;
    uint32_t longWord;
    uint64_t read = 0;
    for (auto _ : state)
    {
        uint64_t position = 0;
        for (int s = 0; s < kSegments; ++s)
        {
            for (int w = 0; w < kWordPairs; ++w)
            {
                file.reader.ReadAt(position, 2, &shortWord, &read);
                // Each pair is read at its own offsets, the long word 2 bytes after the short one.
                // A pass makes 15 x (341 x 2 + 1) = 10245 reads.
                file.reader.ReadAt(position + 2, 4, &longWord, &read);
                position += 6;
            }
            file.reader.ReadAt(position, kPayloadBytes, file.payload.data(), &read);
            position += kPayloadBytes;
        }
        benchmark::DoNotOptimize(file.payload.data());
    }
    state.counters["file_calls"] = double(file.files.readCalls - before) / double(state.iterations());
}
BENCHMARK(BM_GIFileReadAtDirectly);

// A 16 x 16 system with 64 points that all face +Y. Every fourth texel, from 0 to 252, gets a
// point and the others stay at kNoPoint. The visibility table has one byte for each ordered pair
// of points.
GISystemContent BenchmarkSystem(const Hash128& guid)
{
    GISystemContent system;
    system.guid = guid;
    system.width = 16;
    system.height = 16;
    for (int i = 0; i < 64; ++i)
        system.points.push_back({{float(i), 0, 0}, {0, 1, 0}, float(i) / 64, 0.5f});
    system.texelPoints.assign(256, gikit::kNoPoint);
    for (uint32_t i = 0; i < 64; ++i)
        system.texelPoints[i * 4] = i;
    system.visibility.assign(64 * 64, 100);
    system.materials.assign(64, Hash128{{7, 7}});
    system.rgbTexels.assign(256, 0xFF404040u);
    system.chartIdentifiers.assign(256, 1);
    return system;
}

// The store's load, commit and teardown of N systems, in the runtime manager's calling order.
void BM_GIDataStoreLoadSystems(benchmark::State& state)
{
    const int count = int(state.range(0));
    CreateFileSystem();
    gikit::AnsiAllocator allocator;
    gikit::SetGlobalAllocator(&allocator);
    // The process id and the count keep parallel runs and the different sizes out of each other's
    // folders.
    const std::string folder = (std::filesystem::temp_directory_path() /
                                ("kolvi_gi_store_benchmark_" + std::to_string(getpid()) + "_" + std::to_string(count)))
                                   .string();
    std::filesystem::create_directories(folder);
    std::vector<Hash128> hashes;
    for (int i = 0; i < count; ++i)
    {
        // The index in the second word keeps the hashes distinct whatever the first word wraps to,
        // and the added 1 keeps the first hash from being all zero.
        hashes.push_back(Hash128{{uint64_t(i) * 0x9E3779B97F4A7C15ull + 1, uint64_t(i)}});
        WriteGISystemFiles(folder, hashes.back(), BenchmarkSystem(hashes.back()));
    }
    for (auto _ : state)
    {
        // Declared inside the loop so that its destruction is timed as well, and so that every
        // pass loads into an empty store.
        GIDataStore store;
        for (const Hash128& hash : hashes)
        {
            store.LoadInputWorkspace(folder, hash);
            store.LoadVisibilityData(folder, hash);
            store.LoadSystemCore(folder, hash);
            store.LoadMaterialData(folder, hash);
        }
        store.CommitNewData();
        benchmark::DoNotOptimize(store.loadedSystems.GetCount());
    }
    state.SetComplexityN(count);
    std::filesystem::remove_all(folder);
    // Cleared after the last store is gone, and before the local allocator it points to goes out
    // of scope.
    gikit::SetGlobalAllocator(nullptr);
    DestroyFileSystem();
}
// The three sizes give the linear fit its points, through the count passed to SetComplexityN.
BENCHMARK(BM_GIDataStoreLoadSystems)->Arg(10)->Arg(100)->Arg(400)->Complexity(benchmark::oN);
} // namespace
