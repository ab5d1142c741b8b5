#include "Runtime/Textures/ImageLoading.h"


#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Textures/ImageCodecs.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/GfxDevice/TextureFormat.h"

namespace {

// Rows in memory order; row 0 is the bottom, so the mark reads upright.
constexpr const char* kFallbackRows[8] = {"WWWRRWWW", "WWWRRWWW", "WWWWWWWW", "WWWRRWWW",
                                          "WWWWRRWW", "WRRWWRRW", "WRRWWRRW", "WWRRRRWW"};
constexpr int32_t kFallbackSize = 8;

// Sizes the texture for the decoded image and decodes into its top level.
bool DecodeIntoTexture(ImageDecoder& decoder, Texture2D& texture, const uint8_t* bytes, size_t length,
                       int32_t format)
{
    decoder.Init(bytes, length);
    if (decoder.HasFailed())
        return false;
    // The header alone sizes the texture: a few bytes may declare a picture of gigabytes.
    const int64_t decodedBytes = int64_t(decoder.GetWidth()) * decoder.GetHeight() * GetBytesFromTextureFormat(format);
    if (decodedBytes > kMaxDecodedImageBytes)
    {
        KV_LOG_ERROR_OBJECT(FormatString("Image of %d x %d pixels is larger than a loaded image may be", decoder.GetWidth(),
                                         decoder.GetHeight()),
                            texture.GetInstanceID());
        return false;
    }
    if (texture.GetDataWidth() != decoder.GetWidth() || texture.GetDataHeight() != decoder.GetHeight() ||
        texture.GetTextureFormat() != format || !texture.GetTextureData())
    {
        const uint32_t flags = (texture.HasMipMap() ? Texture2D::kMipmapMask : 0u) | Texture2D::kNoInitializeData;
        if (!texture.InitTexture(decoder.GetWidth(), decoder.GetHeight(), format, flags))
            return false;
    }
    ImageReference image;
    if (!texture.GetWriteImageReference(image, 0, 0))
        return false;
    decoder.Decode(image.data, image.rowBytes, true, format);
    return !decoder.HasFailed();
}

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
            const uint8_t greenAndBlue = kFallbackRows[y][x] == 'R' ? 0 : 255;
            uint8_t* pixel = image.data + y * image.rowBytes + x * 3;
            pixel[0] = 255;
            pixel[1] = greenAndBlue;
            pixel[2] = greenAndBlue;
        }
    return true;
}

} // namespace

bool LoadImageIntoTexture(Texture2D& texture, const uint8_t* bytes, size_t length, bool /*compress*/,
                          bool markNonReadable)
{
    texture.UnshareTextureData();
    bool decoded = false;
    if (bytes && length > 0 && bytes[0] == 0xFF)
    {
        JpegDecoder jpeg;
        decoded = DecodeIntoTexture(jpeg, texture, bytes, length, kTexFormatRGB24);
    }
    if (!decoded && bytes && length > 0 && bytes[0] == 0x89)
    {
        PngDecoder png;
        decoded = DecodeIntoTexture(png, texture, bytes, length, kTexFormatARGB32);
    }
    if (!decoded && !LoadFallbackImage(texture))
        return false;
    if (markNonReadable)
    {
        texture.SetIsReadable(false);
        texture.MarkGPUOnly();
    }
    return true;
}

bool ReadImageHeaderSize(const uint8_t* bytes, size_t length, int32_t& width, int32_t& height)
{
    if (!bytes || length == 0 || (bytes[0] != 0xFF && bytes[0] != 0x89))
        return false;
    JpegDecoder jpeg;
    PngDecoder png;
    ImageDecoder& decoder = bytes[0] == 0xFF ? static_cast<ImageDecoder&>(jpeg) : png;
    decoder.Init(bytes, length);
    width = decoder.GetWidth();
    height = decoder.GetHeight();
    return !decoder.HasFailed();
}

namespace
{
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
