/*
 * Checks blocks of raw bytes written with TransferTypelessHeader and TransferTypelessBytes, from
 * the stream layout to the type tree and both ways of reading. Blob is the class under test, and
 * BlobWithoutData gives streams and trees that lack the block. TreeOf describes an object, and
 * ReadChecked reads a stream against such a stored description, so a test can pair a class with a
 * tree that differs from it.
 */
#include <gtest/gtest.h>

#include "Runtime/Serialize/Transfer/CheckedReadTransfer.h"
#include "Runtime/Serialize/Transfer/StreamingInfo.h"
#include "Runtime/Serialize/Transfer/TransferTestSupport.h"
#include "Runtime/Serialize/Transfer/TypeTreeTransfer.h"
#include "Testing/LogCapture.h"

namespace
{
struct Blob
{
    static constexpr const char* kClassName = "Blob";
    std::vector<uint8_t> bytes;
    bool skipBytes = false;
    StreamingInfo stream;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // When reading, this value is replaced by the stored count; otherwise it is the count that
        // goes out.
        int32_t size = int32_t(bytes.size());
        transfer.TransferTypelessHeader(size, "image data");
        // The resize has to come before bytes.data() is taken below, since it can move the buffer.
        if (TransferFunction::kIsReading)
            bytes.resize(size_t(size));
        // A null pointer asks for the bytes to be passed over; the count is still needed to know
        // how far.
        transfer.TransferTypelessBytes(size, skipBytes ? nullptr : bytes.data());
        transfer.Transfer(stream, "m_StreamData");
    }
};

struct BlobWithoutData
{
    // The same class name as Blob, so that its tree passes for a description of Blob without the
    // byte block.
    static constexpr const char* kClassName = "Blob";
    StreamingInfo stream;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(stream, "m_StreamData");
    }
};

TypeTree TreeOf(auto& root)
{
    TypeTree tree;
    TypeTreeTransfer transfer(tree, 0, &root, sizeof(root));
    transfer.TransferRoot(root);
    return tree;
}

template <class T>
void ReadChecked(T& root, const TypeTree& stored, const std::vector<uint8_t>& stream)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(stream.begin(), stream.end());
    MemoryCacheReader provider(bytes);
    CheckedReadTransfer transfer(0, kMemTempAlloc);
    // The stored tree and the reader's range are both set before TransferRoot, which starts
    // reading at once.
    transfer.SetStoredType(stored.Root(), 0);
    transfer.GetCachedReader().InitRead(provider, 0, bytes.size());
    transfer.TransferRoot(root);
}
} // namespace

TEST(TypelessData, BlockIsCountBytesAndPaddingAndReadsOrSkipsBack)
{
    Blob blob;
    blob.bytes = {1, 2, 3, 4, 5};
    const std::vector<uint8_t> stream = WriteRootToBytes(blob);
    // 4 + 5 + 3 padding, then the empty streaming info: 4 + 4 + 4.
    ASSERT_EQ(stream.size(), 24u);
    EXPECT_EQ(std::vector<uint8_t>(stream.begin(), stream.begin() + 12),
              (std::vector<uint8_t>{5, 0, 0, 0, 1, 2, 3, 4, 5, 0, 0, 0}));

    Blob read;
    EXPECT_EQ(ReadRootFromBytes<ReadTransfer>(read, stream), 24u);
    EXPECT_EQ(read.bytes, blob.bytes);
    // Skipping still has to consume the count, the five bytes and the padding, or the streaming
    // info after them would be read from the wrong place; the same 24 bytes show that it does.
    Blob skipped;
    skipped.skipBytes = true;
    EXPECT_EQ(ReadRootFromBytes<ReadTransfer>(skipped, stream), 24u);
}

TEST(TypelessData, TreeHasTheTypelessArrayAndTheStreamingInfo)
{
    Blob blob;
    const TypeTree tree = TreeOf(blob);
    const TypeTreeCursor block = tree.Root().FirstChild();
    EXPECT_STREQ(block.Type(), "TypelessData");
    EXPECT_STREQ(block.Name(), "image data");
    EXPECT_EQ(block.GetNode().m_IsArray, 1);
    EXPECT_EQ(block.GetNode().m_ByteSize, -1);
    // The alignment mark sits on the block itself, which matches the padding after the bytes in
    // the stream.
    EXPECT_EQ(block.GetNode().m_MetaFlag, uint32_t(kMetaAlignAfter));
    EXPECT_STREQ(block.LastChild().Type(), "UInt8");
    const TypeTreeCursor stream = block.NextSibling();
    EXPECT_STREQ(stream.Type(), "StreamingInfo");
    EXPECT_EQ(stream.FindChildByPath("path.Array").GetNode().m_MetaFlag, uint32_t(kMetaAlignAfter));
}

TEST(TypelessData, CheckedReadFindsTheBlockOrGivesSizeZero)
{
    Blob blob;
    // Three bytes need one byte of padding, so the streaming info is found just if the checked
    // read aligns as well.
    blob.bytes = {9, 8, 7};
    blob.stream = {16, 32, "file.resS"};
    const std::vector<uint8_t> stream = WriteRootToBytes(blob);
    Blob read;
    ReadChecked(read, TreeOf(blob), stream);
    EXPECT_EQ(read.bytes, blob.bytes);
    EXPECT_EQ(read.stream, blob.stream);

    BlobWithoutData older;
    older.stream = blob.stream;
    Blob fromOlder;
    // Starts with one byte so that an empty result proves the count was set to zero, not merely
    // left alone.
    fromOlder.bytes = {1};
    ReadChecked(fromOlder, TreeOf(older), WriteRootToBytes(older));
    EXPECT_TRUE(fromOlder.bytes.empty());
    EXPECT_EQ(fromOlder.stream, blob.stream);
}

TEST(TypelessData, StoredSizeBeyondTheDataIsRefused)
{
    // The count is little-endian 0x7FFFFFFF, or 2147483647, with four bytes behind it. The read
    // must give a size of zero, or Blob would resize its vector to about 2 GB.
    const std::vector<uint8_t> stream = {0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3, 4};
    // Set up before the read so that it catches the message.
    LogCapture log;
    Blob read;
    ReadRootFromBytes<ReadTransfer>(read, stream);
    EXPECT_TRUE(read.bytes.empty());
    EXPECT_EQ(log.CountMessage("The file 'MemoryStream' is corrupted! Remove it and launch kolvi again!\n"
                               "[Position out of bounds!]"),
              1u);
}
