#pragma once
// The download cache: downloaded bundles kept on disk between runs under the Library folder,
// one folder per item ("KolviCache/Shared/<entry>") with a small text record "__info", the data
// files and, while an item is being written, a locked "__lock". Items are written in temporary
// folders ("KolviCache/Temp/<uuid>") and moved into place. An in-memory index of all items,
// least recently used first, is built at start-up on a thread of its own; items in use are
// never evicted, and items not used for 150 days are deleted when indexed.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Runtime/Core/Hashing/Hash128.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Thread.h"

constexpr const char* kCachingRootName = "KolviCache";
constexpr const char* kCachingTempName = "Temp";
constexpr const char* kCacheInfoFileName = "__info";
constexpr const char* kCacheDataFileName = "__data";
constexpr const char* kCacheLockFileName = "__lock";
constexpr int32_t kCacheExpirationDelay = 12960000;
constexpr int64_t kCacheUnlimitedBytes = 0x7FFFFFFFFFFFFFFF;
constexpr int32_t kCacheInfoFormat = 1;
constexpr int kCacheTemporaryFolderAttempts = 100;

// The current time in seconds since 1970 as the cache sees it; tests install their own clock.
int64_t GetCachingTime();
// Null restores the system clock.
void SetCachingTimeFunction(std::function<int64_t()> now);

struct CacheEntry
{
    std::string path;
    int64_t size = 0;
    int64_t time = 0;
};

class Cache
{
public:
    Cache(const std::string& name, int64_t maximumBytes);
    // Stops the index thread first.
    ~Cache();
    Cache(const Cache&) = delete;
    Cache& operator=(const Cache&) = delete;

    // SHA-1 of the address's last path component (cut before "?") and, when the hash is not
    // all zero, the hash's 32 hexadecimal digits.
    static std::string GetEntryName(std::string_view address, const Hash128& version);
    // The item folder (the cache folder itself for an empty name); empty when it had to be
    // created and could not be.
    std::string GetEntryPath(const std::string& name, bool create) const;

    // Rewrites the cache's info file when the cache folder exists; refresh moves the
    // expiration time to now + the expiration delay.
    void WriteInfo(bool refresh);
    // Reads the info file and, with startIndex, starts the index thread.
    void Initialize(bool startIndex);
    bool IsIndexReady() const { return m_IndexReady.load(); }
    // Waits for the index thread to finish.
    void WaitForIndex();

    void AddEntry(const std::string& folder, int64_t size);
    void TouchEntry(const std::string& folder, int64_t time);
    void MarkInUse(const std::string& folder);
    void MarkUnused(const std::string& folder);
    bool IsInUse(const std::string& folder);

    // The smaller of the room left under the limit and the disk's free space.
    uint64_t GetSpaceFree();
    // Evicts least recently used items (never those in use or locked) until the bytes fit on
    // the disk and under the limit; whether they fit.
    bool FreeSpace(uint64_t bytes);
    // The same against the limit alone.
    bool FreeSpaceWithinLimit(uint64_t bytes);

    const std::string& GetPath() const { return m_Path; }
    int64_t GetExpirationTime() const { return m_ExpirationTime; }
    int64_t GetMaximumBytes() const { return m_MaximumBytes; }
    int64_t GetBytesUsed();
    // A copy of the index, least recently used first.
    std::vector<CacheEntry> GetEntries();

private:
    static void* ReadIndexThread(void* cache);
    void ReadIndex();
    uint64_t GetSpaceLeftUnderLimit();
    bool Evict(uint64_t bytes, bool askDisk);
    bool CanEvict(const CacheEntry& entry);

    std::string m_Path;
    int64_t m_ExpirationTime = 0x7FFFFFFF;
    int64_t m_BytesUsed = 0;
    int64_t m_MaximumBytes;
    int32_t m_ExpirationDelay = kCacheExpirationDelay;
    Thread m_IndexThread;
    Mutex m_Lock;
    std::atomic<bool> m_IndexReady{true};
    std::multimap<int64_t, CacheEntry> m_Entries;
    std::set<std::string> m_InUse;
};

class CachingManager
{
public:
    CachingManager() = default;
    ~CachingManager();
    CachingManager(const CachingManager&) = delete;
    CachingManager& operator=(const CachingManager&) = delete;

    // Sets up the shared cache and removes abandoned temporary folders.
    void Init();
    // Replaces the cache in use.
    void SetCache(const std::string& name, int64_t maximumBytes);
    Cache& GetCurrentCache() { return *m_CurrentCache; }
    void MarkUnused(const std::string& path) { m_CurrentCache->MarkUnused(path); }
    bool IsReady() const { return m_Ready; }
    bool IsCompressionEnabled() const { return m_CompressionEnabled; }

private:
    Cache* m_CurrentCache = nullptr;
    bool m_Ready = false;
    bool m_CompressionEnabled = true;
};

// The process-wide manager, created and initialised on first use.
CachingManager& GetCachingManager();

// "KolviCache" in the Library folder; empty when the Library folder is unknown.
std::string GetCachingRoot();
// The root joined with the sub path, created with its parents when asked; empty when that fails.
std::string GetCachingPath(const std::string& subPath, bool create);
// A new folder below "Temp"; empty on failure.
std::string GetCachingTempFolder();
// Removes the temporary folders left by interrupted writes, except those whose "__lock" is
// still locked by a writer.
void CleanupCachingTemp();

// The item record of a folder. Either output may be null.
bool ReadEntryInfo(const std::string& folder, int64_t* time, std::vector<std::string>* files);
// Bytes written, 0 on failure.
size_t WriteEntryInfo(const std::string& folder, const std::vector<std::string>& files, int64_t time);
size_t WriteEntryInfoNow(const std::string& folder, const std::vector<std::string>& files);
// Whether a folder holds a complete item: a readable record whose data files all exist, and
// no "__lock" left behind by an interrupted write.
bool IsCompleteCacheEntry(const std::string& folder);
// The cache's info file. Either output may be null.
bool ReadCacheInfo(const std::string& folder, int64_t* expiration, int64_t* oldestTime);
bool MoveCacheFolder(const std::string& source, const std::string& destination);
// The bytes of every file below a folder; 0 for anything but a folder.
uint64_t GetFolderSize(const std::string& path);

