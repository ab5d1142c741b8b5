#include "Runtime/Files/MemoryFile.h"

#include <cstring>

#include "Runtime/Files/FilesTestSupport.h"

namespace
{
struct StoreHolder
{
    explicit StoreHolder(MemoryFileData* data) : data(data) {}
    ~StoreHolder() { data->Release(); }
    MemoryFileData* data;
};
} // namespace

TEST(MemoryFile, OwnStoreStartsEmptyAndGrowsInBlocks)
{
    MemoryFile file(kMemFile, nullptr, kFileReadWriteMode);
    EXPECT_EQ(file.GetLength(), 0u);
    uint64_t written = 0;
    const Bytes data = MakeMixedBytes(9000);
    EXPECT_TRUE(file.Write(data.size(), data.data(), &written));
    EXPECT_EQ(written, 9000u);
    EXPECT_EQ(file.GetPosition(), 9000u);
    EXPECT_EQ(static_cast<MultiBlocksMemoryFileData*>(file.GetData())->GetAllocatedBlockCount(), 2u);
    EXPECT_TRUE(file.Close());
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.GetLength(), 0u);
    EXPECT_EQ(file.GetPosition(), 9000u) << "the position survives the close";
    EXPECT_FALSE(file.Write(1, "x", &written));
    EXPECT_TRUE(file.Flush());
}

TEST(MemoryFile, SparseBlocksReadAsZeros)
{
    StoreHolder store(KV_NEW(MultiBlocksMemoryFileData, kMemFile, kMemFile, 8192));
    const uint8_t one = 0xAB;
    EXPECT_EQ(store.data->Write(20000, 1, &one), 1u);
    EXPECT_EQ(store.data->GetLength(), 20001u);
    EXPECT_EQ(static_cast<MultiBlocksMemoryFileData*>(store.data)->GetAllocatedBlockCount(), 1u);
    Bytes all(20001, 0xFF);
    EXPECT_EQ(store.data->Read(0, all.size(), all.data()), 20001u);
    EXPECT_TRUE(std::all_of(all.begin(), all.begin() + 16384, [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(all[20000], 0xAB);

    void* view = nullptr;
    ASSERT_TRUE(store.data->Lock(&view));
    EXPECT_EQ(static_cast<uint8_t*>(view)[20000], 0xAB);
    EXPECT_EQ(static_cast<uint8_t*>(view)[100], 0);
    store.data->Unlock(view);
}

TEST(MemoryFile, SetLengthKeepsTheBytesBelowAndFreesTheRest)
{
    StoreHolder store(KV_NEW(MultiBlocksMemoryFileData, kMemFile, kMemFile, 64));
    const Bytes data = MakeMixedBytes(200);
    store.data->Write(0, data.size(), data.data());
    store.data->SetLength(100);
    Bytes readBack(200);
    EXPECT_EQ(store.data->Read(0, 200, readBack.data()), 100u);
    EXPECT_TRUE(std::equal(data.begin(), data.begin() + 100, readBack.begin()));
    EXPECT_EQ(static_cast<MultiBlocksMemoryFileData*>(store.data)->GetAllocatedBlockCount(), 2u);
    store.data->SetLength(0);
    EXPECT_EQ(static_cast<MultiBlocksMemoryFileData*>(store.data)->GetAllocatedBlockCount(), 0u);
    store.data->SetLength(10);
    void* view = reinterpret_cast<void*>(1);
    ASSERT_TRUE(store.data->Lock(&view));
    ASSERT_NE(view, nullptr) << "a hole still gives a view of the whole length";
    EXPECT_EQ(static_cast<uint8_t*>(view)[9], 0);
    store.data->Unlock(view);
}

TEST(MemoryFile, SeekAndReadRules)
{
    MemoryFile file(kMemFile, nullptr, kFileReadWriteMode);
    const Bytes data = MakeMixedBytes(50);
    file.Write(data.size(), data.data(), nullptr);
    struct Case
    {
        int64_t offset;
        int32_t origin;
        bool moves;
        uint64_t position;
    };
    const Case cases[] = {
        {0, kFileSeekEnd, true, 50},      {10, kFileSeekEnd, true, 40},   {51, kFileSeekBegin, false, 40},
        {-5, kFileSeekCurrent, true, 35}, {5, 0, true, 5},                {60, kFileSeekEnd, false, 5},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(file.Seek(c.offset, c.origin), c.moves) << c.offset << "/" << c.origin;
        EXPECT_EQ(file.GetPosition(), c.position) << c.offset << "/" << c.origin;
    }
    Bytes buffer(100);
    uint64_t bytesRead = 0;
    EXPECT_TRUE(file.ReadAt(40, 100, buffer.data(), &bytesRead));
    EXPECT_EQ(bytesRead, 10u);
    EXPECT_EQ(file.GetPosition(), 50u);
    EXPECT_TRUE(file.ReadAt(70, 10, buffer.data(), &bytesRead));
    EXPECT_EQ(bytesRead, 0u);
    EXPECT_EQ(file.GetPosition(), 50u) << "a read past the end leaves the position";
}

TEST(MemoryFile, AccessModesDecideWhatIsAllowed)
{
    struct Case
    {
        int32_t mode;
        bool reads;
        bool writes;
    };
    const Case cases[] = {{kFileReadMode, true, false},
                          {kFileWriteMode, false, true},
                          {kFileReadWriteMode, true, true},
                          {kFileAppendMode, false, true}};
    StoreHolder store(KV_NEW(SingleBlockMemoryFileData, kMemFile, kMemFile, nullptr, 0, false));
    store.data->Write(0, 4, "data");
    for (const Case& c : cases)
    {
        MemoryFile file(kMemFile, store.data, c.mode);
        char buffer[4];
        uint64_t count = 0;
        EXPECT_EQ(file.ReadAt(0, 4, buffer, &count), c.reads) << c.mode;
        EXPECT_EQ(file.WriteAt(0, 4, "data", &count), c.writes) << c.mode;
        EXPECT_EQ(file.SetLength(4), c.writes) << c.mode;
    }
    EXPECT_EQ(store.data->GetRefCount(), 1) << "each handle released its reference";
}

TEST(MemoryFile, BorrowedSingleBufferClipsWritesAtItsCapacity)
{
    uint8_t buffer[16] = {};
    StoreHolder store(KV_NEW(SingleBlockMemoryFileData, kMemFile, kMemFile, buffer, sizeof(buffer), false));
    EXPECT_EQ(store.data->Write(10, 10, "0123456789"), 6u);
    EXPECT_EQ(std::memcmp(buffer + 10, "012345", 6), 0);
    EXPECT_EQ(store.data->Write(16, 4, "abcd"), 0u);
    EXPECT_EQ(store.data->GetLength(), 16u);
    MemoryFile file(kMemFile, store.data, kFileReadWriteMode);
    uint64_t written = 99;
    EXPECT_TRUE(file.WriteAt(16, 4, "abcd", &written));
    EXPECT_EQ(written, 0u);

    // Growing the length copies the borrowed bytes into a buffer of the store's own.
    store.data->SetLength(32);
    EXPECT_EQ(store.data->Write(20, 4, "wxyz"), 4u);
    char readBack[6] = {};
    EXPECT_EQ(store.data->Read(10, 6, readBack), 6u);
    EXPECT_EQ(std::memcmp(readBack, "012345", 6), 0);
    EXPECT_EQ(buffer[0], 0) << "the caller's bytes are left alone";
}

TEST(MemoryFile, AdapterEntryOpensLikeAFile)
{
    uint8_t bytes[8] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
    FileEntry entry = MakeMemoryFileEntry(kMemFile, kFileReadWriteMode, bytes, sizeof(bytes), false);
    EXPECT_EQ(entry.GetOwner(), nullptr);
    ASSERT_NE(entry.GetIOHandler(), nullptr);
    {
        FileAccessor file;
        ASSERT_TRUE(file.OpenEntry(entry, kFileReadWriteMode));
        EXPECT_EQ(file.GetLength(), 8u);
        uint64_t count = 0;
        EXPECT_TRUE(file.WriteAt(2, 2, "XY", &count));
        EXPECT_EQ(count, 2u);
        EXPECT_EQ(file.GetPosition(), 4u);
        char buffer[4];
        EXPECT_TRUE(file.Read(4, buffer, &count));
        EXPECT_EQ(std::string(buffer, 4), "efgh");
        EXPECT_TRUE(file.Close());
        EXPECT_EQ(file.GetEntry().GetIOHandler(), nullptr) << "closing destroys the adapter";
    }
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 8), "abXYefgh");
}

TEST(MemoryFile, RingStoreReleasesWholeBlocksBehindTheReader)
{
    StoreHolder holder(KV_NEW(RingBufferMemoryFileData, kMemFile, kMemFile, 100));
    RingBufferMemoryFileData& ring = *static_cast<RingBufferMemoryFileData*>(holder.data);
    const Bytes data = MakeMixedBytes(350);
    EXPECT_EQ(ring.Write(0, data.size(), data.data()), 350u);
    EXPECT_EQ(ring.GetLength(), 350u);
    void* view = nullptr;
    EXPECT_FALSE(ring.Lock(&view)) << "no contiguous view";

    ring.ReleaseUpTo(100);
    EXPECT_EQ(ring.GetReleasedOffset(), 0u) << "the first block ends at 100 and is kept";
    ring.ReleaseUpTo(101);
    EXPECT_EQ(ring.GetReleasedOffset(), 100u);
    EXPECT_EQ(ring.GetLength(), 350u);
    Bytes buffer(400);
    EXPECT_EQ(ring.Read(50, 10, buffer.data()), 0u) << "released bytes are gone";
    EXPECT_EQ(ring.Read(150, 400, buffer.data()), 200u);
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + 200, data.begin() + 150));
    EXPECT_EQ(ring.Write(50, 1, "x"), 0u);

    // Released blocks are reused for what comes next.
    EXPECT_EQ(ring.Write(350, data.size(), data.data()), 350u);
    EXPECT_EQ(ring.Read(350, 350, buffer.data()), 350u);
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + 350, data.begin()));
}

TEST(MemoryFile, NonBlockingRingNeverWaits)
{
    StoreHolder holder(KV_NEW(RingBufferMemoryFileData, kMemFile, kMemFile, 64));
    const Bytes data = MakeMixedBytes(64 * 20);
    EXPECT_EQ(holder.data->Write(0, data.size(), data.data()), data.size()) << "twenty blocks without a reader";
}
