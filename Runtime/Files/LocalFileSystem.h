#pragma once
// The device's own files through POSIX calls and stdio streams. LocalFileSystemPosix serves
// every operation; LocalFileSystemiPhone replaces the application folders, the caches folder
// and the file flags (exclusion from backup) with the device's answers.
#include <string>

#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Files/FileSystemHandler.h"

// Bits of the file flags; both stand for exclusion from the system backup.
enum LocalFileFlags : uint32_t
{
    kFileFlagExcludeFromBackup = 1,
    kFileFlagDontBackup = 8,
};

// Applies the backup bits of a file-flags change to a path: when the mask touches them, sets or
// removes the path's backup-exclusion attribute. True when the mask leaves them alone.
bool SetBackupExclusionFlags(const char* path, uint32_t mask, uint32_t flags);

// The error code of a system error number: 0, 9 access denied, 1 not found, 10 cross-device,
// 14 anything else.
int32_t ClassifySystemError(int systemError);

class LocalFileSystemHandler : public FileSystemHandler
{
public:
    virtual std::string GetApplicationContentsPath() = 0;
    virtual std::string GetApplicationPath() = 0;
    virtual std::string GetManagedFolder() = 0;
    virtual std::string GetDataFolder() = 0;
    virtual std::string GetTemporaryCachePath() = 0;
    virtual std::string GetUserDataFolder() = 0;
    virtual std::string GetUserConfigFolder() = 0;
    virtual std::string GetLastErrorText() = 0;
    virtual bool QueryLocalFlag() = 0;
    virtual bool GetAvailableDiskSpace(const char* path, uint64_t& bytes) = 0;
};

class LocalFileSystemPosix : public LocalFileSystemHandler
{
public:
    bool Open(FileEntry& entry, int32_t mode, uint32_t options) override;
    bool ReadAt(FileEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool WriteAt(FileEntry& entry, uint64_t position, uint64_t size, const void* buffer,
                 uint64_t* bytesWritten) override;
    bool Write(FileEntry& entry, uint64_t size, const void* buffer, uint64_t* bytesWritten) override;
    bool Close(FileEntry& entry) override;
    bool Seek(FileEntry& entry, int64_t offset, int32_t origin) override;
    uint64_t GetPosition(FileEntry& entry) override;
    bool SetLength(FileEntry& entry, uint64_t size) override;
    uint64_t GetLength(FileEntry& entry) override;

    bool Handles(const char*) override { return true; }
    std::string ToAbsolutePath(const char* path) override;
    bool IsAbsolutePath(const char* path) override { return path[0] == '/'; }
    void InitEntry(FileEntry& entry) override;
    const char* GetName() override { return "Local"; }
    bool GetParentDirectory(const char* path, std::string& parent) override;
    const char* GetLastPathComponent(const char* path) override;
    bool IsDirectory(FileEntry& entry) override;
    bool QueryEntryFlag(FileEntry&) override { return false; }
    bool IsSymLink(FileEntry& entry) override;
    DateTime GetLastModificationTime(FileEntry& entry) override;
    bool IsLocked(FileEntry& entry) override;
    bool SetFileFlags(FileEntry&, uint32_t, uint32_t) override { return true; }
    bool CreateAsFile(FileEntry& entry) override;
    bool CreateAsDirectory(FileEntry& entry) override;
    bool Delete(FileEntry& entry, bool recursive) override;
    bool ResolveSymLink(FileEntry& entry, FileEntry& target) override;
    bool Lock(FileEntry& entry, int32_t operation) override;
    bool Copy(FileEntry& source, FileEntry& destination) override;
    bool Move(FileEntry& source, FileEntry& destination) override;
    bool ExistsWithOptions(FileEntry& entry, uint32_t options) override;
    bool Enumerate(FileEntry& entry, FolderEntries& records, bool recursive, uint64_t* reserved,
                   uint32_t options) override;
    bool Exists(FileEntry& entry) override;

    std::string GetApplicationContentsPath() override;
    std::string GetApplicationPath() override;
    std::string GetManagedFolder() override;
    std::string GetDataFolder() override;
    std::string GetTemporaryCachePath() override;
    std::string GetUserDataFolder() override { return GetUserConfigFolder(); }
    std::string GetUserConfigFolder() override;
    std::string GetLastErrorText() override { return ""; }
    bool QueryLocalFlag() override { return false; }
    bool GetAvailableDiskSpace(const char* path, uint64_t& bytes) override;

    // The home folder: HOME, else the user database's, kept once found.
    std::string GetHomeFolder();

    // The application contents path of a non-device build, given by the platform layer.
    static void SetApplicationContentsPath(const std::string& path);

private:
    std::string m_HomeFolder;
    Mutex m_HomeFolderLock;
};

class LocalFileSystemiPhone : public LocalFileSystemPosix
{
public:
    std::string GetApplicationContentsPath() override;
    std::string GetApplicationPath() override { return GetApplicationContentsPath(); }
    std::string GetTemporaryCachePath() override;
    bool SetFileFlags(FileEntry& entry, uint32_t mask, uint32_t flags) override;
};
