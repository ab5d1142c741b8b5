#include "Runtime/Files/FileSystem.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Files/Archive/ArchiveFileSystem.h"
#include "Runtime/Files/HandlerChain.h"
#include "Runtime/Files/LocalFileSystem.h"
#include "Runtime/Files/MemoryFileSystem.h"

namespace
{
FileSystem* g_FileSystem = nullptr;

struct CurrentDirectory
{
    Mutex lock;
    std::string path;
};

CurrentDirectory& GetCurrentDirectoryRecord()
{
    static CurrentDirectory record;
    return record;
}
} // namespace

FileSystem& GetFileSystem()
{
    return *g_FileSystem;
}

void CreateFileSystem()
{
    if (!g_FileSystem)
        g_FileSystem = KV_NEW(FileSystem, kMemFile);
}

void DestroyFileSystem()
{
    KV_DELETE(g_FileSystem, kMemFile);
    g_FileSystem = nullptr;
    FileSystem::SetCurrentDirectory("");
}

FileSystem::FileSystem()
{
    m_LocalHandler = KV_NEW(LocalFileSystemiPhone, kMemFile);
    m_RootHandler = m_LocalHandler;
    m_MemoryFileSystem = KV_NEW(MemoryFileSystem, kMemFile, kMemoryFileSystemPrefix);
}

FileSystem::~FileSystem()
{
    KV_DELETE(m_MemoryFileSystem, kMemFile);
    KV_DELETE(m_PlayerDataArchive, kMemFile);
    KV_DELETE(m_RootChain, kMemFile);
    KV_DELETE(m_LocalHandler, kMemFile);
}

FileSystemHandler* FileSystem::FindHandler(const char* path)
{
    MutexLock hold(m_MountedHandlersLock);
    for (auto it = m_MountedHandlers.rbegin(); it != m_MountedHandlers.rend(); ++it)
    {
        if ((*it)->Handles(path))
            return *it;
    }
    return m_RootHandler;
}

void FileSystem::MountHandler(FileSystemHandler* handler)
{
    if (!handler)
        return;
    MutexLock hold(m_MountedHandlersLock);
    m_MountedHandlers.push_back(handler);
}

void FileSystem::UnmountHandler(FileSystemHandler* handler)
{
    MutexLock hold(m_MountedHandlersLock);
    std::erase(m_MountedHandlers, handler);
}

void FileSystem::MountPlayerDataArchive(const char* mountPoint, const char* archivePath)
{
    FileEntry archive(archivePath);
    if (!archive.Exists())
        return;
    if (m_PlayerDataArchive)
    {
        ConsolePrint("Player data archive is already mounted!");
        return;
    }
    ArchiveFileSystem* archiveFileSystem = KV_NEW(ArchiveFileSystem, kMemFile, mountPoint);
    if (!archiveFileSystem->MountArchive(archivePath, ""))
    {
        ConsolePrint("Failed to install Player data archive: %s!", archivePath);
        KV_DELETE(archiveFileSystem, kMemFile);
        return;
    }
    HandlerChain* chain = KV_NEW(HandlerChain, kMemFile);
    chain->Add(m_LocalHandler);
    chain->Add(archiveFileSystem);
    m_PlayerDataArchive = archiveFileSystem;
    m_RootChain = chain;
    MutexLock hold(m_MountedHandlersLock);
    m_RootHandler = chain;
}

MemoryFileSystem* FileSystem::AcquireMemoryFileSystem()
{
    MutexLock hold(m_Lock);
    if (m_MemoryFileSystemUses++ == 0 && m_MemoryFileSystem)
        MountHandler(m_MemoryFileSystem);
    return m_MemoryFileSystem;
}

std::string FileSystem::ToAbsolutePath(const char* path)
{
    if (IsAbsolutePathForMountedHandler(path))
        return path;
    return m_LocalHandler->ToAbsolutePath(path);
}

bool FileSystem::IsAbsolutePath(const char* path)
{
    return IsAbsolutePathForMountedHandler(path) || m_LocalHandler->IsAbsolutePath(path);
}

bool FileSystem::IsAbsolutePathForMountedHandler(const char* path)
{
    MutexLock hold(m_MountedHandlersLock);
    return std::any_of(m_MountedHandlers.rbegin(), m_MountedHandlers.rend(),
                       [path](FileSystemHandler* handler) { return handler->IsAbsolutePath(path); });
}

std::string FileSystem::GetCurrentDirectory()
{
    CurrentDirectory& record = GetCurrentDirectoryRecord();
    MutexLock hold(record.lock);
    return record.path;
}

std::string FileSystem::SetCurrentDirectory(const char* path)
{
    CurrentDirectory& record = GetCurrentDirectoryRecord();
    MutexLock hold(record.lock);
    std::string previous = record.path;
    record.path.assign(path, strnlen(path, kMaxFilePathLength));
    return previous;
}

bool FileSystem::Delete(const char* path, bool recursive)
{
    FileEntry entry(path);
    return entry.Delete(recursive);
}

bool FileSystem::Enumerate(const char* path, FolderEntries& records, bool recursive, uint32_t options)
{
    // The path is taken as given: no separator conversion.
    FileEntry entry;
    FileSystemHandler* handler = FindHandler(path);
    entry.SetPathUnconverted(path, handler);
    uint64_t progress = 0;
    return entry.GetOwner() && entry.GetOwner()->Enumerate(entry, records, recursive, &progress, options);
}

std::string FileSystem::GetApplicationPath()
{
    return m_LocalHandler->GetApplicationPath();
}

std::string FileSystem::GetLastErrorText()
{
    return m_LocalHandler->GetLastErrorText();
}

bool FileSystem::GetAvailableDiskSpace(const char* path, uint64_t& bytes)
{
    return m_LocalHandler->GetAvailableDiskSpace(path, bytes);
}
