// Loading a 50 MiB bundle of 128 KiB LZ4 chunks (one text asset holding the bytes): from memory
// (copied into a "mem:/" folder on a background worker, then integrated) and from the download
// cache (opened in place), against reading the archive's raw bytes from disk. The argument 1
// also loads the asset, which decodes every block. Run by hand: the ratio of each to
// "BM_ReadRawBytes" is what matters.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>

#include "Content/ArchivePacking.h"
#include "Content/SerializedFileWriter.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Services/StreamedBundleDownload.h"
#include "Runtime/Core/Utilities/PathUtilities.h"
#include "Runtime/Files/ApplicationFolders.h"
#include "Runtime/Files/Bundles/CachingManager.h"
#include "Runtime/Files/Downloads/CacheEntryWriter.h"
#include "Runtime/Files/FileOperations.h"
#include "Runtime/Files/FilesTestSupport.h"
#include "Runtime/Serialize/Assets/TextAsset.h"
#include "Runtime/Serialize/Bundles/AssetBundle.h"
#include "Runtime/Serialize/Bundles/AssetBundleAssetLoads.h"
#include "Runtime/Serialize/Bundles/AssetBundleUnloading.h"
#include "Runtime/Serialize/Bundles/BundleDownloadOperations.h"
#include "Runtime/Serialize/Bundles/WWWCached.h"
#include "Runtime/Serialize/ObjectModel/ObjectModelTestSupport.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Runtime/Serialize/Persistent/PreloadManager.h"
#include "Runtime/Serialize/Transfer/TransferFlags.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
// 50 times 1,048,576, which is 52,428,800 bytes before packing.
constexpr size_t kBundleDataSize = 50u << 20;
constexpr const char* kAssetPath = "assets/big.txt";
// Together with kVersion this names the cache entry. The setup and BM_LoadFromCache must use the
// same pair, or the load would look for a different entry.
constexpr const char* kUrl = "http://host/bundles/big.bundle";
const Hash128 kVersion{{1, 2}};

// The serialized file of the bundle: the bundle object at local identifier 1, the text at 2.
std::vector<uint8_t> MakeBundleFile()
{
    // Maps instance IDs to the identifiers inside the file. Both objects are added before any data
    // is written, so the references in the preload table and the container can be stored as
    // identifier 2.
    TestFileMapper mapper;
    AssetBundle* bundle = CreateObject<AssetBundle>(kMemBaseObject);
    TextAsset* text = CreateObject<TextAsset>(kMemBaseObject);
    text->SetName("big");
    const Bytes bytes = MakeMixedBytes(kBundleDataSize, 9);
    text->SetScript(std::string(bytes.begin(), bytes.end()));
    mapper.Add(text->GetInstanceID(), 2);
    mapper.Add(bundle->GetInstanceID(), 1);
    bundle->m_PreloadTable.push_back(PPtr<Object>(text->GetInstanceID()));
    // Index 0 and size 1 cover the single preload table entry, the text itself.
    bundle->m_Container.emplace(kAssetPath, AssetInfo{0, 1, PPtr<Object>(text->GetInstanceID())});
    bundle->m_RuntimeCompatibility = 1;
    bundle->RebuildLookups();
    SerializedFileWriter writer{SerializedFileLayout()};
    writer.AddType(AssetBundle::kClassID, MakeTypeTree(*bundle));
    writer.AddType(TextAsset::kClassID, MakeTypeTree(*text));
    // The identifiers 1 and 2 must match those given to the mapper, or the stored references would
    // lead to the wrong object.
    writer.AddObject({1, AssetBundle::kClassID, AssetBundle::kClassID, -1,
                      WriteObjectData(*bundle, kTransferFileIdentifiers, &mapper)});
    writer.AddObject({2, TextAsset::kClassID, TextAsset::kClassID, -1,
                      WriteObjectData(*text, kTransferFileIdentifiers, &mapper)});
    // The data of both objects has already been handed to the writer, so they can go before the
    // file is put together.
    Object::DestroySingle(text);
    Object::DestroySingle(bundle);
    return writer.Write();
}

struct Environment
{
    std::string folder;
    std::string archivePath;
    Bytes archive;
};

// Made once: the engine's classes and loaders, the archive on disk and its copy in the cache.
const Environment& GetEnvironment()
{
    // A static local is initialised on the first call. The benchmarks make that call ahead of
    // their loops, so the setup is not timed.
    static const Environment environment = [] {
        Environment made;
        // The process ID keeps runs at the same time out of each other's folders.
        made.folder = std::filesystem::temp_directory_path().string() + "/kolvi_bundle_bench_" + std::to_string(getpid());
        std::filesystem::create_directories(made.folder);
        CreateFileSystem();
        // Set before the cache is first used further down, and placed inside this run's own
        // folder.
        SetLibraryFolderPath(made.folder + "/Library");
        InitializeClassSystem();
        RegisterCoreClasses(*GetClassRegistry());
        AssetBundle::RegisterClass(*GetClassRegistry());
        RegisterSerializeAssetClasses(*GetClassRegistry());
        GetClassRegistry()->InitializeClasses();
        CreatePersistentManager();
        CreateStreamedBundleDownloadList();
        InstallBundleDownloadServices();
        made.archivePath = made.folder + "/big.kolvi";
        PackArchive(made.archivePath.c_str(), {{"CAB-big", MakeBundleFile()}}, ArchivePackOptions());
        made.archive = ReadDiskFile(made.archivePath);

        // The cache's index has to be ready before an entry is added.
        GetCachingManager().GetCurrentCache().WaitForIndex();
        CacheEntryWriter writer(Cache::GetEntryName(kUrl, kVersion));
        File lock;
        // Each step runs only if the one before it succeeded. The lock is taken before the data is
        // written and passed on to Commit, and the entry is marked unused only after a successful
        // commit.
        if (writer.Prepare(made.archive.size()) &&
            lock.Open(JoinPath(writer.GetFolder(), kCacheLockFileName).c_str(), kFileWriteMode) &&
            lock.Lock(kFileLockExclusive) &&
            WriteBytesToFile(made.archive.data(), made.archive.size(), writer.GetDataPath().c_str()) &&
            writer.Commit("big", lock))
            GetCachingManager().MarkUnused(writer.GetFolder());
        return made;
    }();
    return environment;
}

// Unloads the bundle and its asset, outside the timing.
void Unload(benchmark::State& state, AssetBundle* bundle, bool loadAsset)
{
    // Loading the asset happens here, before the timing is paused, so with argument 1 its cost
    // counts towards the result. A null bundle is caught first and is not passed on to the load.
    if (!bundle || (loadAsset && !LoadAssetSync(*bundle, kAssetPath, TextAsset::kClassID)))
    {
        state.SkipWithError("the bundle did not load");
        return;
    }
    state.PauseTiming();
    // The flag destroys the text asset too, so the next iteration has to load it again and cannot
    // reuse the live object.
    UnloadAssetBundle(*bundle, true);
    state.ResumeTiming();
}

void BM_ReadRawBytes(benchmark::State& state)
{
    const Environment& environment = GetEnvironment();
    // Allocated once outside the loop, which keeps the allocation out of the measured reads.
    Bytes buffer(environment.archive.size());
    for (auto _ : state)
    {
        ReadFromFile(environment.archivePath.c_str(), buffer.data(), 0, buffer.size());
        // Keeps the compiler from treating the buffer as unused.
        benchmark::DoNotOptimize(buffer.data());
    }
    // Counts the packed size of the archive, as the two load benchmarks do, so the three
    // throughputs can be compared directly.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(buffer.size()));
}
BENCHMARK(BM_ReadRawBytes)->Unit(benchmark::kMillisecond);

void BM_LoadFromMemory(benchmark::State& state)
{
    const Environment& environment = GetEnvironment();
    for (auto _ : state)
    {
        AssetBundleLoadFromMemoryAsyncOperation* operation =
            LoadAssetBundleFromMemoryAsync(environment.archive.data(), environment.archive.size(), 0);
        // The operation needs this thread to drive the preload manager, so the loop keeps updating
        // it and yields to let the background worker run. Simply waiting here would not integrate
        // the bundle.
        while (!operation->IsDone())
        {
            GetPreloadManager().UpdatePreloading();
            std::this_thread::yield();
        }
        // A failed load can give a null pointer here, which Unload reports as an error.
        Unload(state, PPtr<AssetBundle>(operation->GetAssetBundleInstanceID()).Dereference(), state.range(0) != 0);
        // Comes last because the bundle's instance ID is read from the operation.
        operation->Release();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(environment.archive.size()));
}
// The two arguments arrive as state.range(0): 0 measures loading the bundle alone, 1 adds the
// asset.
BENCHMARK(BM_LoadFromMemory)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_LoadFromCache(benchmark::State& state)
{
    const Environment& environment = GetEnvironment();
    for (auto _ : state)
    {
        // Opens the entry written by GetEnvironment. The object is given up with Release and not
        // deleted, after its bundle has been unloaded.
        WWWCached* download = new WWWCached(kUrl, kVersion, 0);
        while (!download->IsDone())
        {
            GetPreloadManager().UpdatePreloading();
            std::this_thread::yield();
        }
        // Unloading in each iteration makes the next one open the cached archive afresh.
        Unload(state, download->GetBundle(), state.range(0) != 0);
        download->Release();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(environment.archive.size()));
}
BENCHMARK(BM_LoadFromCache)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
} // namespace
