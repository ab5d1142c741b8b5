/*
 * Feeds the readers byte streams built in memory, both well formed and damaged, and checks what
 * they keep, refuse or cut. Payload bytes are numbered by stream block, so a test can see which
 * block reached which slot. Each test ends by expecting zero live blocks in the fixture's
 * allocator, which catches a buffer left behind on success or failure; objects must therefore be
 * released before that line.
 */
#include <gtest/gtest.h>

#include "Host/GIKit/KitTestSupport.h"
#include "Testing/LogCapture.h"

namespace gikit::testing
{
namespace
{
using DataObjectsTest = KitTest;

// Block i holds three bytes of value i + 1 and words 10 + i and 20 + i, so the first byte names
// its stream position. Each block takes 11 bytes: 8 of header and 3 of payload.
std::vector<uint8_t> KitStream(uint32_t magic, uint32_t version, size_t fixedBytes, int blocks)
{
    StreamWriter writer;
    writer.Put(magic).Put(version).PutZeros(fixedBytes);
    for (int i = 0; i < blocks; ++i)
    {
        uint8_t payload[3] = {uint8_t(i + 1), uint8_t(i + 1), uint8_t(i + 1)};
        writer.PutBlock(payload, 3, uint16_t(10 + i), uint16_t(20 + i));
    }
    return writer.Take();
}

// The whole text must match, including the newline.
bool PrintedLine(const LogCapture& log, const std::string& text)
{
    for (const CapturedConsoleLine& line : log.GetConsoleLines())
        if (line.text == text)
            return true;
    return false;
}

// 0 stands for no buffer, which is unambiguous because KitStream's payloads start at 1.
uint8_t FirstByte(const DataBlock& block)
{
    return block.data ? *static_cast<const uint8_t*>(block.data) : 0;
}

TEST_F(DataObjectsTest, ReadersKeepTheirBlocksAndSkipTheOthers)
{
    auto* core = ReadFrom<RadSystemCore>(KitStream(kGeoMagic, kRadSystemCoreVersion, 48, 4), ReadRadSystemCore);
    ASSERT_NE(core, nullptr);
    EXPECT_EQ(FirstByte(core->blocks[0]), 1);
    EXPECT_EQ(core->blocks[0].wordA, 10);
    EXPECT_EQ(core->blocks[0].wordB, 20);
    EXPECT_EQ(core->blocks[0].length, 3);
    // A skipped stream block leaves its slot untouched, so its data is still the default null.
    EXPECT_EQ(core->blocks[1].data, nullptr);
    EXPECT_EQ(FirstByte(core->blocks[2]), 3);
    EXPECT_EQ(core->blocks[3].data, nullptr);
    ReleaseDataObject(core);

    auto* probes = ReadFrom<RadProbeSetCore>(KitStream(kGeoMagic, kRadProbeSetCoreVersion, 128, 6), ReadRadProbeSetCore);
    ASSERT_NE(probes, nullptr);
    // The 0 is the skipped second stream block; the others keep their own positions.
    const uint8_t expected[6] = {1, 0, 3, 4, 5, 6};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(FirstByte(probes->blocks[i]), expected[i]) << i;
    ReleaseDataObject(probes);

    auto* material = ReadFrom<ClusterAlbedoWorkspaceMaterialData>(KitStream(kGeoMagic, kMaterialDataVersion, 16, 3),
                                                                  ReadClusterAlbedoWorkspaceMaterialData);
    ASSERT_NE(material, nullptr);
    // The first stream block is skipped, so slot 0 holds the payload of block 2.
    EXPECT_EQ(FirstByte(material->blocks[0]), 2);
    EXPECT_EQ(FirstByte(material->blocks[1]), 3);
    ReleaseDataObject(material);

    auto* workspace = ReadFrom<InputWorkspace>(KitStream(kGeoMagic, kInputWorkspaceVersion, 16, 5), ReadInputWorkspace);
    ASSERT_NE(workspace, nullptr);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(FirstByte(workspace->blocks[i]), i + 1) << i;
    ReleaseDataObject(workspace);
    EXPECT_EQ(m_Allocator.GetBlockCount(), 0);
}

TEST_F(DataObjectsTest, ABadMagicVersionOrShortStreamGivesNoObject)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> truncated = KitStream(kGeoMagic, kInputWorkspaceVersion, 16, 5);
    // Leaves one of the last payload's three bytes. The length 3 exceeds the 1 byte left, so the
    // read fails after four blocks were filled, and those must be freed.
    truncated.resize(truncated.size() - 2);
    std::vector<uint8_t> huge;
    {
        StreamWriter writer;
        writer.Put(kGeoMagic).Put(kInputWorkspaceVersion).PutZeros(16).Put(uint16_t(0)).Put(uint16_t(0)).Put(
            int32_t(kMaxBlockBytes + 1));
        huge = writer.Take();
    }
    std::vector<uint8_t> pastTheEnd;
    {
        // The claimed 1 MiB is under kMaxBlockBytes, so it is the comparison with the 64 bytes
        // left that refuses it.
        StreamWriter writer;
        writer.Put(kGeoMagic).Put(kInputWorkspaceVersion).PutZeros(16).Put(uint16_t(0)).Put(uint16_t(0)).Put(
            int32_t(1 << 20));
        pastTheEnd = writer.PutZeros(64).Take();
    }
    const Case cases[] = {
        {"magic", KitStream(0xAD105175, kInputWorkspaceVersion, 16, 5)},
        {"length past the end", pastTheEnd},
        {"version", KitStream(kGeoMagic, 15, 16, 5)},
        {"truncated payload", truncated},
        {"oversized block", huge},
        {"empty", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadFrom<InputWorkspace>(c.bytes, ReadInputWorkspace), nullptr) << c.name;
    EXPECT_LT(m_Allocator.GetLargestBlockSize(), size_t(1024)); // no block of a claimed length
    // The layout fits a system core, but the version is the input workspace's, so the header check
    // alone refuses it.
    EXPECT_EQ(ReadFrom<RadSystemCore>(KitStream(kGeoMagic, kInputWorkspaceVersion, 48, 4), ReadRadSystemCore), nullptr);
    EXPECT_EQ(m_Allocator.GetBlockCount(), 0);
}

TEST_F(DataObjectsTest, ATruncatedMaterialStreamKeepsWhatItHeld)
{
    std::vector<uint8_t> bytes = KitStream(kGeoMagic, kMaterialDataVersion, 16, 3);
    // 11 bytes are one whole block, header included. Reading the third block's words fails, the
    // loop stops, and the unchecked reader still returns the object.
    bytes.resize(bytes.size() - 11); // the last block is gone
    auto* material = ReadFrom<ClusterAlbedoWorkspaceMaterialData>(bytes, ReadClusterAlbedoWorkspaceMaterialData);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(FirstByte(material->blocks[0]), 2);
    EXPECT_EQ(material->blocks[1].data, nullptr);
    ReleaseDataObject(material);
    EXPECT_EQ(m_Allocator.GetBlockCount(), 0);
}

TEST_F(DataObjectsTest, AMaterialBlockLongerThanTheStreamIsCutToTheBytesLeft)
{
    StreamWriter writer;
    // The empty block fills the skipped first position, so the next one lands in slot 0.
    writer.Put(kGeoMagic).Put(kMaterialDataVersion).PutZeros(16).PutEmptyBlock();
    writer.Put(uint16_t(1)).Put(uint16_t(2)).Put(int32_t(0x7FFFFFFF)).PutBytes("caw", 3);
    auto* material = ReadFrom<ClusterAlbedoWorkspaceMaterialData>(writer.Take(), ReadClusterAlbedoWorkspaceMaterialData);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->blocks[0].length, 3);
    ASSERT_NE(material->blocks[0].data, nullptr);
    EXPECT_EQ(std::memcmp(material->blocks[0].data, "caw", 3), 0);
    // The cut block used up the stream, so no header was left for this one.
    EXPECT_EQ(material->blocks[1].data, nullptr);
    ReleaseDataObject(material);
    EXPECT_EQ(m_Allocator.GetBlockCount(), 0);
}

TEST_F(DataObjectsTest, AnRgbxBodyLongerThanTheStreamFails)
{
    StreamWriter writer;
    // The form length of 40 is exact: 4 for the type, 12 for the version chunk, 8 for the body's
    // tag and length, and 16 for its contents.
    writer.PutBytes("FORM", 4).Put(uint32_t(40)).PutBytes("RTEX", 4).PutBytes("VERS", 4).Put(uint32_t(4)).Put(uint32_t(1));
    // 4096 x 4096 is 2^24 texels, under the limit of 2^26, and their 2^26 bytes fit the claimed
    // length. What refuses the body is that only 16 bytes follow.
    writer.PutBytes("BODY", 4).Put(uint32_t(0x7FFFFFF0)).Put(int32_t(4096)).Put(int32_t(4096)).PutZeros(8);
    std::vector<uint8_t> bytes = writer.Take();
    GeoRGBXTexture* texture = GeoRGBXTexture::Create();
    MemoryStream stream(bytes);
    EXPECT_FALSE(texture->Load(stream, bytes.size()));
    EXPECT_EQ(texture->GetTexels(), nullptr);
    texture->Release();
    EXPECT_EQ(m_Allocator.GetBlockCount(), 0);
}

// Built from the inside out, because each enclosing chunk writes the length of its content before
// the content.
std::vector<uint8_t> RgbxStream(const char* formType, bool withExtraChunk)
{
    StreamWriter body;
    // Width 2, height 1, extra words 5 and 6, then two texels: 24 bytes, the smallest body for
    // this size.
    body.Put(int32_t(2)).Put(int32_t(1)).Put(uint32_t(5)).Put(uint32_t(6)).Put(uint32_t(0x11223344)).Put(
        uint32_t(0x55667788));
    std::vector<uint8_t> bodyBytes = body.Take();
    StreamWriter content;
    content.PutBytes(formType, 4).PutBytes("VERS", 4).Put(uint32_t(4)).Put(uint32_t(1));
    if (withExtraChunk)
        content.PutBytes("XTRA", 4).Put(uint32_t(3)).PutZeros(4); // odd length: one pad byte
    content.PutBytes("BODY", 4).Put(uint32_t(bodyBytes.size())).PutBytes(bodyBytes.data(), bodyBytes.size());
    std::vector<uint8_t> contentBytes = content.Take();
    StreamWriter form;
    form.PutBytes("FORM", 4).Put(uint32_t(contentBytes.size())).PutBytes(contentBytes.data(), contentBytes.size());
    return form.Take();
}

TEST_F(DataObjectsTest, AnRgbxTextureLoadsItsBodyAndSkipsUnknownChunks)
{
    // Must exist before Load runs, so that the printed lines are captured.
    LogCapture log;
    GeoRGBXTexture* texture = GeoRGBXTexture::Create();
    std::vector<uint8_t> bytes = RgbxStream("RTEX", true);
    MemoryStream stream(bytes);
    ASSERT_TRUE(texture->Load(stream, bytes.size()));
    EXPECT_EQ(texture->GetWidth(), 2);
    EXPECT_EQ(texture->GetHeight(), 1);
    EXPECT_EQ(texture->GetExtraWord(0), 5u);
    EXPECT_EQ(texture->GetExtraWord(1), 6u);
    EXPECT_EQ(texture->GetTexels()[1], 0x55667788u);
    EXPECT_TRUE(PrintedLine(log, "Unknown block : XTRA\n"));
    texture->Release();

    GeoRGBXTexture* wrongType = GeoRGBXTexture::Create();
    // One letter off in the form type: Load stops there and prints its message before looking at
    // any chunk.
    std::vector<uint8_t> wrongBytes = RgbxStream("RTEY", false);
    MemoryStream other(wrongBytes);
    EXPECT_FALSE(wrongType->Load(other, wrongBytes.size()));
    EXPECT_TRUE(PrintedLine(log, "Stream is not a GeoRGBXTexture object\n"));
    // A texture whose load failed is still a live object and needs its release.
    wrongType->Release();
    EXPECT_EQ(m_Allocator.GetBlockCount(), 0);
}
} // namespace
} // namespace gikit::testing
