/*
 * Maps texture identifiers to GL names and carries pixel data, sampling parameters and sparse
 * tiles into them. Uploads check the data size first, then get a name and storage from
 * PrepareTextureStorage, send the faces one after another with their levels from largest to
 * smallest, and limit the sampled levels. Names the device generates are recorded in
 * m_OwnedTextures and deleted by DeleteTexture; names adopted through RegisterNativeTexture are
 * only forgotten. The side tables keyed by identifier must change together with the name, and
 * binds go through m_State so that its cached bindings stay true.
 */
#include "Runtime/GfxDevice/GLES/TexturesGLES.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Math/Half.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/PictureChanges.h"
#include "Runtime/GfxDevice/AsyncUploadConversion.h"
#include "Runtime/GfxDevice/AsyncUploadManager.h"
#include "Runtime/GfxDevice/GLES/ComputeGLES.h"
#include "Runtime/GfxDevice/GLES/GLDefinesGLES.h"
#include "Runtime/GfxDevice/GLES/GLWrapperGLES.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/NativeTextureMap.h"

// The queue holds plain pointers that Generate dereferences, so a surface has to be taken out
// before it is destroyed. A surface queued twice leaves both places.
void PendingMipmapsGLES::Forget(const RenderSurfaceGLES* surface)
{
    std::erase(m_Surfaces, surface);
}

void PendingMipmapsGLES::Generate(GLWrapperGLES& api, const NativeTextureMap& textures)
{
    for (const RenderSurfaceGLES* surface : m_Surfaces)
        if (const NativeTextureRecord* record = textures.Find(surface->textureID))
            api.GenerateMipmaps(record->name, DimensionOfTextureTarget(record->target));
    m_Surfaces = {};
}

// An unknown dimension becomes a 2D target while an unknown target becomes dimension 0, so the two
// functions undo each other only for the three known dimensions.
uint32_t TextureTargetOfDimension(int32_t dimension)
{
    switch (dimension)
    {
    case kTexDim3D: return GL_TEXTURE_3D;
    case kTexDimCube: return GL_TEXTURE_CUBE_MAP;
    default: return GL_TEXTURE_2D;
    }
}

int32_t DimensionOfTextureTarget(uint32_t target)
{
    switch (target)
    {
    case GL_TEXTURE_2D: return kTexDim2D;
    case GL_TEXTURE_3D: return kTexDim3D;
    case GL_TEXTURE_CUBE_MAP: return kTexDimCube;
    default: return 0;
    }
}

int32_t PixelBytesOfFormat(int32_t format)
{
    switch (format)
    {
    case kTexFormatAlpha8: return 1;
    case kTexFormatARGB4444:
    case kTexFormatRGBA4444: return 2;
    case kTexFormatRGB24: return 3;
    case kTexFormatRGBA32:
    case kTexFormatARGB32: return 4;
    case kTexFormatRGBAHalf: return 8;
    case kTexFormatRGBAFloat:
    case kTexFormatARGBFloat: return 16;
    default: return 0;
    }
}

// Both replacements keep the pixel size, 4 bytes for ARGB32 and 2 for ARGB4444, so the upload
// paths can size the source check and the scratch buffer from the destination row.
int32_t UploadFormatOf(int32_t format)
{
    if (format == kTexFormatARGB32)
        return kTexFormatRGBA32;
    return format == kTexFormatARGB4444 ? kTexFormatRGBA4444 : format;
}

// Every format but ARGB32 takes the 16-bit path, so callers convert only when UploadFormatOf
// returned a different format. The source and destination each need 4 or 2 bytes per pixel.
void ConvertForUpload(int32_t format, const uint8_t* source, uint8_t* destination, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        if (format == kTexFormatARGB32)
        {
            const uint8_t* argb = source + i * 4;
            const uint8_t rgba[4] = {argb[1], argb[2], argb[3], argb[0]};
            std::memcpy(destination + i * 4, rgba, 4);
            continue;
        }
        // 16-bit pixels, alpha in the top nibble: move it to the bottom one.
        uint16_t argb = 0;
        std::memcpy(&argb, source + i * 2, 2);
        // For example 0xA123 shifted left gives 0xA1230, the top nibble adds 0xA, and the cast to
        // 16 bits leaves 0x123A: the colour nibbles first, alpha last.
        const uint16_t rgba = uint16_t((argb << 4) | (argb >> 12));
        std::memcpy(destination + i * 2, &rgba, 2);
    }
}

// The source holds four bytes per pixel and the destination must have room for count times
// PixelBytesOfFormat(format). A false return leaves the destination untouched.
bool ConvertFromRGBA32(int32_t format, const uint8_t* source, uint8_t* destination, size_t count)
{
    switch (format)
    {
    case kTexFormatRGBA32: std::memcpy(destination, source, count * 4); return true;
    case kTexFormatAlpha8:
        for (size_t i = 0; i < count; ++i)
            destination[i] = source[i * 4 + 3];
        return true;
    case kTexFormatRGB24:
        for (size_t i = 0; i < count; ++i)
            std::memcpy(destination + i * 3, source + i * 4, 3);
        return true;
    case kTexFormatARGB32:
        for (size_t i = 0; i < count; ++i)
        {
            const uint8_t* rgba = source + i * 4;
            const uint8_t argb[4] = {rgba[3], rgba[0], rgba[1], rgba[2]};
            std::memcpy(destination + i * 4, argb, 4);
        }
        return true;
    case kTexFormatRGBAFloat:
    case kTexFormatARGBFloat:
        for (size_t i = 0; i < count; ++i)
        {
            const uint8_t* rgba = source + i * 4;
            float channels[4];
            // ARGB keeps alpha first.
            const int32_t first = format == kTexFormatARGBFloat ? 1 : 0;
            // With first at 1, red, green and blue land in channels 1 to 3 and alpha wraps round,
            // since (3 + 1) % 4 is 0. With first at 0 the order is unchanged.
            for (int32_t c = 0; c < 4; ++c)
                channels[(c + first) % 4] = float(rgba[c]) / 255.0f;
            std::memcpy(destination + i * 16, channels, 16);
        }
        return true;
    case kTexFormatRGBAHalf:
        for (size_t i = 0; i < count; ++i)
        {
            uint16_t channels[4];
            for (int32_t c = 0; c < 4; ++c)
                channels[c] = FloatToHalf(float(source[i * 4 + size_t(c)]) / 255.0f);
            std::memcpy(destination + i * 8, channels, 8);
        }
        return true;
    default: return false;
    }
}

// --- The device's textures and samplers. ---

namespace
{
// Halves rounding down and never falls below 1: a size of 5 gives 5, 2, 1, and a 256 by 16 texture
// is 8 by 1 at level 5.
int32_t TextureMipSize(int32_t size, int32_t level)
{
    return std::max(size >> level, 1);
}

void LogTextureError(const char* message)
{
    LogMessage(message, 0, __FILE__, __LINE__, kLogModeError);
}
} // namespace

// A record whose name is 0 counts as absent and gets a fresh GL name. The reference points at the
// map's own record, so read what you need from it before the map is changed again.
const NativeTextureRecord& GfxDeviceGLES::FindOrCreateTexture(TextureID texture, int32_t dimension)
{
    if (const NativeTextureRecord* record = m_NativeTextures.Find(texture); record && record->name != 0)
        return *record;
    // A new GL texture starts with default parameters, so what was remembered for the identifier
    // no longer describes it.
    ForgetTextureSampling(texture);
    m_NativeTextures.Set(texture, {m_Api.GenTexture(), TextureTargetOfDimension(dimension)});
    // Ownership is recorded here alone; it is what later lets DeleteTexture delete the GL name.
    m_OwnedTextures.insert(texture);
    return *m_NativeTextures.Find(texture);
}

void GfxDeviceGLES::SetTextures(int32_t, int32_t count, const GfxTextureBinding* bindings)
{
    if (!m_State || !bindings)
        return;
    for (int32_t i = 0; i < count; ++i)
    {
        const GfxTextureBinding& binding = bindings[i];
        const NativeTextureRecord* record = m_NativeTextures.Find(binding.texture);
        // An index outside the built-in samplers, negative ones included, falls back to sampling
        // with the texture's own parameters.
        const int32_t sampler = binding.samplerIndex >= 0 && binding.samplerIndex < kBuiltinSamplerCount
                                    ? binding.samplerIndex
                                    : int32_t(kSamplerTextureOwn);
        if (ComputeGLES* compute = record ? ComputeIfMade() : nullptr)
            compute->MarkTextureSampled(binding.texture);
        // An unknown texture binds name 0, so the unit does not go on showing whatever an earlier
        // call put there.
        if (record)
            m_State->BindTexture(record->name, DimensionOfTextureTarget(record->target), binding.unit, sampler);
        else
            m_State->BindTexture(0, kTexDim2D, binding.unit, sampler);
    }
}

// Applies the parameters only when they differ from the ones last set on the same GL name. The
// parameters are adjusted before the comparison, so requests that end up equal after the
// adjustment cost no GL calls.
void GfxDeviceGLES::SetTextureSampling(TextureID texture, int32_t dimension, TextureParamsGLES params)
{
    // The map reserves two keys for its own slots, so they cannot name a texture. Unknown
    // dimensions are turned away here because TextureTargetOfDimension would treat them as 2D.
    if (!m_State || (dimension != kTexDim2D && dimension != kTexDim3D && dimension != kTexDimCube) ||
        NativeTextureMap::kEmptyKey == texture || NativeTextureMap::kDeletedKey == texture)
        return;
    const NativeTextureRecord& record = FindOrCreateTexture(texture, dimension);
    // A filter that reads between mip levels needs those levels; without them filter 2 is lowered
    // to 1.
    if (params.filter == 2 && !params.hasMipmaps)
        params.filter = 1;
    params.sRGBDecode = 0;
    const TextureSamplingGLES sampling{record.name, params};
    // The GL name is compared along with the parameters: if the identifier now stands for another
    // GL texture, equal parameters still have to be set on the new one.
    if (const auto held = m_TextureSampling.find(texture);
        held != m_TextureSampling.end() && held->second.name == sampling.name && held->second.params == params)
        return;
    // SetTextureParams takes a dimension and no name, so it acts on the bound texture; the bind
    // has to come first.
    m_State->BindTexture(record.name, dimension, 0, kSamplerTextureOwn);
    m_Api.SetTextureParams(dimension, params);
    m_TextureSampling.insert_or_assign(texture, sampling);
}

// The colour space is the upload's concern (it picks the sRGB format); sampling always decodes.
void GfxDeviceGLES::SetTextureParams(TextureID texture, int32_t dimension, int32_t filterMode, int32_t wrapMode,
                                     int32_t anisotropy, bool hasMipmaps, int32_t, int32_t depthCompareMode,
                                     float mipBias)
{
    NotePictureChange();
    TextureParamsGLES params;
    params.filter = filterMode;
    params.wrap = wrapMode;
    params.anisotropy = anisotropy;
    params.hasMipmaps = hasMipmaps;
    params.shadowMode = depthCompareMode;
    params.mipBias = mipBias;
    SetTextureSampling(texture, dimension, params);
}

// Makes the identifier's GL texture ready for its levels and returns its name. Only rows flagged
// immutable have storage allocated here; for the others the name is all that is prepared. Callers
// validate their data beforehand, because this may already delete the old texture.
uint32_t GfxDeviceGLES::PrepareTextureStorage(TextureID texture, int32_t dimension, int32_t row, int32_t mipCount,
                                              int32_t width, int32_t height, int32_t depth, uint32_t uploadFlags)
{
    const bool immutable = (m_Api.GetTables().Row(row).flags & kGLFormatImmutable) != 0;
    const TextureStorageGLES wanted{row, width, height, depth, mipCount};
    // Immutable storage cannot be resized, so a create upload with another shape needs a new GL
    // name. Going from 256 by 256 with 9 levels to 512 by 512 with 10 deletes the texture, and
    // FindOrCreateTexture below generates the next one. The same shape, or an upload without the
    // create flag, keeps the name.
    if (const auto it = m_TextureStorage.find(texture);
        immutable && (uploadFlags & kGfxUploadCreate) && it != m_TextureStorage.end() && !(it->second == wanted))
        DeleteTexture(texture);
    ForgetTextureSampling(texture);
    const uint32_t name = FindOrCreateTexture(texture, dimension).name;
    if (immutable)
    {
        m_Api.AllocateTextureStorage(name, dimension, row, mipCount, width, height, depth);
        // Storage that existed already stays as it was described.
        m_TextureStorage.emplace(texture, wanted);
    }
    return name;
}

// Uploads whole textures of all three dimensions. Checks come first and return false before any
// storage is touched. Compressed formats branch off to UploadCompressedTextureLevels; the rest are
// sent level by level, reordered through a scratch buffer when GL takes another channel order.
bool GfxDeviceGLES::UploadTextureLevels(TextureID texture, int32_t dimension, const uint8_t* data, size_t size,
                                        int32_t width, int32_t height, int32_t depth, int32_t format, int32_t mipCount,
                                        uint32_t uploadFlags, bool sRGB)
{
    NotePictureChange();
    if (!m_State || !data || width <= 0 || height <= 0 || depth <= 0 || mipCount <= 0 ||
        texture == NativeTextureMap::kEmptyKey || texture == NativeTextureMap::kDeletedKey)
        return false;
    if (IsCompressedTextureFormat(format))
    {
        // The compressed path takes no depth, so volume textures have to stop here.
        if (dimension == kTexDim3D)
        {
            LogTextureError("OpenGL ES device: compressed volume textures are not uploaded");
            return false;
        }
        return UploadCompressedTextureLevels(texture, dimension, data, size, width, height, format, mipCount,
                                             uploadFlags, sRGB);
    }
    const GLEnumTablesGLES& tables = m_Api.GetTables();
    const int32_t uploadFormat = UploadFormatOf(format);
    // The colour space only picks the row: the same pixels go into an sRGB or a linear format. A
    // row of 0 or less means the table has no entry.
    const int32_t row = tables.TextureFormatRow(uploadFormat, sRGB);
    const GLFormatRowGLES& formatRow = tables.Row(row);
    if (row <= 0 || (formatRow.flags & kGLFormatCompressed) || formatRow.bytes == 0)
    {
        LogTextureError("OpenGL ES device: texture format not uploaded (compressed or unknown)");
        return false;
    }
    // Every level's bytes, per face; too little data uploads nothing.
    const int32_t faces = dimension == kTexDimCube ? 6 : 1;
    const size_t pixelBytes = formatRow.bytes;
    size_t faceBytes = 0;
    // A 4 by 4 texture with 3 levels has 16 + 4 + 1 = 21 pixels, which is 84 bytes at 4 bytes per
    // pixel; a cube needs six times that, 504. Surplus data is accepted and ignored.
    for (int32_t level = 0; level < mipCount; ++level)
        faceBytes += size_t(TextureMipSize(width, level)) * size_t(TextureMipSize(height, level)) *
                     size_t(TextureMipSize(depth, level)) * pixelBytes;
    if (size < faceBytes * size_t(faces))
    {
        LogTextureError("OpenGL ES device: texture data shorter than its levels");
        return false;
    }

    const uint32_t name = PrepareTextureStorage(texture, dimension, row, mipCount, width, height, depth, uploadFlags);
    const bool converts = uploadFormat != format;
    // One buffer the size of a face serves every level, since no level is larger than the face's
    // sum. It stays empty when nothing is converted.
    std::vector<uint8_t> scratch(converts ? faceBytes : 0);
    const uint8_t* faceData = data;
    // The source is laid out face after face, each with its full chain of levels, so a face starts
    // exactly faceBytes after the previous one.
    for (int32_t face = 0; face < faces; ++face, faceData += faceBytes)
    {
        const uint8_t* levelData = faceData;
        for (int32_t level = 0; level < mipCount; ++level)
        {
            const int32_t levelWidth = TextureMipSize(width, level);
            const int32_t levelHeight = TextureMipSize(height, level);
            const int32_t levelDepth = dimension == kTexDim3D ? TextureMipSize(depth, level) : 1;
            const size_t pixels = size_t(levelWidth) * size_t(levelHeight) * size_t(levelDepth);
            const uint8_t* source = levelData;
            if (converts)
            {
                ConvertForUpload(format, levelData, scratch.data(), pixels);
                source = scratch.data();
            }
            // Only cubes pass a face index; -1 tells the other dimensions apart.
            m_Api.UploadTextureImage(name, dimension, dimension == kTexDimCube ? face : -1, row, level, levelWidth,
                                     levelHeight, levelDepth, int32_t(pixels * pixelBytes), source);
            levelData += pixels * pixelBytes;
        }
    }
    LimitSampledLevels(name, dimension, mipCount);
    // An alpha texture stored in the red channel samples its alpha through the row's swizzle;
    // without it the alpha would read 1 and the red the texel. Blue-first pixels stored as they
    // come sample red and blue through theirs.
    if ((format == kTexFormatAlpha8 || format == kTexFormatBGRA32) && GetGraphicsCaps().gles.textureSwizzleMode == 2)
    {
        // The swizzle is set by dimension on the bound texture, so this bind has to come first.
        m_State->BindTexture(name, dimension, 0, kSamplerTextureOwn);
        m_Api.SetTextureSwizzle(dimension, int32_t(formatRow.swizzle));
    }
    return true;
}

// GL's default highest level is far above what was uploaded, and a texture filtered across missing
// levels is incomplete and does not sample its texels. With 9 levels the limit becomes 8, with a
// single one 0. Level 2 of OpenGL ES has no such parameter, so nothing is set there.
void GfxDeviceGLES::LimitSampledLevels(uint32_t name, int32_t dimension, int32_t mipCount)
{
    if (IsGLES2Level(m_Api.GetLevel()))
        return;
    m_State->BindTexture(name, dimension, 0, kSamplerTextureOwn);
    m_Api.gl.glTexParameteri(TextureTargetOfDimension(dimension), GL_TEXTURE_MAX_LEVEL, mipCount - 1);
}

// Sends compressed blocks as they are when the caps list the format, and otherwise decodes each
// level to RGBA32 first. The size, the decoder and the table row are settled before
// PrepareTextureStorage runs. A level that fails to decode returns false after earlier levels have
// already been handed to GL.
bool GfxDeviceGLES::UploadCompressedTextureLevels(TextureID texture, int32_t dimension, const uint8_t* data,
                                                  size_t size, int32_t width, int32_t height, int32_t format,
                                                  int32_t mipCount, uint32_t uploadFlags, bool sRGB)
{
    const int32_t faces = dimension == kTexDimCube ? 6 : 1;
    // The sum is taken in 64 bits, so a large size with many faces does not wrap and pass the
    // check below.
    const uint64_t faceBytes = CalculateImageMipMapSize64(width, height, format, mipCount);
    if (uint64_t(size) < faceBytes * uint64_t(faces))
    {
        LogTextureError("OpenGL ES device: texture data shorter than its levels");
        return false;
    }
    const bool native = format < kTextureFormatCount && GetGraphicsCaps().textureFormatSupported[format];
    const AsyncUploadImageServices* services = GetAsyncUploadImageServices();
    if (!native && (!services || !services->decompressToSize))
    {
        LogTextureError("OpenGL ES device: compressed texture format not supported and no decoder installed");
        return false;
    }
    const GLEnumTablesGLES& tables = m_Api.GetTables();
    const int32_t row = tables.TextureFormatRow(native ? format : kTexFormatRGBA32, sRGB);
    // The row must be a compressed one for native data and an uncompressed one for decoded pixels.
    // A mismatch would send bytes in a layout that the row does not describe.
    if (row <= 0 || bool(tables.Row(row).flags & kGLFormatCompressed) != native)
    {
        LogTextureError("OpenGL ES device: texture format not uploaded (compressed or unknown)");
        return false;
    }
    if (!native && services->printDecompressionWarning)
        services->printDecompressionWarning(format);

    const uint32_t name = PrepareTextureStorage(texture, dimension, row, mipCount, width, height, 1, uploadFlags);
    // A decoded level fills a buffer of at least the format's minimum size; GL gets the level's own.
    const int32_t minimum = GetTextureFormatMinimumSize(format);
    std::vector<uint8_t> decoded;
    const uint8_t* levelData = data;
    for (int32_t face = 0; face < faces; ++face)
        for (int32_t level = 0; level < mipCount; ++level)
        {
            const int32_t levelWidth = TextureMipSize(width, level);
            const int32_t levelHeight = TextureMipSize(height, level);
            const uint32_t levelBytes = CalculateImageSize(levelWidth, levelHeight, format);
            const int32_t uploadFace = dimension == kTexDimCube ? face : -1;
            if (native)
                m_Api.UploadTextureImage(name, dimension, uploadFace, row, level, levelWidth, levelHeight, 1,
                                         int32_t(levelBytes), levelData);
            else
            {
                // Small levels are decoded into a larger buffer: with a minimum of 4, a 2 by 1
                // level gets 4 by 4 pixels, which is 64 bytes.
                const int32_t bufferWidth = std::max(levelWidth, minimum);
                const int32_t bufferHeight = std::max(levelHeight, minimum);
                decoded.assign(size_t(bufferWidth) * size_t(bufferHeight) * 4, 0);
                if (!services->decompressToSize(format, levelWidth, levelHeight, levelData, levelBytes, bufferWidth,
                                                bufferHeight, decoded.data()))
                {
                    LogTextureError("OpenGL ES device: compressed texture level could not be decoded");
                    return false;
                }
                // Packed rows of the level's width, moved forward in place.
                const size_t packedRow = size_t(levelWidth) * 4;
                for (int32_t line = 1; line < levelHeight; ++line)
                    std::memmove(decoded.data() + size_t(line) * packedRow,
                                 decoded.data() + size_t(line) * size_t(bufferWidth) * 4, packedRow);
                m_Api.UploadTextureImage(name, dimension, uploadFace, row, level, levelWidth, levelHeight, 1,
                                         int32_t(packedRow * size_t(levelHeight)), decoded.data());
            }
            // Advances by the compressed size in both branches, because levelData walks the source
            // and not the decoded pixels.
            levelData += levelBytes;
        }
    LimitSampledLevels(name, dimension, mipCount);
    return true;
}

bool GfxDeviceGLES::UploadTexture2D(TextureID texture, int32_t, const uint8_t* data, size_t size, int32_t width,
                                    int32_t height, int32_t format, int32_t mipCount, uint32_t uploadFlags, int32_t,
                                    int32_t colorSpace)
{
    // Only a colour space of 1 selects the sRGB row. Cube and volume uploads below have no such
    // argument and always use the linear one.
    return UploadTextureLevels(texture, kTexDim2D, data, size, width, height, 1, format, mipCount, uploadFlags,
                               colorSpace == 1);
}

bool GfxDeviceGLES::UploadTextureCube(TextureID texture, const uint8_t* data, size_t size, int32_t faceWidth,
                                      int32_t format, int32_t mipCount, uint32_t uploadFlags)
{
    return UploadTextureLevels(texture, kTexDimCube, data, size, faceWidth, faceWidth, 1, format, mipCount,
                               uploadFlags, false);
}

bool GfxDeviceGLES::UploadTexture3D(TextureID texture, const uint8_t* data, size_t size, int32_t width,
                                    int32_t height, int32_t depth, int32_t format, int32_t mipCount,
                                    uint32_t uploadFlags)
{
    return UploadTextureLevels(texture, kTexDim3D, data, size, width, height, depth, format, mipCount, uploadFlags,
                               false);
}

// Replaces a rectangle of one level in a 2D texture that is already in the map; an unknown
// identifier returns false and creates nothing. Compressed formats are refused, as are empty or
// negative sizes, which are clamped to zero pixels.
bool GfxDeviceGLES::UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t size, int32_t mipLevel,
                                           int32_t x, int32_t y, int32_t width, int32_t height, int32_t format)
{
    NotePictureChange();
    const NativeTextureRecord* record = m_NativeTextures.Find(texture);
    const GLEnumTablesGLES& tables = m_Api.GetTables();
    const int32_t uploadFormat = UploadFormatOf(format);
    const int32_t row = tables.TextureFormatRow(uploadFormat, false);
    const GLFormatRowGLES& formatRow = tables.Row(row);
    const size_t pixels = size_t(std::max(width, 0)) * size_t(std::max(height, 0));
    if (!record || !data || pixels == 0 || row <= 0 || (formatRow.flags & kGLFormatCompressed) ||
        formatRow.bytes == 0 || size < pixels * formatRow.bytes)
        return false;
    std::vector<uint8_t> scratch;
    if (uploadFormat != format)
    {
        scratch.resize(pixels * formatRow.bytes);
        ConvertForUpload(format, data, scratch.data(), pixels);
        data = scratch.data();
    }
    m_Api.UploadTextureSubImage(record->name, kTexDim2D, row, mipLevel, x, y, 0, width, height, 1,
                                int32_t(pixels * formatRow.bytes), data);
    return true;
}

// Removes all that the device remembers about the identifier, then deletes the GL texture if the
// device made it. An unknown identifier is ignored.
void GfxDeviceGLES::DeleteTexture(TextureID texture)
{
    NotePictureChange();
    const NativeTextureRecord* record = m_NativeTextures.Find(texture);
    if (!record)
        return;
    // Copied out because the record belongs to the map and is gone after Erase below.
    uint32_t name = record->name;
    if (m_State)
        m_State->ForgetTexture(name);
    m_NativeTextures.Erase(texture);
    m_TextureStorage.erase(texture);
    m_TextureSampling.erase(texture);
    m_RenderTextureFormats.erase(texture);
    m_SparseTextures.erase(texture);
    if (ComputeGLES* compute = ComputeIfMade())
        compute->ForgetTexture(texture);
    // The erase count tells whether the device owned the name. An adopted texture gives 0 and
    // stays alive for its owner.
    if (m_OwnedTextures.erase(texture) != 0 && name != 0)
        m_Api.DeleteTexture(name);
}

// Creates a texture whose memory is committed tile by tile and returns the tile size, or an empty
// result when that is not possible. UploadSparseTextureTile works only for identifiers described
// here.
SparseTextureTileSize GfxDeviceGLES::CreateSparseTexture(TextureID texture, int32_t width, int32_t height,
                                                        int32_t format, int32_t mipCount)
{
    // The old description goes first, so after a failed call tile uploads do nothing instead of
    // using stale tile sizes.
    m_SparseTextures.erase(texture);
    if (!m_State || !GetGraphicsCaps().hasSparseTextures || width <= 0 || height <= 0 || mipCount <= 0 ||
        texture == NativeTextureMap::kEmptyKey || texture == NativeTextureMap::kDeletedKey)
        return {};
    const int32_t row = m_Api.GetTables().TextureFormatRow(format, false);
    if (row <= 0)
        return {};
    const NativeTextureRecord& record = FindOrCreateTexture(texture, kTexDim2D);
    m_State->BindTexture(record.name, kTexDim2D, 0, kSamplerTextureOwn);
    SparseTextureGLES sparse{row, width, height, 0, 0, 0};
    if (!m_Api.CreateSparseTexture(record.name, kTexDim2D, row, mipCount, width, height, sparse.tileWidth,
                                   sparse.tileHeight, sparse.sparseLevels) ||
        sparse.tileWidth <= 0 || sparse.tileHeight <= 0)
        return {};
    m_SparseTextures[texture] = sparse;
    return {sparse.tileWidth, sparse.tileHeight};
}

// Fills one tile of a sparse level, or with null data passes a commit flag of false for its pages
// and uploads nothing. Tiles are addressed in tile units, and requests outside the level or beyond
// the sparse levels are ignored.
void GfxDeviceGLES::UploadSparseTextureTile(TextureID texture, int32_t tileX, int32_t tileY, int32_t mipLevel,
                                            const uint8_t* data, size_t size, int32_t rowBytes)
{
    NotePictureChange();
    const auto found = m_SparseTextures.find(texture);
    const NativeTextureRecord* record = m_NativeTextures.Find(texture);
    if (found == m_SparseTextures.end() || !record || !m_State)
        return;
    const SparseTextureGLES& sparse = found->second;
    if (mipLevel < 0 || mipLevel >= sparse.sparseLevels || tileX < 0 || tileY < 0)
        return;
    const int64_t levelWidth = std::max(sparse.width >> mipLevel, 1);
    const int64_t levelHeight = std::max(sparse.height >> mipLevel, 1);
    // The products are formed in 64 bits; once they are known to lie inside the level, the casts
    // to 32 bits below lose nothing.
    const int64_t x = int64_t(tileX) * sparse.tileWidth;
    const int64_t y = int64_t(tileY) * sparse.tileHeight;
    if (x >= levelWidth || y >= levelHeight)
        return;
    // Tiles at the right and bottom edges are cut to the level. With a level 300 wide and tiles of
    // 128, tile 2 starts at 256 and is 44 wide.
    const int32_t width = int32_t(std::min<int64_t>(sparse.tileWidth, levelWidth - x));
    const int32_t height = int32_t(std::min<int64_t>(sparse.tileHeight, levelHeight - y));
    const GLFormatRowGLES& formatRow = m_Api.GetTables().Row(sparse.row);
    const size_t packedRow = size_t(width) * formatRow.bytes;
    // The last row need not be padded to rowBytes. With rows 512 bytes apart, 176 bytes used in
    // each and 128 rows, 512 * 127 + 176 = 65200 bytes are enough.
    if (data && ((formatRow.flags & kGLFormatCompressed) || formatRow.bytes == 0 || rowBytes < 0 ||
                 size_t(rowBytes) < packedRow || size < size_t(rowBytes) * size_t(height - 1) + packedRow))
        return;
    m_State->BindTexture(record->name, kTexDim2D, 0, kSamplerTextureOwn);
    // The pages must be committed before the texels are written, because writes to uncommitted
    // pages are lost.
    m_Api.CommitSparsePages(kTexDim2D, mipLevel, int32_t(x), int32_t(y), 0, width, height, 1, data != nullptr);
    if (!data)
        return;
    // GL takes the rows packed.
    std::vector<uint8_t> packed(packedRow * size_t(height));
    for (int32_t line = 0; line < height; ++line)
        std::memcpy(packed.data() + packedRow * size_t(line), data + size_t(rowBytes) * size_t(line), packedRow);
    m_Api.UploadTextureSubImage(record->name, kTexDim2D, sparse.row, mipLevel, int32_t(x), int32_t(y), 0, width,
                                height, 1, int32_t(packed.size()), packed.data());
}

// The pointer's value is the GL name itself and is never dereferenced. The name is not added to
// m_OwnedTextures, so DeleteTexture later removes the record and leaves the GL texture to its
// owner.
void GfxDeviceGLES::RegisterNativeTexture(TextureID texture, void* nativeTexture, int32_t dimension)
{
    const auto name = uint32_t(reinterpret_cast<uintptr_t>(nativeTexture));
    // A texture the device made under the identifier goes; the adopted one is never deleted here.
    if (m_OwnedTextures.contains(texture))
        DeleteTexture(texture);
    else if (const NativeTextureRecord* adopted = m_NativeTextures.Find(texture); adopted && adopted->name != name)
        ForgetAdoptedTexture(adopted->name);
    // Even under the same name the owner may have made a new GL texture, bound nowhere and with
    // default parameters.
    ForgetAdoptedTexture(name);
    ForgetTextureSampling(texture);
    m_NativeTextures.Set(texture, {name, TextureTargetOfDimension(dimension)});
}

// Drops the record and the remembered sampling but deletes nothing in GL. The cached bindings have
// to be cleared while the record can still supply the name.
void GfxDeviceGLES::UnregisterNativeTexture(TextureID texture)
{
    if (const NativeTextureRecord* adopted = m_NativeTextures.Find(texture))
        ForgetAdoptedTexture(adopted->name);
    m_TextureSampling.erase(texture);
    m_NativeTextures.Erase(texture);
}

void GfxDeviceGLES::ForgetAdoptedTexture(uint32_t name)
{
    // Its owner deletes it without telling the device, and GL may hand the name out again: no unit
    // may stay cached as holding it, or the next bind of that name would be skipped.
    if (m_State)
        m_State->ForgetTexture(name);
}

// The reverse of RegisterNativeTexture: the GL name travels as a pointer value. Null means that
// the identifier is unknown or its name is 0.
void* GfxDeviceGLES::GetNativeTexturePointer(TextureID texture) const
{
    const NativeTextureRecord* record = m_NativeTextures.Find(texture);
    return record ? reinterpret_cast<void*>(uintptr_t(record->name)) : nullptr;
}
