#pragma once
// Test tools of the kit's tests: a stream over bytes in memory, a writer of kit data streams, a
// thread group on core threads, a system that writes into plain pixel memory, and a fixture that
// installs the kit allocator.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "Host/GIKit/GeoAllocator.h"
#include "Host/GIKit/UpdateManager.h"
#include "Runtime/Core/Threads/DispatchSemaphore.h"

namespace gikit::testing
{
class MemoryStream final : public IGeoStream
{
public:
    explicit MemoryStream(std::vector<uint8_t> bytes) : m_Bytes(std::move(bytes)) {}
    size_t Write(const void*, size_t, size_t) override { return 0; }
    size_t Read(void* data, size_t elementSize, size_t count) override
    {
        size_t available = m_Position < m_Bytes.size() ? m_Bytes.size() - size_t(m_Position) : 0;
        size_t whole = elementSize ? std::min(count, available / elementSize) : 0;
        std::memcpy(data, m_Bytes.data() + m_Position, whole * elementSize);
        m_Position += whole * elementSize;
        if (whole < count)
            m_Ok = false;
        return whole;
    }
    uint64_t GetPosition() const override { return m_Position; }
    bool SetPosition(uint64_t position) override
    {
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
    MemoryStream stream(std::move(bytes));
    return reader(stream);
}

// Little-endian bytes of a kit data stream.
class StreamWriter
{
public:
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
    StreamWriter& PutBlock(const void* data, int32_t length, uint16_t wordA = 0, uint16_t wordB = 0)
    {
        Put(wordA).Put(wordB).Put(length);
        return PutBytes(data, size_t(std::max(length, 0)));
    }
    StreamWriter& PutEmptyBlock() { return PutBlock(nullptr, 0); }
    std::vector<uint8_t> Take() { return std::move(m_Bytes); }

private:
    std::vector<uint8_t> m_Bytes;
};

// Installs a fresh allocator for each test.
class KitTest : public ::testing::Test
{
protected:
    void SetUp() override { SetGlobalAllocator(&m_Allocator); }
    void TearDown() override { SetGlobalAllocator(nullptr); }
    AnsiAllocator m_Allocator;
};

// One core thread per task, woken by a semaphore and reporting through another.
class SemaphoreThreadGroup final : public IThreadGroup
{
public:
    explicit SemaphoreThreadGroup(int32_t threadCount) : m_Workers(size_t(threadCount)) {}
    ~SemaphoreThreadGroup() override { Stop(); }
    void Release() override {}
    void Start() override
    {
        Stop();
        for (Worker& worker : m_Workers)
        {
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
            if (!worker.thread)
                continue;
            worker.thread->SignalQuit();
            DispatchSemaphore::Signal(worker.start);
            worker.thread->WaitForExit();
            worker.thread.reset();
            DispatchSemaphore::Destroy(worker.start);
            DispatchSemaphore::Destroy(worker.done);
        }
    }
    int32_t GetNumThreads() const override { return int32_t(m_Workers.size()); }
    void Execute(ThreadGroupTask* tasks) override
    {
        for (size_t i = 0; i < m_Workers.size(); ++i)
        {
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
    PixelTexture(int32_t width, int32_t height, int32_t format)
        : pixels(size_t(width) * size_t(height) * 4, 0xCD), m_Pitch(width * 4), m_Format(format)
    {
    }
    void Release() override { GeoDelete(this); }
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
        textures[outputIndex] = GeoNew<PixelTexture>(m_Width, m_Height, format);
        return textures[outputIndex];
    }
    void CommitOutputTextures() override
    {
        for (int i = 0; i < GetOutputCount(); ++i)
            if (IsOutputUpdated(i))
            {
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
    void Release() override { GeoDelete(this); }
    CpuSystem* CreateSystem() override { return GeoNew<PixelSystem>(m_Width, m_Height); }

private:
    int32_t m_Width, m_Height;
};
} // namespace gikit::testing
