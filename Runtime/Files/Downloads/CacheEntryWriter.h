#pragma once
// The download cache as a bundle load writes and opens it. A new item is written in a fresh
// folder below "Temp" whose "__lock" the writer holds locked while the data goes into "__data";
// the commit then writes the item's record, releases and removes the lock, moves the folder into
// place under the item's name and indexes it as in use. A write that stops before the move
// leaves only a temporary folder without a held lock, which the next start-up removes; one that
// stops after it leaves a complete item.
#include <cstdint>
#include <functional>
#include <string>

#include "Runtime/Files/File.h"

class CacheEntryWriter
{
public:
    // The item's name in the current cache (Cache::GetEntryName).
    explicit CacheEntryWriter(std::string entryName);
    CacheEntryWriter(const CacheEntryWriter&) = delete;
    CacheEntryWriter& operator=(const CacheEntryWriter&) = delete;

    // Removes an older copy of the item, makes room for the bytes and takes a temporary folder.
    // False, with the reason logged as a warning, when the item cannot be cached.
    bool Prepare(uint64_t neededBytes);
    // Every step of the commit, in order; the first failure stops it with its message. The lock
    // file is the open, locked "__lock" of the folder.
    bool Commit(const std::string& sourceName, File& lockFile);

    // The steps of Commit, each false with its message set.
    bool WriteRecord(const std::string& sourceName);
    void RemoveLock(File& lockFile);
    bool MoveIntoPlace(const std::string& sourceName);
    void Index();

    const std::string& GetEntryName() const { return m_EntryName; }
    // The temporary folder until the move, the item's folder after it.
    const std::string& GetFolder() const { return m_Folder; }
    std::string GetDataPath() const;
    // The message of the failed step, for the load's result.
    const std::string& GetMessage() const { return m_Message; }

private:
    std::string m_EntryName;
    std::string m_Folder;
    std::string m_Message;
    // The record and the data, as the index counts the item.
    uint64_t m_ItemSize = 0;
};

// Opens the cached copy of an item for a load: a valid record is rewritten with the current time
// and the index touched, then open is asked to open the data file; on success the item is marked
// in use and its folder given back. Anything else (no record, data that does not open) deletes
// the item, unless a loaded bundle still uses it, and gives an empty path.
std::string OpenCacheEntry(const std::string& entryName, const std::function<bool(const std::string& dataPath)>& open);
