#include "Runtime/GfxDevice/GeometryJobs.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>
#include <numeric>
#include <thread>

#include "Runtime/Core/Threads/ExtendedAtomicOps.h"
#include "Runtime/Core/Threads/IdleSpin.h"
#include "Runtime/GfxDevice/GfxDevice.h"

GeometryJobHandle GeometryJobHandleAllocator::Allocate()
{
    uint32_t index;
    if (!m_FreeIndices.empty())
    {
        index = m_FreeIndices.back();
        m_FreeIndices.pop_back();
    }
    else
    {
        index = uint32_t(m_Versions.size());
        m_Versions.push_back(0);
        m_Allocated.push_back(false);
    }
    m_Allocated[index] = true;
    return {index | uint32_t(m_Versions[index]) << 24};
}

void GeometryJobHandleAllocator::Free(GeometryJobHandle handle)
{
    if (!IsCurrent(handle))
        return;
    m_Allocated[handle.Index()] = false;
    ++m_Versions[handle.Index()];
    m_FreeIndices.push_back(handle.Index());
}

bool GeometryJobHandleAllocator::IsCurrent(GeometryJobHandle handle) const
{
    const uint32_t index = handle.Index();
    return index != 0 && index < m_Versions.size() && m_Allocated[index] && m_Versions[index] == handle.Version();
}

void GeometryJobHandleAllocator::FreeAll()
{
    for (uint32_t index = 1; index < m_Versions.size(); ++index)
        Free({index | uint32_t(m_Versions[index]) << 24});
}

uint32_t GetSharedChunkStride(const GeometryJobDesc* jobs, int32_t count)
{
    uint32_t stride = 1;
    for (int32_t i = 0; i < count; ++i)
        if (jobs[i].vertexStride != 0)
            stride = std::lcm(stride, jobs[i].vertexStride);
    return stride;
}

// Where the chunk's vertices stand for the takers (GeometryBatchJob::chunkState).
enum GeometryBatchChunkState : int32_t
{
    kGeometryBatchChunkPending = 0,
    kGeometryBatchChunkReady = 1,
    kGeometryBatchNoChunk = 2,
};

namespace
{
// The parts a batch of this many vertices is written in: one, or one per part vertex count
// begun (a batch without vertices is still called once).
int32_t GetGeometryBatchPartCount(uint32_t vertexCount, uint32_t partVertexCount)
{
    if (partVertexCount == 0 || vertexCount == 0)
        return 1;
    return int32_t((vertexCount - 1) / partVertexCount + 1);
}

// Moves the cursor to the part's batch, forward or back.
void SeekGeometryBatchPart(const GeometryBatchJob& job, GeometryBatchCursor& at, int32_t part)
{
    while (part >= at.firstPart + at.partCount)
    {
        at.firstPart += at.partCount;
        at.firstVertex += job.vertexCounts[at.batch];
        ++at.batch;
        at.partCount = GetGeometryBatchPartCount(job.vertexCounts[at.batch], job.partVertexCount);
    }
    while (part < at.firstPart)
    {
        --at.batch;
        at.partCount = GetGeometryBatchPartCount(job.vertexCounts[at.batch], job.partVertexCount);
        at.firstPart -= at.partCount;
        at.firstVertex -= job.vertexCounts[at.batch];
    }
}

// Calls the batch function for the part, which lies in the cursor's batch.
void WriteGeometryBatchPart(const GeometryBatchJob& job, uint8_t* vertices, const GeometryBatchCursor& at,
                            int32_t part)
{
    const uint32_t batchVertices = job.vertexCounts[at.batch];
    const uint32_t firstVertex = uint32_t(part - at.firstPart) * job.partVertexCount;
    const uint32_t partVertices =
        job.partVertexCount == 0 ? batchVertices : std::min(job.partVertexCount, batchVertices - firstVertex);
    GeometryJobOutput output;
    output.vertices = vertices + uint64_t(at.firstVertex + firstVertex) * job.vertexStride;
    output.vertexBytes = partVertices * job.vertexStride;
    output.firstVertex = firstVertex;
    job.function(output, job.batches[at.batch]);
}

// Takes parts into the vertices, one at a time: the thread's own share first, from its front (the
// thread's number picks it, so frame after frame a thread writes the same part of the buffer, which
// then stays in its cache instead of coming over from the thread that wrote it last), then what
// the others left, from their backs: a part taken from another share is one its owner would have
// written last, so the owner's next parts stay its own. A share is looked at before a part is
// claimed from it, so a thread passing emptied shares does not take their lines from the threads
// still writing them.
void RunGeometryBatchShares(GeometryBatchJob& job, uint8_t* vertices)
{
    const int32_t shareCount = job.shareCount;
    const int number = GetJobThreadNumber();
    const int32_t home = number < 0 ? 0 : number % shareCount;
    int32_t written = 0;
    for (int32_t i = 0; i < shareCount; ++i)
    {
        GeometryBatchShare& share = job.shares[(home + i) % shareCount];
        const bool fromFront = i == 0;
        const int64_t size = share.end - share.begin;
        const auto allTaken = [size](uint64_t taken) {
            return int64_t(uint32_t(taken)) + int64_t(taken >> 32) >= size;
        };
        GeometryBatchCursor at = fromFront ? share.first : share.last;
        while (!allTaken(share.taken.load(std::memory_order_relaxed)))
        {
            const uint64_t taken = share.taken.fetch_add(fromFront ? 1 : uint64_t(1) << 32, std::memory_order_relaxed);
            if (allTaken(taken))
                break;
            const int32_t part = fromFront ? share.begin + int32_t(uint32_t(taken)) : share.end - 1 - int32_t(taken >> 32);
            SeekGeometryBatchPart(job, at, part);
            WriteGeometryBatchPart(job, vertices, at, part);
            ++written;
        }
    }
    if (written > 0)
        job.partsWritten.fetch_add(written, std::memory_order_release);
}

// How long a taker waits for the chunk before it leaves its share to the others, and how long the
// scheduling thread waits for the batches other threads are writing before it sleeps on the
// takers: about as long as an idle worker pauses for new work, so a wait that takes long holds no
// processor for long.
constexpr std::chrono::microseconds kGeometryBatchChunkWait{50};

// One taker: waits for the chunk, then takes batches. A taker that gives up (its wait ran out, or
// it runs on the scheduling thread, which would be waiting for itself) counts itself gone before
// it looks at the chunk a last time, and the scheduling thread reads that count after it has
// published (both in one total order), so either the taker sees the chunk or it is replaced.
void RunGeometryBatchTaker(void* userData, unsigned)
{
    auto& job = *static_cast<GeometryBatchJob*>(userData);
    int32_t state = job.chunkState.load(std::memory_order_acquire);
    const bool waits = GetJobThreadNumber() != job.schedulingThread;
    std::chrono::steady_clock::time_point deadline;
    for (uint32_t round = 1; state == kGeometryBatchChunkPending; ++round)
    {
        // The clock is read every 64 rounds; the processor is offered every 256, for the thread
        // that makes the chunk.
        bool givesUp = !waits;
        if (waits && round % 64 == 0)
        {
            const auto now = std::chrono::steady_clock::now();
            if (round == 64)
                deadline = now + kGeometryBatchChunkWait;
            else
                givesUp = now > deadline;
        }
        if (givesUp)
        {
            job.takersGone.fetch_add(1, std::memory_order_seq_cst);
            state = job.chunkState.load(std::memory_order_seq_cst);
            break;
        }
        if (round % 256 == 0)
            std::this_thread::yield();
        else
            SpinPause();
        state = job.chunkState.load(std::memory_order_acquire);
    }
    if (state == kGeometryBatchChunkReady)
        RunGeometryBatchShares(job, job.vertices);
}

// Publishes the chunk's vertices (null: none, which lets the takers go) and schedules a taker for
// each that gave up.
void PublishGeometryBatchChunk(GeometryBatchJob& job, uint8_t* vertices)
{
    job.vertices = vertices;
    job.chunkState.store(vertices ? kGeometryBatchChunkReady : kGeometryBatchNoChunk, std::memory_order_seq_cst);
    if (!vertices)
        return;
    const int32_t gone = job.takersGone.load(std::memory_order_seq_cst);
    if (gone > 0)
        ScheduleParallelJob(job.replacements, &RunGeometryBatchTaker, &job, gone, nullptr, kJobStartImmediately);
}

// Waits until every part is written: by the count, which the last writer brings up as it
// finishes, and, when that takes long (a writer lost its processor), on the takers' groups, which
// sleeps. Past those only the geometry job can still be writing, and syncing it waits for it.
void WaitForGeometryBatches(GeometryBatchJob& job)
{
    IdleSpin wait(std::chrono::nanoseconds(kGeometryBatchChunkWait).count());
    wait.Start();
    while (job.partsWritten.load(std::memory_order_acquire) < job.partCount)
    {
        if (!wait.GoesOn())
        {
            SyncFence(job.takers);
            SyncFence(job.replacements);
            return;
        }
        SpinPause();
    }
}

// The chunk's one geometry job, which the device runs on the scheduling thread as soon as it has
// handed out the chunk: publishes its vertices (none when it gave no chunk), takes parts like any
// thread and waits until every part is written, so the chunk is released only after all of them.
void RunGeometryBatchJob(GeometryJobOutput& output, void* jobData)
{
    auto& job = *static_cast<GeometryBatchJob*>(jobData);
    PublishGeometryBatchChunk(job, output.vertices);
    if (!output.vertices)
        return;
    RunGeometryBatchShares(job, output.vertices);
    WaitForGeometryBatches(job);
}

// Lets waiting takers go when no chunk was published, and waits for every taker.
void ReleaseGeometryBatchTakers(GeometryBatchJob& job)
{
    if (job.chunkState.load(std::memory_order_relaxed) == kGeometryBatchChunkPending)
        job.chunkState.store(kGeometryBatchNoChunk, std::memory_order_seq_cst);
    SyncFence(job.takers);
    SyncFence(job.replacements);
}
} // namespace

GeometryJobBatchRun::GeometryJobBatchRun(int32_t expectedCount)
{
    GeometryBatchJob& job = m_Job;
    // A thread for each batch at most: the workers and the scheduling thread.
    job.threadCount = std::min(std::max(expectedCount, 1), static_cast<int32_t>(GetJobWorkerCount()) + 1);
    job.schedulingThread = GetJobThreadNumber();
    // A taker for each worker, started at once (ready for the spinning workers, not queued for one
    // to start): the scheduling thread takes batches itself. More than one thread means there are
    // workers, so a job queue.
    if (job.threadCount > 1)
        ScheduleParallelJob(job.takers, &RunGeometryBatchTaker, &job, job.threadCount - 1, nullptr,
                            kJobStartImmediately);
}

GeometryJobBatchRun::~GeometryJobBatchRun()
{
    ReleaseGeometryBatchTakers(m_Job);
}

void GeometryJobBatchRun::Run(GfxDevice& device, GeometryJobFunction function, void* const* batches,
                              const uint32_t* vertexCounts, int32_t count, uint32_t vertexStride,
                              GfxPrimitiveType topology, DynamicVBOChunkHandle& chunk, uint32_t partVertexCount)
{
    chunk = {};
    GeometryBatchJob& job = m_Job;
    if (count <= 0)
    {
        ReleaseGeometryBatchTakers(job);
        return;
    }
    // Parts past what a count holds (a part size far below the vertex counts) write whole batches.
    int64_t partCount = count;
    if (partVertexCount != 0)
    {
        partCount = 0;
        for (int32_t batch = 0; batch < count; ++batch)
            partCount += GetGeometryBatchPartCount(vertexCounts[batch], partVertexCount);
        if (partCount > std::numeric_limits<int32_t>::max())
        {
            partVertexCount = 0;
            partCount = count;
        }
    }
    job.function = function;
    job.batches = batches;
    job.vertexCounts = vertexCounts;
    job.vertexStride = vertexStride;
    job.partVertexCount = partVertexCount;
    job.partCount = int32_t(partCount);
    const int32_t shareCount = std::min({job.partCount, job.threadCount, kMaxGeometryBatchShares});
    job.shareCount = shareCount;
    for (int32_t i = 0; i < shareCount; ++i)
    {
        GeometryBatchShare& share = job.shares[i];
        share.begin = int32_t(partCount * i / shareCount);
        share.end = int32_t(partCount * (i + 1) / shareCount);
        share.taken.store(0, std::memory_order_relaxed);
    }
    // Each share's first and last parts are found in their batches, the batches walked once.
    GeometryJobDesc desc;
    desc.vertexStride = vertexStride;
    for (int32_t batch = 0, firstPart = 0, first = 0, last = 0; batch < count; ++batch)
    {
        const GeometryBatchCursor at{batch, firstPart, GetGeometryBatchPartCount(vertexCounts[batch], partVertexCount),
                                     desc.vertexCount};
        firstPart += at.partCount;
        for (; first < shareCount && job.shares[first].begin < firstPart; ++first)
            job.shares[first].first = at;
        for (; last < shareCount && job.shares[last].end <= firstPart; ++last)
            job.shares[last].last = at;
        desc.vertexCount += vertexCounts[batch];
    }
    GeometryJobOutput output;
    desc.handle = device.AllocateGeometryJob();
    desc.output = &output;
    desc.jobData = &job;
    // The job runs inside this call, so the chunk is published as soon as the device has it and
    // no worker has to claim the job; a device that had nothing to write lets the takers go here.
    desc.runsOnCallingThread = true;
    device.ScheduleDynamicVBOGeometryJobs(&RunGeometryBatchJob, &desc, 1, topology, chunk);
    device.SyncGeometryJob(desc.handle);
    ReleaseGeometryBatchTakers(job);
}

void RunGeometryJobBatches(GfxDevice& device, GeometryJobFunction function, void* const* batches,
                           const uint32_t* vertexCounts, int32_t count, uint32_t vertexStride,
                           GfxPrimitiveType topology, DynamicVBOChunkHandle& chunk, uint32_t partVertexCount)
{
    GeometryJobBatchRun run(count);
    run.Run(device, function, batches, vertexCounts, count, vertexStride, topology, chunk, partVertexCount);
}

namespace
{
void RunGeometryJobEntry(void* userData)
{
    auto& entry = *static_cast<GeometryJobEntry*>(userData);
    entry.function(*entry.output, entry.jobData);
}

// Runs the job on a worker when the job system is up and the job does not run on the calling
// thread, else at once on this thread.
void StartGeometryJob(GeometryJobEntry& entry, bool runsOnCallingThread)
{
    if (JobQueueExists() && !runsOnCallingThread)
        ScheduleJob(entry.fence, RunGeometryJobEntry, &entry);
    else
        RunGeometryJobEntry(&entry);
}

GeometryJobEntry& GeometryJobEntryFor(GeometryJobTable& table, GeometryJobHandle handle)
{
    if (table.entries.size() <= handle.Index())
        table.entries.resize(handle.Index() + 1);
    return table.entries[handle.Index()];
}
}  // namespace

void GfxDevice::ScheduleGeometryJobs(GeometryJobFunction function, const GeometryJobDesc* jobs, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        GeometryJobEntryFor(m_GeometryJobs, jobs[i].handle);
    for (int32_t i = 0; i < count; ++i)
    {
        const GeometryJobDesc& job = jobs[i];
        GeometryJobEntry& entry = m_GeometryJobs.entries[job.handle.Index()];
        GeometryJobOutput& output = *job.output;
        output = {};
        if (job.vertexBuffer)
            if (void* mapped = BeginBufferWrite(job.vertexBuffer, job.vertexOffset, job.vertexSize))
            {
                entry.mappedVertexBuffer = job.vertexBuffer;
                entry.vertexBytesMapped = job.vertexSize;
                output.vertices = static_cast<uint8_t*>(mapped);
                output.vertexBytes = job.vertexSize;
            }
        if (job.indexBuffer)
            if (void* mapped = BeginBufferWrite(job.indexBuffer, job.indexOffset, job.indexSize))
            {
                entry.mappedIndexBuffer = job.indexBuffer;
                entry.indexBytesMapped = job.indexSize;
                output.indices = static_cast<uint16_t*>(mapped);
                output.indexBytes = job.indexSize;
            }
        entry.function = function;
        entry.output = job.output;
        entry.jobData = job.jobData;
        StartGeometryJob(entry, job.runsOnCallingThread);
    }
}

void GfxDevice::ScheduleDynamicVBOGeometryJobs(GeometryJobFunction function, const GeometryJobDesc* jobs,
                                               int32_t count, GfxPrimitiveType topology, DynamicVBOChunkHandle& chunk)
{
    chunk = {};
    if (count <= 0)
        return;
    for (int32_t i = 0; i < count; ++i)
        GeometryJobEntryFor(m_GeometryJobs, jobs[i].handle);

    // Each job's vertices start at the running offset rounded up to its own stride.
    const uint32_t stride = GetSharedChunkStride(jobs, count);
    std::vector<uint32_t> vertexStarts(static_cast<size_t>(count));
    uint64_t offset = 0;
    uint32_t indexCount = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        const uint32_t jobStride = std::max(jobs[i].vertexStride, 1u);
        offset = (offset + jobStride - 1) / jobStride * jobStride;
        vertexStarts[size_t(i)] = uint32_t(offset);
        offset += uint64_t(jobs[i].vertexStride) * jobs[i].vertexCount;
        indexCount += jobs[i].indexCount;
    }
    const uint32_t vertexCount = uint32_t((offset + stride - 1) / stride);
    if (vertexCount == 0 && indexCount == 0)
        return;
    DynamicVBO* vbo = GetDynamicVBO();
    // Without a chunk the jobs still run, with no output, so they can free what they own.
    if (!vbo || !vbo->GetChunk(stride, vertexCount, indexCount, topology, chunk))
        chunk = {};
    GeometryJobEntry& first = m_GeometryJobs.entries[jobs[0].handle.Index()];
    if (!chunk.IsNull())
    {
        m_GeometryJobs.dynamicChunk = chunk;
        first.dynamicVertexCount = vertexCount;
        first.dynamicIndexCount = indexCount;
        first.chunkJobs.clear();
        for (int32_t i = 1; i < count; ++i)
            if (jobs[i].handle.value != jobs[0].handle.value)
                first.chunkJobs.push_back(jobs[i].handle);
    }

    uint32_t indexStart = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        const GeometryJobDesc& job = jobs[i];
        GeometryJobOutput& output = *job.output;
        output.vertices = chunk.vertices ? chunk.vertices + vertexStarts[size_t(i)] : nullptr;
        output.vertexBytes = output.vertices ? job.vertexStride * job.vertexCount : 0;
        output.indices = chunk.indices ? chunk.indices + indexStart : nullptr;
        output.indexBytes = output.indices ? job.indexCount * uint32_t(sizeof(uint16_t)) : 0;
        indexStart += job.indexCount;
        GeometryJobEntry& entry = m_GeometryJobs.entries[job.handle.Index()];
        entry.function = function;
        entry.output = job.output;
        entry.jobData = job.jobData;
        StartGeometryJob(entry, job.runsOnCallingThread);
    }
}

void GfxDevice::SyncGeometryJobEntry(GeometryJobEntry& entry)
{
    if (entry.mappedVertexBuffer || entry.mappedIndexBuffer)
    {
        SyncFence(entry.fence);
        if (entry.mappedVertexBuffer)
            EndBufferWrite(entry.mappedVertexBuffer, entry.vertexBytesMapped);
        if (entry.mappedIndexBuffer)
            EndBufferWrite(entry.mappedIndexBuffer, entry.indexBytesMapped);
        entry.mappedVertexBuffer = entry.mappedIndexBuffer = nullptr;
        entry.vertexBytesMapped = entry.indexBytesMapped = 0;
    }
    else if (entry.dynamicVertexCount != 0 || entry.dynamicIndexCount != 0)
    {
        SyncFence(entry.fence);
        // The chunk may only be drawn once every job writing into it has finished.
        const std::vector<GeometryJobHandle> others = std::move(entry.chunkJobs);
        entry.chunkJobs.clear();
        for (GeometryJobHandle other : others)
            SyncGeometryJob(other);
        DynamicVBO* vbo = GetDynamicVBO();
        if (vbo && !m_GeometryJobs.dynamicChunk.IsNull() && vbo->IsHandleValid(m_GeometryJobs.dynamicChunk))
        {
            vbo->ReleaseChunk(m_GeometryJobs.dynamicChunk, entry.dynamicVertexCount, entry.dynamicIndexCount);
            m_GeometryJobs.dynamicChunk = {};
        }
    }
    else
        SyncFence(entry.fence);
    entry.dynamicVertexCount = entry.dynamicIndexCount = 0;
}

void GfxDevice::SyncGeometryJob(GeometryJobHandle handle)
{
    if (!m_GeometryJobs.handles.IsCurrent(handle))
        return;
    m_GeometryJobs.handles.Free(handle);
    if (handle.Index() < m_GeometryJobs.entries.size())
        SyncGeometryJobEntry(m_GeometryJobs.entries[handle.Index()]);
}

void GfxDevice::EndGeometryJobFrame()
{
    for (GeometryJobEntry& entry : m_GeometryJobs.entries)
        SyncGeometryJobEntry(entry);
    m_GeometryJobs.handles.FreeAll();
}
