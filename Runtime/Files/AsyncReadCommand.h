#pragma once
// One request to the asynchronous read service: read a byte range of a file into the caller's
// buffer, or close the service's cached files. The requester owns it and keeps it alive until
// it has completed; the service holds only a pointer while it is queued. The status and the
// waiter flag change only under the service's lock; the requester may look at the status at
// any time to see whether the command is still queued.
#include <atomic>
#include <cstdint>
#include <string>

#include "Runtime/Core/Threads/Semaphore.h"

enum AsyncReadStatus : int32_t
{
    kAsyncReadCompleted = 0,
    kAsyncReadQueued = 1,
    kAsyncReadFailed = 2,
    kAsyncReadNeverQueued = 3,
};

enum AsyncReadOperation : int32_t
{
    kAsyncReadRange = 0,
    kAsyncReadCloseFile = 1,
    kAsyncReadCloseAllFiles = 2,
};

struct AsyncReadCommand
{
    AsyncReadCommand() = default;
    AsyncReadCommand(const AsyncReadCommand&) = delete;
    AsyncReadCommand& operator=(const AsyncReadCommand&) = delete;

    std::string path;
    // Caller's memory of at least size bytes.
    void* buffer = nullptr;
    uint64_t size = 0;
    uint64_t offset = 0;
    std::atomic<int32_t> status{kAsyncReadNeverQueued};
    int32_t operation = kAsyncReadRange;
    // The requester's own: the service never touches it.
    void* userData = nullptr;
    // A thread waits on the semaphore for this command.
    bool waiting = false;
    Semaphore completed;
};
