#include "Testing/RecordingGfxDevice/RecordingDynamicVBO.h"

bool RecordingDynamicVBO::GetChunk(uint32_t stride, uint32_t vertexCount, uint32_t indexCount,
                                   GfxPrimitiveType topology, DynamicVBOChunk& chunk)
{
    if (refuseChunks)
        return false;
    // Each chunk's bytes are a vector of their own, so they stay put as more chunks are added.
    RecordedDynamicVBOChunk& recorded = m_Chunks.emplace_back();
    recorded.stride = stride;
    recorded.vertexCapacity = vertexCount;
    recorded.indexCapacity = indexCount;
    recorded.topology = topology;
    recorded.vertices.resize(size_t(stride) * vertexCount);
    recorded.indices.resize(indexCount);
    chunk.handle = {int32_t(m_Chunks.size()), int32_t(m_Frame)};
    chunk.vertices = recorded.vertices.data();
    chunk.indices = indexCount ? recorded.indices.data() : nullptr;
    return true;
}

RecordedDynamicVBOChunk* RecordingDynamicVBO::Find(const DynamicVBOChunkHandle& chunk)
{
    return IsHandleValid(chunk) ? &m_Chunks[chunk.id - 1] : nullptr;
}

void RecordingDynamicVBO::ReleaseChunk(const DynamicVBOChunkHandle& chunk, uint32_t verticesWritten,
                                       uint32_t indicesWritten)
{
    if (RecordedDynamicVBOChunk* recorded = Find(chunk))
    {
        recorded->released = true;
        recorded->verticesWritten = verticesWritten;
        recorded->indicesWritten = indicesWritten;
    }
}

void RecordingDynamicVBO::DrawChunk(const DynamicVBOChunkHandle& chunk, const ChannelAssignments&,
                                    uint32_t channelMask, const VertexDeclaration* declaration)
{
    if (RecordedDynamicVBOChunk* recorded = Find(chunk))
    {
        ++recorded->drawCount;
        recorded->drawChannelMask = channelMask;
        recorded->drawDeclaration = declaration;
    }
}

void RecordingDynamicVBO::EndFrame()
{
    m_Chunks.clear();
    ++m_Frame;
}

bool RecordingDynamicVBO::IsHandleValid(const DynamicVBOChunkHandle& chunk) const
{
    return chunk.frame == int32_t(m_Frame) && chunk.id > 0 && size_t(chunk.id) <= m_Chunks.size();
}
