#pragma once
// Geometry jobs: worker jobs that write a frame's rebuilt geometry straight into device buffers.
// The device maps the buffers, hands the pointers to the jobs and unmaps them when the consumer
// synchronises the job or the frame ends.
#include <atomic>
#include <cstdint>
#include <deque>
#include <vector>

#include "Runtime/Core/Jobs/JobQueue.h"
#include "Runtime/GfxDevice/DynamicVBO.h"

class GfxDevice;

// An index (low 24 bits, never 0) and a version (top byte); freeing an index keeps its version,
// so the next handle for that index differs.
struct GeometryJobHandle
{
    uint32_t value = 0;
    uint32_t Index() const { return value & 0xFFFFFFu; }
    uint8_t Version() const { return uint8_t(value >> 24); }
};

class GeometryJobHandleAllocator
{
public:
    GeometryJobHandle Allocate();
    void Free(GeometryJobHandle handle);
    // Allocated and of the current version.
    bool IsCurrent(GeometryJobHandle handle) const;
    // Returns every allocated index to the free list.
    void FreeAll();

private:
    std::vector<uint8_t> m_Versions{0};
    std::vector<bool> m_Allocated{false};
    std::vector<uint32_t> m_FreeIndices;
};

// Where a job writes, filled by the device before the job runs.
struct GeometryJobOutput
{
    uint8_t* vertices = nullptr;
    uint16_t* indices = nullptr;
    uint32_t vertexBytes = 0;
    uint32_t indexBytes = 0;
    // Where vertices stands among its batch's vertices: a batch the runner writes in parts is
    // called once per part, each writing vertexBytes from here on. 0 for a batch written whole.
    uint32_t firstVertex = 0;
};

using GeometryJobFunction = void (*)(GeometryJobOutput& output, void* jobData);

struct GeometryJobDesc
{
    GeometryJobHandle handle;
    GeometryJobOutput* output = nullptr;
    void* jobData = nullptr;
    // Mapped jobs write into these ranges.
    GfxBuffer* vertexBuffer = nullptr;
    uint32_t vertexOffset = 0;
    uint32_t vertexSize = 0;
    GfxBuffer* indexBuffer = nullptr;
    uint32_t indexOffset = 0;
    uint32_t indexSize = 0;
    // Dynamic-buffer jobs share one chunk instead.
    uint32_t vertexStride = 0;
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
    // Run by the calling thread inside the scheduling call, not by a worker: for a job that shares
    // its work out to workers itself, which would otherwise first wait for one to claim it.
    bool runsOnCallingThread = false;
};

struct GeometryJobEntry
{
    GfxBuffer* mappedVertexBuffer = nullptr;
    GfxBuffer* mappedIndexBuffer = nullptr;
    uint32_t vertexBytesMapped = 0;
    uint32_t indexBytesMapped = 0;
    JobFence fence;
    uint32_t dynamicVertexCount = 0;
    uint32_t dynamicIndexCount = 0;
    // On the first job of a dynamic-buffer chunk: the chunk's other jobs. Its handle is the
    // chunk's fence: syncing it waits for all of them before the chunk is released.
    std::vector<GeometryJobHandle> chunkJobs;
    // What the job runs with; kept here so the job's argument outlives the scheduling call.
    GeometryJobFunction function = nullptr;
    GeometryJobOutput* output = nullptr;
    void* jobData = nullptr;
};

struct GeometryJobTable
{
    // Indexed by handle index. A deque, because running jobs hold their entry's address while
    // later scheduling grows the table.
    std::deque<GeometryJobEntry> entries;
    // The chunk the frame's dynamic-buffer jobs share.
    DynamicVBOChunkHandle dynamicChunk;
    GeometryJobHandleAllocator handles;
};

// The chunk stride of dynamic-buffer jobs of these strides: their least common multiple.
uint32_t GetSharedChunkStride(const GeometryJobDesc* jobs, int32_t count);

// A batch among the parts: the batch, its first part, its part count and where its vertices
// start in the chunk.
struct GeometryBatchCursor
{
    int32_t batch = 0;
    int32_t firstPart = 0;
    int32_t partCount = 1;
    uint32_t firstVertex = 0;
};

// The parts one thread writes first: a run of consecutive parts of the batches (a batch is one
// part, or several of a run's part size), taken one at a time from the front by its thread and
// from the back by any thread that has finished its own. Each on a cache line of its own, as
// threads take from their own.
struct alignas(64) GeometryBatchShare
{
    // The parts taken from the front (low half) and from the back (high half): one word, so a
    // part is taken once whichever end reaches it.
    std::atomic<uint64_t> taken{0};
    int32_t begin = 0;
    int32_t end = 0;
    // Parts begin and end - 1.
    GeometryBatchCursor first;
    GeometryBatchCursor last;
};

// Most shares a run cuts its batches into: one for each thread up to that many (more threads start
// on the shares by their numbers modulo this, which costs locality only). Kept in the job, as
// allocating them cost the main thread ~0.45 us before the takers could start.
constexpr int32_t kMaxGeometryBatchShares = 16;

// What a run's threads share. The takers are started when the run is made, so the workers take
// them while the caller lays out its batches and the device makes the chunk; the scheduling thread
// publishes the chunk's vertices through chunkState as soon as the device hands them out, replaces
// the takers that gave up, takes batches itself and waits for the written count. Each batch's
// output is made where it is written, from its share's first vertex and the counts before it.
// What the takers read, what the scheduling thread publishes and what every writer counts are on
// lines of their own: the publication and the count must not take the read-only fields from the
// takers' caches. The fences are the scheduling thread's alone.
struct GeometryBatchJob
{
    GeometryJobFunction function = nullptr;
    void* const* batches = nullptr;
    const uint32_t* vertexCounts = nullptr;
    uint32_t vertexStride = 0;
    // Vertices of a part; 0: every batch is one part.
    uint32_t partVertexCount = 0;
    int32_t partCount = 0;
    int32_t shareCount = 0;
    // The threads that take batches: the takers (one per worker) and the scheduling thread.
    int32_t threadCount = 1;
    // The thread that makes the run, publishes the chunk and waits for the batches.
    int schedulingThread = -1;
    GeometryBatchShare shares[kMaxGeometryBatchShares];
    alignas(64) uint8_t* vertices = nullptr;
    // Pending, ready or none (the runner's states).
    std::atomic<int32_t> chunkState{0};
    // Takers that stopped waiting before the chunk came: as many are scheduled again.
    std::atomic<int32_t> takersGone{0};
    // Parts written, each thread's added once it has found no part left to take (not one by one:
    // a count bumped for every strip would pass its line between the threads a thousand times a
    // frame).
    alignas(64) std::atomic<int32_t> partsWritten{0};
    alignas(64) JobFence takers;
    JobFence replacements;
};

// Runs batches over one chunk of the device's dynamic buffer (batch i writes vertexCounts[i]
// vertices of vertexStride bytes, right after batch i - 1) in one geometry job, and waits for it.
// The batches are taken by the calling thread and a taker per worker, started when the run is made
// (a caller that makes it before it lays out its batches has the workers take them meanwhile) and
// waiting for the chunk, published as the device hands it out; each thread writes its own share of
// consecutive batches first, then takes what the others left, and the run waits until every batch
// is written. A taker that gave up waiting before the chunk came is replaced then. With a part
// vertex count, a batch whose function can start at any multiple of it (a batch of equal items of
// which that is a whole number) is written in parts of that many vertices (the last the rest),
// each by a call of its own that may run on any thread: the shares then come out even even when
// the batches are few and large. Main thread.
class GeometryJobBatchRun
{
public:
    // Takers for up to expectedCount batches (none for fewer than two, or without workers).
    explicit GeometryJobBatchRun(int32_t expectedCount);
    // Lets the takers go when the batches never ran.
    ~GeometryJobBatchRun();
    GeometryJobBatchRun(const GeometryJobBatchRun&) = delete;
    GeometryJobBatchRun& operator=(const GeometryJobBatchRun&) = delete;

    // Once per run. The chunk comes back null when the buffer gave no space; the batches then do
    // not run. The caller keeps the batches and frees them after the call. A part vertex count of
    // 0 writes every batch whole.
    void Run(GfxDevice& device, GeometryJobFunction function, void* const* batches, const uint32_t* vertexCounts,
             int32_t count, uint32_t vertexStride, GfxPrimitiveType topology, DynamicVBOChunkHandle& chunk,
             uint32_t partVertexCount = 0);

private:
    GeometryBatchJob m_Job;
};

// A GeometryJobBatchRun made for the batches and run at once.
void RunGeometryJobBatches(GfxDevice& device, GeometryJobFunction function, void* const* batches,
                           const uint32_t* vertexCounts, int32_t count, uint32_t vertexStride,
                           GfxPrimitiveType topology, DynamicVBOChunkHandle& chunk, uint32_t partVertexCount = 0);
