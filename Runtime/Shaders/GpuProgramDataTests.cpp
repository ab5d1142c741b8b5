/*
 * Builds program blocks word by word in the stored layout and checks what ParseProgramData and
 * GetProgramType make of them. One full block, with every kind of record in it, serves most tests:
 * it is parsed whole, cut at every length, given a wrong magic, and parsed with a keyword table
 * installed. The keyword lookup is global state, so the test that installs one takes it out again
 * before its checks.
 */
#include "Runtime/Shaders/GpuProgramData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Writes a block in the stored layout.
class BlockWriter
{
public:
    // The word is copied in the host's byte order, so the blocks match the stored layout when the
    // tests run on a little-endian machine.
    BlockWriter& Word(uint32_t value)
    {
        const size_t at = bytes.size();
        bytes.resize(at + 4);
        std::memcpy(bytes.data() + at, &value, 4);
        return *this;
    }
    // Rounds the whole buffer up to a multiple of 4 with zeros. That pads just this entry, because
    // each earlier write also ended on such a multiple: five code bytes take (5 + 3) & ~3 = 8.
    BlockWriter& Padded(const void* data, size_t length)
    {
        const auto* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + length);
        bytes.resize((bytes.size() + 3) & ~size_t(3), 0);
        return *this;
    }
    BlockWriter& String(const std::string& text) { return Word(uint32_t(text.size())).Padded(text.data(), text.size()); }
    BlockWriter& Header(uint32_t type) { return Word(kGpuProgramDataMagic).Word(type).Word(0).Word(0).Word(0); }
    // The values the tests expect place the index in w0, the column count in w2, the matrix flag
    // in w3 and the array size in w5. The word between the last two is written as 0.
    BlockWriter& Parameter(const std::string& name, uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3, uint32_t w5)
    {
        return String(name).Word(w0).Word(w1).Word(w2).Word(w3).Word(0).Word(w5);
    }

    std::vector<uint8_t> bytes;
};

std::vector<uint8_t> FullBlock()
{
    BlockWriter w;
    w.Header(7);
    w.Word(2).String("FOG_ON").String("SHADOWS_SOFT");
    const uint8_t code[5] = {1, 2, 3, 4, 5};
    w.Word(5).Padded(code, 5);
    w.Word(0x40);                      // channel flags
    w.Word(2).Word(0).Word(3).Word(1).Word(5); // bindings (0 -> 3), (1 -> 5)
    w.Word(2);                         // constant buffers
    w.String("$Globals").Word(64).Word(2);
    w.Parameter("_Color", 0, 1, 4, 0, 1);
    w.Parameter("_World", 16, 4, 4, 1, 1);
    w.String("PerCamera").Word(128).Word(1);
    w.Parameter("_Time", 0, 1, 4, 0, 2);
    w.Word(4);                         // resources
    // A resource is a name, a kind, an index and one more word. For a texture, kind 0, the low
    // byte of that word is the dimension and the upper 24 bits are the signed sampler index:
    // 0xFFFFFF02 gives dimension 2 and sampler -1.
    w.String("_MainTex").Word(0).Word(3).Word(0xFFFFFF02u);
    w.String("_Second").Word(1).Word(6).Word(0);
    w.String("_First").Word(2).Word(7).Word(0);
    // Kind 9 goes to none of the three lists. As the last record it also makes the truncation test
    // prove that an ignored resource is still read to its end.
    w.String("_Ignored").Word(9).Word(8).Word(0);
    return w.bytes;
}

TEST(GpuProgramData, ParsesEveryRecordInOrder)
{
    const std::vector<uint8_t> block = FullBlock();
    auto parameters = ParseProgramData(block.data(), block.data() + block.size());
    ASSERT_NE(parameters, nullptr);
    EXPECT_EQ(parameters->programType, 7u);
    EXPECT_EQ(parameters->subProgramIndex, -1);
    EXPECT_EQ(parameters->keywords[0], 0x3u) << "two keywords, numbered by first appearance";
    EXPECT_EQ(parameters->code, (std::vector<uint8_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(parameters->channelFlags, 0x40u);
    EXPECT_EQ(parameters->targetChannelMask, (1u << 3) | (1u << 5));
    EXPECT_EQ(parameters->sourceChannelMask, 0x3u);
    EXPECT_EQ(parameters->channelSources[5], 1u);

    // Buffer 0 is not added: its parameters are the collection's own.
    ASSERT_EQ(parameters->values.size(), 2u);
    EXPECT_EQ(parameters->values[0].name, "_Color");
    EXPECT_FALSE(parameters->values[0].isMatrix);
    EXPECT_EQ(parameters->values[0].columnCount, 4u);
    EXPECT_TRUE(parameters->values[1].isMatrix);
    EXPECT_EQ(parameters->values[1].index, 16u);
    EXPECT_EQ(parameters->values[1].rowCount, 4u);
    ASSERT_EQ(parameters->constantBuffers.size(), 1u);
    EXPECT_EQ(parameters->constantBuffers[0].name, "PerCamera");
    EXPECT_EQ(parameters->constantBuffers[0].size, 128u);
    ASSERT_EQ(parameters->constantBuffers[0].values.size(), 1u);
    EXPECT_EQ(parameters->constantBuffers[0].values[0].arraySize, 2u);

    ASSERT_EQ(parameters->textures.size(), 1u);
    EXPECT_EQ(parameters->textures[0].dimension, 2u);
    EXPECT_EQ(parameters->textures[0].samplerIndex, -1);
    ASSERT_EQ(parameters->secondResources.size(), 1u);
    EXPECT_EQ(parameters->secondResources[0].index, 6u);
    ASSERT_EQ(parameters->firstResources.size(), 1u);
    EXPECT_EQ(parameters->firstResources[0].name, "_First");
}

TEST(GpuProgramData, EveryTruncationOfTheBlockGivesNull)
{
    const std::vector<uint8_t> block = FullBlock();
    for (size_t length = 0; length < block.size(); ++length)
    {
        // A copy of exactly that length, so reading one byte past it is caught by the sanitizers.
        std::vector<uint8_t> cut(block.begin(), block.begin() + std::ptrdiff_t(length));
        EXPECT_EQ(ParseProgramData(cut.data(), cut.data() + cut.size()), nullptr) << length;
    }
}

TEST(GpuProgramData, CodeLargerThanTheRestGivesNull)
{
    BlockWriter w;
    // The length is close to the top of 32 bits with one word left behind it, so a bounds check
    // that adds it to a 32-bit position would wrap around and pass.
    w.Header(1).Word(0).Word(0xFFFFFFF0u).Word(0);
    EXPECT_EQ(ParseProgramData(w.bytes.data(), w.bytes.data() + w.bytes.size()), nullptr);
    BlockWriter badString;
    // Rounded up to a multiple of 4 this length becomes 0x80000000, which is negative as a signed
    // 32-bit number.
    badString.Header(1).Word(1).Word(0x7FFFFFFFu);
    EXPECT_EQ(ParseProgramData(badString.bytes.data(), badString.bytes.data() + badString.bytes.size()), nullptr);
}

TEST(GpuProgramData, WrongMagicGivesNullAndNoProgramType)
{
    std::vector<uint8_t> block = FullBlock();
    block[0] ^= 1;
    EXPECT_EQ(ParseProgramData(block.data(), block.data() + block.size()), nullptr);
    EXPECT_EQ(GetProgramType(block.data(), block.data() + block.size()), 0u);
}

TEST(GpuProgramData, ProgramTypeNeedsEightBytes)
{
    const std::vector<uint8_t> block = FullBlock();
    EXPECT_EQ(GetProgramType(block.data(), block.data() + 8), 7u);
    EXPECT_EQ(GetProgramType(block.data(), block.data() + 7), 0u);
}

int KeywordsFromTable(const std::string& name)
{
    return name == "FOG_ON" ? 70 : 500;
}

TEST(GpuProgramData, KeywordIndicesComeFromTheInstalledTable)
{
    SetShaderKeywordLookup(&KeywordsFromTable);
    const std::vector<uint8_t> block = FullBlock();
    auto parameters = ParseProgramData(block.data(), block.data() + block.size());
    // Removed before the first ASSERT, which would leave the test early and let the table leak
    // into later tests.
    SetShaderKeywordLookup(nullptr);
    ASSERT_NE(parameters, nullptr);
    EXPECT_EQ(parameters->keywords[0], 0u);
    // 70 and the out-of-range answer, kept at the last keyword 127.
    EXPECT_EQ(parameters->keywords[1], (uint64_t(1) << 6) | (uint64_t(1) << 63));
}
} // namespace
