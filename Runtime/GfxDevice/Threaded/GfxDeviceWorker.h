#pragma once
// The render-thread half of the threaded device. It owns the real device and executes the
// commands of the client's ring one after the other on its thread "KolviGfxDeviceWorker": it
// reads each record in place, puts the real objects in place of the client's proxies, calls the
// real device and answers blocking commands through its semaphores. It also plays display lists,
// on its thread or, for a client without one, on the caller's.
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "Runtime/Core/Threads/Semaphore.h"
#include "Runtime/Core/Threads/StreamBuffer.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/GfxDevice/GfxThreadableDevice.h"
#include "Runtime/GfxDevice/Threaded/GfxCommandStream.h"

class ThreadedDisplayList;

class GfxDeviceWorker
{
public:
    // The event semaphores a client waits on.
    enum Signal : uint32_t
    {
        kSignalPresent = 0,
        kSignalFence = 2,
    };
    static constexpr int32_t kMaxDisplayListDepth = 4;
    // Vertex streams a draw may name; a record with more is refused whole.
    static constexpr int32_t kMaxDrawStreams = 8;
    // Looks at the reply semaphore before the client sleeps on it, counted again while the
    // worker runs commands (from the ring or a replay), up to the limit in all.
    static constexpr int32_t kReplySpinCount = 1000;
    static constexpr int32_t kReplySpinLimit = 40000;
    static constexpr int32_t kLooksPerProgressCheck = 64;

    explicit GfxDeviceWorker(StreamBuffer* mainStream);
    ~GfxDeviceWorker();
    GfxDeviceWorker(const GfxDeviceWorker&) = delete;
    GfxDeviceWorker& operator=(const GfxDeviceWorker&) = delete;

    // Creates, initialises and registers the real device on the calling thread; threaded, the
    // render thread then takes it, unless the thread cannot be made (then the device stays on
    // the calling thread and IsThreaded answers false). Null (and no thread) when the kind has
    // no threadable device.
    GfxThreadableDevice* Startup(GfxDeviceRenderer renderer, bool threaded);
    GfxThreadableDevice* GetRealDevice() const { return m_Device; }
    bool IsThreaded() const { return m_Threaded; }

    // Executes one command of the current stream.
    void RunCommand();
    // Plays the list on the calling thread (a client without render thread).
    void CallDisplayList(ThreadedDisplayList* list);

    // For the client's thread.
    // Spins before it sleeps where the worker runs beside the caller, longer while the worker
    // makes progress: most answers come sooner than a sleeping thread is woken.
    void WaitForReply();
    void WaitForSignal(Signal signal) { m_Events[signal].WaitForSignal(); }
    void WaitOnCPUFence(uint32_t fence);
    void GetLastFrameStats(GfxDeviceStats& stats);
    // Tests of the fence arithmetic start the counter near the end of its range.
    void SetCompletedFenceCountForTests(uint32_t count) { m_CompletedFences.store(count); }

    // The id of the command executed (or reported) last by any worker; 0 before the first.
    static uint32_t GetLastCommand();

private:
    static void* ThreadEntry(void* worker);
    void Run();
    void ReportUnhandledCommand(uint32_t lastCommand, uint32_t command);
    bool Execute(GfxCommand command, GfxCommandReader& reader);
    void ExecuteDrawBuffers(GfxCommandReader& reader);
    void ExecuteEndBufferWrite(GfxCommandReader& reader);
    void ExecuteDynamicChunk(GfxCommandReader& reader);
    void ExecuteDynamicDraw(GfxCommandReader& reader);
    void BeginDisplayList(ThreadedDisplayList* list);
    void EndDisplayList();
    bool IsReplaying() const { return m_ReplayDepth > 0; }

    StreamBuffer* m_MainStream;
    StreamBuffer* m_CurrentStream;
    std::array<StreamBuffer, kMaxDisplayListDepth> m_ReplayReaders;
    std::array<ThreadedDisplayList*, kMaxDisplayListDepth> m_ReplayStack{};
    int32_t m_ReplayDepth = 0;
    GfxThreadableDevice* m_Device = nullptr;
    Thread m_Thread;
    bool m_Threaded = false;
    bool m_Quit = false;
    // One processor: spinning for an answer would only keep the worker from giving it.
    bool m_SpinForReply = false;
    Semaphore m_Events[3];
    Semaphore m_Reply;
    std::atomic<uint32_t> m_CompletedFences{0};
    // Commands run so far, for a client waiting on the answer; on a line of its own, since the
    // worker stores it at every command.
    alignas(64) std::atomic<uint32_t> m_CommandsRun{0};
    std::mutex m_StatsLock;
    GfxDeviceStats m_StatsSnapshot;
    // Payloads that arrive in chunks land here; kept between commands.
    std::vector<uint8_t> m_Bulk;
    // The prepared values of the programs bound last, by stage.
    std::array<std::vector<uint8_t>, 6> m_StageValues;
    // The real chunk of the dynamic vertex buffer that the client's chunk of this id became.
    DynamicVBOChunkHandle m_ClientChunk;
    DynamicVBOChunkHandle m_RealChunk;
    // The ranges of one dynamic-buffer draw, as they arrive; kept between commands.
    std::vector<DynamicVBODrawRange> m_DynamicDrawRanges;
    // The real vertex streams of the draw being replayed; kept between commands.
    std::array<VertexStream, kMaxDrawStreams> m_DrawStreams;
};
