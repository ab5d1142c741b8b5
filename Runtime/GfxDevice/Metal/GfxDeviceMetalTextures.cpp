// The Metal device's render surfaces, textures, read-backs and the final blit.
#include <algorithm>
#include <cstring>
#include <new>

#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/PictureChanges.h"
#include "Runtime/GfxDevice/Metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/TextureFormat.h"

namespace
{
// Allocation and release of a surface record must use the same alignment, because memory from the
// aligned operator new may only be returned through the matching operator delete.
constexpr std::align_val_t kMetalRecordAlignment{16};

RenderSurfaceMetal* AsMetalSurface(RenderSurfaceBase* surface)
{
    return static_cast<RenderSurfaceMetal*>(surface);
}

// Counts the levels down to 1x1 by halving the longer side. For 32x8 the side goes 32, 16, 8, 4,
// 2, 1, which is five halvings and six levels. Sizes of 1 or less give one level.
uint32_t FullMipChain(int32_t width, int32_t height)
{
    uint32_t levels = 1;
    for (int32_t side = std::max(width, height); side > 1; side >>= 1)
        ++levels;
    return levels;
}

// Builds the description of a surface's main texture. The callers change a few fields of it
// afterwards to make the second texture, so both get the same size.
mtl::TextureDescriptor SurfaceDescriptor(const RenderSurfaceMetal& surface, mtl::PixelFormat format)
{
    mtl::TextureDescriptor descriptor;
    // The cube test comes before the sample count. Other surfaces become multisampled from two
    // samples upwards.
    descriptor.textureType = surface.dimension == kRenderSurfaceDimensionCube ? mtl::kTextureTypeCube
                             : surface.samples < 2                            ? mtl::kTextureType2D
                                                                              : mtl::kTextureType2DMultisample;
    descriptor.width = uint32_t(std::max(surface.width, 0));
    descriptor.height = uint32_t(std::max(surface.height, 0));
    descriptor.depth = 1;
    descriptor.pixelFormat = format;
    descriptor.arrayLength = 1;
    descriptor.mipmapLevelCount = (surface.flags & kRenderSurfaceMipMaps) ? FullMipChain(surface.width, surface.height) : 1;
    // Sample counts are kept between 1 and 4, so 0 becomes 1 and 8 becomes 4.
    descriptor.sampleCount = uint32_t(std::clamp(surface.samples, 1, 4));
    return descriptor;
}

mtl::TextureRef NewTexture(const mtl::TextureDescriptor& descriptor)
{
    const mtl::DeviceRef& device = GetMetalContext().device;
    // Without a device the result is null, so the reference has to be tested before it is used.
    return device ? device->NewTexture(descriptor) : nullptr;
}

// Sizes of one level of a format as Metal takes it: rows and images, both 0 for the PVRTC formats.
bool UploadLayout(int32_t format, int32_t width, int32_t height, uint32_t& rowBytes, uint32_t& imageBytes)
{
    if (!IsCompressedTextureFormat(format))
    {
        // A format without a known row size gives 0 or less here and is refused before the value
        // is turned into an unsigned number.
        const int32_t row = GetRowBytesFromWidthAndFormat(width, format);
        if (row <= 0)
            return false;
        rowBytes = uint32_t(row);
        imageBytes = rowBytes * uint32_t(height);
        return true;
    }
    // These formats have a smallest image of 32 bytes: a 4x4 level at four bits counts as 8x8, 64
    // x 4 / 8 = 32, and an 8x8 level at two bits as 16x8, 128 x 2 / 8 = 32. The image size is
    // real, because callers step through the data by it; only the row size is 0.
    if (format >= 30 && format <= 33)
    {
        const bool twoBits = format <= 31;
        imageBytes = uint32_t(std::max(width, twoBits ? 16 : 8)) * uint32_t(std::max(height, 8)) * (twoBits ? 2 : 4) / 8;
        rowBytes = 0;
        return true;
    }
    int32_t block = 4;
    uint32_t blockBytes = 0;
    if (format == 41 || format == 42 || format == 45 || format == 46)
        blockBytes = 8;
    else if (format == 43 || format == 44 || format == 47)
        blockBytes = 16;
    else if (format >= 48 && format <= 59)
    {
        // Formats 48 to 53 and 54 to 59 run through the same six block sides, so format 56 gives
        // (56 - 48) % 6 = 2 and a 6x6 block. Each block takes 16 bytes whatever its side.
        constexpr int32_t kSides[] = {4, 5, 6, 8, 10, 12};
        block = kSides[(format - 48) % 6];
        blockBytes = 16;
    }
    else
        return false;
    // Partial blocks count as whole ones. With 4x4 blocks of 8 bytes, a width of 10 needs 3 blocks
    // or 24 bytes, and a 1x1 level still needs one block.
    rowBytes = uint32_t((width + block - 1) / block) * blockBytes;
    imageBytes = rowBytes * uint32_t((height + block - 1) / block);
    return true;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Surfaces.

RenderSurfaceBase* GfxDeviceMetal::AllocRenderSurface(bool isColor)
{
    // The record is constructed in raw aligned memory, so a plain delete must not be used on it;
    // DeallocRenderSurface is the counterpart.
    void* memory = ::operator new(sizeof(RenderSurfaceMetal), kMetalRecordAlignment);
    auto* surface = new (memory) RenderSurfaceMetal();
    surface->samples = 1;
    surface->colorSurface = isColor ? 1 : 0;
    return surface;
}

void GfxDeviceMetal::DeallocRenderSurface(RenderSurfaceBase* surface)
{
    // Null is accepted. Records marked as back buffer are left alone here.
    if (!surface || surface->backBuffer)
        return;
    // The destructor is called by hand because the memory came from ::operator new. It releases
    // the texture references held by the record before the memory goes.
    AsMetalSurface(surface)->~RenderSurfaceMetal();
    ::operator delete(surface, kMetalRecordAlignment);
}

void GfxDeviceMetal::CopyRenderSurfaceDesc(RenderSurfaceBase& destination, const RenderSurfaceBase& source)
{
    RenderSurfaceMetal& target = *AsMetalSurface(&destination);
    const RenderSurfaceMetal& from = static_cast<const RenderSurfaceMetal&>(source);
    // The description and the textures; the actions and the back-buffer mark stay the record's own.
    const uint8_t loadAction = target.loadAction, storeAction = target.storeAction, backBuffer = target.backBuffer;
    // The assignment copies the whole record, including the three fields that must stay. That is
    // why they are saved before it and written back after it.
    target = from;
    target.loadAction = loadAction;
    target.storeAction = storeAction;
    target.backBuffer = backBuffer;
}

bool GfxDeviceMetal::CreateColorRenderSurfacePlatform(RenderSurfaceBase& base, int32_t colorFormat)
{
    RenderSurfaceMetal& surface = *AsMetalSurface(&base);
    // A surface without storage is valid as it is: creation succeeds and the record simply holds
    // no textures.
    if (surface.flags & kRenderSurfaceNoStorage)
        return true;
    const mtl::PixelFormat format =
        MetalPixelFormatForRenderTexture(colorFormat, (surface.flags & kRenderSurfaceSRGB) != 0);
    mtl::TextureDescriptor descriptor = SurfaceDescriptor(surface, format);
    surface.texture = NewTexture(descriptor);
    // An ID of 0 means that the surface has none, so there is nothing to enter in the table that
    // shaders' textures are bound from.
    if (surface.texture && surface.textureID != 0)
        m_Textures.Register(surface.textureID, surface.texture, false);
    surface.secondaryTexture = nullptr;
    // Metal resolves into a separate single-sampled texture. It is made from the same description
    // with the sample count and type changed, so size and pixel format match as a resolve
    // requires.
    if (descriptor.sampleCount > 1)
    {
        descriptor.sampleCount = 1;
        descriptor.textureType = mtl::kTextureType2D;
        surface.secondaryTexture = NewTexture(descriptor);
    }
    return true;
}

bool GfxDeviceMetal::CreateDepthRenderSurfacePlatform(RenderSurfaceBase& base, int32_t depthFormat)
{
    RenderSurfaceMetal& surface = *AsMetalSurface(&base);
    // Depth format 0 asks for no depth texture. The surface is still created, and passes then run
    // without depth contents.
    if ((surface.flags & kRenderSurfaceNoStorage) || depthFormat == 0)
        return true;
    mtl::TextureDescriptor descriptor = SurfaceDescriptor(surface, mtl::kPixelFormatDepth32Float);
    surface.texture = NewTexture(descriptor);
    if (surface.texture && surface.textureID != 0)
        m_Textures.Register(surface.textureID, surface.texture, false);
    // Format 2 adds stencil in a texture of its own. In a depth surface the secondary texture is
    // thus the stencil, while in a colour surface it is the resolve target; code that reads it
    // must check which kind it has.
    if (depthFormat == 2)
    {
        descriptor.pixelFormat = mtl::kPixelFormatStencil8;
        surface.secondaryTexture = NewTexture(descriptor);
    }
    return true;
}

void GfxDeviceMetal::DestroyRenderSurfacePlatform(RenderSurfaceBase& base)
{
    RenderSurfaceMetal& surface = *AsMetalSurface(&base);
    // The table holds its own reference under the ID, so the entry has to go as well as the two in
    // the record. The record itself remains until DeallocRenderSurface.
    if (surface.textureID != 0)
        DeleteTexture(surface.textureID);
    surface.texture = nullptr;
    surface.secondaryTexture = nullptr;
}

void GfxDeviceMetal::SetRenderSurfaceName(RenderSurfaceBase* base, const char* name)
{
    RenderSurfaceMetal* surface = AsMetalSurface(base);
    if (!HasStorage(surface) || !name)
        return;
    // Both textures get the same label, so a multisampled surface and its resolve texture share a
    // name in Metal's tools.
    for (const mtl::TextureRef& texture : {surface->texture, surface->secondaryTexture})
        if (texture)
            texture->label = name;
}

void GfxDeviceMetal::ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination)
{
    if (!source || !destination)
        return;
    // No pixels are copied: the destination takes over a reference to the resolve texture.
    RenderSurfaceMetal& target = *AsMetalSurface(destination);
    // The pass's multisample resolve store fills the source's resolve texture.
    target.texture = AsMetalSurface(source)->secondaryTexture;
    // The destination's ID still leads to its former texture, so it is registered again, or draws
    // that bind the ID would sample the old one.
    if (target.textureID != 0 && target.texture)
        m_Textures.Register(target.textureID, target.texture, false);
}

void GfxDeviceMetal::DiscardContents(RenderSurfaceBase*& surface)
{
    // Nothing is released or erased. The mark tells a later pass that the old contents need not be
    // loaded.
    if (surface)
        surface->loadAction = kRenderSurfaceDontCare;
}

// ---------------------------------------------------------------------------------------------
// Textures.

void GfxDeviceMetal::RegisterMetalTexture(TextureID texture, mtl::TextureRef metalTexture, bool external)
{
    m_Textures.Register(texture, std::move(metalTexture), external);
}

void GfxDeviceMetal::RegisterNativeTexture(TextureID texture, void* nativeTexture, int32_t dimension)
{
    // The base class is told first, even when the native texture is null; the table entry is made
    // only for a real one. The pointer is cast without a check, so it must be the address of a
    // live texture reference, not of the texture itself.
    GfxThreadableDevice::RegisterNativeTexture(texture, nativeTexture, dimension);
    // The shell hands its textures over as the address of a texture reference.
    if (nativeTexture)
        m_Textures.Register(texture, *static_cast<const mtl::TextureRef*>(nativeTexture), true);
}

void GfxDeviceMetal::UnregisterNativeTexture(TextureID texture)
{
    GfxThreadableDevice::UnregisterNativeTexture(texture);
    m_Textures.Remove(texture);
}

void* GfxDeviceMetal::GetNativeTexturePointer(TextureID texture) const
{
    // The cast is needed because this method is const and the lookup is not. The result is the
    // texture's own address, without ownership, and not the address of a reference as
    // RegisterNativeTexture takes it.
    MetalTextureRecord* record = const_cast<MetalTextureTable&>(m_Textures).Find(texture);
    return record ? record->texture.get() : nullptr;
}

void GfxDeviceMetal::DeleteTexture(TextureID texture)
{
    NotePictureChange();
    m_Textures.Remove(texture);
}

void GfxDeviceMetal::SetTextureParams(TextureID texture, int32_t, int32_t filterMode, int32_t wrapMode,
                                      int32_t anisotropy, bool, int32_t, int32_t, float)
{
    // Filter, wrap and anisotropy are the parameters used here; the unnamed ones have no effect on
    // Metal sampling.
    NotePictureChange();
    SetTextureSampling(texture, filterMode, wrapMode, anisotropy);
}

void GfxDeviceMetal::SetTextureSampling(TextureID texture, int32_t filter, int32_t wrap, int32_t anisotropy)
{
    // An ID without a record is ignored, so sampling can be set only after the texture has been
    // registered.
    MetalTextureRecord* record = m_Textures.Find(texture);
    if (!record)
        return;
    // The values are clamped before they are narrowed to a byte. An anisotropy of 300 becomes 255,
    // where the cast alone would wrap it to 44.
    record->sampler.filter = uint8_t(std::clamp(filter, 0, 2));
    record->sampler.wrap = uint8_t(std::clamp(wrap, 0, 3));
    record->sampler.anisotropy = uint8_t(std::clamp(anisotropy, 0, 255));
    record->sampler.flags |= 1;
    // A bound texture samples with the new sampler at the next draw.
    m_TexturesDirty = true;
}

void GfxDeviceMetal::SetTextureName(TextureID texture, const char* name)
{
    if (MetalTextureRecord* record = m_Textures.Find(texture); record && record->texture && name)
        record->texture->label = name;
}

void GfxDeviceMetal::BindPlaceholderTexture(TextureID texture)
{
    // The 4x4 texture is made at the first request and then shared by the IDs that are given the
    // placeholder.
    if (!m_Placeholder)
    {
        mtl::TextureDescriptor descriptor;
        descriptor.pixelFormat = mtl::kPixelFormatRGBA8Unorm;
        descriptor.width = descriptor.height = 4;
        m_Placeholder = NewTexture(descriptor);
    }
    m_Textures.Register(texture, m_Placeholder, false);
    // The order matters: SetTextureSampling needs the record that Register has just made, and it
    // sets a bit in the sampler flags, so the flags can be cleared only after it.
    SetTextureSampling(texture, 1, 1, 1);
    if (MetalTextureRecord* record = m_Textures.Find(texture))
        record->sampler.flags = 0;
}

void GfxDeviceMetal::SetTextures(int32_t shaderStage, int32_t count, const GfxTextureBinding* bindings)
{
    if (shaderStage < 0 || shaderStage >= kMetalStageCount || !bindings)
        return;
    for (int32_t i = 0; i < count; ++i)
    {
        const GfxTextureBinding& binding = bindings[i];
        // A unit outside the table is skipped and the remaining bindings are still handled.
        if (binding.unit < 0 || binding.unit >= int32_t(m_BoundTextures[0].size()))
            continue;
        TextureID& bound = m_BoundTextures[size_t(shaderStage)][size_t(binding.unit)];
        // The same ID on the same unit needs no new call. A changed sampler on a bound texture is
        // still sent, through the dirty mark that SetTextureSampling leaves.
        if (binding.texture == bound)
            continue;
        // The ID is remembered only if the texture was found. An unknown ID is therefore tried
        // again at the next call, when it may have been registered.
        if (BindTexture(shaderStage, binding.unit, binding.unit, binding.texture))
            bound = binding.texture;
    }
}

bool GfxDeviceMetal::BindTexture(int32_t stage, int32_t unit, int32_t samplerIndex, TextureID texture)
{
    MetalTextureRecord* record = m_Textures.Find(texture);
    if (!record)
        return false;
    const mtl::RenderCommandEncoderRef& encoder = GetMetalContext().renderEncoder;
    // Without an encoder this still reports success, so that SetTextures stores the ID.
    // BindTextures later reads the stored IDs and sends them.
    if (!encoder)
    {
        // No pass yet: the first draw binds it.
        m_TexturesDirty = true;
        return true;
    }
    // The sampler object is looked up from the record's current description at each bind, which is
    // how changed filter or wrap settings reach the encoder.
    const mtl::SamplerStateRef& sampler = m_Samplers.Get(record->sampler);
    if (stage == kMetalStageFragment)
    {
        encoder->SetFragmentTexture(record->texture, uint32_t(unit));
        encoder->SetFragmentSamplerState(sampler, uint32_t(samplerIndex));
    }
    else if (stage == kMetalStageVertex)
    {
        encoder->SetVertexTexture(record->texture, uint32_t(unit));
        encoder->SetVertexSamplerState(sampler, uint32_t(samplerIndex));
    }
    return true;
}

void GfxDeviceMetal::BindTextures()
{
    // Cleared before the loop, because BindTexture sets the mark again when no encoder is open.
    // Clearing it afterwards would lose that request.
    m_TexturesDirty = false;
    for (int32_t stage = 0; stage < kMetalStageCount; ++stage)
        for (int32_t unit = 0; unit < int32_t(m_BoundTextures[0].size()); ++unit)
        {
            const TextureID texture = m_BoundTextures[size_t(stage)][size_t(unit)];
            // Both 0 and -1 count as an empty unit here and leave the encoder's slot as it is.
            if (texture != 0 && texture != -1)
                BindTexture(stage, unit, unit, texture);
        }
}

bool GfxDeviceMetal::UploadTexture2D(TextureID texture, int32_t dimension, const uint8_t* data, size_t size,
                                     int32_t width, int32_t height, int32_t format, int32_t mipCount, uint32_t,
                                     int32_t, int32_t colorSpace)
{
    // An empty image is refused without a message. Negative sizes pass on to UploadMetalTexture,
    // which prints its refusal.
    if (width == 0 || height == 0)
        return false;
    return UploadMetalTexture(texture, dimension, data, size, width, height, 1, format, mipCount, colorSpace == 1);
}

bool GfxDeviceMetal::UploadTextureCube(TextureID texture, const uint8_t* data, size_t size, int32_t faceWidth,
                                       int32_t format, int32_t mipCount, uint32_t)
{
    return UploadMetalTexture(texture, kRenderSurfaceDimensionCube, data, size, faceWidth, faceWidth, 1, format,
                              mipCount, false);
}

bool GfxDeviceMetal::UploadTexture3D(TextureID texture, const uint8_t* data, size_t size, int32_t width,
                                     int32_t height, int32_t depth, int32_t format, int32_t mipCount, uint32_t)
{
    return UploadMetalTexture(texture, kRenderSurfaceDimension3D, data, size, width, height, depth, format, mipCount,
                              false);
}

// The common path of the 2D, cube and 3D uploads. It settles the format and checks the data size
// for all levels first, creates the texture if the ID has none, and then sends each slice of each
// level of each face, converting where Metal cannot take the bytes as they are.
bool GfxDeviceMetal::UploadMetalTexture(TextureID texture, int32_t dimension, const uint8_t* data, size_t size,
                                        int32_t width, int32_t height, int32_t depth, int32_t format,
                                        int32_t mipCount, bool sRGB)
{
    // The limits also protect the arithmetic below: with at most 32 levels the shifts stay at 31
    // or less, which is defined for 32-bit sizes.
    if (!data || width <= 0 || height <= 0 || depth <= 0 || mipCount <= 0 || width > 16384 || height > 16384 ||
        depth > 2048 || mipCount > 32)
    {
        ConsolePrint("Metal: refused texture upload of %ix%ix%i with %i levels\n", width, height, depth, mipCount);
        return false;
    }
    NotePictureChange();
    const bool cube = dimension == kRenderSurfaceDimensionCube;
    const GraphicsCaps& caps = GetGraphicsCaps();
    // The result carries two things: the pixel format of the texture and the format the bytes must
    // have when they are handed over. If the second differs from the incoming format, the data is
    // converted.
    MetalTextureFormat metal = MetalPixelFormatForTexture(format, sRGB);
    bool decompress = false;
    // A compressed format that the device lacks is unpacked to format 4, four bytes per pixel, and
    // the texture is made as RGBA8 to match.
    if (IsCompressedTextureFormat(format) && format < kTextureFormatCount && !caps.textureFormatSupported[format])
    {
        ConsolePrint("Compressed texture format %i is not supported on this device: decompressing\n", format);
        metal = {sRGB ? mtl::kPixelFormatRGBA8Unorm_sRGB : mtl::kPixelFormatRGBA8Unorm, 4};
        decompress = true;
    }
    if (metal.pixelFormat == mtl::kPixelFormatInvalid)
    {
        ConsolePrint("Metal: texture format %i has no pixel format\n", format);
        return false;
    }
    const bool convert = metal.uploadFormat != format;
    // The converter is looked for before a texture is made, so a refusal here leaves the table
    // unchanged. Unpacking needs the decompress service, other conversions the blit service.
    if (convert && !(decompress ? m_ImageServices.decompress != nullptr : m_ImageServices.blit != nullptr))
    {
        ConsolePrint("Metal: no conversion of texture format %i\n", format);
        return false;
    }
    // The level count is worked out for the format Metal will hold, and it never exceeds the
    // levels the caller has data for.
    const int32_t levels = std::min(MetalUploadLevelCount(decompress ? 4 : format, mipCount, cube), mipCount);

    // The data holds the faces one after another, each of the same size, and each face must hold
    // every uploaded level before anything is made.
    const int32_t faces = cube ? 6 : 1;
    const size_t faceSize = size / size_t(faces);
    // Sums one face. A 4x4 image with four bytes per pixel and three levels needs 64 + 16 + 4 = 84
    // bytes, and a cube of it 6 x 84 = 504.
    size_t needed = 0;
    for (int32_t level = 0; level < levels; ++level)
    {
        uint32_t rowBytes = 0, imageBytes = 0;
        if (!UploadLayout(format, std::max(1, width >> level), std::max(1, height >> level), rowBytes, imageBytes))
        {
            ConsolePrint("Metal: texture format %i cannot be uploaded\n", format);
            return false;
        }
        // The depth halves with each level too, but not below one slice, so a 3D image of depth 4
        // counts 4, 2, 1 and 1 slices.
        needed += size_t(imageBytes) * size_t(std::max(1, depth >> level));
    }
    if (faceSize < needed)
    {
        ConsolePrint("Metal: texture data of %zu bytes is shorter than the %zu bytes of the image\n", size,
                     needed * size_t(faces));
        return false;
    }

    // A texture already registered under the ID is filled in place. Otherwise one is created from
    // this description and registered.
    MetalTextureRecord* record = m_Textures.Find(texture);
    if (!record || !record->texture)
    {
        mtl::TextureDescriptor descriptor;
        descriptor.width = uint32_t(width);
        descriptor.height = uint32_t(height);
        descriptor.depth = uint32_t(depth);
        descriptor.pixelFormat = metal.pixelFormat;
        descriptor.arrayLength = 1;
        descriptor.mipmapLevelCount = uint32_t(levels);
        descriptor.textureType = cube ? mtl::kTextureTypeCube
                                 : dimension == kRenderSurfaceDimension3D ? mtl::kTextureType3D
                                                                          : mtl::kTextureType2D;
        mtl::TextureRef created = NewTexture(descriptor);
        if (!created)
            return false;
        m_Textures.Register(texture, created, false);
        // Looked up again, because the earlier pointer may be null or no longer point to the entry
        // that Register wrote.
        record = m_Textures.Find(texture);
    }
    mtl::Texture& target = *record->texture;
    std::vector<uint8_t> converted;
    for (int32_t face = 0; face < faces; ++face)
    {
        // Each face starts at its own multiple of the face size. If fewer levels are uploaded than
        // the data holds, the rest of the face is skipped this way and the next face still begins
        // at the right byte.
        const uint8_t* source = data + size_t(face) * faceSize;
        for (int32_t level = 0; level < levels; ++level)
        {
            const int32_t w = std::max(1, width >> level), h = std::max(1, height >> level);
            const int32_t d = std::max(1, depth >> level);
            uint32_t sourceRow = 0, sourceImage = 0, uploadRow = 0, uploadImage = 0;
            // Source and upload sizes are kept apart: the first says how far to step through the
            // data, the second how Metal is to read the converted bytes.
            UploadLayout(format, w, h, sourceRow, sourceImage);
            UploadLayout(metal.uploadFormat, w, h, uploadRow, uploadImage);
            // Slices go up one at a time, each as a region of depth 1 at its own z, so the
            // conversion buffer need hold no more than one slice.
            for (int32_t slice = 0; slice < d; ++slice)
            {
                const uint8_t* bytes = source;
                if (convert)
                {
                    // The buffer is zeroed for each slice, so nothing of the previous slice can
                    // remain if the converter writes less.
                    converted.assign(uploadImage + 16, 0);
                    if (decompress)
                        m_ImageServices.decompress(format, w, h, source, converted.data());
                    else
                        m_ImageServices.blit({metal.uploadFormat, w, h, int32_t(uploadRow), converted.data()},
                                             {format, w, h, int32_t(sourceRow), const_cast<uint8_t*>(source)}, 0);
                    bytes = converted.data();
                }
                // Metal expects 0 for both the row and the image size with PVRTC data, although
                // UploadLayout gives a real image size for stepping.
                const bool pvrtc = metal.uploadFormat >= 30 && metal.uploadFormat <= 33;
                target.ReplaceRegion({{0, 0, uint32_t(slice)}, {uint32_t(w), uint32_t(h), 1}}, uint32_t(level),
                                     uint32_t(face), bytes, pvrtc ? 0 : uploadRow, pvrtc ? 0 : uploadImage);
                // The step is the size of the source image, not of the converted one. Over a face,
                // the steps add up to the amount that was checked against the face size.
                source += sourceImage;
            }
        }
    }
    return true;
}

bool GfxDeviceMetal::UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t size, int32_t mipLevel,
                                            int32_t x, int32_t y, int32_t width, int32_t height, int32_t format)
{
    NotePictureChange();
    MetalTextureRecord* record = m_Textures.Find(texture);
    if (!record || !record->texture || !data || width <= 0 || height <= 0 || x < 0 || y < 0 || mipLevel < 0 ||
        mipLevel > 31)
        return false;
    // The sRGB flag does not matter here, because only the upload format is used. The pixel format
    // was fixed when the texture was made.
    const MetalTextureFormat metal = MetalPixelFormatForTexture(format, false);
    uint32_t sourceRow = 0, sourceImage = 0, uploadRow = 0, uploadImage = 0;
    // The size test stands last because the first call fills in the number of source bytes it
    // compares with. A format without a layout ends in the same message.
    if (!UploadLayout(format, width, height, sourceRow, sourceImage) ||
        !UploadLayout(metal.uploadFormat, width, height, uploadRow, uploadImage) || size < sourceImage)
    {
        ConsolePrint("Metal: texture data of %zu bytes is shorter than the region\n", size);
        return false;
    }
    const uint8_t* bytes = data;
    std::vector<uint8_t> converted;
    // The region is converted in a buffer of exactly one image, and it is refused quietly if there
    // is no blit service.
    if (metal.uploadFormat != format)
    {
        if (!m_ImageServices.blit)
            return false;
        converted.assign(uploadImage, 0);
        m_ImageServices.blit({metal.uploadFormat, width, height, int32_t(uploadRow), converted.data()},
                             {format, width, height, int32_t(sourceRow), const_cast<uint8_t*>(data)}, 0);
        bytes = converted.data();
    }
    // A 2D region has a single image, so its image size is passed as 0.
    record->texture->ReplaceRegion({{uint32_t(x), uint32_t(y), 0}, {uint32_t(width), uint32_t(height), 1}},
                                   uint32_t(mipLevel), 0, bytes, uploadRow, 0);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Read-backs.

void GfxDeviceMetal::ResetLoadActionsForReadback()
{
    // A read-back ends the running pass in the middle of a frame. The pass that follows must load
    // the targets, or what was drawn before the read would be cleared or lost. The action is held
    // both in the surfaces and in the active set, so both are changed.
    if (RenderSurfaceBase* color = m_ActiveTargets.color[0])
        color->loadAction = kRenderSurfaceLoad;
    if (RenderSurfaceBase* depth = m_ActiveTargets.depth)
        depth->loadAction = kRenderSurfaceLoad;
    m_ActiveTargets.colorLoadAction[0] = kRenderSurfaceLoad;
    m_ActiveTargets.depthLoadAction = kRenderSurfaceLoad;
}

// Ends the current pass, submits the work so far and blocks until the GPU has finished, since
// GetBytes reads the texture directly on the CPU. The image is empty if there is no texture or the
// rectangle has no area inside it. Callers must follow with FinishReadback, because the device's
// record of an open pass is no longer true.
GfxDeviceMetal::ReadImage GfxDeviceMetal::ReadbackSurface(RenderSurfaceMetal& surface, int32_t x, int32_t y,
                                                          int32_t width, int32_t height)
{
    ReadImage result;
    ResetLoadActionsForReadback();
    MetalContext& context = GetMetalContext();
    // Metal does not accept the commit of a command buffer while one of its encoders is still
    // open.
    if (context.renderEncoder)
        context.renderEncoder->EndEncoding();
    context.renderEncoder = nullptr;
    // A multisampled texture cannot be read by the CPU, so a colour surface uses its resolve
    // texture if it has one. For a depth surface the secondary texture is the stencil, hence the
    // test of the surface kind.
    const mtl::TextureRef& source = surface.secondaryTexture && surface.colorSurface ? surface.secondaryTexture
                                                                                     : surface.texture;
    if (context.commandBuffer)
    {
        context.commandBuffer->Commit();
        context.commandBuffer->WaitUntilCompleted();
        // The committed buffer takes no more work: the rest of the frame goes into a new one.
        context.commandBuffer = nullptr;
        MetalEnsureCommandBuffer();
    }
    if (!source)
        return result;
    // Only the part of the rectangle inside the surface is read.
    const int32_t surfaceWidth = int32_t(source->descriptor.width), surfaceHeight = int32_t(source->descriptor.height);
    // The origin is clamped first because the size limit depends on it. On a surface 100 wide, x =
    // 90 with a width of 20 leaves 10 columns.
    x = std::clamp(x, 0, surfaceWidth);
    y = std::clamp(y, 0, surfaceHeight);
    width = std::clamp(width, 0, surfaceWidth - x);
    height = std::clamp(height, 0, surfaceHeight - y);
    if (width == 0 || height == 0)
        return result;
    const int32_t format = MetalReadbackFormat(source->descriptor.pixelFormat);
    const int32_t rowBytes = GetRowBytesFromWidthAndFormat(width, format);
    result.bytes = std::make_unique<uint8_t[]>(size_t(rowBytes) * size_t(height));
    // The engine's y counts from the bottom, Metal's from the top. On a surface 100 high, y = 10
    // with a height of 20 starts at Metal row 100 - 10 - 20 = 70.
    source->GetBytes(result.bytes.get(), uint32_t(rowBytes),
                     {{uint32_t(x), uint32_t(surfaceHeight - y - height), 0}, {uint32_t(width), uint32_t(height), 1}}, 0);
    // The image points into the result's own byte array, so it is valid only as long as the
    // returned ReadImage is kept.
    result.image = ImageReference(format, width, height, rowBytes, result.bytes.get());
    return result;
}

void GfxDeviceMetal::FinishReadback()
{
    // The encoder has ended, so the next draw has to open a new pass. The cached state goes with
    // it, because a new encoder has none of the settings made on the old one.
    m_PassOpen = false;
    InvalidateState();
}

namespace
{
// Copies the overlapping rows of two images of one format.
void CopyImageRows(const ImageReference& destination, const ImageReference& source, int32_t x, int32_t y)
{
    const int32_t pixel = GetBytesFromTextureFormat(source.format);
    // Rows above the destination's end are copied, and the loop stops at the first row beyond it.
    // The column x must not be negative; callers pass 0 or a value they have checked.
    for (int32_t row = 0; row < source.height && y + row < destination.height; ++row)
    {
        // Rows before the start are skipped one by one. With y = -1, source row 0 is dropped and
        // row 1 lands on destination row 0.
        if (x >= destination.width || y + row < 0)
            continue;
        // Columns are cut at the right edge: 4 columns at x = 8 in an image 10 wide leave 2.
        const int32_t columns = std::min(source.width, destination.width - x);
        std::memcpy(destination.data + size_t(y + row) * size_t(destination.rowBytes) + size_t(x) * size_t(pixel),
                    source.data + size_t(row) * size_t(source.rowBytes), size_t(columns) * size_t(pixel));
    }
}
} // namespace

bool GfxDeviceMetal::CaptureScreenshot(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* destination)
{
    ReadImage read = ReadbackSurface(GetBackBufferColor(), x, y, width, height);
    // Called before the result is examined, because the pass has been ended even when nothing
    // could be read.
    FinishReadback();
    if (!destination || read.image.IsEmpty())
        return false;
    // The destination is laid out for the rectangle actually read, with no padding between rows.
    // If the request was cut at the screen's edge, the rows are shorter than the caller's width x
    // 4 bytes.
    const ImageReference target{4, read.image.width, read.image.height, read.image.width * 4, destination};
    if (read.image.format == 4)
        CopyImageRows(target, read.image, 0, 0);
    else if (m_ImageServices.blit)
        m_ImageServices.blit(target, read.image, 0);
    else
        return false;
    return true;
}

bool GfxDeviceMetal::ReadbackImage(const ImageReference& image, int32_t x, int32_t y, int32_t width, int32_t height,
                                   int32_t destinationX, int32_t destinationY)
{
    RenderSurfaceMetal* color = AsMetalSurface(m_ActiveTargets.color[0]);
    // The destination offsets have to be non-negative, as both the row copy and the pointer
    // arithmetic below rely on it.
    if (!color || image.IsEmpty() || destinationX < 0 || destinationY < 0)
    {
        FinishReadback();
        return false;
    }
    ReadImage read = ReadbackSurface(*color, x, y, width, height);
    FinishReadback();
    if (read.image.IsEmpty())
        return false;
    if (read.image.format == image.format)
        CopyImageRows(image, read.image, destinationX, destinationY);
    else if (m_ImageServices.blit && destinationX < image.width && destinationY < image.height)
    {
        // The blit service takes no offset, so it gets a view that starts at the destination
        // pixel. With four bytes per pixel, 256 bytes per row, x = 3 and y = 2, the view starts at
        // byte 2 x 256 + 12 = 524. Width and height shrink by the offsets so that it ends where
        // the image does, while the row size stays that of the whole image.
        const int32_t pixel = GetBytesFromTextureFormat(image.format);
        const ImageReference at{image.format, image.width - destinationX, image.height - destinationY, image.rowBytes,
                                image.data + size_t(destinationY) * size_t(image.rowBytes) + size_t(destinationX * pixel)};
        m_ImageServices.blit(at, read.image, 0);
    }
    else
        return false;
    return true;
}

void GfxDeviceMetal::GrabIntoRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase*, int32_t x, int32_t y,
                                           int32_t width, int32_t height)
{
    RenderSurfaceMetal* target = AsMetalSurface(color);
    RenderSurfaceMetal* active = AsMetalSurface(m_ActiveTargets.color[0]);
    // Requires an open pass with a colour target to grab from, and a destination with a texture
    // that is not the back buffer.
    if (!m_PassOpen || !target || target->backBuffer || !target->texture || !active)
        return;
    const mtl::TextureRef& source = active->secondaryTexture ? active->secondaryTexture : active->texture;
    ResetLoadActionsForReadback();
    MetalContext& context = GetMetalContext();
    // With equal pixel formats the GPU copies within the same command buffer, so nothing has to be
    // submitted or waited for. Otherwise the pixels travel through the CPU in the branch below.
    if (source && source->descriptor.pixelFormat == target->texture->descriptor.pixelFormat && context.commandBuffer)
    {
        // Metal allows one open encoder per command buffer, so the render encoder has to end
        // before the blit encoder is made.
        if (context.renderEncoder)
            context.renderEncoder->EndEncoding();
        context.renderEncoder = nullptr;
        const mtl::BlitCommandEncoderRef blit = context.commandBuffer->NewBlitCommandEncoder();
        blit->CopyFromTexture(source, 0, 0, {uint32_t(std::max(0, x)), uint32_t(std::max(0, y)), 0},
                              {uint32_t(std::max(0, width)), uint32_t(std::max(0, height)), 1}, target->texture, 0, 0,
                              {0, 0, 0});
        blit->EndEncoding();
    }
    else
    {
        ReadImage read = ReadbackSurface(*active, x, y, width, height);
        if (!read.image.IsEmpty())
        {
            // The target takes half floats: convert when the read format differs and a converter is there.
            std::vector<uint8_t> halves;
            ImageReference written = read.image;
            // An image already in format 17 goes up directly and needs no second buffer.
            if (read.image.format != 17 && m_ImageServices.blit)
            {
                const int32_t rowBytes = GetRowBytesFromWidthAndFormat(read.image.width, 17);
                halves.assign(size_t(rowBytes) * size_t(read.image.height), 0);
                // From here the image refers to the converted bytes, which live in the vector
                // declared above so that they last until ReplaceRegion has run.
                written = ImageReference(17, read.image.width, read.image.height, rowBytes, halves.data());
                m_ImageServices.blit(written, read.image, 0);
            }
            target->texture->ReplaceRegion({{0, 0, 0}, {uint32_t(written.width), uint32_t(written.height), 1}}, 0, 0,
                                           written.data, uint32_t(written.rowBytes),
                                           uint32_t(written.rowBytes * written.height));
        }
    }
    // Needed after both branches, since each of them has ended the render encoder.
    FinishReadback();
}

// ---------------------------------------------------------------------------------------------
// The final blit.

bool GfxDeviceMetal::PrepareFinalBlit(MetalFinalBlitState& state, RenderSurfaceMetal& target)
{
    if (!state.prepared)
    {
        // Set before the work and not after it, so a shader library that fails to build is not
        // tried again every frame. Later calls stop at the function check below.
        state.prepared = true;
        const char* source = GetMetalFinalBlitSource();
        if (const mtl::LibraryRef library = NewMetalLibraryFromSource(source, std::strlen(source)))
        {
            state.vertexFunction = library->NewFunctionWithName("vprog");
            state.fragmentFunction = library->NewFunctionWithName("fshader");
        }
        // Four corners as x, y, u, v. The top left corner (-1, 1) has texture coordinate (0, 0)
        // and v grows downwards, as Metal's textures do. The indices 0, 1, 2 and 2, 3, 0 make the
        // two triangles.
        const float quad[16] = {-1, 1, 0, 0, -1, -1, 0, 1, 1, -1, 1, 1, 1, 1, 1, 0};
        const uint16_t indices[6] = {0, 1, 2, 2, 3, 0};
        state.vertexBuffer = NewMetalBuffer(quad, sizeof(quad));
        state.indexBuffer = NewMetalBuffer(indices, sizeof(indices));
        // A single float4 attribute carries position and texture coordinates together, so the
        // stride is 16 bytes from one vertex to the next.
        state.vertexDescriptor.attributes[0] = {mtl::kVertexFormatFloat4, 0, 0};
        state.vertexDescriptor.layouts[0] = {16, mtl::kVertexStepFunctionPerVertex, 1};
    }
    if (!state.vertexFunction || !state.fragmentFunction || !target.texture)
        return false;
    // The pipeline depends on the target only through its pixel format, so an equal format keeps
    // it and just the target changes. The earlier target is read for this comparison, and the
    // state holds it by plain pointer, so it must still exist at the next call.
    if (state.target && state.pipeline && state.target->texture &&
        state.target->texture->descriptor.pixelFormat == target.texture->descriptor.pixelFormat)
    {
        state.target = &target;
        return true;
    }
    mtl::RenderPipelineDescriptor descriptor;
    descriptor.sampleCount = 1;
    descriptor.colorAttachments[0].pixelFormat = target.texture->descriptor.pixelFormat;
    descriptor.vertexFunction = state.vertexFunction;
    descriptor.fragmentFunction = state.fragmentFunction;
    descriptor.vertexDescriptor = state.vertexDescriptor;
    descriptor.label = "Final Blit";
    // The result may be null if Metal refuses the pipeline. This method still returns true, and
    // FinalBlit tests for it before drawing.
    state.pipeline = NewMetalPipelineState(descriptor);
    state.target = &target;
    return true;
}

void GfxDeviceMetal::FinalBlit(MetalFinalBlitState& state, TextureID source)
{
    MetalContext& context = GetMetalContext();
    if (context.renderEncoder)
        context.renderEncoder->EndEncoding();
    context.renderEncoder = nullptr;
    // The blit needs a command buffer even if nothing was drawn in the frame, so one is made here
    // if there is none.
    MetalEnsureCommandBuffer();
    // Without a pipeline (Metal refused it) nothing is drawn into the drawable.
    if (!state.target || !state.target->texture || !state.pipeline || !context.commandBuffer)
        return;
    mtl::RenderPassDescriptor pass;
    pass.colorAttachments[0].texture = state.target->texture;
    // The quad covers the whole target, so its old contents need not be loaded.
    pass.colorAttachments[0].loadAction = mtl::kLoadActionDontCare;
    pass.colorAttachments[0].storeAction = mtl::kStoreActionStore;
    const mtl::RenderCommandEncoderRef encoder = context.commandBuffer->RenderCommandEncoderWithDescriptor(pass);
    MetalTextureRecord* record = m_Textures.Find(source);
    encoder->SetRenderPipelineState(state.pipeline);
    // Culling is off, so the winding of the two triangles does not matter.
    encoder->SetCullMode(mtl::kCullModeNone);
    encoder->SetVertexBuffer(state.vertexBuffer, 0, 0);
    // A source ID without a record binds no texture, and the draw still takes place.
    encoder->SetFragmentTexture(record ? record->texture : nullptr, 0);
    encoder->DrawIndexedPrimitives(mtl::kPrimitiveTypeTriangle, 6, mtl::kIndexTypeUInt16, state.indexBuffer, 0);
    encoder->EndEncoding();
}
