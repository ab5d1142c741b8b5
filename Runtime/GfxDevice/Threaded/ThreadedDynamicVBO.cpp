#include "Runtime/GfxDevice/Threaded/ThreadedDynamicVBO.h"

#include "Runtime/GfxDevice/GfxThreadableDevice.h"
#include "Runtime/GfxDevice/Threaded/GfxCommandRecords.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceClient.h"

namespace
{
// What one chunk may hold, as the real buffers take it (16-bit indices).
constexpr uint64_t kMaxChunkBytes = 64ull * 1024 * 1024;
}  // namespace

DynamicVBO* ThreadedDynamicVBO::RealBuffer() const
{
    return m_Client.GetRealDevice().GetDynamicVBO();
}

bool ThreadedDynamicVBO::GetChunk(uint32_t stride, uint32_t vertexCount, uint32_t indexCount,
                                  GfxPrimitiveType topology, DynamicVBOChunk& chunk)
{
    if (!m_Client.IsThreaded())
    {
        DynamicVBO* real = RealBuffer();
        return real && real->GetChunk(stride, vertexCount, indexCount, topology, chunk);
    }
    const uint64_t bytes = uint64_t(stride) * vertexCount + uint64_t(indexCount) * 2;
    if (bytes > kMaxChunkBytes || !m_Open.IsNull())
        return false;
    m_Vertices.resize(size_t(stride) * vertexCount);
    m_Indices.resize(indexCount);
    m_Stride = stride;
    m_Topology = topology;
    m_Open = {m_NextId++, m_Frame};
    chunk.handle = m_Open;
    chunk.vertices = m_Vertices.data();
    chunk.indices = indexCount ? m_Indices.data() : nullptr;
    return true;
}

void ThreadedDynamicVBO::ReleaseChunk(const DynamicVBOChunkHandle& chunk, uint32_t verticesWritten,
                                      uint32_t indicesWritten)
{
    if (!m_Client.IsThreaded())
    {
        if (DynamicVBO* real = RealBuffer())
            real->ReleaseChunk(chunk, verticesWritten, indicesWritten);
        return;
    }
    if (chunk.id != m_Open.id || chunk.frame != m_Open.frame)
        return;
    m_Open = {};
    const uint32_t vertices = std::min<uint32_t>(verticesWritten, uint32_t(m_Vertices.size() / std::max(m_Stride, 1u)));
    const uint32_t indices = std::min<uint32_t>(indicesWritten, uint32_t(m_Indices.size()));
    // An empty chunk has nothing to draw: it never crosses.
    if (vertices == 0)
    {
        m_Released = {};
        return;
    }
    m_Released = chunk;
    GfxCommandWriter& writer = m_Client.GetWriter();
    writer.Command(kGfxCmdDynamicVBOChunk);
    writer.AlignedValue(GfxDynamicChunkRecord{m_Stride, vertices, indices, m_Topology, chunk});
    writer.Streamed(m_Vertices.data(), vertices * m_Stride);
    if (indices)
        writer.Streamed(m_Indices.data(), indices * 2);
    writer.Publish();
}

void ThreadedDynamicVBO::DrawChunk(const DynamicVBOChunkHandle& chunk, const ChannelAssignments& channels,
                                   uint32_t channelMask, const VertexDeclaration* declaration)
{
    if (!m_Client.IsThreaded())
    {
        if (DynamicVBO* real = RealBuffer())
            real->DrawChunk(chunk, channels, channelMask, RealDeclaration(declaration));
        return;
    }
    if (chunk.IsNull() || chunk.id != m_Released.id || chunk.frame != m_Released.frame)
        return;
    GfxCommandWriter& writer = m_Client.GetWriter();
    writer.Command(kGfxCmdDynamicVBODraw);
    writer.AlignedValue(GfxDynamicDrawRecord{channels, channelMask, declaration, chunk});
    writer.Publish();
}

void ThreadedDynamicVBO::EndFrame()
{
    // The real buffer ends its frame with the client's EndDynamicVBOFrame command.
    if (!m_Client.IsThreaded())
        return;
    // Handles name their frame, so ids only need to differ within one; both stay non-negative.
    m_Frame = (m_Frame + 1) & 0x7FFFFFFF;
    m_NextId = 1;
    m_Open = {};
    m_Released = {};
}

bool ThreadedDynamicVBO::IsHandleValid(const DynamicVBOChunkHandle& chunk) const
{
    if (!m_Client.IsThreaded())
    {
        const DynamicVBO* real = RealBuffer();
        return real && real->IsHandleValid(chunk);
    }
    return !chunk.IsNull() && chunk.frame == m_Frame;
}
