/*
 * Runs the converter with its worker thread, once through complete archives and once with input
 * that stops early. The test thread is the feeder, so Ok from Feed shows only that the worker has
 * not failed yet; the real result comes from Finish, which joins the worker before the output is
 * read back.
 */
#include <gtest/gtest.h>

#include <random>

#include "Runtime/Core/Hashing/CRC32.h"
#include "Runtime/Files/Archive/ArchiveStorageReader.h"
#include "Runtime/Files/Bundles/ConverterTestSupport.h"

// The converter on its own thread while a feeder hands it uneven pieces: the ring buffer's
// blocking wait and the worker's wake-ups are exercised together.
TEST_F(FileSystemTest, ConverterThreadRewritesWhatTheFeederHandsItInUnevenPieces)
{
    // Incompressible data, so that the stored block is larger than the buffer's blocking limit.
    const std::vector<TestNode> nodes = {{"CAB-big", MakeRandomBytes(1 << 20, 11)}, {"CAB-small", MakeMixedBytes(9000, 12)}};
    // The nodes' bytes end to end, which is the order the archive's data has and the CRC is taken
    // over.
    Bytes data;
    for (const TestNode& node : nodes)
        data.insert(data.end(), node.bytes.begin(), node.bytes.end());
    const Bytes source = MakeStreamedLzmaArchive(nodes);
    for (uint32_t seed : {21u, 22u})
    {
        SCOPED_TRACE(seed);
        const std::string output = PathOf("threaded" + std::to_string(seed));
        OutputChoosingListener listener(output, kCompressionLz4, 0x20000);
        ArchiveStorageConverter converter(&listener, true);
        std::mt19937 random(seed);
        // Pieces may exceed one buffer block: 150000 bytes go in as 65536, 65536 and 18928, with a
        // wake-up for each.
        std::uniform_int_distribution<size_t> size(1, 150000);
        for (size_t position = 0; position < source.size();)
        {
            const size_t piece = std::min(size(random), source.size() - position);
            // The getters below run while the worker may be parsing the header; their values
            // depend on timing and are dropped.
            ASSERT_EQ(converter.Feed(source.data() + position, piece), kArchiveResultOk);
            position += piece;
            (void)converter.GetProgress();
            (void)converter.GetUncompressedArchiveSize();
        }
        uint32_t crc = 0;
        ASSERT_TRUE(converter.Finish(&crc));
        EXPECT_EQ(crc, ComputeCRC32(data.data(), data.size()));
        EXPECT_EQ(listener.headerCalls, 1);
        EXPECT_EQ(listener.directoryCalls, 1);

        ArchiveStorageReader* reader = KV_NEW(ArchiveStorageReader, kMemFile);
        ASSERT_EQ(reader->Open(output.c_str(), 0), kArchiveResultOk);
        Bytes converted(data.size());
        uint64_t got = 0;
        EXPECT_TRUE(reader->Read(0, converted.size(), converted.data(), &got));
        EXPECT_EQ(got, data.size());
        EXPECT_TRUE(converted == data);
        reader->Release();
    }
}

TEST_F(FileSystemTest, ConverterThreadStoppedMidwayLeavesNothingRunning)
{
    const std::vector<TestNode> nodes = {{"CAB-big", MakeRandomBytes(600000, 13)}};
    const Bytes source = MakeStreamedLzmaArchive(nodes);
    OutputChoosingListener listener(PathOf("abandoned"), kCompressionLz4, 0x20000);
    {
        // The inner scope destroys this converter with its input unfinished, so the destructor has
        // to end the worker. The next converter then uses the same listener and output path.
        ArchiveStorageConverter converter(&listener, true);
        EXPECT_EQ(converter.Feed(source.data(), source.size() / 3), kArchiveResultOk);
    }
    ArchiveStorageConverter finished(&listener, true);
    EXPECT_EQ(finished.Feed(source.data(), source.size() / 3), kArchiveResultOk);
    EXPECT_FALSE(finished.Finish(nullptr)) << "the data stopped before the end";
}
