#include "Runtime/Core/Threads/StreamBuffer.h"

#include <algorithm>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/ExtendedAtomicOps.h"
#include "Runtime/Core/Threads/MachineClock.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"

namespace
{
constexpr int32_t kBufferAlignment = 64;
constexpr int32_t kGrowAlignment = 16;

// Totals and bases are 32-bit counts that may wrap; their distance is taken modulo 2^32.
int32_t Distance(int32_t to, int32_t from)
{
    return int32_t(uint32_t(to) - uint32_t(from));
}
} // namespace

void StreamBuffer::Create(Mode mode, int32_t size)
{
    Destroy();
    m_Mode = mode;
    m_BufferSize = size;
    if (size != 0)
        m_Buffer = static_cast<uint8_t*>(KV_MALLOC_ALIGNED(kMemUtility, size_t(size), kBufferAlignment));
    if (mode == kModeThreaded)
    {
        m_WriterSemaphore = KV_NEW(Semaphore, kMemUtility);
        m_ReaderSemaphore = KV_NEW(Semaphore, kMemUtility);
    }
    ResetPositions();
}

void StreamBuffer::CreateReadOnly(const void* memory, int32_t size)
{
    Destroy();
    m_Buffer = static_cast<uint8_t*>(const_cast<void*>(memory));
    m_BufferSize = size;
    m_Reader.limit = size;
    m_PublishedWriteTotal.store(size);
}

void StreamBuffer::Destroy()
{
    if (m_Mode != kModeReadOnly)
        KV_FREE(kMemUtility, m_Buffer);
    KV_DELETE(m_WriterSemaphore, kMemUtility);
    KV_DELETE(m_ReaderSemaphore, kMemUtility);
    m_WriterSemaphore = nullptr;
    m_ReaderSemaphore = nullptr;
    m_Mode = kModeReadOnly;
    m_Buffer = nullptr;
    m_BufferSize = 0;
    ResetSettings();
    ResetPositions();
}

void StreamBuffer::ResetSettings()
{
    m_GrowStep = kDefaultGrowStep;
    m_SpinCount = kDefaultSpinCount;
    m_ReaderSleepSeconds = 0;
    m_WriterSleepSeconds = 0;
    m_WriterWaiting.store(0);
    m_ReaderWaiting.store(0);
    m_ReaderWaitNotification = nullptr;
    m_ReaderWaitNotificationData = nullptr;
    m_WriterWaitNotification = nullptr;
    m_WriterWaitNotificationData = nullptr;
    m_ReaderSpinHook = nullptr;
    m_ReaderSpinHookData = nullptr;
}

void StreamBuffer::ResetPositions()
{
    m_Reader = SidePosition();
    m_Writer = SidePosition();
    m_Writer.limit = m_BufferSize;
    m_PublishedReadTotal.store(0);
    m_PublishedWriteTotal.store(0);
}

int32_t StreamBuffer::GetDataSize() const
{
    return m_Mode == kModeGrowable ? m_Writer.base + m_Writer.position : m_BufferSize;
}

bool StreamBuffer::HasDataToRead() const
{
    return Distance(m_PublishedWriteTotal.load(), m_Reader.base + m_Reader.position) > 0;
}

void StreamBuffer::SetReaderWaitNotification(WaitNotification hook, void* userData)
{
    m_ReaderWaitNotification = hook;
    m_ReaderWaitNotificationData = userData;
}

void StreamBuffer::SetWriterWaitNotification(WaitNotification hook, void* userData)
{
    m_WriterWaitNotification = hook;
    m_WriterWaitNotificationData = userData;
}

void StreamBuffer::SetReaderSpinHook(SpinHook hook, void* userData)
{
    m_ReaderSpinHook = hook;
    m_ReaderSpinHookData = userData;
}

void StreamBuffer::PublishWrites()
{
    std::atomic_thread_fence(std::memory_order_seq_cst);
    m_PublishedWriteTotal.store(m_Writer.base + m_Writer.position);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    Wake(m_ReaderWaiting, m_ReaderSemaphore);
}

void StreamBuffer::PublishReads()
{
    std::atomic_thread_fence(std::memory_order_seq_cst);
    m_PublishedReadTotal.store(m_Reader.base + m_Reader.position);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    Wake(m_WriterWaiting, m_WriterSemaphore);
}

void StreamBuffer::Wake(std::atomic<int32_t>& waitingFlag, Semaphore* semaphore)
{
    int32_t expected = 1;
    if (waitingFlag.compare_exchange_strong(expected, 0))
        semaphore->Signal();
}

void StreamBuffer::WrapToStart(SidePosition& side, int32_t& position, int32_t& end) const
{
    if (end <= m_BufferSize)
        return;
    end -= position;
    position = 0;
    side.position = 0;
    side.base += m_BufferSize;
}

void StreamBuffer::Sleep(std::atomic<int32_t>& waitingFlag, Semaphore* ownSemaphore, std::atomic<int32_t>& watchedTotal,
                         int32_t seenTotal, std::atomic<int32_t>& otherFlag, Semaphore* otherSemaphore,
                         WaitNotification notification, void* notificationData, double& sleepSeconds)
{
    waitingFlag.fetch_add(1);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    // The other side may have moved between the last look and the flag: then the wait below
    // must return at once.
    if (watchedTotal.load() != seenTotal)
        Wake(waitingFlag, ownSemaphore);
    Wake(otherFlag, otherSemaphore);
    if (notification)
        notification(notificationData, true);
    const uint64_t start = GetMachineClock().GetAbsoluteTicks();
    ownSemaphore->WaitForSignal();
    sleepSeconds += double(TicksToNanoseconds(GetMachineClock().GetAbsoluteTicks() - start)) * 1e-9;
    if (notification)
        notification(notificationData, false);
}

bool StreamBuffer::WaitForWriteSpace(int32_t& position, int32_t& end)
{
    if (m_Mode == kModeGrowable)
    {
        const int32_t newSize = std::max(end, m_BufferSize + std::max(end - position, m_GrowStep));
        m_Buffer = static_cast<uint8_t*>(KV_REALLOC_ALIGNED(kMemUtility, m_Buffer, size_t(newSize), kGrowAlignment));
        m_BufferSize = newSize;
        m_Writer.limit = newSize;
        return true;
    }
    if (m_Mode == kModeReadOnly || end - position > m_BufferSize)
    {
        KV_LOG_ERROR(FormatString("Stream buffer cannot hold a reservation of %d bytes (buffer of %d bytes, mode %d).",
                                  end - position, m_BufferSize, int32_t(m_Mode)));
        return false;
    }
    WrapToStart(m_Writer, position, end);
    for (;;)
    {
        for (int32_t spin = 0;; ++spin)
        {
            const int32_t readTotal = m_PublishedReadTotal.load();
            m_Writer.limit = std::min(m_BufferSize, std::max(0, m_BufferSize + Distance(readTotal, m_Writer.base)));
            if (m_Writer.limit >= end)
                return true;
            if (spin >= m_SpinCount)
            {
                Sleep(m_WriterWaiting, m_WriterSemaphore, m_PublishedReadTotal, readTotal, m_ReaderWaiting,
                      m_ReaderSemaphore, m_WriterWaitNotification, m_WriterWaitNotificationData,
                      m_WriterSleepSeconds);
                break;
            }
            SpinPause();
        }
    }
}

bool StreamBuffer::WaitForReadData(int32_t& position, int32_t& end)
{
    if (m_Mode != kModeThreaded)
    {
        // One thread only: what is not written now never will be.
        const int32_t readable = std::max(0, Distance(m_PublishedWriteTotal.load(), m_Reader.base));
        if (end <= std::min(m_BufferSize, readable))
        {
            m_Reader.limit = std::min(m_BufferSize, readable);
            return true;
        }
        KV_LOG_ERROR(FormatString("Stream buffer has no %d bytes left to read at position %d.", end - position,
                                  position));
        return false;
    }
    if (end - position > m_BufferSize)
    {
        KV_LOG_ERROR(FormatString("Stream buffer cannot hold a read of %d bytes (buffer of %d bytes).",
                                  end - position, m_BufferSize));
        return false;
    }
    WrapToStart(m_Reader, position, end);
    for (;;)
    {
        for (int32_t spin = 0;; ++spin)
        {
            const int32_t writeTotal = m_PublishedWriteTotal.load();
            m_Reader.limit = std::min(m_BufferSize, std::max(0, Distance(writeTotal, m_Reader.base)));
            if (m_Reader.limit >= end)
                return true;
            if (spin >= m_SpinCount)
            {
                Sleep(m_ReaderWaiting, m_ReaderSemaphore, m_PublishedWriteTotal, writeTotal, m_WriterWaiting,
                      m_WriterSemaphore, m_ReaderWaitNotification, m_ReaderWaitNotificationData,
                      m_ReaderSleepSeconds);
                break;
            }
            if (m_ReaderSpinHook && m_ReaderSpinHook(m_ReaderSpinHookData))
                spin = -1;
            else
                SpinPause();
        }
    }
}

namespace
{
struct ChunkLayout
{
    int32_t alignment;
    int32_t rounding;
};

ChunkLayout GetChunkLayout(uint32_t alignment)
{
    if (alignment < 5)
        return {1, 4};
    return {int32_t(alignment), int32_t(alignment)};
}
} // namespace

void StreamBuffer::WriteStreamingData(const void* data, uint32_t size, uint32_t alignment, uint32_t chunkSize)
{
    const ChunkLayout layout = GetChunkLayout(alignment);
    WriteValue<uint32_t>(size);
    const uint8_t* source = static_cast<const uint8_t*>(data);
    for (uint32_t done = 0; done < size;)
    {
        const uint32_t length = std::min(chunkSize, size - done);
        void* space = Reserve(AlignUp(int32_t(length), layout.rounding), layout.alignment);
        if (!space)
            return;
        std::memcpy(space, source + done, length);
        WriteValue<uint32_t>(kChunkMarker);
        PublishWrites();
        done += length;
    }
    PublishWrites();
}

void StreamBuffer::ReadStreamingData(void* data, uint32_t size, uint32_t alignment, uint32_t chunkSize)
{
    const ChunkLayout layout = GetChunkLayout(alignment);
    Take(int32_t(sizeof(uint32_t)));
    uint8_t* destination = static_cast<uint8_t*>(data);
    for (uint32_t done = 0; done < size;)
    {
        const uint32_t length = std::min(chunkSize, size - done);
        const void* chunk = Take(AlignUp(int32_t(length), layout.rounding), layout.alignment);
        if (!chunk)
            return;
        if (destination)
            std::memcpy(destination + done, chunk, length);
        Take(int32_t(sizeof(uint32_t)));
        PublishReads();
        done += length;
    }
}
