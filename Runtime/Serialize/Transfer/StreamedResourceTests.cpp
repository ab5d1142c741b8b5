/*
 * Pins the byte layout of a StreamedResource and checks that plain, byte-swapped and checked reads
 * all restore it. Each test wraps the shared sample in Clip, because the transfer kinds start from
 * a root, and compares the result through the structure's own equality. The tree test also fixes
 * the field names and types that a checked read matches against.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "Runtime/Serialize/Transfer/CheckedReadTransfer.h"
#include "Runtime/Serialize/Transfer/StreamedResource.h"
#include "Runtime/Serialize/Transfer/TransferTestSupport.h"
#include "Runtime/Serialize/Transfer/TypeTreeTransfer.h"

namespace
{
struct Clip
{
    static constexpr const char* kClassName = "Clip";
    StreamedResource m_Resource;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Resource, "m_Resource");
    }
};

// The offset lies above 4 GiB and has bits in both 32-bit halves, so a truncated value or
// exchanged halves would show.
const StreamedResource kSample = {"sharedassets0.resource", 0x0000000100000020ull, 4096};
} // namespace

TEST(StreamedResource, WritesTheAlignedPathThenOffsetAndSize)
{
    Clip clip{kSample};
    const std::vector<uint8_t> stream = WriteRootToBytes(clip);
    // 4 + 22 + 2 padding, then two 8-byte values.
    ASSERT_EQ(stream.size(), 44u);
    // The length takes 4 bytes and the path 22, so byte 26 is the first of the two padding bytes.
    EXPECT_EQ(stream[26], 0);
    // Little-endian order puts 0x20 in the first byte and the 1 of the upper half in the fifth.
    EXPECT_EQ(std::vector<uint8_t>(stream.begin() + 28, stream.begin() + 36),
              (std::vector<uint8_t>{0x20, 0, 0, 0, 1, 0, 0, 0}));

    Clip read;
    EXPECT_EQ(ReadRootFromBytes<ReadTransfer>(read, stream), 44u);
    EXPECT_EQ(read.m_Resource, kSample);
}

TEST(StreamedResource, SwappedReadReversesEachWholeValue)
{
    Clip clip{kSample};
    std::vector<uint8_t> stream = WriteRootToBytes(clip);
    // Builds the opposite byte order by hand: the path length at 0, the offset at 28 and the size
    // at 36 are each reversed over their full width. The characters are single bytes and stay in
    // place.
    std::reverse(stream.begin(), stream.begin() + 4);
    std::reverse(stream.begin() + 28, stream.begin() + 36);
    std::reverse(stream.begin() + 36, stream.begin() + 44);
    Clip read;
    ReadRootFromBytes<SwappedReadTransfer>(read, stream, kTransferSwapEndian);
    EXPECT_EQ(read.m_Resource, kSample);
}

TEST(StreamedResource, TreeAndCheckedReadUseTheFieldNames)
{
    Clip clip{kSample};
    TypeTree tree;
    TypeTreeTransfer treeTransfer(tree, 0, &clip, sizeof(clip));
    treeTransfer.TransferRoot(clip);
    const TypeTreeCursor resource = tree.Root().FirstChild();
    EXPECT_STREQ(resource.Type(), "StreamedResource");
    const TypeTreeCursor source = resource.FirstChild();
    EXPECT_STREQ(source.Name(), "m_Source");
    EXPECT_STREQ(source.Type(), "string");
    // A string aligns inside its own node, right after its array, so the flag lands on the "Array"
    // child and not on m_Source.
    EXPECT_EQ(source.FindChildByPath("Array").GetNode().m_MetaFlag, uint32_t(kMetaAlignAfter));
    EXPECT_STREQ(source.NextSibling().Type(), "UInt64");
    EXPECT_EQ(source.NextSibling().GetNode().m_ByteSize, 8);
    EXPECT_STREQ(source.NextSibling().NextSibling().Name(), "m_Size");

    Clip read;
    ReadCheckedFromStored(clip, [&](CheckedReadTransfer& transfer) { transfer.TransferRoot(read); });
    EXPECT_EQ(read.m_Resource, kSample);
}

TEST(StreamedResource, EqualOnlyWhenPathOffsetAndSizeMatch)
{
    StreamedResource other = kSample;
    EXPECT_EQ(other, kSample);
    other.m_Size = 1;
    EXPECT_FALSE(other == kSample);
    // Resetting to the sample first leaves exactly one field different in each comparison.
    other = kSample;
    other.m_Offset = 0;
    EXPECT_FALSE(other == kSample);
    other = kSample;
    other.m_Source = "level0.resource";
    EXPECT_FALSE(other == kSample);
}
