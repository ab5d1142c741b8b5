/*
 * Maps pieces of device buffers for chunks to write into, then draws from them. AcquireSpace picks
 * a buffer and maps it at the side's writeOffset without moving past the mapped bytes;
 * ReleaseChunkInternal stores that offset in the chunk's record and moves it on by the bytes used.
 * A chunk therefore has to be released before the next is acquired, or in append mode both could
 * map the same place. DrawChunkInternal reads the stored offsets, and EndFrame sends both sides
 * back to their first buffer.
 */
#include "Runtime/Meshes/DynamicVBO/GenericDynamicVBO.h"

#include <algorithm>
#include <bit>

#include "Runtime/GfxDevice/GfxDevice.h"

namespace
{
// The largest device buffer a chunk may need; beyond it the power-of-two growth would overflow.
constexpr uint64_t kMaxBufferBytes = 1ull << 31;

// Divides rather than masks, because a stride need not be a power of two: 40 rounded to 12 is 48.
// A multiple of 0 or 1 leaves the value alone.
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
    // No device here draws quads.
    : DynamicVBO(false), m_Device(device), m_BufferMode(bufferMode)
{
    m_VertexSide.minimumSize = minVertexBufferSize;
    m_IndexSide.minimumSize = minIndexBufferSize;
    for (BufferSide* side : {&m_VertexSide, &m_IndexSide})
        side->buffers.reserve(8);
}

// The lists own their buffers through raw pointers, so the device has to outlive this object.
GenericDynamicVBO::~GenericDynamicVBO()
{
    for (BufferSide* side : {&m_VertexSide, &m_IndexSide})
        for (GfxBuffer* buffer : side->buffers)
            m_Device.DeleteBuffer(buffer);
}

DynamicVBOChunkRecord* GenericDynamicVBO::GetChunkRecord(const DynamicVBOChunkHandle& handle, bool create)
{
    return m_Records.Find(handle, create);
}

void* GenericDynamicVBO::AcquireVertexSpace(DynamicVBOChunkRecord& record, uint32_t bytes)
{
    // Offsets on a multiple of the stride make a whole base vertex of the chunk's start.
    return AcquireSpace(m_VertexSide, record.stride, bytes, record.vertexBuffer);
}

void* GenericDynamicVBO::AcquireIndexSpace(DynamicVBOChunkRecord& record, uint32_t bytes)
{
    // Index offsets only need the indices' own alignment: a stride multiple could be odd.
    return AcquireSpace(m_IndexSide, sizeof(uint16_t), bytes, record.indexBuffer);
}

void* GenericDynamicVBO::AcquireSpace(BufferSide& side, uint32_t alignment, uint32_t bytes, GfxBuffer*& buffer)
{
    const int64_t bufferCount = int64_t(side.buffers.size());
    if (m_BufferMode == kDynamicVBOAppend && side.current >= 0)
    {
        // Offsets on a multiple of the stride make a whole base vertex of the chunk's start.
        const uint64_t offset = RoundUp(side.writeOffset, alignment);
        // The rounded offset is kept, as ReleaseChunkInternal takes it for the chunk's start.
        side.writeOffset = uint32_t(std::min<uint64_t>(offset, kMaxBufferBytes));
        // A chunk that would end exactly at the buffer's end moves on too: 256 bytes at 768 of
        // 1024. After a failed creation current stands past the last buffer, so it is tested
        // before it is used as an index.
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
        // After a failed creation current may lie further out than one past the end; set back, it
        // is the index of the buffer added below.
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
    // One buffer per chunk also shrinks a reused buffer to fit; otherwise a buffer that is too
    // small grows, 100000 bytes becoming 131072. A chunk larger than its buffer has already moved
    // to offset 0 of another, so growing for it drops no data of this frame.
    if (m_BufferMode == kDynamicVBOOneBufferPerChunk)
        newSize = needed;
    else if (target->size < needed)
        newSize = uint32_t(std::min<uint64_t>(std::bit_ceil(uint64_t(needed)), kMaxBufferBytes));
    if (newSize != target->size)
        m_Device.UpdateBuffer(target,
                              m_BufferMode == kDynamicVBOAppend ? kGfxBufferStream : kGfxBufferDynamic, 1,
                              newSize, nullptr);
    // Catches a request above the 2 GiB cap and a resize the device did not carry out.
    if (target->size < needed)
        return nullptr;
    void* memory = m_Device.BeginBufferWrite(target, side.writeOffset, bytes);
    if (memory)
        buffer = target;
    return memory;
}

void GenericDynamicVBO::ReleaseChunkInternal(const DynamicVBOChunkHandle&, DynamicVBOChunkRecord& record,
                                             uint32_t vertexCount, uint32_t indexCount)
{
    const uint32_t vertexBytes = record.stride * vertexCount;
    const uint32_t indexBytes = 2 * indexCount;
    // writeOffset is still the start that AcquireSpace mapped at. Moving it by the written counts,
    // not the requested ones, leaves an unused tail to the next chunk in append mode.
    record.vertexByteOffset = m_VertexSide.writeOffset;
    m_VertexSide.writeOffset += vertexBytes;
    record.indexByteOffset = m_IndexSide.writeOffset;
    m_IndexSide.writeOffset += indexBytes;
    if (record.vertexBuffer)
        m_Device.EndBufferWrite(record.vertexBuffer, vertexBytes);
    if (record.indexBuffer)
        m_Device.EndBufferWrite(record.indexBuffer, indexBytes);
}

void GenericDynamicVBO::DrawChunkInternal(const DynamicVBOChunkHandle&, const DynamicVBOChunkRecord& record,
                                          const ChannelAssignments& channels, uint32_t,
                                          const VertexDeclaration* declaration, DrawBuffersRange* ranges,
                                          uint32_t rangeCount, uint32_t stride)
{
    // A chunk whose space was refused has no buffer to draw from.
    if (!record.vertexBuffer || stride == 0 || (record.hasIndices && !record.indexBuffer))
        return;
    // The ranges are changed in place, so the caller's array no longer holds chunk-relative
    // offsets afterwards.
    for (uint32_t i = 0; i < rangeCount; ++i)
    {
        DrawBuffersRange& range = ranges[i];
        if (record.hasIndices)
        {
            range.firstIndexByte += record.indexByteOffset;
            // Turns bytes into vertices: chunk at 64, range at 64 and stride 16 give (128 + 15) /
            // 16 = 8. The sum is made in 64 bits so that it cannot wrap.
            range.baseVertex = int32_t((uint64_t(record.vertexByteOffset) + uint32_t(range.baseVertex) + stride - 1) / stride);
        }
        else
            range.firstVertex = uint32_t((uint64_t(record.vertexByteOffset) + range.firstVertex + stride - 1) / stride);
    }
    // The stream names the buffer without an offset, which is why the chunk's start has to be in
    // the vertex numbers above.
    const VertexStream stream{record.vertexBuffer, stride};
    m_Device.DrawBuffers(record.hasIndices ? record.indexBuffer : nullptr, &stream, 1, ranges, rangeCount,
                         declaration, channels);
}

void GenericDynamicVBO::EndFrame(int32_t endedFrame)
{
    DynamicVBO::EndFrame(endedFrame);
    m_Records.EndFrame(endedFrame);
    // The buffers are kept; the next frame writes them from the first again (in every mode, so one
    // buffer per chunk reuses the same buffers each frame).
    for (BufferSide* side : {&m_VertexSide, &m_IndexSide})
    {
        side->writeOffset = 0;
        // In append mode too, -1 sends the next acquire through the branch that steps to the
        // following buffer, here buffer 0.
        side->current = -1;
    }
}

void InstallGenericDynamicVBOFactory()
{
    SetDynamicVBOFactory(&CreateGenericDynamicVBO);
}
