/*
 * Hands out chunks of per-frame geometry and keeps the bookkeeping that a device implementation
 * builds on. GetChunk validates or replaces the handle, fills a record and acquires space;
 * ReleaseChunk fixes the final counts and turns quads into triangles where needed; DrawChunk
 * converts ranges and passes them to the implementation. The record found through the handle
 * carries state between these calls. Handles from the main thread depend on a global frame number
 * and chunk counter, while a buffer made on another thread counts its own.
 */
#include "Runtime/GfxDevice/DynamicVBO.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <limits>

#include "Runtime/Core/Threads/ThreadIdentity.h"

namespace
{
// Negative, so it can never equal a frame number, which the mask below keeps in 0..0x7FFFFFFF.
constexpr int32_t kThreadedFrame = std::numeric_limits<int32_t>::min();
constexpr uint32_t kFrameMask = 0x7FFFFFFF;
// Conversions of up to this many ranges stay on the stack.
constexpr uint32_t kStackDrawRanges = 70;
// Larger chunks could not be addressed by the device buffers' 32-bit offsets.
constexpr uint64_t kMaxChunkBytes = 1ull << 31;

std::atomic<uint32_t> g_Frame{0};
// Handles may be taken from the geometry jobs of one frame at once.
std::atomic<int32_t> g_FrameChunkCounter{0};
} // namespace

int32_t GetDynamicVBOFrame()
{
    return int32_t(g_Frame.load(std::memory_order_relaxed) & kFrameMask);
}

int32_t AdvanceDynamicVBOFrame()
{
    g_FrameChunkCounter.store(0, std::memory_order_relaxed);
    // fetch_add gives the value before the addition: with frame 5 current, 5 is returned and 6
    // becomes current.
    return int32_t(g_Frame.fetch_add(1, std::memory_order_relaxed) & kFrameMask);
}

DynamicVBOChunkRecords::DynamicVBOChunkRecords()
{
    for (std::vector<DynamicVBOChunkRecord>& records : m_Records)
        records.reserve(64);
}

// Growing the array can move the records, so a returned pointer must not be kept across a later
// call that creates one.
DynamicVBOChunkRecord* DynamicVBOChunkRecords::Find(const DynamicVBOChunkHandle& handle, bool create)
{
    if (handle.IsNull())
        return nullptr;
    // The sign is tested first: the off-main-thread stamp has a low bit of 0 and would otherwise
    // land among the even frames.
    std::vector<DynamicVBOChunkRecord>& records = m_Records[handle.frame < 0 ? 2 : handle.frame & 1];
    const size_t index = size_t(handle.chunkId);
    if (index >= records.size())
    {
        if (!create)
            return nullptr;
        // Ids may arrive out of order; the gap is filled with default records, which draw nothing
        // because their vertex count is 0.
        records.resize(index + 1);
    }
    return &records[index];
}

void DynamicVBOChunkRecords::EndFrame(int32_t endedFrame)
{
    m_Records[endedFrame & 1].clear();
    m_Records[2].clear();
}

DynamicVBO::DynamicVBO(bool deviceDrawsQuads)
    : m_DeviceDrawsQuads(deviceDrawsQuads), m_Threaded(!CurrentThreadIsMainThread())
{
}

DynamicVBOChunkHandle DynamicVBO::NewChunkHandle() const
{
    DynamicVBOChunkHandle handle;
    if (m_Threaded)
    {
        handle.chunkId = m_ThreadedChunkCounter.fetch_add(1, std::memory_order_relaxed);
        handle.frame = kThreadedFrame;
    }
    else
    {
        handle.chunkId = g_FrameChunkCounter.fetch_add(1, std::memory_order_relaxed);
        handle.frame = GetDynamicVBOFrame();
    }
    return handle;
}

bool DynamicVBO::IsHandleValid(const DynamicVBOChunkHandle& handle) const
{
    if (handle.IsNull())
        return false;
    // A main-thread handle taken in frame 5 stops being valid once frame 6 is current.
    return m_Threaded || handle.frame < 0 || handle.frame == GetDynamicVBOFrame();
}

DynamicVBOChunkRecord* DynamicVBO::GetChunkRecord(const DynamicVBOChunkHandle&, bool)
{
    // The base keeps no records, so GetChunk fails unless a derived class overrides this.
    return nullptr;
}

bool DynamicVBO::GetChunk(uint32_t stride, uint32_t vertexCount, uint32_t indexCount, GfxPrimitiveType topology,
                          DynamicVBOChunkHandle& handle)
{
    if (!IsHandleValid(handle))
        handle = NewChunkHandle();
    handle.vertices = nullptr;
    handle.indices = nullptr;
    DynamicVBOChunkRecord* record = GetChunkRecord(handle, true);
    if (!record)
        return false;
    *record = {};
    record->hasIndices = indexCount > 0;
    record->stride = stride;
    record->vertexCount = vertexCount;
    record->indexCount = indexCount;
    record->topology = topology;

    // Widened before multiplying: a stride and count of 65536 each would wrap to 0 in 32 bits and
    // pass the size check.
    const uint64_t vertexBytes = uint64_t(stride) * vertexCount;
    uint64_t indexBytes = 2ull * indexCount;
    bool acquired = vertexBytes <= kMaxChunkBytes && indexBytes <= kMaxChunkBytes;
    if (acquired && topology == kPrimitiveQuads && !m_DeviceDrawsQuads)
    {
        // Quad indices go to ordinary memory first, and index space is acquired at release. The
        // buffer has one such array, so a quads chunk must be released before the next indexed one
        // is taken.
        m_QuadIndices.resize(indexCount);
        handle.indices = indexCount ? m_QuadIndices.data() : nullptr;
        indexBytes = 0;
    }
    if (acquired && vertexBytes)
    {
        handle.vertices = static_cast<uint8_t*>(AcquireVertexSpace(*record, uint32_t(vertexBytes)));
        acquired = handle.vertices != nullptr;
    }
    if (acquired && indexBytes)
    {
        handle.indices = static_cast<uint16_t*>(AcquireIndexSpace(*record, uint32_t(indexBytes)));
        acquired = handle.indices != nullptr;
    }
    if (!acquired)
    {
        // Zero counts make a later DrawChunk with this handle return early. The release still
        // runs, because the vertex space may have been acquired before the index space failed.
        record->vertexCount = 0;
        record->indexCount = 0;
        ReleaseChunkInternal(handle, *record, 0, 0);
        handle.vertices = nullptr;
        handle.indices = nullptr;
    }
    return acquired;
}

void DynamicVBO::ReleaseChunk(const DynamicVBOChunkHandle& handle, uint32_t verticesWritten, uint32_t indicesWritten)
{
    DynamicVBOChunkRecord* record = IsHandleValid(handle) ? GetChunkRecord(handle, false) : nullptr;
    if (!record)
        return;
    // Never more than the chunk was given room for.
    record->vertexCount = std::min(verticesWritten, record->vertexCount);
    record->indexCount = std::min(indicesWritten, record->indexCount);
    // Conversion has to precede the internal release, since it acquires index space and sets the
    // final index count.
    if (record->topology == kPrimitiveQuads && !m_DeviceDrawsQuads)
    {
        ConvertQuadsToTriangles(*record);
        m_QuadIndices.clear();
    }
    ReleaseChunkInternal(handle, *record, record->vertexCount, record->indexCount);
}

void DynamicVBO::ConvertQuadsToTriangles(DynamicVBOChunkRecord& record)
{
    // Read before hasIndices is set below; it tells whether the corners come from the staged
    // indices or simply count up.
    const bool fromScratch = record.hasIndices;
    const uint32_t count = fromScratch ? record.indexCount : record.vertexCount;
    // Leftovers are dropped: 10 vertices without indices give 2 quads and 12 indices, the second
    // quad as 4 5 6, 4 6 7.
    const uint32_t quads = count / 4;
    record.topology = kPrimitiveTriangles;
    record.hasIndices = true;
    record.indexCount = 0;
    if (quads == 0)
        return;
    auto* triangles = static_cast<uint16_t*>(AcquireIndexSpace(record, quads * 6 * uint32_t(sizeof(uint16_t))));
    // The record now has indices but a count of 0, which DrawChunk treats as nothing to draw.
    if (!triangles)
        return;
    for (uint32_t quad = 0; quad < quads; ++quad)
    {
        uint16_t corner[4];
        for (uint32_t i = 0; i < 4; ++i)
            corner[i] = fromScratch ? m_QuadIndices[quad * 4 + i] : uint16_t(quad * 4 + i);
        const uint16_t triangle[6] = {corner[0], corner[1], corner[2], corner[0], corner[2], corner[3]};
        std::copy_n(triangle, 6, triangles + quad * 6);
    }
    record.indexCount = quads * 6;
}

void DynamicVBO::DrawChunk(const DynamicVBOChunkHandle& handle, const ChannelAssignments& channels,
                           uint32_t availableChannels, const VertexDeclaration* declaration,
                           const DynamicVBODrawRange* ranges, uint32_t rangeCount)
{
    const DynamicVBOChunkRecord* record = IsHandleValid(handle) ? GetChunkRecord(handle, false) : nullptr;
    if (!record || record->vertexCount == 0 || (record->hasIndices && record->indexCount == 0))
        return;
    const DynamicVBODrawRange whole{record->stride, 0, record->vertexCount, 0, record->indexCount};
    if (!ranges)
    {
        ranges = &whole;
        rangeCount = 1;
    }
    if (rangeCount == 0)
        return;
    std::array<DrawBuffersRange, kStackDrawRanges> onStack;
    std::vector<DrawBuffersRange> onHeap;
    DrawBuffersRange* converted = onStack.data();
    // Must be sized before the loop, which writes through the pointer without a bounds check.
    if (rangeCount > kStackDrawRanges)
    {
        onHeap.resize(rangeCount);
        converted = onHeap.data();
    }
    for (uint32_t i = 0; i < rangeCount; ++i)
    {
        DrawBuffersRange& out = converted[i];
        out = {};
        out.topology = record->topology;
        if (record->hasIndices)
        {
            out.firstIndexByte = ranges[i].firstIndexByte;
            out.indexCount = ranges[i].indexCount;
            // Still a byte offset at this point, despite the field's name; DrawChunkInternal
            // receives it unconverted.
            out.baseVertex = int32_t(ranges[i].firstVertexByte);
        }
        else
            out.firstVertex = ranges[i].firstVertexByte;
        out.vertexCount = ranges[i].vertexCount;
    }
    // One stride is passed for the whole call, so the ranges given together must share the stride
    // of the first.
    DrawChunkInternal(handle, *record, channels, availableChannels, declaration, converted, rangeCount,
                      ranges[0].stride);
}

void DynamicVBO::EndFrame(int32_t)
{
    // Restarts the ids of a buffer made off the main thread, so its old handles would name the new
    // chunks' records; the shared counter is reset in AdvanceDynamicVBOFrame.
    m_ThreadedChunkCounter.store(0, std::memory_order_relaxed);
}
