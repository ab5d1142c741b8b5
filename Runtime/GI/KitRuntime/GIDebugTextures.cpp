// The runtime manager's debug textures: a system's albedo or emission image, its region of an
// atlas, the lighting its input points received, and for a terrain split into a grid of systems
// the whole grid in one picture.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Host/GIKit/UpdateManager.h"
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/GI/KitRuntime/GIKitRuntimeManager.h"
#include "Runtime/GI/Realtime/GITextures.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
// The pointer leads into the lightmap settings object and is not a copy, so it is fetched anew for
// each texture. Null without lightmap settings.
const RealtimeGISceneMapping* GetDebugSceneMapping()
{
    LightmapSettings* settings = GetLightmapSettings();
    return settings ? &settings->GetRealtimeGISceneMapping() : nullptr;
}

// Kinds whose pixels lie in the system's RadiosityData, where ExtractDebugPixels can copy them
// directly.
bool IsImageKind(int32_t kind)
{
    return kind == kGIDebugAlbedo || kind == kGIDebugEmission;
}

// Kinds that are cut out of an atlas texture at the system's offset, which CreateDebugTexture does
// itself.
bool IsAtlasKind(int32_t kind)
{
    return kind == kGIDebugIrradiance || kind == kGIDebugDirectionality;
}

// Copies rows of texels (4 bytes) between images of the given row lengths.
void CopyTexelRows(const uint8_t* source, int32_t sourceRowBytes, uint8_t* destination, int32_t destinationRowBytes,
                   int32_t width, int32_t height)
{
    // Strides are in bytes but width is in texels. Copying row by row lets the two strides differ,
    // as an atlas row is longer than the region cut from it.
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(destination + size_t(y) * size_t(destinationRowBytes), source + size_t(y) * size_t(sourceRowBytes),
                    size_t(width) * 4);
}
} // namespace

// Gives a value that changes when the picture may have changed, so a caller can keep its texture
// while the version stays equal. The system, the kind and one counter go in: material updates for
// the images, output uploads for atlas regions and input lighting. For other kinds the version
// depends on system and kind alone.
Hash128 GIKitRuntimeManager::GetDebugTextureVersion(const Hash128& systemGuid, int32_t kind) const
{
    uint64_t s1 = systemGuid.u64[0], s2 = systemGuid.u64[1];
    ComputeHash128(&kind, sizeof(kind), s1, s2);
    if (IsImageKind(kind))
        ComputeHash128(&m_MaterialUpdateCount, sizeof(m_MaterialUpdateCount), s1, s2);
    else if (IsAtlasKind(kind) || kind == kGIDebugInputLighting)
        ComputeHash128(&m_OutputUploadCount, sizeof(m_OutputUploadCount), s1, s2);
    return Hash128{{s1, s2}};
}

// Reports the size for a single system; CreateDebugTexture enlarges it for a terrain grid. The
// outputs are meaningful only when it returns true.
bool GIKitRuntimeManager::GetDebugTextureSize(const Hash128& systemGuid, int32_t kind, int32_t& width,
                                                  int32_t& height)
{
    if (kind == kGIDebugInputLighting)
    {
        // One texel per point, in rows of the square root's length, with a row to spare.
        const int32_t points = GetInputLightingPointCount(systemGuid);
        if (points <= 0)
            return false;
        // Ten points give a width of 3 and a height of 10 / 3 + 1 = 4, so 12 texels. The extra row
        // makes up for both truncations, so there is room for every point.
        width = std::max(1, int32_t(std::sqrt(double(points))));
        height = points / width + 1;
        return true;
    }
    // Two lookups: the system's guid leads to its data hash, and that hash to the loaded data. A
    // miss at either step counts as no data.
    const auto dataHash = m_DataHashByGuid.find(systemGuid);
    const RadiosityData* data = dataHash == m_DataHashByGuid.end() ? nullptr : m_DataStore.FindSystemData(dataHash->second);
    if (!data || !data->system)
        return false;
    if (IsImageKind(kind))
    {
        const uint8_t* image = kind == kGIDebugAlbedo ? data->albedoTextureData : data->emissiveTextureData;
        return image && data->GetTextureSize(width, height);
    }
    if (kind == kGIDebugNone || IsAtlasKind(kind))
    {
        width = data->system->GetWidth();
        height = data->system->GetHeight();
        return width > 0 && height > 0;
    }
    return false;
}

// Returns -1 for a system without loaded data, which GetDebugTextureSize treats like zero points.
int32_t GIKitRuntimeManager::GetInputLightingPointCount(const Hash128& systemGuid)
{
    const auto dataHash = m_DataHashByGuid.find(systemGuid);
    const RadiosityData* data = dataHash == m_DataHashByGuid.end() ? nullptr : m_DataStore.FindSystemData(dataHash->second);
    return data ? gikit::GetNumberOfPointsInInputWorkspace(data->inputWorkspace) : -1;
}

// Appends to points without clearing it, and blocks the caller until the worker has caught up.
// Points the solver can't report are skipped, so fewer records than the point count may arrive,
// and the result is still true.
bool GIKitRuntimeManager::CopyInputLightingPoints(const Hash128& systemGuid,
                                                      std::vector<GIInputLightingPoint>& points)
{
    const auto dataHash = m_DataHashByGuid.find(systemGuid);
    const RadiosityData* data = dataHash == m_DataHashByGuid.end() ? nullptr : m_DataStore.FindSystemData(dataHash->second);
    if (!m_UpdateManager || !data || !data->inputWorkspace)
        return false;
    // The worker owns the solver's buffers: the copy is made there, after everything queued before it.
    gikit::InputLightingBuffer* lighting = nullptr;
    // The worker writes through the address of this local, so the wait below must finish before
    // the pointer is read or the function returns.
    m_UpdateManager->EnqueueCopyInputLightingBufferInfo(systemGuid, &lighting);
    m_UpdateManager->FlushAndWait();
    const int32_t count = gikit::GetNumberOfPointsInInputWorkspace(data->inputWorkspace);
    for (int32_t i = 0; i < count; ++i)
    {
        gikit::InputWorkspaceDebugPoint point;
        ColorRGBAf lit;
        if (!gikit::GetInputWorkspaceDebugPoint(data->inputWorkspace, i, point) ||
            !gikit::GetInputWorkspaceLitDebugPoint(data->inputWorkspace, i, lighting, lit))
            continue;
        GIInputLightingPoint record;
        // The top byte is 1 and the low 24 bits hold the point index: index 5 gives 0x01000005.
        // Higher bits of the index are cut off so they can't disturb the top byte.
        record.word = (1u << 24) | (point.pointIndex & 0xFFFFFFu);
        record.color[0] = lit.r;
        record.color[1] = lit.g;
        record.color[2] = lit.b;
        record.color[3] = 1.0f;
        std::copy(std::begin(point.position), std::end(point.position), record.position);
        std::copy(std::begin(point.words), std::end(point.words), record.kitWords);
        points.push_back(record);
    }
    // The loop skips with continue and never returns early, so the buffer is released after each
    // completed copy.
    gikit::ReleaseInputLightingBuffer(lighting);
    return true;
}

// Writes four bytes per texel, so destination must hold texelCount * 4 bytes. Atlas kinds return
// false here, because their pixels come from the atlas and not from the system's data.
bool GIKitRuntimeManager::ExtractDebugPixels(const Hash128& systemGuid, int32_t kind, uint8_t* destination,
                                                 size_t texelCount)
{
    if (kind == kGIDebugInputLighting)
    {
        std::vector<GIInputLightingPoint> points;
        if (!CopyInputLightingPoints(systemGuid, points))
            return false;
        // The picture has more texels than points, so the unused ones at the end must be cleared:
        // with 10 points in 12 texels, the last two stay zero.
        std::memset(destination, 0, texelCount * 4);
        for (size_t i = 0; i < std::min(points.size(), texelCount); ++i)
        {
            const float* c = points[i].color;
            const ColorRGBA32 texel = ToColor32(ColorRGBAf(c[0], c[1], c[2], c[3]));
            std::memcpy(destination + i * 4, &texel, 4);
        }
        return true;
    }
    const auto dataHash = m_DataHashByGuid.find(systemGuid);
    const RadiosityData* data = dataHash == m_DataHashByGuid.end() ? nullptr : m_DataStore.FindSystemData(dataHash->second);
    int32_t width = 0, height = 0;
    if (!IsImageKind(kind) || !data || !data->system || !data->GetTextureSize(width, height))
        return false;
    const uint8_t* image = kind == kGIDebugAlbedo ? data->albedoTextureData : data->emissiveTextureData;
    // The product is formed in size_t, and an image larger than the destination is refused rather
    // than cut short.
    if (!image || size_t(width) * size_t(height) > texelCount)
        return false;
    std::memcpy(destination, image, size_t(width) * size_t(height) * 4);
    return true;
}

// Fills one pixel buffer in one of three ways (atlas region, terrain chunks put together, or a
// single system) and makes the texture last, so an earlier failure has no texture to destroy. The
// caller owns the result. For a terrain grid, systemGuid must name the first chunk, since the
// atlas region starts at its offset and the chunk loop at its index.
Texture2D* GIKitRuntimeManager::CreateDebugTexture(const Hash128& systemGuid, int32_t kind)
{
    int32_t width = 0, height = 0;
    const RealtimeGISceneMapping* mapping = GetDebugSceneMapping();
    const int32_t systemIndex = mapping ? mapping->FindSystemIndex(systemGuid) : -1;
    // A missing mapping leaves systemIndex at -1, so past this check mapping can be dereferenced.
    if (!GetDebugTextureSize(systemGuid, kind, width, height) || systemIndex < 0)
        return nullptr;
    const RealtimeGISystemInformation& system = mapping->m_Systems[size_t(systemIndex)];
    int32_t chunksX = 0, chunksY = 0;
    const bool terrainGrid = mapping->GetTerrainChunkCounts(systemGuid, chunksX, chunksY) && chunksX > 0 && chunksY > 0;
    std::vector<uint8_t> pixels;
    if (IsAtlasKind(kind))
    {
        Texture2D* atlas = GetSystemAtlasTexture(system.radiositySystemHash, kind == kGIDebugIrradiance ? 0 : 1);
        if (!atlas)
            return nullptr;
        // Neighbouring chunks share their border texels in the atlas.
        if (terrainGrid)
        {
            // Three chunks 16 texels wide span 3 * 15 + 1 = 46 texels here, not 48.
            width = chunksX * (width - 1) + 1;
            height = chunksY * (height - 1) + 1;
        }
        ImageReference image;
        // The sums are made in 64 bits so a large offset can't wrap round and pass the bounds test
        // that protects the copy below.
        if (!atlas->GetWriteImageReference(image, 0, 0) || system.atlasOffsetX < 0 || system.atlasOffsetY < 0 ||
            int64_t(system.atlasOffsetX) + width > image.width || int64_t(system.atlasOffsetY) + height > image.height)
            return nullptr;
        pixels.resize(size_t(width) * size_t(height) * 4);
        CopyTexelRows(image.data + size_t(system.atlasOffsetY) * size_t(image.rowBytes) + size_t(system.atlasOffsetX) * 4,
                      image.rowBytes, pixels.data(), width * 4, width, height);
    }
    else if (terrainGrid)
    {
        const int32_t terrain = mapping->GetRendererInformationForSystem(systemIndex)
                                    ? mapping->GetRendererInformationForSystem(systemIndex)->renderer
                                    : 0;
        // Outside the atlas each chunk has its own full image, so nothing is shared: three chunks
        // of 16 texels make 48. The first chunk's size is used for all of them.
        const int32_t gridWidth = width * chunksX, gridHeight = height * chunksY;
        pixels.assign(size_t(gridWidth) * size_t(gridHeight) * 4, 0);
        std::vector<uint8_t> chunk(size_t(width) * size_t(height) * 4);
        // The chunks follow one another in m_Systems, but k says nothing about a chunk's place in
        // the picture; that comes from its scale and offset.
        for (int32_t k = 0; k < chunksX * chunksY; ++k)
        {
            const size_t chunkIndex = size_t(systemIndex) + size_t(k);
            if (chunkIndex >= mapping->m_Systems.size())
                return nullptr;
            const Hash128& chunkGuid = mapping->m_Systems[chunkIndex].inputSystemHash;
            float st[4];
            if (!ExtractDebugPixels(chunkGuid, kind, chunk.data(), size_t(width) * size_t(height)) ||
                !mapping->GetTerrainChunkScaleOffset(terrain, chunkGuid, st) || st[0] <= 0.0f || st[1] <= 0.0f)
                return nullptr;
            // Offset divided by scale counts whole chunks: with a scale of 0.25, an offset of 0.5
            // is column 2. Adding 0.5 before the floor rounds to nearest, so 1.9999 also gives 2
            // instead of 1. The scale was checked to be positive before this division.
            const int32_t column = int32_t(std::floor(st[2] / st[0] + 0.5f));
            const int32_t row = int32_t(std::floor(st[3] / st[1] + 0.5f));
            // Keeps the copy below inside the pixel buffer.
            if (column < 0 || row < 0 || column >= chunksX || row >= chunksY)
                return nullptr;
            // For 16 x 16 chunks in a grid 48 texels wide, row 1 and column 2 start at texel 1 *
            // 16 * 48 + 2 * 16 = 800, which is byte 3200.
            CopyTexelRows(chunk.data(), width * 4,
                          pixels.data() + (size_t(row) * size_t(height) * size_t(gridWidth) + size_t(column) * size_t(width)) * 4,
                          gridWidth * 4, width, height);
        }
        // Changed only after the loop, which needs width and height to mean a single chunk.
        width = gridWidth;
        height = gridHeight;
    }
    else
    {
        pixels.resize(size_t(width) * size_t(height) * 4);
        // kGIDebugNone has a size but no pixels to extract, so it ends here without a texture.
        if (!ExtractDebugPixels(systemGuid, kind, pixels.data(), size_t(width) * size_t(height)))
            return nullptr;
    }
    const std::string name = FormatString("Kolvi GI textype:%d (%dx%d)", kind, width, height);
    Texture2D* texture = CreateGISystemTexture(width, height, kind, name.c_str());
    if (!texture)
        return nullptr;
    // On every path above the buffer holds exactly width * height texels of four bytes, with the
    // final width and height.
    texture->SetPixels32(0, reinterpret_cast<const ColorRGBA32*>(pixels.data()), width * height);
    texture->Apply(false, false);
    return texture;
}
