/*
 * Checks the download cache against folders on disk: start-up, expiry, eviction, record files,
 * temporary folders and the move that commits an item. Most tests lay out item folders first and
 * start the cache afterwards, because start-up builds the index from what it finds there; they
 * then compare index, byte count and disk. Time comes from a fake clock set to kNow, so ages are
 * exact. A HeldLock plays another process, and letting go of its lock plays that process's death.
 */
#include "Runtime/Files/Bundles/CachingManager.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <memory>

#include "Runtime/Core/Utilities/PathUtilities.h"
#include "Runtime/Files/ApplicationFolders.h"
#include "Runtime/Files/Bundles/SHA1.h"
#include "Runtime/Files/File.h"
#include "Runtime/Files/FileOperations.h"
#include "Runtime/Files/FilesTestSupport.h"
#include "Testing/FakeClock.h"
#include "Testing/LogCapture.h"
#include "Testing/ThreadCreationRefused.h"

namespace
{
// Cache times are whole seconds, so an item's age is written as kNow minus a number of days.
constexpr int64_t kDay = 24 * 60 * 60;
// Large enough that kNow - 151 * kDay, 1686953600, is still a positive time; time 0 has a meaning
// of its own in the records.
constexpr int64_t kNow = 1700000000;

// At file scope, so that the lambda given to SetCachingTimeFunction needs no capture. SetUp puts
// it back to kNow.
FakeClock g_Clock;

// Points the process-wide library folder, caching time and retry sleep at test versions and puts
// them back afterwards; one left changed would carry over into the next test.
class CachingManagerTest : public FileSystemTest
{
protected:
    void SetUp() override
    {
        FileSystemTest::SetUp();
        // Has to be read before the next line replaces it, since TearDown restores this value.
        m_PreviousLibrary = GetLibraryFolderPath();
        SetLibraryFolderPath(PathOf("Library"));
        g_Clock.Set(double(kNow));
        SetCachingTimeFunction([] { return int64_t(g_Clock.Now()); });
        // Waits between File's retries return at once, so a lock that stays held does not slow a
        // test down.
        File::SetRetrySleepFunction([](double) {});
    }

    void TearDown() override
    {
        // The manager goes first, while the clock and the library folder it was started with are
        // still in place.
        m_Manager.reset();
        File::SetRetrySleepFunction(nullptr);
        SetCachingTimeFunction(nullptr);
        SetLibraryFolderPath(m_PreviousLibrary);
        FileSystemTest::TearDown();
    }

    std::string SharedPath() const { return PathOf("Library/KolviCache/Shared"); }
    std::string TempPath() const { return PathOf("Library/KolviCache/Temp"); }

    // An item folder in the shared cache with its data and a record of the given last use.
    std::string MakeItem(const std::string& name, int64_t time, size_t size = 100)
    {
        const std::string folder = SharedPath() + "/" + name;
        std::filesystem::create_directories(folder);
        WriteDiskFile(folder + "/__data", MakeRandomBytes(size));
        // The record is written by the cache's own function, so a test that wants a damaged one
        // has to overwrite it. A result of 0 would mean that no record was written.
        EXPECT_GT(WriteEntryInfo(folder, {"__data"}, time), 0u);
        return folder;
    }

    // A fresh start-up of the cache, with its index complete.
    Cache& StartUp()
    {
        // A second call in one test plays a restart: the assignment destroys the previous manager,
        // and with it the index in memory, before Init runs on the new one.
        m_Manager = std::make_unique<CachingManager>();
        m_Manager->Init();
        // Init can leave the reading of the index to a thread. Without this wait a test could look
        // at the entries or the disk before expired and damaged items are gone.
        m_Manager->GetCurrentCache().WaitForIndex();
        return m_Manager->GetCurrentCache();
    }

    // The order is part of what the tests compare: the least recently used item comes first.
    static std::vector<std::string> IndexedPaths(Cache& cache)
    {
        std::vector<std::string> paths;
        for (const CacheEntry& entry : cache.GetEntries())
            paths.push_back(entry.path);
        return paths;
    }

    static bool Exists(const std::string& path) { return std::filesystem::exists(path); }

    std::unique_ptr<CachingManager> m_Manager;
    std::string m_PreviousLibrary;
};

// Holds an exclusive lock on a file as a writer in another process would.
class HeldLock
{
public:
    explicit HeldLock(const std::string& path)
    {
        WriteDiskFile(path, std::string());
        FileEntry entry(path);
        // Tests assert IsLocked before relying on the lock, because a lock that was not taken
        // would make the folder look abandoned.
        m_Locked = entry.Lock(kFileLockExclusive, &m_Accessor);
    }
    bool IsLocked() const { return m_Locked; }
    // What a killed process leaves: the file, without its lock.
    void Drop() { m_Accessor.Close(); }

private:
    // The lock lasts as long as this accessor is open, so it ends at Drop or with the object. A
    // HeldLock must therefore stay in scope across the call that is meant to meet it.
    FileAccessor m_Accessor;
    bool m_Locked = false;
};
} // namespace

TEST(CacheDigestTest, SHA1OfKnownText)
{
    // Empty input has a digest of 40 digits too, so it cannot be confused with the empty string
    // that reports a failed hash.
    EXPECT_EQ(SHA1ToHexString("abc", 3), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(SHA1ToHexString("", 0), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
}

TEST(CacheDigestTest, EntryNameComesFromTheLastComponentAndTheHash)
{
    const Hash128 zero;
    const Hash128 first = Hash128{{1, 2}};
    const Hash128 second = Hash128{{3, 4}};
    // A query that changes from one download to the next must not give the same bundle a new item.
    EXPECT_EQ(Cache::GetEntryName("http://host/x/b.bundle?token=1", zero), Cache::GetEntryName("http://host/x/b.bundle", zero));
    EXPECT_EQ(Cache::GetEntryName("http://host/x/b.bundle", zero), SHA1ToHexString("b.bundle", 8));
    EXPECT_NE(Cache::GetEntryName("http://host/x/b.bundle", first), Cache::GetEntryName("http://host/x/b.bundle", second));
    // With a non-zero hash the digested text is the component followed directly by the hash's
    // digits; a zero hash adds nothing.
    const std::string withHash = "b.bundle" + Hash128ToString(first);
    EXPECT_EQ(Cache::GetEntryName("http://host/b.bundle", first), SHA1ToHexString(withHash.data(), withHash.size()));
    // The last slash is looked for before the query is cut off, so this URL leaves "b". Cutting at
    // the question mark first would have left "get".
    EXPECT_EQ(Cache::GetEntryName("http://host/get?file=a/b", zero), SHA1ToHexString("b", 1))
        << "a slash inside the query starts the last component";
    EXPECT_EQ(Cache::GetEntryName("http://host/x/b.bundle", zero).size(), 40u);
}

TEST_F(CachingManagerTest, EmptyCacheInfoAfterStartUp)
{
    // The folder has to exist beforehand, because start-up writes "__info" only into a cache
    // folder that is there.
    std::filesystem::create_directories(SharedPath());
    Cache& cache = StartUp();
    EXPECT_TRUE(m_Manager->IsReady());
    EXPECT_TRUE(cache.IsIndexReady());
    const Bytes info = ReadDiskFile(SharedPath() + "/__info");
    // The whole text is compared, line feeds included, so a change of the file's format shows up
    // here.
    EXPECT_EQ(std::string(info.begin(), info.end()), std::to_string(kNow + kCacheExpirationDelay) + "\n1\n0\n");
    EXPECT_EQ(cache.GetExpirationTime(), kNow + kCacheExpirationDelay);
}

TEST_F(CachingManagerTest, NoCacheFolderWritesNoInfo)
{
    Cache& cache = StartUp();
    EXPECT_TRUE(cache.IsIndexReady());
    // A missing folder counts as an empty cache: the index becomes ready, and start-up does not
    // create the folder just to hold an "__info".
    EXPECT_FALSE(Exists(SharedPath()));
}

TEST_F(CachingManagerTest, CorruptCacheInfoIsRewrittenAtStartUp)
{
    std::filesystem::create_directories(SharedPath());
    // Nothing usable can be read from this text, so the values checked below must be made anew:
    // the expiry from the clock, the oldest time from the item's own record.
    WriteDiskFile(SharedPath() + "/__info", std::string("garbage\n\x01\x02 not numbers"));
    MakeItem("a", kNow - 3 * kDay);
    StartUp();
    int64_t expiration = 0;
    int64_t oldest = 0;
    ASSERT_TRUE(ReadCacheInfo(SharedPath(), &expiration, &oldest));
    EXPECT_EQ(expiration, kNow + kCacheExpirationDelay);
    EXPECT_EQ(oldest, kNow - 3 * kDay);
}

TEST_F(CachingManagerTest, StartUpExpiresItemsUnusedForMoreThan150Days)
{
    // The ages lie one day either side of the 150-day limit. The third item's time of 0 would be
    // an age of more than 19,000 days if it were taken as a date.
    const std::string expired = MakeItem("expired", kNow - 151 * kDay);
    const std::string recent = MakeItem("recent", kNow - 149 * kDay, 200);
    const std::string neverUsed = MakeItem("never", 0, 50);
    Cache& cache = StartUp();
    EXPECT_FALSE(Exists(expired));
    EXPECT_TRUE(Exists(recent));
    EXPECT_TRUE(Exists(neverUsed)) << "time 0 is kept whatever its age";
    // The index is sorted by time, not by name or by creation: 0 comes before the time of 149 days
    // ago.
    EXPECT_EQ(IndexedPaths(cache), (std::vector<std::string>{neverUsed, recent}));
    // Each item holds its data and its record.
    EXPECT_EQ(cache.GetBytesUsed(), int64_t(200 + 50 + GetFileLength((recent + "/__info").c_str()) +
                                            GetFileLength((neverUsed + "/__info").c_str())));
}

TEST_F(CachingManagerTest, AnIndexThreadThatCannotStartLeavesTheIndexReadAtStartUp)
{
    const std::string expired = MakeItem("expired", kNow - 151 * kDay);
    const std::string recent = MakeItem("recent", kNow - kDay);
    LogCapture log;
    {
        // The refusal spans Init alone, the call that tries to start the index thread.
        ThreadCreationRefused refused;
        m_Manager = std::make_unique<CachingManager>();
        m_Manager->Init();
    }
    Cache& cache = m_Manager->GetCurrentCache();
    // Nothing has waited yet, so the index must be complete when Init returns: it was read on the
    // calling thread instead.
    EXPECT_TRUE(cache.IsIndexReady());
    EXPECT_FALSE(Exists(expired));
    EXPECT_EQ(IndexedPaths(cache), (std::vector<std::string>{recent}));
    // Waiting has to return as well when there is no thread to wait for.
    cache.WaitForIndex();
    // EAGAIN is the error with which thread creation reports that the system lacks the resources
    // for another thread.
    EXPECT_EQ(log.CountMessage("Error creating thread 'ReadCacheIndex': " + std::to_string(EAGAIN)), 1u);
    EXPECT_EQ(log.GetMessages().size(), 1u);
}

TEST_F(CachingManagerTest, DamagedOrUnfinishedItemsAreRemovedAtStartUp)
{
    const std::string good = MakeItem("good", kNow - kDay);
    const std::string corrupt = MakeItem("corrupt", kNow - kDay);
    // Shaped like a record, but its first line is 1 where ReadEntryInfo accepts -1.
    WriteDiskFile(corrupt + "/__info", std::string("1\n17\n"));
    const std::string noData = MakeItem("nodata", kNow - kDay);
    std::filesystem::remove(noData + "/__data");
    const std::string noRecord = MakeItem("norecord", kNow - kDay);
    std::filesystem::remove(noRecord + "/__info");
    const std::string staleLock = MakeItem("stalelock", kNow - kDay);
    // A "__lock" that nobody holds means that the writer died, so the item goes although its data
    // and record are whole.
    WriteDiskFile(staleLock + "/__lock", std::string());
    const std::string busy = MakeItem("busy", kNow - kDay);
    // The same file with its lock held means a writer at work: the folder is neither removed nor
    // indexed.
    HeldLock writer(busy + "/__lock");
    ASSERT_TRUE(writer.IsLocked());

    Cache& cache = StartUp();
    EXPECT_TRUE(Exists(good));
    for (const std::string& removed : {corrupt, noData, noRecord, staleLock})
        EXPECT_FALSE(Exists(removed)) << removed;
    EXPECT_TRUE(Exists(busy)) << "a folder another writer holds is left to it";
    EXPECT_EQ(IndexedPaths(cache), (std::vector<std::string>{good}));
}

TEST_F(CachingManagerTest, FreeSpaceNeverEvictsItemsInUseOrLocked)
{
    // By age eviction comes to "a", then "b", then "c". The first two must be passed over without
    // ending the search, or "c" would survive.
    const std::string inUse = MakeItem("a", kNow - 3 * kDay);
    const std::string locked = MakeItem("b", kNow - 2 * kDay);
    const std::string free = MakeItem("c", kNow - kDay);
    Cache& cache = StartUp();
    cache.MarkInUse(inUse);
    // This lock belongs to the data file and protects an item being read; "__lock" marks a folder
    // being written.
    HeldLock reader(locked + "/__data.lock");
    ASSERT_TRUE(reader.IsLocked());

    // No cache can free this much, so every item that may go is evicted before the call gives up.
    EXPECT_FALSE(cache.FreeSpace(UINT64_MAX)) << "too little space even after every allowed eviction";
    EXPECT_TRUE(Exists(inUse));
    EXPECT_TRUE(Exists(locked));
    EXPECT_FALSE(Exists(free));
    EXPECT_EQ(IndexedPaths(cache), (std::vector<std::string>{inUse, locked}));

    cache.MarkUnused(inUse);
    EXPECT_FALSE(cache.IsInUse(inUse));
    // A false result does not mean that nothing happened: "a" goes now that it is unmarked, though
    // the request still cannot be met.
    EXPECT_FALSE(cache.FreeSpaceWithinLimit(UINT64_MAX));
    EXPECT_FALSE(Exists(inUse));
    EXPECT_TRUE(Exists(locked));
}

TEST_F(CachingManagerTest, EvictionTakesTheLeastRecentlyUsedAndEqualTimesInIndexOrder)
{
    const std::string first = MakeItem("a", kNow - kDay, 100);
    const std::string second = MakeItem("b", kNow - kDay, 100);
    const std::string third = MakeItem("c", kNow - kDay, 100);
    const std::string older = MakeItem("d", kNow - 2 * kDay, 100);
    std::filesystem::create_directories(SharedPath());
    m_Manager = std::make_unique<CachingManager>();
    // The limit is exactly the size of the four items. Measuring one record is enough, because all
    // four times have ten digits and the records are therefore equally long, 23 bytes each.
    m_Manager->SetCache("Shared", 4 * 100 + 4 * int64_t(GetFileLength((first + "/__info").c_str())));
    Cache& cache = m_Manager->GetCurrentCache();
    cache.WaitForIndex();
    EXPECT_EQ(cache.GetSpaceFree(), 0u);

    // Each item takes 123 bytes. Evicting "d", the oldest, frees 123, which is short of 150, so
    // one more goes and 246 are free. The other three have equal times, and the first of them in
    // the index is "a".
    EXPECT_TRUE(cache.FreeSpaceWithinLimit(150));
    EXPECT_FALSE(Exists(older));
    EXPECT_FALSE(Exists(first));
    EXPECT_TRUE(Exists(second));
    EXPECT_EQ(IndexedPaths(cache), (std::vector<std::string>{second, third}));
    EXPECT_TRUE(cache.FreeSpaceWithinLimit(150)) << "enough room already: nothing more goes";
    EXPECT_EQ(IndexedPaths(cache).size(), 2u);
}

TEST_F(CachingManagerTest, TouchMovesAnItemToTheEndAndAddingTwiceCountsOnce)
{
    const std::string a = MakeItem("a", kNow - 2 * kDay);
    const std::string b = MakeItem("b", kNow - kDay);
    Cache& cache = StartUp();
    const int64_t used = cache.GetBytesUsed();
    // "a" starts out as the older of the two, so the touch has to change its place as well as its
    // time.
    cache.TouchEntry(a, kNow);
    // Touching a path that the index does not hold must not add it.
    cache.TouchEntry(SharedPath() + "/unknown", kNow);
    EXPECT_EQ(IndexedPaths(cache), (std::vector<std::string>{b, a}));
    EXPECT_EQ(cache.GetEntries().back().time, kNow);
    cache.AddEntry(b, 1000);
    // The new size replaces the old one. Two items of 123 bytes make 246; taking off 123 and
    // adding 1000 gives 1123.
    EXPECT_EQ(cache.GetBytesUsed(), used - int64_t(GetFolderSize(b)) + 1000);
    EXPECT_EQ(IndexedPaths(cache).size(), 2u);
}

TEST_F(CachingManagerTest, TemporaryFoldersAreCleanedUnlessAWriterHoldsThem)
{
    std::filesystem::create_directories(TempPath());
    const std::string held = GetCachingTempFolder();
    const std::string abandoned = GetCachingTempFolder();
    const std::string plain = GetCachingTempFolder();
    ASSERT_FALSE(held.empty());
    EXPECT_EQ(ParentPath(held), TempPath());
    // Names have a fixed length and differ from call to call, so two writers do not end up in one
    // folder.
    EXPECT_EQ(LastPathComponent(held).size(), 32u);
    EXPECT_NE(held, abandoned);
    HeldLock writer(held + "/__lock");
    ASSERT_TRUE(writer.IsLocked());
    // The three folders cover a lock that is held, a lock file left without its lock, and no lock
    // file at all. Only the first may survive a start-up.
    HeldLock killed(abandoned + "/__lock");
    killed.Drop();
    WriteDiskFile(plain + "/__data", std::string("partial"));

    StartUp();
    // Looks for the file inside, so that a clean-up which emptied the folder but kept it would be
    // noticed.
    EXPECT_TRUE(Exists(held + "/__lock"));
    EXPECT_FALSE(Exists(abandoned));
    EXPECT_FALSE(Exists(plain));
}

// An item written the way every writer does it, with the process killed after a given step:
// whatever the step, the next start-up either indexes a complete item or leaves no trace.
TEST_F(CachingManagerTest, WriteStoppedAfterAnyStepLeavesNothingThatLoadsAsValid)
{
    const std::string name = Cache::GetEntryName("http://host/b.bundle", Hash128{{5, 6}});
    // Each pass does the steps up to its number: 1 lock file, 2 data, 3 record, 4 lock removed, 5
    // moved into place, 6 indexed.
    for (int stopAfter = 1; stopAfter <= 6; ++stopAfter)
    {
        SCOPED_TRACE(stopAfter);
        // Without a clean start pass 6 would find the item that pass 5 committed, and the move
        // refuses an existing destination.
        std::filesystem::remove_all(PathOf("Library"));
        StartUp();
        const std::string entry = m_Manager->GetCurrentCache().GetEntryPath(name, false);
        const std::string temp = GetCachingTempFolder();
        ASSERT_FALSE(temp.empty());
        {
            HeldLock writer(temp + "/__lock");
            ASSERT_TRUE(writer.IsLocked());
            if (stopAfter >= 2)
                WriteDiskFile(temp + "/__data", MakeRandomBytes(300));
            if (stopAfter >= 3)
                WriteEntryInfoNow(temp, {kCacheDataFileName});
            if (stopAfter >= 4)
            {
                // The lock file goes before the move. An item that arrived with a "__lock" in it
                // would be removed as unfinished at the next start-up.
                writer.Drop();
                std::filesystem::remove(temp + "/__lock");
            }
            if (stopAfter >= 5)
            {
                // Called for its effect: with an empty name it creates the cache's own folder, the
                // parent that the move needs.
                ASSERT_FALSE(m_Manager->GetCurrentCache().GetEntryPath(std::string(), true).empty());
                ASSERT_TRUE(MoveCacheFolder(temp, entry));
            }
            if (stopAfter >= 6)
                m_Manager->GetCurrentCache().AddEntry(entry, int64_t(GetFolderSize(entry)));
        }
        // The killed process's locks are gone; the next one starts.
        Cache& cache = StartUp();
        EXPECT_TRUE(std::filesystem::is_empty(TempPath()));
        // The move is the point of commit. Stopping at 5 gives the same result as 6, because the
        // index lives in memory and the next start-up reads it from disk again.
        const bool committed = stopAfter >= 5;
        EXPECT_EQ(Exists(entry), committed);
        EXPECT_EQ(IndexedPaths(cache), committed ? std::vector<std::string>{entry} : std::vector<std::string>{});
        if (committed)
        {
            EXPECT_TRUE(IsCompleteCacheEntry(entry));
        }
    }
}

TEST_F(CachingManagerTest, EntryRecordsReadAsWritten)
{
    struct Case
    {
        const char* text;
        bool result;
        int64_t time;
        std::vector<std::string> files;
    };
    // A record is -1, the time, the number of files and their names. Blank lines are skipped and
    // lines after the last counted name ignored. A count of 3 with two names fails, yet still
    // hands back the time and the names read; a wrong first line stops the read before the time.
    const Case cases[] = {
        {"-1\n1234\n1\n__data\n", true, 1234, {"__data"}},
        {"-1\n\n1234\n\n2\na\nb\nextra\n", true, 1234, {"a", "b"}},
        {"-1\n77\n0\n", true, 77, {}},
        {"-1\n77\n3\na\nb\n", false, 77, {"a", "b"}},
        {"1\n77\n1\na\n", false, 0, {}},
        {"-1\n77\n", false, 77, {}},
        {"", false, 0, {}},
    };
    const std::string folder = PathOf("item");
    std::filesystem::create_directories(folder);
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.text);
        WriteDiskFile(folder + "/__info", std::string(test.text));
        // Reset for each case, because a failed read may leave its outputs partly filled and those
        // values are checked too.
        int64_t time = 0;
        std::vector<std::string> files;
        EXPECT_EQ(ReadEntryInfo(folder, &time, &files), test.result);
        EXPECT_EQ(time, test.time);
        EXPECT_EQ(files, test.files);
    }
    EXPECT_FALSE(ReadEntryInfo(PathOf("missing"), nullptr, nullptr));
    // The result is the number of bytes written: 3 + 5 + 2 + 7 = 17.
    EXPECT_EQ(WriteEntryInfo(folder, {"__data"}, 1234), std::string("-1\n1234\n1\n__data\n").size());
    const Bytes written = ReadDiskFile(folder + "/__info");
    EXPECT_EQ(std::string(written.begin(), written.end()), "-1\n1234\n1\n__data\n");
    // 0 is the failure value that callers test for; a missing folder is one way to get it.
    EXPECT_EQ(WriteEntryInfo(PathOf("missing"), {"__data"}, 1), 0u);
}

TEST_F(CachingManagerTest, MoveRefusesAnExistingDestination)
{
    std::filesystem::create_directories(PathOf("from"));
    std::filesystem::create_directories(PathOf("to"));
    LogCapture log;
    // The destination is an empty folder, which a plain POSIX rename would silently replace. The
    // move has to refuse it all the same.
    EXPECT_FALSE(MoveCacheFolder(PathOf("from"), PathOf("to")));
    EXPECT_EQ(log.CountMessage("Unable to move cache folder '" + PathOf("from") + "' to '" + PathOf("to") +
                               "': destination exists"),
              1u);
    EXPECT_TRUE(MoveCacheFolder(PathOf("from"), PathOf("moved")));
    EXPECT_TRUE(Exists(PathOf("moved")));
    log.Clear();
    EXPECT_FALSE(MoveCacheFolder(PathOf("absent"), PathOf("elsewhere")));
    const std::string failure = "Unable to move cache folder '" + PathOf("absent") + "' to '" + PathOf("elsewhere") +
                                "': error code - ";
    size_t reported = 0;
    // Only the start of the message is compared, since the error code after it depends on the
    // platform.
    for (const CapturedLogMessage& message : log.GetMessages())
        reported += message.message.rfind(failure, 0) == 0 ? 1 : 0;
    EXPECT_EQ(reported, 1u);
}

TEST_F(CachingManagerTest, CachingPathsFollowTheLibraryFolder)
{
    EXPECT_EQ(GetCachingRoot(), PathOf("Library/KolviCache"));
    EXPECT_EQ(GetCachingPath("Shared/x", false), PathOf("Library/KolviCache/Shared/x"));
    // With false the path is only put together; the same request with true, next, creates the
    // folders.
    EXPECT_FALSE(Exists(PathOf("Library")));
    EXPECT_EQ(GetCachingPath("Shared/x", true), PathOf("Library/KolviCache/Shared/x"));
    EXPECT_TRUE(std::filesystem::is_directory(PathOf("Library/KolviCache/Shared/x")));
    // Without a library folder the root is empty, and so are the paths built on it. A relative
    // path such as "Temp" would land in the working directory instead.
    SetLibraryFolderPath(std::string());
    EXPECT_EQ(GetCachingRoot(), "");
    EXPECT_EQ(GetCachingPath("Temp", true), "");
    LogCapture log;
    EXPECT_EQ(GetCachingTempFolder(), "");
    EXPECT_EQ(log.CountMessage("Failed to get Caching Temp directory!"), 1u);
}
