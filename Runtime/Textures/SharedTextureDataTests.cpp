/*
 * Checks the block size, the fill pattern and the image references of SharedTextureData, then the
 * same address computation on a plain RawImage. MakeTexture creates each texture and TexturePtr
 * gives its reference back at the end of the scope, even when an ASSERT leaves the test early.
 * Expected sizes and offsets are mostly written out as sums, so a change to the layout or the
 * padding shows up as a wrong number.
 */
#include "Runtime/Textures/SharedTextureData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "Runtime/GfxDevice/TextureFormat.h"

namespace
{
constexpr int32_t kDXT1 = 10;
constexpr int32_t kFirstASTC = 48;

SharedTextureData* MakeTexture(int32_t width, int32_t height, int32_t format, int32_t imageSize, int32_t images,
                               uint32_t allocation, int32_t mipCount = 7)
{
    // The first label goes to the allocation macro and the second to the constructor. The
    // constructor takes the mip count before the allocation flags, the reverse of this helper's
    // parameters; both are integers, so a swap could compile unnoticed.
    return KV_NEW(SharedTextureData, kMemTexture, kMemTexture, width, height, format, imageSize, images, mipCount,
                  allocation);
}

struct Released
{
    // The object is reference counted, so the deleter drops one reference instead of deleting it,
    // under the same label it was allocated with.
    void operator()(SharedTextureData* data) const { data->Release(kMemTexture); }
};
using TexturePtr = std::unique_ptr<SharedTextureData, Released>;
} // namespace

TEST(SharedTextureData, StorageHoldsTheImagesAndOneSparePixelOfUncompressedFormats)
{
    struct Case
    {
        int32_t format, imageSize, images;
        size_t expected;
    };
    // Each expected size is image size times images plus the padding, for example 6 x 8 + 0 = 48
    // for the compressed case. The constructor takes the image size as given and does not compare
    // it with the 4 x 4 dimensions.
    const Case cases[] = {
        {kTexFormatRGBA32, 84, 1, 88},   // 4 x 4 with its mips, one spare 4-byte pixel
        {kTexFormatRGB24, 48, 2, 99},    // two images, spare 3-byte pixel
        {kTexFormatRGBAFloat, 16, 1, 32},
        {kDXT1, 8, 6, 48},               // compressed: no spare pixel
        {kFirstASTC, 16, 1, 16},
    };
    for (const Case& c : cases)
    {
        TexturePtr texture(MakeTexture(4, 4, c.format, c.imageSize, c.images, kSharedTextureAllocateStorage));
        EXPECT_EQ(texture->GetData().size(), c.expected) << "format " << c.format;
        // A new texture starts with one reference, which the single Release in the deleter
        // balances.
        EXPECT_EQ(texture->GetRefCount(), 1);
        EXPECT_EQ(texture->GetMipCount(), 7);
    }
}

TEST(SharedTextureData, InitialisationFillsEveryByteWith0xCD)
{
    TexturePtr texture(MakeTexture(8, 8, kTexFormatRGBA32, 256, 3,
                                   kSharedTextureAllocateAndFillStorage));
    const auto& data = texture->GetData();
    // The four spare bytes belong to the array, so the check below covers the padding as well as
    // the 768 pixel bytes.
    ASSERT_EQ(data.size(), 3u * 256u + 4u);
    EXPECT_TRUE(std::all_of(data.begin(), data.end(), [](uint8_t byte) { return byte == 0xCD; }));
}

TEST(SharedTextureData, WithoutStorageThereIsNoImageToDescribe)
{
    TexturePtr texture(MakeTexture(4, 4, kTexFormatRGBA32, 84, 1, kSharedTextureNoStorage));
    EXPECT_TRUE(texture->GetData().empty());
    ImageReference reference;
    // Image 0 and level 0 are within the stored counts and the format is uncompressed, so only the
    // null data pointer can cause the refusal.
    EXPECT_FALSE(texture->GetImageReference(reference, 0, 0));
    EXPECT_TRUE(texture->GetImageReference(0, 0).IsEmpty());
}

TEST(SharedTextureData, DescribesTheMipLevelOfTheImage)
{
    // 256 x 64 RGBA with its nine levels down to 1 x 1; the image size is the whole chain.
    const int32_t imageSize = CalculateImageMipMapSize(256, 64, kTexFormatRGBA32, 9);
    TexturePtr texture(MakeTexture(256, 64, kTexFormatRGBA32, imageSize, 2, kSharedTextureAllocateStorage, 9));
    uint8_t* base = texture->GetData().data();

    struct Case
    {
        int32_t image, mip, width, height;
        size_t offset;
    };
    // For image 1, level 2, the offset skips one whole image of 87388 bytes, then levels 0 and 1
    // with (16384 + 4096) x 4 = 81920 bytes. Levels 6 and 8 cover the narrow end of the chain,
    // where the height stays at 1.
    const Case cases[] = {
        {0, 0, 256, 64, 0},
        {0, 1, 128, 32, 256 * 64 * 4},
        {1, 2, 64, 16, size_t(imageSize) + (256 * 64 + 128 * 32) * 4},
        {0, 6, 4, 1, size_t(CalculateImageMipMapSize(256, 64, kTexFormatRGBA32, 6))},
        {1, 8, 1, 1, size_t(imageSize) + size_t(CalculateImageMipMapSize(256, 64, kTexFormatRGBA32, 8))},
    };
    for (const Case& c : cases)
    {
        ImageReference reference;
        ASSERT_TRUE(texture->GetImageReference(reference, c.image, c.mip));
        EXPECT_EQ(reference.width, c.width) << "mip " << c.mip;
        EXPECT_EQ(reference.height, c.height) << "mip " << c.mip;
        EXPECT_EQ(reference.rowBytes, c.width * 4);
        EXPECT_EQ(reference.format, kTexFormatRGBA32);
        EXPECT_EQ(reference.data, base + c.offset) << "image " << c.image << " mip " << c.mip;
    }
    ImageReference pastTheChain;
    // Both indices equal their counts, the first values out of range: levels run from 0 to 8 and
    // images from 0 to 1.
    EXPECT_FALSE(texture->GetImageReference(pastTheChain, 0, 9));
    EXPECT_FALSE(texture->GetImageReference(pastTheChain, 2, 0));
    // Level 6 of 64 rows is 1 row; the offset past it counts every smaller level as at least 1 x 1.
    EXPECT_EQ(CalculateImageMipMapSize(4, 1, kTexFormatRGBA32, 3), (4u + 2u + 1u) * 4u);
}

TEST(SharedTextureData, CompressedFormatsGiveNoReferenceAndLeaveTheOutputAlone)
{
    TexturePtr texture(MakeTexture(16, 16, kDXT1, 128, 1, kSharedTextureAllocateStorage));
    ImageReference reference;
    // A marker value that the failing call must leave in place, since the output is assigned only
    // on success.
    reference.width = 99;
    EXPECT_FALSE(texture->GetImageReference(reference, 0, 0));
    EXPECT_EQ(reference.width, 99);
    EXPECT_TRUE(texture->GetImageReference(0, 0).IsEmpty());
}

TEST(SharedTextureData, RawImagesAreDescribedAlikeAndClearToZero)
{
    // Three levels of four-byte pixels, 4 x 4, 2 x 2 and 1 x 1, so level 1 starts at byte 64 and
    // its rows take 2 x 4 = 8 bytes.
    uint8_t pixels[64 + 16 + 4] = {};
    RawImage raw{pixels, 84, 4, 4, kTexFormatBGRA32, 1, 3};
    const ImageReference reference = GetImageReferenceOfRawImage(raw, 0, 1);
    EXPECT_EQ(reference.data, pixels + 64);
    EXPECT_EQ(reference.width, 2);
    EXPECT_EQ(reference.rowBytes, 8);
    // Images and levels outside the stored counts have no reference.
    for (const auto& [image, level] : {std::pair{0, 3}, std::pair{0, -1}, std::pair{1, 0}, std::pair{-1, 0}})
        EXPECT_TRUE(GetImageReferenceOfRawImage(raw, image, level).IsEmpty()) << image << " " << level;

    // Clearing resets the record only and frees nothing, which is why it can point at an array on
    // the stack.
    ClearRawImage(raw);
    EXPECT_EQ(raw.data, nullptr);
    EXPECT_EQ(raw.imageSize, 0);
    EXPECT_EQ(raw.width, 0);
    EXPECT_EQ(raw.height, 0);
    EXPECT_EQ(raw.format, 0);
    EXPECT_EQ(raw.mipCount, 0);
}
