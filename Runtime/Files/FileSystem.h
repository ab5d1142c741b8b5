#pragma once
// The process-wide file-system front. Every path goes to the last mounted handler that claims
// it, else to the root handler: the local handler, or once the player data archive is
// mounted, a chain that asks the archive first and the local handler second.
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Files/FileEntry.h"

class LocalFileSystemHandler;
class MemoryFileSystem;
class ArchiveFileSystem;
class HandlerChain;

// The player data archive the engine start-up mounts from the data folder.
constexpr const char* kPlayerDataArchiveName = "data.kolvi3d";

class FileSystem
{
public:
    FileSystem();
    ~FileSystem();
    FileSystem(const FileSystem&) = delete;
    FileSystem& operator=(const FileSystem&) = delete;

    FileSystemHandler* FindHandler(const char* path);
    void MountHandler(FileSystemHandler* handler);
    void UnmountHandler(FileSystemHandler* handler);
    void MountPlayerDataArchive(const char* mountPoint, const char* archivePath);
    MemoryFileSystem* AcquireMemoryFileSystem();

    LocalFileSystemHandler* GetLocalHandler() { return m_LocalHandler; }
    FileSystemHandler* GetRootHandler() { return m_RootHandler; }
    ArchiveFileSystem* GetPlayerDataArchive() { return m_PlayerDataArchive; }

    std::string ToAbsolutePath(const char* path);
    bool IsAbsolutePath(const char* path);

    // The process-wide current directory that relative local paths are joined to.
    static std::string GetCurrentDirectory();
    // Stores at most 1039 characters and returns what was stored before.
    static std::string SetCurrentDirectory(const char* path);

    bool Delete(const char* path, bool recursive);
    bool Enumerate(const char* path, FolderEntries& records, bool recursive, uint32_t options);

    std::string GetApplicationPath();
    std::string GetLastErrorText();
    bool GetAvailableDiskSpace(const char* path, uint64_t& bytes);

private:
    bool IsAbsolutePathForMountedHandler(const char* path);

    FileSystemHandler* m_RootHandler = nullptr;
    LocalFileSystemHandler* m_LocalHandler = nullptr;
    ArchiveFileSystem* m_PlayerDataArchive = nullptr;
    HandlerChain* m_RootChain = nullptr;
    MemoryFileSystem* m_MemoryFileSystem = nullptr;
    // Mounting happens while other threads choose handlers, so the list has a lock of its own.
    std::vector<FileSystemHandler*> m_MountedHandlers;
    Mutex m_MountedHandlersLock;
    Mutex m_Lock;
    int32_t m_MemoryFileSystemUses = 0;
};

FileSystem& GetFileSystem();
void CreateFileSystem();
void DestroyFileSystem();
