/*
 * Implements index and vertex buffers on top of the buffer pool and binds vertex streams to shader
 * attributes. A draw buffer holds at most one pool buffer and swaps it for another when it is too
 * small, in flight or of a different usage. Data arrives whole through Update, or through a
 * BeginWrite and EndWrite pair that maps the buffer where the device can and otherwise goes
 * through a CPU copy. At draw time BindVertexAttributesGLES looks up the current pool buffer of
 * each stream, so a swap takes effect with the next binding.
 */
#include "Runtime/GfxDevice/GLES/BuffersGLES.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/GfxDevice/GLES/BufferPoolGLES.h"
#include "Runtime/GfxDevice/GLES/GLDefinesGLES.h"
#include "Runtime/GfxDevice/GLES/GLWrapperGLES.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
constexpr int32_t kVertexFormatUNorm8 = 2;
constexpr int32_t kVertexFormatUInt32 = 4;
constexpr int32_t kUnspecifiedTexCoordSlot = 3;

bool CanMapBuffers()
{
    GLWrapperGLES* api = GetActiveGLWrapper();
    return api && api->GetCaps().gles.hasMapBufferRange;
}
}  // namespace

template <class Base, class UsageMapper>
DrawBufferGLES<Base, UsageMapper>::~DrawBufferGLES()
{
    ReleaseDataBuffer();
}

template <class Base, class UsageMapper>
void DrawBufferGLES<Base, UsageMapper>::ReleaseDataBuffer()
{
    if (m_Buffer)
        m_Buffer->Release();
    m_Buffer = nullptr;
}

template <class Base, class UsageMapper>
void DrawBufferGLES<Base, UsageMapper>::EnsureStorage(uint32_t size)
{
    BufferPoolGLES& pool = BufferPoolGLES::Get();
    // Replacing a buffer in flight avoids overwriting bytes the GPU still reads. The contents are
    // not carried over, so the caller must write whatever it needs again.
    if (m_Buffer && (uint32_t(m_Buffer->GetSize()) < size || pool.IsInFlight(*m_Buffer)))
        ReleaseDataBuffer();
    if (!m_Buffer)
        m_Buffer = pool.Acquire(int32_t(size), m_DataUsage, false);
    // Only this usage gets its storage here; the others wait for the first Upload or Map.
    if (m_DataUsage == kBufferUsageStaticCopy)
        m_Buffer->EnsureSize(int32_t(size));
}

template <class Base, class UsageMapper>
void DrawBufferGLES<Base, UsageMapper>::Update(int32_t usage, int32_t mode, uint32_t size, const void* data)
{
    m_Mode = mode;
    if (usage != m_Usage)
    {
        m_Usage = usage;
        m_DataUsage = UsageMapper::Map(usage);
        // The usage fixes a pool buffer's GL hint, update target and free list, so a buffer of the
        // old usage can't be kept.
        ReleaseDataBuffer();
    }
    this->size = size;
    EnsureStorage(size);
    m_Buffer->Upload(0, int32_t(size), data);
}

template <class Base, class UsageMapper>
void* DrawBufferGLES<Base, UsageMapper>::BeginWrite(uint32_t offset, uint32_t length)
{
    if (offset > this->size)
        return nullptr;
    // A length of 0 means everything from offset to the end: with size 100 and offset 40 it
    // becomes 60.
    if (length == 0)
        length = this->size - offset;
    if (CanMapBuffers())
    {
        uint32_t access = 0;
        if (m_Usage == kGfxBufferDynamic)
        {
            // The old contents are discarded on every dynamic write. The unsynchronized flag
            // relies on this call having just replaced a buffer that was in flight.
            EnsureStorage(offset + length);
            access = GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT | GL_MAP_FLUSH_EXPLICIT_BIT |
                     GL_MAP_UNSYNCHRONIZED_BIT;
        }
        else if (m_Usage == kGfxBufferStream)
        {
            // Only a write at 0 may change the buffer. Later writes append to the same one, so
            // swapping it there would lose the earlier bytes; for the same reason the stream flags
            // don't invalidate the buffer.
            if (offset == 0)
                EnsureStorage(this->size);
            access = GL_MAP_WRITE_BIT | GL_MAP_FLUSH_EXPLICIT_BIT | GL_MAP_UNSYNCHRONIZED_BIT;
        }
        // A stream write past the start keeps the buffer of the earlier writes, which must exist.
        if (access == 0 || !m_Buffer)
            return nullptr;
        m_Mapped = true;
        m_WriteOffset = offset;
        return m_Buffer->Map(int32_t(offset), int32_t(length), access);
    }
    // Sized for the whole buffer so that the pointer is valid at any accepted offset. It stays
    // valid until the copy is resized or freed.
    m_CpuCopy.resize(this->size);
    m_WriteOffset = offset;
    return m_CpuCopy.data() + offset;
}

template <class Base, class UsageMapper>
void DrawBufferGLES<Base, UsageMapper>::EndWrite(uint32_t bytesWritten)
{
    if (m_Mapped)
    {
        // Flush offsets count from the start of the mapping, not of the buffer, hence 0 instead of
        // m_WriteOffset. With explicit flushing, bytes left out are not guaranteed to reach the
        // buffer.
        m_Buffer->FlushMappedRange(0, int32_t(bytesWritten));
        m_Buffer->Unmap();
        m_Mapped = false;
        return;
    }
    // A write that never started has nothing to upload; none goes past the copy it was given.
    if (m_CpuCopy.empty())
        return;
    // With a copy of 100 bytes and a write offset of 80, a count of 50 is cut to 20. The inner min
    // keeps the unsigned subtraction from wrapping when the offset lies past the copy.
    bytesWritten = std::min<uint32_t>(bytesWritten, uint32_t(m_CpuCopy.size()) - std::min<uint32_t>(m_WriteOffset, uint32_t(m_CpuCopy.size())));
    EnsureStorage(m_WriteOffset + bytesWritten);
    m_Buffer->Upload(int32_t(m_WriteOffset), int32_t(bytesWritten), m_CpuCopy.data() + m_WriteOffset);
    // Swapping with an empty vector returns the memory, which clear() would keep as capacity.
    if (m_Usage == kGfxBufferStatic)
        std::vector<uint8_t>().swap(m_CpuCopy);
}

// The member templates are defined in this source file, so other sources can only link to the
// types instantiated here. A further Base needs its own line.
template class DrawBufferGLES<IndexBuffer, IndexBufferUsageMapperGLES>;
template class DrawBufferGLES<VertexBuffer, VertexBufferUsageMapperGLES>;

// The kind tag selects the cast, and whatever is not an index buffer is treated as a vertex
// buffer.
DataBufferGLES* GetDataBufferGLES(const GfxBuffer* buffer)
{
    if (!buffer)
        return nullptr;
    if (buffer->kind == kGfxBufferIndex)
        return static_cast<const IndexBufferGLES*>(buffer)->GetDataBuffer();
    return static_cast<const VertexBufferGLES*>(buffer)->GetDataBuffer();
}

VertexDeclaration* VertexDeclarationCacheGLES::CreateDeclaration(const VertexChannelsLayout& layout)
{
    return new VertexDeclarationGLES(layout);
}

void VertexDeclarationCacheGLES::DestroyDeclaration(VertexDeclaration* declaration)
{
    delete declaration;
}

// Slots 4 to 11 move down by one to locations 3 to 10, closing the gap left by slot 3. Slots from
// 12 on start again at location 0 as normalized attributes, so slot 13 shares location 1 with slot
// 1.
AttributeSlotGLES AttributeSlotOf(int32_t slot)
{
    if (slot == 0 || slot == 2)
        return {slot, kVertexAttribFloat};
    if (slot == 1)
        return {1, kVertexAttribNormalized};
    if (slot >= 4 && slot <= 11)
        return {slot - 1, kVertexAttribFloat};
    if (slot >= 12 && slot < kShaderInputSlotCount)
        return {slot - 12, kVertexAttribNormalized};
    return {};
}

void BindVertexAttributesGLES(GLWrapperGLES& api, GfxDevice& device, const ChannelAssignments& channels,
                              const VertexDeclarationGLES& declaration, const VertexStream* streams,
                              uint32_t firstVertex, int32_t streamCount, uint32_t vertexCount)
{
    // The wrapper caches as many attributes as this device binds; a driver offering more gets
    // no more than the cache holds.
    const int32_t maxAttributes = std::min(api.GetCaps().gles.maxVertexAttributes, kMaxCachedVertexAttributes);
    uint32_t bound = 0;
    // The shifted mask ends the loop as soon as no higher slot is set.
    for (int32_t slot = 0; slot < kShaderInputSlotCount && (channels.slotMask >> slot) != 0; ++slot)
    {
        if (!(channels.slotMask & (1u << slot)) || channels.channels[slot] < 0)
            continue;
        const VertexChannelDesc& channel = declaration.GetLayout().channels[channels.channels[slot]];
        // A stream index equal to streamCount stands for the default vertex buffer. With two
        // streams, 0 and 1 are real, 2 is the default and needs a vertex count, and 3 is skipped.
        if (channel.dimension == 0 || channel.stream > streamCount || (channel.stream == streamCount && vertexCount == 0))
            continue;
        const GfxBuffer* buffer = nullptr;
        uint32_t stride = 0;
        if (channel.stream == streamCount)
        {
            const int32_t channelIndex = channels.channels[slot];
            const int32_t kind = channelIndex == kVertexChannelNormal || channelIndex == kVertexChannelTangent ? 1 : 0;
            buffer = device.GetDefaultVertexBuffer(kind, vertexCount, stride);
        }
        else
        {
            buffer = streams[channel.stream].buffer;
            stride = streams[channel.stream].stride;
        }
        const DataBufferGLES* data = GetDataBufferGLES(buffer);
        if (!data)
            continue;
        // AttributeSlotOf has no location for this slot, so it must be left out before the lookup.
        if (slot == kUnspecifiedTexCoordSlot)
        {
            ConsolePrint("Warning: unspecified texcoord bound\n");
            continue;
        }
        const AttributeSlotGLES attribute = AttributeSlotOf(slot);
        if (attribute.location >= maxAttributes)
        {
            ConsolePrint("Warning: Exceeds maximum vertex attributes.\n");
            continue;
        }
        // The 32-bit unsigned format overrides the kind the slot asks for, and 8-bit normalized
        // data is bound with four components whatever its dimension.
        const int32_t kind = channel.format == kVertexFormatUInt32 ? kVertexAttribInteger : attribute.kind;
        const int32_t components = channel.format == kVertexFormatUNorm8 ? 4 : channel.dimension;
        // The start is computed in 64 bits so that large vertex offsets don't wrap: offset 12,
        // first vertex 100 and stride 32 give 3212.
        api.SetVertexAttrib(attribute.location, data->GetName(), kind, components, channel.format, int32_t(stride),
                            uint64_t(channel.offset) + uint64_t(firstVertex) * stride);
        bound |= 1u << attribute.location;
    }
    // An attribute left enabled by an earlier draw would still fetch from its old buffer. Location
    // 0 is not touched here.
    for (int32_t location = 1; location < maxAttributes; ++location)
        if (!(bound & (1u << location)))
            api.DisableVertexAttrib(location);
}
