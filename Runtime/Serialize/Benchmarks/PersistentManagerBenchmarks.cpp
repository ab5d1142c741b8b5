// Opening and loading a file of 10,000 objects through the persistent manager: as assets (mapped
// persistent identifiers, made live at once) and as a scene (one reserved identifier range,
// then integrated), each with every object referring to the next.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Runtime/Serialize/Persistent/PersistentTestSupport.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
constexpr int64_t kObjects = 10000;

class LoadFixture
{
public:
    LoadFixture()
    {
        CreateFileSystem();
        InitializeClassSystem();
        RegisterCoreClasses(*GetClassRegistry());
        RegisterClassCallbacksOf<PersistentTestObject>(*GetClassRegistry());
        GetClassRegistry()->InitializeClasses();
        std::vector<StoredTestObject> objects;
        for (int64_t local = 1; local <= kObjects; ++local)
            objects.push_back({local, int32_t(local), 0, local % kObjects + 1, 0, 0});
        m_Path = std::filesystem::temp_directory_path() / ("kolvi_persistent_benchmark_" + std::to_string(getpid()));
        WriteDiskFile(m_Path, MakePersistentTestFile(objects));
    }
    ~LoadFixture()
    {
        std::filesystem::remove(m_Path);
        CleanupClassSystem();
        DestroyFileSystem();
    }
    LoadFixture(const LoadFixture&) = delete;
    LoadFixture& operator=(const LoadFixture&) = delete;

    const std::string& Path() const { return m_Path; }

private:
    std::string m_Path;
};

template <class Load>
void RunLoads(benchmark::State& state, Load load)
{
    LoadFixture fixture;
    for (auto _ : state)
    {
        CreatePersistentManager();
        load(*GetPersistentManager(), fixture.Path());
        state.PauseTiming();
        if (GetInstanceIDMap()->Size() < uint32_t(kObjects))
            state.SkipWithError("the objects did not load");
        CleanupPersistentManager();
        DestroyAllLiveObjects();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kObjects);
}

void BM_OpenAndLoadFileAsAssets(benchmark::State& state)
{
    RunLoads(state, [](PersistentManager& manager, const std::string& path) { manager.LoadFileCompletely(path); });
}
BENCHMARK(BM_OpenAndLoadFileAsAssets)->Unit(benchmark::kMillisecond);

void BM_OpenAndLoadFileAsScene(benchmark::State& state)
{
    RunLoads(state, [](PersistentManager& manager, const std::string& path) {
        std::vector<int64_t> locals;
        std::vector<int32_t> ids;
        manager.LoadFileCompletely(path, locals, ids, true, true, nullptr);
        manager.IntegrateAllThreadedObjects();
    });
}
BENCHMARK(BM_OpenAndLoadFileAsScene)->Unit(benchmark::kMillisecond);
} // namespace
