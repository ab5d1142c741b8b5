/*
 * Buffers one chunk at a time on the client and sends it through the command ring, or hands the
 * call to the real device's buffer when there is no render thread. Threaded, a chunk must be
 * obtained, filled, released and then drawn: the release copies its bytes into the ring, and a
 * draw sends only the chunk's identity and its ranges. The open and the released handle enforce
 * that order, and calls that name another chunk are dropped. The end of a frame forgets both.
 */
#include "Runtime/GfxDevice/Threaded/ThreadedDynamicVBO.h"

#include <algorithm>

#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/GfxDevice/GfxThreadableDevice.h"
#include "Runtime/GfxDevice/Threaded/GfxCommandRecords.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceClient.h"

namespace
{
// What one chunk may hold, as the real buffers take it (16-bit indices).
constexpr uint64_t kMaxChunkBytes = 64ull * 1024 * 1024;

// Id and frame must both agree, so an id that comes back in another frame does not match. A null
// handle matches nothing, not even another null one.
bool SameChunk(const DynamicVBOChunkHandle& a, const DynamicVBOChunkHandle& b)
{
    return !a.IsNull() && a.chunkId == b.chunkId && a.frame == b.frame;
}
}  // namespace

DynamicVBO* ThreadedDynamicVBO::RealBuffer() const
{
    return m_Client.GetRealDevice().GetDynamicVBO();
}

// Unthreaded, the records are the real buffer's own, since that buffer also handed out the chunks.
DynamicVBOChunkRecord* ThreadedDynamicVBO::GetChunkRecord(const DynamicVBOChunkHandle& handle, bool create)
{
    if (!m_Client.IsThreaded())
    {
        DynamicVBO* real = RealBuffer();
        return real ? real->GetChunkRecord(handle, create) : nullptr;
    }
    return m_Records.Find(handle, create);
}

bool ThreadedDynamicVBO::GetChunk(uint32_t stride, uint32_t vertexCount, uint32_t indexCount,
                                  GfxPrimitiveType topology, DynamicVBOChunkHandle& handle)
{
    if (!m_Client.IsThreaded())
    {
        DynamicVBO* real = RealBuffer();
        return real && real->GetChunk(stride, vertexCount, indexCount, topology, handle);
    }
    // One chunk is written at a time: its bytes cross whole at the release.
    const uint64_t bytes = uint64_t(stride) * vertexCount + uint64_t(indexCount) * 2;
    // The size was computed in 64 bits because a 32-bit product could wrap: a stride of 65536 with
    // 65536 vertices would come out as 0. Exactly 64 MiB still passes, and a single index more is
    // refused. A chunk still open is refused too, as its bytes occupy the only staging vectors.
    if (bytes > kMaxChunkBytes || !m_Open.IsNull())
    {
        handle.vertices = nullptr;
        handle.indices = nullptr;
        return false;
    }
    // Emptied but with their capacity kept, so later chunks seldom allocate. The resize that
    // follows then fills with zeros, and places the caller leaves unwritten do not carry bytes of
    // an earlier chunk.
    m_Vertices.clear();
    m_Indices.clear();
    if (!DynamicVBO::GetChunk(stride, vertexCount, indexCount, topology, handle))
        return false;
    // Set only on success; a failed request leaves nothing open and does not block the next one.
    m_Open = handle;
    return true;
}

// The pointer stays good until the vector is resized or cleared, which GetChunk prevents while
// this chunk is open.
void* ThreadedDynamicVBO::AcquireVertexSpace(DynamicVBOChunkRecord&, uint32_t bytes)
{
    m_Vertices.resize(bytes);
    return m_Vertices.data();
}

void* ThreadedDynamicVBO::AcquireIndexSpace(DynamicVBOChunkRecord&, uint32_t bytes)
{
    m_Indices.resize(bytes / sizeof(uint16_t));
    return m_Indices.data();
}

void ThreadedDynamicVBO::ReleaseChunk(const DynamicVBOChunkHandle& handle, uint32_t verticesWritten,
                                      uint32_t indicesWritten)
{
    if (!m_Client.IsThreaded())
    {
        if (DynamicVBO* real = RealBuffer())
            real->ReleaseChunk(handle, verticesWritten, indicesWritten);
        return;
    }
    DynamicVBO::ReleaseChunk(handle, verticesWritten, indicesWritten);
}

void ThreadedDynamicVBO::ReleaseChunkInternal(const DynamicVBOChunkHandle& handle, DynamicVBOChunkRecord& record,
                                              uint32_t vertexCount, uint32_t indexCount)
{
    // Releasing the same chunk twice does nothing the second time, because the first release
    // clears m_Open.
    if (!SameChunk(handle, m_Open))
        return;
    m_Open = {};
    // An empty chunk has nothing to draw: it never crosses.
    if (vertexCount == 0)
    {
        // Without this the chunk released before would stay drawable after an empty one.
        m_Released = {};
        return;
    }
    m_Released = handle;
    GfxCommandWriter& writer = m_Client.GetWriter();
    writer.Command(kGfxCmdDynamicVBOChunk);
    // The record goes ahead of the bytes because it gives their sizes: 40 vertices of stride 24
    // are followed by 960 bytes, then by two bytes for each index. With no indices the second
    // block is left out altogether.
    writer.AlignedValue(GfxDynamicChunkRecord{record.stride, vertexCount, indexCount, record.topology,
                                              handle.chunkId, handle.frame});
    writer.Streamed(m_Vertices.data(), vertexCount * record.stride);
    if (indexCount)
        writer.Streamed(m_Indices.data(), indexCount * 2);
    // Comes last, after the whole command with its payload has been written.
    writer.Publish();
}

void ThreadedDynamicVBO::DrawChunk(const DynamicVBOChunkHandle& handle, const ChannelAssignments& channels,
                                   uint32_t availableChannels, const VertexDeclaration* declaration,
                                   const DynamicVBODrawRange* ranges, uint32_t rangeCount)
{
    if (!m_Client.IsThreaded())
    {
        // The real buffer needs the real declaration; on the threaded path the client's own
        // crosses instead.
        if (DynamicVBO* real = RealBuffer())
            real->DrawChunk(handle, channels, availableChannels, RealDeclaration(declaration), ranges, rangeCount);
        return;
    }
    DynamicVBO::DrawChunk(handle, channels, availableChannels, declaration, ranges, rangeCount);
}

void ThreadedDynamicVBO::DrawChunkInternal(const DynamicVBOChunkHandle& handle, const DynamicVBOChunkRecord& record,
                                           const ChannelAssignments& channels, uint32_t availableChannels,
                                           const VertexDeclaration* declaration, DrawBuffersRange* ranges,
                                           uint32_t rangeCount, uint32_t stride)
{
    // The worker keeps only the last chunk that crossed.
    if (!SameChunk(handle, m_Released))
        return;
    // Refused whole rather than cut short, so a draw never appears with part of its ranges.
    if (rangeCount > kMaxDynamicDrawRanges)
    {
        KV_LOG_ERROR("A dynamic vertex buffer draw has more ranges than can cross to the render thread");
        return;
    }
    // The worker's buffer converts the ranges again, so they cross in the caller's form.
    m_DrawRanges.resize(rangeCount);
    for (uint32_t i = 0; i < rangeCount; ++i)
    {
        const DrawBuffersRange& range = ranges[i];
        // Indexed ranges carry their start in baseVertex, the others in firstVertex. An indexed
        // range with baseVertex 30 and firstVertex 0 must cross as 30.
        const uint32_t firstVertexByte = record.hasIndices ? uint32_t(range.baseVertex) : range.firstVertex;
        m_DrawRanges[i] = {stride, firstVertexByte, range.vertexCount, range.firstIndexByte, range.indexCount};
    }
    GfxCommandWriter& writer = m_Client.GetWriter();
    writer.Command(kGfxCmdDynamicVBODraw);
    writer.AlignedValue(
        GfxDynamicDrawRecord{channels, availableChannels, declaration, handle.chunkId, handle.frame, rangeCount});
    // The byte count follows from the rangeCount in the record before it, so the two must agree.
    writer.Streamed(m_DrawRanges.data(), uint32_t(rangeCount * sizeof(DynamicVBODrawRange)));
    writer.Publish();
}

void ThreadedDynamicVBO::EndFrame(int32_t endedFrame)
{
    // The real buffer ends its frame with the client's EndDynamicVBOFrame command.
    if (!m_Client.IsThreaded())
        return;
    DynamicVBO::EndFrame(endedFrame);
    m_Records.EndFrame(endedFrame);
    // A chunk left open is abandoned here, which lets GetChunk succeed in the next frame; its late
    // release is then ignored.
    m_Open = {};
    m_Released = {};
}
