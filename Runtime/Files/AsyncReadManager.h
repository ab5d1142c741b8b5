#pragma once
// Reads byte ranges of files on its own thread, "AsyncReadManager", strictly in the order they
// were queued, so that the threads that need the data can queue a read and wait for it now or
// later. The five files read from last stay open (only the read thread touches them). When the
// system refuses the thread, each command runs on the thread that requests it, one at a time.
#include <cstdint>
#include <string>

#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Semaphore.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Files/AsyncReadCommand.h"
#include "Runtime/Files/File.h"

class AsyncReadManager
{
public:
    static constexpr int32_t kCachedFileCount = 5;

    // Starts the read thread; without it the commands run on their callers.
    AsyncReadManager();
    // Stops the thread after the commands it holds, and closes the cached files.
    ~AsyncReadManager();
    AsyncReadManager(const AsyncReadManager&) = delete;
    AsyncReadManager& operator=(const AsyncReadManager&) = delete;

    // Queues the command (status 1); it must stay alive until it has completed.
    void Request(AsyncReadCommand& command);
    // Returns once the command is no longer queued.
    void WaitDone(AsyncReadCommand& command);
    // Closes the cached file of the path before returning, so that the file may be deleted or
    // rewritten.
    void CloseFile(const std::string& path);
    // The command's status, read under the lock, for callers that poll instead of waiting.
    int32_t GetStatus(const AsyncReadCommand& command);

private:
    struct CachedFile
    {
        File file;
        std::string path;
        int32_t stamp = 0;
    };

    static void* ThreadEntry(void* manager);
    void Run();
    // Moves the queued commands into the batch, looking again a while when none are queued;
    // false (the thread is then marked asleep) when none came.
    bool TakeRequests(dynamic_array<AsyncReadCommand*>& batch);
    void Execute(AsyncReadCommand& command);
    void Complete(AsyncReadCommand& command, int32_t status);
    File* OpenCached(const std::string& path);
    void CloseCached(CachedFile& cached);

    dynamic_array<AsyncReadCommand*> m_Requests{kMemDynamicArray};
    Mutex m_Mutex;
    Thread m_Thread;
    // False when the thread could not start: then Request runs the command under m_CallerReads,
    // which alone guards the cached files.
    bool m_Threaded = false;
    Mutex m_CallerReads;
    Semaphore m_Wake;
    // The thread waits on m_Wake; only then does a request signal it.
    bool m_Sleeping = false;
    CachedFile m_Files[kCachedFileCount];
    int32_t m_UseCounter = 0;
};

// The process-wide service, made at engine start (or by the first file reader that needs it,
// when none runs yet) and destroyed with the persistent manager.
AsyncReadManager& CreateAsyncReadManager();
void DestroyAsyncReadManager();
AsyncReadManager* GetAsyncReadManager();

void AsyncReadRequest(AsyncReadCommand& command);
void AsyncReadWaitDone(AsyncReadCommand& command);
int32_t AsyncReadGetStatus(const AsyncReadCommand& command);
// AsyncReadManager::CloseFile on the process-wide service.
void AsyncReadCloseFile(const std::string& path);
