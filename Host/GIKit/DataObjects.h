#pragma once
// The precomputed data the kit reads: each kind's stream starts with the kit header (magic,
// version), then its fixed part and its data blocks. Readers return the object, or null on a bad
// magic, version, size or (except for material data) a short read; objects and their block
// buffers come from the kit allocator and go back through ReleaseDataObject.
//
// Our payloads:
// - system core: header GUID (16), output width, height, flags (bit 0 directional), point count
//   (int32 each), zeros; block 0 = width x height uint32 point indices (kNoPoint for none).
// - input workspace: block 0 = InputPoint records, one per point.
// - visibility (opaque, read by the engine): n x n bytes, row k what point k sees of j (/255).
// - material data: block 0 = each point's material GUID.
// - probe-set core: header GUID (16), probe count (int32); positions come with the allocation.
#include <cstdint>

#include "Host/GIKit/GeoStream.h"
#include "Runtime/Core/Hashing/Hash128.h"

namespace gikit
{
constexpr uint32_t kGeoMagic = 0xAD105174;
constexpr uint32_t kInputWorkspaceVersion = 16;
constexpr uint32_t kMaterialDataVersion = 11;
constexpr uint32_t kRadSystemCoreVersion = 36;
constexpr uint32_t kRadProbeSetCoreVersion = 29;
// Larger blocks are taken as damage, not allocated.
constexpr int32_t kMaxBlockBytes = 1 << 28;
constexpr uint32_t kNoPoint = 0xFFFFFFFFu;

struct DataBlock
{
    uint16_t wordA = 0;
    uint16_t wordB = 0;
    int32_t length = 0;
    void* data = nullptr; // 16-byte aligned; null when length is below 1
};

struct InputPoint
{
    float position[3];
    float normal[3];
    float u, v;
};
static_assert(sizeof(InputPoint) == 32);

struct InputWorkspace
{
    Hash128 id;
    DataBlock blocks[5];
};

// Blocks 2 and 3 of the stream (block 1 is skipped).
struct ClusterAlbedoWorkspaceMaterialData
{
    Hash128 id;
    DataBlock blocks[2];
};

// Blocks 1 and 3 of the stream are kept, in slots 0 and 2.
struct RadSystemCore
{
    static constexpr int kHeaderBytes = 48;
    uint8_t header[kHeaderBytes] = {};
    DataBlock blocks[4];

    Hash128 GetGuid() const;
    int32_t GetWidth() const;
    int32_t GetHeight() const;
    bool IsDirectional() const;
    int32_t GetPointCount() const;
};

// Blocks 1, 3, 4, 5 and 6 of the stream are kept, in their slots.
struct RadProbeSetCore
{
    static constexpr int kHeaderBytes = 128;
    uint8_t header[kHeaderBytes] = {};
    DataBlock blocks[6];

    Hash128 GetGuid() const;
    int32_t GetProbeCount() const;
};

// streamLength: the bytes the stream holds from position 0.
InputWorkspace* ReadInputWorkspace(IGeoStream& stream, uint64_t streamLength);
// A truncated stream still gives the object with the bytes it held.
ClusterAlbedoWorkspaceMaterialData* ReadClusterAlbedoWorkspaceMaterialData(IGeoStream& stream, uint64_t streamLength);
RadSystemCore* ReadRadSystemCore(IGeoStream& stream, uint64_t streamLength);
RadProbeSetCore* ReadRadProbeSetCore(IGeoStream& stream, uint64_t streamLength);

// Frees the block buffers, then the object; null is ignored.
void ReleaseDataObject(InputWorkspace* object);
void ReleaseDataObject(ClusterAlbedoWorkspaceMaterialData* object);
void ReleaseDataObject(RadSystemCore* object);
void ReleaseDataObject(RadProbeSetCore* object);

// An image of 32-bit texels (R, G, B, X) stored as a chunked container: a "FORM" chunk of form
// type "RTEX" holding "VERS", "BODY" (width, height, two words, texels) and skipped others.
class GeoRGBXTexture
{
public:
    // Created empty through the kit allocator; Release frees it and its texels.
    static GeoRGBXTexture* Create();
    void Release();
    ~GeoRGBXTexture();

    // A body larger than the stream's bytes left fails before its texels are taken.
    bool Load(IGeoStream& stream, uint64_t streamLength);

    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    uint32_t GetExtraWord(int index) const { return m_ExtraWords[index]; }
    const uint32_t* GetTexels() const { return m_Texels; }

private:
    bool LoadBody(IGeoStream& stream, uint32_t length, uint64_t streamLength);

    int32_t m_Width = 0;
    int32_t m_Height = 0;
    uint32_t m_ExtraWords[2] = {};
    uint32_t* m_Texels = nullptr;
};
// Most texels a GeoRGBXTexture takes.
constexpr int64_t kMaxRGBXTexels = int64_t(1) << 26;
} // namespace gikit
