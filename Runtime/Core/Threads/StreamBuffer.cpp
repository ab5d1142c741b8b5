#include "Runtime/Core/Threads/StreamBuffer.h"

#include <algorithm>

#if defined(__linux__)
#include <linux/membarrier.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/ExtendedAtomicOps.h"
#include "Runtime/Core/Threads/MachineClock.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"

namespace
{
constexpr int32_t kBufferAlignment = 64;
constexpr int32_t kGrowAlignment = 16;
constexpr int32_t kLineBytes = 64;

// Totals and bases are 32-bit counts that may wrap; their distance is taken modulo 2^32.
int32_t Distance(int32_t to, int32_t from)
{
    return int32_t(uint32_t(to) - uint32_t(from));
}

// Publishing and going to sleep form a store-then-load handshake on each side, which needs a
// full barrier between the store and the load on both sides. Publishing happens after nearly
// every command and sleeping rarely, so where the kernel can make every thread of the process
// pass a full barrier on request, the sleeper pays for both sides and the publisher only keeps
// the compiler from reordering; elsewhere both sides pay a full barrier.
bool RegisterProcessBarrier()
{
#if defined(__linux__) && defined(__NR_membarrier)
    const long commands = syscall(__NR_membarrier, MEMBARRIER_CMD_QUERY, 0, 0);
    return commands > 0 && (commands & MEMBARRIER_CMD_PRIVATE_EXPEDITED) != 0 &&
           syscall(__NR_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0;
#else
    return false;
#endif
}

const bool g_HasProcessBarrier = RegisterProcessBarrier();

// The publisher's half of the handshake.
void PublisherBarrier()
{
    if (g_HasProcessBarrier)
        std::atomic_signal_fence(std::memory_order_seq_cst);
    else
        std::atomic_thread_fence(std::memory_order_seq_cst);
}

// The sleeper's half: afterwards every publisher's earlier store is ordered before its later load.
void SleeperBarrier()
{
    std::atomic_thread_fence(std::memory_order_seq_cst);
#if defined(__linux__) && defined(__NR_membarrier)
    if (g_HasProcessBarrier)
        syscall(__NR_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0);
#endif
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
        m_WriterSync.semaphore = KV_NEW(Semaphore, kMemUtility);
        m_ReaderSync.semaphore = KV_NEW(Semaphore, kMemUtility);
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
    for (SideSync* side : {&m_WriterSync, &m_ReaderSync})
    {
        KV_DELETE(side->semaphore, kMemUtility);
        side->semaphore = nullptr;
    }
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
    for (SideSync* side : {&m_WriterSync, &m_ReaderSync})
    {
        side->waiting.store(0);
        side->sleepSeconds = 0;
        side->notification = nullptr;
        side->notificationData = nullptr;
    }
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
    m_ReaderSync.notification = hook;
    m_ReaderSync.notificationData = userData;
}

void StreamBuffer::SetWriterWaitNotification(WaitNotification hook, void* userData)
{
    m_WriterSync.notification = hook;
    m_WriterSync.notificationData = userData;
}

void StreamBuffer::SetReaderSpinHook(SpinHook hook, void* userData)
{
    m_ReaderSpinHook = hook;
    m_ReaderSpinHookData = userData;
}

// The release store makes the bytes visible with the total; the barrier pair orders the store
// before the look at the other side's waiting flag, which a side going to sleep sets before its
// own half and its last look at the total.
void StreamBuffer::PublishWrites()
{
    m_PublishedWriteTotal.store(m_Writer.base + m_Writer.position, std::memory_order_release);
    PublisherBarrier();
    Wake(m_ReaderSync);
    if (m_Mode == kModeThreaded)
        PrefetchForWriting();
}

void StreamBuffer::PublishReads()
{
    m_PublishedReadTotal.store(m_Reader.base + m_Reader.position, std::memory_order_release);
    PublisherBarrier();
    Wake(m_WriterSync);
    if (m_Mode == kModeThreaded)
        PrefetchForReading();
}

// Two lines at the distance, where both lie in the space freed to the writer: a command is
// rarely longer, so the lines it moves over are asked for in turn, and asking again for a line
// already on its way costs next to nothing.
void StreamBuffer::PrefetchForWriting() const
{
    const int32_t line = (m_Writer.position + kPrefetchBytes) & ~(kLineBytes - 1);
    if (line + 2 * kLineBytes > m_Writer.limit)
        return;
    const uint8_t* address = m_Buffer + line;
#if defined(__x86_64__)
    // Asked for with the intent to write: a plain prefetch would leave the reader's copy to be
    // invalidated at the store.
    __asm__ __volatile__("prefetchw %0\n\tprefetchw %1" : : "m"(address[0]), "m"(address[kLineBytes]));
#else
    __builtin_prefetch(address, 1, 3);
    __builtin_prefetch(address + kLineBytes, 1, 3);
#endif
}

// Two lines at the distance, only where they lie before the reader's limit: those are written
// and published, while a line past it may still be the writer's, which would have to take it back.
void StreamBuffer::PrefetchForReading() const
{
    const int32_t line = (m_Reader.position + kReadAheadBytes) & ~(kLineBytes - 1);
    if (line + 2 * kLineBytes > m_Reader.limit)
        return;
    __builtin_prefetch(m_Buffer + line, 0, 3);
    __builtin_prefetch(m_Buffer + line + kLineBytes, 0, 3);
}

void StreamBuffer::Wake(SideSync& side)
{
    // A plain look first: the locked exchange is paid only when the side sleeps.
    if (side.waiting.load(std::memory_order_relaxed) == 0)
        return;
    int32_t expected = 1;
    if (side.waiting.compare_exchange_strong(expected, 0))
        side.semaphore->Signal();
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

void StreamBuffer::Sleep(SideSync& self, SideSync& other, const std::atomic<int32_t>& otherTotal, int32_t seenTotal)
{
    self.waiting.fetch_add(1);
    SleeperBarrier();
    // The other side may have moved between the last look and the flag: then the wait below
    // must return at once.
    if (otherTotal.load() != seenTotal)
        Wake(self);
    Wake(other);
    if (self.notification)
        self.notification(self.notificationData, true);
    const uint64_t start = GetMachineClock().GetAbsoluteTicks();
    self.semaphore->WaitForSignal();
    self.sleepSeconds += double(TicksToNanoseconds(GetMachineClock().GetAbsoluteTicks() - start)) * 1e-9;
    if (self.notification)
        self.notification(self.notificationData, false);
}

template <class ComputeLimit>
void StreamBuffer::WaitUntil(int32_t end, int32_t& limit, const std::atomic<int32_t>& otherTotal, SideSync& self,
                             SideSync& other, const LookPolicy& policy, SpinHook spinHook, void* spinHookData,
                             ComputeLimit computeLimit)
{
    // Looks that found the end readable; just woken, the other side has moved, so the first
    // look comes at once.
    int32_t readableLooks = 0;
    int32_t lastTotal = 0;
    bool woken = false;
    for (;;)
        for (int32_t spin = 0;;)
        {
            for (int32_t pause = 0; !woken && pause < policy.pausesBeforeLook && spin < m_SpinCount; ++pause, ++spin)
                SpinPause();
            const int32_t total = otherTotal.load();
            limit = computeLimit(total);
            if (limit >= end)
            {
                const bool otherStopped = readableLooks > 0 && total == lastTotal;
                if (woken || otherStopped || ++readableLooks >= policy.looksBeforeTaking ||
                    limit - end >= policy.lagBytes || limit == m_BufferSize || spin >= m_SpinCount)
                    return;
            }
            woken = false;
            lastTotal = total;
            if (spin >= m_SpinCount)
            {
                Sleep(self, other, otherTotal, total);
                woken = true;
                break;
            }
            if (spinHook && spinHook(spinHookData))
                spin = 0;
        }
}

bool StreamBuffer::WaitForWriteSpace(int32_t& position, int32_t& end)
{
    if (m_Mode == kModeGrowable)
    {
        const int32_t newSize = std::max(end, m_BufferSize + std::max(end - position, m_GrowStep));
        auto* grown = static_cast<uint8_t*>(KV_REALLOC_ALIGNED(kMemUtility, m_Buffer, size_t(newSize), kGrowAlignment));
        // Out of memory (already reported): the buffer keeps what it holds.
        if (!grown)
            return false;
        m_Buffer = grown;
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
    WaitUntil(end, m_Writer.limit, m_PublishedReadTotal, m_WriterSync, m_ReaderSync, kWriterLooks, nullptr, nullptr,
              [this](int32_t readTotal) {
                  return std::min(m_BufferSize, std::max(0, m_BufferSize + Distance(readTotal, m_Writer.base)));
              });
    return true;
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
    WaitUntil(end, m_Reader.limit, m_PublishedWriteTotal, m_ReaderSync, m_WriterSync, kReaderLooks,
              m_ReaderSpinHook, m_ReaderSpinHookData, [this](int32_t writeTotal) {
                  return std::min(m_BufferSize, std::max(0, Distance(writeTotal, m_Reader.base)));
              });
    return true;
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
