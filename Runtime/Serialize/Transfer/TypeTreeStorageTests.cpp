/*
 * Checks the stored type-tree layouts by writing a sample tree and reading it back, and by feeding
 * the reader hand-made recursive nodes, cut-off data and bad offsets. ReadAll wraps the reader and
 * reports how far the cursor moved, while AppendLegacy makes nodes with a chosen child count and
 * depth. Log capture separates limit failures, which log a message, from short data, which fails
 * silently.
 */
#include <gtest/gtest.h>

#include "Runtime/Serialize/Transfer/TransferTestSupport.h"
#include "Runtime/Serialize/Transfer/TypeTreeStorage.h"
#include "Runtime/Serialize/Transfer/TypeTreeTransfer.h"
#include "Testing/LogCapture.h"

namespace
{
constexpr const char* kHeaderInvalid = "Fatal error while reading file. Header is invalid!";

// Builds the tree by running a real transfer over a sample object, so it has nested fields as the
// type-tree transfer lays them out.
TypeTree SampleTree()
{
    SampleFields sample;
    TypeTree tree;
    TypeTreeTransfer transfer(tree, 0, &sample, sizeof(sample));
    transfer.TransferRoot(sample);
    return tree;
}

bool ReadAll(TypeTree& tree, const std::vector<uint8_t>& bytes, int32_t version, bool swap, size_t* consumed = nullptr)
{
    const uint8_t* cursor = bytes.data();
    const bool read = ReadTypeTree(tree, cursor, bytes.data() + bytes.size(), version, swap);
    if (consumed)
        *consumed = size_t(cursor - bytes.data());
    return read;
}

// A recursive-layout node of the given type with `children` leaf children, nested `depth` deep.
void AppendLegacy(std::vector<uint8_t>& out, const char* type, int32_t children, int32_t depth)
{
    out.insert(out.end(), type, type + std::strlen(type) + 1);
    out.insert(out.end(), {'n', 0});
    // Size, index, array flag, version, meta flags and child count, as every version but 2 and 3
    // stores them. Outer nodes have one child each; only the innermost gets the requested count.
    const int32_t values[] = {4, -1, 0, 1, 0, depth > 1 ? 1 : children};
    for (int32_t value : values)
    {
        const size_t at = out.size();
        out.resize(at + 4);
        std::memcpy(out.data() + at, &value, 4);
    }
    if (depth > 1)
        AppendLegacy(out, type, children, depth - 1);
    else
        for (int32_t child = 0; child < children; ++child)
            AppendLegacy(out, "int", 0, 1);
}
} // namespace

TEST(TypeTreeStorage, BothLayoutsInBothByteOrdersReadBackEqual)
{
    const TypeTree written = SampleTree();
    // Versions 15, 12 and 10 take the flat layout; 11, 9 and 5 the recursive one.
    for (const int32_t version : {15, 12, 10, 11, 9, 5})
    {
        for (const bool swap : {false, true})
        {
            std::vector<uint8_t> bytes;
            AppendTypeTree(written, bytes, version, swap);
            // The extra byte shows that the reader stops at the end of the tree: the cursor must
            // end one short of the size.
            bytes.push_back(0xAB);
            TypeTree read;
            size_t consumed = 0;
            ASSERT_TRUE(ReadAll(read, bytes, version, swap, &consumed)) << version << " " << swap;
            EXPECT_EQ(consumed, bytes.size() - 1);
            EXPECT_TRUE(EqualTypeTrees(written.Root(), read.Root())) << version << " " << swap;
            EXPECT_EQ(read.GetNodes().size(), written.GetNodes().size());
            EXPECT_STREQ(read.Root().Type(), "SampleFields");
        }
    }
}

TEST(TypeTreeStorage, LayoutFollowsTheFileVersion)
{
    std::vector<uint8_t> legacy;
    AppendTypeTree(SampleTree(), legacy, 11, false);
    TypeTree read;
    // Read as flat, the first four letters of the root's type name become the node count, far more
    // nodes than the data could hold.
    EXPECT_FALSE(ReadAll(read, legacy, 10, false));
    EXPECT_TRUE(ReadAll(read, legacy, 11, false));
}

TEST(TypeTreeStorage, LegacyTypeNamesAreNormalised)
{
    std::vector<uint8_t> bytes;
    AppendLegacy(bytes, "SInt32", 0, 1);
    TypeTree read;
    ASSERT_TRUE(ReadAll(read, bytes, 9, false));
    EXPECT_STREQ(read.Root().Type(), "int");
    // Bit 31 marks a common string and 222 is the offset of "int" in that block, so the name was
    // replaced before interning.
    EXPECT_EQ(read.Root().GetNode().m_Type, 0x80000000u | 222u);
}

struct LegacyLimitCase
{
    const char* name;
    int32_t children;
    int32_t depth;
    bool accepted;
};

class TypeTreeStorageLimits : public ::testing::TestWithParam<LegacyLimitCase>
{
};

// A refusal deep in the nesting must be logged once only: the node that finds it logs, and its
// callers just pass false up.
TEST_P(TypeTreeStorageLimits, RecursiveLayoutRefusesTooManyChildrenAndTooDeepNesting)
{
    std::vector<uint8_t> bytes;
    AppendLegacy(bytes, "Node", GetParam().children, GetParam().depth);
    LogCapture log;
    TypeTree read;
    EXPECT_EQ(ReadAll(read, bytes, 9, false), GetParam().accepted);
    EXPECT_EQ(log.CountMessage(kHeaderInvalid), GetParam().accepted ? 0u : 1u);
}

// Both limits are tried at the last accepted value and one beyond. The -1 case is in native byte
// order, where a negative count is refused instead of read as none.
INSTANTIATE_TEST_SUITE_P(Limits, TypeTreeStorageLimits,
                         ::testing::Values(LegacyLimitCase{"Children5000", 5000, 1, true},
                                           LegacyLimitCase{"Children5001", 5001, 1, false},
                                           LegacyLimitCase{"NegativeChildren", -1, 1, false},
                                           LegacyLimitCase{"Depth50", 0, 50, true},
                                           LegacyLimitCase{"Depth51", 0, 51, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TypeTreeStorage, ShortDataFailsWithoutAMessage)
{
    std::vector<uint8_t> flat;
    AppendTypeTree(SampleTree(), flat, 15, false);
    std::vector<uint8_t> legacy;
    AppendTypeTree(SampleTree(), legacy, 9, false);
    LogCapture log;
    // The cuts fall in the flat node count, in the string size, after the first node record and
    // one byte before the end. Each must also lie inside the recursive bytes, which spell out both
    // strings of every node.
    for (const size_t cut : {size_t(3), size_t(7), size_t(40), flat.size() - 1})
    {
        TypeTree read;
        EXPECT_FALSE(ReadAll(read, std::vector<uint8_t>(flat.begin(), flat.begin() + long(cut)), 15, false)) << cut;
        EXPECT_FALSE(ReadAll(read, std::vector<uint8_t>(legacy.begin(), legacy.begin() + long(cut)), 9, false)) << cut;
    }
    // A string buffer whose declared size passes the end reads nothing.
    std::vector<uint8_t> oversized = flat;
    // Byte 4 belongs to the string size, which follows the four-byte node count.
    oversized[4] = 0xFF;
    TypeTree read;
    // Starts at a value the reader would not give, so the 0 below proves that the cursor was left
    // at the start.
    size_t consumed = 99;
    EXPECT_FALSE(ReadAll(read, oversized, 15, false, &consumed));
    EXPECT_EQ(consumed, 0u);
    EXPECT_TRUE(log.GetMessages().empty());
}

TEST(TypeTreeStorage, StoredNameOffsetsOutsideTheBufferReadAsEmpty)
{
    std::vector<uint8_t> flat;
    AppendTypeTree(SampleTree(), flat, 15, false);
    // Bit 31 is clear, so the lookup goes to the tree's own buffer, far past its end.
    const uint32_t wild = 0x7FFFFFF0;
    // Skips the 8-byte header, then version, level, array flag and type, 8 bytes more, to reach
    // the root's name offset. Reading still succeeds because offsets are checked on lookup, not on
    // load.
    std::memcpy(flat.data() + 8 + 8, &wild, 4);
    TypeTree read;
    ASSERT_TRUE(ReadAll(read, flat, 15, false));
    EXPECT_STREQ(read.Root().Name(), "");
}

TEST(TypeTreeStorage, MetadataStringsEndAtTheTerminatorOrTheEnd)
{
    const std::vector<uint8_t> bytes = {'a', 'b', 0, 'c', 'd'};
    const uint8_t* cursor = bytes.data();
    std::string text;
    EXPECT_TRUE(ReadMetadataString(text, cursor, bytes.data() + bytes.size()));
    EXPECT_EQ(text, "ab");
    EXPECT_EQ(cursor, bytes.data() + 3);
    // No zero byte follows "cd", so this call covers the text that runs to the end of the range.
    EXPECT_TRUE(ReadMetadataString(text, cursor, bytes.data() + bytes.size()));
    EXPECT_EQ(text, "cd");
    EXPECT_EQ(cursor, bytes.data() + bytes.size());
}
