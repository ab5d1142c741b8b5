/*
 * Supplies the blocks of a file from two buffers that the asynchronous read service fills.
 * LockBlock uses a slot that already holds the block or issues a read into one, starts the
 * following block in the other slot, and then waits for its own. ReadDirect goes round the buffers
 * with a separate command and waits for it at once. A command's status tells whether the service
 * still owns its buffer, so a slot is reused only when it is not in flight.
 */
#include "Runtime/Serialize/Files/FileCacherRead.h"

#include <algorithm>
#include <cstring>
#include <thread>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Files/AsyncReadManager.h"
#include "Runtime/Files/FileEntry.h"
#include "Runtime/Files/FileSystem.h"

namespace
{
constexpr int32_t kYieldRoundsBeforeSleep = 64;
} // namespace

FileCacherRead::FileCacherRead(const char* path, uint64_t blockSize)
    : m_Path(GetFileSystem().ToAbsolutePath(path)), m_BlockSize(blockSize), m_Service(CreateAsyncReadManager())
{
    FileEntry entry(m_Path);
    // A directory counts as missing. The length then stays 0, so each block is past the end and no
    // read is queued.
    m_Exists = entry.Exists() && !entry.IsDirectory();
    if (m_Exists)
        m_Length = entry.GetLength();
    for (Slot& slot : m_Slots)
    {
        // A slot keeps this buffer for the reader's whole life. A null buffer is allowed for:
        // IssueRead queues nothing and LockBlock returns null pointers.
        slot.buffer = static_cast<uint8_t*>(KV_MALLOC_ALIGNED(kMemFile, size_t(blockSize), 16));
        slot.request.path = m_Path;
        slot.request.buffer = slot.buffer;
    }
    m_DirectRequest.path = m_Path;
}

FileCacherRead::~FileCacherRead()
{
    bool read = false;
    for (Slot& slot : m_Slots)
    {
        // The service writes into these buffers, so each read must be over before the buffers are
        // freed below.
        m_Service.WaitDone(slot.request);
        read |= slot.request.status != kAsyncReadNeverQueued;
    }
    read |= m_DirectRequest.status != kAsyncReadNeverQueued;
    // Skipped when no command was ever queued, since then this reader never had the service read
    // the file.
    if (read)
        m_Service.CloseFile(m_Path);
    for (Slot& slot : m_Slots)
        KV_FREE(kMemFile, slot.buffer);
}

void FileCacherRead::IssueRead(Slot& slot, int32_t block)
{
    slot.block = block;
    const uint64_t position = uint64_t(block) * m_BlockSize;
    slot.request.offset = position;
    // The last block is cut to the file's end. With 20000 bytes and blocks of 7168, block 2 starts
    // at 14336 and gets 5664 bytes, while block 3 starts at 21504 and gets 0.
    slot.request.size = position < m_Length ? std::min(m_BlockSize, m_Length - position) : 0;
    if (slot.request.size > 0 && slot.buffer)
        m_Service.Request(slot.request);
}

void FileCacherRead::Wait(Slot& slot)
{
    // A completed read costs no trip through the service's lock: the service stores the status
    // after the bytes, and the next request or the destructor waits for it under the lock. A
    // read about to complete is waited for by yielding, which costs no sleep and wake-up.
    for (int32_t round = 0; round < kYieldRoundsBeforeSleep && InFlight(slot); ++round)
        std::this_thread::yield();
    if (InFlight(slot))
        m_Service.WaitDone(slot.request);
    if (slot.request.status == kAsyncReadFailed)
        std::memset(slot.buffer, 0, size_t(slot.request.size));
}

void FileCacherRead::LockBlock(int32_t index, const uint8_t*& start, const uint8_t*& end)
{
    Slot* chosen = nullptr;
    for (Slot& slot : m_Slots)
    {
        if (slot.block == index)
            chosen = &slot;
    }
    if (!chosen)
    {
        // A slot whose buffer the service is not filling, the second one first.
        chosen = !InFlight(m_Slots[1]) ? &m_Slots[1] : !InFlight(m_Slots[0]) ? &m_Slots[0] : nullptr;
        if (!chosen)
        {
            // With both slots in flight, the first is waited for, because a queued command and its
            // buffer must not be changed.
            chosen = &m_Slots[0];
            Wait(*chosen);
        }
        IssueRead(*chosen, index);
    }
    // The read-ahead is queued before the wait below, so the service can go on to it while the
    // caller is still busy with this block. It is skipped if the other slot is in flight or
    // already holds that block.
    Slot& other = chosen == &m_Slots[0] ? m_Slots[1] : m_Slots[0];
    if (!InFlight(other) && other.block != index + 1)
        IssueRead(other, index + 1);
    Wait(*chosen);
    chosen->locked = true;
    // A block past the end has size 0 and yields two null pointers, which callers must be ready
    // for.
    const uint64_t size = chosen->buffer ? chosen->request.size : 0;
    start = size > 0 ? chosen->buffer : nullptr;
    end = start ? start + size : nullptr;
}

void FileCacherRead::UnlockBlock(int32_t index)
{
    for (Slot& slot : m_Slots)
    {
        if (slot.block == index)
            slot.locked = false;
    }
}

void FileCacherRead::ReadDirect(void* destination, uint64_t position, uint64_t size)
{
    uint8_t* bytes = static_cast<uint8_t*>(destination);
    // Testing the position first keeps the subtraction from wrapping. For a 10 byte file and 16
    // bytes asked at 0, 10 are available and the last 6 are zeroed.
    const uint64_t available = position < m_Length ? std::min(size, m_Length - position) : 0;
    if (available < size)
    {
        KV_LOG_ERROR("m_FileSize - position < size");
        std::memset(bytes + available, 0, size_t(size - available));
    }
    if (available == 0)
        return;
    m_DirectRequest.buffer = bytes;
    m_DirectRequest.offset = position;
    m_DirectRequest.size = available;
    m_Service.Request(m_DirectRequest);
    // Waiting here lets the one direct command be used again by the next call, and the destination
    // belongs to the caller again on return.
    m_Service.WaitDone(m_DirectRequest);
    if (m_DirectRequest.status == kAsyncReadFailed)
        std::memset(bytes, 0, size_t(available));
}
