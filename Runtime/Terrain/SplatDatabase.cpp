/*
 * Bakes a terrain's splat layers into two small textures: a base map blended from the splat
 * textures, and a metallic map blended from one constant colour per splat. Both use the alpha maps
 * as weights, four splats to a map. On load the resolutions are clamped, missing alpha maps are
 * created and the bake runs, in that order, because each step reads what the one before settled.
 * Later changes set a dirty flag that UpdateBaseMapIfDirty acts on, while GetBaseMap rebakes when
 * the active colour space has changed.
 */
#include "Runtime/Terrain/SplatDatabase.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/GfxDevice/ImageReference.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"
#include "Runtime/Terrain/OwnedObject.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
constexpr int32_t kClampWrapMode = 1;

// A value in 16.16 fixed point; stored settings that would not fit (or are not numbers) land on
// the nearest value that does.
int32_t ToFixed(double value)
{
    const double fixed = value * 65536.0;
    // The negated test catches NaN as well as values that are too low; NaN becomes 0.
    if (!(fixed > -1073741824.0))
        return fixed != fixed ? 0 : -1073741824;
    return fixed < 1073741824.0 ? int32_t(fixed) : 1073741824;
}

// Each channel of a packed colour times weight / 256, two channels a multiply.
uint32_t ScaleColor(uint32_t color, uint32_t weight)
{
    // Masking leaves eight empty bits above each channel, so a product of at most 255 * 255 cannot
    // spill into its neighbour. A channel of 200 with weight 128 gives 100; 255 with weight 255
    // gives 254.
    return (((color & 0x00FF00FFu) * weight >> 8) & 0x00FF00FFu) |
           (((color >> 8) & 0x00FF00FFu) * weight & 0xFF00FF00u);
}

uint32_t PackColor(const ColorRGBA32& color)
{
    return uint32_t(color.r) | uint32_t(color.g) << 8 | uint32_t(color.b) << 16 | uint32_t(color.a) << 24;
}

// One splat's texture as the base map walks it: the mip level's pixels and the 16.16 walk.
struct SplatSampler
{
    std::vector<uint32_t> texels;
    int32_t width = 1;
    // A position is wrapped by AND with its mask, so its whole part stays inside the texture.
    // Width 4 gives 0x3FFFF: an offset of -1.0 is 0xFFFF0000 and wraps to 0x30000, texel 3. The
    // wrap is an exact repeat when the side is a power of two.
    uint32_t maskX = 0;
    uint32_t maskZ = 0;
    uint32_t stepX = 0;
    uint32_t stepZ = 0;
    uint32_t startX = 0;
    // Carried on from row to row, whereas the x walk restarts from startX on each row.
    uint32_t z = 0;
};
} // namespace

size_t SplatDatabase::GetDrawnSplatCount() const
{
    return std::min<size_t>(m_Splats.size(), kMaxDrawnSplats);
}

void SplatDatabase::ClampResolutions()
{
    for (int32_t* resolution : {&m_AlphamapResolution, &m_BaseMapResolution})
    {
        if (*resolution >= 1 && *resolution <= kMaxMapResolution)
            continue;
        KV_LOG_ERROR_OBJECT("Terrain data's map resolution " + std::to_string(*resolution) +
                                " is outside 1 to 4096; the nearest is used",
                            m_Owner->GetInstanceID());
        *resolution = std::clamp(*resolution, 1, kMaxMapResolution);
    }
    // Runs after the clamp, so the search starts from a side of at most 4096. A terrain without
    // splats counts as one weight per pixel.
    m_BaseMapResolution =
        FitMapWeights(m_BaseMapResolution, std::max<uint64_t>(1, GetDrawnSplatCount()), "base map");
}

int32_t SplatDatabase::FitMapWeights(int32_t side, uint64_t weightsPerPixel, const char* map) const
{
    int32_t fitted = side;
    // The product is taken in 64 bits, and each halving of an even side quarters it: 4096 a side
    // with 32 weights is 536870912, 2048 a side is 134217728. The loop stops at 1 whatever the
    // limit.
    while (fitted > 1 && uint64_t(fitted) * uint64_t(fitted) * weightsPerPixel > kMaxMapWeights)
        fitted /= 2;
    if (fitted != side)
        KV_LOG_ERROR_OBJECT("Terrain data's " + std::string(map) + " of " + std::to_string(side) +
                                " pixels a side would hold more than " + std::to_string(kMaxMapWeights) +
                                " weights; " + std::to_string(fitted) + " is used",
                            m_Owner->GetInstanceID());
    return fitted;
}

Texture2D* SplatDatabase::GetAlphaTexture(int32_t index) const
{
    // An index past the end and an empty slot both give null, so callers treat them alike as a
    // missing map.
    if (index < 0 || size_t(index) >= m_AlphaTextures.size())
        return nullptr;
    return m_AlphaTextures[size_t(index)];
}

void SplatDatabase::AwakeFromLoad()
{
    // The extra splats stay in the list; GetDrawnSplatCount keeps them out of the alpha maps and
    // the bake.
    if (m_Splats.size() > kMaxDrawnSplats)
        KV_LOG_ERROR_OBJECT("Terrain data has " + std::to_string(m_Splats.size()) +
                                " splats; only the first 32 are drawn",
                            m_Owner->GetInstanceID());
    ClampResolutions();
    CreateMissingAlphamaps();
    RecalculateBaseMap();
}

void SplatDatabase::Cleanup()
{
    // Only the two baked maps are destroyed. Their references are reset, so the next bake creates
    // new ones; the alpha maps are left alone.
    DestroyIfAlive(m_BaseMap);
    DestroyIfAlive(m_MetallicMap);
}

void SplatDatabase::UpdateBaseMapIfDirty()
{
    // The flag is cleared only at the end of a complete bake, so a failed one is tried again on
    // the next call.
    if (m_BaseMapDirty)
        RecalculateBaseMap();
}

Texture2D* SplatDatabase::GetBaseMap()
{
    // The way splats are blended depends on the active colour space, so pixels baked under another
    // one are out of date.
    if (m_ColorSpace != GetActiveColorSpace())
        RecalculateBaseMap();
    return m_BaseMap.Dereference();
}

Texture2D* SplatDatabase::GetMetallicMap() const
{
    // No colour space test is needed here, because the metallic blend is the same in either space.
    return m_MetallicMap.Dereference();
}

void SplatDatabase::SetMaterialRequiresMetallic(bool required)
{
    // Only a real change marks the map dirty, so setting the same value repeatedly causes no
    // rebake.
    if (m_MaterialRequiresMetallic != required)
        m_BaseMapDirty = true;
    m_MaterialRequiresMetallic = required;
}

void SplatDatabase::SetMaterialRequiresSmoothness(bool required)
{
    if (m_MaterialRequiresSmoothness != required)
        m_BaseMapDirty = true;
    m_MaterialRequiresSmoothness = required;
}

void SplatDatabase::CreateMissingAlphamaps()
{
    // One map holds four splats, rounded up: 5 splats need (5 + 3) / 4 = 2 maps, and none need 0.
    const size_t needed = (GetDrawnSplatCount() + 3) / 4;
    if (m_AlphaTextures.size() < needed)
        m_AlphaTextures.resize(needed);
    // The missing maps are counted before any is made, because the size limit applies to all of
    // them together at four weights a pixel each.
    size_t missing = 0;
    for (size_t i = 0; i < needed; ++i)
        missing += GetAlphaTexture(int32_t(i)) ? 0 : 1;
    if (missing == 0)
        return;
    m_AlphamapResolution = FitMapWeights(m_AlphamapResolution, 4 * uint64_t(missing), "alpha map");
    const int32_t side = m_AlphamapResolution;
    for (size_t i = 0; i < needed; ++i)
    {
        if (GetAlphaTexture(int32_t(i)))
            continue;
        Texture2D* map = CreateObject<Texture2D>(kMemBaseObject);
        map->Reset();
        map->InitTexture(side, side, kTexFormatARGB32, Texture2D::kMipmapMask);
        map->SetWrapMode(kClampWrapMode);
        ImageReference image;
        if (map->GetWriteImageReference(image, 0, 0))
        {
            // Red in map 0 is the weight of splat 0, so a new terrain is covered by its first
            // splat; later maps start with no weight.
            const ColorRGBA32 fill = i == 0 ? ColorRGBA32(255, 0, 0, 0) : ColorRGBA32(0, 0, 0, 0);
            const std::vector<ColorRGBA32> pixels(size_t(side) * size_t(side), fill);
            map->SetPixels32(0, pixels.data(), int32_t(pixels.size()));
        }
        else
        {
            KV_LOG_ERROR_OBJECT("Unable to retrieve image reference", m_Owner->GetInstanceID());
        }
        map->Apply(true, false);
        map->SetName(("SplatAlpha " + std::to_string(m_AlphaTextures.size())).c_str());
        m_AlphaTextures[i] = PPtr<Texture2D>(map);
        // The baked maps were blended without this map, so they must be rebuilt.
        m_BaseMapDirty = true;
    }
}

// Fills weights with one byte per splat for each pixel, the splats of a pixel side by side: splat
// s of pixel p is at p * splats + s. It may change m_AlphamapResolution, so callers must read that
// afterwards.
void SplatDatabase::GatherAlphamaps(dynamic_array<uint8_t>& weights)
{
    const int32_t owner = m_Owner->GetInstanceID();
    const size_t checked = std::min<size_t>(m_AlphaTextures.size(), (kMaxDrawnSplats + 3) / 4);
    for (size_t i = 0; i < checked; ++i)
    {
        const std::string index = std::to_string(i);
        Texture2D* map = GetAlphaTexture(int32_t(i));
        if (!map)
        {
            KV_LOG_ERROR_OBJECT("splatdatabase alphamap " + index + " is null", owner);
            continue;
        }
        if (map->GetDataWidth() == m_AlphamapResolution)
            continue;
        if (i == 0)
        {
            KV_LOG_WARNING_OBJECT("splatdatabase alphamap " + index +
                                      " texture size doesn't match alphamap resolution setting: please resave the "
                                      "terrain asset.",
                                  owner);
            // Map 0 decides the resolution for all. Maps of another size are only reported here;
            // the copy below skips them.
            m_AlphamapResolution = std::clamp(map->GetDataWidth(), 1, kMaxMapResolution);
        }
        else
        {
            KV_LOG_ERROR_OBJECT(
                "splatdatabase alphamap " + index + " texture size doesn't match to other alphamap textures.", owner);
        }
    }
    const size_t side = size_t(m_AlphamapResolution);
    const size_t splats = GetDrawnSplatCount();
    weights.clear();
    // Everything starts at zero, so the splats of a skipped map add nothing to the blend.
    weights.resize(side * side * splats, uint8_t(0));
    std::vector<ColorRGBA32> pixels(side * side);
    for (size_t i = 0; i < m_AlphaTextures.size() && 4 * i < splats; ++i)
    {
        Texture2D* map = GetAlphaTexture(int32_t(i));
        // The sizes are compared before the pixels are read, because the buffer holds exactly side
        // * side of them.
        const bool valid = map && size_t(map->GetDataWidth()) == side && size_t(map->GetDataHeight()) == side &&
                           map->GetPixels32(0, pixels.data(), int32_t(pixels.size()));
        if (!valid)
        {
            KV_LOG_ERROR_OBJECT("splatdatabase alphamap " + std::to_string(i) + " is invalid", owner);
            continue;
        }
        // The last map may be partly used: with 6 splats, map 1 supplies only its red and green
        // channels.
        const size_t channels = std::min<size_t>(4, splats - 4 * i);
        for (size_t p = 0; p < pixels.size(); ++p)
        {
            const uint8_t rgba[4] = {pixels[p].r, pixels[p].g, pixels[p].b, pixels[p].a};
            for (size_t k = 0; k < channels; ++k)
                weights[p * splats + 4 * i + k] = rgba[k];
        }
    }
}

// Returns a map of the wanted side, with mipmaps. A fitting map is reused as it is and an
// unfitting one is set up again in the same object. On failure the object is destroyed, so the
// caller must replace its reference with the result.
Texture2D* SplatDatabase::PrepareMap(Texture2D* map, int32_t side)
{
    if (!map)
    {
        map = CreateObject<Texture2D>(kMemBaseObject);
        map->Reset();
    }
    else if (map->GetDataWidth() == side && map->GetDataHeight() == side &&
             map->GetTextureFormat() == kTexFormatRGBA32 && map->HasMipMap())
    {
        return map;
    }
    if (!map->InitTexture(side, side, kTexFormatRGBA32, Texture2D::kMipmapMask))
    {
        Object::DestroySingle(map);
        return nullptr;
    }
    return map;
}

void SplatDatabase::RecalculateBaseMap()
{
    ClampResolutions();
    const int32_t owner = m_Owner->GetInstanceID();
    const int32_t baseSide = m_BaseMapResolution;
    Texture2D* baseMap = PrepareMap(m_BaseMap.Dereference(), baseSide);
    // A quarter of the base map's side, but no finer than the alpha map and at least 1: base 1024
    // with alpha 512 gives 256. If the base map failed, the old metallic map is passed through so
    // that its reference is not lost.
    Texture2D* metallicMap =
        baseMap ? PrepareMap(m_MetallicMap.Dereference(), std::max(1, std::min(m_AlphamapResolution, baseSide / 4)))
                : m_MetallicMap.Dereference();
    // Stored before the failure test: PrepareMap may have destroyed the old object or created a
    // new one, and the members must follow either way.
    m_BaseMap = PPtr<Texture2D>(baseMap);
    m_MetallicMap = PPtr<Texture2D>(metallicMap);
    ImageReference base;
    ImageReference metallic;
    if (!baseMap || !metallicMap || !baseMap->GetWriteImageReference(base, 0, 0) ||
        !metallicMap->GetWriteImageReference(metallic, 0, 0))
    {
        KV_LOG_ERROR_OBJECT("Unable to create base map", owner);
        return;
    }

    const Vector3f size = m_Owner->GetHeightmap().GetSize();
    const size_t splats = GetDrawnSplatCount();
    std::vector<SplatSampler> samplers(splats);
    bool anySRGB = false;
    for (size_t s = 0; s < splats; ++s)
    {
        const SplatPrototype& splat = m_Splats[s];
        SplatSampler& sampler = samplers[s];
        Texture2D* texture = splat.texture;
        int32_t width = 1;
        int32_t height = 1;
        if (!texture)
        {
            KV_LOG_ERROR_OBJECT("TerrainData is missing splat texture " + std::to_string(s) + ".", owner);
            // A missing texture counts as one white texel; its steps stay 0, so every lookup lands
            // on it.
            sampler.texels.assign(1, 0xFFFFFFFFu);
        }
        else
        {
            anySRGB = anySRGB || texture->GetStoredColorSpace() != 0;
            const double tilesX = double(size.x) / double(splat.tileSize.x);
            const double tilesZ = double(size.z) / double(splat.tileSize.y);
            // Base map pixels covered by one tile. The lower bound avoids a division by zero for
            // tiny tiles, and the upper one keeps the product within 1e18, which fits 64 bits.
            const int64_t pixelsX = std::max<int64_t>(1, int64_t(std::clamp(double(baseSide) / tilesX, 0.0, 1e9)));
            const int64_t pixelsZ = std::max<int64_t>(1, int64_t(std::clamp(double(baseSide) / tilesZ, 0.0, 1e9)));
            const int64_t quotient = int64_t(texture->GetDataWidth()) * texture->GetDataHeight() / (pixelsX * pixelsZ);
            // The quotient compares areas, so half its log2 is the number of halvings per side.
            // With 100 tiles across a 1024 base map a tile covers 10 pixels; a 512 texture gives
            // 262144 / 100 = 2621, and so mip 5, 16 texels wide.
            int32_t mip = quotient > 0 ? int32_t(std::log2(double(quotient)) * 0.5) : 0;
            mip = std::clamp(mip, 0, std::max(0, texture->CountMipmaps() - 1));
            const int32_t minimum = GetTextureFormatMinimumSize(texture->GetTextureFormat());
            // Small mips are read at no less than the format's minimum size, and a shift that
            // reaches 0 still leaves one texel.
            width = std::max(texture->GetDataWidth() >> mip, std::max(1, minimum));
            height = std::max(texture->GetDataHeight() >> mip, std::max(1, minimum));
            std::vector<ColorRGBA32> pixels(size_t(width) * size_t(height));
            // Zeros stay in place if the read fails, so such a splat blends as black.
            sampler.texels.assign(pixels.size(), 0);
            if (!texture->GetPixels32(mip, pixels.data(), int32_t(pixels.size())))
            {
                KV_LOG_ERROR_OBJECT("Failed to get pixels of splat texture", owner);
            }
            else
            {
                // The base map's alpha carries smoothness when the material wants it; a texture
                // with an alpha channel of its own keeps that instead.
                const bool replaceAlpha =
                    m_MaterialRequiresSmoothness && !HasAlphaTextureFormat(texture->GetTextureFormat());
                const uint8_t smoothness = ColorChannelToByte(splat.smoothness); // a NaN set by a script reads as 0
                for (size_t p = 0; p < pixels.size(); ++p)
                {
                    if (replaceAlpha)
                        pixels[p].a = smoothness;
                    sampler.texels[p] = PackColor(pixels[p]);
                }
            }
            // Texels to advance per base map pixel: 100 tiles of 16 texels over 1024 pixels is
            // 1.5625, or 102400 in fixed point.
            sampler.stepX = uint32_t(ToFixed(tilesX * width / baseSide));
            sampler.stepZ = uint32_t(ToFixed(tilesZ * height / baseSide));
            sampler.startX = uint32_t(ToFixed(double(splat.tileOffset.x) / double(splat.tileSize.x) * width));
            sampler.z = uint32_t(ToFixed(double(splat.tileOffset.y) / double(splat.tileSize.y) * height));
        }
        sampler.width = width;
        sampler.maskX = (uint32_t(width) << 16) - 1;
        sampler.maskZ = (uint32_t(height) << 16) - 1;
        // Half a step moves the first sample to the middle of its pixel; the mask also wraps
        // negative offsets.
        sampler.z = (sampler.z + sampler.stepZ / 2) & sampler.maskZ;
    }
    // One sRGB texture is enough to switch the whole blend to the linear path.
    const bool linear = anySRGB && GetActiveColorSpace() == 1;
    baseMap->SetStoredColorSpace(anySRGB ? 1 : 0);

    dynamic_array<uint8_t> weights(kMemTempAlloc);
    // Has to run before the alpha side is read below, since it may take over the size of map 0.
    GatherAlphamaps(weights);
    const uint32_t alphaSide = uint32_t(m_AlphamapResolution);
    // Rounded down, so the last pixel stays inside the alpha map. With alpha 512 and base 1024 the
    // step is 32768, and column 3 reads alpha pixel 1.
    const uint32_t alphaStep = (alphaSide << 16) / uint32_t(baseSide);
    // The walk's state in plain arrays and the row written through a pointer of its own, so the
    // compiler keeps the positions in registers instead of reloading them after every store.
    std::vector<uint32_t> positionX(splats);
    std::vector<const uint32_t*> texelRows(splats);
    for (int32_t row = 0; row < baseSide; ++row)
    {
        uint32_t* __restrict out = reinterpret_cast<uint32_t*>(base.data + size_t(row) * size_t(base.rowBytes));
        for (size_t s = 0; s < splats; ++s)
        {
            SplatSampler& sampler = samplers[s];
            positionX[s] = (sampler.startX + sampler.stepX / 2) & sampler.maskX;
            // The z position is fixed for a whole row, so the texel row is looked up once here and
            // not for each pixel.
            texelRows[s] = sampler.texels.data() + size_t(sampler.z >> 16) * size_t(sampler.width);
        }
        const uint8_t* alphaRow = weights.data() + size_t((uint32_t(row) * alphaStep) >> 16) * alphaSide * splats;
        for (int32_t column = 0; column < baseSide; ++column)
        {
            const uint8_t* w = alphaRow + size_t((uint32_t(column) * alphaStep) >> 16) * splats;
            // Without splats the base map is plain white; otherwise the weighted colours are added
            // up from zero.
            uint32_t pixel = splats == 0 ? 0xFFFFFFFFu : 0u;
            if (linear)
            {
                float sums[4] = {0, 0, 0, 0};
                for (size_t s = 0; s < splats; ++s)
                {
                    const uint32_t texel = texelRows[s][positionX[s] >> 16];
                    const float weight = float(w[s]) / 255.0f;
                    for (int32_t c = 0; c < 4; ++c)
                    {
                        const float channel = float((texel >> (8 * c)) & 0xFF) / 255.0f;
                        // Squaring stands in for sRGB decoding and the square root below for
                        // encoding. White at weight 128 over black comes out as 180 here, against
                        // 127 in the direct blend.
                        sums[c] += channel * channel * weight;
                    }
                    positionX[s] = (positionX[s] + samplers[s].stepX) & samplers[s].maskX;
                }
                if (splats != 0)
                    for (int32_t c = 0; c < 4; ++c)
                        pixel |= uint32_t(std::min(255.0f, std::sqrt(sums[c]) * 255.0f)) << (8 * c);
            }
            else
            {
                for (size_t s = 0; s < splats; ++s)
                {
                    // The packed channels are added as one integer, which relies on the weights of
                    // a pixel adding up to no more than 255 so that no channel carries into the
                    // next.
                    pixel += ScaleColor(texelRows[s][positionX[s] >> 16], w[s]);
                    positionX[s] = (positionX[s] + samplers[s].stepX) & samplers[s].maskX;
                }
            }
            out[column] = pixel;
        }
        for (SplatSampler& sampler : samplers)
            sampler.z = (sampler.z + sampler.stepZ) & sampler.maskZ;
    }

    std::vector<uint32_t> metallicColors(splats);
    for (size_t s = 0; s < splats; ++s)
    {
        const Vector4f& value = m_Splats[s].specularMetallic;
        // For a metallic material w is spread as grey over the three channels; otherwise x, y and
        // z are the specular colour. Alpha is packed as 255 in both cases.
        const ColorRGBAf color = m_MaterialRequiresMetallic ? ColorRGBAf(value.w, value.w, value.w, 1.0f)
                                                            : ColorRGBAf(value.x, value.y, value.z, value.w);
        metallicColors[s] = PackColor(
            ColorRGBA32(ColorChannelToByte(color.r), ColorChannelToByte(color.g), ColorChannelToByte(color.b), 255));
    }
    // The step is taken from the image's real width, because the alpha side may have changed since
    // the map was sized.
    const uint32_t metallicSide = uint32_t(metallic.width);
    const uint32_t metallicStep = (alphaSide << 16) / metallicSide;
    for (uint32_t row = 0; row < metallicSide; ++row)
    {
        uint32_t* out = reinterpret_cast<uint32_t*>(metallic.data + size_t(row) * size_t(metallic.rowBytes));
        const size_t alphaRow = size_t((row * metallicStep) >> 16) * alphaSide;
        for (uint32_t column = 0; column < metallicSide; ++column)
        {
            const uint8_t* w = weights.data() + (alphaRow + ((column * metallicStep) >> 16)) * splats;
            uint32_t pixel = 0;
            for (size_t s = 0; s < splats; ++s)
                pixel += ScaleColor(metallicColors[s], w[s]);
            out[column] = pixel;
        }
    }
    // The mip levels are derived from level 0, so they are rebuilt only once all its pixels are
    // written.
    baseMap->RebuildMipMap();
    metallicMap->RebuildMipMap();
    FinishBaseMaps();
    // Recorded last: the early return above leaves both values as they were, so a failed bake does
    // not pass for a current one.
    m_ColorSpace = GetActiveColorSpace();
    m_BaseMapDirty = false;
}

// Both maps must exist, as neither is tested for null; RecalculateBaseMap calls this only after
// checking them. The flags and wrap mode are set before the texture is awakened.
void SplatDatabase::FinishBaseMaps()
{
    for (Texture2D* map : {m_BaseMap.Dereference(), m_MetallicMap.Dereference()})
    {
        map->SetHideFlags(kTerrainHideFlags);
        map->SetWrapMode(kClampWrapMode);
        map->AwakeFromLoad(kDefaultAwakeFromLoad);
    }
}
