// The transfer against a plain memcpy of the same bytes, a large file through the cached
// reader, and the checked read of string arrays of two sizes (which should scale linearly).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Runtime/Files/FileSystem.h"
#include "Runtime/Serialize/Files/FileCacherRead.h"
#include "Runtime/Serialize/Transfer/CheckedReadTransfer.h"
#include "Runtime/Serialize/Transfer/TransferTestSupport.h"
#include "Runtime/Serialize/Transfer/TypeTreeTransfer.h"

namespace
{
constexpr int kTransferObjects = 10000;

std::vector<SampleFields> MakeObjects()
{
    std::vector<SampleFields> objects(kTransferObjects);
    for (int index = 0; index < kTransferObjects; ++index)
    {
        objects[size_t(index)].m_Flag = index % 2 == 0;
        objects[size_t(index)].m_Count = index;
        objects[size_t(index)].m_Label = "object " + std::to_string(index);
        objects[size_t(index)].m_Targets = {{index * 2}, {-index * 2}};
    }
    return objects;
}

void WriteAll(std::vector<SampleFields>& objects, dynamic_array<uint8_t>& bytes)
{
    MemoryCacheWriter provider(bytes);
    WriteTransfer transfer;
    transfer.GetCachedWriter().InitWrite(provider);
    for (SampleFields& object : objects)
        transfer.TransferRoot(object);
    transfer.GetCachedWriter().CompleteWriting();
}

void BM_WriteObjectsThroughTransfer(benchmark::State& state)
{
    std::vector<SampleFields> objects = MakeObjects();
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    for (auto _ : state)
    {
        WriteAll(objects, bytes);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_WriteObjectsThroughTransfer);

void BM_ReadObjectsThroughTransfer(benchmark::State& state)
{
    std::vector<SampleFields> objects = MakeObjects();
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteAll(objects, bytes);
    for (auto _ : state)
    {
        MemoryCacheReader provider(bytes);
        ReadTransfer transfer(0, kMemTempAlloc);
        transfer.GetCachedReader().InitRead(provider, 0, bytes.size());
        for (SampleFields& object : objects)
            transfer.TransferRoot(object);
        benchmark::DoNotOptimize(transfer.GetCachedReader().End());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_ReadObjectsThroughTransfer);

void BM_MemcpyOfTheSameBytes(benchmark::State& state)
{
    std::vector<SampleFields> objects = MakeObjects();
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteAll(objects, bytes);
    std::vector<uint8_t> copy(bytes.size());
    for (auto _ : state)
    {
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_MemcpyOfTheSameBytes);

void BM_CachedReaderOver64MiBFile(benchmark::State& state)
{
    constexpr uint64_t kSize = uint64_t(64) << 20;
    const std::string path = (std::filesystem::temp_directory_path() / "kolvi_serialize_benchmark.bin").string();
    {
        std::vector<char> block(1 << 20, 7);
        std::ofstream out(path, std::ios::binary);
        for (uint64_t written = 0; written < kSize; written += block.size())
            out.write(block.data(), std::streamsize(block.size()));
    }
    CreateFileSystem();
    for (auto _ : state)
    {
        FileCacherRead file(path.c_str(), kSerializedFileBlockSize);
        CachedReader reader;
        reader.InitRead(file, 0, kSize);
        uint32_t sum = 0;
        for (uint64_t at = 0; at < kSize; at += 4)
        {
            uint32_t value = 0;
            reader.Read(value);
            sum += value;
        }
        benchmark::DoNotOptimize(sum);
        reader.End();
    }
    DestroyFileSystem();
    std::remove(path.c_str());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
}
BENCHMARK(BM_CachedReaderOver64MiBFile)->Unit(benchmark::kMillisecond);

struct StringList
{
    static constexpr const char* kClassName = "StringList";
    std::vector<std::string> m_Names;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Names, "m_Names");
    }
};

void BM_CheckedReadOfStrings(benchmark::State& state)
{
    StringList written;
    for (int64_t index = 0; index < state.range(0); ++index)
        written.m_Names.push_back("name " + std::to_string(index));
    TypeTree tree;
    TypeTreeTransfer describe(tree, 0, &written, sizeof(written));
    describe.TransferRoot(written);
    const std::vector<uint8_t> stream = WriteRootToBytes(written);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(stream.begin(), stream.end());
    for (auto _ : state)
    {
        StringList read;
        MemoryCacheReader provider(bytes);
        CheckedReadTransfer transfer(0, kMemTempAlloc);
        transfer.SetStoredType(tree.Root(), 0);
        transfer.GetCachedReader().InitRead(provider, 0, bytes.size());
        transfer.TransferRoot(read);
        benchmark::DoNotOptimize(read.m_Names.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_CheckedReadOfStrings)->Arg(1000)->Arg(10000);
} // namespace
