#include "Testing/RecordingGfxDevice/RecordingDynamicVBO.h"

#include <algorithm>
#include <cstddef>

namespace
{
uint64_t HandleKey(const DynamicVBOChunkHandle& handle)
{
    return uint64_t(uint32_t(handle.frame)) << 32 | uint32_t(handle.chunkId);
}
} // namespace

bool RecordingDynamicVBO::GetChunk(uint32_t stride, uint32_t vertexCount, uint32_t indexCount,
                                   GfxPrimitiveType topology, DynamicVBOChunkHandle& handle)
{
    if (refuseChunks)
    {
        handle.vertices = nullptr;
        handle.indices = nullptr;
        return false;
    }
    // Each chunk's bytes are a vector of their own, so they stay put as more chunks are added.
    RecordedDynamicVBOChunk& recorded = m_Chunks.emplace_back();
    recorded.stride = stride;
    recorded.vertexCapacity = vertexCount;
    recorded.indexCapacity = indexCount;
    recorded.topology = topology;
    if (!DynamicVBO::GetChunk(stride, vertexCount, indexCount, topology, handle))
    {
        m_Chunks.pop_back();
        return false;
    }
    m_ChunkOfHandle[HandleKey(handle)] = m_Chunks.size() - 1;
    return true;
}

void* RecordingDynamicVBO::AcquireVertexSpace(DynamicVBOChunkRecord&, uint32_t bytes)
{
    auto& vertices = m_Chunks.back().vertices;
    vertices.resize(bytes);
    if (clearNextChunk)
        std::fill(vertices.begin(), vertices.end(), uint8_t(0));
    return vertices.data();
}

void* RecordingDynamicVBO::AcquireIndexSpace(DynamicVBOChunkRecord&, uint32_t bytes)
{
    m_Chunks.back().indices.resize(bytes / sizeof(uint16_t));
    return m_Chunks.back().indices.data();
}

DynamicVBOChunkRecord* RecordingDynamicVBO::GetChunkRecord(const DynamicVBOChunkHandle& handle, bool create)
{
    return m_Records.Find(handle, create);
}

RecordedDynamicVBOChunk* RecordingDynamicVBO::Find(const DynamicVBOChunkHandle& handle)
{
    const auto found = m_ChunkOfHandle.find(HandleKey(handle));
    return found == m_ChunkOfHandle.end() ? nullptr : &m_Chunks[found->second];
}

void RecordingDynamicVBO::ReleaseChunkInternal(const DynamicVBOChunkHandle& handle, DynamicVBOChunkRecord&,
                                               uint32_t vertexCount, uint32_t indexCount)
{
    if (RecordedDynamicVBOChunk* recorded = Find(handle))
    {
        recorded->released = true;
        // Only the tail past the written vertices, so the writers' own bytes are never touched twice.
        const size_t written = std::min(recorded->vertices.size(), size_t(vertexCount) * recorded->stride);
        std::fill(recorded->vertices.begin() + std::ptrdiff_t(written), recorded->vertices.end(), uint8_t(0));
        recorded->verticesWritten = vertexCount;
        recorded->indicesWritten = indexCount;
    }
}

void RecordingDynamicVBO::DrawChunkInternal(const DynamicVBOChunkHandle& handle, const DynamicVBOChunkRecord&,
                                            const ChannelAssignments&, uint32_t availableChannels,
                                            const VertexDeclaration* declaration, DrawBuffersRange* ranges,
                                            uint32_t rangeCount, uint32_t)
{
    if (RecordedDynamicVBOChunk* recorded = Find(handle))
    {
        ++recorded->drawCount;
        recorded->drawChannelMask = availableChannels;
        recorded->drawDeclaration = declaration;
        recorded->drawRanges.assign(ranges, ranges + rangeCount);
    }
}

void RecordingDynamicVBO::EndFrame(int32_t endedFrame)
{
    DynamicVBO::EndFrame(endedFrame);
    m_Records.EndFrame(endedFrame);
    m_Chunks.clear();
    m_ChunkOfHandle.clear();
    ++m_EndedFrames;
}
