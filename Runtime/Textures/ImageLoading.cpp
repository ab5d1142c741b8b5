/*
 * Fills textures from PNG or JPEG bytes and encodes images back to those formats.
 * LoadImageIntoTexture picks a decoder by the first byte, and DecodeIntoTexture reads the header,
 * checks the size and has PrepareTextureForImage supply the memory before the pixels are decoded.
 * The DecodeResult tells the caller whether to paint the fallback picture or fail. LoadImage and
 * LoadMemoryBufferIntoTexture add the mipmap step on top. Both encoders and SaveImageAsPNG go
 * through EncodeImage, which converts the pixels first when their format differs.
 */
#include "Runtime/Textures/ImageLoading.h"


#include <vector>

#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Textures/ImageCodecs.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Files/FileOperations.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Textures/ImageOperations.h"

namespace {

// Rows in memory order; row 0 is the bottom, so the mark reads upright.
constexpr const char* kFallbackRows[8] = {"WWWRRWWW", "WWWRRWWW", "WWWWWWWW", "WWWRRWWW",
                                          "WWWWRRWW", "WRRWWRRW", "WRRWWRRW", "WWRRRRWW"};
// Bounds both loops over kFallbackRows, so it must equal the number of rows and the length of each
// string.
constexpr int32_t kFallbackSize = 8;

// The image the decoder writes into: the texture's own top level, or with compress an RGBA32
// staging image in `staging` (the full chain's size when the texture has mipmaps). Allocation
// and overflow failures end the load without a line.
bool PrepareTextureForImage(Texture2D& texture, int32_t format, int32_t width, int32_t height, bool compress,
                            ImageReference& image, std::vector<uint8_t>& staging)
{
    // Read before InitTexture, so a remade texture gets the same mipmap setting; it also decides
    // the staging size below.
    const bool mipmapped = texture.HasMipMap();
    if (texture.GetDataWidth() != width || texture.GetDataHeight() != height || texture.GetTextureFormat() != format ||
        !texture.GetTextureData())
    {
        // The memory may start undefined because the decoder writes the top level. Lower levels
        // are not filled here; LoadImage and LoadMemoryBufferIntoTexture rebuild them.
        const uint32_t flags = (mipmapped ? Texture2D::kMipmapMask : 0u) | Texture2D::kNoInitializeData;
        if (!texture.InitTexture(width, height, format, flags))
            return false;
    }
    if (!compress)
        return texture.IsReadable() && texture.GetWriteImageReference(image, 0, 0);
    // The casts make the product 64 bits wide, so the check below sees the true size. Without
    // mipmaps a 16 x 8 picture takes 16 * 8 * 4 = 512 bytes.
    const uint64_t stagingBytes =
        mipmapped ? CalculateImageMipMapSize64(width, height, kTexFormatRGBA32, CalculateMipMapCount(width, height, 1))
                  : uint64_t(width) * uint64_t(height) * 4u;
    if (stagingBytes > UINT32_MAX)
        return false;
    staging.resize(size_t(stagingBytes));
    // `image` only points into `staging`, so the vector must not be resized or freed while the
    // decoder writes.
    image = ImageReference(kTexFormatRGBA32, width, height, width * 4, staging.data());
    return true;
}

// Separates a failure that leaves the texture as it was, after which the fallback can be painted,
// from one that comes once its size and format may have changed.
enum class DecodeResult
{
    kNotDecodable,
    // The texture was sized (or could not be) for the picture: the load fails.
    kFailedAfterPreparing,
    kDecoded,
};

// Sizes the texture for the decoded image and decodes into it.
DecodeResult DecodeIntoTexture(ImageDecoder& decoder, Texture2D& texture, const uint8_t* bytes, size_t length,
                               int32_t format, bool compress, std::vector<uint8_t>& staging)
{
    // Init has to come first: the width and height used below are known only after it has read the
    // header.
    decoder.Init(bytes, length);
    if (decoder.HasFailed())
        return DecodeResult::kNotDecodable;
    // The header alone sizes the texture: a few bytes may declare a picture of gigabytes.
    const int64_t decodedBytes =
        int64_t(decoder.GetWidth()) * decoder.GetHeight() * GetBytesFromTextureFormat(compress ? kTexFormatRGBA32 : format);
    if (decodedBytes > kMaxDecodedImageBytes)
    {
        KV_LOG_ERROR_OBJECT(FormatString("Image of %d x %d pixels is larger than a loaded image may be", decoder.GetWidth(),
                                         decoder.GetHeight()),
                            texture.GetInstanceID());
        return DecodeResult::kNotDecodable;
    }
    ImageReference image;
    if (!PrepareTextureForImage(texture, compress ? kTexFormatDXT5 : format, decoder.GetWidth(), decoder.GetHeight(),
                                compress, image, staging))
        return DecodeResult::kFailedAfterPreparing;
    // Takes image.format rather than `format`: with compress the target is the RGBA32 staging
    // block, whatever the file would otherwise decode to.
    decoder.Decode(image.data, image.rowBytes, true, image.format);
    if (decoder.HasFailed())
    {
        // Swapping with an empty vector releases the block at once, where clear() would keep its
        // capacity.
        std::vector<uint8_t>().swap(staging);
        return DecodeResult::kFailedAfterPreparing;
    }
    return DecodeResult::kDecoded;
}

// Remakes the texture whatever it was before. The flags are 0, so a mipmapped texture comes out
// with a single level.
bool LoadFallbackImage(Texture2D& texture)
{
    if (!texture.InitTexture(kFallbackSize, kFallbackSize, kTexFormatRGB24, 0))
        return false;
    ImageReference image;
    if (!texture.GetWriteImageReference(image, 0, 0))
        return false;
    for (int32_t y = 0; y < kFallbackSize; ++y)
        for (int32_t x = 0; x < kFallbackSize; ++x)
        {
            // Red stays 255 for both letters, so only green and blue vary: 'R' gives (255, 0, 0)
            // and 'W' gives (255, 255, 255).
            const uint8_t greenAndBlue = kFallbackRows[y][x] == 'R' ? 0 : 255;
            uint8_t* pixel = image.data + y * image.rowBytes + x * 3;
            pixel[0] = 255;
            pixel[1] = greenAndBlue;
            pixel[2] = greenAndBlue;
        }
    return true;
}

bool IsDXTFormat(int32_t format)
{
    return format == kTexFormatDXT1 || format == kTexFormatDXT3 || format == kTexFormatDXT5;
}

} // namespace

bool LoadImageIntoTexture(Texture2D& texture, const uint8_t* bytes, size_t length, bool compress,
                          bool markNonReadable)
{
    // Comes before any decoding, because a texture of matching size and format is written in
    // place.
    texture.UnshareTextureData();
    // Without DXT5 support the request is dropped, and the load goes on as an uncompressed one.
    compress = compress && GetGraphicsCaps().textureFormatSupported[kTexFormatDXT5];
    std::vector<uint8_t> staging;
    DecodeResult result = DecodeResult::kNotDecodable;
    // The null and length tests must precede bytes[0]. The byte only picks a decoder; its Init
    // still decides whether the rest is acceptable.
    if (bytes && length > 0 && bytes[0] == 0xFF)
    {
        JpegDecoder jpeg;
        result = DecodeIntoTexture(jpeg, texture, bytes, length, kTexFormatRGB24, compress, staging);
    }
    else if (bytes && length > 0 && bytes[0] == 0x89)
    {
        PngDecoder png;
        result = DecodeIntoTexture(png, texture, bytes, length, kTexFormatARGB32, compress, staging);
    }
    // No fallback here: the texture keeps the picture's size, and the caller learns of the failure
    // from the result.
    if (result == DecodeResult::kFailedAfterPreparing)
        return false;
    if (result == DecodeResult::kNotDecodable && !LoadFallbackImage(texture))
        return false;
    // No DXT compressor exists: the staged pixels cannot become the texture's.
    if (IsDXTFormat(texture.GetTextureFormat()))
        return false;
    // The fallback picture gets here too, so it also becomes unreadable when asked.
    if (markNonReadable)
    {
        texture.SetIsReadable(false);
        texture.MarkGPUOnly();
    }
    return true;
}

// The outputs stay untouched when the first byte matches neither format, but are written even if
// the decoder then fails, so use them only after true.
bool ReadImageHeaderSize(const uint8_t* bytes, size_t length, int32_t& width, int32_t& height)
{
    if (!bytes || length == 0 || (bytes[0] != 0xFF && bytes[0] != 0x89))
        return false;
    JpegDecoder jpeg;
    PngDecoder png;
    // The cast gives both branches the common type ImageDecoder, so the reference binds to the
    // chosen decoder without a copy.
    ImageDecoder& decoder = bytes[0] == 0xFF ? static_cast<ImageDecoder&>(jpeg) : png;
    decoder.Init(bytes, length);
    width = decoder.GetWidth();
    height = decoder.GetHeight();
    return !decoder.HasFailed();
}

namespace
{
// The loads in this code do not consult it; they hold only to kMaxDecodedImageBytes. A caller that
// wants the limit compares against the getter itself.
int32_t g_DownloadedPictureSideLimit = kDefaultDownloadedPictureSideLimit;
} // namespace

int32_t GetDownloadedPictureSideLimit()
{
    return g_DownloadedPictureSideLimit;
}

void SetDownloadedPictureSideLimit(int32_t limit)
{
    g_DownloadedPictureSideLimit = limit;
}

bool LoadMemoryBufferIntoTexture(Texture2D& texture, const uint8_t* bytes, size_t length, bool compress,
                                 bool markNonReadable)
{
    if (!LoadImageIntoTexture(texture, bytes, length, compress, markNonReadable))
        return false;
    texture.RebuildMipMap();
    return true;
}

bool LoadImage(Texture2D& texture, const uint8_t* bytes, size_t length, bool compress, bool markNonReadable)
{
    if (!LoadImageIntoTexture(texture, bytes, length, compress, markNonReadable))
        return false;
    // A loaded texture is never DXT (that load gives false), so the mipmaps are rebuilt.
    texture.Apply(true, false);
    return true;
}

namespace {

// `quality` matters only for JPEG, and `encodedFormat` must be one the chosen encoder takes, since
// the pixels reach it in exactly that format.
bool EncodeImage(const ImageReference& image, int32_t encodedFormat, std::vector<uint8_t>& buffer, bool jpeg,
                 int32_t quality)
{
    if (image.IsEmpty())
        return false;
    // Refers to the caller's pixels, or after a conversion to those of `converted`, which is
    // declared at function level so that it outlives the encoding.
    ImageReference source = image;
    PixelImage converted(0, 0, encodedFormat);
    if (image.format != encodedFormat)
    {
        converted.Convert(image, image.width, image.height, encodedFormat, ImageBlitter::kBlitCopy);
        if (converted.IsEmpty())
            return false;
        source = converted;
    }
    buffer.reserve(buffer.size() + 4096);
    // The encoders append, so the buffer may already hold data. With 100 bytes in it beforehand,
    // only a size above 100 shows that output was produced.
    const size_t before = buffer.size();
    const bool encoded = jpeg ? EncodeJPG(source.data, source.width, source.height, source.rowBytes, quality,
                                          &buffer, &AppendToByteVector)
                              : EncodePNG(source.data, source.width, source.height, source.rowBytes, encodedFormat,
                                          &buffer, &AppendToByteVector);
    return encoded && buffer.size() > before;
}

} // namespace

bool EncodeImageToPNG(const ImageReference& image, std::vector<uint8_t>& buffer)
{
    // The final 0 fills the quality argument, which the PNG path ignores.
    return EncodeImage(image, HasAlphaTextureFormat(image.format) ? kTexFormatRGBA32 : kTexFormatRGB24, buffer, false,
                       0);
}

bool EncodeImageToJPG(const ImageReference& image, std::vector<uint8_t>& buffer, int32_t quality)
{
    return EncodeImage(image, kTexFormatRGB24, buffer, true, quality);
}

bool SaveImageAsPNG(const ImageReference& image, const char* path)
{
    std::vector<uint8_t> buffer;
    // The && order means no file is written when encoding fails.
    return EncodeImageToPNG(image, buffer) && WriteBytesToFile(buffer.data(), buffer.size(), path);
}
