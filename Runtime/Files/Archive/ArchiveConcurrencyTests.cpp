/*
 * Runs the archive handler, the memory store and the blocking ring buffer from several threads and
 * compares the bytes that come out with the bytes that went in. In the archive tests the threads
 * share one mounted reader, while each read pass opens its own file and so has its own position.
 * Threads write to separate result slots, and the main thread compares them only after joining.
 * Assertions stay on the main thread.
 */
#include <thread>

#include "Runtime/Files/Archive/ArchiveFileSystem.h"
#include "Runtime/Files/Archive/ArchiveStorageReader.h"
#include "Runtime/Files/Archive/ArchiveTestSupport.h"
#include "Runtime/Files/MemoryFileSystem.h"

namespace
{
class ArchiveConcurrencyTest : public FileSystemTest
{
};

constexpr int kThreads = 4;
// One size per thread, chosen by thread index. They differ so that the threads' reads start and
// end at different places; 131071 is one less than the 0x20000 passed to WriteTestArchive below,
// so such reads drift against that size.
constexpr size_t kPieces[kThreads] = {4093, 65537, 131071, 1000};

// Reads a whole node through its own file in pieces of an odd size.
Bytes ReadThroughFile(ArchiveFileSystem& archives, const char* path, size_t piece)
{
    FileEntry entry;
    entry.SetPathUnconverted(path, &archives);
    Bytes bytes;
    // A failed open returns no bytes, which the callers' comparison then reports as a mismatch.
    if (!archives.Open(entry, kFileReadMode, 0))
        return bytes;
    Bytes buffer(piece);
    uint64_t got = 0;
    // At the node's end a read succeeds with zero bytes, so the count has to end the loop. The
    // last piece is usually short, hence the append of got bytes rather than of the whole buffer.
    while (archives.Read(entry, piece, buffer.data(), &got) && got > 0)
        bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + std::ptrdiff_t(got));
    archives.Close(entry);
    return bytes;
}
} // namespace

TEST_F(ArchiveConcurrencyTest, FourThreadsReadBothNodesByteIdentical)
{
    const Bytes data = MakeMixedBytes(300000);
    const std::vector<TestNode> nodes = {
        {"first", Bytes(data.begin(), data.begin() + 140001)},
        {"second", Bytes(data.begin() + 140001, data.end())},
    };
    ASSERT_TRUE(WriteTestArchive(PathOf("a.kolvi3d"), nodes, kCompressionLz4, 0x20000));
    ArchiveFileSystem archives("");
    ASSERT_TRUE(archives.MountArchive(PathOf("a.kolvi3d").c_str(), "p/"));
    // Each thread writes only its own row, so the results need no lock.
    Bytes results[kThreads][2];
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&, t] {
            // Repeated opening and closing lets one thread release the archive's file while others
            // acquire it. Later rounds overwrite earlier ones, so the last round is what gets
            // compared.
            for (int round = 0; round < 3; ++round)
            {
                results[t][0] = ReadThroughFile(archives, "p/first", kPieces[t]);
                results[t][1] = ReadThroughFile(archives, "p/second", kPieces[t]);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
    {
        EXPECT_EQ(results[t][0], nodes[0].bytes) << "thread " << t;
        EXPECT_EQ(results[t][1], nodes[1].bytes) << "thread " << t;
    }
}

TEST_F(ArchiveConcurrencyTest, ThreadsShareOneStreamedBlockReader)
{
    const Bytes data = MakeMixedBytes(400000, 2);
    const Bytes block = EncodeLzmaBlock(data);
    // A single block holds all 400000 bytes, so the four readers, at different positions, all ask
    // for data from that same block.
    const ByteBuilder info = OneBlockInfo(uint32_t(data.size()), uint32_t(block.size()),
                                          uint16_t(kCompressionLzma | uint32_t(kArchiveBlockStreamed)), "s");
    // The info is stored as it is, so its compressed and uncompressed sizes are the same number.
    ByteBuilder archive = CurrentHeader(6, uint32_t(info.Size()), uint32_t(info.Size()), kArchiveBlockInfoHasDirectory);
    archive.Raw(info.Get()).Raw(block);
    WriteDiskFile(PathOf("s.kolvi3d"), archive.Get());
    ArchiveFileSystem archives("");
    // A null prefix publishes the node under its bare name, "s".
    ASSERT_TRUE(archives.MountArchive(PathOf("s.kolvi3d").c_str(), nullptr));
    Bytes results[kThreads];
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] { results[t] = ReadThroughFile(archives, "s", kPieces[t]); });
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(results[t], data) << "thread " << t;
}

TEST_F(ArchiveConcurrencyTest, MemoryStoreServesReadersAndAWriterOnThreads)
{
    MemoryFileSystem* memory = GetFileSystem().AcquireMemoryFileSystem();
    const Bytes data = MakeMixedBytes(100000);
    FileEntry writer("mem:/shared");
    ASSERT_TRUE(memory->Open(writer, kFileWriteMode, 0));
    std::thread producer([&] {
        // 100000 bytes in steps of 1000 give exactly 100 full writes, so no shorter last piece is
        // needed.
        for (size_t position = 0; position < data.size(); position += 1000)
            memory->WriteAt(writer, position, 1000, data.data() + position, nullptr);
    });
    std::thread prober([&] {
        for (int i = 0; i < 200; ++i)
        {
            FileEntry probe("mem:/shared");
            // The results depend on timing and are ignored; the calls are there to run against the
            // writes.
            memory->GetLength(probe);
            memory->IsLocked(probe);
        }
    });
    producer.join();
    prober.join();
    // The writer's entry is shared with the producer thread, so it is closed only after the join.
    memory->Close(writer);
    FileEntry reader("mem:/shared");
    ASSERT_TRUE(memory->Open(reader, kFileReadMode, 0));
    Bytes readBack(data.size());
    uint64_t got = 0;
    EXPECT_TRUE(memory->ReadAt(reader, 0, readBack.size(), readBack.data(), &got));
    EXPECT_EQ(readBack, data);
    memory->Close(reader);
}

TEST_F(ArchiveConcurrencyTest, BlockingRingLetsTheWriterWaitForTheReader)
{
    constexpr uint64_t kBlock = 1024;
    RingBufferMemoryFileData* ring = KV_NEW(RingBufferMemoryFileData, kMemFile, kMemFile, kBlock);
    ring->SetBlocking(true);
    const Bytes data = MakeMixedBytes(kBlock * 40);
    std::thread writer([&] {
        // 40960 bytes in pieces of 300 make 136 full writes and a last one of 160, which is why
        // the size is clamped.
        for (uint64_t position = 0; position < data.size(); position += 300)
            ring->Write(position, std::min<uint64_t>(300, data.size() - position), data.data() + position);
    });
    Bytes received;
    Bytes buffer(700);
    while (received.size() < data.size())
    {
        // The count of bytes received so far doubles as the next read position, so the loop ends
        // only once every byte has come through.
        const uint64_t got = ring->Read(received.size(), buffer.size(), buffer.data());
        received.insert(received.end(), buffer.begin(), buffer.begin() + std::ptrdiff_t(got));
        // Tells the ring that everything copied out may be given up. The data is 40 times the
        // block size, so the writer depends on this progress.
        ring->ReleaseUpTo(received.size());
        if (got == 0)
            std::this_thread::yield();
    }
    // The writer uses the ring until it returns, so the join must come before the ring is
    // released.
    writer.join();
    EXPECT_EQ(received, data);
    ring->SetBlocking(false);
    ring->Release();
}
