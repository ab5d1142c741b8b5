/*
 * Writes a downloaded bundle into the cache and opens it again later. Prepare picks a temporary
 * folder, the caller fills it under a lock, and Commit turns it into an indexed item; m_Folder
 * carries the current place from step to step. OpenCacheEntry is the reading side and removes
 * items that turn out to be unusable.
 */
#include "Runtime/Files/Downloads/CacheEntryWriter.h"

#include <vector>

#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/PathUtilities.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Files/ApplicationFolders.h"
#include "Runtime/Files/Bundles/CachingManager.h"
#include "Runtime/Files/FileOperations.h"

namespace
{
Cache& CurrentCache()
{
    return GetCachingManager().GetCurrentCache();
}

// The item's folder in the cache; empty when there is no caching root to put it under.
std::string EntryFolder(const std::string& entryName)
{
    return GetCachingRoot().empty() ? std::string() : CurrentCache().GetEntryPath(entryName, false);
}
} // namespace

CacheEntryWriter::CacheEntryWriter(std::string entryName) : m_EntryName(std::move(entryName))
{
}

std::string CacheEntryWriter::GetDataPath() const
{
    return JoinPath(m_Folder, kCacheDataFileName);
}

bool CacheEntryWriter::Prepare(uint64_t neededBytes)
{
    const std::string entry = EntryFolder(m_EntryName);
    // An empty name must stop here: GetEntryPath would give the cache's own folder for it, and the
    // deletion below would take every item.
    if (m_EntryName.empty() || entry.empty())
        return false;
    Cache& cache = CurrentCache();
    // An older copy that a loaded bundle still reads from stays where it is.
    if (DirectoryExists(entry.c_str()) && (cache.IsInUse(entry) || !DeleteRecursive(entry.c_str())))
    {
        KV_LOG_WARNING(FormatString("Couldn't remove existing cached file '%s'.", entry.c_str()));
        return false;
    }
    // Eviction is asked for only when the free space is too small, so a write that fits costs no
    // other item.
    if (cache.GetSpaceFree() < neededBytes && !cache.FreeSpace(neededBytes))
    {
        KV_LOG_WARNING("Not enough space in cache to write file.");
        return false;
    }
    const std::string temp = GetCachingTempFolder();
    if (temp.empty() || !CreateDirectory(temp.c_str()))
    {
        KV_LOG_WARNING(FormatString("Couldn't create temporary cache directory '%s'!", temp.c_str()));
        return false;
    }
    // Set last, so a Prepare that fails on a new writer leaves the folder empty.
    m_Folder = temp;
    return true;
}

bool CacheEntryWriter::WriteRecord(const std::string& sourceName)
{
    const size_t recordSize = WriteEntryInfoNow(m_Folder, {kCacheDataFileName});
    if (recordSize == 0)
    {
        m_Message = FormatString("Couldn't write cache header file when caching AssetBundle '%s'.", sourceName.c_str());
        return false;
    }
    // A record of 23 bytes with 300 bytes of data counts as 323. The lock file is left out, as it
    // is gone before the item is indexed.
    m_ItemSize = recordSize + GetFileLength(GetDataPath().c_str());
    return true;
}

void CacheEntryWriter::RemoveLock(File& lockFile)
{
    // The lock is released and the file closed before it is deleted, because some platforms refuse
    // to delete an open file.
    lockFile.Lock(kFileUnlock);
    lockFile.Close();
    DeleteRecursive(JoinPath(m_Folder, kCacheLockFileName).c_str());
}

bool CacheEntryWriter::MoveIntoPlace(const std::string& sourceName)
{
    Cache& cache = CurrentCache();
    if (cache.GetEntryPath(std::string(), true).empty())
    {
        m_Message = FormatString("Couldn't create cache folder '%s' when caching AssetBundle '%s'.", m_Folder.c_str(),
                                 sourceName.c_str());
        return false;
    }
    const std::string destination = cache.GetEntryPath(m_EntryName, false);
    if (!MoveCacheFolder(m_Folder, destination))
    {
        m_Message = FormatString("Couldn't move cache data '%s' into place '%s' when caching AssetBundle '%s'.",
                                 m_Folder.c_str(), destination.c_str(), sourceName.c_str());
        return false;
    }
    // From here on GetDataPath points into the item, which the next line and Index rely on.
    m_Folder = destination;
    SetExcludedFromBackup(GetDataPath().c_str(), true);
    return true;
}

void CacheEntryWriter::Index()
{
    Cache& cache = CurrentCache();
    // Marked before it is added, so that eviction never finds the new item in the index
    // unprotected.
    cache.MarkInUse(m_Folder);
    cache.AddEntry(m_Folder, int64_t(m_ItemSize));
}

bool CacheEntryWriter::Commit(const std::string& sourceName, File& lockFile)
{
    if (!WriteRecord(sourceName))
        return false;
    // Must come before the move: start-up takes an item with an unheld "__lock" for an unfinished
    // one and removes it.
    RemoveLock(lockFile);
    if (!MoveIntoPlace(sourceName))
        return false;
    Index();
    return true;
}

std::string OpenCacheEntry(const std::string& entryName, const std::function<bool(const std::string& dataPath)>& open)
{
    const std::string entry = EntryFolder(entryName);
    if (entryName.empty() || entry.empty())
        return std::string();
    Cache& cache = CurrentCache();
    std::vector<std::string> files;
    if (ReadEntryInfo(entry, nullptr, &files))
    {
        // Read once, so that the record on disk and the index get the same time.
        const int64_t now = GetCachingTime();
        WriteEntryInfo(entry, files, now);
        cache.TouchEntry(entry, now);
        if (open(JoinPath(entry, kCacheDataFileName)))
        {
            cache.MarkInUse(entry);
            return entry;
        }
    }
    // Reached both for an invalid record and for data that did not open.
    if (!cache.IsInUse(entry))
        DeleteRecursive(entry.c_str());
    return std::string();
}
