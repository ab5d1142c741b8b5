#include "Runtime/GfxDevice/GeometryJobs.h"

#include <algorithm>
#include <atomic>
#include <chrono>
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
// Takes batches into the vertices: the thread's own share first (the thread's number picks it, so
// frame after frame a thread writes the same part of the buffer, which then stays in its cache
// instead of coming over from the thread that wrote it last), then what the others left. A share
// is looked at before a batch is claimed from it, so a thread passing emptied shares does not take
// their lines from the threads still writing them.
void RunGeometryBatchShares(GeometryBatchJob& job, uint8_t* vertices)
{
    const int32_t shareCount = job.shareCount;
    const int number = GetJobThreadNumber();
    const int32_t home = number < 0 ? 0 : number % shareCount;
    int32_t written = 0;
    for (int32_t i = 0; i < shareCount; ++i)
    {
        GeometryBatchShare& share = job.shares[(home + i) % shareCount];
        int32_t counted = share.begin;
        uint32_t firstVertex = share.firstVertex;
        while (share.next.load(std::memory_order_relaxed) < share.end)
        {
            const int32_t batch = share.next.fetch_add(1, std::memory_order_relaxed);
            if (batch >= share.end)
                break;
            for (; counted < batch; ++counted)
                firstVertex += job.vertexCounts[counted];
            GeometryJobOutput output;
            output.vertices = vertices + uint64_t(firstVertex) * job.vertexStride;
            output.vertexBytes = job.vertexCounts[batch] * job.vertexStride;
            job.function(output, job.batches[batch]);
            ++written;
        }
    }
    if (written > 0)
        job.batchesWritten.fetch_add(written, std::memory_order_release);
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

// The chunk's one geometry job: takes batches into its output like any thread (a worker that
// claims it early writes with the others). The scheduling thread waits for the batches before it
// syncs the job, so the chunk is released only after all of them.
void RunGeometryBatchJob(GeometryJobOutput& output, void* jobData)
{
    auto& job = *static_cast<GeometryBatchJob*>(jobData);
    if (output.vertices)
        RunGeometryBatchShares(job, output.vertices);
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

// Waits until every batch is written: by the count, which the last writer brings up as it
// finishes, and, when that takes long (a writer lost its processor), on the takers' groups, which
// sleeps. Past those only the geometry job can still be writing, and syncing it waits for it.
void WaitForGeometryBatches(GeometryBatchJob& job)
{
    IdleSpin wait(std::chrono::nanoseconds(kGeometryBatchChunkWait).count());
    wait.Start();
    while (job.batchesWritten.load(std::memory_order_acquire) < job.batchCount)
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
                              GfxPrimitiveType topology, DynamicVBOChunkHandle& chunk)
{
    chunk = {};
    GeometryBatchJob& job = m_Job;
    if (count <= 0)
    {
        ReleaseGeometryBatchTakers(job);
        return;
    }
    job.function = function;
    job.batches = batches;
    job.vertexCounts = vertexCounts;
    job.vertexStride = vertexStride;
    job.batchCount = count;
    const int32_t shareCount = std::min({count, job.threadCount, kMaxGeometryBatchShares});
    job.shareCount = shareCount;
    GeometryJobDesc desc;
    desc.vertexStride = vertexStride;
    for (int32_t i = 0, batch = 0; i < shareCount; ++i)
    {
        GeometryBatchShare& share = job.shares[i];
        share.begin = batch;
        share.end = int32_t(int64_t(count) * (i + 1) / shareCount);
        share.next.store(share.begin, std::memory_order_relaxed);
        share.firstVertex = desc.vertexCount;
        for (; batch < share.end; ++batch)
            desc.vertexCount += vertexCounts[batch];
    }
    GeometryJobOutput output;
    desc.handle = device.AllocateGeometryJob();
    desc.output = &output;
    desc.jobData = &job;
    device.ScheduleDynamicVBOGeometryJobs(&RunGeometryBatchJob, &desc, 1, topology, chunk);
    // The job's vertices are the chunk's (its one job starts at offset 0): published here, before
    // the job is even claimed. A device that gave no chunk (or had nothing to write) lets the
    // takers go.
    PublishGeometryBatchChunk(job, chunk.vertices);
    if (chunk.vertices)
    {
        RunGeometryBatchShares(job, chunk.vertices);
        WaitForGeometryBatches(job);
    }
    device.SyncGeometryJob(desc.handle);
    ReleaseGeometryBatchTakers(job);
}

void RunGeometryJobBatches(GfxDevice& device, GeometryJobFunction function, void* const* batches,
                           const uint32_t* vertexCounts, int32_t count, uint32_t vertexStride,
                           GfxPrimitiveType topology, DynamicVBOChunkHandle& chunk)
{
    GeometryJobBatchRun run(count);
    run.Run(device, function, batches, vertexCounts, count, vertexStride, topology, chunk);
}

namespace
{
void RunGeometryJobEntry(void* userData)
{
    auto& entry = *static_cast<GeometryJobEntry*>(userData);
    entry.function(*entry.output, entry.jobData);
}

// Runs the job on a worker when the job system is up, else at once on this thread.
void StartGeometryJob(GeometryJobEntry& entry)
{
    if (JobQueueExists())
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
        StartGeometryJob(entry);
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
        StartGeometryJob(entry);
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
