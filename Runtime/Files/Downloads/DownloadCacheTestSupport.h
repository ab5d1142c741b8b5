#pragma once
// Test support of the download cache's writers: a fresh start-up of the process-wide cache on
// a fake clock in a Library folder of the test's own, and a converter listener that writes a
// streamed archive into a new cache item the way a caching bundle download does.
#include <filesystem>
#include <optional>
#include <string>

#include "Runtime/Core/Utilities/PathUtilities.h"
#include "Runtime/Files/ApplicationFolders.h"
#include "Runtime/Files/Bundles/ArchiveStorageConverter.h"
#include "Runtime/Files/Bundles/CachingManager.h"
#include "Runtime/Files/Downloads/CacheEntryWriter.h"
#include "Runtime/Files/File.h"
#include "Runtime/Files/FilesTestSupport.h"
#include "Testing/FakeClock.h"

// The process-wide cache started afresh on the Library folder already set, on a fake clock,
// while the object lives.
class ScopedCacheStartUp
{
public:
    static constexpr int64_t kNow = 1700000000;
    static constexpr int64_t kDay = 24 * 60 * 60;

    ScopedCacheStartUp()
    {
        clock.Set(double(kNow));
        SetCachingTimeFunction([] { return int64_t(clock.Now()); });
        File::SetRetrySleepFunction([](double) {});
        StartUpCache();
    }
    // The cache stays set up on the test's folder, which goes; the next test starts it again.
    ~ScopedCacheStartUp()
    {
        GetCachingManager().GetCurrentCache().WaitForIndex();
        File::SetRetrySleepFunction(nullptr);
        SetCachingTimeFunction(nullptr);
    }
    ScopedCacheStartUp(const ScopedCacheStartUp&) = delete;
    ScopedCacheStartUp& operator=(const ScopedCacheStartUp&) = delete;

    // What the next process sees at its start: the cache set up again and its index read.
    static Cache& StartUpCache()
    {
        CachingManager& manager = GetCachingManager();
        manager.GetCurrentCache().WaitForIndex();
        manager.Init();
        manager.GetCurrentCache().WaitForIndex();
        return manager.GetCurrentCache();
    }

    static inline FakeClock clock{0.0};
};

// The paths of the cache below a test root.
struct CacheTestPaths
{
    std::string root;

    std::string Library() const { return root + "/Library"; }
    std::string Shared() const { return root + "/Library/KolviCache/Shared"; }
    std::string Temp() const { return root + "/Library/KolviCache/Temp"; }
    bool TempIsEmpty() const { return !std::filesystem::exists(Temp()) || std::filesystem::is_empty(Temp()); }
};

class DownloadCacheTest : public FileSystemTest
{
protected:
    static constexpr int64_t kNow = ScopedCacheStartUp::kNow;
    static constexpr int64_t kDay = ScopedCacheStartUp::kDay;

    void SetUp() override
    {
        FileSystemTest::SetUp();
        m_Paths.root = m_Root;
        m_PreviousLibrary = GetLibraryFolderPath();
        SetLibraryFolderPath(m_Paths.Library());
        m_Cache.emplace();
    }

    void TearDown() override
    {
        m_Cache.reset();
        SetLibraryFolderPath(m_PreviousLibrary);
        FileSystemTest::TearDown();
    }

    static Cache& StartUpCache() { return ScopedCacheStartUp::StartUpCache(); }
    static FakeClock& Clock() { return ScopedCacheStartUp::clock; }
    std::string SharedPath() const { return m_Paths.Shared(); }
    std::string TempPath() const { return m_Paths.Temp(); }
    bool TempIsEmpty() const { return m_Paths.TempIsEmpty(); }
    static bool Exists(const std::string& path) { return std::filesystem::exists(path); }

    CacheTestPaths m_Paths;
    std::optional<ScopedCacheStartUp> m_Cache;
    std::string m_PreviousLibrary;
};

// Chooses a new cache item as the converter's output and commits it when asked.
class CachingListener : public IArchiveStorageConverterListener
{
public:
    CachingListener(std::string entryName, uint32_t compression, uint32_t blockSize)
        : writer(std::move(entryName)), m_Compression(compression), m_BlockSize(blockSize)
    {
    }

    bool OnArchiveHeaderParsed(ArchiveStorageConverter& converter, ArchiveStorageReader&) override
    {
        if (!writer.Prepare(converter.GetUncompressedArchiveSize()) ||
            !lockFile.Open(JoinPath(writer.GetFolder(), kCacheLockFileName).c_str(), kFileWriteMode))
            return false;
        lockFile.Lock(kFileLockExclusive);
        return converter.BeginOutput(writer.GetDataPath().c_str(), m_Compression, m_BlockSize);
    }
    bool OnArchiveDirectoryParsed(ArchiveStorageConverter&, ArchiveStorageReader&) override { return true; }

    bool Commit(const std::string& sourceName) { return writer.Commit(sourceName, lockFile); }

    CacheEntryWriter writer;
    File lockFile;

private:
    uint32_t m_Compression;
    uint32_t m_BlockSize;
};
