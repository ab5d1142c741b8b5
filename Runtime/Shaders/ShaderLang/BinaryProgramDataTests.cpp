/*
 * Checks the decoder against entries built by hand, one field at a time, and then the encoder by
 * decoding what it wrote. The hand-built bytes share no code with the encoder, so a mistake made
 * alike in encoder and decoder would still show. Malformed entries must give null, and well-formed
 * ones are compared field by field. The fixture starts the property names before the shader
 * language and cleans up in reverse order.
 */
#include "Runtime/Shaders/ShaderLang/BinaryProgramData.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Runtime/Shaders/ShaderLang/RuntimeShader.h"
#include "Runtime/Shaders/ShaderLang/ShaderLangParser.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"

namespace ShaderLang
{
namespace
{
// Assembles entry bytes field by field.
class Bytes
{
public:
    Bytes& U32(uint32_t value)
    {
        // Low byte first, written out here again so that the expected layout does not depend on
        // the code under test.
        for (int32_t shift = 0; shift < 32; shift += 8)
            m_Bytes.push_back(uint8_t(value >> shift));
        return *this;
    }
    // With pad false the data ends at its last byte, which is how an entry with missing padding is
    // made.
    Bytes& Raw(const std::string& bytes, bool pad = true)
    {
        m_Bytes.insert(m_Bytes.end(), bytes.begin(), bytes.end());
        while (pad && m_Bytes.size() % 4)
            m_Bytes.push_back(0);
        return *this;
    }
    Bytes& String(const std::string& text) { return U32(uint32_t(text.size())).Raw(text); }
    // Magic, type 5, three unread values and the keywords.
    Bytes& Header(std::initializer_list<const char*> keywords = {})
    {
        // Six fields, 24 bytes with no keywords. The last one is the keyword count, so the names
        // must follow directly.
        U32(kBinarySubProgramMagic).U32(5).U32(0).U32(0).U32(0).U32(uint32_t(keywords.size()));
        for (const char* keyword : keywords)
            String(keyword);
        return *this;
    }
    // Code, used-channel mask 0 and no bindings.
    Bytes& Code(const std::string& code) { return U32(uint32_t(code.size())).Raw(code).U32(0).U32(0); }
    Bytes& Parameter(const char* name, uint32_t type, uint32_t rows, uint32_t columns, bool matrix, uint32_t index)
    {
        // The zero before the index is the field the decoder skips. Rows and columns are both
        // given, though just one of them becomes the dimension.
        return String(name).U32(type).U32(rows).U32(columns).U32(matrix ? 1 : 0).U32(0).U32(index);
    }
    Bytes& Resource(const char* name, uint32_t kind, uint32_t index, uint32_t extra)
    {
        // For a texture, extra packs the sampler above the low byte and the dimension in it.
        return String(name).U32(kind).U32(index).U32(extra);
    }
    const std::vector<uint8_t>& Get() const { return m_Bytes; }

private:
    std::vector<uint8_t> m_Bytes;
};

class BinaryProgramDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeFastPropertyNames();
        InitializeShaderLang();
    }
    void TearDown() override
    {
        CleanupShaderLang();
        CleanupFastPropertyNames();
    }
};

struct DecodeCase
{
    const char* name;
    Bytes entry;
    // Null for an entry that must not decode.
    std::function<void(const ParserSubProgram&)> check;
};

TEST_F(BinaryProgramDataTest, DecodesEntries)
{
    // The malformed entries each stop at a different read. The bare header ends where the code
    // length should be; five code bytes without padding fall short of the 8 needed; a group count
    // of 0 is fine, but the resource count after it is missing; and the last case names a group of
    // 100 bytes with none left.
    const DecodeCase cases[] = {
        {"header only lacks the code length", Bytes().Header(), nullptr},
        {"wrong magic", Bytes().U32(1).U32(5).U32(0).U32(0).U32(0).U32(0).Code("x").U32(0).U32(0), nullptr},
        {"code padded to four bytes",
         Bytes().Header({"SPOT"}).Code("abcde").U32(0).U32(0),
         [](const ParserSubProgram& s) {
             EXPECT_EQ(s.gpuProgramType, 5);
             // Five letters, so the three padding bytes must not end up in the program text.
             EXPECT_EQ(std::string(s.programText.begin(), s.programText.end()), "abcde");
             EXPECT_TRUE(s.keywords.IsEnabled(ShaderKeywords::Create("SPOT")));
         }},
        {"code without its padding",
         Bytes().Header().U32(5).Raw("abcde", false), nullptr},
        {"missing resource count", Bytes().Header().Code("x").U32(0), nullptr},
        {"one group is outside any constant buffer",
         Bytes().Header().Code("x").U32(1).String("").U32(0).U32(2)
             .Parameter("_Color", 0, 1, 4, false, 3).Parameter("_World", 3, 4, 4, true, 8).U32(0),
         [](const ParserSubProgram& s) {
             // The single group is group 0, so both parameters land in the sub-program's own
             // lists. The flag sends _World to the matrices, where the dimension is its 4 rows;
             // _Color takes its 4 columns.
             EXPECT_TRUE(s.constantBuffers.empty());
             ASSERT_EQ(s.values.size(), 1u);
             EXPECT_EQ(s.values[0].name, "_Color");
             EXPECT_EQ(s.values[0].index, 3);
             EXPECT_EQ(s.values[0].dimension, 4);
             ASSERT_EQ(s.matrices.size(), 1u);
             EXPECT_EQ(s.matrices[0].type, 3);
             EXPECT_EQ(s.matrices[0].dimension, 4);
         }},
        {"later groups are constant buffers",
         Bytes().Header().Code("x").U32(3).String("").U32(0).U32(0)
             .String("CB0").U32(16).U32(1).Parameter("_A", 0, 1, 4, false, 0)
             .String("CB1").U32(48).U32(1).Parameter("_B", 1, 1, 2, false, 16).U32(0),
         [](const ParserSubProgram& s) {
             // Three groups give two buffers because the empty first one stands for the parameters
             // outside. _B is 1 row by 2 columns, so its dimension is 2, and it belongs to CB1,
             // the buffer added just before it.
             ASSERT_EQ(s.constantBuffers.size(), 2u);
             EXPECT_EQ(s.constantBuffers[0].name, "CB0");
             EXPECT_EQ(s.constantBuffers[1].size, 48);
             ASSERT_EQ(s.constantBuffers[1].values.size(), 1u);
             EXPECT_EQ(s.constantBuffers[1].values[0].dimension, 2);
             EXPECT_TRUE(s.values.empty());
         }},
        {"resources",
         Bytes().Header().Code("x").U32(0).U32(5)
             .Resource("_MainTex", 0, 1, 0x302).Resource("_Other", 0, 2, 0xFFFFFF02)
             .Resource("CB", 1, 4, 0).Resource("_Buf", 2, 6, 0).Resource("_Skip", 5, 0, 0),
         [](const ParserSubProgram& s) {
             // Five resources go in and four come out: kind 5 is skipped and does not fail the
             // entry. 0x302 splits into sampler 3 and dimension 2; in 0xFFFFFF02 the upper 24 bits
             // mean no sampler.
             ASSERT_EQ(s.textures.size(), 2u);
             EXPECT_EQ(s.textures[0].dimension, 2);
             EXPECT_EQ(s.textures[0].samplerIndex, 3);
             EXPECT_EQ(s.textures[0].index, 1);
             EXPECT_EQ(s.textures[1].samplerIndex, -1);
             ASSERT_EQ(s.constantBufferBindings.size(), 1u);
             EXPECT_EQ(s.constantBufferBindings[0].index, 4);
             ASSERT_EQ(s.buffers.size(), 1u);
             EXPECT_EQ(s.buffers[0].index, 6);
         }},
        {"bindings and used channels",
         Bytes().Header().U32(1).Raw("x").U32(0x80).U32(2).U32(0).U32(0).U32(3).U32(40).U32(0).U32(0),
         [](const ParserSubProgram& s) {
             // The entry holds mask 0x80 and the pairs (0, 0) and (3, 40). The first sets
             // component bit 0 and adds source bit 0 to the mask, giving 0x81. Component 40 is not
             // accepted and leaves no trace: source 3 would have added 0x08.
             EXPECT_EQ(s.channels.source[0], 0);
             EXPECT_EQ(s.channels.boundMask, 1u);
             EXPECT_EQ(s.channels.usedSourceMask, 0x81u);
         }},
        {"string running past the end", Bytes().Header().Code("x").U32(1).U32(100), nullptr},
    };
    for (const DecodeCase& c : cases)
    {
        // Puts the case's name into any failure reported below, since the cases share the same
        // lines.
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t>& bytes = c.entry.Get();
        std::unique_ptr<ParserSubProgram> subProgram =
            DecodeBinarySubProgram(bytes.data(), bytes.data() + bytes.size());
        if (!c.check)
        {
            EXPECT_EQ(subProgram, nullptr);
            continue;
        }
        // An ASSERT because the check dereferences the result. It leaves the whole test, so the
        // cases after a failed one do not run.
        ASSERT_NE(subProgram, nullptr);
        c.check(*subProgram);
    }
}

TEST_F(BinaryProgramDataTest, KeywordsStayRegisteredWhenTheEntryIsMalformed)
{
    // The entry ends right after its one keyword: the name is read and registered, then reading
    // the code length fails.
    const std::vector<uint8_t> bytes = Bytes().Header({"BINARY_ONLY_KEYWORD"}).Get();
    EXPECT_EQ(DecodeBinarySubProgram(bytes.data(), bytes.data() + bytes.size()), nullptr);
    const int32_t index = ShaderKeywords::Create("BINARY_ONLY_KEYWORD");
    EXPECT_STREQ(ShaderKeywords::GetName(index), "BINARY_ONLY_KEYWORD");
}

TEST_F(BinaryProgramDataTest, ProgramTypePeek)
{
    const std::vector<uint8_t> entry = Bytes().Header().Get();
    EXPECT_EQ(ReadBinaryProgramType(entry.data(), entry.data() + entry.size()), 5);
    // One byte short of the 8 that hold the magic and the type.
    EXPECT_EQ(ReadBinaryProgramType(entry.data(), entry.data() + 7), 0);
    // Long enough and with type 5, so it is the magic alone that makes the result 0.
    const std::vector<uint8_t> other = Bytes().U32(7).U32(5).Get();
    EXPECT_EQ(ReadBinaryProgramType(other.data(), other.data() + other.size()), 0);
}

TEST_F(BinaryProgramDataTest, BlobTable)
{
    // Two entries; the second claims bytes past the blob's end.
    const std::vector<uint8_t> blob = Bytes().U32(2).U32(20).U32(4).U32(20).U32(8).U32(0xABCD).Get();
    // The table takes 4 + 2 * 8 = 20 bytes and the blob 24. Both rows start at 20, where 4 bytes
    // are left: the first entry's size of 4 just fits, the second's 8 does not.
    BinaryEntry entry;
    ASSERT_TRUE(FindBinarySubProgram(blob.data(), blob.size(), 0, entry));
    EXPECT_EQ(entry.start, blob.data() + 20);
    EXPECT_EQ(entry.size, 4u);
    EXPECT_FALSE(FindBinarySubProgram(blob.data(), blob.size(), 1, entry));
    // The count is 2, so index 2 is the first one out of range.
    EXPECT_FALSE(FindBinarySubProgram(blob.data(), blob.size(), 2, entry));
    EXPECT_FALSE(FindBinarySubProgram(nullptr, 0, 0, entry));
    // A count larger than the table the blob holds.
    const std::vector<uint8_t> shortTable = Bytes().U32(3).U32(0).Get();
    // Index 1 is below the claimed count of 3, but its row would take bytes 12 to 19 of an 8-byte
    // blob.
    EXPECT_FALSE(FindBinarySubProgram(shortTable.data(), shortTable.size(), 1, entry));
}
TEST_F(BinaryProgramDataTest, AnEncodedSubProgramDecodesToTheSame)
{
    ParserSubProgram original;
    original.gpuProgramType = 5;
    const std::string code = "#ifdef VERTEX\nvoid main() {}\n#endif";
    original.programText.assign(code.begin(), code.end());
    // Two new names rather than built-in ones, so the round trip covers keywords registered at run
    // time.
    original.keywords.Enable(ShaderKeywords::Create("ENCODED_A"));
    original.keywords.Enable(ShaderKeywords::Create("ENCODED_B"));
    original.channels.Bind(0, 0);
    original.channels.Bind(3, 4);
    // The two numbers are the index and the dimension. These two parameters must be added before
    // the constant buffer, because after that the current lists are the buffer's.
    original.values.push_back({"_Color", kParserValueFloat, 2, 4});
    original.matrices.push_back({"_World", kParserValueFloat, 8, 4});
    original.AddConstantBuffer("CB", 48);
    original.CurrentValues().push_back({"_A", kParserValueHalf, 16, 2});
    // Index, sampler and dimension: the encoder packs 3 and 2 into 0x302, and -1 and 3 into
    // 0xFFFFFF03.
    original.textures.push_back({"_MainTex", 1, 3, 2});
    original.textures.push_back({"_Other", 2, -1, 3});
    original.constantBufferBindings.push_back({"CB", 4});
    original.buffers.push_back({"_Buf", 6});

    const std::vector<uint8_t> entry = EncodeBinarySubProgram(original);
    // The same entry twice, looked up at index 1, so the offset is right only if the first entry's
    // size was added to the table's 20 bytes.
    const std::vector<uint8_t> blob = BuildBinaryProgramBlob({entry, entry});
    BinaryEntry found;
    ASSERT_TRUE(FindBinarySubProgram(blob.data(), blob.size(), 1, found));
    ASSERT_EQ(found.size, entry.size());
    std::unique_ptr<ParserSubProgram> decoded = DecodeBinarySubProgram(found.start, found.start + found.size);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->gpuProgramType, 5);
    EXPECT_EQ(decoded->programText, original.programText);
    // The sets can be compared bit for bit because both sides use the same registry, where a name
    // keeps its index.
    EXPECT_EQ(decoded->keywords, original.keywords);
    EXPECT_EQ(decoded->channels.source, original.channels.source);
    EXPECT_EQ(decoded->channels.boundMask, original.channels.boundMask);
    // Written as a mask and also rebuilt by Bind from the pairs; joining the two must add no bit
    // the original lacks.
    EXPECT_EQ(decoded->channels.usedSourceMask, original.channels.usedSourceMask);
    ASSERT_EQ(decoded->values.size(), 1u);
    EXPECT_EQ(decoded->values[0].index, 2);
    ASSERT_EQ(decoded->matrices.size(), 1u);
    EXPECT_EQ(decoded->matrices[0].name, "_World");
    ASSERT_EQ(decoded->constantBuffers.size(), 1u);
    EXPECT_EQ(decoded->constantBuffers[0].size, 48);
    // _A must come back inside CB, while _Color and _World stayed outside it; this depends on
    // group 0 being written first.
    ASSERT_EQ(decoded->constantBuffers[0].values.size(), 1u);
    EXPECT_EQ(decoded->constantBuffers[0].values[0].type, kParserValueHalf);
    EXPECT_EQ(decoded->constantBuffers[0].values[0].dimension, 2);
    ASSERT_EQ(decoded->textures.size(), 2u);
    EXPECT_EQ(decoded->textures[0].samplerIndex, 3);
    EXPECT_EQ(decoded->textures[1].samplerIndex, -1);
    EXPECT_EQ(decoded->textures[1].dimension, 3);
    ASSERT_EQ(decoded->constantBufferBindings.size(), 1u);
    EXPECT_EQ(decoded->constantBufferBindings[0].index, 4);
    ASSERT_EQ(decoded->buffers.size(), 1u);
    EXPECT_EQ(decoded->buffers[0].name, "_Buf");
}
} // namespace
} // namespace ShaderLang
