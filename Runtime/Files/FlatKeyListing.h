#pragma once
// Listing of handlers that keep their files as flat keys in an ordered map ("a", "a/b", "ab"):
// the keys below a folder follow the folder's own key in map order, and a child has no further
// "/" after the folder's part.
#include <string>

#include "Runtime/Files/FileSystemHandler.h"

// Whether the key lies below the folder's key ("" is the root, above every other key).
inline bool IsKeyBelowFolder(const std::string& key, const std::string& folder)
{
    if (folder.empty())
        return !key.empty();
    return key.size() > folder.size() && key.compare(0, folder.size(), folder) == 0 && key[folder.size()] == '/';
}

// Appends a record for every key from first on that lies below the folder ("" is the root),
// children only unless recursive, filtered by the options on each key's last component; paths
// are pathPrefix followed by the key. isFolder tells a map value's kind.
template <class Iterator, class IsFolder>
void AppendFlatKeyListing(Iterator first, Iterator last, const std::string& folder, bool recursive, uint32_t options,
                          const std::string& pathPrefix, IsFolder isFolder, FolderEntries& records)
{
    const size_t childStart = folder.empty() ? 0 : folder.size() + 1;
    for (Iterator it = first; it != last && it->first.compare(0, folder.size(), folder) == 0; ++it)
    {
        const std::string& key = it->first;
        if (!IsKeyBelowFolder(key, folder) || (!recursive && key.find('/', childStart) != std::string::npos))
            continue;
        const bool folderRecord = isFolder(it->second);
        const size_t slash = key.rfind('/');
        const char* name = key.c_str() + (slash == std::string::npos ? 0 : slash + 1);
        if (IsSkippedByEnumerateOptions(name, folderRecord, false, options))
            continue;
        FolderEntry record;
        SetFolderEntryPath(record, pathPrefix + key);
        record.isFolder = folderRecord;
        records.push_back(record);
    }
}
