/*
 * Checks how a Texture2D is stored and read back: field order, padding, both byte orders, the
 * older version 1 layout, streamed pixels and corrupt sizes. Expected input is mostly built by
 * hand, a StoredTexture2D being turned into bytes by Assemble, so a mistake shared by the
 * texture's writer and reader would still show. The fixture feeds such bytes to the plain, swapped
 * or checked reader and compares the resulting texture's fields and pixels. Textures made along
 * the way are owned by the object system and live until the fixture is destroyed.
 */
#include "Runtime/Textures/Texture2D.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Serialize/Json/JsonTestSupport.h"
#include "Runtime/Serialize/Transfer/BinaryTransfers.h"
#include "Runtime/Serialize/Transfer/CheckedReadTransfer.h"
#include "Runtime/Serialize/Transfer/MemoryCacheProviders.h"
#include "Runtime/Serialize/Transfer/TransferTestSupport.h"
#include "Runtime/Serialize/Transfer/TypeTreeTransfer.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"

namespace {

// The stored fields of one texture, assembled byte by byte in either byte order, independently
// of the texture's own writer.
struct StoredTexture2D
{
    std::string name = "tex";
    int32_t width = 4;
    int32_t height = 2;
    // 4 x 2 pixels of 4 bytes, one level. A test that changes the size, format or level count must
    // set this to match, or the texture is taken as corrupt.
    int32_t imageSize = 32;
    int32_t format = kTexFormatRGBA32;
    int32_t mipCount = 1;
    bool readable = true;
    bool readAllowed = true;
    int32_t imageCount = 1;
    int32_t dimension = 2;
    int32_t filterMode = 2;
    int32_t aniso = 3;
    float mipBias = 0.5f;
    int32_t wrapMode = 1;
    int32_t lightmapFormat = 6;
    int32_t colorSpace = 1;
    // -1: the pixels' size.
    int32_t dataSize = -1;
    // Empty by default, which stores a block of length 0.
    std::vector<uint8_t> pixels;
    // The stream fields come after the pixel block. Reading 7, 9 and "ab" back shows that the
    // reader stepped over the block and its padding exactly.
    uint32_t streamOffset = 7;
    uint32_t streamSize = 9;
    std::string streamPath = "ab";
    bool bigEndian = false;
};

// Builds a stored stream in a chosen byte order. Alignment counts from the first byte put in, so
// one object must hold the whole stream from its start.
class StoredBytes
{
public:
    explicit StoredBytes(bool bigEndian) : m_BigEndian(bigEndian) {}
    // Works by shifts, so the result does not depend on the host's own byte order: 0x01020304
    // becomes 01 02 03 04 when big-endian and 04 03 02 01 otherwise.
    void Put32(uint32_t value)
    {
        for (int32_t i = 0; i < 4; ++i)
            m_Bytes.push_back(uint8_t(value >> (m_BigEndian ? 24 - 8 * i : 8 * i)));
    }
    // Goes through the float's bit pattern so that it is swapped like any 32-bit number.
    void PutFloat(float value)
    {
        uint32_t bits = 0;
        std::memcpy(&bits, &value, 4);
        Put32(bits);
    }
    void PutByte(uint8_t value) { m_Bytes.push_back(value); }
    void PutBytes(const std::vector<uint8_t>& bytes) { m_Bytes.insert(m_Bytes.end(), bytes.begin(), bytes.end()); }
    // Pads with zeros to a multiple of 4 and adds nothing when already there.
    void Align()
    {
        while (m_Bytes.size() % 4 != 0)
            m_Bytes.push_back(0);
    }
    // A length, the characters without a terminator, then padding. "tex" takes 4 + 3 + 1 = 8
    // bytes, and "ab" takes 4 + 2 + 2, also 8.
    void PutString(const std::string& text)
    {
        Put32(uint32_t(text.size()));
        PutBytes(std::vector<uint8_t>(text.begin(), text.end()));
        Align();
    }
    const std::vector<uint8_t>& Bytes() const { return m_Bytes; }

private:
    bool m_BigEndian;
    std::vector<uint8_t> m_Bytes;
};

// Writes the fields in stored order, which the reader depends on since the stream carries no
// names. Numbers follow the chosen byte order, but pixels go in exactly as given, so a big-endian
// test must supply them already in that order.
std::vector<uint8_t> Assemble(const StoredTexture2D& stored)
{
    StoredBytes out(stored.bigEndian);
    out.PutString(stored.name);
    out.Put32(uint32_t(stored.width));
    out.Put32(uint32_t(stored.height));
    out.Put32(uint32_t(stored.imageSize));
    out.Put32(uint32_t(stored.format));
    out.Put32(uint32_t(stored.mipCount));
    // The two flags take one byte each and share one padded group of 4.
    out.PutByte(stored.readable);
    out.PutByte(stored.readAllowed);
    out.Align();
    out.Put32(uint32_t(stored.imageCount));
    out.Put32(uint32_t(stored.dimension));
    out.Put32(uint32_t(stored.filterMode));
    out.Put32(uint32_t(stored.aniso));
    out.PutFloat(stored.mipBias);
    out.Put32(uint32_t(stored.wrapMode));
    out.Put32(uint32_t(stored.lightmapFormat));
    out.Put32(uint32_t(stored.colorSpace));
    // A dataSize of 0 or more replaces the true count while the same pixels follow, which lets a
    // test store a length that is wrong.
    out.Put32(uint32_t(stored.dataSize < 0 ? int32_t(stored.pixels.size()) : stored.dataSize));
    out.PutBytes(stored.pixels);
    out.Align();
    out.Put32(stored.streamOffset);
    out.Put32(stored.streamSize);
    out.PutString(stored.streamPath);
    return out.Bytes();
}

// Runs 1, 2, 3 and so on, so a shifted or swapped byte shows. The values wrap to 0 after 255.
std::vector<uint8_t> CountingBytes(size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = uint8_t(i + 1);
    return bytes;
}

// A texture as version 1 stored it: a mipmap flag in place of the count.
struct Texture2DVersion1
{
    static constexpr const char* kClassName = "Texture2D";
    std::string m_Name = "old";
    int32_t width = 100;
    int32_t height = 100;
    int32_t imageSize = 0;
    int32_t format = kTexFormatRGBA32;
    // The current form stores a level count here, so reading this one means working the count out
    // from the flag and the texture's size.
    bool mipMap = true;
    bool readable = true;
    bool readAllowed = true;
    int32_t imageCount = 1;
    int32_t dimension = 2;
    GLTextureSettings settings;
    int32_t lightmapFormat = 0;
    int32_t colorSpace = 0;
    std::vector<uint8_t> pixels;
    StreamingInfo stream;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(width, "m_Width");
        transfer.Transfer(height, "m_Height");
        transfer.Transfer(imageSize, "m_CompleteImageSize");
        transfer.Transfer(format, "m_TextureFormat");
        transfer.Transfer(mipMap, "m_MipMap");
        transfer.Transfer(readable, "m_IsReadable");
        transfer.Transfer(readAllowed, "m_ReadAllowed");
        // Three one-byte flags precede this, and the next field starts at a multiple of 4.
        transfer.Align();
        transfer.Transfer(imageCount, "m_ImageCount");
        transfer.Transfer(dimension, "m_TextureDimension");
        transfer.Transfer(settings, "m_TextureSettings");
        transfer.Transfer(lightmapFormat, "m_LightmapFormat");
        transfer.Transfer(colorSpace, "m_ColorSpace");
        // The length goes first, then that many raw bytes. This suits writing only, as pixels is
        // not resized to a length that a read would bring.
        int32_t size = int32_t(pixels.size());
        transfer.TransferTypelessHeader(size, "image data");
        transfer.TransferTypelessBytes(size, pixels.data());
        transfer.Transfer(stream, "m_StreamData");
    }
};

// Gives each test an object environment and the helpers that make, read and compare textures.
// References from NewTexture and the read helpers stay valid for the whole test.
class Texture2DStoredFormTest : public ::testing::Test
{
protected:
    // The body runs before members are destroyed, so the objects go while m_Environment still
    // exists.
    ~Texture2DStoredFormTest() override { DestroyAllLiveObjects(); }
    // Gives a texture with its defaults set but no pixels, ready to be read into.
    Texture2D& NewTexture()
    {
        Texture2D* texture = CreateObject<Texture2D>(kMemBaseObject);
        texture->Reset();
        return *texture;
    }
    template <class Kind>
    Texture2D& Read(const std::vector<uint8_t>& bytes, uint32_t flags = 0)
    {
        Texture2D& texture = NewTexture();
        const uint64_t end = ReadRootFromBytes<Kind>(texture, bytes, flags);
        // The reader has to finish exactly at the end; stopping short or running on would mean
        // that the layouts differ.
        EXPECT_EQ(end, bytes.size());
        return texture;
    }
    // A checked read of bytes against the type tree of our own texture's stored form.
    Texture2D& ReadChecked(const std::vector<uint8_t>& stream, uint32_t flags)
    {
        // The type tree describes the layout and not the values, so an empty texture is enough to
        // make it.
        Texture2D& layout = NewTexture();
        const TypeTree tree = StoredTypeTree(layout);
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        bytes.assign(stream.begin(), stream.end());
        MemoryCacheReader provider(bytes);
        CheckedReadTransfer transfer(flags, kMemTempAlloc);
        // The stored type has to be known before the root is transferred, because the checked
        // reader matches fields against it.
        transfer.SetStoredType(tree.Root(), 0);
        transfer.GetCachedReader().InitRead(provider, 0, bytes.size());
        Texture2D& texture = NewTexture();
        transfer.TransferRoot(texture);
        transfer.GetCachedReader().End();
        return texture;
    }
    // The image bytes alone, without the spare pixel behind them. Gives an empty result both when
    // there is no data object and when its block is empty.
    static std::vector<uint8_t> Pixels(const Texture2D& texture)
    {
        const SharedTextureData* data = texture.GetTextureData();
        if (!data || data->GetData().empty())
            return {};
        const size_t size = size_t(data->GetImageSize()) * size_t(data->GetImageCount());
        return std::vector<uint8_t>(data->GetData().begin(), data->GetData().begin() + size);
    }
    // Compares what is stored and also what is derived from it, such as the GPU width. The pixels
    // go through Pixels, so the padding is left out.
    static void ExpectEqualTextures(const Texture2D& read, const Texture2D& written)
    {
        EXPECT_STREQ(read.GetName(), written.GetName());
        EXPECT_EQ(read.GetDataWidth(), written.GetDataWidth());
        EXPECT_EQ(read.GetDataHeight(), written.GetDataHeight());
        EXPECT_EQ(read.GetTextureFormat(), written.GetTextureFormat());
        EXPECT_EQ(read.CountMipmaps(), written.CountMipmaps());
        EXPECT_EQ(read.GetImageCount(), written.GetImageCount());
        EXPECT_EQ(read.GetGLWidth(), written.GetGLWidth());
        EXPECT_EQ(read.GetSettings(), written.GetSettings());
        EXPECT_EQ(read.GetUsageMode(), written.GetUsageMode());
        EXPECT_EQ(read.GetStoredColorSpace(), written.GetStoredColorSpace());
        EXPECT_EQ(read.IsReadable(), written.IsReadable());
        EXPECT_EQ(read.GetStreamData(), written.GetStreamData());
        EXPECT_EQ(Pixels(read), Pixels(written));
    }

    ObjectModelEnvironment m_Environment{&RegisterTextureClasses};
};

} // namespace

TEST_F(Texture2DStoredFormTest, AHandAssembledVersionTwoTextureReadsFieldForField)
{
    StoredTexture2D stored;
    stored.pixels = CountingBytes(32);
    const std::vector<uint8_t> bytes = Assemble(stored);
    // In order: the name, five numbers, the two padded flags, eight 4-byte fields, the pixel
    // count, 32 pixel bytes and 16 for the stream fields, 116 in all. Checking this first tells a
    // mistake in Assemble from one in the reader.
    ASSERT_EQ(bytes.size(), 8u + 5u * 4u + 4u + 8u * 4u + 4u + 32u + 16u);
    Texture2D& texture = Read<ReadTransfer>(bytes);
    EXPECT_STREQ(texture.GetName(), "tex");
    EXPECT_EQ(texture.GetDataWidth(), 4);
    EXPECT_EQ(texture.GetDataHeight(), 2);
    EXPECT_EQ(texture.GetTextureFormat(), kTexFormatRGBA32);
    EXPECT_EQ(texture.CountMipmaps(), 1);
    EXPECT_TRUE(texture.IsReadable());
    EXPECT_TRUE(texture.GetReadAllowed());
    EXPECT_EQ(texture.GetImageCount(), 1);
    EXPECT_EQ(texture.GetDimension(), 2);
    EXPECT_EQ(texture.GetSettings(), (GLTextureSettings{2, 3, 0.5f, 1}));
    EXPECT_EQ(texture.GetUsageMode(), 6);
    EXPECT_EQ(texture.GetStoredColorSpace(), 1);
    // The GPU size and the texel size are not stored; reading has to work them out again, here as
    // 1 / 4 and 1 / 2.
    EXPECT_EQ(texture.GetGLWidth(), 4);
    EXPECT_EQ(texture.GetTexelSizeX(), 0.25f);
    EXPECT_EQ(texture.GetTexelSizeY(), 0.5f);
    EXPECT_EQ(Pixels(texture), stored.pixels);
    EXPECT_EQ(texture.GetTextureData()->GetData().back(), 0xCD) << "the padding pixel is filled";
    EXPECT_EQ(texture.GetStreamData(), (StreamingInfo{7, 9, "ab"}));
}

// Uses two images with mipmaps and settings away from their defaults, so a field that is dropped
// on the way shows as a difference.
TEST_F(Texture2DStoredFormTest, WriteThenReadInEveryKindGivesTheSameTexture)
{
    Texture2D& written = NewTexture();
    written.SetName("round");
    ASSERT_TRUE(written.InitTexture(8, 4, kTexFormatRGB24, Texture2D::kMipmapMask, 2));
    written.SetFilterMode(0);
    written.SetAnisoLevel(5);
    written.SetStoredColorSpace(1);
    ImageReference image;
    // Image 1, level 0. Changing one byte there makes the second image differ from the first, so
    // reading the same image twice would be noticed.
    ASSERT_TRUE(written.GetWriteImageReference(image, 1, 0));
    image.data[0] = 17;
    const std::vector<uint8_t> bytes = WriteRootToBytes(written);

    ExpectEqualTextures(Read<ReadTransfer>(bytes), written);
    // Set inside the callback; the check after it also proves that the callback ran.
    Texture2D* checked = nullptr;
    ReadCheckedFromStored(written, [&](CheckedReadTransfer& transfer) {
        checked = &NewTexture();
        transfer.TransferRoot(*checked);
    });
    ASSERT_NE(checked, nullptr);
    ExpectEqualTextures(*checked, written);
}

// Writes to a JSON tree and reads from the same tree in memory, with no text in between. The
// pixels are the fill bytes that InitTexture left.
TEST_F(Texture2DStoredFormTest, TheJsonKindsCarryTheSameFields)
{
    Texture2D& written = NewTexture();
    written.SetName("json");
    ASSERT_TRUE(written.InitTexture(2, 2, kTexFormatRGBA4444, 0));
    written.SetWrapMode(1);
    JsonValue root = JsonObject();
    JsonWriteTransfer writer(root);
    writer.TransferRoot(written);
    Texture2D& read = NewTexture();
    JsonReadTransfer reader(root, "Texture2D");
    reader.TransferRoot(read);
    ExpectEqualTextures(read, written);
}

// A texture without data is a valid state and no corruption: nothing is logged, and the level
// count still reads as 1.
TEST_F(Texture2DStoredFormTest, ATextureWithoutDataWritesAndReadsWithoutPixels)
{
    LogCapture log;
    Texture2D& empty = NewTexture();
    Texture2D& read = Read<ReadTransfer>(WriteRootToBytes(empty));
    EXPECT_EQ(read.GetTextureData(), nullptr);
    EXPECT_EQ(read.CountMipmaps(), 1);
    EXPECT_TRUE(log.GetMessages().empty());
}

// Raw pixels must be swapped by the size of the format's units: 2 bytes for RGB565, 4 for each
// float, and not at all for RGBA32, whose channels are single bytes.
TEST_F(Texture2DStoredFormTest, PixelsOfTheOtherByteOrderSwapInTheirFormatsUnits)
{
    struct Case
    {
        int32_t format, width;
        // The bytes as they lie in the file, and the bytes the texture must hold after the read.
        std::vector<uint8_t> stored, expected;
    };
    const Case cases[] = {
        {kTexFormatRGB565, 2, {1, 2, 3, 4}, {2, 1, 4, 3}},
        {kTexFormatARGBFloat, 1, CountingBytes(16), {4, 3, 2, 1, 8, 7, 6, 5, 12, 11, 10, 9, 16, 15, 14, 13}},
        {kTexFormatRGBA32, 1, {1, 2, 3, 4}, {1, 2, 3, 4}},
    };
    for (const Case& c : cases)
    {
        StoredTexture2D stored;
        stored.bigEndian = true;
        stored.format = c.format;
        stored.width = c.width;
        stored.height = 1;
        // The image size is taken from the case's bytes so that the size checks pass and the swap
        // is what gets tested.
        stored.imageSize = int32_t(c.stored.size());
        stored.pixels = c.stored;
        const std::vector<uint8_t> bytes = Assemble(stored);
        Texture2D& swapped = Read<SwappedReadTransfer>(bytes);
        EXPECT_EQ(Pixels(swapped), c.expected) << "format " << c.format;
        EXPECT_EQ(swapped.GetStreamData(), (StreamingInfo{7, 9, "ab"}));
        EXPECT_EQ(swapped.GetSettings().m_MipBias, 0.5f);
        // The checked reader takes the byte order from a flag where the other reader has it in its
        // type; both must give the same pixels.
        EXPECT_EQ(Pixels(ReadChecked(bytes, kTransferSwapEndian)), c.expected) << "checked, format " << c.format;
    }
}

// With support 0 a side of 100 becomes 128 on the GPU and gives 8 levels; with support 2 it stays
// 100 and gives 7. Without the flag there is one level. The count thus depends on the device that
// reads, not only on the file.
TEST_F(Texture2DStoredFormTest, VersionOneTakesTheFullChainOfTheGPUSizeForItsMipmapFlag)
{
    const int32_t saved = GetGraphicsCaps().npotSupport;
    struct Case
    {
        int32_t support;
        bool mipMap;
        int32_t mipCount;
    };
    for (const Case& c : {Case{0, true, 8}, Case{2, true, 7}, Case{0, false, 1}})
    {
        GetGraphicsCaps().npotSupport = c.support;
        Texture2DVersion1 stored;
        stored.mipMap = c.mipMap;
        // Must hold as many levels as the reader will work out, since an image size that does not
        // fit the chain loses the pixels.
        stored.imageSize = int32_t(CalculateImageMipMapSize(100, 100, kTexFormatRGBA32, c.mipCount));
        stored.pixels = CountingBytes(size_t(stored.imageSize));
        Texture2D* texture = nullptr;
        // Only the checked reader is used, as it can follow a stored layout that differs from the
        // current one.
        ReadCheckedFromStored(stored, [&](CheckedReadTransfer& transfer) {
            texture = &NewTexture();
            transfer.TransferRoot(*texture);
        });
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->CountMipmaps(), c.mipCount) << "support " << c.support;
        EXPECT_EQ(Pixels(*texture), stored.pixels);
        EXPECT_STREQ(texture->GetName(), "old");
    }
    GetGraphicsCaps().npotSupport = saved;
}

// When the pixels are in a stream and the CPU does not need them, the data object keeps the sizes
// but its block stays empty. The other cases get 36 bytes, the image's 32 and the spare pixel's 4.
TEST_F(Texture2DStoredFormTest, AStreamedUnreadableTextureGetsNoPixelMemory)
{
    StoredTexture2D stored;
    stored.readable = false;
    // The default pixels are empty, so a non-empty stream is all that says where the image is.
    stored.streamSize = 32;
    const std::vector<uint8_t> bytes = Assemble(stored);
    LogCapture log;
    Texture2D& streamed = Read<ReadTransfer>(bytes);
    ASSERT_NE(streamed.GetTextureData(), nullptr);
    EXPECT_TRUE(streamed.GetTextureData()->GetData().empty());
    EXPECT_EQ(streamed.GetDataWidth(), 4);
    EXPECT_EQ(streamed.GetStreamData().size, 32u);
    EXPECT_TRUE(log.GetMessages().empty()) << "an empty block is no corruption";
    // Readable, or read with the built-in resources' option, it keeps memory for the pixels.
    Texture2D& kept = Read<ReadTransfer>(bytes, kTransferBuiltinResources);
    EXPECT_EQ(kept.GetTextureData()->GetData().size(), 36u);
    stored.readable = true;
    EXPECT_EQ(Read<ReadTransfer>(Assemble(stored)).GetTextureData()->GetData().size(), 36u);
    // Written again, it keeps its sizes and stores an empty block.
    Texture2D& again = Read<ReadTransfer>(WriteRootToBytes(streamed));
    EXPECT_EQ(again.GetDataWidth(), 4);
    EXPECT_TRUE(again.GetTextureData()->GetData().empty());
    EXPECT_EQ(again.GetStreamData().size, 32u);
}

// Each case breaks one relation between the stored sizes. The result must be no data object at
// all, exactly one error naming the fault, and a reader still in step with the stream.
TEST_F(Texture2DStoredFormTest, CorruptSizesLeaveTheTextureWithoutPixelsAndOneError)
{
    struct Case
    {
        const char* what;
        StoredTexture2D stored;
        // The part of the message between the brackets.
        const char* fault;
    };
    std::vector<Case> cases;
    StoredTexture2D shortCount;
    shortCount.pixels = CountingBytes(16);
    cases.push_back({"count short", shortCount, "an image data size other than image size x image count"});
    StoredTexture2D longCount;
    longCount.pixels = CountingBytes(36);
    cases.push_back({"count long", longCount, "an image data size other than image size x image count"});
    StoredTexture2D wide;
    wide.width = 20000;
    wide.pixels = CountingBytes(32);
    cases.push_back({"width 20000", wide, "a side outside 0 to 16384"});
    StoredTexture2D unknownFormat;
    unknownFormat.format = 99;
    unknownFormat.pixels = CountingBytes(32);
    cases.push_back({"format 99", unknownFormat, "an invalid format"});
    StoredTexture2D smallImage;
    smallImage.imageSize = 16;
    smallImage.pixels = CountingBytes(16);
    cases.push_back({"image below its chain", smallImage, "an image size other than its mipmap chain's"});
    // Without a stored block a readable texture allocates from the header's sizes alone.
    StoredTexture2D hugeImage;
    hugeImage.width = 4;
    hugeImage.height = 4;
    // A 4 x 4 RGBA32 image needs 64 bytes, so this claim of over 512 MiB has to be refused before
    // anything is allocated.
    hugeImage.imageSize = 536870916;
    cases.push_back({"no block, image past its chain", hugeImage, "an image size other than its mipmap chain's"});
    // 536870916 x 64 is 34359738624, whose low 32 bits are only 256. A product kept in 32 bits
    // would look small, so the image size is compared with its chain as well.
    StoredTexture2D manyImages = hugeImage;
    manyImages.imageCount = 64;
    cases.push_back({"no block, 64 images past their chain", manyImages, "an image size other than its mipmap chain's"});
    StoredTexture2D largeCount;
    largeCount.width = 16384;
    largeCount.height = 16384;
    // 2^30 is the right size for a 16384 x 16384 RGBA32 image, so the chain check passes and only
    // the product with three images, 3221225472, goes past the limit.
    largeCount.imageSize = 1 << 30;
    largeCount.imageCount = 3;
    cases.push_back({"no block, three images of 1 GiB", largeCount, "an image size x image count past 2 GiB"});
    StoredTexture2D negativeCount;
    // The product is -32, which does not match the 32 bytes stored.
    negativeCount.imageCount = -1;
    negativeCount.pixels = CountingBytes(32);
    cases.push_back({"negative image count", negativeCount, "an image data size other than image size x image count"});
    for (const Case& c : cases)
    {
        LogCapture log;
        Texture2D& texture = Read<ReadTransfer>(Assemble(c.stored));
        EXPECT_EQ(texture.GetTextureData(), nullptr) << c.what;
        EXPECT_EQ(log.CountMessage(std::string("Texture2D 'tex' has corrupt stored data (") + c.fault +
                                   "); it is left without pixels"),
                  1u)
            << c.what;
        // The count over all messages shows that the fault is not followed by a second report.
        EXPECT_EQ(log.GetMessages().size(), 1u) << c.what;
        // The block is stepped over, so what follows it still reads.
        EXPECT_EQ(texture.GetStreamData(), (StreamingInfo{7, 9, "ab"})) << c.what;
    }
}

TEST_F(Texture2DStoredFormTest, AStoredCountBeyondTheDataReadsNothingPastIt)
{
    StoredTexture2D stored;
    stored.pixels = CountingBytes(32);
    // Claims 2^30 bytes where only the 32 pixel bytes and the stream fields remain.
    stored.dataSize = 1 << 30;
    std::vector<uint8_t> bytes = Assemble(stored);
    LogCapture log;
    Texture2D& texture = NewTexture();
    // Called directly and not through Read, which would expect the reader to end exactly at the
    // last byte.
    ReadRootFromBytes<ReadTransfer>(texture, bytes);
    EXPECT_EQ(texture.GetTextureData(), nullptr);
    EXPECT_EQ(log.GetMessages().size(), 1u) << "the reader's report of the corrupt file, once";
}
