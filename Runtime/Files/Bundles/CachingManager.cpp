/*
 * Keeps the download cache's folders, their text records and the in-memory index in step.
 * GetCachingManager creates the manager once; its Init calls SetCache, which builds a Cache and
 * lets Initialize start the index thread. That thread walks the cache folder, passes complete
 * items to AddEntry and deletes broken ones that nobody holds. Eviction then walks the same index
 * from its lowest time upwards. Each Cache's m_Lock guards its index, byte count and in-use set,
 * and some methods take it again while holding it, so Mutex has to be recursive.
 */
#include "Runtime/Files/Bundles/CachingManager.h"

#include <cinttypes>
#include <ctime>

#include "Runtime/Core/Utilities/DataFolders.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/PathUtilities.h"
#include "Runtime/Core/Utilities/RuntimeStatic.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Files/ApplicationFolders.h"
#include "Runtime/Files/Bundles/SHA1.h"
#include "Runtime/Files/File.h"
#include "Runtime/Files/FileOperations.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/LocalFileSystem.h"

namespace
{
// The flags every record of the cache gets; flag 8 keeps it out of backups.
constexpr uint32_t kCacheFileFlags = 2 | kFileFlagDontBackup;

// The replaceable time source, one for the process; an empty function means the system clock.
struct CachingClock
{
    Mutex lock;
    std::function<int64_t()> now;
};

CachingClock& GetCachingClock()
{
    static CachingClock clock;
    return clock;
}

// An empty file sets found to true yet gives no lines, so callers have to check the lines as well.
std::vector<std::string> ReadRecordLines(const std::string& path, bool& found)
{
    std::string text;
    found = ReadStringFromFile(text, path.c_str());
    return found ? SplitNonEmpty(text.data(), text.size(), '\n') : std::vector<std::string>();
}

int32_t ReadRecordNumber(const std::string& line)
{
    return int32_t(StringToInt(line.c_str()));
}

// Creates or truncates the file, marks it for the cache and writes the text.
bool WriteCacheRecord(const std::string& path, const std::string& text)
{
    File file;
    if (!file.Open(path.c_str(), kFileWriteMode, kFileFlagRetryOpen))
        return false;
    // Comes after Open because the file has to exist before it can carry flags.
    SetFileFlags(path.c_str(), kCacheFileFlags, kCacheFileFlags);
    const bool written = file.Write(text.data(), text.size());
    // Close stands first so that it runs even after a failed write; the other way round, && would
    // skip it.
    return file.Close() && written;
}

std::string InfoPathOf(const std::string& folder)
{
    return JoinPath(folder, kCacheInfoFileName);
}
} // namespace

int64_t GetCachingTime()
{
    CachingClock& clock = GetCachingClock();
    MutexLock hold(clock.lock);
    // The installed function runs under the clock's lock, so SetCachingTimeFunction on another
    // thread waits until a running call has ended.
    return clock.now ? clock.now() : int64_t(std::time(nullptr));
}

void SetCachingTimeFunction(std::function<int64_t()> now)
{
    CachingClock& clock = GetCachingClock();
    MutexLock hold(clock.lock);
    clock.now = std::move(now);
}

// Reads nothing from disk: until Initialize runs, the index is empty and already counts as ready.
Cache::Cache(const std::string& name, int64_t maximumBytes) : m_Path(name), m_MaximumBytes(maximumBytes)
{
    m_IndexThread.SetName("ReadCacheIndex");
}

Cache::~Cache()
{
    // ReadIndex checks this flag before each item, so setting it ends the walk early. The thread
    // has to be gone before the members it uses are destroyed.
    m_IndexReady.store(true);
    m_IndexThread.WaitForExit(kThreadWaitSignalQuit);
}

// "files/ui.bundle?v=3" is reduced to "ui.bundle" before hashing. The folders in front do not
// count, so two addresses with the same last component and the same version share one entry.
std::string Cache::GetEntryName(std::string_view address, const Hash128& version)
{
    std::string text = LastPathComponent(address);
    const size_t query = text.find('?');
    if (query != std::string::npos)
        text.resize(query);
    if (version.IsValid())
        text += Hash128ToString(version);
    return SHA1ToHexString(text.data(), text.size());
}

std::string Cache::GetEntryPath(const std::string& name, bool create) const
{
    return GetCachingPath(JoinPath(m_Path, name), create);
}

// Writes three lines: expiration time, format number and the oldest entry's time, or 0 when the
// index is empty. A missing cache folder is not created for this.
void Cache::WriteInfo(bool refresh)
{
    const std::string folder = GetEntryPath(std::string(), false);
    if (!DirectoryExists(folder.c_str()))
        return;
    MutexLock hold(m_Lock);
    if (refresh)
        m_ExpirationTime = GetCachingTime() + m_ExpirationDelay;
    const int64_t oldest = m_Entries.empty() ? 0 : m_Entries.begin()->first;
    WriteCacheRecord(InfoPathOf(folder), FormatString("%llu\n%d\n%llu\n", (unsigned long long)m_ExpirationTime,
                                                      kCacheInfoFormat, (unsigned long long)oldest));
}

void Cache::Initialize(bool startIndex)
{
    const std::string folder = GetEntryPath(std::string(), false);
    m_ExpirationTime = GetCachingTime() + m_ExpirationDelay;
    int64_t stored = 0;
    // A stored expiration time wins over the fresh one computed above; a record that fails to
    // parse leaves the fresh one in place.
    if (ReadCacheInfo(folder, &stored, nullptr))
        m_ExpirationTime = stored;
    if (!startIndex)
    {
        m_IndexReady.store(true);
        return;
    }
    // Has to be false before the thread starts, because ReadIndex takes true as the order to stop
    // and would leave at the first item.
    m_IndexReady.store(false);
    {
        MutexLock hold(m_Lock);
        m_BytesUsed = 0;
        m_Entries.clear();
    }
    // A thread the system refuses is logged by Run; the index is then read here.
    if (!m_IndexThread.Run(&Cache::ReadIndexThread, this))
        ReadIndex();
}

void Cache::WaitForIndex()
{
    m_IndexThread.WaitForExit();
}

void* Cache::ReadIndexThread(void* cache)
{
    static_cast<Cache*>(cache)->ReadIndex();
    return nullptr;
}

void Cache::ReadIndex()
{
    std::set<std::string> items;
    GetFolderContents(GetEntryPath(std::string(), false).c_str(), 0, items);
    for (const std::string& item : items)
    {
        // Either signal ends the walk between two items; what was indexed so far stays, and the
        // info file is still written below.
        if (m_IndexReady.load() || m_IndexThread.IsQuitSignaled())
            break;
        if (!DirectoryExists(item.c_str()))
            continue;
        // An item whose record is damaged or whose write was cut off never reaches the index;
        // one that a writer still holds is left to that writer.
        if (IsCompleteCacheEntry(item))
            AddEntry(item, int64_t(GetFolderSize(item)));
        else if (!IsFileLocked(item.c_str()))
            DeleteRecursive(item.c_str());
    }
    // Held across WriteInfo, which locks again, so the oldest time it records matches the index at
    // the moment the flag turns true.
    MutexLock hold(m_Lock);
    WriteInfo(false);
    m_IndexReady.store(true);
}

void Cache::AddEntry(const std::string& folder, int64_t size)
{
    int64_t time = 0;
    // A record cut off after its time line fails but has already stored that time, so it is set
    // back to 0. Time 0 never expires here, yet it sorts ahead of later times and is evicted
    // before them.
    if (!ReadEntryInfo(folder, &time, nullptr))
        time = 0;
    // The limit itself is kept: with a delay of 12960000 and the clock at 20000000 the border is
    // 7040000, so an item from 7039999 is deleted and one from 7040000 stays.
    if (time > 0 && time < GetCachingTime() - m_ExpirationDelay)
    {
        DeleteRecursive(folder.c_str());
        return;
    }
    MutexLock hold(m_Lock);
    // An item committed while the index thread runs may be added by both; count it once.
    for (auto it = m_Entries.begin(); it != m_Entries.end(); ++it)
    {
        if (it->second.path == folder)
        {
            m_BytesUsed -= int32_t(it->second.size);
            m_Entries.erase(it);
            break;
        }
    }
    m_BytesUsed += int32_t(size);
    m_Entries.insert({time, CacheEntry{folder, size, time}});
}

// Changes the index alone, not the record on disk. The time is the map's key, so the entry is
// copied, erased and inserted anew; a folder not in the index is ignored.
void Cache::TouchEntry(const std::string& folder, int64_t time)
{
    MutexLock hold(m_Lock);
    for (auto it = m_Entries.begin(); it != m_Entries.end(); ++it)
    {
        if (it->second.path == folder)
        {
            CacheEntry entry = it->second;
            m_Entries.erase(it);
            entry.time = time;
            m_Entries.insert({time, entry});
            return;
        }
    }
}

// A set, not a counter: two marks on one folder are undone by a single MarkUnused. The folder need
// not be in the index yet.
void Cache::MarkInUse(const std::string& folder)
{
    MutexLock hold(m_Lock);
    m_InUse.insert(folder);
}

void Cache::MarkUnused(const std::string& folder)
{
    MutexLock hold(m_Lock);
    m_InUse.erase(folder);
}

bool Cache::IsInUse(const std::string& folder)
{
    MutexLock hold(m_Lock);
    return m_InUse.count(folder) != 0;
}

int64_t Cache::GetBytesUsed()
{
    MutexLock hold(m_Lock);
    return m_BytesUsed;
}

std::vector<CacheEntry> Cache::GetEntries()
{
    MutexLock hold(m_Lock);
    std::vector<CacheEntry> entries;
    for (const auto& [time, entry] : m_Entries)
        entries.push_back(entry);
    return entries;
}

uint64_t Cache::GetSpaceLeftUnderLimit()
{
    MutexLock hold(m_Lock);
    // Testing first keeps a cache at or over its limit from turning a negative difference into a
    // huge unsigned number.
    return m_BytesUsed >= m_MaximumBytes ? 0 : uint64_t(m_MaximumBytes - m_BytesUsed);
}

uint64_t Cache::GetSpaceFree()
{
    const uint64_t left = GetSpaceLeftUnderLimit();
    const std::string root = GetCachingPath(std::string(), false);
    uint64_t disk = 0;
    // The root is created first so that the disk query has an existing path. When any step fails,
    // the limit alone decides.
    if (!root.empty() && CreateDirectoryRecursive(root) && GetFileSystem().GetAvailableDiskSpace(root.c_str(), disk))
        return std::min(disk, left);
    return left;
}

bool Cache::FreeSpace(uint64_t bytes)
{
    return Evict(bytes, true);
}

bool Cache::FreeSpaceWithinLimit(uint64_t bytes)
{
    return Evict(bytes, false);
}

// Does more than ask: when the earlier checks pass it deletes the folder, so the caller must drop
// the entry on true. It reads m_InUse without locking and relies on the caller holding m_Lock.
bool Cache::CanEvict(const CacheEntry& entry)
{
    return DirectoryExists(entry.path.c_str()) && m_InUse.count(entry.path) == 0 && !IsFileLocked(entry.path.c_str()) &&
           DeleteRecursive(entry.path.c_str());
}

// With a limit of 100, 90 used and 30 wanted, 10 are free; evicting a first entry of 25 leaves 65
// used and 35 free, and the loop ends. Entries that cannot go are passed over. Those already
// evicted stay deleted even if the result is false.
bool Cache::Evict(uint64_t bytes, bool askDisk)
{
    MutexLock hold(m_Lock);
    uint64_t free = askDisk ? GetSpaceFree() : GetSpaceLeftUnderLimit();
    auto it = m_Entries.begin();
    while (free < bytes && it != m_Entries.end())
    {
        if (!CanEvict(it->second))
        {
            ++it;
            continue;
        }
        const int64_t size = it->second.size;
        m_BytesUsed -= int32_t(size);
        it = m_Entries.erase(it);
        // With askDisk the entry's size is added to the first reading instead of asking the disk
        // again after each deletion.
        free = askDisk ? free + uint64_t(size) : GetSpaceLeftUnderLimit();
    }
    return free >= bytes;
}

CachingManager::~CachingManager()
{
    KV_DELETE(m_CurrentCache, kMemFile);
}

void CachingManager::Init()
{
    KV_DELETE(m_CurrentCache, kMemFile);
    // SetCache deletes this pointer again, so it has to be null by then.
    m_CurrentCache = nullptr;
    SetCache(GetSharedFolderName(), kCacheUnlimitedBytes);
    CleanupCachingTemp();
    m_Ready = true;
    m_CompressionEnabled = true;
}

// The old cache goes first, which joins its index thread before a new one starts. References
// obtained from GetCurrentCache end here.
void CachingManager::SetCache(const std::string& name, int64_t maximumBytes)
{
    KV_DELETE(m_CurrentCache, kMemFile);
    m_CurrentCache = KV_NEW(Cache, kMemFile, name, maximumBytes);
    // Runs before Initialize, which then reads back the renewed expiration time. The index is
    // still empty, so the oldest time is 0 until ReadIndex writes the file again.
    if (DirectoryExists(GetCachingPath(name, false).c_str()))
        m_CurrentCache->WriteInfo(true);
    m_CurrentCache->Initialize(true);
}

namespace
{
constinit RuntimeStatic<CachingManager> g_CachingManager(kMemFile, 16);
[[maybe_unused]] const bool g_CachingManagerListed =
    (g_CachingManager.Initialize("Files", "CachingManager", kRuntimeStaticConstructOnFirstAccess, 0), true);
} // namespace

CachingManager& GetCachingManager()
{
    static Mutex creation;
    // Held through Init, so threads that arrive during the first call wait for a manager that is
    // fully set up.
    MutexLock hold(creation);
    if (!g_CachingManager.Exists())
        g_CachingManager.Get()->Init();
    return *g_CachingManager.Get();
}

std::string GetCachingRoot()
{
    const std::string library = GetLibraryFolderPath();
    return library.empty() ? std::string() : JoinPath(library, kCachingRootName);
}

std::string GetCachingPath(const std::string& subPath, bool create)
{
    const std::string root = GetCachingRoot();
    if (subPath.empty() && !create)
        return root;
    const std::string path = JoinPath(root, subPath);
    // Without create the joined path is returned untested, even for an unknown root; with create
    // an unknown root gives an empty string.
    if (!create || root.empty())
        return create ? std::string() : path;
    if (!DirectoryExists(path.c_str()))
    {
        // Shared by all callers, so threads that find a folder missing create it one after
        // another.
        static Mutex creation;
        MutexLock hold(creation);
        if (!CreateDirectoryRecursive(path))
            return std::string();
    }
    return path;
}

std::string GetCachingTempFolder()
{
    const std::string temp = GetCachingPath(kCachingTempName, true);
    if (temp.empty())
    {
        KV_LOG_ERROR("Failed to get Caching Temp directory!");
        return std::string();
    }
    return CreateUniqueTemporaryFolder(temp + "/", kCacheTemporaryFolderAttempts);
}

void CleanupCachingTemp()
{
    // Asks without create, so a clean-up does not make the Temp folder just to empty it.
    const std::string temp = GetCachingPath(kCachingTempName, false);
    if (!DirectoryExists(temp.c_str()))
        return;
    std::set<std::string> items;
    GetFolderContents(temp.c_str(), 0, items);
    for (const std::string& item : items)
    {
        // A leftover lock file alone does not save a folder; IsFileLocked must also report it as
        // held.
        if (FileExists(JoinPath(item, kCacheLockFileName).c_str()) && IsFileLocked(item.c_str()))
            continue;
        DeleteRecursive(item.c_str());
    }
}

// Expects a negative first line, then the time, the file count and one name per line. The time is
// stored before the count line is checked, so it can be set although the result is false.
bool ReadEntryInfo(const std::string& folder, int64_t* time, std::vector<std::string>* files)
{
    bool found = false;
    const std::vector<std::string> lines = ReadRecordLines(InfoPathOf(folder), found);
    if (!found || lines.empty() || ReadRecordNumber(lines[0]) >= 0 || lines.size() < 2)
        return false;
    if (time)
        *time = ReadRecordNumber(lines[1]);
    if (lines.size() < 3)
        return false;
    if (!files)
        return true;
    const int32_t count = ReadRecordNumber(lines[2]);
    files->clear();
    if (count < 1)
        return true;
    // The names start at the fourth line. A count of 2 with a single name left stops the loop at
    // one file, and the comparison below then rejects the record.
    for (int32_t i = 0; i < count && size_t(i) + 3 < lines.size(); ++i)
        files->push_back(lines[size_t(i) + 3]);
    return files->size() == size_t(count);
}

// One file "__data" at time 5 gives "-1", "5", "1", "__data", each with a newline, 14 bytes in
// all. The text is never empty, so 0 can stand for failure.
size_t WriteEntryInfo(const std::string& folder, const std::vector<std::string>& files, int64_t time)
{
    std::string text = "-1\n" + IntToString(int32_t(time)) + "\n" + std::to_string(files.size()) + "\n";
    for (const std::string& file : files)
        text += file + "\n";
    return WriteCacheRecord(InfoPathOf(folder), text) ? text.size() : 0;
}

size_t WriteEntryInfoNow(const std::string& folder, const std::vector<std::string>& files)
{
    return WriteEntryInfo(folder, files, GetCachingTime());
}

// A lock file makes the item incomplete whether or not anyone holds it; ReadIndex asks about the
// holder separately before deleting.
bool IsCompleteCacheEntry(const std::string& folder)
{
    std::vector<std::string> files;
    if (!ReadEntryInfo(folder, nullptr, &files) || FileExists(JoinPath(folder, kCacheLockFileName).c_str()))
        return false;
    for (const std::string& file : files)
    {
        if (!FileExists(JoinPath(folder, file).c_str()))
            return false;
    }
    return true;
}

// A lone expiration line is accepted and leaves oldestTime untouched. The expiration is stored
// before the format is checked, so callers should use it only on true.
bool ReadCacheInfo(const std::string& folder, int64_t* expiration, int64_t* oldestTime)
{
    bool found = false;
    const std::vector<std::string> lines = ReadRecordLines(InfoPathOf(folder), found);
    if (lines.empty())
        return false;
    if (expiration)
        *expiration = ReadRecordNumber(lines[0]);
    if (lines.size() < 2)
        return true;
    if (ReadRecordNumber(lines[1]) < 1 || lines.size() < 3)
        return false;
    if (oldestTime)
        *oldestTime = ReadRecordNumber(lines[2]);
    return true;
}

// An existing destination is refused, never merged or replaced, and the source then stays where it
// is.
bool MoveCacheFolder(const std::string& source, const std::string& destination)
{
    FileEntry from(source);
    FileEntry to(destination);
    if (to.Exists())
    {
        KV_LOG_ERROR(FormatString("Unable to move cache folder '%s' to '%s': destination exists", source.c_str(),
                                  destination.c_str()));
        return false;
    }
    if (!MoveFileOrDirectory(from, to, 0))
    {
        KV_LOG_ERROR(FormatString("Unable to move cache folder '%s' to '%s': error code - %d", source.c_str(),
                                  destination.c_str(), from.GetError()));
        return false;
    }
    SetFileFlags(destination.c_str(), kFileFlagExcludeFromBackup, 0);
    return true;
}

uint64_t GetFolderSize(const std::string& path)
{
    if (!DirectoryExists(path.c_str()))
        return 0;
    std::set<std::string> items;
    GetFolderContents(path.c_str(), 0, items);
    uint64_t size = 0;
    // Subfolders are added through recursion; a folder contributes just the files inside it.
    for (const std::string& item : items)
        size += DirectoryExists(item.c_str()) ? GetFolderSize(item) : GetFileLength(item.c_str());
    return size;
}

