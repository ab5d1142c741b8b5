/*
 * Streams texture data from files to the graphics device through one ring buffer. A queued command
 * waits in m_Pending until IssueReads gives it ring space and a read slot; ProcessCompletedReads
 * runs its conversion and moves it to m_Ready, and UploadCommand hands the pixels to the device.
 * FinishCommand ends every command, uploaded or failed, by giving back its ring space, raising its
 * completion count and returning it to the pool. ScheduleAsyncCommands drives all of this in
 * passes, while the pool lock, the atomic queues and the atomic counts let another thread
 * allocate, queue and poll commands.
 */
#include "Runtime/GfxDevice/AsyncUploadManager.h"

#include <algorithm>
#include <bit>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/MachineClock.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Files/AsyncReadManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

namespace
{
// Only a starting size: AllocateCommand adds a command whenever the free list is empty.
constexpr int32_t kInitialUploadCommandCount = 32;
// Applies to the start of the ring. Reservations inside it are multiples of 4 bytes and so are
// aligned to 4. It also serves as the size of the token ring in IssueReads.
constexpr int32_t kRingAlignment = 16;
// The largest reservation a ring can give: a power-of-two ring above it would not fit 32 bits.
constexpr uint64_t kLargestUploadRingBytes = uint64_t(1) << 31;

AsyncUploadManager* g_AsyncUploadManager = nullptr;
AsyncUploadConvertFunction g_AsyncUploadConvert = nullptr;

// Ring bytes a command needs: its images plus a spare pixel, then each conversion target and
// its spare pixel, rounded up to a multiple of 4.
uint64_t AsyncUploadRingBytes(const AsyncUploadCommand& command)
{
    // Summed in 64 bits so that TryIssueRead can recognise a command too large for any ring
    // instead of seeing a wrapped size. An image of 10 bytes with 4 of padding gives 14, rounded
    // up to 16.
    uint64_t size = uint64_t(command.imageSize) * command.imageCount + command.padding;
    if (command.ConvertsIntoImages())
        for (const AsyncUploadImage& target : command.conversionTargets)
            size += uint64_t(target.size) + target.padding;
    return (size + 3) & ~uint64_t(3);
}

// The job's entry point. IsConversionDone checks that a convert function is installed before it
// comes here.
void RunAsyncUploadConversion(void* command)
{
    g_AsyncUploadConvert(*static_cast<AsyncUploadCommand*>(command));
}

// The sampler state the command's packed settings carry.
void ApplyAsyncUploadSampling(GfxDevice& device, const AsyncUploadCommand& command, TextureID texture,
                              int32_t dimension)
{
    constexpr int32_t kLeaveDepthCompare = 2;
    device.SetTextureParams(texture, dimension, command.FilterMode(), command.WrapMode(), command.Anisotropy(),
                            command.MipCount() > 1, command.ColorSpace(), kLeaveDepthCompare, command.mipBias);
}

// One 2D upload and, when the device took it, the texture's parameters.
bool UploadAsync2D(GfxDevice& device, const AsyncUploadCommand& command, TextureID texture, const uint8_t* data,
                   size_t size, int32_t width, int32_t height, int32_t format)
{
    if (!device.UploadTexture2D(texture, kAsyncUploadDimension2D, data, size, width, height, format,
                                command.MipCount(), command.uploadFlags, command.UsageMode(), command.ColorSpace()))
        return false;
    ApplyAsyncUploadSampling(device, command, texture, kAsyncUploadDimension2D);
    return true;
}

bool UploadAsyncTarget(GfxDevice& device, const AsyncUploadCommand& command, TextureID texture,
                       const AsyncUploadImage& target)
{
    return UploadAsync2D(device, command, texture, target.data, target.size, target.width, target.height,
                         target.format);
}
} // namespace

// A failed allocation leaves the size at 0, so Allocate then returns null for any non-zero
// request.
AsyncUploadRingBuffer::AsyncUploadRingBuffer(uint32_t size)
    : m_Data(static_cast<uint8_t*>(KV_MALLOC_NULL(kMemGfxDevice, size, kRingAlignment))), m_Size(m_Data ? size : 0)
{
}

AsyncUploadRingBuffer::~AsyncUploadRingBuffer()
{
    if (m_Data)
        KV_FREE(kMemGfxDevice, m_Data);
}

// Returns n contiguous bytes or null, changing nothing on failure. In a ring of 64 with read at 32
// and write at 48, a request for 24 does not fit into the last 16 bytes but fits before read, so
// it starts at 0 and 48 becomes the wrap mark. Write is then 24, and 32 - 24 - 1 = 7 bytes remain
// available.
uint8_t* AsyncUploadRingBuffer::Allocate(uint32_t n)
{
    const uint32_t read = m_Read.load(std::memory_order_acquire);
    const uint32_t write = m_Write.load(std::memory_order_relaxed);
    bool wrap = false;
    uint32_t start = write;
    uint32_t space = 0;
    if (m_WrapCount.load(std::memory_order_acquire) == 0)
    {
        const uint32_t toEnd = m_Size - write;
        // Equal positions without a wrap mean an empty ring, so a request as large as the whole
        // ring can still be met by starting at 0.
        const uint32_t beforeRead = read == write ? m_Size : read;
        wrap = toEnd < n && beforeRead >= n;
        start = wrap ? 0 : write;
        space = wrap ? beforeRead : toEnd;
    }
    else if (write < read)
    {
        space = read - write - 1;
    }
    if (space < n)
        return nullptr;
    if (wrap)
    {
        // The mark and the new write position must be stored before the count is raised: the
        // release increment publishes them to Release, which reads the count first.
        m_WrapMark.store(write, std::memory_order_relaxed);
        m_Write.store(0, std::memory_order_relaxed);
        m_WrapCount.fetch_add(1, std::memory_order_release);
    }
    m_Write.fetch_add(n, std::memory_order_release);
    return m_Data + start;
}

// Takes sizes only, so they must come back in the order in which they were reserved. Read stays at
// the wrap mark until the next release, which first moves it to 0: with the mark at 48, releasing
// 24 from there leaves read at 24.
void AsyncUploadRingBuffer::Release(uint32_t n)
{
    uint32_t read = m_Read.load(std::memory_order_relaxed);
    // Everything reserved before the writer wrapped is given back: reading goes on at 0.
    if (m_WrapCount.load(std::memory_order_acquire) > 0 && read == m_WrapMark.load(std::memory_order_relaxed))
    {
        read = 0;
        m_WrapCount.fetch_sub(1, std::memory_order_release);
    }
    m_Read.store(read + n, std::memory_order_release);
}

AsyncUploadManager::AsyncUploadManager()
    : m_NodePool(2 * kReadSlotCount, kMemGfxDevice), m_Pending(kMemGfxDevice), m_Ready(kMemGfxDevice)
{
    MutexLock lock(m_PoolMutex);
    for (int32_t i = 0; i < kInitialUploadCommandCount; ++i)
    {
        // m_AllCommands owns the commands and the free list only points to them. Each is allocated
        // on its own, so its address survives growth of the vector.
        m_AllCommands.push_back(std::make_unique<AsyncUploadCommand>());
        m_FreeCommands.push_back(m_AllCommands.back().get());
    }
}

AsyncUploadManager::~AsyncUploadManager()
{
    // Reads in flight write into the ring: they end before it goes.
    for (ReadSlot& slot : m_Slots)
        if (slot.reading)
            AsyncReadWaitDone(slot.read);
    while (AsyncUploadCommand* command = TakeCommand(m_Ready))
        if (command->conversionStarted)
            SyncFence(command->conversionFence);
    // The commands belong to m_AllCommands; emptying the queue returns its nodes to the node pool.
    while (TakeCommand(m_Pending))
    {
    }
}

AsyncUploadCommand* AsyncUploadManager::AllocateCommand()
{
    MutexLock lock(m_PoolMutex);
    if (m_FreeCommands.empty())
    {
        m_AllCommands.push_back(std::make_unique<AsyncUploadCommand>());
        m_FreeCommands.push_back(m_AllCommands.back().get());
    }
    AsyncUploadCommand* command = m_FreeCommands.back();
    m_FreeCommands.pop_back();
    // A command leaves the pool with a non-zero count, so the value QueueCommand returns for it is
    // not 0.
    if (command->completionCount.load() == 0)
        command->completionCount.store(1);
    return command;
}

uint32_t AsyncUploadManager::QueueCommand(AsyncUploadCommand& command)
{
    // Read before the command enters the queue. Afterwards it could finish at any moment, and the
    // caller would remember the raised count and wait for a change that has already happened.
    const uint32_t remembered = command.completionCount.load();
    PutCommand(m_Pending, command);
    m_QueuedCount.fetch_add(1);
    return remembered;
}

// Tests for a difference, not for an exact value, because commands are reused: remembered at 1, a
// command may be at 2 or already at 3 when asked. Failed commands count as done too.
bool AsyncUploadManager::IsCommandDone(const AsyncUploadCommand& command, uint32_t rememberedCount) const
{
    return command.completionCount.load() != rememberedCount;
}

// One pass. Completed reads come first so their commands can be uploaded at once; uploads then
// free ring space, which may leave the ring idle for a resize, and new reads go into whatever ring
// results.
void AsyncUploadManager::ScheduleAsyncCommands(GfxDevice& device, int32_t timeSliceMs, int32_t bufferSizeMB)
{
    m_TimeSliceMs = timeSliceMs;
    m_BufferSizeMB = bufferSizeMB;
    ++m_PassCount;

    const uint64_t startTicks = GetMachineClock().GetAbsoluteTicks();
    // 2 ms become 2,000,000 ns. Zero or a negative slice uploads nothing, though reads are still
    // completed and issued.
    const uint64_t budgetNs = uint64_t(std::max(timeSliceMs, 0)) * 1000000u;
    ProcessCompletedReads();
    // The time is checked before each command, so the last upload of a pass may run past the
    // budget.
    while (TicksToNanoseconds(GetMachineClock().GetAbsoluteTicks() - startTicks) < budgetNs)
    {
        AsyncUploadCommand* command = TakeCommand(m_Ready);
        if (!command)
            break;
        if (command->conversionStarted)
            SyncFence(command->conversionFence);
        UploadCommand(device, *command);
    }
    ResizeRingBuffer(bufferSizeMB);
    IssueReads();
}

// Handles the slots strictly in the order they were filled, at most one lap per call. A read that
// finishes early waits behind an unfinished one, which keeps m_Ready in issue order.
void AsyncUploadManager::ProcessCompletedReads()
{
    for (int32_t handled = 0; handled < kReadSlotCount; ++handled)
    {
        ReadSlot& slot = m_Slots[m_NextSlotToComplete];
        if (!slot.command)
            return;
        // A slot filled without a read, because the command was too large or there was no read
        // manager, takes the failure path.
        const int32_t status = slot.reading ? AsyncReadGetStatus(slot.read) : kAsyncReadFailed;
        if (status == kAsyncReadQueued)
            return;
        AsyncUploadCommand& command = *slot.command;
        if (status == kAsyncReadCompleted)
        {
            // The slot keeps its command, and the next pass asks again.
            if (!IsConversionDone(command))
                return;
            PutCommand(m_Ready, command);
        }
        else
        {
            if (command.conversionStarted)
                SyncFence(command.conversionFence);
            ConsolePrint("async texture load: failed to load %s from %s\n", command.textureName.c_str(),
                         command.filePath.c_str());
            // Without an upload, the command still gives back its ring space and raises its count,
            // so whoever polls it is not left waiting.
            FinishCommand(command);
        }
        slot.command = nullptr;
        slot.reading = false;
        slot.read.status = kAsyncReadNeverQueued;
        m_NextSlotToComplete = (m_NextSlotToComplete + 1) % kReadSlotCount;
    }
}

// The first call for a read command starts the conversion and later calls only poll its fence.
// Nothing is converted when the command does not ask for it or no function is installed.
bool AsyncUploadManager::IsConversionDone(AsyncUploadCommand& command)
{
    if (!command.ConvertsIntoImages() || !g_AsyncUploadConvert)
        return true;
    if (!command.conversionStarted)
    {
        command.conversionStarted = true;
        // Without workers the conversion runs inside this call and uses up time of the current
        // pass.
        if (GetJobWorkerCount() > 0)
            ScheduleJob(command.conversionFence, RunAsyncUploadConversion, &command);
        else
            RunAsyncUploadConversion(&command);
    }
    return IsFenceDone(command.conversionFence);
}

// Sends one command to the device and finishes it whatever the result. Plain 2D data goes to the
// main texture and, if shared, unchanged to the second; converted 2D data comes from the
// conversion targets; cubes use the read data or convertedData. A converting 2D command with no
// function installed matches no branch and is logged as failed.
void AsyncUploadManager::UploadCommand(GfxDevice& device, AsyncUploadCommand& command)
{
    const bool converted = command.convertedData != nullptr;
    const uint8_t* data = converted ? command.convertedData : command.readBuffer;
    const size_t size = converted ? command.convertedSize : size_t(command.imageSize) * command.imageCount;
    const AsyncUploadImage& first = command.conversionTargets[0];
    bool uploaded = false;
    if (command.Dimension() == kAsyncUploadDimension2D && !command.ConvertsIntoImages())
    {
        uploaded = UploadAsync2D(device, command, command.mainTexture, data, size, command.width, command.height,
                                 command.format);
        if (uploaded && command.SharesSecondTexture())
            uploaded = UploadAsync2D(device, command, command.secondTexture, data, size, command.width,
                                     command.height, command.format);
    }
    else if (command.Dimension() == kAsyncUploadDimension2D && g_AsyncUploadConvert)
    {
        if (command.UsageMode() == kAsyncUploadUsageModeFirstTargetOnly)
        {
            uploaded = UploadAsyncTarget(device, command, command.mainTexture, first);
        }
        else
        {
            // The scaled target goes to the main texture and the unscaled one to the second
            // texture, the reverse of the target indices.
            uploaded = UploadAsyncTarget(device, command, command.mainTexture, command.conversionTargets[1]);
            if (uploaded && command.SharesSecondTexture())
                uploaded = UploadAsyncTarget(device, command, command.secondTexture, first);
        }
    }
    else if (command.Dimension() == kAsyncUploadDimensionCube)
    {
        uploaded = device.UploadTextureCube(command.mainTexture, data, size, command.width, command.format,
                                            command.MipCount(), command.uploadFlags);
        if (uploaded)
            ApplyAsyncUploadSampling(device, command, command.mainTexture, kAsyncUploadDimensionCube);
    }
    if (converted)
        KV_FREE(kMemTempJobAlloc, command.convertedData);
    // Cleared here because ReturnToPool does not touch it; a stale pointer would be uploaded and
    // freed again by the command's next use.
    command.convertedData = nullptr;
    if (!uploaded)
        KV_LOG_ERROR("AsyncResourceUpload failed.");
    if (!command.textureName.empty())
        device.SetTextureName(command.mainTexture, command.textureName.c_str());
    FinishCommand(command);
}

// The order matters. The count must rise before the command is back in the pool: otherwise its
// next user could remember the old count and see the new upload as done too early.
void AsyncUploadManager::FinishCommand(AsyncUploadCommand& command)
{
    ++m_CompletedCount;
    ReleaseRingSpace(command);
    command.completionCount.fetch_add(1);
    ReturnToPool(command);
}

// Commands can finish out of order, for example when a read fails while earlier commands still
// wait in m_Ready, but the ring only takes space back in order. So a reservation is marked first
// and returned once it is at the front. With 5, 6 and 7 reserved, finishing 6 returns nothing;
// finishing 5 then returns both and makes 7 the first.
void AsyncUploadManager::ReleaseRingSpace(AsyncUploadCommand& command)
{
    // Commands that failed before getting ring space have no reservation to look up.
    if (command.reservedRingSize == 0)
        return;
    m_Reservations[size_t(command.reservationNumber - m_FirstReservationNumber)].released = true;
    while (!m_Reservations.empty() && m_Reservations.front().released)
    {
        m_Ring->Release(m_Reservations.front().size);
        m_Reservations.pop_front();
        ++m_FirstReservationNumber;
    }
    command.reservedRingSize = 0;
}

void AsyncUploadManager::ResizeRingBuffer(int32_t bufferSizeMB)
{
    // Issued commands hold pointers into the ring, so it may be replaced only when all of them
    // have finished.
    if (m_IssuedCount != m_CompletedCount)
        return;
    // Everything queued has finished. Compared and reset in one step: a command the loading
    // thread queues meanwhile keeps the count and the ring.
    uint32_t finished = m_CompletedCount;
    if (m_QueuedCount.compare_exchange_strong(finished, 0))
    {
        m_Ring.reset();
        m_IssuedCount = 0;
        m_CompletedCount = 0;
        return;
    }
    // The limit of 2047 MB rounds up to 2^31 bytes, which still fits 32 bits. A setting of 5 MB
    // gives a ring of 8 MB.
    m_WantedSize = std::max(uint32_t(std::clamp(bufferSizeMB, 0, 2047)) << 20, m_WantedSize);
    if (m_WantedSize == 0 || (m_Ring && m_Ring->GetSize() >= m_WantedSize))
        return;
    // The old ring goes first, so the two are not held in memory together.
    m_Ring.reset();
    auto ring = std::make_unique<AsyncUploadRingBuffer>(std::bit_ceil(m_WantedSize));
    // Leaves no ring; IssueReads then parks the next command, and a later pass tries the
    // allocation again.
    if (!ring->IsValid())
        return;
    m_Ring = std::move(ring);
    m_LargestRingSize = std::max(m_LargestRingSize, m_Ring->GetSize());
}

void AsyncUploadManager::IssueReads()
{
    // A command parked by an earlier pass goes before the queue, which keeps the order of
    // queueing.
    AsyncUploadCommand* command = m_Waiting ? m_Waiting : TakeCommand(m_Pending);
    if (command && !m_Ring)
    {
        // No ring yet (a buffer size of 0): the command's size makes the next idle resize make one.
        m_Waiting = command;
        // One too large for any ring gets a token ring, in which it then fails.
        const uint64_t size = AsyncUploadRingBytes(*command);
        m_WantedSize = std::max(m_WantedSize, size <= kLargestUploadRingBytes ? uint32_t(size) : uint32_t(kRingAlignment));
        return;
    }
    while (command)
    {
        ReadSlot& slot = m_Slots[m_NextSlotToFill];
        // A slot that still has a command means all slots are taken, as they are filled and
        // emptied in the same circular order.
        if (!TryIssueRead(*command, slot.command ? nullptr : &slot))
            return;
        m_NextSlotToFill = (m_NextSlotToFill + 1) % kReadSlotCount;
        m_Waiting = nullptr;
        command = TakeCommand(m_Pending);
    }
}

// False means the command is parked in m_Waiting for a later pass. True means it occupies the
// slot, even if it is bound to fail.
bool AsyncUploadManager::TryIssueRead(AsyncUploadCommand& command, ReadSlot* slot)
{
    if (!slot)
    {
        m_Waiting = &command;
        return false;
    }
    const uint64_t size = AsyncUploadRingBytes(command);
    const bool readable = size <= kLargestUploadRingBytes && GetAsyncReadManager();
    if (readable)
    {
        // Makes the next idle ResizeRingBuffer provide enough room: a command of 12 MB facing a
        // ring of 8 MB waits for the commands in flight and then gets a ring of 16 MB.
        if (size >= m_Ring->GetSize())
            m_WantedSize = uint32_t(size);
        uint8_t* bytes = m_Ring->Allocate(uint32_t(size));
        if (!bytes)
        {
            m_Waiting = &command;
            return false;
        }
        command.reservedRingSize = uint32_t(size);
        // Numbers run on as entries leave the front, so ReleaseRingSpace finds the entry by
        // subtracting the first number.
        command.reservationNumber = m_FirstReservationNumber + m_Reservations.size();
        m_Reservations.push_back({uint32_t(size), false});
        command.readBuffer = bytes;
        if (command.ConvertsIntoImages())
        {
            // Must follow the layout counted by AsyncUploadRingBytes. One image of 16 bytes with 4
            // of padding puts target 0 at 20; if that takes 64 + 4, target 1 starts at 88.
            uint8_t* next = bytes + size_t(command.imageSize) * command.imageCount + command.padding;
            for (AsyncUploadImage& target : command.conversionTargets)
            {
                target.data = next;
                next += size_t(target.size) + target.padding;
            }
        }
    }
    slot->command = &command;
    slot->read.path = command.filePath;
    slot->read.buffer = command.readBuffer;
    slot->read.size = uint64_t(command.imageSize) * command.imageCount;
    slot->read.offset = command.fileOffset;
    // Counted for failing commands too, since FinishCommand counts them as completed and the ring
    // is idle only when both counts match.
    ++m_IssuedCount;
    // Too large for any ring, or no read service: the command fails like an unreadable file.
    slot->reading = readable;
    if (readable)
        AsyncReadRequest(slot->read);
    return true;
}

AsyncUploadCommand* AsyncUploadManager::TakeCommand(AtomicQueue& queue)
{
    AtomicNode* node = queue.Dequeue();
    if (!node)
        return nullptr;
    // The pointer is taken out before the node goes back, as the node may be reused from then on.
    auto* command = static_cast<AsyncUploadCommand*>(node->GetData(0));
    m_NodePool.GiveBack(node);
    return command;
}

void AsyncUploadManager::PutCommand(AtomicQueue& queue, AsyncUploadCommand& command)
{
    AtomicNode* node = m_NodePool.Take();
    node->SetData(0, &command);
    queue.Enqueue(node);
}

// Clears what the next user must not inherit but keeps completionCount, which earlier users may
// still be comparing. The push comes last, because from then on another thread can take the
// command.
void AsyncUploadManager::ReturnToPool(AsyncUploadCommand& command)
{
    command.readBuffer = nullptr;
    command.convertedSize = 0;
    for (AsyncUploadImage& target : command.conversionTargets)
        target = {};
    command.requester = nullptr;
    command.conversionFence = {};
    command.conversionStarted = false;
    command.filePath.clear();
    command.textureName.clear();
    MutexLock lock(m_PoolMutex);
    m_FreeCommands.push_back(&command);
}

// Null turns conversion off: IsConversionDone then lets commands pass without converting.
void SetAsyncUploadConvertFunction(AsyncUploadConvertFunction function)
{
    g_AsyncUploadConvert = function;
}

AsyncUploadConvertFunction GetAsyncUploadConvertFunction()
{
    return g_AsyncUploadConvert;
}

// Creates the manager on first use without a lock, so the first call must not run in parallel with
// another.
AsyncUploadManager& GetAsyncUploadManager()
{
    if (!g_AsyncUploadManager)
        g_AsyncUploadManager = new AsyncUploadManager();
    return *g_AsyncUploadManager;
}

// Does nothing when there is no manager; a later GetAsyncUploadManager creates a new one.
void DestroyAsyncUploadManager()
{
    delete g_AsyncUploadManager;
    g_AsyncUploadManager = nullptr;
}

void ApplyAsyncUploadSettings(int32_t timeSliceMs, int32_t bufferSizeMB)
{
    // Without a device the settings are dropped, not kept for a later one.
    if (IsGfxDevice())
        GetGfxDevice().SetAsyncUploadParams(timeSliceMs, bufferSizeMB);
}
