#include "Runtime/Files/FileOperations.h"

#include <algorithm>

#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/PathUtilities.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/LocalFileSystem.h"

namespace
{
// The flags a move gives its backup: on the device, excluded from the system backup.
constexpr uint32_t kBackupFileFlagsMask = 11;
constexpr uint32_t kBackupFileFlags = 3;

const char kRollbackFailedMessage[] =
    "Error while rolling data back after failed file move operation from '%s' to '%s'. Backup is located at '%s'";
const char kCleanupFailedMessage[] = "Unable to cleanup copied data after failed file move operation from '%s' to '%s'.";

bool DeleteWithOwner(FileEntry& entry, bool recursive)
{
    return entry.GetOwner() && entry.GetOwner()->Delete(entry, recursive);
}

bool MoveWithOwner(FileEntry& source, FileEntry& destination)
{
    return source.GetOwner()->Move(source, destination);
}

void DeleteCopiedDestination(FileEntry& source, FileEntry& destination, bool recursive)
{
    if (!DeleteWithOwner(destination, recursive))
        KV_LOG_ERROR(FormatString(kCleanupFailedMessage, source.GetPath(), destination.GetPath()));
}

bool MoveByCopying(FileEntry& source, FileEntry& destination, uint32_t options)
{
    if (!CopyFileOrDirectory(source, destination, options))
    {
        DeleteCopiedDestination(source, destination, true);
        return false;
    }
    if (!source.IsDirectory())
    {
        if (DeleteWithOwner(source, false))
            return true;
        DeleteCopiedDestination(source, destination, false);
        return false;
    }
    // The source folder is first renamed aside, so that a failed delete leaves it recognisable.
    FileEntry temporary(AppendExtension(source.GetPath(), "tmp"));
    bool renamedAside = false;
    if (HaveSameHandlers(source, temporary))
    {
        renamedAside = MoveWithOwner(source, temporary);
        if (!renamedAside && source.GetError() != kFileErrorCrossDevice && source.GetError() != kFileErrorNotSupported)
        {
            DeleteCopiedDestination(source, destination, true);
            return false;
        }
    }
    else
        source.SetError(kFileErrorCrossDevice);
    if (!renamedAside)
        temporary.CopyFrom(source);
    if (DeleteWithOwner(temporary, true))
        return true;
    source.SetError(temporary.GetError());
    if (!CopyFileOrDirectory(destination, source, 0))
    {
        LogMessage(FormatString(kRollbackFailedMessage, source.GetPath(), destination.GetPath(), destination.GetPath()),
                   0, __FILE__, __LINE__, kLogModeError | kLogModeSevere);
    }
    return false;
}
} // namespace

std::string ToAbsolutePath(const char* path)
{
    return GetFileSystem().ToAbsolutePath(path);
}

bool IsAbsoluteFilePath(const char* path)
{
    return GetFileSystem().IsAbsolutePath(path);
}

bool DirectoryExists(const char* path)
{
    FileEntry entry(ToAbsolutePath(path));
    return entry.IsExistingDirectory();
}

bool FileExists(const char* path)
{
    FileEntry entry(ToAbsolutePath(path));
    return entry.Exists() && !entry.IsDirectory();
}

bool CreateDirectory(const char* path)
{
    const std::string absolute = ToAbsolutePath(path);
    FileEntry entry(absolute);
    if (entry.Exists())
        return entry.IsDirectory();
    if (!entry.CreateAsDirectory())
    {
        ConsolePrint("CreateDirectory '%s' failed: %s\n", absolute.c_str(), GetFileSystem().GetLastErrorText().c_str());
        return false;
    }
    return true;
}

bool DeleteRecursive(const char* path)
{
    return GetFileSystem().Delete(path, true);
}

bool GetFolderContents(const char* path, uint32_t options, std::set<std::string>& paths)
{
    FileEntry entry(path);
    FolderEntries records;
    GetFileSystem().Enumerate(entry.GetPath(), records, false, options);
    for (const FolderEntry& record : records)
        paths.insert(record.path);
    return true;
}

bool ReadStringFromFile(std::string& out, const char* path)
{
    FileEntry entry(path);
    const uint64_t length = entry.GetLength();
    FileAccessor file;
    if (!file.OpenEntry(entry, kFileReadMode))
        return false;
    out.assign(size_t(length), '\0');
    uint64_t bytesRead = 0;
    const bool read = length == 0 || file.Read(length, out.data(), &bytesRead);
    file.Close();
    if (!read || bytesRead < length)
    {
        out.clear();
        return false;
    }
    return true;
}

bool WriteBytesToFile(const void* data, uint64_t size, const char* path)
{
    FileAccessor file;
    if (!file.Open(path, kFileWriteMode))
        return false;
    uint64_t written = 0;
    const bool result = file.Write(size, data, &written);
    file.Close();
    return result;
}

bool ReadFromFile(const char* path, void* buffer, uint64_t position, uint64_t size)
{
    FileAccessor file;
    if (!file.Open(path, kFileReadMode))
        return false;
    uint64_t bytesRead = 0;
    const bool result = file.ReadAt(position, size, buffer, &bytesRead);
    file.Close();
    return result;
}

uint64_t GetFileLength(const char* path)
{
    FileEntry entry(path);
    return entry.GetLength();
}

bool SetFileFlags(const char* path, uint32_t mask, uint32_t flags)
{
    FileEntry entry(path);
    return entry.SetFileFlags(mask, flags);
}

bool IsFileLocked(const char* path)
{
    FileEntry entry(path);
    return entry.IsLocked();
}

void SetCurrentDirectory(const char* path)
{
    FileSystem::SetCurrentDirectory(path);
}

void ResetCurrentDirectory()
{
    FileSystem::SetCurrentDirectory("");
}

bool HaveSameHandlers(const FileEntry& a, const FileEntry& b)
{
    return a.GetOwner() == b.GetOwner() && a.GetIOHandler() == b.GetIOHandler();
}

bool CopyFileContents(FileAccessor& source, FileAccessor& destination)
{
    const uint64_t length = source.GetLength();
    if (length == 0)
        return true;
    const uint64_t bufferSize = std::min(length, kFileCopyBufferSize);
    void* buffer = KV_MALLOC(kMemTempAlloc, bufferSize);
    uint64_t written = 0;
    bool ok = true;
    while (ok && written < length)
    {
        uint64_t bytesRead = 0;
        uint64_t bytesWritten = 0;
        // A read that succeeds with nothing while the length promises more ends the copy: the
        // source cannot give its bytes, and trying again would never finish.
        ok = source.Read(bufferSize, buffer, &bytesRead) && bytesRead > 0 &&
             destination.Write(bytesRead, buffer, &bytesWritten) && bytesWritten == bytesRead;
        written += bytesWritten;
    }
    KV_FREE(kMemTempAlloc, buffer);
    return ok && destination.Close();
}

bool CopyFileOrDirectory(FileEntry& source, FileEntry& destination, uint32_t options)
{
    if (!source.GetOwner() || !destination.GetOwner())
        return false;
    if (options & kCopyDeleteDestinationFirst)
        destination.GetOwner()->Delete(destination, true);
    if (source.IsDirectory())
    {
        destination.CreateAsDirectory();
        std::set<std::string> contents;
        GetFolderContents(source.GetPath(), 0, contents);
        for (const std::string& path : contents)
        {
            FileEntry item(path);
            FileEntry target(std::string(destination.GetPath()) + "/" + item.GetLastPathComponent());
            if (!CopyFileOrDirectory(item, target, kCopyDeleteDestinationFirst))
                return false;
        }
        return true;
    }
    if (HaveSameHandlers(source, destination))
        return source.GetOwner()->Copy(source, destination);
    FileAccessor input;
    FileAccessor output;
    if (!input.OpenEntry(source, kFileReadMode) || !output.OpenEntry(destination, kFileWriteMode))
        return false;
    return CopyFileContents(input, output);
}

bool MoveFileOrDirectory(FileEntry& source, FileEntry& destination, uint32_t options)
{
    if (!source.GetOwner() || !destination.GetOwner())
        return false;
    if (HaveSameHandlers(source, destination))
    {
        if (MoveWithOwner(source, destination))
            return true;
        if (source.GetError() != kFileErrorCrossDevice && source.GetError() != kFileErrorNotSupported)
            return false;
    }
    else
        source.SetError(kFileErrorCrossDevice);

    const bool withBackup = (options & kMoveBackupMask) == kMoveWithBackup && destination.Exists();
    FileEntry backup;
    if (withBackup)
    {
        backup.SetPath(AppendExtension(destination.GetPath(), "bak").c_str());
        if (!HaveSameHandlers(destination, backup))
        {
            destination.SetError(kFileErrorCrossDevice);
            return false;
        }
        if (!MoveWithOwner(destination, backup))
            return false;
        backup.SetFileFlags(kBackupFileFlagsMask, kBackupFileFlags);
    }

    if (!MoveByCopying(source, destination, options))
    {
        if (!withBackup)
            return false;
        if (HaveSameHandlers(backup, destination) && MoveWithOwner(backup, destination))
            return false;
        if (!HaveSameHandlers(backup, destination))
            backup.SetError(kFileErrorCrossDevice);
        LogMessage(FormatString(kRollbackFailedMessage, source.GetPath(), destination.GetPath(), backup.GetPath()), 0,
                   __FILE__, __LINE__, kLogModeError | kLogModeSevere);
        return false;
    }
    if (withBackup && !DeleteWithOwner(backup, true))
    {
        KV_LOG_ERROR(FormatString("Unable to delete backup after file move operation from '%s' to '%s'.",
                                  source.GetPath(), destination.GetPath()));
    }
    return true;
}
