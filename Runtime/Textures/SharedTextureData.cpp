/*
 * Allocates a texture's pixel block and turns an image index and mip level into an address inside
 * it. Both GetImageReference overloads wrap the block in a RawImage and hand it to
 * GetImageReferenceOfRawImage, which does the range and format checks. Dimensions and counts are
 * kept even without storage; the empty block then becomes a null pointer and gives an empty
 * reference.
 */
#include "Runtime/Textures/SharedTextureData.h"

#include <algorithm>

#include "Runtime/GfxDevice/TextureFormat.h"

ImageReference GetImageReferenceOfRawImage(const RawImage& image, int32_t imageIndex, int32_t mipLevel)
{
    ImageReference reference;
    if (image.data == nullptr || IsCompressedTextureFormat(image.format) || imageIndex < 0 ||
        imageIndex >= image.imageCount || mipLevel < 0 || mipLevel >= image.mipCount)
        return reference;
    // The shift reaches zero on the short side of a long chain: 64 rows at level 8 give 0, raised
    // to 1.
    reference.width = std::max(1, image.width >> mipLevel);
    reference.height = std::max(1, image.height >> mipLevel);
    reference.rowBytes = GetRowBytesFromWidthAndFormat(reference.width, image.format);
    reference.format = image.format;
    // Passing the level as the mip count sums the levels before it, so level 1 of a 4 x 4
    // four-byte image starts at 64. Widening before the multiplication keeps large blocks from
    // overflowing 32 bits.
    reference.data = image.data + size_t(image.imageSize) * size_t(imageIndex) +
                     size_t(CalculateImageMipMapSize(image.width, image.height, image.format, mipLevel));
    return reference;
}

int32_t GetTextureAllocationPadding(int32_t format)
{
    return IsCompressedTextureFormat(format) ? 0 : GetBytesFromTextureFormat(format);
}

void ClearRawImage(RawImage& image)
{
    image = RawImage{};
}

SharedTextureData::SharedTextureData(MemoryLabel label, int32_t width, int32_t height, int32_t format,
                                     int32_t imageSize, int32_t imageCount, int32_t mipCount, uint32_t allocation)
    : m_Data(label), m_Width(width), m_Height(height), m_Format(format), m_ImageSize(imageSize),
      m_ImageCount(imageCount), m_MipCount(mipCount)
{
    if ((allocation & kSharedTextureAllocateStorage) == 0)
        return;
    // Padding is added once per block, not per image: two 48-byte images of a 3-byte format take
    // 99 bytes.
    const size_t size = size_t(imageCount) * size_t(imageSize) + size_t(GetTextureAllocationPadding(format));
    if ((allocation & 0xFFu) != 0)
        m_Data.resize(size, uint8_t(0xCD));
    else
        m_Data.resize_uninitialized(size);
}

RawImage SharedTextureData::AsRawImage() const
{
    return RawImage{m_Data.empty() ? nullptr : m_Data.data(), m_ImageSize, m_Width, m_Height, m_Format, m_ImageCount,
                    m_MipCount};
}

bool SharedTextureData::GetImageReference(ImageReference& out, int32_t imageIndex, int32_t mipLevel) const
{
    const ImageReference reference = GetImageReferenceOfRawImage(AsRawImage(), imageIndex, mipLevel);
    if (reference.IsEmpty())
        return false;
    out = reference;
    return true;
}

ImageReference SharedTextureData::GetImageReference(int32_t imageIndex, int32_t mipLevel) const
{
    return GetImageReferenceOfRawImage(AsRawImage(), imageIndex, mipLevel);
}
