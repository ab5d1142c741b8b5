/*
 * Supplies what the kit needs from outside, so its readers and solver can run on plain memory.
 * StreamWriter makes bytes, ReadFrom passes them through a MemoryStream to a reader, and RingScene
 * uses both to build a core and a workspace. RingScene::Solver then gives those to a PixelManager
 * and queues the environment, albedo and lights. The solver passes on pointers into the scene, so
 * the scene must outlive it, and both need an allocator installed for their whole life.
 */
#pragma once
// Test tools of the kit's tests: a stream over bytes in memory, a writer of kit data streams, a
// thread group on core threads, a system that writes into plain pixel memory, and a fixture that
// installs the kit allocator.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <memory>
#include <vector>

#include "Host/GIKit/GeoAllocator.h"
#include "Host/GIKit/UpdateManager.h"
#include "Runtime/Core/Threads/DispatchSemaphore.h"

namespace gikit::testing
{
// Reads whole elements as fread does, and its health flag never recovers once a read falls short.
class MemoryStream final : public IGeoStream
{
public:
    explicit MemoryStream(std::vector<uint8_t> bytes) : m_Bytes(std::move(bytes)) {}
    size_t Write(const void*, size_t, size_t) override { return 0; }
    size_t Read(void* data, size_t elementSize, size_t count) override
    {
        // A seek may have moved past the end, where the plain subtraction would wrap.
        size_t available = m_Position < m_Bytes.size() ? m_Bytes.size() - size_t(m_Position) : 0;
        // With 7 bytes left, asking for 2 elements of 4 gives 1, moves 4 bytes and clears m_Ok. An
        // element size of 0 transfers nothing and avoids a division by zero.
        size_t whole = elementSize ? std::min(count, available / elementSize) : 0;
        if (whole > 0)
            std::memcpy(data, m_Bytes.data() + m_Position, whole * elementSize);
        m_Position += whole * elementSize;
        if (whole < count)
            m_Ok = false;
        return whole;
    }
    uint64_t GetPosition() const override { return m_Position; }
    bool SetPosition(uint64_t position) override
    {
        // Any position is accepted, even past the end; the next read there returns 0.
        m_Position = position;
        return true;
    }
    bool IsEof() const override { return false; }
    bool IsOk() const override { return m_Ok; }

private:
    std::vector<uint8_t> m_Bytes;
    uint64_t m_Position = 0;
    bool m_Ok = true;
};

template <typename Object, typename Reader>
Object* ReadFrom(std::vector<uint8_t> bytes, Reader reader)
{
    // Taken before the move, which empties the vector. The caller owns the returned object, while
    // the stream is gone on return.
    const uint64_t length = bytes.size();
    MemoryStream stream(std::move(bytes));
    return reader(stream, length);
}

// Little-endian bytes of a kit data stream.
class StreamWriter
{
public:
    // Writes the value's own bytes, so its type sets the width: a field of 16 bits needs an
    // explicit uint16_t, or a literal would write 4 bytes. The type must be plain data without
    // pointers.
    template <typename T>
    StreamWriter& Put(const T& value)
    {
        const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
        m_Bytes.insert(m_Bytes.end(), bytes, bytes + sizeof(T));
        return *this;
    }
    StreamWriter& PutBytes(const void* data, size_t length)
    {
        const auto* bytes = static_cast<const uint8_t*>(data);
        m_Bytes.insert(m_Bytes.end(), bytes, bytes + length);
        return *this;
    }
    StreamWriter& PutZeros(size_t length)
    {
        m_Bytes.insert(m_Bytes.end(), length, 0);
        return *this;
    }
    // The length is written as given, while a negative one adds no payload, so a damaged header
    // can be built too.
    StreamWriter& PutBlock(const void* data, int32_t length, uint16_t wordA = 0, uint16_t wordB = 0)
    {
        Put(wordA).Put(wordB).Put(length);
        return PutBytes(data, size_t(std::max(length, 0)));
    }
    StreamWriter& PutEmptyBlock() { return PutBlock(nullptr, 0); }
    // Moves the bytes out, so this is the last call on a writer.
    std::vector<uint8_t> Take() { return std::move(m_Bytes); }

private:
    std::vector<uint8_t> m_Bytes;
};

// Installs a fresh allocator for each test.
class KitTest : public ::testing::Test
{
protected:
    // The allocator is a member and is uninstalled in TearDown before it dies. A test releases its
    // objects before then, as GeoFree does nothing afterwards.
    void SetUp() override { SetGlobalAllocator(&m_Allocator); }
    void TearDown() override { SetGlobalAllocator(nullptr); }
    AnsiAllocator m_Allocator;
};

// One core thread per task, woken by a semaphore and reporting through another.
class SemaphoreThreadGroup final : public IThreadGroup
{
public:
    // The vector is sized once and never resized, because each thread keeps a pointer to its
    // Worker.
    explicit SemaphoreThreadGroup(int32_t threadCount) : m_Workers(size_t(threadCount)) {}
    ~SemaphoreThreadGroup() override { Stop(); }
    void Release() override {}
    void Start() override
    {
        // Ends any running threads first, so a repeated Start does not overwrite live semaphores.
        Stop();
        for (Worker& worker : m_Workers)
        {
            // Both semaphores must exist before Run, since the new thread waits on start at once.
            DispatchSemaphore::Create(worker.start);
            DispatchSemaphore::Create(worker.done);
            worker.thread = std::make_unique<Thread>();
            worker.thread->SetName("GIKitTestWorker");
            worker.thread->Run(WorkerMain, &worker);
        }
        ++startCount;
    }
    void Stop() override
    {
        for (Worker& worker : m_Workers)
        {
            // Skips workers that have no thread, which makes a second Stop, or one before Start,
            // harmless.
            if (!worker.thread)
                continue;
            // The quit flag is set before the wake-up, so the woken worker sees it. In the other
            // order it could run its old task again.
            worker.thread->SignalQuit();
            DispatchSemaphore::Signal(worker.start);
            worker.thread->WaitForExit();
            worker.thread.reset();
            // Destroyed only after the thread has exited, when nothing can be waiting on them.
            DispatchSemaphore::Destroy(worker.start);
            DispatchSemaphore::Destroy(worker.done);
        }
    }
    int32_t GetNumThreads() const override { return int32_t(m_Workers.size()); }
    // Needs one task per worker, alive until the return. All workers are woken before the first
    // wait, so they run in parallel; the waits can go in list order because each worker has its
    // own done semaphore.
    void Execute(ThreadGroupTask* tasks) override
    {
        for (size_t i = 0; i < m_Workers.size(); ++i)
        {
            // Stored before the signal, which makes it visible to the worker.
            m_Workers[i].task = &tasks[i];
            DispatchSemaphore::Signal(m_Workers[i].start);
        }
        for (Worker& worker : m_Workers)
            DispatchSemaphore::Wait(worker.done);
    }

    int startCount = 0;

private:
    struct Worker
    {
        std::unique_ptr<Thread> thread;
        ThreadGroupTask* task = nullptr;
        DispatchSemaphore* start = nullptr;
        DispatchSemaphore* done = nullptr;
    };

    static void* WorkerMain(void* data)
    {
        auto& worker = *static_cast<Worker*>(data);
        for (;;)
        {
            DispatchSemaphore::Wait(worker.start);
            if (worker.thread->IsQuitSignaled())
                return nullptr;
            // Repeats until RunWorkStep returns false, then reports once, so every start that runs
            // a task is matched by one done.
            while (RunWorkStep(worker.task->workContext, worker.task->argument))
            {
            }
            DispatchSemaphore::Signal(worker.done);
        }
    }

    std::vector<Worker> m_Workers;
};

// Output pixels in plain memory, pitch = width x 4.
class PixelTexture final : public IGpuTexture, public IGpuTextureUpdater
{
public:
    // The 0xCD fill lets a test tell untouched pixels from written ones, including those written
    // as zero. The size is multiplied in size_t so that large images do not overflow int32.
    PixelTexture(int32_t width, int32_t height, int32_t format)
        : pixels(size_t(width) * size_t(height) * 4, 0xCD), m_Pitch(width * 4), m_Format(format)
    {
    }
    void Release() override { GeoDelete(this); }
    // The texture is its own updater, so the updater lives no longer than the texture.
    IGpuTextureUpdater* GetUpdater() override { return this; }
    void* GetOutputPointer() override { return pixels.data(); }
    int32_t GetRowPitch() override { return m_Pitch; }
    bool HasOutputType(int32_t type) override { return type == m_Format; }

    std::vector<uint8_t> pixels;

private:
    int32_t m_Pitch;
    int32_t m_Format;
};

class PixelSystem final : public CpuSystem
{
public:
    explicit PixelSystem(int32_t width, int32_t height) : m_Width(width), m_Height(height) {}
    IGpuTexture* CreateOutputTexture(IGpuTextureAllocator*, int32_t outputIndex, int32_t format) override
    {
        // The pointer is also kept so that tests can look at the pixels; it is null when the
        // allocation fails.
        textures[outputIndex] = GeoNew<PixelTexture>(m_Width, m_Height, format);
        return textures[outputIndex];
    }
    void CommitOutputTextures() override
    {
        for (int i = 0; i < GetOutputCount(); ++i)
            if (IsOutputUpdated(i))
            {
                // Clearing the flag makes commitCount rise once for each updated output, not again
                // on a later commit without new results.
                ClearOutputUpdated(i);
                ++commitCount;
            }
    }
    PixelTexture* textures[kMaxOutputs] = {};
    int commitCount = 0;

private:
    int32_t m_Width, m_Height;
};

// Systems with outputs of one size.
class PixelManager final : public MultithreadCpuUpdateManager
{
public:
    PixelManager(const UpdateManagerProperties& properties, int32_t width, int32_t height)
        : MultithreadCpuUpdateManager(properties), m_Width(width), m_Height(height)
    {
    }
    // Only for a manager made with GeoNew. Solver holds its manager in an optional, which destroys
    // it, so Release must not be called on that one.
    void Release() override { GeoDelete(this); }
    CpuSystem* CreateSystem() override { return GeoNew<PixelSystem>(m_Width, m_Height); }

private:
    int32_t m_Width, m_Height;
};
// A system of points on a ring with varied normals, visibility and albedo, one texel per point
// and the rest of the output empty, lit by a sky and a spot and a point light: solves at any
// thread count for the determinism test and the benchmark.
class RingScene
{
public:
    // Needs width x height to be at least pointCount, since each point takes one texel. Every
    // value follows from the indices, so two scenes of the same size are equal.
    RingScene(int32_t pointCount, int32_t width, int32_t height)
        : m_Width(width), m_Height(height), m_Visibility(size_t(pointCount) * size_t(pointCount))
    {
        std::vector<InputPoint> points;
        std::vector<uint32_t> indices(size_t(width) * size_t(height), kNoPoint);
        for (int32_t i = 0; i < pointCount; ++i)
        {
            // Steps of 0.7 radians around a circle of radius 3, with heights cycling through 0 to
            // 3.
            float angle = float(i) * 0.7f;
            Vector3f normal = Normalize(Vector3f(std::cos(angle), 0.5f + float(i % 3), std::sin(angle)));
            points.push_back({{std::cos(angle) * 3, float(i % 4), std::sin(angle) * 3}, {normal.x, normal.y, normal.z},
                              float(i) / float(pointCount), float(i % 5) / 5.0f});
            indices[size_t(i)] = uint32_t(i);
            // Row i, column j gets (31i + 17j) mod 256: for i = 2 and j = 3 that is 62 + 51 = 113.
            for (int32_t j = 0; j < pointCount; ++j)
                m_Visibility[size_t(i) * size_t(pointCount) + size_t(j)] = uint8_t((i * 31 + j * 17) % 256);
        }
        StreamWriter core;
        // The GUID takes 16 bytes, the four integers 16 and the zeros below 16, which makes the 48
        // of RadSystemCore::kHeaderBytes. The 1 sets the directional flag.
        core.Put(kGeoMagic).Put(kRadSystemCoreVersion).Put(kGuid).Put(width).Put(height).Put(int32_t(1)).Put(pointCount);
        core.PutZeros(16).PutBlock(indices.data(), int32_t(indices.size() * 4));
        // The reader walks four blocks and fails on a missing one, so the unused three are written
        // empty.
        for (int i = 0; i < 3; ++i)
            core.PutBlock(nullptr, 0);
        m_Core = ReadFrom<RadSystemCore>(core.Take(), ReadRadSystemCore);
        StreamWriter workspace;
        workspace.Put(kGeoMagic).Put(kInputWorkspaceVersion).Put(kGuid);
        workspace.PutBlock(points.data(), int32_t(points.size() * sizeof(InputPoint)));
        for (int i = 0; i < 4; ++i)
            workspace.PutBlock(nullptr, 0);
        m_Workspace = ReadFrom<InputWorkspace>(workspace.Take(), ReadInputWorkspace);
        // The sizes come from the core, so it must have been read by now. They are divided by
        // sizeof(float) because the vectors count floats.
        m_AlbedoBytes.resize(CalcAlbedoBufferSize(m_Core) / sizeof(float));
        m_EmissionBytes.resize(CalcEmissiveBufferSize(m_Core) / sizeof(float));
        m_Albedo = CreateAlbedoBuffer(m_Core, m_AlbedoBytes.data());
        m_Emission = CreateEmissiveBuffer(m_Core, m_EmissionBytes.data());
        // Three values per point, cycling from 0 to 6/7, so they stay below 1.
        for (int32_t i = 0; i < pointCount * 3; ++i)
            m_Albedo->Colours()[i] = float(i % 7) / 7.0f;
        InitialiseLightFalloffTable(m_Falloff);
        // Thirteen samples rising from 0.1 to 0.7.
        for (int j = 0; j < 13; ++j)
            m_Falloff.samples[j] = 0.1f + 0.05f * float(j);
    }
    ~RingScene()
    {
        // The allocator must still be installed here, or these calls would free nothing.
        ReleaseDataObject(m_Core);
        ReleaseDataObject(m_Workspace);
    }

    // A manager on a group of that many threads (none for 0) holding the lit system.
    class Solver;

    int32_t m_Width, m_Height;
    std::vector<uint8_t> m_Visibility;
    RadSystemCore* m_Core = nullptr;
    InputWorkspace* m_Workspace = nullptr;
    std::vector<float> m_AlbedoBytes, m_EmissionBytes;
    AlbedoBuffer* m_Albedo = nullptr;
    EmissiveBuffer* m_Emission = nullptr;
    GILightFalloffTable m_Falloff;
    static constexpr Hash128 kGuid = {{11, 12}};
    static constexpr Hash128 kEnvironmentGuid = {{13, 14}};
};

class RingScene::Solver
{
public:
    // A positive count builds the group in place and passes its address; 0 passes null.
    Solver(RingScene& scene, int32_t threads) { Setup(scene, threads > 0 ? &group.emplace(threads) : nullptr); }
    // On a thread group of the caller's, which must outlive the solver.
    Solver(RingScene& scene, IThreadGroup* threadGroup) { Setup(scene, threadGroup); }

    // Starts one solve and commits it.
    void SolveAndCommit()
    {
        // The first wait runs the queued input, the first update starts the solve, and the next
        // wait lets it finish. The second update then commits it, and the last wait leaves no work
        // running.
        manager->FlushAndWait();
        manager->Update();
        manager->FlushAndWait();
        manager->Update();
        manager->FlushAndWait();
    }

    // The environment's texels again: new input, so the next update starts a solve.
    void QueueEnvironmentUpdate() { manager->EnqueueUpdateEnvironment(kEnvironmentGuid, 2, m_Sky.data()); }

    // Declared first: the group outlives the manager that runs on it.
    std::optional<SemaphoreThreadGroup> group;
    // An optional, because its properties need the group's address, which is known only once Setup
    // runs.
    std::optional<PixelManager> manager;
    PixelSystem* system = nullptr;

private:
    std::vector<float> m_Sky;

    void Setup(RingScene& scene, IThreadGroup* threadGroup)
    {
        UpdateManagerProperties properties;
        properties.threadGroup = threadGroup;
        manager.emplace(properties, scene.m_Width, scene.m_Height);
        // The cast relies on PixelManager::CreateSystem making PixelSystem objects.
        system = static_cast<PixelSystem*>(manager->AllocateSystem(scene.m_Core, scene.m_Workspace,
                                                                   scene.m_Visibility.data(), scene.m_Visibility.size()));
        manager->EnqueueAddSystem(system);
        // From here the system is named by kGuid, the GUID written into the core's header, and not
        // by pointer.
        manager->EnqueueSetSystemEnvironment(kGuid, kEnvironmentGuid);
        manager->EnqueueSetSystemAlbedoData(kGuid, {.albedo = scene.m_Albedo, .emissive = scene.m_Emission, .flags = 1});
        // Six values, each repeated for 2 x 2 texels of four floats: 96 floats in all, in keeping
        // with the size 2 that QueueEnvironmentUpdate passes. They must be filled in before that
        // call takes the data pointer.
        for (float value : {0.2f, 0.4f, 1.0f, 0.1f, 0.3f, 0.6f})
            for (int t = 0; t < 4; ++t)
                m_Sky.insert(m_Sky.end(), {value, value * 0.5f, value, 1.0f});
        QueueEnvironmentUpdate();
        LightRecord spot;
        spot.type = kLightTypeSpot;
        spot.position = Vector3f(0, 6, 0);
        spot.direction = Vector3f(0, -1, 0);
        spot.colour = ColorRGBAf{2, 1.5f, 1, 1};
        spot.range = 12;
        spot.outerAngle = 1.5f;
        spot.innerAngle = 0.9f;
        spot.falloff = &scene.m_Falloff;
        spot.guid = {{20, 0}};
        // The copy keeps the spot's colour, angles and falloff table. The GUID must change, so
        // that the two commands describe two lights.
        LightRecord point = spot;
        point.type = kLightTypePoint;
        point.position = Vector3f(1, 1, 1);
        point.range = 5;
        point.guid = {{21, 0}};
        manager->EnqueueCommand(std::make_unique<UpdateLightCommandGeneric>(spot));
        manager->EnqueueCommand(std::make_unique<UpdateLightCommandGeneric>(point));
    }
};
} // namespace gikit::testing
