#pragma once
// The vertices of a mesh: up to eight channels, each with its own value format and component
// count, interleaved in up to four streams of one block. A channel is present when its dimension
// is not 0; inside a stream the present channels follow each other in channel order, and stream
// offsets are multiples of 16.
//
// The vertex container: eight channels (position, normal, colour, four texture-coordinate sets,
// tangent), each with a format (float, half, colour byte, signed byte) and a dimension, laid out in
// up to four interleaved streams (channel order, no gaps; stream offsets multiples of 16; the block
// carries 16 spare bytes). Resize is the one way to change the count or layout and keeps what stays
// (a count of 0 keeps the block's room, so a mesh cleared and refilled each frame allocates
// nothing; Deallocate frees it; a resize that keeps the channels, their streams and formats only
// moves the streams, laying nothing out again); CopyVertexChannels copies channels between layouts
// with format conversion; MakeStrideIterator walks one channel of its stream (no pointer and step 1
// for an absent channel); ChannelView describes a caller's array of one channel, so getters and
// setters go through the same copy. SetStoredLayout rebuilds a layout from stored channel records
// (8, the older 6 or none; offsets recomputed), SwapBytes reverses float and half components,
// CompareChannelLayouts orders the 32-byte layouts the format caches key on.
#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include "Runtime/Core/Memory/UnfilledAllocator.h"

enum ShaderChannel : int32_t
{
    kShaderChannelVertex = 0,
    kShaderChannelNormal,
    kShaderChannelColor,
    kShaderChannelTexCoord0,
    kShaderChannelTexCoord1,
    kShaderChannelTexCoord2,
    kShaderChannelTexCoord3,
    kShaderChannelTangent,
    kShaderChannelCount
};

enum VertexChannelFormat : uint8_t
{
    kChannelFormatFloat = 0,
    kChannelFormatFloat16 = 1,
    // Unsigned bytes, 0..255 meaning 0..1.
    kChannelFormatColor = 2,
    // Signed bytes, -127..127 meaning -1..1.
    kChannelFormatByte = 3,
};

constexpr uint32_t ChannelBit(int32_t channel)
{
    return 1u << channel;
}

struct ChannelFormat
{
    uint8_t format = kChannelFormatFloat;
    uint8_t dimension = 0;
};
using ChannelFormats = std::array<ChannelFormat, kShaderChannelCount>;
using StreamMasks = std::array<uint32_t, 4>;

// Position, normal (float 3), colour (colour 4), the four texture-coordinate sets (float 2),
// tangent (float 4).
const ChannelFormats& DefaultChannelFormats();
// Every channel in stream 0.
inline constexpr StreamMasks kDefaultStreamMasks = {0xFFu, 0u, 0u, 0u};

uint32_t GetVertexFormatSize(uint8_t format);

struct ChannelInfo
{
    uint8_t stream = 0;
    uint8_t offset = 0;
    uint8_t format = 0;
    // 0: the channel is absent.
    uint8_t dimension = 0;

    bool IsValid() const { return dimension != 0; }
    uint32_t Size() const { return GetVertexFormatSize(format) * dimension; }
    bool operator==(const ChannelInfo&) const = default;

    static const char* GetTypeString() { return "ChannelInfo"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// The eight channel records in channel order: 32 bytes that name a layout.
using ChannelLayout = std::array<ChannelInfo, kShaderChannelCount>;
// Orders layouts by their bytes, for the caches keyed by layout.
bool CompareChannelLayouts(const ChannelLayout& a, const ChannelLayout& b);

struct StreamInfo
{
    uint32_t channelMask = 0;
    uint32_t offset = 0;
    uint8_t stride = 0;
    bool operator==(const StreamInfo&) const = default;
};

// One channel's values across interleaved vertices: the element of the current vertex and the
// bytes to the next. An iterator over no channel has no pointer and never moves.
template <class T>
struct StrideIterator
{
    T* pointer = nullptr;
    uint32_t stride = 0;

    T& operator*() const { return *pointer; }
    T& operator[](size_t vertex) const { return *(*this + vertex).pointer; }
    StrideIterator operator+(size_t vertices) const
    {
        if (!pointer)
            return *this;
        using Byte = std::conditional_t<std::is_const_v<T>, const uint8_t, uint8_t>;
        return {reinterpret_cast<T*>(reinterpret_cast<Byte*>(pointer) + vertices * stride), stride};
    }
    StrideIterator& operator++() { return *this = *this + 1; }
    bool operator==(const StrideIterator&) const = default;
};

class VertexData
{
public:
    // The block carries this many bytes beyond the data size.
    static constexpr uint32_t kSpareBytes = 16;

    uint32_t GetVertexCount() const { return m_VertexCount; }
    uint32_t GetChannelMask() const { return m_CurrentChannels; }
    bool HasChannel(int32_t channel) const { return (m_CurrentChannels & ChannelBit(channel)) != 0; }
    const ChannelInfo& GetChannel(int32_t channel) const { return m_Channels[channel]; }
    const StreamInfo& GetStream(int32_t stream) const { return m_Streams[stream]; }
    uint32_t GetDataSize() const { return m_DataSize; }
    const uint8_t* GetData() const { return m_Data.empty() ? nullptr : m_Data.data(); }
    uint8_t* GetData() { return m_Data.empty() ? nullptr : m_Data.data(); }
    ChannelFormats GetChannelFormats() const;
    StreamMasks GetStreamMasks() const;
    // Whether the channels lie in the same places in the same formats (streams, offsets, strides).
    bool HasLayoutOf(const VertexData& other) const;

    // The first vertex's bytes of a present channel, and the step to the next vertex.
    const uint8_t* GetChannelData(int32_t channel) const;
    uint8_t* GetChannelData(int32_t channel);
    uint32_t GetChannelStride(int32_t channel) const { return m_Streams[m_Channels[channel].stream].stride; }
    // The channel's element at a vertex; (none, 1) for a channel out of range or absent, or for
    // vertex data without a block.
    template <class T>
    StrideIterator<T> MakeStrideIterator(int32_t channel, uint32_t vertex = 0)
    {
        const StrideIterator<const T> at = std::as_const(*this).template MakeStrideIterator<T>(channel, vertex);
        return {const_cast<T*>(at.pointer), at.stride};
    }
    template <class T>
    StrideIterator<const T> MakeStrideIterator(int32_t channel, uint32_t vertex = 0) const
    {
        if (channel < 0 || channel >= kShaderChannelCount || !GetData() || !m_Channels[channel].IsValid())
            return {nullptr, 1};
        const StrideIterator<const T> first{reinterpret_cast<const T*>(GetChannelData(channel)),
                                            GetChannelStride(channel)};
        return first + vertex;
    }

    // The one operation that changes the vertex count or the layout: channels in `added` take
    // their format from `formats` (a channel both added and removed stays), the others keep
    // theirs; every channel that stays keeps its values, new vertices and channels read as zero
    // bytes. A count of 0 empties the block but keeps its room for the next fill.
    void Resize(uint32_t vertexCount, uint32_t added, uint32_t removed, const StreamMasks& streams,
                const ChannelFormats& formats);

    // Fills the given channels of a run of vertices: zero bytes, colours all 0xFF (opaque white).
    void InitNewVertices(uint32_t firstVertex, uint32_t count, uint32_t channels);

    // Frees the block; layout, vertex count and data size stay.
    void Deallocate() { m_Data = {}; }
    // Reverses the bytes of every float and half component (colour and byte components stay).
    void SwapBytes();

    // The layout of a stored vertex data from its channel mask and channel records: 8 records
    // as they are, 6 (channels 0..4 and 7) or none from older data; any other count logs
    // "Unknown shader channel count" and leaves no channels. Offsets are recomputed; the block
    // is not touched.
    void SetStoredLayout(uint32_t channels, uint32_t vertexCount, const ChannelInfo* records, size_t recordCount);

    // A description of a caller's array of one channel (stream 0, offset 0, no block of its own),
    // to copy a channel into or out of it with CopyVertexChannels.
    static VertexData ChannelView(uint32_t vertexCount, int32_t channel, ChannelFormat format);

    // The stored form: channel mask, vertex count, channel records, then the block as typeless
    // bytes. A read rebuilds the layout from the records; false from StoredLayoutFits when the
    // records or the stored byte count do not describe a layout this data can hold.
    static const char* GetTypeString() { return "VertexData"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
    bool StoredLayoutFits() const { return m_StoredLayoutFits; }

private:
    friend void CopyVertexChannels(uint32_t, uint32_t, const VertexData&, const uint8_t*, const VertexData&, uint8_t*);
    void BuildLayout(uint32_t vertexCount, uint32_t added, uint32_t removed, const StreamMasks& streams,
                     const ChannelFormats& formats);
    // True when a build with these arguments would lay the channels out as they are (the same
    // channels, streams and formats): only the streams' places move with the count, so a mesh
    // emptied and refilled every frame never lays its channels out again.
    bool KeepsLayout(uint32_t added, uint32_t removed, const StreamMasks& streams, const ChannelFormats& formats) const;
    void PlaceStreams(uint32_t vertexCount);

    ChannelLayout m_Channels{};
    std::array<StreamInfo, 4> m_Streams{};
    uint32_t m_VertexSize = 0;
    uint32_t m_CurrentChannels = 0;
    uint32_t m_VertexCount = 0;
    uint32_t m_DataSize = 0;
    // Growing the block leaves the new bytes unset: each grower writes them itself (a read copies
    // the stored bytes over them, a resize zeroes what it adds), so a mesh read writes them once.
    using Block = std::vector<uint8_t, UnfilledAllocator<uint8_t>>;
    Block m_Data;
    bool m_StoredLayoutFits = true;
};

// Copies the channels of the mask for the first vertexCount vertices from one layout's data to
// another's, converting formats: same format copies the bytes that fit and zeroes the rest; other
// formats convert the shared components and pad the others (1 for a position's fourth, else 0).
// A pair of formats without a conversion logs "Unsupported conversion of vertex formats" and
// leaves that channel unwritten.
void CopyVertexChannels(uint32_t vertexCount, uint32_t channelMask, const VertexData& source,
                        const uint8_t* sourceData, const VertexData& destination, uint8_t* destinationData);
