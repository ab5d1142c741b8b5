// Archives assembled byte by byte, so that the reader is checked against the format itself and
// not only against our own writer.
#include "Runtime/Files/Archive/ArchiveStorageReader.h"
#include "Runtime/Files/Archive/ArchiveTestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
// 307,200 bytes, so a streamed block of this size covers windows 0 and 1 of 131,072 bytes in full
// and 45,056 bytes of window 2. The decode counts expected further down depend on those three
// windows.
constexpr uint32_t kStreamedLzmaSize = 300 * 1024;

// Each test assembles an archive in memory, has Open write it to disk and checks the reader that
// comes back. Readers stay alive until TearDown, so one test can hold several at once, each on its
// own file.
class ArchiveFormatTest : public FileSystemTest
{
protected:
    // A wrong result is recorded but does not stop the test, and the reader is returned even when
    // opening was expected to fail. Callers that go on to read therefore ask for kArchiveResultOk.
    ArchiveStorageReader* Open(const Bytes& bytes, int expected)
    {
        // The count of readers so far names the file (fixture0, fixture1 and so on). The name has
        // to be built before the push below, and it keeps a later archive from overwriting one
        // that is still open.
        const std::string path = PathOf("fixture" + std::to_string(m_Readers.size()));
        WriteDiskFile(path, bytes);
        ArchiveStorageReader* reader = KV_NEW(ArchiveStorageReader, kMemFile);
        m_Readers.push_back(reader);
        EXPECT_EQ(reader->Open(path.c_str(), 0), expected);
        m_LastPath = path;
        return reader;
    }

    void TearDown() override
    {
        // The readers are released first, while whatever the base fixture set up is still in
        // place.
        for (ArchiveStorageReader* reader : m_Readers)
            reader->Release();
        FileSystemTest::TearDown();
    }

    // The result is cut to the bytes delivered, so a short read shows up as a smaller vector and
    // not as trailing zeros. Read itself must still report success; tests that expect it to fail
    // call it directly.
    static Bytes ReadRange(ArchiveStorageReader& reader, uint64_t position, uint64_t size)
    {
        Bytes bytes(static_cast<size_t>(size));
        uint64_t got = 0;
        EXPECT_TRUE(reader.Read(position, size, bytes.data(), &got));
        bytes.resize(size_t(got));
        return bytes;
    }

    // Holds the reference that TearDown releases, so tests must not release these readers
    // themselves.
    std::vector<ArchiveStorageReader*> m_Readers;
    // The path of the latest Open, needed to rebuild the exact text of the logged message.
    std::string m_LastPath;
};
} // namespace

// With no end mark in the stream, the block entry's uncompressed size has to tell the decoder that
// the block is complete.
TEST_F(ArchiveFormatTest, StreamedLzmaBlockWithoutEndMarkReadsBack)
{
    const Bytes data = MakeMixedBytes(kStreamedLzmaSize, 8);
    const Bytes block = EncodeLzmaBlock(data, false);
    ASSERT_FALSE(block.empty());
    const ByteBuilder info =
        OneBlockInfo(kStreamedLzmaSize, uint32_t(block.size()), uint16_t(kCompressionLzma | uint32_t(kArchiveBlockStreamed)), "big");
    // The block info is stored uncompressed: the compression bits of the flags are zero and both
    // sizes are the same.
    ByteBuilder archive = CurrentHeader(6, uint32_t(info.Size()), uint32_t(info.Size()), kArchiveBlockInfoHasDirectory);
    archive.Raw(info.Get()).Raw(block);
    ArchiveStorageReader* reader = Open(archive.Get(), kArchiveResultOk);
    EXPECT_EQ(ReadRange(*reader, 0, kStreamedLzmaSize), data);
}

// Reads of 10,240 bytes do not line up with the windows. The one at 122,880 ends at 133,120 and so
// crosses from window 0 into window 1 at 131,072, and the one at 256,000 crosses into window 2.
// Neither crossing may cost an extra decode.
TEST_F(ArchiveFormatTest, StreamedLzmaBlockDecodesEachWindowOnce)
{
    const Bytes data = MakeMixedBytes(kStreamedLzmaSize, 3);
    const Bytes block = EncodeLzmaBlock(data);
    ASSERT_FALSE(block.empty());
    const ByteBuilder info =
        OneBlockInfo(kStreamedLzmaSize, uint32_t(block.size()), uint16_t(kCompressionLzma | uint32_t(kArchiveBlockStreamed)), "big");
    ByteBuilder archive = CurrentHeader(6, uint32_t(info.Size()), uint32_t(info.Size()), kArchiveBlockInfoHasDirectory);
    archive.Raw(info.Get()).Raw(block);
    ArchiveStorageReader* reader = Open(archive.Get(), kArchiveResultOk);
    // Asked before any read, so the answer has to come from the block flags.
    EXPECT_TRUE(reader->HasStreamedCompressedBlocks());

    Bytes sequential;
    for (uint64_t position = 0; position < kStreamedLzmaSize; position += 10240)
    {
        // 307,200 is exactly 30 pieces, so the minimum changes nothing now; it keeps the last read
        // inside the block if either size is altered.
        const Bytes piece = ReadRange(*reader, position, std::min<uint64_t>(10240, kStreamedLzmaSize - position));
        sequential.insert(sequential.end(), piece.begin(), piece.end());
    }
    EXPECT_EQ(sequential, data);
    EXPECT_EQ(reader->GetDecodeCount(), 3u) << "windows of 128 KiB, each decoded once";

    // Window 2 is the one held after the loop, so this read cannot be served from it.
    EXPECT_EQ(ReadRange(*reader, 0, 10240), Bytes(data.begin(), data.begin() + 10240));
    const uint64_t afterRestart = reader->GetDecodeCount();
    EXPECT_EQ(afterRestart, 4u) << "going back restarts the block";
    // Bytes 300,000 to 307,200 lie in window 2, while window 0 is held. Window 2 does not follow
    // window 0 directly, so the block starts over and the count goes from 4 to 7, not to 6.
    EXPECT_EQ(ReadRange(*reader, 300000, 7200), Bytes(data.begin() + 300000, data.end()));
    EXPECT_EQ(reader->GetDecodeCount(), afterRestart + 3) << "a position that does not continue the window restarts: windows 0, 1, 2";
    // Window 2 is held again, so this costs one more decode, of window 0, and the total is 8.
    EXPECT_EQ(ReadRange(*reader, 10240, 100), Bytes(data.begin() + 10240, data.begin() + 10340));
    EXPECT_EQ(reader->GetDecodeCount(), afterRestart + 4) << "an earlier position restarts at window 0";
}

// Opening succeeds because the damage is in the block's data, which is not decoded until the first
// read. The failure has to be remembered for the whole block, or each later read would set up the
// decoder again.
TEST_F(ArchiveFormatTest, AStreamedBlockThatFailsToDecodeIsRefusedAfterwardsWithoutDecodingAgain)
{
    const Bytes data = MakeMixedBytes(kStreamedLzmaSize, 5);
    Bytes block = EncodeLzmaBlock(data);
    ASSERT_FALSE(block.empty());
    // The first byte packs three LZMA parameters and cannot exceed 224, so 255 is invalid whatever
    // follows it.
    block[0] = 0xFF; // properties no decoder takes
    const ByteBuilder info =
        OneBlockInfo(kStreamedLzmaSize, uint32_t(block.size()), uint16_t(kCompressionLzma | uint32_t(kArchiveBlockStreamed)), "bad");
    ByteBuilder archive = CurrentHeader(6, uint32_t(info.Size()), uint32_t(info.Size()), kArchiveBlockInfoHasDirectory);
    archive.Raw(info.Get()).Raw(block);
    ArchiveStorageReader* reader = Open(archive.Get(), kArchiveResultOk);

    Bytes buffer(100);
    uint64_t got = 0;
    EXPECT_FALSE(reader->Read(0, buffer.size(), buffer.data(), &got));
    // Taken after the first failure, so the check holds whether or not the failed attempt itself
    // was counted.
    const uint64_t decodes = reader->GetDecodeCount();
    // A different position in the same block: the refusal must not depend on the range asked for.
    EXPECT_FALSE(reader->Read(5000, buffer.size(), buffer.data(), &got));
    EXPECT_FALSE(reader->Read(0, buffer.size(), buffer.data(), &got));
    EXPECT_EQ(reader->GetDecodeCount(), decodes) << "the damaged block is not set up again";
}

// Three blocks with different compression make up one range of data: 0 to 50,000, 50,000 to
// 100,000 and 100,000 to 101,000. Reading each part checks that stored and uncompressed positions
// are added up separately.
TEST_F(ArchiveFormatTest, WholeLzmaAndLz4BlocksAndStoredEqualSizes)
{
    const Bytes data = MakeMixedBytes(50000, 5);
    const Bytes lzma = EncodeLzmaBlock(data);
    const Bytes lz4 = Lz4Compress(data);
    const Bytes raw = MakeRandomBytes(1000);
    ByteBuilder info;
    // After the 16 hash bytes comes the block count, then for each block its uncompressed size,
    // its stored size and its flags.
    info.Zeros(16).U32(3);
    info.U32(uint32_t(data.size())).U32(uint32_t(lzma.size())).U16(kCompressionLzma);
    info.U32(uint32_t(data.size())).U32(uint32_t(lz4.size())).U16(kCompressionLz4HC);
    info.U32(1000).U32(1000).U16(kCompressionLz4) /* equal sizes: stored as is */;
    // The directory flag is set below, so a node count has to be present even though it is zero.
    info.U32(0);
    // Version 0 is accepted too: a version is refused for being above 6.
    ByteBuilder archive = CurrentHeader(0, uint32_t(info.Size()), uint32_t(info.Size()), kArchiveBlockInfoHasDirectory);
    archive.Raw(info.Get()).Raw(lzma).Raw(lz4).Raw(raw);
    ArchiveStorageReader* reader = Open(archive.Get(), kArchiveResultOk);
    EXPECT_TRUE(reader->GetNodes().empty());
    // The LZMA block lacks the streamed flag, and its compression type alone does not make it
    // streamed.
    EXPECT_FALSE(reader->HasStreamedCompressedBlocks());
    EXPECT_EQ(ReadRange(*reader, 0, data.size()), data);
    // The first two blocks encode the same bytes, so both reads expect the same data.
    EXPECT_EQ(ReadRange(*reader, data.size(), data.size()), data);
    EXPECT_EQ(ReadRange(*reader, 2 * data.size(), 1000), raw);
}

// Without the flag the info ends after its one block entry, at 16 + 4 + 10 = 30 bytes, and the
// data follows at once. Looking for a node count there would consume data bytes.
TEST_F(ArchiveFormatTest, NoDirectoryFlagMeansNoNodes)
{
    const Bytes data = MakeMixedBytes(100);
    ByteBuilder info;
    info.Zeros(16).U32(1).U32(100).U32(100).U16(0);
    ByteBuilder archive = CurrentHeader(6, uint32_t(info.Size()), uint32_t(info.Size()), 0);
    archive.Raw(info.Get()).Raw(data);
    ArchiveStorageReader* reader = Open(archive.Get(), kArchiveResultOk);
    EXPECT_TRUE(reader->GetNodes().empty());
    // Known but empty: the reader is not waiting for a directory to turn up in the data, as it
    // does with a legacy web archive.
    EXPECT_TRUE(reader->IsDirectoryKnown());
    EXPECT_EQ(ReadRange(*reader, 0, 100), data);
}

// Each case must end in failure and not in a request for more data, since further bytes could not
// repair any of them.
TEST_F(ArchiveFormatTest, BadHeadersAreRefusedWithTheHeaderMessage)
{
    const ByteBuilder info = OneBlockInfo(4, 4, 0, "n");
    const Bytes compressedInfo = Lz4Compress(info.Get());
    struct Case
    {
        const char* name;
        Bytes bytes;
    };
    std::vector<Case> cases;
    {
        ByteBuilder b = CurrentHeader(7, uint32_t(info.Size()), uint32_t(info.Size()), kArchiveBlockInfoHasDirectory);
        cases.push_back({"version 7", b.Raw(info.Get()).Raw({1, 2, 3, 4}).Get()});
    }
    {
        // Info stored without compression cannot unpack to one byte fewer than it occupies.
        ByteBuilder b = CurrentHeader(6, uint32_t(info.Size()), uint32_t(info.Size()) - 1, kArchiveBlockInfoHasDirectory);
        cases.push_back({"uncompressed info smaller", b.Raw(info.Get()).Raw({1, 2, 3, 4}).Get()});
    }
    {
        // The bytes are genuine LZ4 and both sizes are right, which leaves the compression type as
        // the reason for refusal.
        ByteBuilder b = CurrentHeader(6, uint32_t(compressedInfo.size()), uint32_t(info.Size()), kArchiveBlockInfoHasDirectory | 4);
        cases.push_back({"block info type 4", b.Raw(compressedInfo).Raw({1, 2, 3, 4}).Get()});
    }
    cases.push_back({"unknown signature", ByteBuilder().Text("NotAnArchive").U32(6).Get()});
    // The signature with its terminator takes 13 bytes and the offset field 8, so 21 places the
    // header directly after them, where the reader finds version 4 instead of 5.
    cases.push_back({"archive 5 version", ByteBuilder().Text("KolviArchive").U64(21).U32(4).Get()});
    for (const Case& c : cases)
    {
        // A new capture for each case, so the count of one cannot include a message from the case
        // before.
        LogCapture capture;
        Open(c.bytes, kArchiveResultFailed);
        EXPECT_EQ(capture.CountMessage("Unable to read header from archive file: " + m_LastPath), 1u) << c.name;
    }
}

TEST_F(ArchiveFormatTest, TruncatedArchivesAskForMoreData)
{
    const Bytes data = MakeMixedBytes(100);
    const ByteBuilder info = OneBlockInfo(100, 100, 0, "node");
    ByteBuilder full = CurrentHeader(6, uint32_t(info.Size()), uint32_t(info.Size()), kArchiveBlockInfoHasDirectory);
    full.Raw(info.Get()).Raw(data);
    // Signature, version, player version, release string, file size and the three 32-bit fields,
    // with a terminator counted in each string: 43 bytes.
    const size_t headerSize = 8 + 4 + 6 + 5 + 8 + 12;
    // The cuts fall inside the signature, inside the release string (which starts at byte 18), one
    // byte before the header's end, inside the block info and one byte before its end.
    for (size_t length : {size_t(4), size_t(20), headerSize - 1, headerSize + 10, headerSize + info.Size() - 1})
    {
        LogCapture capture;
        Open(Bytes(full.Get().begin(), full.Get().begin() + std::ptrdiff_t(length)), kArchiveResultNeedMoreData);
        // Running out of bytes is normal while a download is in progress, so nothing may be logged
        // for it.
        EXPECT_TRUE(capture.GetMessages().empty()) << length;
    }
    // All metadata but only part of the data: reads give what is there.
    ArchiveStorageReader* reader = Open(Bytes(full.Get().begin(), full.Get().end() - 40), kArchiveResultOk);
    // Of the 100 data bytes 60 are present, and the read succeeds with those instead of failing.
    EXPECT_EQ(ReadRange(*reader, 0, 100).size(), 60u);

    // Block info at the end of a file whose size is not known yet.
    ByteBuilder atEnd = CurrentHeader(6, uint32_t(info.Size()), uint32_t(info.Size()),
                                      kArchiveBlockInfoHasDirectory | kArchiveBlockInfoAtEnd, 0);
    // Here the info follows the data and has to be located from the file's end. The header gives
    // the file size as 0, so the reader asks for more although every byte is already there.
    atEnd.Raw(data).Raw(info.Get());
    Open(atEnd.Get(), kArchiveResultNeedMoreData);
}

TEST_F(ArchiveFormatTest, CorruptSizesMakeNoRoomForWhatTheyName)
{
    // The larger peak of the two memory labels, because a buffer sized from a false claim could be
    // taken from either one.
    const uint64_t peakBefore = std::max(PeakBytesOf(kMemFile), PeakBytesOf(kMemTempAlloc));
    // Block info said to be 4 GiB of LZ4 and LZMA in a file of a few bytes.
    for (const uint32_t compression : {kCompressionLz4, kCompressionLzma})
    {
        ByteBuilder header = CurrentHeader(6, 0xFFFFFF00u, 0xFFFFFF00u, kArchiveBlockInfoHasDirectory | compression);
        // The size is just under 4 GiB and four bytes are present. The reader has to notice the
        // shortage before it reserves room for the info.
        Open(header.Raw({0, 0, 0, 0}).Get(), kArchiveResultNeedMoreData);
    }
    // Whole LZMA blocks claiming 4 GiB: from no stored bytes, and from 20 that are there.
    for (const uint32_t stored : {0u, 20u})
    {
        const ByteBuilder info = OneBlockInfo(0xFFFFFFF0u, stored, kCompressionLzma, "huge");
        ByteBuilder archive = CurrentHeader(6, uint32_t(info.Size()), uint32_t(info.Size()), kArchiveBlockInfoHasDirectory);
        // The trailing zeros make sure that 20 stored bytes exist, so the second case fails on its
        // contents and not for lack of data.
        archive.Raw(info.Get()).Raw(EncodeLzmaBlock(MakeMixedBytes(10))).Zeros(20);
        ArchiveStorageReader* reader = Open(archive.Get(), kArchiveResultOk);
        uint8_t buffer[64];
        uint64_t got = 0;
        EXPECT_FALSE(reader->Read(0, sizeof(buffer), buffer, &got)) << stored;
    }
    // A streamed LZMA block whose properties ask for a 4 GiB dictionary.
    const Bytes data = MakeMixedBytes(5000, 3);
    Bytes block = EncodeLzmaBlock(data);
    // The four bytes after the first property byte hold the dictionary size. The block decodes to
    // only 5,000 bytes, so it must still read back in full without a dictionary that large.
    std::fill(block.begin() + 1, block.begin() + 5, 0xFF);
    const ByteBuilder info =
        OneBlockInfo(uint32_t(data.size()), uint32_t(block.size()), uint16_t(kCompressionLzma | uint32_t(kArchiveBlockStreamed)), "s");
    ByteBuilder archive = CurrentHeader(6, uint32_t(info.Size()), uint32_t(info.Size()), kArchiveBlockInfoHasDirectory);
    ArchiveStorageReader* reader = Open(archive.Raw(info.Get()).Raw(block).Get(), kArchiveResultOk);
    EXPECT_EQ(ReadRange(*reader, 0, data.size()), data);
    // A streamed LZMA block of a few hundred bytes claiming 200,000 stored bytes that decode to
    // 1.5 GiB: the bytes present could not decode to that, so no decoder starts.
    const ByteBuilder claiming =
        OneBlockInfo(0x60000000u, 200000u, uint16_t(kCompressionLzma | uint32_t(kArchiveBlockStreamed)), "claims");
    ByteBuilder small = CurrentHeader(6, uint32_t(claiming.Size()), uint32_t(claiming.Size()), kArchiveBlockInfoHasDirectory);
    ArchiveStorageReader* claimingReader = Open(small.Raw(claiming.Get()).Raw(block).Get(), kArchiveResultOk);
    // ReadRange also requires Read to succeed here: a block whose stored bytes are still missing
    // gives zero bytes, not an error.
    EXPECT_TRUE(ReadRange(*claimingReader, 0, 64).empty());
    EXPECT_LT(std::max(PeakBytesOf(kMemFile), PeakBytesOf(kMemTempAlloc)), peakBefore + kSmallFixtureBytes);
}

// The counterpart of the tests with false sizes: a limit strict enough to stop those must still
// let a truthful block through. This one spans 512 windows of 128 KiB.
TEST_F(ArchiveFormatTest, ALegitimateStreamedBlockOfSixtyFourMegabytesStillReads)
{
    // Zeros are the densest LZMA stream there is: the fewest stored bytes a 64 MB block can have,
    // so the bounds built from the bytes present are at their tightest.
    const uint64_t size = uint64_t(64) << 20;
    const Bytes zeros(size, 0);
    const Bytes block = EncodeLzmaBlock(zeros);
    ASSERT_FALSE(block.empty());
    const ByteBuilder info =
        OneBlockInfo(uint32_t(size), uint32_t(block.size()), uint16_t(kCompressionLzma | uint32_t(kArchiveBlockStreamed)), "big");
    ByteBuilder archive = CurrentHeader(6, uint32_t(info.Size()), uint32_t(info.Size()), kArchiveBlockInfoHasDirectory);
    ArchiveStorageReader* reader = Open(archive.Raw(info.Get()).Raw(block).Get(), kArchiveResultOk);
    // Compared as a plain condition, so a failure reports the stored size and not the contents of
    // two 64 MB buffers.
    EXPECT_TRUE(ReadRange(*reader, 0, size) == zeros) << "a block of " << block.size() << " stored bytes";
}

TEST_F(ArchiveFormatTest, AnArchiveOfUnderAKilobyteHoldsAFewMegabytesWhateverItsSizesClaim)
{
    // Real LZMA bytes whose properties ask for a 4 GiB dictionary, in a block whose stored size is
    // the bytes present and whose decoded size claims more. The decoder keeps its dictionary while
    // the block waits for bytes that never come, so what the reader holds after the read is what
    // the claim made it reserve.
    const Bytes data = MakeMixedBytes(2000, 5);
    Bytes block = EncodeLzmaBlock(data);
    std::fill(block.begin() + 1, block.begin() + 5, 0xFF);
    constexpr uint64_t kFewMegabytes = 8ull << 20;
    // The claims are 1.5 GiB, just under 4 GiB and 64 MiB. The last is a size a real block can
    // have, so refusing large claims outright would not be enough.
    for (const uint32_t claimed : {0x60000000u, 0xFFFFFFF0u, 64u << 20})
    {
        const ByteBuilder info =
            OneBlockInfo(claimed, uint32_t(block.size()), uint16_t(kCompressionLzma | uint32_t(kArchiveBlockStreamed)), "c");
        ByteBuilder archive = CurrentHeader(6, uint32_t(info.Size()), uint32_t(info.Size()), kArchiveBlockInfoHasDirectory);
        const Bytes bytes = archive.Raw(info.Get()).Raw(block).Get();
        ASSERT_LT(bytes.size(), 1024u);
        // Measured anew in each round, because the readers of earlier rounds are still open and
        // hold their own memory.
        const uint64_t heldBefore = GetMemoryManager().GetAllocator(kMemFile)->GetAllocatedMemorySize();
        ArchiveStorageReader* reader = Open(bytes, kArchiveResultOk);
        // Of the 4,096 bytes asked for, the 2,000 that decode are returned.
        EXPECT_EQ(ReadRange(*reader, 0, 4096), data) << "the bytes present decode; the rest of the claim never comes";
        const uint64_t held = GetMemoryManager().GetAllocator(kMemFile)->GetAllocatedMemorySize() - heldBefore;
        EXPECT_LT(held, kFewMegabytes) << claimed;
        // The lower bound gives the upper one its meaning: had the decoder already been closed, a
        // small figure would say nothing about the dictionary it reserved.
        EXPECT_GT(held, uint64_t(LZMA_DICT_SIZE_MIN)) << "the decoder is still open with its dictionary";
    }
}

TEST_F(ArchiveFormatTest, WebSignatureDecidesByVersion)
{
    const Bytes data = MakeMixedBytes(64);
    const ByteBuilder info = OneBlockInfo(64, 64, 0, "web");
    ByteBuilder current;
    current.Text("KolviWeb").U32(6).Text("5.x.x").Text("rel").U64(0).U32(uint32_t(info.Size())).U32(uint32_t(info.Size()));
    // The zero byte after the flags is the padding that the web signature brings with it; the
    // block info starts behind it.
    current.U32(kArchiveBlockInfoHasDirectory | kArchiveWebSignatureFlag).U8(0).Raw(info.Get()).Raw(data);
    ArchiveStorageReader* reader = Open(current.Get(), kArchiveResultOk);
    // 36 is 9 for the signature with its terminator, 4 for the version, 2 for the other
    // terminators, 8 for the file size, 12 for the three 32-bit fields and 1 for padding. The
    // texts "5.x.x" and "rel" add 5 and 3, which makes 44.
    EXPECT_EQ(reader->GetHeader().GetBlockInfoPosition(), 36u + 5 + 3);
    ASSERT_EQ(reader->GetNodes().size(), 1u);
    EXPECT_EQ(ReadRange(*reader, 0, 64), data);
}

// The directory is inside the compressed data, so it becomes known only as reads from the start
// deliver its bytes without a gap.
TEST_F(ArchiveFormatTest, LegacyWebArchiveFindsItsDirectoryInTheData)
{
    const Bytes first = MakeMixedBytes(3000, 11);
    const Bytes second = MakeMixedBytes(500, 12);
    const Bytes data = LegacyData({{"mainData", first}, {"level.resource", second}});
    const Bytes lzma = EncodeLzmaBlock(data);
    // The stored layout of LZMA files: 5 properties, 8 size bytes, then the stream.
    Bytes stored(lzma.begin(), lzma.begin() + 5);
    // Filler that is no plausible size and no part of the stream, so a reader that used these
    // bytes instead of skipping them would go wrong.
    for (int i = 0; i < 8; ++i)
        stored.push_back(0xEE);
    stored.insert(stored.end(), lzma.begin() + 5, lzma.end());
    ArchiveStorageReader* reader =
        Open(LegacyArchive("KolviWeb", stored, uint32_t(stored.size()), uint32_t(data.size())), kArchiveResultOk);
    EXPECT_FALSE(reader->IsDirectoryKnown());
    EXPECT_EQ(reader->GetHeader().formatVersion, 3u);
    ASSERT_EQ(reader->GetBlockInfo().blocks.size(), 1u);
    // The eight size bytes are left out of the block's stored size, because the decoder receives
    // the properties and then the stream.
    EXPECT_EQ(reader->GetBlockInfo().blocks[0].compressedSize, stored.size() - 8);

    EXPECT_EQ(ReadRange(*reader, 0, 10), Bytes(data.begin(), data.begin() + 10));
    EXPECT_FALSE(reader->IsDirectoryKnown()) << "ten bytes do not hold the whole directory";
    // Starts exactly where the first read ended, so bytes 0 to 110 have now been seen without a
    // break, enough for both entries.
    EXPECT_EQ(ReadRange(*reader, 10, 100), Bytes(data.begin() + 10, data.begin() + 110));
    ASSERT_TRUE(reader->IsDirectoryKnown());
    const ArchiveNodes& nodes = reader->GetNodes();
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[0].path, "mainData");
    EXPECT_EQ(nodes[0].flags, kArchiveNodeSerializedFile) << "no extension: a serialized file";
    // The flags follow from the names here, and the .resource extension does not mark a serialized
    // file.
    EXPECT_EQ(nodes[1].flags, 0u);
    EXPECT_EQ(ReadRange(*reader, nodes[0].offset, nodes[0].size), first);
    EXPECT_EQ(ReadRange(*reader, nodes[1].offset, nodes[1].size), second);

    // A short first read, a read past a gap, then a read from the start again.
    ArchiveStorageReader* again =
        Open(LegacyArchive("KolviWeb", stored, uint32_t(stored.size()), uint32_t(data.size())), kArchiveResultOk);
    ReadRange(*again, 0, 10);
    // Leaves bytes 10 to 2,000 unread.
    ReadRange(*again, 2000, 100);
    EXPECT_FALSE(again->IsDirectoryKnown()) << "bytes after a gap are not the directory's";
    // Covers the first ten bytes a second time; the overlap must not spoil the directory collected
    // so far.
    ReadRange(*again, 0, 200);
    ASSERT_TRUE(again->IsDirectoryKnown()) << "a later read from the start completes the directory";
    ASSERT_EQ(again->GetNodes().size(), 2u);
    EXPECT_EQ(again->GetNodes()[1].path, "level.resource");
    EXPECT_EQ(again->GetNodes()[1].offset, nodes[1].offset);
}

// The data is not compressed, so the directory at its start can be read while opening, before any
// Read.
TEST_F(ArchiveFormatTest, LegacyRawArchiveKnowsItsDirectoryAtOnce)
{
    const Bytes asset = MakeMixedBytes(700, 13);
    // Names on both sides of the rule: .sharedAssets and .assets mark serialized files, .txt does
    // not.
    const Bytes data = LegacyData({{"shared.sharedAssets", asset}, {"x.assets", {1, 2}}, {"notes.txt", {3}}});
    ArchiveStorageReader* reader =
        Open(LegacyArchive("KolviRaw", data, uint32_t(data.size()), uint32_t(data.size())), kArchiveResultOk);
    ASSERT_TRUE(reader->IsDirectoryKnown());
    const ArchiveNodes& nodes = reader->GetNodes();
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_EQ(nodes[0].flags, kArchiveNodeSerializedFile);
    EXPECT_EQ(nodes[1].flags, kArchiveNodeSerializedFile);
    EXPECT_EQ(nodes[2].flags, 0u);
    EXPECT_EQ(ReadRange(*reader, nodes[0].offset, nodes[0].size), asset);
}

TEST_F(ArchiveFormatTest, Archive5ReadsItsTablesFromTheHeader)
{
    const Bytes first = MakeMixedBytes(4000, 21);
    const Bytes second = MakeRandomBytes(300);
    const Bytes packed = Lz4Compress(first);
    // A block count of 0 is a valid header too: the node list is still read, but no block tables
    // follow it.
    for (const uint32_t blockCount : {2u, 0u})
    {
        // The header begins at P and the data offset at P + D; both positions leave gaps, so
        // only a reader that follows them finds the fields.
        ByteBuilder archive;
        // P is 13 + 8 + 3 = 24: the signature with its terminator, this field and a gap of three
        // bytes.
        archive.Text("KolviArchive").U64(13 + 8 + 3).Zeros(3);
        const size_t headerStart = archive.Size();
        archive.U32(5).Text("5.x.x").Text("old").Zeros(16).U32(0xAAAAAAAA).U32(0xBBBBBBBB);
        const size_t directoryField = archive.Size();
        // Placeholder for D, filled in once the position of the data offset field is known.
        archive.U32(0).Zeros(5);
        const size_t dataOffsetField = archive.Size();
        archive.U32(0);
        // Each node is its offset, size, flags and name: "a" covers 0 to 4,000 as a serialized
        // file, and "b" the 300 bytes after it.
        archive.U32(2).U64(0).U64(first.size()).U32(4).Text("a").U64(first.size()).U64(second.size()).U32(0).Text("b");
        archive.U32(blockCount);
        if (blockCount > 0)
        {
            // Two blocks need three boundaries, 0, 4,000 and 4,300; a block's uncompressed size is
            // the difference between neighbours.
            archive.U64(0).U64(first.size()).U64(first.size() + second.size());
            // Stored positions work the same way, each with its compression type. The third entry
            // only closes the second block, whose stored size comes out as 300.
            archive.U64(0).U32(kCompressionLz4).U32(0);
            archive.U64(packed.size()).U32(kCompressionNone).U32(0);
            archive.U64(packed.size() + second.size()).U32(0).U32(0);
        }
        archive.PatchU32(directoryField, uint32_t(dataOffsetField - headerStart));
        // D counts from the header's start, but this offset counts from the archive's start. It
        // has to be patched before the data is appended, while the archive's size is still the
        // position where the data begins.
        archive.PatchU32(dataOffsetField, uint32_t(archive.Size()));
        archive.Raw(packed).Raw(second);
        ArchiveStorageReader* reader = Open(archive.Get(), kArchiveResultOk);
        ASSERT_TRUE(reader->IsDirectoryKnown());
        EXPECT_EQ(reader->GetHeader().flags, kArchiveBlockInfoHasDirectory);
        ASSERT_EQ(reader->GetNodes().size(), 2u);
        EXPECT_EQ(reader->GetNodes()[1].path, "b");
        ASSERT_EQ(reader->GetBlockInfo().blocks.size(), blockCount);
        // With no blocks there is no data to read, so that round ends with the node checks.
        if (blockCount > 0)
        {
            EXPECT_EQ(ReadRange(*reader, 0, first.size()), first);
            EXPECT_EQ(ReadRange(*reader, first.size(), second.size()), second);
        }
    }
}
