/*
 * Feeds built archives to a converter, mostly without its worker, and checks the Feed results, the
 * output file and the log. Without the worker each Feed converts on the test's own thread, so its
 * result, the listener's counts and the progress can be checked right after the call. The fixture
 * supplies three nodes and their joined data; sources are one streamed LZMA block, LZ4 chunks from
 * the writer, or hand-built headers with false claims. Re-written outputs are opened again and
 * compared with the fixture, while a copied one is compared with its source byte for byte.
 */
#include "Runtime/Files/Bundles/ArchiveStorageConverter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <random>
#include <string>

#include "Runtime/Core/Hashing/CRC32.h"
#include "Runtime/Files/Archive/ArchiveStorageReader.h"
#include "Runtime/Files/Bundles/ConverterTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/ThreadCreationRefused.h"

namespace
{
// 131072 bytes. The fixture's 332200 bytes of data therefore make chunks of 131072, 131072 and
// 70056.
constexpr uint32_t kChunk = 0x20000;

class ArchiveStorageConverterTest : public FileSystemTest
{
protected:
    void SetUp() override
    {
        FileSystemTest::SetUp();
        // Sizes of 307200, 20000 and 5000 bytes put the nodes at offsets 0, 307200 and 327200. The
        // middle one is given flags of 0 explicitly, so OpenAndCheck also shows that flags
        // survive.
        m_Nodes = {{"CAB-first", MakeMixedBytes(300 * 1024, 3)},
                   {"CAB-first.resS", MakeRandomBytes(20000, 4), 0},
                   {"CAB-second", MakeMixedBytes(5000, 5)}};
        for (const TestNode& node : m_Nodes)
            m_Data.insert(m_Data.end(), node.bytes.begin(), node.bytes.end());
    }

    // The nodes in 128 KiB LZ4 chunks, written by our writer.
    Bytes WriteLz4Source()
    {
        // The expectation does not end the test if writing fails; the caller then works with
        // whatever the file holds.
        const std::string path = PathOf("source");
        EXPECT_TRUE(WriteTestArchive(path, m_Nodes, kCompressionLz4, kChunk));
        return ReadDiskFile(path);
    }

    // Opens a converted archive and checks that it holds the source's nodes and data.
    ArchiveStorageReader* OpenAndCheck(const std::string& path)
    {
        // The reader is handed back still open, and the caller has to release it.
        ArchiveStorageReader* reader = KV_NEW(ArchiveStorageReader, kMemFile);
        EXPECT_EQ(reader->Open(path.c_str(), 0), kArchiveResultOk);
        const ArchiveNodes& nodes = reader->GetNodes();
        EXPECT_EQ(nodes.size(), m_Nodes.size());
        uint64_t offset = 0;
        // A differing node count has only been recorded as a failure by now, so the loop stays
        // within the shorter list.
        for (size_t i = 0; i < std::min(nodes.size(), m_Nodes.size()); ++i)
        {
            EXPECT_EQ(nodes[i].path, m_Nodes[i].path);
            EXPECT_EQ(nodes[i].flags, m_Nodes[i].flags);
            // Nodes are expected to lie back to back, each starting where the previous one ended.
            EXPECT_EQ(nodes[i].offset, offset);
            EXPECT_EQ(nodes[i].size, m_Nodes[i].bytes.size());
            offset += m_Nodes[i].bytes.size();
        }
        Bytes data(m_Data.size());
        uint64_t got = 0;
        EXPECT_TRUE(reader->Read(0, data.size(), data.data(), &got));
        EXPECT_EQ(got, data.size());
        EXPECT_TRUE(data == m_Data);
        return reader;
    }

    // m_Data is the bytes of m_Nodes joined in order, so a change to one has to be matched in the
    // other.
    std::vector<TestNode> m_Nodes;
    Bytes m_Data;
};

// Feeds the bytes in pieces of the sizes the generator draws; the results of every Feed.
std::vector<int> FeedInRandomPieces(ArchiveStorageConverter& converter, const Bytes& bytes, uint32_t seed,
                                    size_t largest)
{
    // The fixed seed makes a failing split repeatable.
    std::mt19937 random(seed);
    std::uniform_int_distribution<size_t> size(1, largest);
    std::vector<int> results;
    // Feeding goes on after a failure, which gives one result per piece. Empty input gives an
    // empty list, so callers that use back() must pass some bytes.
    for (size_t position = 0; position < bytes.size();)
    {
        const size_t piece = std::min(size(random), bytes.size() - position);
        results.push_back(converter.Feed(bytes.data() + position, piece));
        position += piece;
    }
    return results;
}
} // namespace

TEST_F(ArchiveStorageConverterTest, StreamedLzmaBecomesLz4ChunksWithTheSameNodes)
{
    const Bytes source = MakeStreamedLzmaArchive(m_Nodes);
    const std::string output = PathOf("converted");
    OutputChoosingListener listener(output, kCompressionLz4, kChunk);
    ArchiveStorageConverter converter(&listener, false);
    // The whole archive arrives in one call, so everything is converted before Feed returns.
    EXPECT_EQ(converter.Feed(source.data(), source.size()), kArchiveResultOk);
    EXPECT_EQ(listener.headerCalls, 1);
    EXPECT_EQ(listener.directoryCalls, 1);
    EXPECT_EQ(listener.nodesAtDirectory, 3u);
    EXPECT_EQ(converter.GetArchiveFileSize(), source.size());
    // All data is through before Finish is called; Finish has just the nodes and the closing parts
    // left to write.
    EXPECT_FLOAT_EQ(converter.GetProgress(), 1.0f);
    uint32_t crc = 0;
    ASSERT_TRUE(converter.Finish(&crc));
    EXPECT_EQ(crc, ComputeCRC32(m_Data.data(), m_Data.size()));

    ArchiveStorageReader* reader = OpenAndCheck(output);
    EXPECT_NE(reader->GetHeader().flags & kArchiveBlockInfoAtEnd, 0u);
    const std::vector<ArchiveBlock>& blocks = reader->GetBlockInfo().blocks;
    // Rounds up: (332200 + 131071) / 131072 = 3 blocks.
    ASSERT_EQ(blocks.size(), (m_Data.size() + kChunk - 1) / kChunk);
    for (size_t i = 0; i < blocks.size(); ++i)
    {
        EXPECT_EQ(blocks[i].GetCompression(), kCompressionLz4);
        EXPECT_FALSE(blocks[i].IsStreamed());
        // Full chunks except the last, which holds 332200 % 131072 = 70056 bytes. This form needs
        // a data size that is not a multiple of kChunk, or it would expect a last block of 0.
        EXPECT_EQ(blocks[i].uncompressedSize, i + 1 < blocks.size() ? kChunk : m_Data.size() % kChunk);
    }
    reader->Release();
}

TEST_F(ArchiveStorageConverterTest, UnevenPiecesGiveTheSameArchive)
{
    const Bytes source = MakeStreamedLzmaArchive(m_Nodes);
    for (uint32_t seed : {1u, 2u, 3u})
    {
        SCOPED_TRACE(seed);
        const std::string output = PathOf("converted" + std::to_string(seed));
        OutputChoosingListener listener(output, kCompressionLz4, kChunk);
        ArchiveStorageConverter converter(&listener, false);
        // Seed 1 draws pieces of at most 64 bytes, which cuts the header and block info in many
        // places; the others draw up to 40000.
        const std::vector<int> results = FeedInRandomPieces(converter, source, seed, seed == 1 ? 64 : 40000);
        // Before the last piece both waiting and Ok are acceptable, since the outcome depends on
        // where the cuts fall.
        for (size_t i = 0; i + 1 < results.size(); ++i)
            EXPECT_NE(results[i], kArchiveResultFailed);
        EXPECT_EQ(results.back(), kArchiveResultOk);
        uint32_t crc = 0;
        ASSERT_TRUE(converter.Finish(&crc));
        EXPECT_EQ(crc, ComputeCRC32(m_Data.data(), m_Data.size()));
        OpenAndCheck(output)->Release();
    }
}

TEST_F(ArchiveStorageConverterTest, SuitableSourceIsCopiedByteForByte)
{
    const Bytes source = WriteLz4Source();
    const std::string output = PathOf("copied");
    OutputChoosingListener listener(output, kCompressionLz4, kChunk);
    ArchiveStorageConverter converter(&listener, false);
    // Pieces of up to 70000 bytes are larger than both the copy piece of 32768 and the buffer
    // block of 65536, so one Feed can take several rounds of copying.
    EXPECT_EQ(FeedInRandomPieces(converter, source, 9, 70000).back(), kArchiveResultOk);
    // Starts at a value other than 0 so that the check below shows Finish really writes it for a
    // copy.
    uint32_t crc = 123;
    ASSERT_TRUE(converter.Finish(&crc));
    EXPECT_EQ(crc, 0u);
    EXPECT_TRUE(ReadDiskFile(output) == source);
}

TEST_F(ArchiveStorageConverterTest, StoredTargetRewritesLz4IntoOneStreamedStoredBlock)
{
    const Bytes source = WriteLz4Source();
    const std::string output = PathOf("stored");
    // LZ4 blocks do not match an uncompressed target, so the archive is re-written. The block size
    // given here then sets only how much is read at a time, not how the output is divided.
    OutputChoosingListener listener(output, kCompressionNone, kChunk);
    ArchiveStorageConverter converter(&listener, false);
    EXPECT_EQ(converter.Feed(source.data(), source.size()), kArchiveResultOk);
    // The CRC is optional; null skips it.
    ASSERT_TRUE(converter.Finish(nullptr));
    ArchiveStorageReader* reader = OpenAndCheck(output);
    ASSERT_EQ(reader->GetBlockInfo().blocks.size(), 1u);
    EXPECT_EQ(reader->GetBlockInfo().blocks[0].GetCompression(), kCompressionNone);
    EXPECT_TRUE(reader->GetBlockInfo().blocks[0].IsStreamed());
    reader->Release();
}

TEST_F(ArchiveStorageConverterTest, HeaderRecognitionWaitsForThirteenBytes)
{
    OutputChoosingListener listener(PathOf("out"), kCompressionLz4, kChunk);
    const Bytes notAnArchive(20, 'x');
    ArchiveStorageConverter converter(&listener, false);
    // Twelve bytes are one short of kMinimumHeaderBytes, so their content is not looked at yet.
    // The thirteenth lets the signature be read, and a run of 'x' cannot grow into a known one.
    EXPECT_EQ(converter.Feed(notAnArchive.data(), 12), kArchiveResultNeedMoreData);
    EXPECT_EQ(converter.Feed(notAnArchive.data() + 12, 1), kArchiveResultFailed);

    const Bytes source = MakeStreamedLzmaArchive(m_Nodes);
    ArchiveStorageConverter waiting(&listener, false);
    EXPECT_EQ(waiting.Feed(source.data(), 12), kArchiveResultNeedMoreData);
    // The 12 + 20 = 32 bytes received are fewer than the 43 of this source's header, so the
    // converter has to keep waiting instead of failing.
    EXPECT_EQ(waiting.Feed(source.data() + 12, 20), kArchiveResultNeedMoreData) << "a header cut short waits";
    EXPECT_EQ(waiting.GetArchiveFileSize(), 0u);
    EXPECT_EQ(waiting.GetUncompressedArchiveSize(), 0u);
    EXPECT_EQ(waiting.GetNodes(), nullptr);
    EXPECT_EQ(listener.headerCalls, 0);
}

TEST_F(ArchiveStorageConverterTest, RefusedSourcesFailTheFeed)
{
    struct Case
    {
        const char* name;
        Bytes bytes;
        bool acceptHeader;
    };
    // With more than 13 bytes present, this source is judged at once, and its signature is
    // expected to be turned down.
    ByteBuilder archive5;
    archive5.Text("KolviArchive").Zeros(40);
    // The second case uses a well-formed source, so the listener's refusal is the one reason for
    // the failure.
    const Case cases[] = {
        {"old archive format", archive5.Get(), true},
        {"listener refuses", MakeStreamedLzmaArchive(m_Nodes), false},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        OutputChoosingListener listener(PathOf("out"), kCompressionLz4, kChunk);
        listener.acceptHeader = test.acceptHeader;
        ArchiveStorageConverter converter(&listener, false);
        EXPECT_EQ(converter.Feed(test.bytes.data(), test.bytes.size()), kArchiveResultFailed);
        // Finish runs Process again after the failed Feed, and that pass must not turn the failure
        // into a success.
        EXPECT_FALSE(converter.Finish(nullptr));
    }
}

TEST_F(ArchiveStorageConverterTest, FinishBeforeAllDataFails)
{
    const Bytes source = MakeStreamedLzmaArchive(m_Nodes);
    OutputChoosingListener listener(PathOf("out"), kCompressionLz4, kChunk);
    ArchiveStorageConverter converter(&listener, false);
    // The block is streamed, so the first half can already be decoded in part; that is why
    // progress lies strictly between 0 and 1.
    EXPECT_EQ(converter.Feed(source.data(), source.size() / 2), kArchiveResultNeedMoreData);
    EXPECT_GT(converter.GetProgress(), 0.0f);
    EXPECT_LT(converter.GetProgress(), 1.0f);
    // Process still asks for more data here, and Finish accepts nothing but Ok.
    EXPECT_FALSE(converter.Finish(nullptr));
}

TEST_F(ArchiveStorageConverterTest, SizesAreKnownOnceTheHeaderIsParsed)
{
    const Bytes source = MakeStreamedLzmaArchive(m_Nodes);
    // Without a listener BeginOutput is not called, so Feed fails for want of a route. The header
    // was parsed before that, which is why the sizes are still available.
    ArchiveStorageConverter converter(nullptr, false);
    EXPECT_EQ(converter.Feed(source.data(), source.size()), kArchiveResultFailed) << "nobody chose an output";
    EXPECT_EQ(converter.GetArchiveFileSize(), source.size());
    // 4 bytes for the count plus 21 and the path length for each node: 4 + 63 + 33 = 100.
    uint64_t directory = 4;
    for (const TestNode& node : m_Nodes)
        directory += 21 + node.path.size();
    // 43 is the header size, and 20 + 10 covers the info of a single block. The total is 332200 +
    // 43 + 30 + 100 = 332373.
    EXPECT_EQ(converter.GetUncompressedArchiveSize(), m_Data.size() + 43 + 20 + 10 + directory);
}

TEST_F(ArchiveStorageConverterTest, CopyOutputThatCannotBeOpenedIsReported)
{
    const Bytes source = WriteLz4Source();
    // The parent folders do not exist, so opening the output fails. The LZ4 source suits the
    // target, which leads to the copy route, the one that logs this message.
    const std::string output = PathOf("missing/folder/out");
    OutputChoosingListener listener(output, kCompressionLz4, kChunk);
    ArchiveStorageConverter converter(&listener, false);
    LogCapture log;
    EXPECT_EQ(converter.Feed(source.data(), source.size()), kArchiveResultFailed);
    EXPECT_EQ(log.CountMessage("Unable to open archive file for writing: '" + output + "'"), 1u);
}

// Bundles are outside input: damaged streams fed in random pieces end in a failure or in an
// archive the reader opens, never in a crash or a read outside the data.
TEST_F(ArchiveStorageConverterTest, DamagedStreamsFailCleanly)
{
    const Bytes source = MakeStreamedLzmaArchive(m_Nodes);
    // One generator with a fixed seed drives all rounds, so adding a draw anywhere changes the
    // damage in every later round.
    std::mt19937 random(77);
    for (int round = 0; round < 24; ++round)
    {
        SCOPED_TRACE(round);
        Bytes damaged = source;
        // Most rounds hit the header and block info, where the sizes and counts are.
        const size_t span = round % 3 == 0 ? damaged.size() : 200;
        // One to four bits are flipped, depending on the round. Two flips may hit the same bit and
        // cancel out.
        for (int flip = 0; flip < 1 + round % 4; ++flip)
            damaged[random() % span] ^= uint8_t(1u << (random() % 8));
        // Rounds 4, 9, 14 and 19 also cut the stream to a random shorter length, which may be 0.
        if (round % 5 == 4)
            damaged.resize(random() % damaged.size());
        const std::string output = PathOf("damaged" + std::to_string(round));
        OutputChoosingListener listener(output, kCompressionLz4, kChunk);
        ArchiveStorageConverter converter(&listener, false);
        LogCapture quiet;
        FeedInRandomPieces(converter, damaged, uint32_t(round), 30000);
        // Failing is a valid outcome for damaged input. If Finish reports success, the output has
        // to open.
        if (!converter.Finish(nullptr))
            continue;
        ArchiveStorageReader* reader = KV_NEW(ArchiveStorageReader, kMemFile);
        EXPECT_EQ(reader->Open(output.c_str(), 0), kArchiveResultOk);
        reader->Release();
    }
}

TEST_F(ArchiveStorageConverterTest, AStreamedBlockClaimingMoreThanItsBytesCouldDecodeToReservesNothing)
{
    // A few hundred bytes of LZMA whose properties ask for a 4 GiB dictionary, in a block said to
    // hold 200,000 stored bytes that decode to 1.5 GiB.
    Bytes block = EncodeLzmaBlock(MakeMixedBytes(5000, 4));
    // In LZMA's five property bytes the last four hold the dictionary size, so this sets it to its
    // largest value.
    std::fill(block.begin() + 1, block.begin() + 5, 0xFF);
    const ByteBuilder info =
        OneBlockInfo(0x60000000u, 200000u, uint16_t(kCompressionLzma | uint32_t(kArchiveBlockStreamed)), "claims");
    // The block info is stored uncompressed, so both sizes passed are the same.
    ByteBuilder archive = CurrentHeader(6, uint32_t(info.Size()), uint32_t(info.Size()), kArchiveBlockInfoHasDirectory);
    const Bytes source = archive.Raw(info.Get()).Raw(block).Get();
    // The higher peak of the two allocators is taken before the converter exists, so reservations
    // made on the strength of the claimed sizes show up as growth.
    const uint64_t peakBefore = std::max(PeakBytesOf(kMemFile), PeakBytesOf(kMemTempAlloc));
    OutputChoosingListener listener(PathOf("claims"), kCompressionLz4, kChunk);
    ArchiveStorageConverter converter(&listener, false);
    LogCapture quiet;
    // Waiting and failing are both accepted; what matters is that the claim is not taken as
    // fulfilled.
    EXPECT_NE(converter.Feed(source.data(), source.size()), kArchiveResultOk);
    EXPECT_FALSE(converter.Finish(nullptr)) << "the block's bytes never came";
    EXPECT_LT(std::max(PeakBytesOf(kMemFile), PeakBytesOf(kMemTempAlloc)), peakBefore + kSmallFixtureBytes);
}

TEST_F(ArchiveStorageConverterTest, ADownloadOfUnderAKilobyteHoldsAFewMegabytesWhateverItsBlockClaims)
{
    // Real LZMA bytes whose properties ask for a 4 GiB dictionary, in a streamed block whose stored
    // size is the bytes that arrive and whose decoded size claims more. The conversion decodes
    // what came and waits with its decoder open, so what it holds then is what the claim reserved.
    const Bytes data = MakeMixedBytes(2000, 6);
    Bytes block = EncodeLzmaBlock(data);
    std::fill(block.begin() + 1, block.begin() + 5, 0xFF);
    constexpr uint64_t kFewMegabytes = 8ull << 20;
    // Decoded sizes of 1.5 GiB and 64 MiB. Both lie far above the 8 MiB bound, so reserving the
    // claimed size would break the check on held memory.
    for (const uint32_t claimed : {0x60000000u, 64u << 20})
    {
        const ByteBuilder info =
            OneBlockInfo(claimed, uint32_t(block.size()), uint16_t(kCompressionLzma | uint32_t(kArchiveBlockStreamed)), "c");
        ByteBuilder archive = CurrentHeader(6, uint32_t(info.Size()), uint32_t(info.Size()), kArchiveBlockInfoHasDirectory);
        const Bytes source = archive.Raw(info.Get()).Raw(block).Get();
        ASSERT_LT(source.size(), 1024u);
        // Read after the source is built, so that the difference below counts what was allocated
        // from here on.
        const uint64_t heldBefore = GetMemoryManager().GetAllocator(kMemFile)->GetAllocatedMemorySize();
        OutputChoosingListener listener(PathOf("claims" + std::to_string(claimed)), kCompressionLz4, kChunk);
        ArchiveStorageConverter converter(&listener, false);
        // All stored bytes are there and decoded, but the block claims more data than they give,
        // so the next read returns nothing and the converter waits.
        EXPECT_EQ(converter.Feed(source.data(), source.size()), kArchiveResultNeedMoreData) << claimed;
        // For the 64 MiB claim that is 2000 / 67108864, about 0.00003.
        EXPECT_FLOAT_EQ(converter.GetProgress(), float(data.size()) / float(claimed)) << "the bytes that came were converted";
        // Measured while the converter is alive. Its transfer buffer of one 131072-byte chunk is
        // included, which is small beside the bound.
        const uint64_t held = GetMemoryManager().GetAllocator(kMemFile)->GetAllocatedMemorySize() - heldBefore;
        EXPECT_LT(held, kFewMegabytes) << claimed;
        EXPECT_GT(held, uint64_t(LZMA_DICT_SIZE_MIN)) << "the decoder is still open with its dictionary";
        LogCapture quiet;
        EXPECT_FALSE(converter.Finish(nullptr)) << "the rest of the block never came";
    }
}

TEST_F(ArchiveStorageConverterTest, AWorkerThatCannotStartFailsTheConversionWithOneError)
{
    const Bytes source = MakeStreamedLzmaArchive({{"CAB-one", MakeMixedBytes(5000, 3)}});
    OutputChoosingListener listener(PathOf("refused"), kCompressionLz4, 0x20000);
    // Declared outside the inner scope so that messages from the converter's destruction are
    // counted too.
    LogCapture log;
    {
        ThreadCreationRefused refused;
        ArchiveStorageConverter converter(&listener, true);
        EXPECT_EQ(converter.Feed(source.data(), source.size() / 2), kArchiveResultFailed);
        // The first call set m_Failed, and Feed tests that before it tries to start a worker. The
        // second call therefore makes no new attempt, which keeps the log at one error.
        EXPECT_EQ(converter.Feed(source.data() + source.size() / 2, source.size() - source.size() / 2),
                  kArchiveResultFailed);
        EXPECT_FALSE(converter.Finish(nullptr));
    }
    EXPECT_EQ(log.CountMessage("Error creating thread 'ArchiveStorageConverter': " + std::to_string(EAGAIN)), 1u);
    // The total is checked as well, so no other message may accompany the thread error.
    EXPECT_EQ(log.GetMessages().size(), 1u);
}
