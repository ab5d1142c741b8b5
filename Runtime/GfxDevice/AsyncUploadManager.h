#pragma once
// The asynchronous texture upload pipeline. Texture objects fill commands and queue them (from
// the main or the loading thread); once per frame the device's thread runs a pass: finished file
// reads move on (through a conversion job when the command asks for one), ready textures are
// uploaded within a time slice, the staging ring is sized at idle moments and new reads start on
// the asynchronous read service. A command moves pool -> pending -> read slot (ring space
// reserved) -> ready -> uploaded -> pool; a failed read goes straight back to the pool.
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Core/Jobs/JobQueue.h"
#include "Runtime/Core/Threads/AtomicNodePool.h"
#include "Runtime/Core/Threads/AtomicQueue.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Files/AsyncReadCommand.h"
#include "Runtime/GfxDevice/RenderSurface.h"

class GfxDevice;

// One image a conversion writes (its pixel data points into the command's ring bytes).
struct AsyncUploadImage
{
    uint8_t* data = nullptr;
    uint32_t size = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t format = 0;
    // One pixel's bytes of the format (0 for block-compressed formats), reserved after the data.
    uint32_t padding = 0;
};

enum AsyncUploadFlagBits : uint32_t
{
    kAsyncUploadMipCountMask = 0xFFu,
    kAsyncUploadAnisotropyShift = 8,
    kAsyncUploadDimensionShift = 14,
    kAsyncUploadUsageModeShift = 18,
    kAsyncUploadFilterModeShift = 22,
    kAsyncUploadWrapModeShift = 25,
    kAsyncUploadColorSpaceShift = 27,
    kAsyncUploadConvertIntoImages = 1u << 29,
    kAsyncUploadSharesSecondTexture = 1u << 30,
    // The texture's stored data holds more than one level.
    kAsyncUploadDataHasLevels = 1u << 31,
};

constexpr int32_t kAsyncUploadDimension2D = 2;
constexpr int32_t kAsyncUploadDimensionCube = 4;
// The usage mode whose conversion writes only the first target, uploaded as the main texture.
constexpr int32_t kAsyncUploadUsageModeFirstTargetOnly = 6;

struct AsyncUploadCommand
{
    TextureID mainTexture = 0;
    TextureID secondTexture = 0;
    // Bytes of one image (face) of the main data, and the image count.
    uint32_t imageSize = 0;
    uint32_t imageCount = 1;
    // One pixel's bytes of the format (0 for block-compressed formats), reserved after the data.
    uint32_t padding = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t uploadFlags = 0;
    int32_t format = 0;
    // Bits 0-7 mip count, 8-13 anisotropy, 14-17 dimension, 18-21 usage mode, 22-24 filter mode,
    // 25-26 wrap mode, 27-28 colour space, 29 convert into the targets, 30 a second texture
    // shares the data, 31 the stored data has more than one level.
    uint32_t flags = 0;
    float mipBias = 0.0f;
    uint8_t* readBuffer = nullptr;
    // Data a conversion made (freed after the upload); uploaded in place of the read data.
    uint8_t* convertedData = nullptr;
    size_t convertedSize = 0;
    // The first serves usage mode 6 and the second texture, the second the main texture.
    AsyncUploadImage conversionTargets[2];
    void* requester = nullptr;
    uint32_t fileOffset = 0;
    // 1 for a new command, raised each time it completes (uploaded or failed).
    std::atomic<uint32_t> completionCount{1};
    uint32_t reservedRingSize = 0;
    // The reservation's place in the order ring space was reserved in.
    uint64_t reservationNumber = 0;
    JobFence conversionFence;
    bool conversionStarted = false;
    std::string filePath;
    std::string textureName;

    int32_t MipCount() const { return int32_t(flags & kAsyncUploadMipCountMask); }
    int32_t Dimension() const { return int32_t((flags >> kAsyncUploadDimensionShift) & 0xF); }
    int32_t UsageMode() const { return int32_t((flags >> kAsyncUploadUsageModeShift) & 0xF); }
    int32_t Anisotropy() const { return int32_t((flags >> kAsyncUploadAnisotropyShift) & 0x3F); }
    int32_t FilterMode() const { return int32_t((flags >> kAsyncUploadFilterModeShift) & 0x7); }
    int32_t WrapMode() const { return int32_t((flags >> kAsyncUploadWrapModeShift) & 0x3); }
    int32_t ColorSpace() const { return int32_t((flags >> kAsyncUploadColorSpaceShift) & 0x3); }
    bool ConvertsIntoImages() const { return (flags & kAsyncUploadConvertIntoImages) != 0; }
    bool SharesSecondTexture() const { return (flags & kAsyncUploadSharesSecondTexture) != 0; }
};

// The staging ring: one writer reserving, released in the same order. Positions change
// atomically because reserving and releasing happen at different moments of the frame.
class AsyncUploadRingBuffer
{
public:
    // size is a power of two.
    explicit AsyncUploadRingBuffer(uint32_t size);
    ~AsyncUploadRingBuffer();
    AsyncUploadRingBuffer(const AsyncUploadRingBuffer&) = delete;
    AsyncUploadRingBuffer& operator=(const AsyncUploadRingBuffer&) = delete;

    // n contiguous bytes, or null when they do not fit now.
    uint8_t* Allocate(uint32_t n);
    // Gives back the oldest reservation, of n bytes.
    void Release(uint32_t n);

    bool IsValid() const { return m_Data != nullptr; }
    uint32_t GetSize() const { return m_Size; }
    uint32_t GetReadPosition() const { return m_Read.load(); }
    uint32_t GetWritePosition() const { return m_Write.load(); }
    const uint8_t* GetData() const { return m_Data; }

private:
    uint8_t* m_Data = nullptr;
    uint32_t m_Size = 0;
    std::atomic<uint32_t> m_Read{0};
    std::atomic<uint32_t> m_Write{0};
    std::atomic<uint32_t> m_WrapCount{0};
    std::atomic<uint32_t> m_WrapMark{0};
};

// Converts a command's read data into its conversion targets (and may set its converted data,
// allocated under kMemTempJobAlloc); runs as a job when the job system has workers. The image
// conversion belongs to the texture module, which installs it; without one, commands that ask
// for conversion fail their upload rather than upload unconverted bytes.
using AsyncUploadConvertFunction = void (*)(AsyncUploadCommand& command);
void SetAsyncUploadConvertFunction(AsyncUploadConvertFunction function);
AsyncUploadConvertFunction GetAsyncUploadConvertFunction();

class AsyncUploadManager
{
public:
    static constexpr int32_t kReadSlotCount = 32;

    AsyncUploadManager();
    ~AsyncUploadManager();
    AsyncUploadManager(const AsyncUploadManager&) = delete;
    AsyncUploadManager& operator=(const AsyncUploadManager&) = delete;

    // A command from the pool, or a new one; its completion counter is never 0.
    AsyncUploadCommand* AllocateCommand();
    // Queues the filled command; the count it returns is the one to wait with.
    uint32_t QueueCommand(AsyncUploadCommand& command);
    bool IsCommandDone(const AsyncUploadCommand& command, uint32_t rememberedCount) const;

    // One pass on the device's thread: handles finished reads, uploads ready textures while the
    // time slice (milliseconds) lasts, resizes the ring (megabytes) and starts new reads.
    void ScheduleAsyncCommands(GfxDevice& device, int32_t timeSliceMs, int32_t bufferSizeMB);

    uint32_t GetIssuedCount() const { return m_IssuedCount; }
    uint32_t GetCompletedCount() const { return m_CompletedCount; }
    uint32_t GetQueuedCount() const { return m_QueuedCount.load(); }
    uint32_t GetRingSize() const { return m_Ring ? m_Ring->GetSize() : 0; }
    uint32_t GetWantedRingSize() const { return m_WantedSize; }
    uint32_t GetLargestRingSize() const { return m_LargestRingSize; }
    const AsyncUploadRingBuffer* GetRingBuffer() const { return m_Ring.get(); }
    // The settings of the last pass.
    int32_t GetTimeSliceMs() const { return m_TimeSliceMs; }
    int32_t GetBufferSizeMB() const { return m_BufferSizeMB; }
    uint64_t GetPassCount() const { return m_PassCount; }

private:
    struct ReadSlot
    {
        AsyncReadCommand read;
        AsyncUploadCommand* command = nullptr;
        // The read service holds the read (else the command failed before reading).
        bool reading = false;
    };

    void ProcessCompletedReads();
    // False while the command's conversion job runs.
    bool IsConversionDone(AsyncUploadCommand& command);
    void UploadCommand(GfxDevice& device, AsyncUploadCommand& command);
    // Counts the command complete, gives back its ring space and returns it to the pool.
    void FinishCommand(AsyncUploadCommand& command);
    void ReleaseRingSpace(AsyncUploadCommand& command);
    void ResizeRingBuffer(int32_t bufferSizeMB);
    void IssueReads();
    bool TryIssueRead(AsyncUploadCommand& command, ReadSlot* slot);
    AsyncUploadCommand* TakeCommand(AtomicQueue& queue);
    void PutCommand(AtomicQueue& queue, AsyncUploadCommand& command);
    void ReturnToPool(AsyncUploadCommand& command);

    uint32_t m_IssuedCount = 0;
    uint32_t m_CompletedCount = 0;
    std::atomic<uint32_t> m_QueuedCount{0};
    uint32_t m_WantedSize = 0;
    int32_t m_NextSlotToComplete = 0;
    int32_t m_NextSlotToFill = 0;
    uint32_t m_LargestRingSize = 0;
    AtomicNodePool m_NodePool;
    AtomicQueue m_Pending;
    AtomicQueue m_Ready;
    AsyncUploadCommand* m_Waiting = nullptr;
    ReadSlot m_Slots[kReadSlotCount];
    std::unique_ptr<AsyncUploadRingBuffer> m_Ring;
    // Ring reservations oldest first: the ring is given back in the order it was reserved, also
    // when a failed read finishes before earlier reads are uploaded.
    struct RingReservation
    {
        uint32_t size;
        bool released;
    };
    std::deque<RingReservation> m_Reservations;
    uint64_t m_FirstReservationNumber = 0;

    Mutex m_PoolMutex;
    std::vector<std::unique_ptr<AsyncUploadCommand>> m_AllCommands;
    std::vector<AsyncUploadCommand*> m_FreeCommands;

    int32_t m_TimeSliceMs = 0;
    int32_t m_BufferSizeMB = 0;
    uint64_t m_PassCount = 0;
};

// The process-wide manager, made on first use; DestroyAsyncUploadManager ends it at shutdown
// (a later use makes a new one).
AsyncUploadManager& GetAsyncUploadManager();
void DestroyAsyncUploadManager();

// Called by the player loop once per frame before the device frame starts, with the current
// quality level's "asyncUploadTimeSlice" (ms) and "asyncUploadBufferSize" (MB): runs the pass
// of GetAsyncUploadManager through the device (GfxDevice::SetAsyncUploadParams). Nothing without
// a device.
void ApplyAsyncUploadSettings(int32_t timeSliceMs, int32_t bufferSizeMB);
