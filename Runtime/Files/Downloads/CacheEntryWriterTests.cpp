/*
 * Runs the cache's write and open paths with real archive data: an LZMA archive is converted into
 * a temporary folder, committed and read back as LZ4 chunks. Further tests make Prepare and the
 * move fail, stop the write after each step and restart the cache, and reopen items. The
 * CachingListener ties converter and writer together, so the steps of a commit can also be called
 * on its writer one at a time.
 */
#include "Runtime/Files/Downloads/CacheEntryWriter.h"

#include <gtest/gtest.h>

#include "Runtime/Core/Utilities/PathUtilities.h"
#include "Runtime/Files/Archive/ArchiveStorageReader.h"
#include "Runtime/Files/Bundles/ConverterTestSupport.h"
#include "Runtime/Files/Downloads/DownloadCacheTestSupport.h"
#include "Runtime/Files/FileOperations.h"
#include "Testing/LogCapture.h"

namespace
{
constexpr uint32_t kWriterChunk = 131072;
const Hash128 kVersion{{0x1111, 0x2222}};

// Prepares one bundle and its item name for all tests; m_Data is the joined content that a read of
// the finished item must give back.
class CacheEntryWriterTest : public DownloadCacheTest
{
protected:
    void SetUp() override
    {
        DownloadCacheTest::SetUp();
        // 307,200 and 9,000 bytes make 316,200, which fills two chunks of 131,072 and leaves
        // 54,056 for a third. The end of the first node thus falls inside a chunk.
        m_Nodes = {{"CAB-bundle", MakeMixedBytes(300 * 1024, 3)}, {"CAB-bundle.resS", MakeRandomBytes(9000, 4), 0}};
        for (const TestNode& node : m_Nodes)
            m_Data.insert(m_Data.end(), node.bytes.begin(), node.bytes.end());
        m_Name = Cache::GetEntryName("http://host/bundles/b.bundle?session=9", kVersion);
    }

    std::string EntryPath() const { return SharedPath() + "/" + m_Name; }

    // Converts the streamed archive into a new item, in uneven pieces, up to the commit.
    void Convert(CachingListener& listener)
    {
        const Bytes source = MakeStreamedLzmaArchive(m_Nodes);
        ArchiveStorageConverter converter(&listener, true);
        // Used in rotation until the archive is fed. The very first piece ends after one byte, so
        // the converter has to cope with a header that arrives in parts.
        const size_t pieces[] = {1, 12, 700, 5, 65536, 99999, 3};
        for (size_t position = 0, i = 0; position < source.size(); ++i)
        {
            // The last piece is cut to what is left of the archive.
            const size_t size = std::min(pieces[i % std::size(pieces)], source.size() - position);
            // A failed ASSERT returns from this helper alone; the test that called it goes on to
            // its own checks.
            ASSERT_GE(converter.Feed(source.data() + position, size), 0);
            position += size;
        }
        uint32_t crc = 0;
        ASSERT_TRUE(converter.Finish(&crc));
    }

    std::vector<TestNode> m_Nodes;
    Bytes m_Data;
    std::string m_Name;
};
} // namespace

TEST_F(CacheEntryWriterTest, AStreamedLzmaArchiveLandsInItsItemAsLz4Chunks)
{
    CachingListener listener(m_Name, kCompressionLz4, kWriterChunk);
    Convert(listener);
    const std::string temp = listener.writer.GetFolder();
    EXPECT_EQ(ParentPath(temp), TempPath());
    EXPECT_TRUE(IsFileLocked(temp.c_str())) << "the lock is held while the item is written";
    // A minute passes between the conversion and the commit, so the record's time shows that it
    // was written at the commit.
    Clock().Set(double(kNow + 60));
    ASSERT_TRUE(listener.Commit("http://host/bundles/b.bundle"));

    EXPECT_EQ(listener.writer.GetFolder(), EntryPath());
    const Bytes record = ReadDiskFile(EntryPath() + "/__info");
    EXPECT_EQ(std::string(record.begin(), record.end()), "-1\n" + std::to_string(kNow + 60) + "\n1\n__data\n");
    EXPECT_FALSE(Exists(EntryPath() + "/__lock"));
    EXPECT_TRUE(TempIsEmpty());
    EXPECT_TRUE(IsExcludedFromBackup((EntryPath() + "/__data").c_str()));

    ArchiveStorageReader* reader = KV_NEW(ArchiveStorageReader, kMemFile);
    ASSERT_EQ(reader->Open((EntryPath() + "/__data").c_str(), 0), kArchiveResultOk);
    const std::vector<ArchiveBlock>& blocks = reader->GetBlockInfo().blocks;
    // Rounded up: (316,200 + 131,071) / 131,072 gives 3.
    ASSERT_EQ(blocks.size(), (m_Data.size() + kWriterChunk - 1) / kWriterChunk);
    for (size_t i = 0; i < blocks.size(); ++i)
    {
        EXPECT_EQ(blocks[i].GetCompression(), kCompressionLz4);
        // Every chunk but the last is full. The remainder is right for the last one only because
        // the total is not a multiple of the chunk size.
        EXPECT_EQ(blocks[i].uncompressedSize, i + 1 < blocks.size() ? kWriterChunk : m_Data.size() % kWriterChunk);
    }
    Bytes data(m_Data.size());
    uint64_t got = 0;
    EXPECT_TRUE(reader->Read(0, data.size(), data.data(), &got));
    EXPECT_TRUE(data == m_Data);
    reader->ReleaseFile();
    reader->Release();

    Cache& cache = GetCachingManager().GetCurrentCache();
    EXPECT_TRUE(cache.IsInUse(EntryPath()));
    const std::vector<CacheEntry> entries = cache.GetEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].path, EntryPath());
    // The indexed size is added up from record and data, so it matches the folder only if nothing
    // else, such as the lock file, is left in it.
    EXPECT_EQ(entries[0].size, int64_t(GetFolderSize(EntryPath())));
}

TEST_F(CacheEntryWriterTest, AnItemThatCannotBeCachedIsRefusedWithItsWarning)
{
    LogCapture log;
    // An older copy in use by a loaded bundle stays.
    std::filesystem::create_directories(EntryPath());
    // The mark alone protects the folder here: it is empty and has no record.
    GetCachingManager().GetCurrentCache().MarkInUse(EntryPath());
    CacheEntryWriter inUse(m_Name);
    EXPECT_FALSE(inUse.Prepare(10));
    EXPECT_EQ(log.CountMessage("Couldn't remove existing cached file '" + EntryPath() + "'."), 1u);
    EXPECT_TRUE(Exists(EntryPath()));

    // One nobody uses is replaced.
    GetCachingManager().GetCurrentCache().MarkUnused(EntryPath());
    CacheEntryWriter replacing(m_Name);
    EXPECT_TRUE(replacing.Prepare(10));
    EXPECT_FALSE(Exists(EntryPath()));

    // A limit of 100 bytes against a request for 101, so even an empty cache is one byte short.
    GetCachingManager().SetCache("Shared", 100);
    CacheEntryWriter tooLarge(m_Name);
    EXPECT_FALSE(tooLarge.Prepare(101));
    EXPECT_EQ(log.CountMessage("Not enough space in cache to write file."), 1u);

    // No library folder means no caching root, so Prepare gives up before it touches the disk.
    SetLibraryFolderPath(std::string());
    CacheEntryWriter noLibrary(m_Name);
    EXPECT_FALSE(noLibrary.Prepare(1));
}

TEST_F(CacheEntryWriterTest, ACommitThatCannotMoveIntoPlaceReportsItsMessage)
{
    CachingListener listener(m_Name, kCompressionLz4, kWriterChunk);
    Convert(listener);
    // Kept for the expected message, which names the temporary folder.
    const std::string temp = listener.writer.GetFolder();
    // Another writer committed the same item first.
    std::filesystem::create_directories(EntryPath());
    LogCapture log;
    // The record is written and the lock removed before the move meets the existing folder, so the
    // failure comes late in the commit.
    EXPECT_FALSE(listener.Commit("http://host/b.bundle"));
    EXPECT_EQ(listener.writer.GetMessage(), "Couldn't move cache data '" + temp + "' into place '" + EntryPath() +
                                                "' when caching AssetBundle 'http://host/b.bundle'.");
    // Indexing comes after the move and is not reached when the move fails.
    EXPECT_TRUE(GetCachingManager().GetCurrentCache().GetEntries().empty());
}

// A writer killed after any step of the write: the next start-up leaves either no trace or a
// complete item, never one that opens and is not whole.
TEST_F(CacheEntryWriterTest, AWriteStoppedBetweenStepsNeverLeavesAnItemThatLoadsAsValid)
{
    // In the order of the write: the comparisons below run every step up to the chosen one, so a
    // new step has to be put in its place here.
    enum Stop
    {
        kAfterPrepare,
        kAfterData,
        kAfterRecord,
        kAfterLockRemoved,
        kAfterMove,
        kAfterIndex,
    };
    for (int stop = kAfterPrepare; stop <= kAfterIndex; ++stop)
    {
        SCOPED_TRACE(stop);
        // Each pass needs an empty cache, or the item committed by kAfterMove would still be there
        // for kAfterIndex.
        std::filesystem::remove_all(PathOf("Library"));
        StartUpCache();
        {
            CachingListener listener(m_Name, kCompressionLz4, kWriterChunk);
            if (stop == kAfterPrepare)
            {
                // This stop comes before any data, so folder and lock are taken by hand; for the
                // later stops Convert gets them through the listener.
                ASSERT_TRUE(listener.writer.Prepare(m_Data.size()));
                ASSERT_TRUE(listener.lockFile.Open((listener.writer.GetFolder() + "/__lock").c_str(), kFileWriteMode));
                ASSERT_TRUE(listener.lockFile.Lock(kFileLockExclusive));
            }
            else
            {
                Convert(listener);
            }
            if (stop >= kAfterRecord)
            {
                ASSERT_TRUE(listener.writer.WriteRecord("b"));
            }
            if (stop >= kAfterLockRemoved)
                listener.writer.RemoveLock(listener.lockFile);
            if (stop >= kAfterMove)
            {
                ASSERT_TRUE(listener.writer.MoveIntoPlace("b"));
            }
            if (stop >= kAfterIndex)
                listener.writer.Index();
            // The process ends here: its lock goes with it.
        }
        StartUpCache();
        EXPECT_TRUE(TempIsEmpty());
        // From the move on the item counts, even if the index in memory never heard of it, because
        // the restart reads the disk.
        const bool committed = stop >= kAfterMove;
        EXPECT_EQ(Exists(EntryPath()), committed);
        // The callback only looks for the data file, so OpenCacheEntry has to find the item's
        // record valid on its own.
        const std::string opened = OpenCacheEntry(m_Name, [](const std::string& data) { return FileExists(data.c_str()); });
        EXPECT_EQ(opened, committed ? EntryPath() : std::string());
    }
}

TEST_F(CacheEntryWriterTest, OpeningAnItemTouchesItOrDeletesWhatDoesNotOpen)
{
    const std::string entry = EntryPath();
    std::filesystem::create_directories(entry);
    WriteDiskFile(entry + "/__data", std::string("data"));
    // Ten days old, so the new time written by the open is easy to tell from the old one.
    ASSERT_GT(WriteEntryInfo(entry, {"__data"}, kNow - 10 * kDay), 0u);
    // Started after the item is on disk, so that the index holds it and can be touched.
    Cache& cache = StartUpCache();
    ASSERT_EQ(cache.GetEntries().size(), 1u);

    Clock().Set(double(kNow + 5));
    std::string asked;
    EXPECT_EQ(OpenCacheEntry(m_Name,
                             [&](const std::string& data) {
                                 asked = data;
                                 return true;
                             }),
              entry);
    EXPECT_EQ(asked, entry + "/__data");
    int64_t time = 0;
    EXPECT_TRUE(ReadEntryInfo(entry, &time, nullptr));
    EXPECT_EQ(time, kNow + 5);
    // Record and index must carry the same time, or the order of eviction would change with the
    // next start-up.
    EXPECT_EQ(cache.GetEntries()[0].time, kNow + 5);
    EXPECT_TRUE(cache.IsInUse(entry));

    // A loaded bundle's item survives a failed second open.
    EXPECT_EQ(OpenCacheEntry(m_Name, [](const std::string&) { return false; }), "");
    EXPECT_TRUE(Exists(entry));
    // With the mark gone, the same failed open now deletes the item.
    cache.MarkUnused(entry);
    EXPECT_EQ(OpenCacheEntry(m_Name, [](const std::string&) { return false; }), "");
    EXPECT_FALSE(Exists(entry)) << "data that does not open goes";

    std::filesystem::create_directories(entry);
    WriteDiskFile(entry + "/__data", std::string("data"));
    // The first line is a valid -1, so the read fails only at the time.
    WriteDiskFile(entry + "/__info", std::string("-1\nnot a record"));
    bool opened = false;
    EXPECT_EQ(OpenCacheEntry(m_Name,
                             [&](const std::string&) {
                                 opened = true;
                                 return true;
                             }),
              "");
    // A record that cannot be read rules the item out before the data file is tried.
    EXPECT_FALSE(opened);
    EXPECT_FALSE(Exists(entry)) << "a corrupt record goes";
}
