/*
 * Plays recorded graphics commands on the real device, either on a worker thread or, when no
 * thread runs, on the thread that calls in. RunCommand reads an id from the current stream,
 * Execute dispatches it, and the handlers turn client objects into real ones before calling the
 * device. The current stream is the main one or, while a display list plays, a read-only reader
 * over the list's commands, kept on a small stack. Commands whose answer the client needs end by
 * signalling m_Reply, which WaitForReply waits for; fences and presents have events of their own.
 * Startup comes first, and a threaded worker must have run the shutdown command before it is
 * destroyed.
 */
#include "Runtime/GfxDevice/Threaded/GfxDeviceWorker.h"

#include <cstdio>

#include "Runtime/Core/Threads/ExtendedAtomicOps.h"
#include "Runtime/Core/Threads/ProcessorCount.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/PictureChanges.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Threaded/GfxCommandArguments.h"
#include "Runtime/GfxDevice/Threaded/GfxCommandRecords.h"
#include "Runtime/GfxDevice/Threaded/ThreadedDisplayList.h"
#include "Runtime/GfxDevice/Threaded/ThreadedResources.h"

namespace
{
// Holds the id of the command that finished last, since RunCommand stores it after Execute; while
// a command runs, this still names the one before it. One value serves the whole process, not one
// per worker.
std::atomic<uint32_t> g_LastCommand{0};


// Copies the record out of the stream, so it stays usable after the reads are published, unlike a
// pointer from Take.
template <class T>
T ReadRecord(GfxCommandReader& reader, bool aligned8 = false)
{
    // Zeroed first, so a Take that yields nothing gives a record of zeros instead of uninitialised
    // values.
    T record{};
    if (const void* piece = reader.Take(sizeof(T), aligned8))
        std::memcpy(&record, piece, sizeof(T));
    return record;
}

// The client's state object gets the real device's object for its description.
template <class ClientState, class Create>
void MakeRealState(GfxCommandReader& reader, Create&& create)
{
    // The pointer is to an object the client made earlier; later commands naming it find the
    // device's object through its real field, so this command must run before them.
    auto* state = reader.Pointer<ClientState>();
    state->real = create(state->sourceState);
    reader.Publish();
}

// The name of a naming command; null when it does not end with its NUL where its length says.
const char* ReadName(GfxCommandReader& reader, uint32_t length)
{
    // The length counts the closing NUL: "abc" is recorded with length 4, and name[3] must be
    // zero. Zero is refused here because the check below would read name[length - 1].
    if (length == 0 || length > uint32_t(INT32_MAX) - 3)
        return nullptr;
    const char* name = reader.Name(length);
    return name && name[length - 1] == '\0' ? name : nullptr;
}

// Ends an upload. It must follow the device call, because the pixels may still lie in the stream
// or in bulk until then.
void FinishUpload(GfxCommandReader& reader, std::vector<uint8_t>& bulk)
{
    reader.Publish();
    // A streamed upload's bytes are not kept between uploads.
    bulk.clear();
    // clear() alone keeps the capacity, so one large upload would go on holding its memory.
    bulk.shrink_to_fit();
}

// Only a 2D upload's pixels may be handed over.
bool IsHandedOver(const GfxUploadTexture2DRecord& record)
{
    // Bit 0 alone decides: flags of 5 mean handed over, flags of 4 do not.
    return (record.uploadFlags & 1u) != 0;
}

// Catches the other upload records. Overload resolution prefers the plain function above for a 2D
// record, so this template answers for the rest without looking at their flags.
template <class Record>
bool IsHandedOver(const Record&)
{
    return false;
}

// An upload's record, then its pixels as a payload.
template <class Record, class Upload>
void ExecuteUpload(GfxCommandReader& reader, std::vector<uint8_t>& bulk, Upload&& upload)
{
    // The record has to be read first, as its size tells how many payload bytes follow it.
    const auto record = ReadRecord<Record>(reader);
    upload(record, static_cast<const uint8_t*>(reader.Payload(record.size, IsHandedOver(record), bulk)));
    FinishUpload(reader, bulk);
}
}  // namespace

// Commands come from the main stream until a display list begins. The stream is not owned here:
// the destructor leaves it alone.
GfxDeviceWorker::GfxDeviceWorker(StreamBuffer* mainStream) : m_MainStream(mainStream), m_CurrentStream(mainStream)
{
}

GfxDeviceWorker::~GfxDeviceWorker()
{
    // The thread leaves its loop once a shutdown command has set m_Quit, so without one this wait
    // would not end.
    if (m_Threaded)
        m_Thread.WaitForExit();
    if (m_Device)
    {
        // The device is destroyed on the calling thread. A threaded worker gave up its ownership
        // while running the shutdown command, so this thread has to take it before destroying
        // anything; an unthreaded one skips that step.
        SetRealGfxDeviceThreadOwnership();
        if (m_Threaded)
            m_Device->AcquireThreadOwnership();
        DestroyRealGfxDevice();
    }
}

// Creates the device and, if asked, the thread that will use it. Returns null when no device could
// be made or when it is not threadable; the unique_ptr then destroys it. A null result leaves
// m_Device unset, so the destructor has nothing to destroy.
GfxThreadableDevice* GfxDeviceWorker::Startup(GfxDeviceRenderer renderer, bool threaded)
{
    std::unique_ptr<GfxDevice> device = CreateInitializedGfxDevice(renderer);
    if (!device || !device->IsThreadable())
        return nullptr;
    // From here the raw pointer is what keeps the device, and the destructor ends its life through
    // DestroyRealGfxDevice.
    m_Device = static_cast<GfxThreadableDevice*>(device.release());
    SetRealGfxDevice(m_Device);
    if (threaded)
    {
        // With a single usable processor, spinning would take time from the very thread that has
        // to produce the reply.
        m_SpinForReply = GetUsableProcessorCount() > 1;
        // Released before the thread starts, because ThreadEntry acquires ownership as its first
        // step.
        m_Device->ReleaseThreadOwnership();
        m_Thread.SetName("KolviGfxDeviceWorker");
        // A thread the system refuses (its error is logged) leaves the device on this thread.
        m_Threaded = m_Thread.Run(&GfxDeviceWorker::ThreadEntry, this);
        if (!m_Threaded)
        {
            // Undoes both preparations: this thread owns the device again, and nobody spins for a
            // worker that does not exist.
            m_SpinForReply = false;
            m_Device->AcquireThreadOwnership();
        }
    }
    return m_Device;
}

// Ownership comes before the loop, since the device is used from this thread from then on. The
// worker object must outlive the thread, which the wait in the destructor ensures.
void* GfxDeviceWorker::ThreadEntry(void* worker)
{
    auto& self = *static_cast<GfxDeviceWorker*>(worker);
    self.m_Device->AcquireThreadOwnership();
    SetRealGfxDeviceThreadOwnership();
    self.m_Device->OnCreatedByClient(true);
    self.Run();
    return nullptr;
}

void GfxDeviceWorker::Run()
{
    // The client noted each change as it recorded it.
    PictureChangesSuspended suspended;
    // m_Quit is set by the shutdown command inside RunCommand, so the loop ends after that command
    // and leaves later ones unread.
    while (!m_Quit)
        RunCommand();
}

// A relaxed load is enough for a diagnostic value: it orders no other memory, so a caller on
// another thread may see a slightly old id.
uint32_t GfxDeviceWorker::GetLastCommand()
{
    return g_LastCommand.load(std::memory_order_relaxed);
}

void GfxDeviceWorker::ReportUnhandledCommand(uint32_t lastCommand, uint32_t command)
{
    // The fixed text takes 42 characters and two 32-bit numbers at most 10 digits each, so with
    // the NUL the longest message needs 63 bytes.
    char message[96];
    std::snprintf(message, sizeof(message), "Gfx command not handled: %u (Last command: %u)", command, lastCommand);
    KV_LOG_ERROR(message);
}

// Runs exactly one command from whichever stream is current. The reader is made anew each time
// because beginning or ending a display list switches m_CurrentStream between two commands.
void GfxDeviceWorker::RunCommand()
{
    GfxCommandReader reader(*m_CurrentStream, IsReplaying());
    const uint32_t id = reader.Value<uint32_t>();
    // Taken before Execute, so that a report names the command that came before the unhandled one.
    const uint32_t last = g_LastCommand.load(std::memory_order_relaxed);
    if (!Execute(GfxCommand(id), reader))
        ReportUnhandledCommand(last, id);
    g_LastCommand.store(id, std::memory_order_relaxed);
    // A separate load and store suffice because one thread at a time runs commands; other threads
    // just watch the count for movement in WaitForReply.
    m_CommandsRun.store(m_CommandsRun.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

// Blocks until a command that answers has signalled m_Reply. Each such command signals once, so
// each one sent needs one wait; a signal left unconsumed would satisfy the wait for a later
// command too early.
void GfxDeviceWorker::WaitForReply()
{
    // A worker still running commands is working towards the answer, so the spin starts again
    // while its command count moves (up to a bound): a thread put to sleep on an idle processor
    // can take longer to wake than a long replay takes. The count is looked at only now and then,
    // since each look takes its line from the worker.
    if (!m_SpinForReply)
    {
        m_Reply.WaitForSignal();
        return;
    }
    uint32_t seenCommands = m_CommandsRun.load(std::memory_order_relaxed);
    // Two counters share the loop: spin restarts whenever progress is seen, while looks never
    // does. An idle worker is given up on after kReplySpinCount turns, a busy one after
    // kReplySpinLimit at the latest.
    for (int32_t spin = 0, looks = 0; spin < kReplySpinCount && looks < kReplySpinLimit; ++spin, ++looks)
    {
        // A successful try consumes the signal, so the blocking wait at the end must not follow
        // it.
        if (m_Reply.TryWait())
            return;
        SpinPause();
        if ((looks + 1) % kLooksPerProgressCheck != 0)
            continue;
        // Relaxed is enough, as the number merely shows movement. The results of the command
        // become visible through the reply signal, not through this count.
        const uint32_t commands = m_CommandsRun.load(std::memory_order_relaxed);
        if (commands != seenCommands)
        {
            seenCommands = commands;
            spin = 0;
        }
    }
    // Reached when the spin ran out without a reply; a signal given in the meantime still lets
    // this wait return.
    m_Reply.WaitForSignal();
}

// Returns once the fence with this number has been passed. With fence 2 and a completed count of
// 4294967295 the difference is 3, so it waits; three more fences wrap the count to 2 and the
// difference is 0. The loop is needed because a signal may belong to an earlier fence.
void GfxDeviceWorker::WaitOnCPUFence(uint32_t fence)
{
    // Signed differences, so the counters may wrap.
    while (int32_t(fence - m_CompletedFences.load(std::memory_order_acquire)) > 0)
        m_Events[kSignalFence].WaitForSignal();
}

// Gives the counters copied by the last kGfxCmdSynchronizeStats, not live ones. The lock keeps the
// worker from replacing the snapshot halfway through the copy.
void GfxDeviceWorker::GetLastFrameStats(GfxDeviceStats& stats)
{
    std::lock_guard<std::mutex> lock(m_StatsLock);
    stats.CopyCountersFrom(m_StatsSnapshot);
}

// Plays a whole list before returning, unlike the command kGfxCmdCallDisplayList, which starts one
// and lets the following RunCommand calls play it.
void GfxDeviceWorker::CallDisplayList(ThreadedDisplayList* list)
{
    // Playing a list uses up one reference, in EndDisplayList or on refusal in BeginDisplayList;
    // this one is taken for that, so the caller's own stays intact.
    list->Retain();
    // The loop stops when the depth is back here. From depth 1 the list runs at 2, a list it calls
    // at 3, and the end of the outer list returns to 1. A refused list leaves the depth unchanged,
    // so nothing is run.
    const int32_t outer = m_ReplayDepth;
    BeginDisplayList(list);
    while (m_ReplayDepth > outer)
        RunCommand();
}

// Takes over one reference to the list and makes its commands the current stream. No command is
// played yet.
void GfxDeviceWorker::BeginDisplayList(ThreadedDisplayList* list)
{
    if (m_ReplayDepth >= kMaxDisplayListDepth)
    {
        KV_LOG_ERROR("Display lists nest deeper than 4; the list is not played");
        // The reference was handed over with the call, so it has to be dropped on this path too.
        list->Release(kMemGfxDevice);
        return;
    }
    // The slot index is the depth before the increment: the first list uses slot 0 and leaves the
    // depth at 1.
    m_ReplayStack[m_ReplayDepth] = list;
    StreamBuffer& replay = m_ReplayReaders[m_ReplayDepth];
    replay.CreateReadOnly(list->GetCommands(), list->GetSize());
    m_CurrentStream = &replay;
    ++m_ReplayDepth;
}

// Returns to the stream that called the list, which continues just after the call. An end outside
// any list is ignored.
void GfxDeviceWorker::EndDisplayList()
{
    if (m_ReplayDepth == 0)
        return;
    --m_ReplayDepth;
    ThreadedDisplayList* list = m_ReplayStack[m_ReplayDepth];
    m_ReplayStack[m_ReplayDepth] = nullptr;
    // The reader looks into memory belonging to the list, so it is closed before the release
    // below, which may free the list.
    m_ReplayReaders[m_ReplayDepth].Destroy();
    // After the decrement, a depth of 1 means the caller is the list in slot 0, and a depth of 0
    // means it is the main stream.
    m_CurrentStream = m_ReplayDepth ? &m_ReplayReaders[m_ReplayDepth - 1] : m_MainStream;
    list->Release(kMemGfxDevice);
}

void GfxDeviceWorker::ExecuteDrawBuffers(GfxCommandReader& reader)
{
    // Used in place (valid until the reads are published): draws are the commands most
    // frequent, and the record is the largest piece they carry.
    static const GfxDrawBuffersRecord kNoRecord{};
    // Asked for with alignment because the record is used as a struct where it lies, without a
    // copy. If nothing comes back, the zero record stands in, with no streams and no ranges.
    const void* piece = reader.Take(sizeof(GfxDrawBuffersRecord), true);
    const auto& record = piece ? *static_cast<const GfxDrawBuffersRecord*>(piece) : kNoRecord;
    // Checked before the counts are turned into byte sizes and before the loop below writes to
    // m_DrawStreams. Up to 65536 ranges pass; a negative count is refused, as it would become a
    // huge unsigned size.
    const bool valid = record.streamCount >= 0 && record.streamCount <= kMaxDrawStreams && record.rangeCount >= 0 &&
                       record.rangeCount <= (1 << 16);
    if (!valid)
    {
        KV_LOG_ERROR("A recorded draw names more vertex streams or ranges than a draw can have");
        return;
    }
    // The streams and ranges in one piece where they lie back to back (nearly always).
    const uint32_t streamBytes = uint32_t(record.streamCount) * sizeof(VertexStream);
    const uint32_t rangeBytes = uint32_t(record.rangeCount) * sizeof(DrawBuffersRange);
    const VertexStream* recordedStreams;
    const DrawBuffersRange* ranges;
    // Null here means the two arrays do not lie in one piece, and they are then taken one after
    // the other in the same order: streams, then ranges.
    if (const auto* trailing = static_cast<const uint8_t*>(reader.TakeTogether(streamBytes + rangeBytes, true)))
    {
        recordedStreams = reinterpret_cast<const VertexStream*>(trailing);
        ranges = reinterpret_cast<const DrawBuffersRange*>(trailing + streamBytes);
    }
    else
    {
        recordedStreams = static_cast<const VertexStream*>(reader.Take(streamBytes, true));
        ranges = static_cast<const DrawBuffersRange*>(reader.Take(rangeBytes));
    }
    // The recorded streams name client buffers. The real ones go into a scratch array instead of
    // over the recording, because a display list's commands are played again.
    VertexStream* streams = m_DrawStreams.data();
    for (int32_t i = 0; i < record.streamCount; ++i)
        streams[i] = recordedStreams ? VertexStream{RealBuffer(recordedStreams[i].buffer), recordedStreams[i].stride}
                                     : VertexStream{};
    m_Device->DrawBuffers(RealBuffer(record.indexBuffer), streams, record.streamCount, ranges, record.rangeCount,
                          RealDeclaration(record.declaration), record.channels);
    // Published after the draw, since record and ranges still point into the stream during the
    // device call.
    reader.Publish();
}

// Carries out a buffer write whose bytes the client recorded: they are copied into memory the
// device maps for the given range.
void GfxDeviceWorker::ExecuteEndBufferWrite(GfxCommandReader& reader)
{
    const auto record = ReadRecord<GfxEndBufferWriteRecord>(reader, true);
    // The bytes are taken before the checks, so a refused write does not leave them to be read as
    // the next command.
    const void* data = reader.Payload(uint32_t(record.size), false, m_Bulk);
    GfxBuffer* buffer = RealBuffer(record.buffer);
    // The range may reach the end of the real buffer exactly: in one of 256 bytes, offset 192 with
    // size 64 ends at 256 and passes, while size 65 is refused.
    const uint64_t end = record.offset + record.size;
    if (!buffer || end > buffer->size || record.size > buffer->size)
    {
        KV_LOG_ERROR("Illegal offset/size in BeginBufferWrite()");
        return;
    }
    // With no mapped memory there is nothing to copy into, and the matching EndBufferWrite is
    // skipped along with it.
    if (void* target = m_Device->BeginBufferWrite(buffer, uint32_t(record.offset), uint32_t(record.size)))
    {
        std::memcpy(target, data, size_t(record.size));
        m_Device->EndBufferWrite(buffer, uint32_t(record.size));
    }
}

// Copies a client's dynamic vertices and indices straight from the stream into a chunk of the real
// device's DynamicVBO, and remembers the pair of handles so that ExecuteDynamicDraw can match
// later draws to it.
void GfxDeviceWorker::ExecuteDynamicChunk(GfxCommandReader& reader)
{
    const auto record = ReadRecord<GfxDynamicChunkRecord>(reader, true);
    // Widened before multiplying, so large products are seen as such: 70000 vertices of 65536
    // bytes make 4587520000, which 32 bits cannot hold. Indices take 2 bytes each, so 300 of them
    // are 600 bytes.
    const uint64_t vertexBytes = uint64_t(record.vertexCount) * record.stride;
    const uint64_t indexBytes = uint64_t(record.indexCount) * 2;
    DynamicVBOChunkHandle chunk;
    DynamicVBO* vbo = m_Device->GetDynamicVBO();
    // A lost device (or one without the buffer) still takes the bytes off the ring.
    const bool drawable = vbo && vertexBytes <= UINT32_MAX && indexBytes <= UINT32_MAX && m_Device->IsValidState() &&
                          vbo->GetChunk(record.stride, record.vertexCount, record.indexCount,
                                        GfxPrimitiveType(record.topology), chunk);
    reader.Streamed(drawable ? chunk.vertices : nullptr, uint32_t(vertexBytes));
    if (record.indexCount)
        reader.Streamed(drawable ? chunk.indices : nullptr, uint32_t(indexBytes));
    // Noted even when no real chunk was obtained; the real handle is then left null and draws
    // naming this chunk are skipped.
    m_ClientChunk.chunkId = record.chunkId;
    m_ClientChunk.frame = record.frame;
    m_RealChunk = {};
    if (drawable)
    {
        // Released only after both copies are done, since the chunk's memory is written until
        // then. The handle is kept for the draws that follow.
        vbo->ReleaseChunk(chunk, record.vertexCount, record.indexCount);
        m_RealChunk = chunk;
    }
    reader.Publish();
}

// Draws from the chunk that ExecuteDynamicChunk filled last. Just one chunk is remembered, so a
// draw has to come before the next chunk command replaces it.
void GfxDeviceWorker::ExecuteDynamicDraw(GfxCommandReader& reader)
{
    const auto record = ReadRecord<GfxDynamicDrawRecord>(reader, true);
    // The count comes off the ring: bounded before the ranges are taken.
    if (record.rangeCount > kMaxDynamicDrawRanges)
    {
        KV_LOG_ERROR("A recorded draw names more vertex streams or ranges than a draw can have");
        return;
    }
    // The ranges are copied into a reused member vector, which avoids an allocation per draw once
    // it has grown.
    m_DynamicDrawRanges.resize(record.rangeCount);
    if (record.rangeCount)
        reader.Streamed(m_DynamicDrawRanges.data(), uint32_t(record.rangeCount * sizeof(DynamicVBODrawRange)));
    // Both the id and the frame have to match, so a draw recorded for another chunk or an earlier
    // frame does not pick up the present contents.
    const bool current = record.chunkId == m_ClientChunk.chunkId && record.frame == m_ClientChunk.frame;
    DynamicVBO* vbo = m_Device->GetDynamicVBO();
    // The real handle is checked as well, because it may be null after a failed chunk or no longer
    // valid in the buffer. The draw is then dropped without an error.
    if (current && vbo && !m_RealChunk.IsNull() && vbo->IsHandleValid(m_RealChunk))
        vbo->DrawChunk(m_RealChunk, record.channels, record.channelMask, RealDeclaration(record.declaration),
                       record.rangeCount ? m_DynamicDrawRanges.data() : nullptr, record.rangeCount);
    reader.Publish();
}

// Runs one command and returns false for an id without a case. Each case must read its values in
// the order they were recorded, as the stream carries no names for them.
bool GfxDeviceWorker::Execute(GfxCommand command, GfxCommandReader& reader)
{
    GfxThreadableDevice& device = *m_Device;
    // The default below catches ids outside the table; this keeps a command without a case a
    // compile-time warning all the same.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic warning "-Wswitch-enum"
#endif
    switch (command)
    {
// Generates a case for the operations whose kind passes straight through: the arguments are read
// from the stream and given to the GfxDevice method of the same name. Commands that need
// translation, payloads or replies are written out below.
#define KOLVI_WORKER_REPLAY(name, id, kind, ...)                                                 \
    KOLVI_GFX_IF_PASS(kind, case kGfxCmd##name                                                   \
                      : ReplayGfxOperation<KOLVI_GFX_PUBLISHED(kind)>(reader, device, &GfxDevice::name); \
                      break;)
        KOLVI_GFX_COMMANDS(KOLVI_WORKER_REPLAY)
#undef KOLVI_WORKER_REPLAY
    case kGfxCmdSetStateWord: ReplayGfxOperation<false>(reader, device, &GfxDevice::SetDeviceParameter); break;
    case kGfxCmdClear:
    {
        const auto record = ReadRecord<GfxClearRecord>(reader);
        device.Clear(record.flags, record.color, record.depth, record.stencil);
        reader.Publish();
        break;
    }
    case kGfxCmdCreateBlendState:
        MakeRealState<ClientDeviceBlendState>(reader, [&](auto& d) { return device.CreateBlendState(d); });
        break;
    case kGfxCmdCreateDepthState:
        MakeRealState<ClientDeviceDepthState>(reader, [&](auto& d) { return device.CreateDepthState(d); });
        break;
    case kGfxCmdCreateStencilState:
        MakeRealState<ClientDeviceStencilState>(reader, [&](auto& d) { return device.CreateStencilState(d); });
        break;
    case kGfxCmdCreateRasterState:
        MakeRealState<ClientDeviceRasterState>(reader, [&](auto& d) { return device.CreateRasterState(d); });
        break;
    case kGfxCmdSetRasterState: device.SetRasterState(RealState(reader.Pointer<const DeviceRasterState>())); break;
    case kGfxCmdSetTextures:
    {
        const auto record = ReadRecord<GfxTexturesRecord>(reader);
        // A negative count is treated as zero, since multiplied as unsigned it would ask for an
        // enormous piece.
        const uint32_t count = record.count > 0 ? uint32_t(record.count) : 0;
        const auto* bindings = static_cast<const GfxTextureBinding*>(reader.Take(count * sizeof(GfxTextureBinding)));
        device.SetTextures(record.stage, int32_t(count), bindings);
        break;
    }
    case kGfxCmdSetTextureParams:
    {
        const auto record = ReadRecord<GfxTextureParamsRecord>(reader);
        device.SetTextureParams(record.texture, record.dimension, record.filterMode, record.wrapMode, record.anisotropy,
                                record.hasMipmaps != 0, record.colorSpace, record.depthCompareMode, record.mipBias);
        reader.Publish();
        break;
    }
    case kGfxCmdSetShadersMainThread:
    {
        const auto record = ReadRecord<GfxShadersRecord>(reader, true);
        // Stages without a program keep a null pointer here.
        const uint8_t* values[kShaderStageSlots] = {};
        for (int32_t stage = 0; stage < kShaderStageSlots; ++stage)
        {
            // Nothing was recorded for a stage without a program, so reading a size for it would
            // swallow the next stage's data.
            if (!record.programs[stage])
                continue;
            const uint32_t size = reader.Value<uint32_t>();
            // The stream pads the bytes to a multiple of 4 but the size is the true one: for a
            // size of 10, 12 bytes are taken and 10 are kept.
            const auto* bytes = static_cast<const uint8_t*>(reader.Take(RoundUpTo4(size)));
            // The device reads them again at each draw, after the ring may have moved on.
            if (bytes)
                m_StageValues[size_t(stage)].assign(bytes, bytes + size);
            // Fetched after assign, which may have moved the vector's storage.
            values[stage] = m_StageValues[size_t(stage)].data();
        }
        device.SetShadersThreadable(record.programs, record.parameters, values);
        break;
    }
    case kGfxCmdUploadTexture2D:
        // The lambda runs inside ExecuteUpload, before the reads are published and m_Bulk is
        // emptied, so the data pointer is good just for the length of this call.
        ExecuteUpload<GfxUploadTexture2DRecord>(reader, m_Bulk, [&](const auto& record, const uint8_t* data) {
            device.UploadTexture2D(record.texture, record.dimension, data, record.size, record.width, record.height,
                                   record.format, record.mipCount, record.uploadFlags, record.usageMode,
                                   record.colorSpace);
        });
        break;
    case kGfxCmdUploadTextureSubData2D:
        ExecuteUpload<GfxUploadSubDataRecord>(reader, m_Bulk, [&](const auto& record, const uint8_t* data) {
            device.UploadTextureSubData2D(record.texture, data, record.size, record.mipLevel, record.x, record.y,
                                          record.width, record.height, record.format);
        });
        break;
    case kGfxCmdUploadTextureCube:
        ExecuteUpload<GfxUploadCubeRecord>(reader, m_Bulk, [&](const auto& record, const uint8_t* data) {
            device.UploadTextureCube(record.texture, data, record.size, record.faceWidth, record.format,
                                     record.mipCount, record.uploadFlags);
        });
        break;
    case kGfxCmdUploadTexture3D:
        ExecuteUpload<GfxUpload3DRecord>(reader, m_Bulk, [&](const auto& record, const uint8_t* data) {
            device.UploadTexture3D(record.texture, data, record.size, record.width, record.height, record.depth,
                                   record.format, record.mipCount, record.uploadFlags);
        });
        break;
    case kGfxCmdBeginFrame: device.BeginFrame(); break;
    case kGfxCmdPresentFrame:
    {
        const auto record = ReadRecord<GfxPresentRecord>(reader);
        // The surface pointer follows the record only when there is a target; without one nothing
        // more is read and the back buffer is presented.
        if (record.hasTarget)
            device.PresentFrame(RealSurface(reader.Pointer<RenderSurfaceBase>()));
        else
            device.PresentBackBuffer();
        reader.Publish();
        // Signalled after the present itself, and just when the record asks for it.
        if (record.signal)
            m_Events[kSignalPresent].Signal();
        break;
    }
    case kGfxCmdFinishRendering:
        device.FinishRendering();
        reader.Publish();
        // Sent last, so that a client returning from WaitForReply finds the rendering finished.
        m_Reply.Signal();
        break;
    case kGfxCmdInsertCPUFence:
        reader.Publish();
        // Counted before the signal, so a woken WaitOnCPUFence sees the new number when it checks
        // again. The release pairs with its acquire load and makes the work before the fence
        // visible to the waiter.
        m_CompletedFences.fetch_add(1, std::memory_order_release);
        m_Events[kSignalFence].Signal();
        break;
    case kGfxCmdReadbackImage:
    {
        // The image and the result are the client's own memory, reached by pointer. The client has
        // to keep both alive until the reply, which is sent after the result is written.
        const auto record = ReadRecord<GfxReadbackRecord>(reader, true);
        *record.result = device.ReadbackImage(*record.image, record.x, record.y, record.width, record.height,
                                              record.destinationX, record.destinationY);
        reader.Publish();
        m_Reply.Signal();
        break;
    }
    case kGfxCmdShutdown:
        // The destroying thread takes the device back to destroy it.
        device.ReleaseThreadOwnership();
        // Set before the reply, and the device is already released by then, so the thread that
        // receives the reply can wait for the exit and take the device over.
        m_Quit = true;
        reader.Publish();
        m_Reply.Signal();
        break;
    case kGfxCmdCreateIndexBuffer:
        // The client object exists already and is filled in here; commands recorded later reach
        // the real buffer through it.
        reader.Pointer<ThreadedIndexBuffer>()->real = device.CreateIndexBuffer();
        reader.Publish();
        break;
    case kGfxCmdCreateVertexBuffer:
        reader.Pointer<ThreadedVertexBuffer>()->real = device.CreateVertexBuffer();
        reader.Publish();
        break;
    case kGfxCmdDeleteBuffer:
    {
        // The client's object is deleted here, not when the client asked, because commands
        // recorded earlier may still point to it. The real buffer goes first, as it is found
        // through that object.
        GfxBuffer* buffer = reader.Pointer<GfxBuffer>();
        device.DeleteBuffer(RealBuffer(buffer));
        delete buffer;
        reader.Publish();
        break;
    }
    case kGfxCmdUpdateBuffer:
    {
        const auto record = ReadRecord<GfxUpdateBufferRecord>(reader, true);
        // Without data no payload was recorded, and the device gets null with the size. Bit 0 of
        // the flags marks a payload that is handed over, as for 2D uploads.
        const void* data = record.hasData ? reader.Payload(uint32_t(record.size), (record.flags & 1u) != 0, m_Bulk)
                                          : nullptr;
        device.UpdateBuffer(RealBuffer(record.buffer), GfxBufferUsage(record.usage), record.mode,
                            uint32_t(record.size), data);
        reader.Publish();
        break;
    }
    case kGfxCmdEndBufferWrite: ExecuteEndBufferWrite(reader); break;
    case kGfxCmdGetVertexDeclaration:
    {
        // The pointer was recorded before the layout, and a statement of its own makes sure it is
        // read first.
        auto* declaration = reader.Pointer<ThreadedVertexDeclaration>();
        declaration->real = device.GetVertexDeclaration(ReadRecord<VertexChannelsLayout>(reader));
        reader.Publish();
        break;
    }
    case kGfxCmdDrawBuffers: ExecuteDrawBuffers(reader); break;
    case kGfxCmdDynamicVBOChunk: ExecuteDynamicChunk(reader); break;
    case kGfxCmdDynamicVBODraw: ExecuteDynamicDraw(reader); break;
    case kGfxCmdEndDynamicVBOFrame:
        device.EndDynamicVBOFrame(reader.AlignedValue<uint64_t>());
        reader.Publish();
        break;
    case kGfxCmdCallDisplayList:
    {
        auto* list = reader.Pointer<ThreadedDisplayList>();
        // The ring's call carries a reference; a list's call is played again and again.
        if (IsReplaying())
            list->Retain();
        // The values are consumed even when the list is too deep to be played.
        const bool playable = m_ReplayDepth < kMaxDisplayListDepth;
        // Each kind's values lie together, one per patch: 3 patches of a 16-byte kind would take
        // 48 bytes. They are written into the list before it begins, so its commands are read with
        // the new values.
        for (int32_t kind = 0; kind < kPatchKindCount; ++kind)
        {
            const uint32_t size = uint32_t(list->GetPatches()[size_t(kind)].size()) * kPatchValueSizes[kind];
            const void* values = size ? reader.Take(size) : nullptr;
            if (values && playable)
                list->ApplyPatchValues(DisplayListPatchKind(kind), static_cast<const uint8_t*>(values));
        }
        reader.Publish();
        // Called after everything has been read from the calling stream, because it switches the
        // current one. At the depth limit it logs, drops the reference and leaves the caller's
        // stream in place.
        BeginDisplayList(list);
        break;
    }
    case kGfxCmdEndDisplayList: EndDisplayList(); break;
    case kGfxCmdAllocRenderSurface:
    {
        auto* surface = reader.Pointer<ClientRenderSurface>();
        // Only the low byte of the word counts: 0x01 asks for a color surface, 0x100 does not.
        const bool color = (reader.Value<uint32_t>() & 0xFF) != 0;
        surface->real = device.AllocRenderSurface(color);
        reader.Publish();
        break;
    }
    case kGfxCmdDeallocRenderSurface:
    {
        auto* surface = reader.Pointer<ClientRenderSurface>();
        // The real surface is freed first, since the client object that leads to it is deleted
        // next.
        device.DeallocRenderSurface(surface->real);
        delete surface;
        reader.Publish();
        break;
    }
    case kGfxCmdCreateColorRenderSurfacePlatform:
    case kGfxCmdCreateDepthRenderSurfacePlatform:
    {
        auto* surface = reader.Pointer<ClientRenderSurface>();
        const int32_t format = reader.Value<int32_t>();
        RenderSurfaceBase& real = *surface->real;
        // The client filled in its own surface's description; the real one receives it before the
        // device creates storage from it.
        static_cast<RenderSurfaceBase&>(real) = *surface;
        const bool created = command == kGfxCmdCreateColorRenderSurfacePlatform
                                 ? device.CreateColorRenderSurfacePlatform(real, format)
                                 : device.CreateDepthRenderSurfacePlatform(real, format);
        if (!created)
        {
            // The failure is marked on both objects, so code looking at either the client's
            // surface or the real one can tell that there is no storage.
            real.flags |= kRenderSurfaceNoStorage;
            surface->flags |= kRenderSurfaceNoStorage;
        }
        reader.Publish();
        break;
    }
    case kGfxCmdDestroyRenderSurfacePlatform:
        device.DestroyRenderSurfacePlatform(*reader.Pointer<ClientRenderSurface>()->real);
        reader.Publish();
        break;
    case kGfxCmdSetRenderTargets:
    {
        auto targets = ReadRecord<RenderTargetSet>(reader, true);
        // A slot below colorCount with no real surface gets the back buffer; slots beyond it stay
        // null. With a count of 2 and nothing bound, slots 0 and 1 become the back buffer and slot
        // 2 stays empty.
        for (int32_t i = 0; i < kMaxRenderTargetColorSurfaces; ++i)
        {
            targets.color[i] = RealSurface(targets.color[i]);
            if (!targets.color[i] && i < targets.colorCount)
                targets.color[i] = device.GetBackBufferColorSurface();
        }
        targets.depth = RealSurface(targets.depth);
        // Depth has no count to consult, so a missing surface is replaced by the back buffer's in
        // every case.
        if (!targets.depth)
            targets.depth = device.GetBackBufferDepthSurface();
        device.SetRenderTargets(targets);
        reader.Publish();
        break;
    }
    case kGfxCmdCopyRenderSurfaceDesc:
    {
        // Two statements fix the reading order, destination then source; as arguments of one call
        // they could be read in either order.
        auto* destination = reader.Pointer<ClientRenderSurface>();
        const auto* source = reader.Pointer<const ClientRenderSurface>();
        device.CopyRenderSurfaceDesc(*destination->real, *source->real);
        reader.Publish();
        break;
    }
    case kGfxCmdSynchronizeStats:
    {
        // The snapshot the client's next SynchronizeStats reads.
        std::lock_guard<std::mutex> lock(m_StatsLock);
        // Copied under the same lock that GetLastFrameStats takes, so a reader gets one whole
        // snapshot.
        m_StatsSnapshot.CopyCountersFrom(device.GetFrameStats());
        break;
    }
    case kGfxCmdCreateGpuProgram:
    {
        // Both result and output belong to the waiting client, so they have to be complete before
        // the reply is signalled.
        const auto record = ReadRecord<GfxCreateGpuProgramRecord>(reader, true);
        *record.result = device.CreateGlslGpuProgram(record.programType, record.source, *record.output);
        reader.Publish();
        m_Reply.Signal();
        break;
    }
    case kGfxCmdDestroyGpuProgram: device.DestroyGpuProgram(reader.Pointer<GpuProgram>()); break;
    case kGfxCmdReleaseSharedMeshData: device.ReleaseSharedMeshData(reader.Pointer<GfxSharedData>()); break;
    case kGfxCmdReleaseSharedTextureData: device.ReleaseSharedTextureData(reader.Pointer<GfxSharedData>()); break;
    case kGfxCmdReleaseSharedData: device.ReleaseSharedData(reader.Pointer<GfxSharedData>()); break;
    case kGfxCmdDiscardContents:
    {
        RenderSurfaceBase* surface = RealSurface(reader.Pointer<RenderSurfaceBase>());
        device.DiscardContents(surface);
        break;
    }
    case kGfxCmdResolveDepthIntoTexture:
    {
        const auto record = ReadRecord<GfxSurfacePairRecord>(reader, true);
        device.ResolveDepthIntoTexture(RealSurface(record.first), RealSurface(record.second));
        break;
    }
    case kGfxCmdGrabIntoRenderTexture:
    {
        const auto record = ReadRecord<GfxGrabRecord>(reader, true);
        device.GrabIntoRenderTexture(RealSurface(record.color), RealSurface(record.depth), record.x, record.y,
                                     record.width, record.height);
        reader.Publish();
        break;
    }
    case kGfxCmdCaptureScreenshot:
    {
        const auto record = ReadRecord<GfxCaptureRecord>(reader, true);
        *record.result = device.CaptureScreenshot(record.x, record.y, record.width, record.height, record.destination);
        reader.Publish();
        m_Reply.Signal();
        break;
    }
    case kGfxCmdRegisterNativeTexture:
    {
        const auto record = ReadRecord<GfxNativeTextureRecord>(reader, true);
        device.RegisterNativeTexture(record.texture, reinterpret_cast<void*>(uintptr_t(record.nativeTexture)),
                                     record.dimension);
        reader.Publish();
        break;
    }
    case kGfxCmdSetTextureName:
    {
        const auto texture = reader.Value<TextureID>();
        const uint32_t length = reader.Value<uint32_t>();
        // A name that fails the check in ReadName is dropped and the texture keeps whatever name
        // it had.
        if (const char* name = ReadName(reader, length))
            device.SetTextureName(texture, name);
        break;
    }
    case kGfxCmdSetRenderSurfaceName:
    case kGfxCmdSetBufferName:
    case kGfxCmdSetGpuProgramName:
    {
        const auto record = ReadRecord<GfxObjectNameRecord>(reader, true);
        const char* name = ReadName(reader, record.length);
        if (!name)
            break;
        // One record layout serves three commands, and the command alone tells the pointer's type.
        // Surfaces and buffers are client objects and are translated, while a program pointer
        // already is the device's own.
        auto* object = const_cast<void*>(record.object);
        if (command == kGfxCmdSetRenderSurfaceName)
            device.SetRenderSurfaceName(RealSurface(static_cast<RenderSurfaceBase*>(object)), name);
        else if (command == kGfxCmdSetBufferName)
            device.SetBufferName(RealBuffer(static_cast<GfxBuffer*>(object)), name);
        else
            device.SetGpuProgramName(static_cast<GpuProgram*>(object), name);
        break;
    }
    case kGfxCmdIssuePluginEventCallback:
    {
        // The function pointer travels as a 64-bit integer. It is read in its own statement, ahead
        // of the event number recorded behind it.
        auto* callback = reinterpret_cast<void (*)(int32_t)>(uintptr_t(reader.AlignedValue<uint64_t>()));
        device.IssuePluginEvent(callback, reader.Value<int32_t>());
        break;
    }
    case kGfxCmdSetComputeBufferData:
    {
        const auto buffer = reader.Value<ComputeBufferID>();
        const auto size = uint32_t(reader.AlignedValue<uint64_t>());
        // Made full size before streaming, because the bytes are written straight into the
        // vector's storage; FinishUpload gives that memory back afterwards.
        m_Bulk.resize(size);
        reader.Streamed(m_Bulk.data(), size);
        device.SetComputeBufferData(buffer, m_Bulk.data(), size);
        FinishUpload(reader, m_Bulk);
        break;
    }
    case kGfxCmdGetComputeBufferData:
    {
        const auto buffer = reader.Value<ComputeBufferID>();
        const auto size = reader.AlignedValue<uint64_t>();
        // The pointer read here is the client's destination, which must stay valid until the reply
        // says it has been filled.
        device.GetComputeBufferData(buffer, reader.Pointer<void>(), size_t(size));
        reader.Publish();
        m_Reply.Signal();
        break;
    }
    case kGfxCmdSetActiveDisplay:
        device.SetActiveDisplay(reader.Value<int32_t>());
        reader.Publish();
        break;
    case kGfxCmdReleaseThreadOwnership:
        // The command is named from the client's side: the client has released the device, so the
        // worker acquires it. The reply tells the client that the change is complete.
        device.AcquireThreadOwnership();
        SetRealGfxDeviceThreadOwnership();
        reader.Publish();
        m_Reply.Signal();
        break;
    case kGfxCmdAcquireThreadOwnership:
        // The reverse: the worker lets go first and replies afterwards, so the client does not try
        // to take a device that is still owned.
        device.ReleaseThreadOwnership();
        reader.Publish();
        m_Reply.Signal();
        break;
    // An id the table lacks: a writer's fault, reported without reading further.
    default: return false;
    }
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
    // Means that the id had a case, not that its work succeeded: a refused draw or a dropped name
    // also ends here.
    return true;
}
