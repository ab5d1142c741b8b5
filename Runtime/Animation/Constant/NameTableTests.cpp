/*
 * Checks that hashing a path name by name gives the CRC of the whole path, and that a name table
 * keeps its rules when streamed. Stored forms are built by hand or with WriteBlob, read into a
 * table through the plain, swapped or checked transfer, and then looked up. Several tables are
 * filled beforehand to show that a read replaces the old contents.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Animation/Constant/NameTable.h"
#include "Runtime/Animation/Constant/PathHash.h"
#include "Runtime/Animator/Evaluation/BlobTestSupport.h"

namespace pelvaro::animation
{
namespace
{
using blobtesting::StreamBytes;

// Hashes the whole text in one go, as the reference for the stepwise hashes.
uint32_t CRC(const std::string& text)
{
    return ComputeCRC32(text.data(), text.size());
}

// Appends the length, the characters and padding to four bytes: "abc" takes 4 + 3 + 1 = 8 bytes.
StreamBytes& AppendString(StreamBytes& stream, const std::string& text)
{
    stream.I32(int32_t(text.size()));
    for (char c : text)
        stream.Byte(uint8_t(c));
    return stream.Align4();
}

TEST(PathHash, RootChildIsItsNameAndAGrandchildJoinsWithASlash)
{
    // The state stays unfinished because AppendPathHash continues from it; only the values
    // compared are finished.
    const uint32_t a = AppendPathHash(InitCRC32(), "A");
    EXPECT_EQ(FinishCRC32(a), CRC("A"));
    EXPECT_EQ(FinishCRC32(AppendPathHash(a, "B")), CRC("A/B"));
    EXPECT_EQ(FinishCRC32(AppendPathHash(AppendPathHash(a, "B"), "Hand")), CRC("A/B/Hand"));
}

TEST(NameTable, RepeatedIdentifierKeepsTheFirstTextAndWritesInAscendingOrder)
{
    // Two entries of ID 7 and one of ID 3, stored out of order.
    StreamBytes stored;
    stored.I32(3).U32(7);
    AppendString(stored, "first");
    stored.U32(7);
    AppendString(stored, "second");
    stored.U32(3);
    AppendString(stored, "abc");
    BlobTransferContext context;
    NameTable table;
    // Must be gone after the read, since the table is cleared before the first stored entry is
    // inserted.
    table.Insert(99, "old");
    blobtesting::ReadBlob<ReadTransfer>(table, stored.bytes, context);
    ASSERT_EQ(table.Size(), 2u);
    EXPECT_EQ(table.Find(7), "first");
    EXPECT_EQ(table.Find(3), "abc");
    EXPECT_EQ(table.Find(99), "");

    StreamBytes expected;
    // The count is 2, not the 3 that were read, and the map's order puts 3 ahead of 7.
    expected.I32(2).U32(3);
    AppendString(expected, "abc");
    expected.U32(7);
    AppendString(expected, "first");
    EXPECT_EQ(blobtesting::WriteBlob(table, context), expected.bytes);
}

TEST(NameTable, SwappedReadSwapsCountsIdentifiersAndLengths)
{
    // High byte first: count 1, identifier 5, length 2, then "hi" and two bytes of padding.
    const std::vector<uint8_t> stored = {0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0, 2, 'h', 'i', 0, 0};
    BlobTransferContext context;
    NameTable table;
    blobtesting::ReadBlob<SwappedReadTransfer>(table, stored, context);
    ASSERT_EQ(table.Size(), 1u);
    EXPECT_EQ(table.Find(5), "hi");
}

TEST(NameTable, NegativeOrOversizedCountLeavesTheTableEmpty)
{
    // Zero is a valid count and the other two cannot be met; in each case the earlier entry must
    // still be dropped.
    for (int32_t count : {-1, 0, 1000})
    {
        SCOPED_TRACE(count);
        StreamBytes stored;
        // A single entry follows, far too few bytes for a count of 1000.
        stored.I32(count).U32(1);
        AppendString(stored, "x");
        BlobTransferContext context;
        NameTable table;
        table.Insert(4, "kept before");
        blobtesting::ReadBlob<ReadTransfer>(table, stored.bytes, context);
        EXPECT_EQ(table.Size(), 0u);
    }
}

// A stored element without "second" keeps the previous element's text.
struct IdOnlyEntry
{
    uint32_t first = 0;
    static const char* GetTypeString() { return "pair"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
    }
};
// Gives the same type names as NameTable, so its type tree differs just by the absent "second".
struct IdOnlyTable
{
    std::vector<IdOnlyEntry> entries;
    static const char* GetTypeString() { return "map"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.TransferArray(entries);
    }
};

TEST(NameTable, CheckedReadReusesOnePairSoAnAbsentMemberKeepsThePreviousValue)
{
    NameTable written;
    written.Insert(1, "one");
    BlobTransferContext context;
    const TypeTree fullTree = blobtesting::BlobTypeTree(written);
    NameTable table;
    blobtesting::ReadBlobChecked(table, fullTree, blobtesting::WriteBlob(written, context), context);
    EXPECT_EQ(table.Find(1), "one");

    // The reused entry starts with an empty text that no stored member overwrites, so 5 and 6 both
    // end up with "".
    IdOnlyTable idsOnly{{{5}, {6}}};
    const TypeTree idTree = blobtesting::BlobTypeTree(idsOnly);
    NameTable read;
    read.Insert(2, "gone");
    blobtesting::ReadBlobChecked(read, idTree, blobtesting::WriteBlob(idsOnly, context), context);
    // Find also returns "" for an unknown identifier, so the size is what proves that 5 and 6 were
    // inserted and 2 was dropped.
    ASSERT_EQ(read.Size(), 2u);
    EXPECT_EQ(read.Find(5), "");
    EXPECT_EQ(read.Find(6), "");
    EXPECT_EQ(read.Find(2), "");
}
} // namespace
} // namespace pelvaro::animation
