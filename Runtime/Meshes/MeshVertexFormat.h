#pragma once
// The vertex formats of meshes: one shared record per channel and stream layout, which makes the
// device's vertex declarations for draws that need more channels than the mesh holds or take
// streams from a second mesh. Main thread only.
#include <map>
#include <memory>

#include "Runtime/Meshes/VertexData.h"

class GfxDevice;
class VertexDeclaration;
struct MeshBuffers;

// Required channels no stream provides, each read from a default stream appended to the draw's
// streams (white for colour and texture coordinates, (0, 0, 1) for normal and tangent).
struct DefaultChannelStreams
{
    uint32_t channels = 0;
    std::array<uint8_t, kShaderChannelCount> stream{};
};

// Appends at most one default stream of each kind to the buffers; none without a device buffer.
DefaultChannelStreams AddDefaultChannelStreams(GfxDevice& device, MeshBuffers& buffers, uint32_t vertexCount,
                                               uint32_t requiredChannels, uint32_t availableChannels);

class MeshVertexFormat
{
public:
    explicit MeshVertexFormat(const ChannelLayout& channels);

    uint32_t GetAvailableChannels() const { return m_Channels; }
    // Streams that hold channels, counted from stream 0 up to the first empty one.
    uint32_t GetStreamCount() const { return m_StreamCount; }
    const ChannelLayout& GetLayout() const { return m_Layout; }

    // The device's declaration of this layout, with the extra format's channels in the streams
    // after this format's and the defaults where they were appended; the device caches it.
    VertexDeclaration* GetVertexDeclaration(GfxDevice& device, const MeshVertexFormat* extra,
                                            const DefaultChannelStreams& defaults) const;

private:
    ChannelLayout m_Layout;
    uint32_t m_Channels = 0;
    uint32_t m_StreamCount = 0;
};

class MeshVertexFormatManager
{
public:
    // The one format of the vertex data's layout, made on first request.
    const MeshVertexFormat* GetMeshVertexFormat(const VertexData& vertices);
    size_t GetCount() const { return m_Formats.size(); }

private:
    struct LayoutLess
    {
        bool operator()(const ChannelLayout& a, const ChannelLayout& b) const { return CompareChannelLayouts(a, b); }
    };
    std::map<ChannelLayout, std::unique_ptr<MeshVertexFormat>, LayoutLess> m_Formats;
};

MeshVertexFormatManager& GetMeshVertexFormatManager();
