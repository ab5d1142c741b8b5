#pragma once
// Textures of the Metal device: the identifier table with each texture's sampling description,
// the sampler cache (one sampler state per description), the engine's texture and render-texture
// formats as Metal pixel formats, and the uploads.
#include <cstdint>
#include <cstring>
#include <map>
#include <unordered_map>

#include "Host/Metal/Metal.h"
#include "Runtime/GfxDevice/RenderSurface.h"

// The sampling of a texture and the sampler cache's key.
struct MetalSamplerDesc
{
    uint32_t reserved = 0;
    // 0 point, 1 bilinear, 2 trilinear.
    uint8_t filter = 0;
    // 0 repeat, 1 (to 3) clamp.
    uint8_t wrap = 0;
    uint8_t anisotropy = 0;
    // Bit 0: the parameters were set.
    uint8_t flags = 0;
};
static_assert(sizeof(MetalSamplerDesc) == 8, "compared byte by byte");

struct MetalTextureRecord
{
    mtl::TextureRef texture;
    MetalSamplerDesc sampler;
};

// Identifier to record; records stay where they are while they live.
class MetalTextureTable
{
public:
    MetalTextureRecord* Find(TextureID id);
    // Replaces the texture of a known identifier, else adds a record (flags 2 for an external one).
    void Register(TextureID id, mtl::TextureRef texture, bool external);
    // False when the identifier had no record.
    bool Remove(TextureID id);
    size_t Size() const { return m_Records.size(); }
    void Clear() { m_Records.clear(); }

private:
    std::unordered_map<TextureID, MetalTextureRecord> m_Records;
};

class MetalSamplerCache
{
public:
    const mtl::SamplerStateRef& Get(const MetalSamplerDesc& desc);
    size_t Size() const { return m_Samplers.size(); }
    void Clear() { m_Samplers.clear(); }

private:
    struct BytewiseLess
    {
        bool operator()(const MetalSamplerDesc& a, const MetalSamplerDesc& b) const
        {
            return std::memcmp(&a, &b, sizeof(a)) < 0;
        }
    };
    std::map<MetalSamplerDesc, mtl::SamplerStateRef, BytewiseLess> m_Samplers;
};

// The pixel format of an engine texture format (sRGB form for colour space 1), and the format
// the pixel data must be converted to first (the format itself when none).
struct MetalTextureFormat
{
    mtl::PixelFormat pixelFormat = mtl::kPixelFormatInvalid;
    int32_t uploadFormat = 0;
};
MetalTextureFormat MetalPixelFormatForTexture(int32_t format, bool sRGB);
mtl::PixelFormat MetalPixelFormatForRenderTexture(int32_t format, bool sRGB);
// The engine texture format a surface texture reads back in.
int32_t MetalReadbackFormat(mtl::PixelFormat format);
// The smallest side of a level of the format (block sizes).
int32_t MetalMinimumTextureSize(int32_t format, bool cube);
// The levels made of a mip chain: those not below the format's minimum size.
int32_t MetalUploadLevelCount(int32_t format, int32_t mipCount, bool cube);
