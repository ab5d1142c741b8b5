#include "Runtime/Files/File.h"

#include <atomic>
#include <string>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/LogAssert.h"

namespace
{
constexpr int kOpenAttempts = 5;
constexpr double kRetryWaitSeconds = 0.2;

std::atomic<File::SleepFunction> g_RetrySleep{&Thread::Sleep};
} // namespace

void File::SetRetrySleepFunction(SleepFunction sleep)
{
    g_RetrySleep.store(sleep ? sleep : &Thread::Sleep);
}

void File::Release()
{
    KV_DELETE(m_Accessor, kMemResource);
    KV_DELETE(m_Entry, kMemResource);
    m_Accessor = nullptr;
    m_Entry = nullptr;
}

bool File::Open(const char* path, int32_t mode, uint32_t flags)
{
    FileEntry entry(path);
    Close();
    m_Position = 0;
    m_Entry = KV_NEW(FileEntry, kMemResource, entry);
    m_Accessor = KV_NEW(FileAccessor, kMemResource);
    const int attempts = (flags & kFileFlagRetryOpen) ? kOpenAttempts : 1;
    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        if (attempt > 0)
            g_RetrySleep.load()(kRetryWaitSeconds);
        if (m_Accessor->OpenEntry(*m_Entry, mode))
            return true;
    }
    // Nothing was opened, so there is nothing to close (and no close failure to report).
    Release();
    return false;
}

bool File::Close()
{
    // A lock is held through a handle of the entry's own; closing lets it go, as the lock
    // would otherwise outlive the file (and keep its descriptor) until the process ends.
    if (m_Entry && m_Entry->GetHandle())
        m_Entry->Lock(kFileUnlock);
    bool result = true;
    if (m_Accessor && !m_Accessor->Close())
    {
        KV_LOG_ERROR(std::string("Closing file ") + (m_Entry ? m_Entry->GetPath() : ""));
        result = false;
    }
    Release();
    return result;
}

uint64_t File::ReadAt(uint64_t position, void* buffer, uint64_t size)
{
    uint64_t bytesRead = 0;
    if (m_Accessor)
        m_Accessor->ReadAt(position, size, buffer, &bytesRead);
    m_Position = position + bytesRead;
    return bytesRead;
}

uint64_t File::Read(void* buffer, uint64_t size)
{
    uint64_t bytesRead = 0;
    if (m_Accessor)
        m_Accessor->Read(size, buffer, &bytesRead);
    m_Position += bytesRead;
    return bytesRead;
}

bool File::Write(const void* buffer, uint64_t size)
{
    uint64_t bytesWritten = 0;
    const bool result = m_Accessor && m_Accessor->Write(size, buffer, &bytesWritten);
    m_Position += bytesWritten;
    return result && bytesWritten == size;
}

uint64_t File::GetLength()
{
    return m_Entry ? m_Entry->GetLength() : 0;
}

bool File::Lock(int32_t operation)
{
    return m_Entry && m_Entry->Lock(operation);
}
