#include "Runtime/Meshes/DynamicVBO/GenericDynamicVBO.h"

#include <algorithm>
#include <bit>
#include <limits>

#include "Runtime/Core/Threads/ThreadIdentity.h"
#include "Runtime/GfxDevice/GfxDevice.h"

namespace
{
constexpr int32_t kThreadedFrame = std::numeric_limits<int32_t>::min();
constexpr int32_t kFrameMask = 0x7FFFFFFF;
// The largest device buffer a chunk may need; beyond it the power-of-two growth would overflow.
constexpr uint64_t kMaxBufferBytes = 1ull << 31;

uint64_t RoundUp(uint64_t value, uint32_t multiple)
{
    return multiple > 1 ? (value + multiple - 1) / multiple * multiple : value;
}

std::unique_ptr<DynamicVBO> CreateGenericDynamicVBO(GfxDevice& device, uint32_t bufferMode,
                                                    uint32_t minVertexBufferSize, uint32_t minIndexBufferSize)
{
    return std::make_unique<GenericDynamicVBO>(device, bufferMode, minVertexBufferSize, minIndexBufferSize);
}
} // namespace

GenericDynamicVBO::GenericDynamicVBO(GfxDevice& device, uint32_t bufferMode, uint32_t minVertexBufferSize,
                                     uint32_t minIndexBufferSize)
    : m_Device(device), m_BufferMode(bufferMode), m_Threaded(!CurrentThreadIsMainThread())
{
    m_VertexSide.minimumSize = minVertexBufferSize;
    m_IndexSide.minimumSize = minIndexBufferSize;
    for (BufferSide* side : {&m_VertexSide, &m_IndexSide})
        side->buffers.reserve(8);
    for (std::vector<ChunkRecord>& records : m_Records)
        records.reserve(64);
}

GenericDynamicVBO::~GenericDynamicVBO()
{
    for (BufferSide* side : {&m_VertexSide, &m_IndexSide})
        for (GfxBuffer* buffer : side->buffers)
            m_Device.DeleteBuffer(buffer);
}

DynamicVBOChunkHandle GenericDynamicVBO::NewHandle()
{
    if (m_Threaded)
        return {m_ThreadedChunkCounter++, kThreadedFrame};
    return {m_FrameChunkCounter.fetch_add(1, std::memory_order_relaxed), m_Frame};
}

std::vector<GenericDynamicVBO::ChunkRecord>& GenericDynamicVBO::RecordsOf(const DynamicVBOChunkHandle& chunk)
{
    return m_Records[chunk.frame < 0 ? 2 : chunk.frame & 1];
}

GenericDynamicVBO::ChunkRecord& GenericDynamicVBO::CreateRecord(const DynamicVBOChunkHandle& chunk)
{
    std::vector<ChunkRecord>& records = RecordsOf(chunk);
    if (records.size() <= size_t(chunk.id))
        records.resize(size_t(chunk.id) + 1);
    ChunkRecord& record = records[size_t(chunk.id)];
    record = {};
    return record;
}

GenericDynamicVBO::ChunkRecord* GenericDynamicVBO::FindRecord(const DynamicVBOChunkHandle& chunk)
{
    if (!IsHandleValid(chunk))
        return nullptr;
    std::vector<ChunkRecord>& records = RecordsOf(chunk);
    return size_t(chunk.id) < records.size() ? &records[size_t(chunk.id)] : nullptr;
}

bool GenericDynamicVBO::IsHandleValid(const DynamicVBOChunkHandle& chunk) const
{
    if (chunk.IsNull())
        return false;
    return m_Threaded || chunk.frame < 0 || chunk.frame == m_Frame;
}

bool GenericDynamicVBO::GetChunk(uint32_t stride, uint32_t vertexCount, uint32_t indexCount,
                                 GfxPrimitiveType topology, DynamicVBOChunk& chunk)
{
    // A handle whose record was never made (another buffer's) is not kept either.
    if (!FindRecord(chunk.handle))
        chunk.handle = NewHandle();
    chunk.vertices = nullptr;
    chunk.indices = nullptr;
    ChunkRecord& record = CreateRecord(chunk.handle);
    record.hasIndices = indexCount > 0;
    record.stride = stride;
    record.vertexCount = vertexCount;
    record.indexCount = indexCount;
    record.topology = topology;

    const uint64_t vertexBytes = uint64_t(stride) * vertexCount;
    uint64_t indexBytes = 2ull * indexCount;
    bool acquired = vertexBytes <= kMaxBufferBytes && indexBytes <= kMaxBufferBytes;
    if (acquired && topology == kPrimitiveQuads)
    {
        // No device here draws quads: their indices wait in the scratch array for the release.
        m_QuadIndices.resize(indexCount);
        chunk.indices = indexCount ? m_QuadIndices.data() : nullptr;
        indexBytes = 0;
    }
    if (acquired && vertexBytes)
    {
        chunk.vertices = static_cast<uint8_t*>(
            AcquireSpace(m_VertexSide, stride, uint32_t(vertexBytes), record.vertexBuffer));
        acquired = chunk.vertices != nullptr;
    }
    if (acquired && indexBytes)
    {
        chunk.indices = static_cast<uint16_t*>(
            AcquireSpace(m_IndexSide, sizeof(uint16_t), uint32_t(indexBytes), record.indexBuffer));
        acquired = chunk.indices != nullptr;
    }
    if (!acquired)
    {
        record.vertexCount = 0;
        record.indexCount = 0;
        CloseChunk(record);
        chunk.vertices = nullptr;
        chunk.indices = nullptr;
    }
    return acquired;
}

void* GenericDynamicVBO::AcquireSpace(BufferSide& side, uint32_t alignment, uint32_t bytes, GfxBuffer*& buffer)
{
    const int64_t bufferCount = int64_t(side.buffers.size());
    if (m_BufferMode == kDynamicVBOAppend && side.current >= 0)
    {
        // Offsets on a multiple of the stride make a whole base vertex of the chunk's start.
        const uint64_t offset = RoundUp(side.writeOffset, alignment);
        side.writeOffset = uint32_t(std::min<uint64_t>(offset, kMaxBufferBytes));
        if (side.current < bufferCount &&
            uint64_t(side.writeOffset) + bytes >= side.buffers[size_t(side.current)]->size)
        {
            ++side.current;
            side.writeOffset = 0;
        }
    }
    else
    {
        ++side.current;
        side.writeOffset = 0;
    }
    if (side.current >= bufferCount)
    {
        side.current = bufferCount;
        GfxBuffer* created = &side == &m_IndexSide ? static_cast<GfxBuffer*>(m_Device.CreateIndexBuffer())
                                                   : static_cast<GfxBuffer*>(m_Device.CreateVertexBuffer());
        if (!created)
            return nullptr;
        side.buffers.push_back(created);
    }
    GfxBuffer* target = side.buffers[size_t(side.current)];
    const uint32_t needed = std::max(bytes, side.minimumSize);
    uint32_t newSize = target->size;
    if (m_BufferMode == kDynamicVBOOneBufferPerChunk)
        newSize = needed;
    else if (target->size < needed)
        newSize = uint32_t(std::min<uint64_t>(std::bit_ceil(uint64_t(needed)), kMaxBufferBytes));
    if (newSize != target->size)
        m_Device.UpdateBuffer(target,
                              m_BufferMode == kDynamicVBOAppend ? kGfxBufferStream : kGfxBufferDynamic, 1,
                              newSize, nullptr);
    if (target->size < needed)
        return nullptr;
    void* memory = m_Device.BeginBufferWrite(target, side.writeOffset, bytes);
    if (memory)
        buffer = target;
    return memory;
}

void GenericDynamicVBO::ReleaseChunk(const DynamicVBOChunkHandle& chunk, uint32_t verticesWritten,
                                     uint32_t indicesWritten)
{
    ChunkRecord* record = FindRecord(chunk);
    if (!record)
        return;
    // Never more than the chunk was given room for.
    record->vertexCount = record->vertexBuffer ? std::min(verticesWritten, record->vertexCount) : 0;
    record->indexCount = std::min(indicesWritten, record->indexCount);
    if (record->topology == kPrimitiveQuads)
    {
        ConvertQuadsToTriangles(*record);
        m_QuadIndices.clear();
    }
    CloseChunk(*record);
}

void GenericDynamicVBO::ConvertQuadsToTriangles(ChunkRecord& record)
{
    const bool fromScratch = record.hasIndices;
    const uint32_t count = fromScratch ? record.indexCount : record.vertexCount;
    const uint32_t quads = count / 4;
    record.topology = kPrimitiveTriangles;
    record.hasIndices = true;
    record.indexCount = 0;
    if (quads == 0)
        return;
    auto* triangles = static_cast<uint16_t*>(
        AcquireSpace(m_IndexSide, sizeof(uint16_t), quads * 6 * sizeof(uint16_t), record.indexBuffer));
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

void GenericDynamicVBO::CloseChunk(ChunkRecord& record)
{
    const uint32_t vertexBytes = record.stride * record.vertexCount;
    const uint32_t indexBytes = 2 * record.indexCount;
    record.vertexByteOffset = m_VertexSide.writeOffset;
    m_VertexSide.writeOffset += vertexBytes;
    record.indexByteOffset = m_IndexSide.writeOffset;
    m_IndexSide.writeOffset += indexBytes;
    if (record.vertexBuffer)
        m_Device.EndBufferWrite(record.vertexBuffer, vertexBytes);
    if (record.indexBuffer)
        m_Device.EndBufferWrite(record.indexBuffer, indexBytes);
}

void GenericDynamicVBO::DrawChunk(const DynamicVBOChunkHandle& chunk, const ChannelAssignments& channels,
                                  uint32_t, const VertexDeclaration* declaration)
{
    const ChunkRecord* record = FindRecord(chunk);
    if (!record || record->vertexCount == 0 || !record->vertexBuffer || record->stride == 0 ||
        (record->hasIndices && (record->indexCount == 0 || !record->indexBuffer)))
        return;
    const uint32_t firstVertex = (record->vertexByteOffset + record->stride - 1) / record->stride;
    DrawBuffersRange range;
    range.topology = record->topology;
    range.vertexCount = record->vertexCount;
    if (record->hasIndices)
    {
        range.firstIndexByte = record->indexByteOffset;
        range.indexCount = record->indexCount;
        range.baseVertex = int32_t(firstVertex);
    }
    else
        range.firstVertex = firstVertex;
    const VertexStream stream{record->vertexBuffer, record->stride};
    m_Device.DrawBuffers(record->hasIndices ? record->indexBuffer : nullptr, &stream, 1, &range, 1, declaration,
                         channels);
}

void GenericDynamicVBO::EndFrame()
{
    m_Records[m_Frame & 1].clear();
    m_Records[2].clear();
    // The buffers are kept; the next frame writes them from the start again.
    for (BufferSide* side : {&m_VertexSide, &m_IndexSide})
    {
        side->writeOffset = 0;
        side->current = -1;
    }
    m_Frame = (m_Frame + 1) & kFrameMask;
    m_FrameChunkCounter.store(0, std::memory_order_relaxed);
    m_ThreadedChunkCounter = 0;
}

void InstallGenericDynamicVBOFactory()
{
    SetDynamicVBOFactory(&CreateGenericDynamicVBO);
}
