#include "Runtime/Textures/Texture2D.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Serialize/ObjectModel/NamedObjectTransfer.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"
#include "Runtime/Textures/ImageBlitter.h"
#include "Runtime/Textures/ImageCodecs.h"
#include "Runtime/Textures/PixelAccess.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/GfxDevice/TextureFormat.h"

namespace {

constexpr const char* kNotReadableMessage =
    "Texture '%s' is not readable, the texture memory can not be accessed from scripts. You can make the texture "
    "readable in the Texture Import Settings.";

// Levels of a full chain down to 1 x 1.
int32_t CalculateMipMapCount(int32_t width, int32_t height)
{
    int32_t count = 1;
    for (int32_t size = std::max(width, height); size > 1; size >>= 1)
        ++count;
    return count;
}

int32_t LevelSize(int32_t topSize, int32_t mipLevel)
{
    return std::max(1, topSize >> mipLevel);
}

} // namespace

template <class TransferFunction>
void Texture2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
KV_IMPLEMENT_OBJECT_TRANSFER(Texture2D)

Texture2D::~Texture2D()
{
    ReleaseTextureData();
}

void Texture2D::Cleanup()
{
    ReleaseTextureData();
    Super::Cleanup();
}

void Texture2D::Reset()
{
    Super::Reset();
    m_TextureSettings = GLTextureSettings();
}

int32_t Texture2D::GetImageCount() const
{
    return m_TexData ? m_TexData->GetImageCount() : 0;
}

bool Texture2D::InitTexture(int32_t width, int32_t height, int32_t format, uint32_t flags, int32_t imageCount,
                            int32_t mipCount, void* nativeTexture)
{
    if (width < 0 || height < 0 || width > kMaxTextureSize || height > kMaxTextureSize)
    {
        KV_LOG_ERROR_OBJECT("Texture has out of range width / height", GetInstanceID());
        return false;
    }
    // Only formats whose pixels can be sized are made here; compressed data comes from files.
    if (GetBytesPerPixel(format) == 0 || imageCount <= 0)
    {
        KV_LOG_ERROR_OBJECT("TextureFormat is invalid!", GetInstanceID());
        return false;
    }
    const bool mipmapped = (flags & kMipmapMask) != 0;
    const int32_t fullChain = CalculateMipMapCount(width, height);
    int32_t levels = 1;
    if (mipmapped)
        levels = mipCount > 0 ? std::min(mipCount, fullChain) : fullChain;
    const int64_t imageSize = [&] {
        int64_t size = 0;
        for (int32_t level = 0; level < levels; ++level)
            size += int64_t(LevelSize(width, level)) * LevelSize(height, level) * GetBytesPerPixel(format);
        return size;
    }();
    const int64_t totalSize = imageSize * imageCount + GetBytesPerPixel(format);
    if (totalSize > std::numeric_limits<int32_t>::max())
        return false;
    if (nativeTexture)
        flags |= kNoPixelData;

    ReleaseTextureData();
    m_CreationFlags = flags;
    m_TextureDimension = 2;
    m_Width = width;
    m_Height = height;
    m_TextureFormat = format;
    m_MipCount = levels;
    if ((flags & kNoPixelData) == 0)
    {
        const uint32_t allocation = (flags & kNoInitializeData)
                                        ? kSharedTextureAllocateStorage
                                        : (kSharedTextureAllocateStorage | kSharedTextureInitializeStorage);
        m_TexData = KV_NEW(SharedTextureData, kMemTexture, kMemTexture, width, height, format, int32_t(imageSize),
                           imageCount, 0, allocation);
    }
    m_TexelSizeX = width > 0 ? 1.0f / float(width) : 1.0f;
    m_TexelSizeY = height > 0 ? 1.0f / float(height) : 1.0f;
    return true;
}

void Texture2D::ReleaseTextureData()
{
    if (!m_TexData)
        return;
    m_TexData->Release(kMemTexture);
    m_TexData = nullptr;
}

void Texture2D::UnshareTextureData()
{
    if (!m_TexData || m_TexData->GetRefCount() == 1)
        return;
    SharedTextureData* copy = KV_NEW(SharedTextureData, kMemTexture, kMemTexture, m_TexData->GetWidth(),
                                     m_TexData->GetHeight(), m_TexData->GetFormat(), m_TexData->GetImageSize(),
                                     m_TexData->GetImageCount(), m_TexData->GetExtra(), kSharedTextureNoStorage);
    copy->GetData().assign(m_TexData->GetData().begin(), m_TexData->GetData().end());
    m_TexData->Release(kMemTexture);
    m_TexData = copy;
}

bool Texture2D::GetWriteImageReference(ImageReference& out, int32_t imageIndex, int32_t mipLevel)
{
    if (!m_TexData)
        return false;
    UnshareTextureData();
    return m_TexData->GetImageReference(out, imageIndex, mipLevel);
}

bool Texture2D::CheckHasPixelData() const
{
    std::string failure;
    if (m_TexData && m_TexData->GetWidth() != 0 && m_TexData->GetHeight() != 0)
        return true;
    if (m_TexData)
        failure = FormatString("Texture '%s' is degenerate (dimensions %dx%d)", GetName(), m_TexData->GetWidth(),
                               m_TexData->GetHeight());
    else if (m_IsReadable)
        failure = FormatString("Texture '%s' has no data", GetName());
    else
        failure = FormatString(kNotReadableMessage, GetName());
    LogMessageOnce(failure.c_str(), kLogModeScriptError, GetInstanceID());
    return false;
}

bool Texture2D::IsValidImageIndex(int32_t imageIndex) const
{
    return imageIndex >= 0 && imageIndex < GetImageCount();
}

bool Texture2D::CheckImageIndex(const char* operation, int32_t imageIndex) const
{
    if (IsValidImageIndex(imageIndex))
        return true;
    const std::string message =
        FormatString("%s called on an undefined image (valid values are 0 - %d", operation, GetImageCount() - 1);
    KV_LOG_ERROR_OBJECT(message.c_str(), GetInstanceID());
    return false;
}

void Texture2D::SetPixel(int32_t imageIndex, int32_t x, int32_t y, const ColorRGBAf& color)
{
    if (!CheckHasPixelData())
        return;
    if (!CheckImageIndex("SetPixel", imageIndex))
        return;
    ImageReference image;
    if (!GetWriteImageReference(image, imageIndex, 0))
    {
        KV_LOG_ERROR_OBJECT(IsCompressedTextureFormat(m_TextureFormat) ? kUnsupportedWriteFormatMessage
                                                                       : "Unable to retrieve image reference",
                            GetInstanceID());
        return;
    }
    SetImagePixel(image, x, y, GetWrapMode() != 0, color);
}

ColorRGBAf Texture2D::GetPixelBilinear(int32_t imageIndex, float u, float v)
{
    const ColorRGBAf white(1.0f, 1.0f, 1.0f, 1.0f);
    if (!CheckHasPixelData())
        return white;
    if (!CheckImageIndex("GetPixelBilinear", imageIndex))
        return white;
    ImageReference image;
    if (!m_TexData->GetImageReference(image, imageIndex, 0))
        return white;
    return GetImagePixelBilinear(image, u, v, GetWrapMode() != 0);
}

void Texture2D::SetPixels(int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight, int32_t colorCount,
                          const ColorRGBAf* colors, int32_t mipLevel, int32_t imageIndex)
{
    if (blockWidth == 0 || blockHeight == 0)
        return;
    if (!CheckHasPixelData())
        return;
    if (mipLevel < 0 || mipLevel >= m_MipCount)
    {
        KV_LOG_ERROR_OBJECT("Invalid mip level", GetInstanceID());
        return;
    }
    if (!CheckImageIndex("SetPixels", imageIndex))
        return;
    ImageReference image;
    if (!GetWriteImageReference(image, imageIndex, mipLevel))
    {
        KV_LOG_ERROR_OBJECT(kUnsupportedWriteFormatMessage, GetInstanceID());
        return;
    }
    SetImagePixels(image, x, y, blockWidth, blockHeight, colorCount, colors);
}

void Texture2D::ReadPixels(GfxDevice& device, int32_t imageIndex, int32_t sx, int32_t sy, int32_t width,
                           int32_t height, int32_t dx, int32_t dy, bool flip, bool recalculateMipmaps)
{
    if (dx < 0 || dy < 0 || dx >= m_Width || dy >= m_Height)
    {
        KV_LOG_ERROR_OBJECT("Trying to read pixels out of bounds", GetInstanceID());
        return;
    }
    if (width < 0 || height < 0)
    {
        KV_LOG_ERROR_OBJECT("Negative read pixels rectangle width|height", GetInstanceID());
        return;
    }
    if (!device.IsInsideFrame() && device.GetActiveRenderColorSurface(0) == device.GetBackBufferColorSurface())
        KV_LOG_ERROR_OBJECT("ReadPixels was called to read pixels from system frame buffer, while not inside drawing "
                            "frame.",
                            GetInstanceID());
    if (!IsValidImageIndex(imageIndex))
    {
        KV_LOG_ERROR_OBJECT(FormatString("ReadPixels called on undefined image %d (valid values are 0 - %d",
                                         imageIndex, GetImageCount() - 1)
                                .c_str(),
                            GetInstanceID());
        return;
    }
    const int32_t format = m_TextureFormat;
    if (format != kTexFormatRGB24 && format != kTexFormatARGB32 && format != kTexFormatRGBAHalf &&
        format != kTexFormatRGBAFloat)
    {
        KV_LOG_ERROR_OBJECT("Unsupported texture format for ReadPixels - needs to be ARGB32, RGB24, RGBAFloat or "
                            "RGBAHalf",
                            GetInstanceID());
        return;
    }
    ImageReference image;
    if (!GetWriteImageReference(image, imageIndex, 0))
    {
        KV_LOG_ERROR_OBJECT("Unable to retrieve image reference", GetInstanceID());
        return;
    }
    if (sx < 0)
    {
        width += sx;
        sx = 0;
    }
    if (sy < 0)
    {
        height += sy;
        sy = 0;
    }
    width = std::min(width, m_Width - dx);
    height = std::min(height, m_Height - dy);
    if (width <= 0 || height <= 0 || !device.ReadbackImage(image, sx, sy, width, height, dx, dy))
        return;
    if (flip)
    {
        ImageReference block = image;
        block.data = image.data + size_t(dy) * size_t(image.rowBytes) + size_t(dx) * size_t(GetBytesPerPixel(format));
        block.width = width;
        block.height = height;
        ImageBlitter::FlipY(block);
    }
    if (recalculateMipmaps && HasMipMap())
        RebuildMipMap();
}

void Texture2D::RebuildMipMap()
{
    if (!HasMipMap() || !m_TexData)
        return;
    if (IsCompressedTextureFormat(m_TextureFormat))
    {
        KV_LOG_ERROR_OBJECT("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
        return;
    }
    for (int32_t imageIndex = 0; imageIndex < GetImageCount(); ++imageIndex)
        for (int32_t level = 1; level < m_MipCount; ++level)
        {
            ImageReference larger;
            ImageReference smaller;
            if (!GetWriteImageReference(larger, imageIndex, level - 1) ||
                !GetWriteImageReference(smaller, imageIndex, level))
                return;
            for (int32_t y = 0; y < smaller.height; ++y)
                for (int32_t x = 0; x < smaller.width; ++x)
                {
                    // Clamped, so a level of width or height 1 averages its one column or row.
                    const ColorRGBAf c00 = GetImagePixel(larger, x * 2, y * 2, true);
                    const ColorRGBAf c10 = GetImagePixel(larger, x * 2 + 1, y * 2, true);
                    const ColorRGBAf c01 = GetImagePixel(larger, x * 2, y * 2 + 1, true);
                    const ColorRGBAf c11 = GetImagePixel(larger, x * 2 + 1, y * 2 + 1, true);
                    SetImagePixel(smaller, x, y, true,
                                  ColorRGBAf((c00.r + c10.r + c01.r + c11.r) * 0.25f,
                                             (c00.g + c10.g + c01.g + c11.g) * 0.25f,
                                             (c00.b + c10.b + c01.b + c11.b) * 0.25f,
                                             (c00.a + c10.a + c01.a + c11.a) * 0.25f));
                }
        }
}

void Texture2D::Apply(bool updateMipmaps, bool makeNoLongerReadable)
{
    if (updateMipmaps)
        RebuildMipMap();
    if (makeNoLongerReadable)
    {
        m_IsReadable = false;
        m_GPUOnly = true;
        ReleaseTextureData();
    }
}

bool Texture2D::EncodeImage(std::vector<uint8_t>& output, bool jpeg, int32_t quality)
{
    if (IsCompressedTextureFormat(m_TextureFormat))
    {
        KV_LOG_ERROR_OBJECT(kUnsupportedWriteFormatMessage, GetInstanceID());
        return false;
    }
    ImageReference image;
    if (!GetWriteImageReference(image, 0, 0))
    {
        KV_LOG_ERROR_OBJECT("Unable to retrieve image reference", GetInstanceID());
        return false;
    }
    // The encoders take RGB24, or RGBA32 for a PNG of a format with alpha.
    const int32_t encodedFormat = !jpeg && HasAlphaTextureFormat(image.format) ? kTexFormatRGBA32 : kTexFormatRGB24;
    std::vector<uint8_t> converted;
    ImageReference source = image;
    if (image.format != encodedFormat)
    {
        source.format = encodedFormat;
        source.rowBytes = GetRowBytesFromWidthAndFormat(image.width, encodedFormat);
        converted.resize(size_t(source.rowBytes) * size_t(image.height));
        source.data = converted.data();
        if (!ConvertImage(image, source))
        {
            KV_LOG_ERROR_OBJECT(kUnsupportedWriteFormatMessage, GetInstanceID());
            return false;
        }
    }
    output.reserve(output.size() + 4096);
    const size_t before = output.size();
    const bool encoded = jpeg ? EncodeJPG(source.data, source.width, source.height, source.rowBytes, quality,
                                          &output, &AppendToByteVector)
                              : EncodePNG(source.data, source.width, source.height, source.rowBytes, encodedFormat,
                                          &output, &AppendToByteVector);
    if (!encoded || output.size() == before)
    {
        KV_LOG_ERROR(FormatString("Failed to encode to %s", jpeg ? "JPG" : "PNG").c_str());
        return false;
    }
    return true;
}

bool Texture2D::EncodeToPNG(std::vector<uint8_t>& output)
{
    return EncodeImage(output, false, 0);
}

bool Texture2D::EncodeToJPG(std::vector<uint8_t>& output, int32_t quality)
{
    return EncodeImage(output, true, quality);
}

Texture2D* GetWhiteTexture()
{
    static PPtr<Texture2D> white;
    if (Texture2D* existing = white.Dereference())
        return existing;
    Texture2D* texture = CreateObject<Texture2D>(kMemTexture);
    texture->Reset();
    texture->SetHideFlags(61);
    texture->InitTexture(4, 4, kTexFormatRGBA32, 0);
    texture->SetStoredColorSpace(Texture::kTexColorSpaceSRGB);
    texture->SetName("KolviWhite");
    ImageReference image;
    texture->GetWriteImageReference(image, 0, 0);
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x)
            SetImagePixel(image, x, y, true, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    white = PPtr<Texture2D>(texture->GetInstanceID());
    return texture;
}
