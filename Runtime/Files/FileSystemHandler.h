#pragma once
// The interface every file-system handler implements: FileAccessorHandler opens an entry and
// does its input and output, FileSystemHandler adds the questions and operations on paths.
// The operations a handler leaves out answer as this base does: most set error 15 (not
// supported) on the entry and answer false; handlers never log.
#include <cstdint>
#include <string>

#include "Runtime/Core/Application/DateTime.h"
#include "Runtime/Core/Memory/DynamicArrayFwd.h"

class FileEntry;

constexpr size_t kFilePathBufferSize = 1040;
constexpr size_t kMaxFilePathLength = kFilePathBufferSize - 1;

enum FileErrorCode : int32_t
{
    kFileErrorNone = 0,
    kFileErrorNotFound = 1,
    kFileErrorAccessDenied = 9,
    kFileErrorCrossDevice = 10,
    kFileErrorOther = 14,
    kFileErrorNotSupported = 15,
};

enum FileOpenMode : int32_t
{
    kFileReadMode = 0,
    kFileWriteMode = 1,
    kFileReadWriteMode = 2,
    kFileAppendMode = 3,
};

enum FileSeekOrigin : int32_t
{
    kFileSeekBegin = 1,
    kFileSeekCurrent = 2,
    kFileSeekEnd = 3,
};

enum FileLockOperation : int32_t
{
    kFileLockShared = 1,
    kFileLockExclusive = 2,
    kFileUnlock = 8,
};

// Bits of the enumeration options; each set bit skips one kind of name (0 lists everything).
enum FolderEnumerateOptions : uint32_t
{
    kEnumerateSkipHiddenFiles = 0x02,
    kEnumerateSkipHiddenFolders = 0x04,
    kEnumerateSkipFiles = 0x08,
    kEnumerateSkipFolders = 0x10,
    kEnumerateSkipDotCvsAndBackupNames = 0x20,
    kEnumerateSkipTmpFiles = 0x40,
};

// One record of a folder listing.
struct FolderEntry
{
    char path[kFilePathBufferSize] = {};
    DateTime modificationTime;
    bool isFolder = false;
    bool isSymLink = false;
    bool isHidden = false;
};

using FolderEntries = dynamic_array<FolderEntry>;

// Fills a record's path with at most kMaxFilePathLength bytes of the text.
void SetFolderEntryPath(FolderEntry& record, const std::string& path);

// Whether the enumeration options skip a name (the last path component) of the given kind.
bool IsSkippedByEnumerateOptions(const char* name, bool isFolder, bool isHidden, uint32_t options);

struct FileEntryValue128
{
    uint32_t words[4] = {};

    bool IsZero() const { return (words[0] | words[1] | words[2] | words[3]) == 0; }
};

class FileAccessorHandler
{
public:
    FileAccessorHandler() = default;
    FileAccessorHandler(const FileAccessorHandler&) = delete;
    FileAccessorHandler& operator=(const FileAccessorHandler&) = delete;
    virtual ~FileAccessorHandler() = default;

    virtual bool Open(FileEntry& entry, int32_t mode, uint32_t options) = 0;
    virtual bool ReadAt(FileEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) = 0;
    virtual bool Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead) = 0;
    virtual bool WriteAt(FileEntry& entry, uint64_t position, uint64_t size, const void* buffer,
                         uint64_t* bytesWritten) = 0;
    virtual bool Write(FileEntry& entry, uint64_t size, const void* buffer, uint64_t* bytesWritten) = 0;
    virtual bool Close(FileEntry& entry) = 0;
    virtual bool Seek(FileEntry& entry, int64_t offset, int32_t origin) = 0;
    virtual uint64_t GetPosition(FileEntry& entry) = 0;
    virtual bool SetLength(FileEntry& entry, uint64_t size) = 0;
    virtual uint64_t GetLength(FileEntry& entry) = 0;
};

class FileSystemHandler : public FileAccessorHandler
{
public:
    virtual bool Handles(const char* path) = 0;
    virtual std::string ToAbsolutePath(const char* path) = 0;
    virtual bool IsAbsolutePath(const char* path) = 0;
    virtual void InitEntry(FileEntry& entry) = 0;
    virtual void ReleaseEntry(FileEntry&) {}
    virtual const char* GetName() = 0;
    virtual bool GetParentDirectory(const char*, std::string&) { return false; }
    virtual const char* GetLastPathComponent(const char*) { return nullptr; }
    virtual bool IsDirectory(FileEntry& entry) = 0;
    virtual bool QueryEntryFlag(FileEntry& entry);
    virtual bool IsSymLink(FileEntry& entry);
    virtual DateTime GetLastModificationTime(FileEntry& entry);
    virtual bool IsLocked(FileEntry& entry);
    virtual uint32_t GetFileFlags(FileEntry&) { return 0; }
    virtual bool SetFileFlags(FileEntry&, uint32_t, uint32_t) { return false; }
    virtual bool CreateAsFile(FileEntry&) { return false; }
    virtual bool CreateAsDirectory(FileEntry& entry) = 0;
    virtual bool Delete(FileEntry& entry, bool recursive) = 0;
    virtual bool DeleteRecursive(FileEntry& entry);
    virtual bool ResolveSymLink(FileEntry& entry, FileEntry& target);
    virtual bool Lock(FileEntry& entry, int32_t operation) = 0;
    virtual bool Copy(FileEntry& source, FileEntry& destination);
    virtual bool Move(FileEntry& source, FileEntry& destination);
    virtual FileEntryValue128 GetEntryValue128(FileEntry&) { return {}; }
    virtual bool ExistsWithOptions(FileEntry& entry, uint32_t options);
    virtual bool Enumerate(FileEntry& entry, FolderEntries& records, bool recursive, uint64_t* reserved,
                           uint32_t options) = 0;
    virtual bool ReservedEntryOperation(FileEntry& entry);
    virtual bool Exists(FileEntry& entry) = 0;

protected:
    // Marks an operation this handler does not implement: error 15 on the entry, false.
    static bool NotSupported(FileEntry& entry);
};
