#pragma once
// The simple engine file object that other subsystems keep open: an entry and an accessor,
// with the position after the last read or write. Opening may retry for files that another
// process holds for a moment.
#include <cstdint>

#include "Runtime/Files/FileEntry.h"

enum FileOpenFlags : uint32_t
{
    // Retry a failed open four more times, 0.2 seconds apart.
    kFileFlagRetryOpen = 2,
};

class File
{
public:
    File() = default;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File() { Close(); }

    bool Open(const char* path, int32_t mode, uint32_t flags = 0);
    bool Close();
    uint64_t ReadAt(uint64_t position, void* buffer, uint64_t size);
    uint64_t Read(void* buffer, uint64_t size);
    bool Write(const void* buffer, uint64_t size);
    uint64_t GetLength();
    bool Lock(int32_t operation);
    bool IsOpen() const { return m_Entry && m_Accessor; }
    uint64_t GetPosition() const { return m_Position; }

    // The wait between open attempts, in seconds; tests replace it so nothing sleeps.
    using SleepFunction = void (*)(double seconds);
    static void SetRetrySleepFunction(SleepFunction sleep);

private:
    void Release();

    FileEntry* m_Entry = nullptr;
    FileAccessor* m_Accessor = nullptr;
    uint64_t m_Position = 0;
};
