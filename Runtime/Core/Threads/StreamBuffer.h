#pragma once
// A stream of bytes from one producer thread to one consumer thread through a ring buffer,
// without locks. Each side keeps its own position and publishes how far it has come (a total
// counted from the start of the stream) between full barriers; a side that must wait spins
// first and then sleeps on its own semaphore, after waking the other side and re-checking its
// total so that neither can sleep while the other waits for it.
//
// The same type serves as a growable buffer written and read by one thread (the writer grows
// it instead of waiting) and as a read-only view of memory it does not own.
//
// Items are reserved and taken in the same sequence of sizes and alignments on both sides: a
// reservation that does not fit before the end of the ring goes to position 0, and the reader
// skips the same tail because it takes the same item. A reservation larger than the ring, a
// write into a read-only view and a read past the written data of a single-thread buffer can
// never be served: they log an error and answer null (a read value is then zero). Larger data
// go through WriteStreamingData in chunks.
#include <atomic>
#include <cstdint>
#include <cstring>

#include "Runtime/Core/Threads/Semaphore.h"

class StreamBuffer
{
public:
    enum Mode : uint64_t
    {
        kModeThreaded = 0,
        kModeReadOnly = 1,
        kModeGrowable = 2,
    };

    static constexpr int32_t kDefaultGrowStep = 8192;
    static constexpr int32_t kDefaultSpinCount = 10000;
    static constexpr uint32_t kChunkMarker = 1234;
    // How a waiting side looks at the other side's total: the pauses before each look, and when
    // what it finds readable is taken at once.
    struct LookPolicy
    {
        int32_t pausesBeforeLook;
        // At least this many bytes past the end of the wait.
        int32_t lagBytes;
        // The end has been readable at this many looks.
        int32_t looksBeforeTaking;
    };
    // A reader that has caught up lets the writer run ahead: each look takes the total's line
    // (and the newest command's) from the writer, which takes it back at its next publish, so a
    // reader looking right behind a busy writer costs it a line at every command. So it looks
    // after a few pauses and takes what it finds once it is some commands' worth, once the
    // writer has stopped between two looks, or at the fourth look. The spin count bounds the
    // pauses, so the reader spins no longer before it sleeps.
    static constexpr LookPolicy kReaderLooks{16, 16384, 4};
    // The pauses between looks are what bounds the spin.
    static_assert(kReaderLooks.pausesBeforeLook > 0);
    // A writer that has filled the ring waits with the same policy for a batch of free space:
    // taking each command's worth as the reader frees it would have both sides trade the read
    // total's line (and the freed command's) at every command.
    static constexpr LookPolicy kWriterLooks = kReaderLooks;
    // The writer asks for the lines this far past its position at each publish: they were last
    // read on the reader's core, and one may take longer to arrive than a few commands take to
    // write, far longer when the two cores share no cache.
    static constexpr int32_t kPrefetchBytes = 4096;
    // The reader asks for the published lines this far past its position at each publish: each
    // comes from the writer's core, which may take several commands' worth of replay when the
    // two cores share no cache, and the reader otherwise meets them one by one.
    static constexpr int32_t kReadAheadBytes = 2048;

    // (user data, true before the side sleeps / false after it wakes).
    using WaitNotification = void (*)(void* userData, bool waiting);
    // Called at every look of a waiting reader; true restarts the spin count.
    using SpinHook = bool (*)(void* userData);

    StreamBuffer() = default;
    ~StreamBuffer() { Destroy(); }
    StreamBuffer(const StreamBuffer&) = delete;
    StreamBuffer& operator=(const StreamBuffer&) = delete;

    // Allocates the buffer (64-byte aligned, label "Utility") when size is not 0; the threaded
    // mode also makes both semaphores.
    void Create(Mode mode, int32_t size);
    // Everything in the memory is readable at once.
    void CreateReadOnly(const void* memory, int32_t size);
    // Frees what it owns and returns to the empty read-only state with the default settings.
    void Destroy();
    void ResetPositions();

    Mode GetMode() const { return m_Mode; }
    // Bytes written so far in the growable mode, the buffer size otherwise.
    int32_t GetDataSize() const;
    uint8_t* GetBuffer() const { return m_Buffer; }
    int32_t GetBufferSize() const { return m_BufferSize; }
    // Half the buffer: the piece size users pass for data of any size.
    int32_t GetChunkSize() const { return m_BufferSize / 2; }
    bool HasDataToRead() const;

    void SetSpinCount(int32_t spinCount) { m_SpinCount = spinCount; }
    void SetGrowStep(int32_t growStep) { m_GrowStep = growStep; }
    void SetReaderWaitNotification(WaitNotification hook, void* userData);
    void SetWriterWaitNotification(WaitNotification hook, void* userData);
    void SetReaderSpinHook(SpinHook hook, void* userData);

    // Writer: room for size bytes at the next position aligned to alignment (a power of two),
    // waiting (or growing) until it is free. Visible to the reader after PublishWrites.
    void* Reserve(int32_t size, int32_t alignment = 1)
    {
        int32_t position = AlignUp(m_Writer.position, alignment);
        int32_t end = position + size;
        if (end > m_Writer.limit && !WaitForWriteSpace(position, end))
            return nullptr;
        m_Writer.position = end;
        return m_Buffer + position;
    }
    // Writer: as Reserve where the size bytes fit before the end of the ring (a growable
    // buffer always grows instead); null, reserving nothing, where they would wrap to the
    // start. Pieces reserved together this way land where reserving them one by one puts them.
    void* ReserveBeforeEnd(int32_t size, int32_t alignment = 1)
    {
        const bool wraps = m_Mode == kModeThreaded && AlignUp(m_Writer.position, alignment) + size > m_BufferSize;
        return wraps || m_Mode == kModeReadOnly ? nullptr : Reserve(size, alignment);
    }
    int32_t GetWritePosition() const { return m_Writer.position; }
    template <class T>
    void WriteValue(const T& value, int32_t alignment = 1)
    {
        if (void* space = Reserve(int32_t(sizeof(T)), alignment))
            std::memcpy(space, &value, sizeof(T));
    }
    void PublishWrites();

    // Reader: the next size bytes at the aligned position, waiting until they are written.
    // They stay valid until PublishReads gives the space back to the writer.
    const void* Take(int32_t size, int32_t alignment = 1)
    {
        int32_t position = AlignUp(m_Reader.position, alignment);
        int32_t end = position + size;
        if (end > m_Reader.limit && !WaitForReadData(position, end))
            return nullptr;
        m_Reader.position = end;
        return m_Buffer + position;
    }
    // Reader: as Take where the size bytes are already readable or, in the threaded mode,
    // lie before the end of the ring; null, taking nothing, otherwise. Pieces taken together
    // this way come from where taking them one by one finds them.
    const void* TakeBeforeEnd(int32_t size, int32_t alignment = 1)
    {
        const int32_t end = AlignUp(m_Reader.position, alignment) + size;
        const bool takes = end <= m_Reader.limit || (m_Mode == kModeThreaded && end <= m_BufferSize);
        return takes ? Take(size, alignment) : nullptr;
    }
    template <class T>
    T ReadValue(int32_t alignment = 1)
    {
        T value{};
        if (const void* data = Take(int32_t(sizeof(T)), alignment))
            std::memcpy(&value, data, sizeof(T));
        return value;
    }
    void PublishReads();

    // Data of any size in the chunked form: the uint32 total, then per chunk of at most
    // chunkSize bytes the bytes at an aligned position (alignments below 5 mean none), taking
    // the length rounded up to max(alignment, 4), and the uint32 marker 1234. Each chunk is
    // published on its own, so the reader consumes earlier chunks while later ones are written.
    void WriteStreamingData(const void* data, uint32_t size, uint32_t alignment, uint32_t chunkSize);
    // The same from the reader's side; a null destination skips the data. The caller passes
    // the total, the stored one is skipped; markers are not checked.
    void ReadStreamingData(void* data, uint32_t size, uint32_t alignment, uint32_t chunkSize);

    // Seconds each side has slept so far; read them once the other side has stopped.
    double GetReaderSleepSeconds() const { return m_ReaderSync.sleepSeconds; }
    double GetWriterSleepSeconds() const { return m_WriterSync.sleepSeconds; }

private:
    struct alignas(64) SidePosition
    {
        int32_t position = 0;
        int32_t limit = 0;
        int32_t base = 0;
    };
    // What one side needs to sleep and be woken: its semaphore (threaded mode only), its
    // waiting flag (changed atomically), its sleep total and its wait notification.
    // Each side's flag and published total on lines of their own, so that one side's
    // publishing does not take the line the other side writes.
    struct alignas(64) SideSync
    {
        Semaphore* semaphore = nullptr;
        std::atomic<int32_t> waiting{0};
        double sleepSeconds = 0;
        WaitNotification notification = nullptr;
        void* notificationData = nullptr;
    };

    static int32_t AlignUp(int32_t value, int32_t alignment) { return (value + alignment - 1) & ~(alignment - 1); }
    bool WaitForWriteSpace(int32_t& position, int32_t& end);
    bool WaitForReadData(int32_t& position, int32_t& end);
    // Wraps a reservation that runs past the end of the ring to position 0.
    void WrapToStart(SidePosition& side, int32_t& position, int32_t& end) const;
    // Spins, then sleeps, until the limit computed from the other side's published total
    // reaches end and the policy takes it; the spin hook (if any) may restart the spin count,
    // which bounds the pauses.
    template <class ComputeLimit>
    void WaitUntil(int32_t end, int32_t& limit, const std::atomic<int32_t>& otherTotal, SideSync& self,
                   SideSync& other, const LookPolicy& policy, SpinHook spinHook, void* spinHookData,
                   ComputeLimit computeLimit);
    // Sleeps until the other side moves, after announcing it through the flag and waking the
    // other side; the other side's total is re-checked after the flag is set.
    static void Sleep(SideSync& self, SideSync& other, const std::atomic<int32_t>& otherTotal, int32_t seenTotal);
    static void Wake(SideSync& side);
    // Asks for the lines kPrefetchBytes past the writer's position, where they are free to write.
    void PrefetchForWriting() const;
    // Asks for the lines kReadAheadBytes past the reader's position where they are published.
    void PrefetchForReading() const;
    void ResetSettings();

    Mode m_Mode = kModeReadOnly;
    uint8_t* m_Buffer = nullptr;
    int32_t m_BufferSize = 0;
    int32_t m_GrowStep = kDefaultGrowStep;
    int32_t m_SpinCount = kDefaultSpinCount;
    SideSync m_WriterSync;
    SideSync m_ReaderSync;
    alignas(64) std::atomic<int32_t> m_PublishedReadTotal{0};
    alignas(64) std::atomic<int32_t> m_PublishedWriteTotal{0};
    SidePosition m_Reader;
    SidePosition m_Writer;
    SpinHook m_ReaderSpinHook = nullptr;
    void* m_ReaderSpinHookData = nullptr;
};
