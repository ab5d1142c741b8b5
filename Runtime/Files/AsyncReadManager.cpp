/*
 * Request queues a command's pointer under m_Mutex, Run takes the whole queue as a batch and hands
 * each command to Execute, and Complete publishes the status under the same mutex and signals a
 * waiter. The cached files are used without m_Mutex: they belong to the read thread while it runs,
 * or else to whoever holds m_CallerReads. The request, wait, status and close functions at the end
 * forward to one process-wide instance, which CreateAsyncReadManager must have made first.
 */
#include "Runtime/Files/AsyncReadManager.h"

#include <atomic>
#include <thread>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"

namespace
{
std::atomic<AsyncReadManager*> g_AsyncReadManager{nullptr};
Mutex g_AsyncReadManagerCreation;
constexpr size_t kInitialBatchCapacity = 16;
// Rounds the idle thread looks for new commands, yielding between them, before it sleeps: a
// reader that asks for block after block then wakes no sleeping thread.
constexpr int32_t kIdleRounds = 64;
} // namespace

AsyncReadManager::AsyncReadManager()
{
    m_Thread.SetName("AsyncReadManager");
    // A thread the system refuses is logged by Run; the reads then run on their callers.
    m_Threaded = m_Thread.Run(&ThreadEntry, this);
}

AsyncReadManager::~AsyncReadManager()
{
    if (m_Threaded)
    {
        // The quit flag is set before the signal, so a thread released from m_Wake sees it and
        // leaves Run.
        m_Thread.SignalQuit();
        m_Wake.Signal();
        m_Thread.WaitForExit();
    }
    for (CachedFile& cached : m_Files)
        CloseCached(cached);
}

void AsyncReadManager::Request(AsyncReadCommand& command)
{
    if (!m_Threaded)
    {
        // Held through Execute, so that callers take turns with the cached files. m_Mutex is let
        // go before Execute because Complete locks it again.
        MutexLock callerLock(m_CallerReads);
        {
            MutexLock lock(m_Mutex);
            command.status = kAsyncReadQueued;
        }
        Execute(command);
        return;
    }
    bool wake = false;
    {
        MutexLock lock(m_Mutex);
        command.status = kAsyncReadQueued;
        m_Requests.push_back(&command);
        wake = m_Sleeping;
        // Cleared together with the push, so of several requests made during one sleep only the
        // first signals m_Wake.
        m_Sleeping = false;
    }
    if (wake)
        m_Wake.Signal();
}

void AsyncReadManager::WaitDone(AsyncReadCommand& command)
{
    {
        MutexLock lock(m_Mutex);
        // The test and the flag share one lock: either Complete has already run, or it will find
        // the flag and signal. It signals once, so only one thread at a time may wait for a
        // command.
        if (command.status != kAsyncReadQueued)
            return;
        command.waiting = true;
    }
    command.completed.WaitForSignal();
    // Complete signals while holding the lock, so getting it here means Complete has finished with
    // the command, which the caller may then destroy.
    MutexLock lock(m_Mutex);
    command.waiting = false;
}

int32_t AsyncReadManager::GetStatus(const AsyncReadCommand& command)
{
    MutexLock lock(m_Mutex);
    return command.status;
}

void* AsyncReadManager::ThreadEntry(void* manager)
{
    static_cast<AsyncReadManager*>(manager)->Run();
    return nullptr;
}

void AsyncReadManager::Run()
{
    dynamic_array<AsyncReadCommand*> batch(kMemFile);
    batch.reserve(kInitialBatchCapacity);
    while (!m_Thread.IsQuitSignaled())
    {
        if (!TakeRequests(batch))
        {
            m_Wake.WaitForSignal();
            continue;
        }
        for (AsyncReadCommand* command : batch)
            Execute(*command);
        batch.clear();
    }
}

bool AsyncReadManager::TakeRequests(dynamic_array<AsyncReadCommand*>& batch)
{
    for (int32_t round = 0;; ++round)
    {
        {
            MutexLock lock(m_Mutex);
            if (!m_Requests.empty())
            {
                batch.assign(m_Requests.begin(), m_Requests.end());
                m_Requests.clear();
                return true;
            }
            // The flag is set under the same lock that found the queue empty, so a later request
            // sees it and signals. On quit the thread also goes to m_Wake, which the destructor
            // signals.
            if (round == kIdleRounds || m_Thread.IsQuitSignaled())
            {
                m_Sleeping = true;
                return false;
            }
        }
        std::this_thread::yield();
    }
}

void AsyncReadManager::Execute(AsyncReadCommand& command)
{
    switch (command.operation)
    {
    case kAsyncReadCloseAllFiles:
        for (CachedFile& cached : m_Files)
            CloseCached(cached);
        Complete(command, kAsyncReadCompleted);
        return;
    case kAsyncReadCloseFile:
        for (CachedFile& cached : m_Files)
            if (cached.path == command.path)
                CloseCached(cached);
        Complete(command, kAsyncReadCompleted);
        return;
    case kAsyncReadRange:
    {
        File* file = OpenCached(command.path);
        // Fewer bytes than asked for count as a failure, even if part of the range was read.
        const bool read = file && file->ReadAt(command.offset, command.buffer, command.size) == command.size;
        Complete(command, read ? kAsyncReadCompleted : kAsyncReadFailed);
        return;
    }
    default:
        Complete(command, kAsyncReadFailed);
        return;
    }
}

void AsyncReadManager::Complete(AsyncReadCommand& command, int32_t status)
{
    MutexLock lock(m_Mutex);
    command.status = status;
    if (command.waiting)
        command.completed.Signal();
}

// Returns the path's open file, or opens it in the entry with the lowest stamp. Free entries have
// stamp 0 and go first; with stamps 1 to 5 in use, a new path replaces stamp 1.
File* AsyncReadManager::OpenCached(const std::string& path)
{
    ++m_UseCounter;
    CachedFile* oldest = &m_Files[0];
    for (CachedFile& cached : m_Files)
    {
        // Free entries have an empty path, which an empty request must not match.
        if (!cached.path.empty() && cached.path == path)
        {
            cached.stamp = m_UseCounter;
            return &cached.file;
        }
        if (cached.stamp < oldest->stamp)
            oldest = &cached;
    }
    CloseCached(*oldest);
    if (!oldest->file.Open(path.c_str(), 0))
    {
        KV_LOG_ERROR(FormatString("Could not open file %s for read", path.c_str()));
        return nullptr;
    }
    // Recorded only after a successful open; after a failure the entry stays free and the next
    // request tries the path again.
    oldest->stamp = m_UseCounter;
    oldest->path = path;
    return &oldest->file;
}

void AsyncReadManager::CloseCached(CachedFile& cached)
{
    if (cached.file.IsOpen())
        cached.file.Close();
    cached.path.clear();
    cached.stamp = 0;
}

AsyncReadManager& CreateAsyncReadManager()
{
    if (AsyncReadManager* running = g_AsyncReadManager.load(std::memory_order_acquire))
        return *running;
    MutexLock lock(g_AsyncReadManagerCreation);
    if (!g_AsyncReadManager.load(std::memory_order_relaxed))
        g_AsyncReadManager.store(KV_NEW(AsyncReadManager, kMemFile), std::memory_order_release);
    return *g_AsyncReadManager.load(std::memory_order_relaxed);
}

void DestroyAsyncReadManager()
{
    MutexLock lock(g_AsyncReadManagerCreation);
    // The pointer is cleared before the deletion. A CreateAsyncReadManager call that finds null
    // then waits on the mutex until the old service is gone.
    AsyncReadManager* running = g_AsyncReadManager.exchange(nullptr, std::memory_order_acq_rel);
    KV_DELETE(running, kMemFile);
}

AsyncReadManager* GetAsyncReadManager()
{
    return g_AsyncReadManager.load(std::memory_order_acquire);
}

void AsyncReadRequest(AsyncReadCommand& command)
{
    GetAsyncReadManager()->Request(command);
}

void AsyncReadWaitDone(AsyncReadCommand& command)
{
    GetAsyncReadManager()->WaitDone(command);
}

int32_t AsyncReadGetStatus(const AsyncReadCommand& command)
{
    return GetAsyncReadManager()->GetStatus(command);
}

void AsyncReadManager::CloseFile(const std::string& path)
{
    // Reads queued earlier run before this command, so they are done with the file when it is
    // closed.
    AsyncReadCommand command;
    command.path = path;
    command.operation = kAsyncReadCloseFile;
    Request(command);
    WaitDone(command);
}

void AsyncReadCloseFile(const std::string& path)
{
    GetAsyncReadManager()->CloseFile(path);
}
