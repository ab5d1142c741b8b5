/*
 * Checks the archive writer, the reader and the archive file system against each other on real
 * files. Typically a test writes an archive, through WriteTestArchive or through
 * ArchiveStorageWriter in the order it needs (Open, begin a block, AddData and AddNode, Finish),
 * then opens it with ArchiveStorageReader and compares header, block list and node bytes with the
 * input. The fixture holds the readers until TearDown, so a test that stops early still releases
 * them. ArchiveFileSystem gets a test of its own for path lookup, seeking, listing and archives
 * that share a path.
 */
#include <zlib.h>

#include "Runtime/Files/Archive/ArchiveFileSystem.h"
#include "Runtime/Files/Archive/ArchiveStorageReader.h"
#include "Runtime/Files/Archive/ArchiveTestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
// With blocks of 0x20000 bytes, 300000 bytes make two full blocks of 131072 and a last one of
// 37856. The first node ends at 123457, inside the first block, so the second one starts mid-block
// and runs across both block edges.
constexpr size_t kMixedSize = 300000;
constexpr size_t kFirstNodeSize = 123457;

// Keeps the readers from OpenReader alive for the whole test, because the references that tests
// take from GetHeader, GetBlockInfo and GetNodes point into the reader.
class ArchiveStorageTest : public FileSystemTest
{
protected:
    // Opens the archive with a reader of its own (released at the end of the test).
    ArchiveStorageReader* OpenReader(const std::string& path, int expected = kArchiveResultOk)
    {
        ArchiveStorageReader* reader = KV_NEW(ArchiveStorageReader, kMemFile);
        // Registered before Open is tried, so a reader that fails to open is released too. The
        // result is checked with EXPECT, which does not end the test, and the caller gets a usable
        // pointer even after a mismatch.
        m_Readers.push_back(reader);
        EXPECT_EQ(reader->Open(path.c_str(), 0), expected) << path;
        return reader;
    }

    void TearDown() override
    {
        // The reader's destructor is protected, so it must end through Release, not delete. A
        // successful Open leaves the file acquired, which is why the readers go before the base
        // class tears down its part.
        for (ArchiveStorageReader* reader : m_Readers)
            reader->Release();
        FileSystemTest::TearDown();
    }

    // Reads a node in pieces of an odd size.
    static Bytes ReadNode(ArchiveStorageReader& reader, const ArchiveNode& node, size_t piece)
    {
        Bytes bytes;
        Bytes buffer(piece);
        // Requests are capped at the bytes left: 123457 bytes read by 7777 take 15 full pieces and
        // one of 6802. A failed or empty read ends the loop, so an error shows as a short result
        // in the caller's comparison and not as an endless loop.
        for (uint64_t position = 0; position < node.size;)
        {
            uint64_t got = 0;
            if (!reader.Read(node.offset + position, std::min<uint64_t>(piece, node.size - position), buffer.data(), &got) ||
                got == 0)
                break;
            bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + std::ptrdiff_t(got));
            position += got;
        }
        return bytes;
    }

    std::vector<ArchiveStorageReader*> m_Readers;
};
} // namespace

TEST_F(ArchiveStorageTest, WriterToReaderIsByteIdentical)
{
    const Bytes data = MakeMixedBytes(kMixedSize);
    const std::vector<TestNode> nodes = {
        {"first.bin", Bytes(data.begin(), data.begin() + kFirstNodeSize)},
        {"dir/second.bin", Bytes(data.begin() + kFirstNodeSize, data.end())},
    };
    // Both layouts must read back alike, although the writer takes different paths: with the block
    // info first it collects the blocks in a temporary file, otherwise it appends the block info
    // after them.
    for (const bool blockInfoFirst : {false, true})
    {
        const std::string path = PathOf(blockInfoFirst ? "first.kolvi3d" : "last.kolvi3d");
        uint32_t crc = 0;
        ASSERT_TRUE(WriteTestArchive(path, nodes, kCompressionLz4, 0x20000, blockInfoFirst, &crc));
        // The checksum covers the uncompressed data in the order it was added, without header or
        // block info, so zlib's crc32 over the whole input has to give the same value.
        EXPECT_EQ(crc, uint32_t(crc32(0, data.data(), uInt(data.size()))));
        EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

        ArchiveStorageReader* reader = OpenReader(path);
        const ArchiveHeader& header = reader->GetHeader();
        EXPECT_EQ(header.signature, "KolviFS");
        EXPECT_EQ(header.formatVersion, 6u);
        EXPECT_EQ(header.playerVersion, "5.x.x");
        EXPECT_EQ(header.engineRelease, kEngineReleaseString);
        // 0x40 marks a block info that carries the directory, 0x80 one that lies at the end of the
        // file. The codec bits below them are zero because the block info did not shrink and was
        // stored as it is, which the equal sizes below confirm.
        EXPECT_EQ(header.flags, blockInfoFirst ? 0x40u : 0xC0u);
        EXPECT_EQ(header.fileSize, std::filesystem::file_size(path));
        EXPECT_EQ(header.uncompressedBlockInfoSize, header.compressedBlockInfoSize);
        // Each of the three blocks takes 10 bytes and each node 21 plus its path length, here 9
        // and 14: 20 + 30 + 4 + 30 + 35 = 119 bytes.
        EXPECT_EQ(header.compressedBlockInfoSize, 20u + 3 * 10 + 4 + (21 + 9) + (21 + 14));

        const std::vector<ArchiveBlock>& blocks = reader->GetBlockInfo().blocks;
        ASSERT_EQ(blocks.size(), 3u);
        const uint32_t sizes[] = {131072, 131072, 37856};
        for (size_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ(blocks[i].uncompressedSize, sizes[i]);
            EXPECT_EQ(blocks[i].flags, kCompressionLz4);
            EXPECT_LT(blocks[i].compressedSize, blocks[i].uncompressedSize);
        }
        ASSERT_EQ(reader->GetNodes().size(), 2u);
        EXPECT_TRUE(reader->IsDirectoryKnown());
        // The second node's first piece runs from 123457 to 131234, past the block edge at 131072,
        // so one Read has to join bytes of two blocks.
        for (size_t i = 0; i < 2; ++i)
        {
            EXPECT_EQ(reader->GetNodes()[i].path, nodes[i].path);
            EXPECT_EQ(reader->GetNodes()[i].flags, kArchiveNodeSerializedFile);
            EXPECT_EQ(ReadNode(*reader, reader->GetNodes()[i], 7777), nodes[i].bytes) << nodes[i].path;
        }
        EXPECT_EQ(reader->GetCachedBlockCount(), 1u) << "one thread reusing its idle entry";
    }
}

TEST_F(ArchiveStorageTest, IncompressibleChunkIsStored)
{
    // Random bytes fill the first chunk exactly and do not shrink, so the writer stores them raw;
    // the 5000 bytes after them compress again. This shows that the choice is made for each chunk
    // and does not switch compression off for the rest.
    Bytes data = MakeRandomBytes(0x20000);
    const Bytes mixed = MakeMixedBytes(5000);
    data.insert(data.end(), mixed.begin(), mixed.end());
    ASSERT_TRUE(WriteTestArchive(PathOf("a.kolvi3d"), {{"n", data}}, kCompressionLz4, 0x20000));
    ArchiveStorageReader* reader = OpenReader(PathOf("a.kolvi3d"));
    const std::vector<ArchiveBlock>& blocks = reader->GetBlockInfo().blocks;
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].GetCompression(), kCompressionNone);
    EXPECT_EQ(blocks[0].compressedSize, blocks[0].uncompressedSize);
    EXPECT_EQ(blocks[1].GetCompression(), kCompressionLz4);
    // The second piece starts at 100003 and takes the remaining 36069 bytes, crossing from the
    // stored block into the compressed one at 131072.
    EXPECT_EQ(ReadNode(*reader, reader->GetNodes()[0], 100003), data);
}

TEST_F(ArchiveStorageTest, ReadEdgesAtTheDataLength)
{
    const Bytes data = MakeMixedBytes(1000);
    // Blocks of 300 bytes split the 1000 into 300, 300, 300 and 100.
    ASSERT_TRUE(WriteTestArchive(PathOf("a.kolvi3d"), {{"n", data}}, kCompressionLz4, 300));
    ArchiveStorageReader* reader = OpenReader(PathOf("a.kolvi3d"));
    ASSERT_EQ(reader->GetDataLength(), 1000u);
    uint8_t buffer[1000];
    // Starts at a value no read here returns, so the 0 expected below must have been written by
    // Read.
    uint64_t got = 99;
    // A position equal to the data length is already outside, even for a size of 0; the same empty
    // read at 500 succeeds.
    EXPECT_FALSE(reader->Read(1000, 0, buffer, &got));
    EXPECT_TRUE(reader->Read(500, 0, buffer, &got));
    EXPECT_EQ(got, 0u);
    // Bytes 250 to 950 take 50 from the first block, 300 from each of the next two and 50 from the
    // last.
    EXPECT_TRUE(reader->Read(250, 700, buffer, &got)) << "spans three blocks";
    EXPECT_EQ(got, 700u);
    EXPECT_TRUE(std::equal(buffer, buffer + 700, data.begin() + 250));
    EXPECT_EQ(reader->GetCachedBlockCount(), 1u);
    // A read that starts inside but asks past the end succeeds with what is there: 1000 - 900 =
    // 100 bytes.
    EXPECT_TRUE(reader->Read(900, 500, buffer, &got));
    EXPECT_EQ(got, 100u);
}

TEST_F(ArchiveStorageTest, RevisitedBlocksAreServedFromTheCache)
{
    const Bytes data = MakeMixedBytes(4 * 0x8000);
    ASSERT_TRUE(WriteTestArchive(PathOf("a.kolvi3d"), {{"n", data}}, kCompressionLz4, 0x8000));
    ArchiveStorageReader* reader = OpenReader(PathOf("a.kolvi3d"));
    ASSERT_EQ(reader->GetBlockInfo().blocks.size(), 4u);
    uint8_t buffer[4096];
    for (int pass = 0; pass < 3; ++pass)
    {
        for (uint64_t block = 0; block < 4; ++block)
        {
            // Moves the offset with block and pass, yet stays inside one block: the furthest read
            // starts 5000 bytes in and ends at 9096 of 32768. Twelve reads therefore touch one
            // block each.
            const uint64_t position = block * 0x8000 + 1000 * (block + uint64_t(pass));
            uint64_t got = 0;
            ASSERT_TRUE(reader->Read(position, sizeof(buffer), buffer, &got));
            ASSERT_EQ(got, sizeof(buffer));
            EXPECT_TRUE(std::equal(buffer, buffer + got, data.begin() + std::ptrdiff_t(position)));
        }
    }
    // The single cache entry moves from block to block. The blocks it leaves stay decoded in the
    // reader's kept list, as four blocks of 32 KiB fit its 4 MiB budget, so later passes decode
    // nothing.
    EXPECT_EQ(reader->GetDecodeCount(), 4u) << "each block decoded once";
    EXPECT_EQ(reader->GetCachedBlockCount(), 1u);

    // A whole block asked for decodes into the caller's buffer.
    Bytes whole(0x8000);
    uint64_t got = 0;
    ASSERT_TRUE(reader->Read(0x8000, whole.size(), whole.data(), &got));
    EXPECT_EQ(whole, Bytes(data.begin() + 0x8000, data.begin() + 0x10000));
}

TEST_F(ArchiveStorageTest, StreamedStoredBlockAndWebSignature)
{
    const Bytes data = MakeMixedBytes(70000);
    const std::string path = PathOf("web.kolvi3d");
    ArchiveStorageWriter writer;
    ASSERT_TRUE(writer.Open(path.c_str(), true, true));
    {
        LogCapture capture;
        EXPECT_FALSE(writer.BeginStreamedBlock(kCompressionLz4, 5)) << "LZ4 has no streaming";
    }
    // The refused LZ4 request leaves the writer usable. Both AddData calls below go into this one
    // block, where chunked blocks would be cut at the block size.
    ASSERT_TRUE(writer.BeginStreamedBlock(kCompressionNone, 5));
    ASSERT_TRUE(writer.AddData(data.data(), 30000));
    ASSERT_TRUE(writer.AddData(data.data() + 30000, data.size() - 30000));
    ASSERT_TRUE(writer.AddNode("all", 0, 0, data.size()));
    ASSERT_TRUE(writer.Finish(nullptr));

    const Bytes file = ReadDiskFile(path);
    ASSERT_GT(file.size(), 9u);
    // The explicit length of 9 makes the terminating zero part of the comparison; a plain literal
    // would stop before it.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data()), 9), std::string("KolviWeb\0", 9));
    ArchiveStorageReader* reader = OpenReader(path);
    // 0x40 for the directory plus 0x100 for the web signature; 0x80 is absent because the block
    // info comes first.
    EXPECT_EQ(reader->GetHeader().flags, 0x140u);
    EXPECT_EQ(reader->GetHeader().GetBlockInfoPosition(), 36u + 5 + std::strlen(kEngineReleaseString));
    ASSERT_EQ(reader->GetBlockInfo().blocks.size(), 1u);
    EXPECT_EQ(reader->GetBlockInfo().blocks[0].flags, kArchiveBlockStreamed);
    EXPECT_EQ(reader->GetBlockInfo().blocks[0].uncompressedSize, data.size());
    EXPECT_EQ(ReadNode(*reader, reader->GetNodes()[0], 4099), data);
}

TEST_F(ArchiveStorageTest, WriterRefusesBadCallsWithItsMessages)
{
    const std::string path = PathOf("w.kolvi3d");
    LogCapture capture;
    {
        ArchiveStorageWriter writer;
        ASSERT_TRUE(writer.Open(path.c_str(), false, false));
        EXPECT_FALSE(writer.AddData("x", 1));
        EXPECT_EQ(capture.CountMessage("BeginBlock must be called before adding any data to the archive '" + path + "'!"), 1u);
        // Finish has to end the current block first, and without one it logs the same message
        // again before its own, hence the counts of 2 and 1.
        EXPECT_FALSE(writer.Finish(nullptr));
        EXPECT_EQ(capture.CountMessage("BeginBlock must be called before adding any data to the archive '" + path + "'!"), 2u);
        EXPECT_EQ(capture.CountMessage("Unable to process final block of to archive file: '" + path + "'"), 1u);
    }
    ArchiveStorageWriter writer;
    ASSERT_TRUE(writer.Open(path.c_str(), false, false));
    ASSERT_TRUE(writer.BeginChunkedBlocks(kCompressionLz4, 5, 64));
    EXPECT_TRUE(writer.AddNode("a", 0, 0, 10));
    // 5 to 15 meets 0 to 10, so the range is refused, but only after the name was recorded.
    EXPECT_FALSE(writer.AddNode("b", 0, 5, 10));
    EXPECT_EQ(capture.CountMessage("Node 'b' overlaps with existing node 'a' in the archive"), 1u);
    EXPECT_FALSE(writer.AddNode("b", 0, 10, 10)) << "the name stays taken after the overlap";
    EXPECT_TRUE(writer.AddNode("c", 0, 10, 10));
    EXPECT_TRUE(writer.AddNode("empty", 0, 10, 0)) << "an empty node at an edge does not overlap";
    // The range at 100 is free; the name alone is the reason for the refusal.
    EXPECT_FALSE(writer.AddNode("a", 0, 100, 1));
    EXPECT_EQ(capture.CountMessage("Node 'a' already exists in the archive"), 1u);
}

TEST_F(ArchiveStorageTest, EmptyArchiveHasAMinimalBlockInfo)
{
    const std::string path = PathOf("empty.kolvi3d");
    ArchiveStorageWriter writer;
    ASSERT_TRUE(writer.Open(path.c_str(), false, false));
    // Finish fails when no block was begun, so even an archive without data needs this call.
    // Ending the empty block then records nothing.
    ASSERT_TRUE(writer.BeginChunkedBlocks(kCompressionLz4, 5, 0x20000));
    ASSERT_TRUE(writer.Finish(nullptr));
    // The fixed 20 + 4 bytes of the block info, with no block and no node added.
    EXPECT_EQ(writer.GetHeader().compressedBlockInfoSize, 24u);
    ArchiveStorageReader* reader = OpenReader(path);
    EXPECT_TRUE(reader->GetBlockInfo().blocks.empty());
    EXPECT_TRUE(reader->GetNodes().empty());
    uint8_t byte;
    uint64_t got;
    EXPECT_FALSE(reader->Read(0, 1, &byte, &got));
}

TEST_F(ArchiveStorageTest, ArchiveFileSystemPublishesNodes)
{
    ASSERT_TRUE(WriteTestArchive(PathOf("one.kolvi3d"),
                                 {{"a", {}, kArchiveNodeDirectory},
                                  {"a/b", {'1', '2', '3', '4', '5', '6', '7', '8', '9', '0'}},
                                  {"a/b/c", {'c'}},
                                  {"ab", {'x'}}},
                                 kCompressionLz4, 0x20000));
    ASSERT_TRUE(WriteTestArchive(PathOf("two.kolvi3d"), {{"a/b", {'t', 'w', 'o'}}}, kCompressionLz4, 0x20000));
    ArchiveFileSystem archives("/data/");
    ASSERT_TRUE(archives.MountArchive(PathOf("one.kolvi3d").c_str(), nullptr));
    EXPECT_FALSE(archives.MountArchive(PathOf("one.kolvi3d").c_str(), nullptr)) << "a path mounts once";
    EXPECT_TRUE(archives.HasArchives());

    FileEntry entry;
    for (const char* path : {"/data/a/b", "a/b"})
    {
        entry.SetPathUnconverted(path, &archives);
        EXPECT_TRUE(archives.Exists(entry)) << path;
        EXPECT_EQ(archives.GetLength(entry), 10u);
    }
    EXPECT_TRUE(archives.IsAbsolutePath("/data/a/b"));
    EXPECT_FALSE(archives.IsAbsolutePath("a/b"));
    EXPECT_FALSE(archives.Open(entry, kFileWriteMode, 0));
    ASSERT_TRUE(archives.Open(entry, kFileReadMode, 0));
    // Seeking from the end counts backwards: 1 gives position 10 - 1 = 9, while 0 would land on
    // the length itself and is refused.
    EXPECT_FALSE(archives.Seek(entry, 0, kFileSeekEnd));
    EXPECT_TRUE(archives.Seek(entry, 1, kFileSeekEnd));
    EXPECT_EQ(archives.GetPosition(entry), 9u);
    char buffer[4] = {};
    uint64_t got = 0;
    // One byte is left at position 9, so a read of 4 succeeds with 1.
    EXPECT_TRUE(archives.Read(entry, 4, buffer, &got));
    EXPECT_EQ(std::string(buffer, size_t(got)), "0");
    EXPECT_FALSE(archives.ReadAt(entry, 11, 1, buffer, &got));
    EXPECT_TRUE(archives.Close(entry));
    EXPECT_FALSE(archives.Close(entry));

    struct Listing
    {
        const char* path;
        bool recursive;
        std::vector<std::string> paths;
    };
    // A folder matches whole path parts, so "ab" is no child of "a". Results keep the form of the
    // query, with or without the "/data/" prefix, and a trailing slash changes nothing.
    const Listing listings[] = {
        {"a", false, {"a/b"}},
        {"a/", true, {"a/b", "a/b/c"}},
        {"/data/a", false, {"/data/a/b"}},
        {"", false, {"a", "ab"}},
    };
    for (const Listing& listing : listings)
    {
        entry.SetPathUnconverted(listing.path, &archives);
        FolderEntries records;
        ASSERT_TRUE(archives.Enumerate(entry, records, listing.recursive, nullptr, 0)) << listing.path;
        std::vector<std::string> paths;
        for (const FolderEntry& record : records)
            paths.push_back(record.path);
        EXPECT_EQ(paths, listing.paths) << listing.path;
    }
    entry.SetPathUnconverted("a/b/c/d", &archives);
    FolderEntries none;
    EXPECT_FALSE(archives.Enumerate(entry, none, false, nullptr, 0));

    ArchiveStorageReader* second = OpenReader(PathOf("two.kolvi3d"));
    archives.AddArchive(second);
    entry.SetPathUnconverted("a/b", &archives);
    EXPECT_EQ(archives.GetLength(entry), 3u) << "the archive published last serves the key";
    archives.RemoveArchive(second);
    // The first archive's "a/b" does not come back, although that archive is still mounted.
    EXPECT_FALSE(archives.Exists(entry)) << "removing it removes the key";
    // Ends the acquisition left by Open; the reader itself is released in TearDown.
    second->ReleaseFile();
}

TEST_F(ArchiveStorageTest, WriterToleratesBlockSizeOne)
{
    const Bytes data = MakeMixedBytes(5);
    ASSERT_TRUE(WriteTestArchive(PathOf("tiny.kolvi3d"), {{"n", data}}, kCompressionNone, 1));
    ArchiveStorageReader* reader = OpenReader(PathOf("tiny.kolvi3d"));
    // A block of one byte is full at once, so five bytes give five blocks, and a read of 3 joins
    // three of them.
    EXPECT_EQ(reader->GetBlockInfo().blocks.size(), 5u);
    EXPECT_EQ(ReadNode(*reader, reader->GetNodes()[0], 3), data);
    ArchiveStorageWriter writer;
    ASSERT_TRUE(writer.Open(PathOf("zero.kolvi3d").c_str(), false, false));
    EXPECT_FALSE(writer.BeginChunkedBlocks(kCompressionNone, 5, 0));
}
