/*
 * Turns a mesh's channel layout into device vertex declarations and appends the default streams
 * those declarations count on. GetVertexDeclaration cuts the request to a mask, looks it up in a
 * sorted cache and calls BuildVertexDeclaration on a miss. AddDefaultVertexStreams and
 * BuildVertexDeclaration walk the channels upwards and give a kind its stream at first use, so
 * stream numbers and bound buffers agree only while both keep that order and share
 * DefaultStreamKind. The manager owns the formats and keys them by layout, so meshes with equal
 * layouts share one cache.
 */
#include "Runtime/Meshes/MeshVertexFormat.h"

#include <algorithm>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/Meshes/Mesh.h"

namespace
{
// The kinds of GfxDevice::GetDefaultVertexBuffer: 1 for the directions, 0 for the rest.
int32_t DefaultStreamKind(int32_t channel)
{
    // The result indexes the two-entry arrays kindAdded and kindStream, so a third kind would need
    // both enlarged.
    return channel == kShaderChannelNormal || channel == kShaderChannelTangent ? 1 : 0;
}

bool IsTexCoord(int32_t channel)
{
    return (kTexCoordChannelsMask & ChannelBit(channel)) != 0;
}

// Gaps count too: a layout using streams 0 and 2 gives 3, so a stream numbered from the result
// can't collide with one in use.
uint32_t UsedStreamCount(const ChannelLayout& layout)
{
    uint32_t count = 0;
    for (const ChannelInfo& info : layout)
        if (info.IsValid())
            count = std::max(count, uint32_t(info.stream) + 1);
    return count;
}
} // namespace

bool AddDefaultVertexStreams(GfxDevice& device, MeshBuffers& buffers, uint32_t vertexCount, uint32_t requestedChannels,
                             uint32_t availableChannels)
{
    const uint32_t missing = requestedChannels & ~availableChannels & GetGraphicsCaps().optionalVertexChannels;
    bool kindAdded[2] = {false, false};
    VertexStream added[2];
    uint32_t addedCount = 0;
    // Ends once the channel's bit passes the highest missing one, and at once when nothing is
    // missing.
    for (int32_t channel = 0; channel < kShaderChannelCount && ChannelBit(channel) <= missing; ++channel)
    {
        if (!(missing & ChannelBit(channel)))
            continue;
        const int32_t kind = DefaultStreamKind(channel);
        if (kindAdded[kind])
            continue;
        kindAdded[kind] = true;
        uint32_t stride = 0;
        VertexBuffer* buffer = device.GetDefaultVertexBuffer(kind, vertexCount, stride);
        // The streams found so far sit in the local array, so leaving here keeps the caller's
        // buffers unchanged.
        if (!buffer)
            return false;
        added[addedCount++] = {buffer, stride};
    }
    // The total is tested before the first write: 3 streams plus 2 defaults is refused whole,
    // never half appended.
    if (buffers.streamCount + addedCount > uint32_t(kMeshStreamCount))
        return false;
    for (uint32_t i = 0; i < addedCount; ++i)
        buffers.streams[buffers.streamCount++] = added[i];
    return true;
}

MeshVertexFormat::MeshVertexFormat(uint32_t id, const ChannelLayout& layout, bool realDevice)
    : m_ID(id), m_Layout(layout), m_RealDevice(realDevice)
{
    for (int32_t channel = 0; channel < kShaderChannelCount; ++channel)
        if (m_Layout[size_t(channel)].IsValid())
            m_AvailableChannels |= ChannelBit(channel);
}

uint32_t MeshVertexFormat::GetUsedStreamCount() const
{
    return UsedStreamCount(m_Layout);
}

VertexDeclaration* MeshVertexFormat::GetVertexDeclaration(GfxDevice& device, uint32_t requestedChannels,
                                                          const MeshVertexFormat* additional) const
{
    // The serial check and the build must use the same device, hence one reference for both.
    GfxDevice& target = m_RealDevice ? GetRealGfxDevice() : device;
    // Declarations belong to the device that made them: another device starts a new cache.
    if (m_DeclarationsDeviceSerial != target.GetCreationSerial())
    {
        m_Declarations.clear();
        m_DeclarationsDeviceSerial = target.GetCreationSerial();
    }
    // Cutting the request before the lookup lets requests that differ only in dropped bits share
    // one entry.
    const uint32_t mask =
        requestedChannels & (GetGraphicsCaps().optionalVertexChannels | m_AvailableChannels | kTexCoordChannelsMask);
    // Additional ID 2 with mask 0x9 gives 0x0000000200000009. IDs from the manager start at 1, so
    // such a key can't equal one made without an additional format.
    const uint64_t key = additional ? (uint64_t(additional->m_ID) << 32) | mask : uint64_t(mask);
    // The iterator doubles as the insertion point that keeps the array sorted; it stays valid
    // because BuildVertexDeclaration leaves m_Declarations alone.
    const auto found = std::lower_bound(m_Declarations.begin(), m_Declarations.end(), key,
                                        [](const auto& entry, uint64_t value) { return entry.first < value; });
    if (found != m_Declarations.end() && found->first == key)
        return found->second;
    VertexDeclaration* declaration = BuildVertexDeclaration(target, mask, additional);
    // A device that could not make one is asked again next time.
    if (declaration)
        m_Declarations.insert(found, {key, declaration});
    return declaration;
}

VertexDeclaration* MeshVertexFormat::BuildVertexDeclaration(GfxDevice& device, uint32_t mask,
                                                            const MeshVertexFormat* additional) const
{
    // At least 1, so stream 0 stays reserved even for a format without channels.
    uint32_t nextStream = std::max(GetUsedStreamCount(), 1u);
    ChannelLayout extra{};
    if (additional)
    {
        // A copy, because the shift below must not reach the shared additional format. After a
        // one-stream base, its stream 0 becomes 1.
        extra = additional->m_Layout;
        for (ChannelInfo& info : extra)
            if (info.IsValid())
                info.stream = uint8_t(info.stream + nextStream);
        nextStream += additional->GetUsedStreamCount();
    }
    const uint32_t required = GetGraphicsCaps().optionalVertexChannels;
    int32_t kindStream[2] = {-1, -1};
    const ChannelInfo* lastTexCoord = nullptr;
    VertexChannelsLayout layout;
    for (int32_t channel = 0; channel < kShaderChannelCount && ChannelBit(channel) <= mask; ++channel)
    {
        // Recorded before the request test below, so an unrequested texture coordinate can still
        // feed a later requested one. Channels before the first present one get nothing from it.
        const ChannelInfo& source = extra[size_t(channel)].IsValid() ? extra[size_t(channel)] : m_Layout[size_t(channel)];
        if (IsTexCoord(channel) && source.IsValid())
            lastTexCoord = &source;
        if (!(mask & ChannelBit(channel)))
            continue;
        VertexChannelDesc& desc = layout.channels[channel];
        if (source.IsValid())
            desc = {source.stream, source.offset, source.format, source.dimension};
        else if (IsTexCoord(channel) && lastTexCoord)
            desc = {lastTexCoord->stream, lastTexCoord->offset, lastTexCoord->format, lastTexCoord->dimension};
        else if (required & ChannelBit(channel))
        {
            const int32_t kind = DefaultStreamKind(channel);
            if (kindStream[kind] < 0)
                kindStream[kind] = int32_t(nextStream++);
            // Each kind holds two values per vertex: normal at 0 and tangent at 4 in kind 1,
            // colour at 0 and the others at 4 in kind 0.
            const uint8_t offset = channel == kShaderChannelNormal || channel == kShaderChannelColor ? 0 : 4;
            desc = {uint8_t(kindStream[kind]), offset, kChannelFormatColor, 4};
        }
    }
    // A requested channel with no source keeps the default description in the layout.
    return device.GetVertexDeclaration(layout);
}

const MeshVertexFormat* MeshVertexFormatManager::GetMeshVertexFormat(const ChannelLayout& layout)
{
    // The lookup inserts an empty pointer for a new layout, which the test below takes as the
    // first request. Entries are not removed, so the returned format lives as long as the manager.
    std::unique_ptr<MeshVertexFormat>& format = m_Formats[layout];
    if (!format)
        format = std::make_unique<MeshVertexFormat>(++m_LastID, layout);
    return format.get();
}

const MeshVertexFormat* MeshVertexFormatManager::GetMeshVertexFormat(const VertexData& vertices)
{
    ChannelLayout layout;
    for (int32_t channel = 0; channel < kShaderChannelCount; ++channel)
        layout[size_t(channel)] = vertices.GetChannel(channel);
    return GetMeshVertexFormat(layout);
}

const MeshVertexFormat* MeshVertexFormatManager::GetMeshVertexFormat(uint32_t channelMask)
{
    VertexData vertices;
    // Zero vertices are enough, since only the channel layout is read afterwards. Bits beyond the
    // last channel are masked off first.
    vertices.Resize(0, channelMask & ((1u << kShaderChannelCount) - 1), 0, kDefaultStreamMasks, DefaultChannelFormats());
    return GetMeshVertexFormat(vertices);
}

MeshVertexFormatManager& GetMeshVertexFormatManager()
{
    static MeshVertexFormatManager manager;
    return manager;
}
