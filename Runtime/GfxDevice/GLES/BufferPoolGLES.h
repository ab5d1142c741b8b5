#pragma once
// GL buffers of the OpenGL ES device and their reuse. A DataBufferGLES is a GL buffer object
// whose usage fixes its GL usage hint and the target it is updated through; its frame stamps
// tell the pool when the GPU may still read it. Buffers rewritten every frame are never
// rewritten in flight: they go back to BufferPoolGLES, which hands one out again only after the
// GPU has passed the frame of its last use (known from fence syncs, or without them after a
// fixed number of frames) and trims old free buffers. ConstantBufferManagerGLES keeps CPU copies
// of uniform blocks and uploads changed ones into fresh pool buffers. All GL work goes through
// the active wrapper, on the thread that owns the context.
//
// Buffers: DataBufferGLES (usage fixes hint and update target, lazy storage, frame stamps),
// BufferPoolGLES (free buffers per usage by size, taken when under one and a half times the
// request; fences, or 4 frames without them, before reuse; trim every 10 frames at age 59 less a
// size bonus) and ConstantBufferManagerGLES (CPU copies, upload of changed bytes only into a buffer
// not in flight, rebinding every upload).
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

class BufferPoolGLES;

// Buffer usages: 0..2 vertex data (static, dynamic, stream), 3 static copy, 4..6 index data,
// 7 static, 8 constant buffers, 9 compute, 10 device scratch.
enum DataBufferUsageGLES : int32_t
{
    kBufferUsageStaticVertex = 0,
    kBufferUsageDynamicVertex = 1,
    kBufferUsageStreamVertex = 2,
    kBufferUsageStaticCopy = 3,
    kBufferUsageStaticIndex = 4,
    kBufferUsageDynamicIndex = 5,
    kBufferUsageStreamIndex = 6,
    kBufferUsageStatic = 7,
    kBufferUsageConstant = 8,
    kBufferUsageCompute = 9,
    kBufferUsageScratch = 10,
    kBufferUsageCount = 11,
};

class DataBufferGLES
{
public:
    // A usage above 10 is reported and treated as dynamic. With `clear` the storage is made at
    // once and zeroed.
    DataBufferGLES(BufferPoolGLES& pool, int32_t size, int32_t usage, bool clear);
    ~DataBufferGLES();
    DataBufferGLES(const DataBufferGLES&) = delete;
    DataBufferGLES& operator=(const DataBufferGLES&) = delete;

    // Hands the buffer back to its pool instead of deleting it.
    void Release();
    // With storage, a new glBufferData (the old storage is orphaned); else a new GL buffer.
    void AllocateStorage(int32_t size, const void* data);
    void EnsureSize(int32_t size);
    // A whole-buffer upload before any storage exists allocates with the data; otherwise the
    // storage is made first and the range written.
    void Upload(int32_t offset, int32_t size, const void* data);
    void* Map(int32_t offset, int32_t size, uint32_t access);
    void FlushMappedRange(int32_t offset, int32_t size);
    void Unmap();
    void CopyFrom(const DataBufferGLES& source, int32_t sourceOffset, int32_t destinationOffset, int32_t size);
    void MarkWritten();
    // Called whenever a draw or dispatch reads the buffer.
    void RecordUse();
    // The target index updates bind the buffer to.
    int32_t GetTarget() const;

    uint32_t GetName() const { return m_Name; }
    int32_t GetSize() const { return m_Size; }
    int32_t GetUsage() const { return m_Usage; }
    uint32_t GetGLUsage() const { return m_GLUsage; }
    bool IsAllocated() const { return m_Allocated; }
    uint32_t GetAllocationStamp() const { return m_AllocationStamp; }
    uint32_t GetLastWriteStamp() const { return m_LastWriteStamp; }
    uint32_t GetLastUseStamp() const { return m_LastUseStamp; }

private:
    BufferPoolGLES& m_Pool;
    uint32_t m_Name = 0;
    int32_t m_Size;
    int32_t m_Usage;
    uint32_t m_GLUsage;
    bool m_Allocated = false;
    bool m_ReadOnlyMapping = false;
    uint32_t m_AllocationStamp = 0;
    uint32_t m_LastWriteStamp = 0;
    uint32_t m_LastUseStamp = 0;
};

class BufferPoolGLES
{
public:
    static constexpr uint32_t kFirstFrame = 4;
    // Frames a free buffer outlives its last use, less a bonus that grows with its size.
    static constexpr int32_t kTrimAge = 59;
    static constexpr uint32_t kTrimPeriod = 10;

    BufferPoolGLES() = default;
    // Deletes every buffer it holds.
    ~BufferPoolGLES();
    BufferPoolGLES(const BufferPoolGLES&) = delete;
    BufferPoolGLES& operator=(const BufferPoolGLES&) = delete;

    // The process-wide pool, made on first use; Destroy ends it with its buffers.
    static BufferPoolGLES& Get();
    static void Destroy();

    // The smallest free buffer of the usage at least `size` bytes, when it is below one and a
    // half times that; else a new buffer.
    DataBufferGLES* Acquire(int32_t size, int32_t usage, bool clear);
    void Release(DataBufferGLES* buffer);
    // Once a frame: retires signalled fences, advances the frame, recycles buffers the GPU is
    // done with and, every tenth frame, trims old free buffers.
    void EndFrame();
    void DeleteAll();

    uint32_t GetFrame() const { return m_Frame; }
    uint32_t GetCompletedFrame() const { return m_Completed; }
    bool IsInFlight(const DataBufferGLES& buffer) const;
    size_t GetFreeCount(int32_t usage) const { return m_Free[static_cast<size_t>(usage)].size(); }
    size_t GetInFlightCount() const { return m_InFlight.size(); }

private:
    struct Fence
    {
        void* sync;
        uint32_t frame;
    };
    void AddToFree(DataBufferGLES* buffer);
    void Trim();

    uint32_t m_Frame = kFirstFrame;
    uint32_t m_Completed = 0;
    std::vector<DataBufferGLES*> m_InFlight;
    std::multimap<int32_t, DataBufferGLES*> m_Free[kBufferUsageCount];
    std::vector<Fence> m_Fences;
};

class ConstantBufferManagerGLES
{
public:
    static constexpr uint32_t kNotFound = 0xFFFFFFFFu;

    explicit ConstantBufferManagerGLES(BufferPoolGLES& pool) : m_Pool(pool) {}
    ~ConstantBufferManagerGLES() { Clear(); }
    ConstantBufferManagerGLES(const ConstantBufferManagerGLES&) = delete;
    ConstantBufferManagerGLES& operator=(const ConstantBufferManagerGLES&) = delete;

    // A zeroed copy and a pool buffer for the (identifier, size) unless it exists; sizes up to 65535.
    void Add(uint32_t identifier, int32_t size);
    // The entry index, or kNotFound; a binding of 0 or more is stored in the entry.
    uint32_t Find(uint32_t identifier, int32_t binding, int32_t size);
    // Copies the bytes into the entry's copy and marks it dirty when they differ; a range outside
    // the block changes nothing.
    void Update(uint32_t entry, int32_t offset, const void* data, int32_t length);
    // Uploads every dirty entry (into a fresh buffer when its own is in flight) and binds every
    // entry with a binding.
    void UploadAll();
    void MarkAllUsed();
    void Clear();

    bool IsDirty(uint32_t entry) const { return m_Entries[entry].dirty; }
    DataBufferGLES* GetBuffer(uint32_t entry) const { return m_Entries[entry].buffer; }

private:
    struct Entry
    {
        std::vector<uint8_t> copy;
        DataBufferGLES* buffer;
        int16_t binding;
        bool dirty;
    };
    static uint32_t KeyOf(uint32_t identifier, int32_t size)
    {
        return identifier | (static_cast<uint32_t>(size) << 16);
    }

    BufferPoolGLES& m_Pool;
    std::vector<uint32_t> m_Keys;
    std::vector<Entry> m_Entries;
};
