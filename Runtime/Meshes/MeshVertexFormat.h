#pragma once
// The vertex formats of meshes: one shared record per channel and stream layout, holding the
// device vertex declarations draws from that layout need, one per requested channel mask and
// additional-stream format. A required channel the streams lack reads a default stream of the
// device. Main thread only.
//
// One MeshVertexFormat per channel and stream layout (MeshVertexFormatManager, process-wide; IDs
// from 1 in creation order; by layout, vertex data or the default layout of a mask). Each format
// keeps its declarations in a sorted array keyed by the requested mask (cut to the device's
// required channels, its own and the texture coordinates), with the additional format's ID in the
// high half; a device of another creation serial starts the array again, so no declaration of a
// destroyed device is handed out. A declaration feeds each requested channel from the additional
// format's streams (after the format's own, winning a channel both hold), else the format's, else
// the last present texture coordinate, else, for a required channel
// (GraphicsCaps::optionalVertexChannels), the default stream of its kind (kind 0 for colour and the
// rest, kind 1 for normal and tangent; numbered on first use after the mesh's streams).
// AddDefaultVertexStreams appends those streams in the same order and refuses (false, nothing
// appended) what would make more than four streams. The benchmark
// (Benchmarks/MeshVertexFormatBenchmarks.cpp) runs a cache hit beside the OpenGL ES device's own
// declaration cache hit for the same layout.
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "Runtime/Meshes/VertexData.h"

class GfxDevice;
class VertexDeclaration;
struct MeshBuffers;

// The four texture coordinate channels.
inline constexpr uint32_t kTexCoordChannelsMask = 0x78;

// Appends the device's default stream of each kind that a requested, required channel missing
// from the available ones reads (kind 0 first where "COLOR" needs it); the declarations of
// MeshVertexFormat number the streams in the same order. False, with nothing appended, when the
// buffers would hold more than four streams or the device has no default buffer.
bool AddDefaultVertexStreams(GfxDevice& device, MeshBuffers& buffers, uint32_t vertexCount, uint32_t requestedChannels,
                             uint32_t availableChannels);

class MeshVertexFormat
{
public:
    // realDevice: declarations come from the render thread's real device, not the given one.
    MeshVertexFormat(uint32_t id, const ChannelLayout& layout, bool realDevice = false);

    uint32_t GetID() const { return m_ID; }
    uint32_t GetAvailableChannels() const { return m_AvailableChannels; }
    const ChannelLayout& GetLayout() const { return m_Layout; }
    // 1 + the highest stream a present channel uses; 0 without channels.
    uint32_t GetUsedStreamCount() const;

    // The declaration of the requested channels, with the additional format's channels in the
    // streams after this format's (they win where both have a channel), missing texture
    // coordinates read from the last present one, and missing required channels from the default
    // streams. Cached per (mask, additional format) and per device.
    VertexDeclaration* GetVertexDeclaration(GfxDevice& device, uint32_t requestedChannels,
                                            const MeshVertexFormat* additional) const;
    size_t GetCachedDeclarationCount() const { return m_Declarations.size(); }

private:
    VertexDeclaration* BuildVertexDeclaration(GfxDevice& device, uint32_t mask, const MeshVertexFormat* additional) const;

    uint32_t m_ID;
    uint32_t m_AvailableChannels = 0;
    ChannelLayout m_Layout;
    // Sorted by key: the mask, the additional format's ID in the high half.
    mutable std::vector<std::pair<uint64_t, VertexDeclaration*>> m_Declarations;
    // The device the cached declarations belong to.
    mutable uint64_t m_DeclarationsDeviceSerial = 0;
    bool m_RealDevice;
};

class MeshVertexFormatManager
{
public:
    // The one format of the layout, made on first request with the next ID.
    const MeshVertexFormat* GetMeshVertexFormat(const ChannelLayout& layout);
    const MeshVertexFormat* GetMeshVertexFormat(const VertexData& vertices);
    // The format of the default single-stream layout of the channels.
    const MeshVertexFormat* GetMeshVertexFormat(uint32_t channelMask);
    size_t GetCount() const { return m_Formats.size(); }

private:
    struct LayoutLess
    {
        bool operator()(const ChannelLayout& a, const ChannelLayout& b) const { return CompareChannelLayouts(a, b); }
    };
    std::map<ChannelLayout, std::unique_ptr<MeshVertexFormat>, LayoutLess> m_Formats;
    uint32_t m_LastID = 0;
};

MeshVertexFormatManager& GetMeshVertexFormatManager();
