/*
 * Lays out, resizes, converts and byte-swaps the channel data of a vertex block. BuildLayout turns
 * channel, stream and format choices into offsets and strides, and Resize calls it, or the cheaper
 * PlaceStreams when KeepsLayout finds the channels unchanged, before it touches the bytes. Bytes
 * that must move go through CopyVertexChannels, which reads two layout descriptions and two raw
 * pointers, so it also serves caller arrays described by ChannelView. SetStoredLayout feeds the
 * same BuildLayout from stored records. The channel records, stream records, count and data size
 * describe the block and have to change together.
 */
#include "Runtime/Meshes/VertexData.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Core/Math/Half.h"
#include "Runtime/Core/Utilities/LogAssert.h"

// With every channel present in one stream these formats make a vertex of 12 + 12 + 4 + 4 * 8 + 16
// = 76 bytes.
const ChannelFormats& DefaultChannelFormats()
{
    static const ChannelFormats formats = {{{kChannelFormatFloat, 3},
                                            {kChannelFormatFloat, 3},
                                            {kChannelFormatColor, 4},
                                            {kChannelFormatFloat, 2},
                                            {kChannelFormatFloat, 2},
                                            {kChannelFormatFloat, 2},
                                            {kChannelFormatFloat, 2},
                                            {kChannelFormatFloat, 4}}};
    return formats;
}

// The table is indexed by the VertexChannelFormat values, so its order must follow the enum. An
// unknown format gives 0, which makes ChannelInfo::Size 0 too.
uint32_t GetVertexFormatSize(uint8_t format)
{
    static constexpr uint32_t kSizes[] = {4, 2, 1, 1};
    return format < std::size(kSizes) ? kSizes[format] : 0;
}

bool CompareChannelLayouts(const ChannelLayout& a, const ChannelLayout& b)
{
    // The byte comparison is valid only while a record is four bytes without padding. The first
    // differing byte decides, starting with the stream of channel 0, and equal layouts give false
    // in both directions.
    static_assert(sizeof(ChannelLayout) == 32);
    return std::memcmp(a.data(), b.data(), sizeof(ChannelLayout)) < 0;
}

ChannelFormats VertexData::GetChannelFormats() const
{
    ChannelFormats formats{};
    for (int32_t channel = 0; channel < kShaderChannelCount; ++channel)
        formats[channel] = {m_Channels[channel].format, m_Channels[channel].dimension};
    return formats;
}

// A channel that is absent now is in none of these masks. Handing them back to Resize together
// with a newly added channel drops that channel unless its bit is first put into one of the masks.
StreamMasks VertexData::GetStreamMasks() const
{
    StreamMasks masks{};
    for (size_t stream = 0; stream < masks.size(); ++stream)
        masks[stream] = m_Streams[stream].channelMask;
    return masks;
}

bool VertexData::HasLayoutOf(const VertexData& other) const
{
    // The channel records as their 32 bytes (no padding); a refill asks this of every fill.
    static_assert(sizeof(m_Channels) == 32);
    // Stream offsets are compared as well, so a different vertex count alone can make two layouts
    // differ: with positions in stream 0, stream 1 starts at 48 for 3 vertices and at 96 for 7.
    return std::memcmp(m_Channels.data(), other.m_Channels.data(), sizeof(m_Channels)) == 0 &&
           m_Streams == other.m_Streams;
}

const uint8_t* VertexData::GetChannelData(int32_t channel) const
{
    // The channel must be present and the block filled. An absent channel has a cleared record,
    // which would point at the start of stream 0, and an empty block gives a null base.
    const ChannelInfo& info = m_Channels[channel];
    return GetData() + m_Streams[info.stream].offset + info.offset;
}

uint8_t* VertexData::GetChannelData(int32_t channel)
{
    return const_cast<uint8_t*>(static_cast<const VertexData&>(*this).GetChannelData(channel));
}

// Works through the streams in order and writes offsets from running sums; the block itself is
// left alone. Each channel belongs in one stream mask at most: if two name it, its record ends up
// in the later stream while the earlier one still reserves the bytes.
void VertexData::BuildLayout(uint32_t vertexCount, uint32_t added, uint32_t removed, const StreamMasks& streams,
                             const ChannelFormats& formats)
{
    const uint32_t kept = added | (m_CurrentChannels & ~removed);
    m_CurrentChannels = 0;
    m_VertexSize = 0;
    m_VertexCount = vertexCount;
    uint32_t dataOffset = 0;
    for (size_t stream = 0; stream < m_Streams.size(); ++stream)
    {
        StreamInfo& info = m_Streams[stream];
        info = StreamInfo{};
        // A kept channel that no stream mask names is lost here, because m_CurrentChannels is
        // rebuilt from what the streams take.
        const uint32_t channels = kept & streams[stream];
        if (!channels)
            continue;
        m_CurrentChannels |= channels;
        info.channelMask = channels;
        for (int32_t channel = 0; channel < kShaderChannelCount; ++channel)
        {
            if (!(channels & ChannelBit(channel)))
                continue;
            ChannelInfo& record = m_Channels[channel];
            // A channel that merely stays keeps the format already in its record, so only its
            // stream and offset are rewritten.
            if (added & ChannelBit(channel))
            {
                record.format = formats[channel].format;
                record.dimension = formats[channel].dimension;
            }
            record.stream = uint8_t(stream);
            record.offset = info.stride;
            // Offset and stride are 8-bit. Eight channels of four floats add up to 128, which
            // fits.
            info.stride = uint8_t(info.stride + record.Size());
        }
        // Rounds up to a multiple of 16: 36 becomes 48, and 48 stays 48. The end of the last
        // stream is not rounded, so 3 positions followed by 3 float pairs end at 48 + 24 = 72.
        dataOffset = (dataOffset + 15u) & ~15u;
        info.offset = dataOffset;
        m_VertexSize += info.stride;
        dataOffset += vertexCount * info.stride;
    }
    // Absent channels go back to zero records, since HasLayoutOf and CompareChannelLayouts read
    // all 32 bytes and a leftover offset or format would make equal layouts differ.
    for (int32_t channel = 0; channel < kShaderChannelCount; ++channel)
        if (!(m_CurrentChannels & ChannelBit(channel)))
            m_Channels[channel] = ChannelInfo{};
    m_DataSize = dataOffset;
}

bool VertexData::KeepsLayout(uint32_t added, uint32_t removed, const StreamMasks& streams,
                             const ChannelFormats& formats) const
{
    if ((added | (m_CurrentChannels & ~removed)) != m_CurrentChannels)
        return false;
    // The requested masks are first cut down to the present channels, so a mask of 0xFF still
    // matches a stream that holds just 0x09.
    for (size_t stream = 0; stream < m_Streams.size(); ++stream)
        if ((m_CurrentChannels & streams[stream]) != m_Streams[stream].channelMask)
            return false;
    // Visits the set bits from the lowest up: 0x88 gives channel 3, then 0x80 gives channel 7,
    // then 0 ends the loop. Each of them is already present, as the first test has ruled out new
    // channels.
    for (uint32_t channels = added; channels; channels &= channels - 1)
    {
        const int32_t channel = std::countr_zero(channels);
        if (m_Channels[channel].format != formats[channel].format ||
            m_Channels[channel].dimension != formats[channel].dimension)
            return false;
    }
    return true;
}

// Strides and channel records stay valid because they don't depend on the count. The rounding must
// match BuildLayout, or the same channels would get different places depending on the path taken.
void VertexData::PlaceStreams(uint32_t vertexCount)
{
    m_VertexCount = vertexCount;
    uint32_t dataOffset = 0;
    for (StreamInfo& info : m_Streams)
    {
        if (!info.channelMask)
            continue;
        dataOffset = (dataOffset + 15u) & ~15u;
        info.offset = dataOffset;
        dataOffset += vertexCount * info.stride;
    }
    m_DataSize = dataOffset;
}

// The layout is updated first and the bytes follow, so the previous layout has to be set aside
// before either path overwrites it. After that the block is emptied, zero-filled, resized in place
// or rebuilt in a second block.
void VertexData::Resize(uint32_t vertexCount, uint32_t added, uint32_t removed, const StreamMasks& streams,
                        const ChannelFormats& formats)
{
    // The old layout without its bytes: an in-place resize copies nothing.
    VertexData old;
    old.m_Channels = m_Channels;
    old.m_Streams = m_Streams;
    old.m_CurrentChannels = m_CurrentChannels;
    old.m_VertexCount = m_VertexCount;
    old.m_DataSize = m_DataSize;
    if (KeepsLayout(added, removed, streams, formats))
        PlaceStreams(vertexCount);
    else
        BuildLayout(vertexCount, added, removed, streams, formats);
    // A block emptied by a count of 0 keeps its room, so a mesh cleared and refilled every frame
    // (an interface graphic's) allocates nothing; Deallocate frees it.
    if (vertexCount == 0)
    {
        m_Data.clear();
        return;
    }
    // Covers a first fill, a refill after a count of 0 and a resize after Deallocate. There are no
    // old bytes to carry over, even if the old count was not 0.
    if (m_Data.empty())
    {
        m_Data.assign(m_DataSize + kSpareBytes, uint8_t(0));
        return;
    }
    if (old.HasLayoutOf(*this))
    {
        m_Data.resize(m_DataSize + kSpareBytes);
        // Growing the vector leaves its new bytes unset, so everything beyond the smaller of the
        // two data sizes is written here, the spare bytes included.
        std::fill(m_Data.begin() + std::min(old.m_DataSize, m_DataSize), m_Data.end(), uint8_t(0));
        return;
    }
    // Values move to other offsets, so they are copied into a second block. It starts as zeroes
    // because the copy writes just the channels both layouts have, for the vertices both counts
    // cover; new vertices, new channels and a channel without a conversion stay zero.
    Block data(m_DataSize + kSpareBytes, 0);
    if (!m_Data.empty())
        CopyVertexChannels(std::min(old.m_VertexCount, vertexCount), old.m_CurrentChannels & m_CurrentChannels, old,
                           m_Data.data(), *this, data.data());
    m_Data.swap(data);
}

// Channels that are not present are skipped, but the vertex range is not checked and must lie
// within the current count. Resize leaves a new colour at zero, so white needs this call
// afterwards.
void VertexData::InitNewVertices(uint32_t firstVertex, uint32_t count, uint32_t channels)
{
    for (int32_t channel = 0; channel < kShaderChannelCount; ++channel)
    {
        if (!(channels & m_CurrentChannels & ChannelBit(channel)))
            continue;
        const uint8_t fill = channel == kShaderChannelColor ? 0xFF : 0;
        const uint32_t stride = GetChannelStride(channel);
        uint8_t* vertex = GetChannelData(channel) + size_t(firstVertex) * stride;
        for (uint32_t i = 0; i < count; ++i, vertex += stride)
            std::memset(vertex, fill, m_Channels[channel].Size());
    }
}

// The layout stays as it is, and a second call restores the original bytes. One-byte formats have
// no order to reverse.
void VertexData::SwapBytes()
{
    uint8_t* data = GetData();
    if (!data)
        return;
    for (const StreamInfo& stream : m_Streams)
    {
        if (!stream.stride)
            continue;
        for (uint32_t vertex = 0; vertex < m_VertexCount; ++vertex)
        {
            uint8_t* bytes = data + stream.offset + size_t(vertex) * stream.stride;
            for (int32_t channel = 0; channel < kShaderChannelCount; ++channel)
            {
                const ChannelInfo& info = m_Channels[channel];
                if (!(stream.channelMask & ChannelBit(channel)) || !info.IsValid())
                    continue;
                const uint32_t size = GetVertexFormatSize(info.format);
                if (info.format == kChannelFormatFloat || info.format == kChannelFormatFloat16)
                    for (uint32_t component = 0; component < info.dimension; ++component)
                        std::reverse(bytes + info.offset + component * size, bytes + info.offset + (component + 1) * size);
            }
        }
    }
}

// Turns the records into the arguments of BuildLayout, so stored data and fresh data get their
// offsets by the same rules. The data size changes while the block doesn't, so the bytes have to
// be supplied before channels are read.
void VertexData::SetStoredLayout(uint32_t channels, uint32_t vertexCount, const ChannelInfo* records,
                                 size_t recordCount)
{
    ChannelLayout stored{};
    switch (recordCount)
    {
    // A mask of 0x21, bits 0 and 5, becomes 0x81; bits above the sixth are dropped.
    case 0:
        // Six channels without records: the sixth was the tangent.
        channels = (channels & 0x1Fu) | ((channels & ChannelBit(5)) ? ChannelBit(kShaderChannelTangent) : 0u);
        break;
    case 6:
        std::copy_n(records, 5, stored.begin());
        // The sixth record moves to slot 7, which leaves texture-coordinate sets 2 and 3 absent.
        stored[kShaderChannelTangent] = records[5];
        if (stored[kShaderChannelColor].format == kChannelFormatColor && stored[kShaderChannelColor].IsValid())
            stored[kShaderChannelColor].dimension = 4;
        break;
    case kShaderChannelCount:
        std::copy_n(records, kShaderChannelCount, stored.begin());
        break;
    default:
        KV_LOG_ERROR("Unknown shader channel count");
        channels = 0;
        break;
    }
    StreamMasks streams{};
    ChannelFormats formats{};
    uint32_t added = 0;
    for (int32_t channel = 0; channel < kShaderChannelCount; ++channel)
    {
        const ChannelInfo& record = stored[channel];
        // A stream number of 4 or more would index past the masks, so such a record counts as
        // absent.
        if (!record.IsValid() || record.stream >= streams.size())
            continue;
        streams[record.stream] |= ChannelBit(channel);
        formats[channel] = {record.format, record.dimension};
        added |= ChannelBit(channel);
    }
    // Forgetting the current channels makes the build keep nothing but what it is given.
    m_Channels = {};
    m_CurrentChannels = 0;
    // With usable records the channel mask argument plays no part. Without any, the mask decides
    // and the formats are the default ones.
    if (added)
        BuildLayout(vertexCount, added, 0, streams, formats);
    else
        BuildLayout(vertexCount, channels, 0, kDefaultStreamMasks, DefaultChannelFormats());
}

// The stride equals the channel's size, so the array must be tightly packed: a float 3 view steps
// 12 bytes. GetData is null on a view, and the caller passes the array's pointer next to it.
VertexData VertexData::ChannelView(uint32_t vertexCount, int32_t channel, ChannelFormat format)
{
    VertexData view;
    view.m_Channels[channel] = {0, 0, format.format, format.dimension};
    view.m_Streams[0] = {ChannelBit(channel), 0, uint8_t(view.m_Channels[channel].Size())};
    view.m_VertexSize = view.m_Streams[0].stride;
    view.m_CurrentChannels = ChannelBit(channel);
    view.m_VertexCount = vertexCount;
    view.m_DataSize = vertexCount * view.m_VertexSize;
    return view;
}

namespace
{
// A component as a float, from the formats that convert to float.
float ReadComponent(uint8_t format, const uint8_t* component)
{
    switch (format)
    {
    case kChannelFormatFloat16:
    {
        uint16_t half;
        // Copied instead of dereferenced, because a component's address need not be aligned for
        // its type.
        std::memcpy(&half, component, sizeof(half));
        return HalfToFloat(half);
    }
    case kChannelFormatColor:
        return float(*component) / 255.0f;
    case kChannelFormatByte:
        return float(int8_t(*component)) * (1.0f / 127.0f);
    default:
    {
        float value;
        std::memcpy(&value, component, sizeof(value));
        return value;
    }
    }
}

void WriteComponent(uint8_t format, uint8_t* component, float value)
{
    switch (format)
    {
    case kChannelFormatColor:
        *component = ColorChannelToByte(value);
        break;
    // Rounds to the nearest step with ties going up: 0.5 gives floor(63.5 + 0.5) = 64, while -0.5
    // gives floor(-63.5 + 0.5) = -63.
    case kChannelFormatByte:
    {
        // NaN passes every comparison of a clamp; it writes 0, as it does as a colour.
        const float clamped = std::isnan(value) ? 0.0f : std::clamp(value, -1.0f, 1.0f);
        *component = uint8_t(int8_t(int32_t(std::floor(clamped * 127.0f + 0.5f))));
        break;
    }
    // Writes four bytes, so a half must not get here; CanConvert refuses each conversion into
    // halves.
    default:
        std::memcpy(component, &value, sizeof(value));
        break;
    }
}

bool CanConvert(uint8_t from, uint8_t to)
{
    return from == to || (to == kChannelFormatFloat && from <= kChannelFormatByte) ||
           (from == kChannelFormatFloat && (to == kChannelFormatColor || to == kChannelFormatByte));
}

// The bytes of one channel in the same format: the bytes that fit, the rest of the destination
// zeroed. Fixed sizes become plain moves.
template <uint32_t kCopied>
void CopyRun(const uint8_t* in, uint32_t inStride, uint8_t* out, uint32_t outStride, uint32_t count, uint32_t zeroed)
{
    for (uint32_t vertex = 0; vertex < count; ++vertex, in += inStride, out += outStride)
    {
        std::memcpy(out, in, kCopied);
        if (zeroed)
            std::memset(out + kCopied, 0, zeroed);
    }
}

void CopySameFormat(const uint8_t* in, uint32_t inStride, uint8_t* out, uint32_t outStride, uint32_t count,
                    uint32_t copied, uint32_t zeroed)
{
    // One block copy works only when neither side has other channels in between. With a larger
    // destination stride it would overwrite the neighbouring channels.
    if (!zeroed && inStride == copied && outStride == copied)
    {
        std::memcpy(out, in, size_t(count) * copied);
        return;
    }
    switch (copied)
    {
    case 4:
        return CopyRun<4>(in, inStride, out, outStride, count, zeroed);
    case 8:
        return CopyRun<8>(in, inStride, out, outStride, count, zeroed);
    case 12:
        return CopyRun<12>(in, inStride, out, outStride, count, zeroed);
    case 16:
        return CopyRun<16>(in, inStride, out, outStride, count, zeroed);
    // Sizes such as 6 bytes, three halves, take this slower loop.
    default:
        for (uint32_t vertex = 0; vertex < count; ++vertex, in += inStride, out += outStride)
        {
            std::memcpy(out, in, copied);
            std::memset(out + copied, 0, zeroed);
        }
    }
}

// 1 (written as 1.0, 255 or 127) for a position's fourth component, else 0.
float PadValue(int32_t channel, uint32_t component)
{
    // Applies to converting copies alone. Float 3 to float 4 is a same-format copy and leaves the
    // fourth component 0, while half 3 to float 4 gives 1.
    return channel == kShaderChannelVertex && component == 3 ? 1.0f : 0.0f;
}
} // namespace

// The two buffers must not overlap, and both must hold vertexCount vertices in their layouts.
// Resize passes just the channels that both layouts have.
void CopyVertexChannels(uint32_t vertexCount, uint32_t channelMask, const VertexData& source,
                        const uint8_t* sourceData, const VertexData& destination, uint8_t* destinationData)
{
    for (int32_t channel = 0; channel < kShaderChannelCount; ++channel)
    {
        if (!(channelMask & ChannelBit(channel)))
            continue;
        const ChannelInfo& from = source.m_Channels[channel];
        const ChannelInfo& to = destination.m_Channels[channel];
        if (!CanConvert(from.format, to.format))
        {
            KV_LOG_ERROR("Unsupported conversion of vertex formats");
            // Gives up this channel alone; the remaining ones are still copied.
            continue;
        }
        const uint32_t fromStride = source.m_Streams[from.stream].stride;
        const uint32_t toStride = destination.m_Streams[to.stream].stride;
        const uint8_t* in = sourceData + source.m_Streams[from.stream].offset + from.offset;
        uint8_t* out = destinationData + destination.m_Streams[to.stream].offset + to.offset;
        if (from.format == to.format)
        {
            // Float 3 to float 4 copies 12 bytes and zeroes 4; float 4 to float 2 copies 8 and
            // zeroes none.
            const uint32_t copied = std::min(from.Size(), to.Size());
            CopySameFormat(in, fromStride, out, toStride, vertexCount, copied, to.Size() - copied);
            continue;
        }
        const uint32_t fromSize = GetVertexFormatSize(from.format);
        const uint32_t toSize = GetVertexFormatSize(to.format);
        for (uint32_t vertex = 0; vertex < vertexCount; ++vertex, in += fromStride, out += toStride)
        {
            // Runs over the destination's components, so surplus source components are dropped.
            for (uint32_t component = 0; component < to.dimension; ++component)
            {
                const float value = component < from.dimension ? ReadComponent(from.format, in + component * fromSize)
                                                               : PadValue(channel, component);
                WriteComponent(to.format, out + component * toSize, value);
            }
        }
    }
}
