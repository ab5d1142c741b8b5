// Opening and loading a file of 10,000 objects through the persistent manager: as assets (mapped
// persistent identifiers, made live at once) and as a scene (one reserved identifier range,
// then integrated), each with every object referring to the next. Reading the same objects
// (28 data bytes each) from a serialized file in memory, beside a memcpy of their bytes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Runtime/Files/FileOperations.h"
#include "Runtime/Files/MemoryFileSystem.h"
#include "Runtime/Serialize/Persistent/PersistentTestSupport.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
constexpr int64_t kObjects = 10000;

// The class system and the file of kObjects objects, each referring to the next.
class ClassesAndFile
{
public:
    ClassesAndFile()
    {
        CreateFileSystem();
        InitializeClassSystem();
        RegisterCoreClasses(*GetClassRegistry());
        RegisterClassCallbacksOf<PersistentTestObject>(*GetClassRegistry());
        GetClassRegistry()->InitializeClasses();
        std::vector<StoredTestObject> objects;
        for (int64_t local = 1; local <= kObjects; ++local)
            objects.push_back({local, int32_t(local), 0, local % kObjects + 1, 0, 0});
        m_File = MakePersistentTestFile(objects);
    }
    ~ClassesAndFile()
    {
        CleanupClassSystem();
        DestroyFileSystem();
    }
    ClassesAndFile(const ClassesAndFile&) = delete;
    ClassesAndFile& operator=(const ClassesAndFile&) = delete;

    const std::vector<uint8_t>& FileBytes() const { return m_File; }

private:
    std::vector<uint8_t> m_File;
};

class LoadFixture : public ClassesAndFile
{
public:
    LoadFixture()
    {
        m_Path = std::filesystem::temp_directory_path() / ("kolvi_persistent_benchmark_" + std::to_string(getpid()));
        WriteDiskFile(m_Path, FileBytes());
    }
    ~LoadFixture() { std::filesystem::remove(m_Path); }

    const std::string& Path() const { return m_Path; }

private:
    std::string m_Path;
};

// The file on the memory file system, opened, with one produced object per stored one.
class InMemoryFileFixture : public ClassesAndFile
{
public:
    InMemoryFileFixture()
    {
        GetFileSystem().AcquireMemoryFileSystem();
        WriteBytesToFile(FileBytes().data(), FileBytes().size(), kPath);
        m_Opened = m_File.InitializeRead(kPath, {}, kSerializedFileBlockSize, 0) == SerializedFile::kInitializeRead;
        for (size_t index = 0; index < m_File.GetObjects().size(); ++index)
            m_Objects.push_back(CreateObject<PersistentTestObject>(kMemBaseObject));
    }
    ~InMemoryFileFixture()
    {
        for (PersistentTestObject* object : m_Objects)
            Object::DestroySingle(object);
    }

    bool Opened() const { return m_Opened; }
    SerializedFile& Serialized() { return m_File; }
    const std::vector<PersistentTestObject*>& Objects() const { return m_Objects; }

private:
    static constexpr const char* kPath = "mem:/benchmark/level0";
    SerializedFile m_File;
    std::vector<PersistentTestObject*> m_Objects;
    bool m_Opened = false;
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

void BM_ReadSmallObjectsFromFileInMemory(benchmark::State& state)
{
    InMemoryFileFixture fixture;
    if (!fixture.Opened())
        state.SkipWithError("the file did not open");
    SerializedFile& file = fixture.Serialized();
    const std::vector<ObjectInfo>& infos = file.GetObjects();
    for (auto _ : state)
    {
        for (size_t index = 0; index < infos.size(); ++index)
            file.ReadObject(infos[index].localIdentifier, kReadObjectForLoadingThread, true, nullptr, nullptr,
                            *fixture.Objects()[index]);
        benchmark::ClobberMemory();
    }
    if (fixture.Objects().back()->m_Value != kObjects)
        state.SkipWithError("the objects were not read");
    state.SetItemsProcessed(int64_t(state.iterations()) * kObjects);
}
BENCHMARK(BM_ReadSmallObjectsFromFileInMemory)->Unit(benchmark::kMicrosecond);

// The peer: a copy of the same objects' bytes out of the file's bytes.
void BM_MemcpyOfTheSmallObjectsBytes(benchmark::State& state)
{
    InMemoryFileFixture fixture;
    const std::vector<uint8_t>& bytes = fixture.FileBytes();
    const std::vector<ObjectInfo>& infos = fixture.Serialized().GetObjects();
    std::vector<uint8_t> copy(infos.size() * infos.front().byteSize);
    for (auto _ : state)
    {
        uint8_t* to = copy.data();
        for (const ObjectInfo& info : infos)
        {
            std::memcpy(to, bytes.data() + info.byteStart, info.byteSize);
            to += info.byteSize;
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kObjects);
}
BENCHMARK(BM_MemcpyOfTheSmallObjectsBytes)->Unit(benchmark::kMicrosecond);
} // namespace
