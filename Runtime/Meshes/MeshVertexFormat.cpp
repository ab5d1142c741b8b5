#include "Runtime/Meshes/MeshVertexFormat.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/Meshes/Mesh.h"

namespace
{
// The kinds of GfxDevice::GetDefaultVertexBuffer: 1 for directions, 0 for the rest.
int32_t DefaultStreamKind(int32_t channel)
{
    return channel == kShaderChannelNormal || channel == kShaderChannelTangent ? 1 : 0;
}
} // namespace

DefaultChannelStreams AddDefaultChannelStreams(GfxDevice& device, MeshBuffers& buffers, uint32_t vertexCount,
                                               uint32_t requiredChannels, uint32_t availableChannels)
{
    DefaultChannelStreams defaults;
    int32_t kindStream[2] = {-1, -1};
    for (int32_t channel = 0; channel < kShaderChannelCount; ++channel)
    {
        if (!(requiredChannels & ~availableChannels & ChannelBit(channel)))
            continue;
        const int32_t kind = DefaultStreamKind(channel);
        if (kindStream[kind] < 0)
        {
            if (buffers.streamCount >= MeshBuffers::kMaxStreams)
                continue;
            uint32_t stride = 0;
            VertexBuffer* buffer = device.GetDefaultVertexBuffer(kind, vertexCount, stride);
            if (!buffer)
                continue;
            kindStream[kind] = int32_t(buffers.streamCount);
            buffers.streams[buffers.streamCount++] = {buffer, stride};
        }
        defaults.channels |= ChannelBit(channel);
        defaults.stream[channel] = uint8_t(kindStream[kind]);
    }
    return defaults;
}

MeshVertexFormat::MeshVertexFormat(const ChannelLayout& channels) : m_Layout(channels)
{
    uint32_t streams = 0;
    for (int32_t channel = 0; channel < kShaderChannelCount; ++channel)
        if (m_Layout[channel].IsValid())
        {
            m_Channels |= ChannelBit(channel);
            streams |= 1u << m_Layout[channel].stream;
        }
    while (streams & (1u << m_StreamCount))
        ++m_StreamCount;
}

VertexDeclaration* MeshVertexFormat::GetVertexDeclaration(GfxDevice& device, const MeshVertexFormat* extra,
                                                          const DefaultChannelStreams& defaults) const
{
    VertexChannelsLayout layout;
    for (int32_t channel = 0; channel < kShaderChannelCount; ++channel)
    {
        VertexChannelDesc& desc = layout.channels[channel];
        if (m_Layout[channel].IsValid())
        {
            const ChannelInfo& info = m_Layout[channel];
            desc = {info.stream, info.offset, info.format, info.dimension};
        }
        else if (extra && extra->m_Layout[channel].IsValid())
        {
            const ChannelInfo& info = extra->m_Layout[channel];
            desc = {uint8_t(info.stream + m_StreamCount), info.offset, info.format, info.dimension};
        }
        else if (defaults.channels & ChannelBit(channel))
            desc = {defaults.stream[channel], 0, kChannelFormatColor, 4};
    }
    return device.GetVertexDeclaration(layout);
}

const MeshVertexFormat* MeshVertexFormatManager::GetMeshVertexFormat(const VertexData& vertices)
{
    ChannelLayout layout;
    for (int32_t channel = 0; channel < kShaderChannelCount; ++channel)
        layout[channel] = vertices.GetChannel(channel);
    std::unique_ptr<MeshVertexFormat>& format = m_Formats[layout];
    if (!format)
        format = std::make_unique<MeshVertexFormat>(layout);
    return format.get();
}

MeshVertexFormatManager& GetMeshVertexFormatManager()
{
    static MeshVertexFormatManager manager;
    return manager;
}
