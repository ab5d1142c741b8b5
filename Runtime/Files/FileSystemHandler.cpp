#include "Runtime/Files/FileSystemHandler.h"

#include <cstring>

#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Files/FileEntry.h"

void SetFolderEntryPath(FolderEntry& record, const std::string& path)
{
    const size_t length = path.size() < kMaxFilePathLength ? path.size() : kMaxFilePathLength;
    std::memcpy(record.path, path.data(), length);
    record.path[length] = '\0';
}

bool IsSkippedByEnumerateOptions(const char* name, bool isFolder, bool isHidden, uint32_t options)
{
    if (options == 0)
        return false;
    uint32_t kindBit;
    if (isFolder)
        kindBit = isHidden ? kEnumerateSkipHiddenFolders : kEnumerateSkipFolders;
    else
        kindBit = isHidden ? kEnumerateSkipHiddenFiles : kEnumerateSkipFiles;
    if (options & kindBit)
        return true;
    if (options & kEnumerateSkipDotCvsAndBackupNames)
    {
        const size_t length = std::strlen(name);
        if (name[0] == '.' || StrICmp(name, "cvs") == 0 || (length > 0 && name[length - 1] == '~'))
            return true;
    }
    return (options & kEnumerateSkipTmpFiles) && !isFolder && EndsWithCaseInsensitive(name, std::strlen(name), ".tmp", 4);
}

bool FileSystemHandler::NotSupported(FileEntry& entry)
{
    entry.SetError(kFileErrorNotSupported);
    return false;
}

bool FileSystemHandler::QueryEntryFlag(FileEntry& entry)
{
    return NotSupported(entry);
}

bool FileSystemHandler::IsSymLink(FileEntry& entry)
{
    return NotSupported(entry);
}

DateTime FileSystemHandler::GetLastModificationTime(FileEntry& entry)
{
    NotSupported(entry);
    return {};
}

bool FileSystemHandler::IsLocked(FileEntry& entry)
{
    return NotSupported(entry);
}

bool FileSystemHandler::DeleteRecursive(FileEntry& entry)
{
    Delete(entry, true);
    return true;
}

bool FileSystemHandler::ResolveSymLink(FileEntry& entry, FileEntry&)
{
    return NotSupported(entry);
}

bool FileSystemHandler::Copy(FileEntry& source, FileEntry&)
{
    return NotSupported(source);
}

bool FileSystemHandler::Move(FileEntry& source, FileEntry&)
{
    return NotSupported(source);
}

bool FileSystemHandler::ExistsWithOptions(FileEntry& entry, uint32_t)
{
    return NotSupported(entry);
}

bool FileSystemHandler::ReservedEntryOperation(FileEntry& entry)
{
    return NotSupported(entry);
}
