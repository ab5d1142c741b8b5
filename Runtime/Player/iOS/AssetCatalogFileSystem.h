#pragma once
// The application's asset catalog as a read-only file system: a path that begins with the
// handler's prefix names a data asset (the prefix, then any "/", then the asset's name), and
// opening it reads the asset's bytes. Everything that would change a file is refused. The
// engine mounts one handler with the prefix "res:" at start-up.
#include <string>

#include "Runtime/Files/FileSystemHandler.h"

constexpr const char* kAssetCatalogPrefix = "res:";

class AssetCatalogFileSystemHandler : public FileSystemHandler
{
public:
    explicit AssetCatalogFileSystemHandler(const char* prefix) : m_Prefix(prefix) {}
    ~AssetCatalogFileSystemHandler() override = default;

    bool Open(FileEntry& entry, int32_t mode, uint32_t options) override;
    bool ReadAt(FileEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool WriteAt(FileEntry&, uint64_t, uint64_t, const void*, uint64_t*) override { return false; }
    bool Write(FileEntry&, uint64_t, const void*, uint64_t*) override { return false; }
    bool Close(FileEntry& entry) override;
    bool Seek(FileEntry& entry, int64_t offset, int32_t origin) override;
    uint64_t GetPosition(FileEntry& entry) override;
    bool SetLength(FileEntry&, uint64_t) override { return false; }
    uint64_t GetLength(FileEntry& entry) override;

    bool Handles(const char* path) override { return HasPrefix(path); }
    std::string ToAbsolutePath(const char* path) override;
    bool IsAbsolutePath(const char* path) override { return HasPrefix(path); }
    void InitEntry(FileEntry& entry) override;
    const char* GetName() override { return "AssetCatalog"; }
    bool IsDirectory(FileEntry&) override { return false; }
    bool CreateAsDirectory(FileEntry&) override { return false; }
    bool Delete(FileEntry&, bool) override { return false; }
    // Nothing can change the catalog, so there is nothing to lock against.
    bool Lock(FileEntry&, int32_t) override { return true; }
    bool Enumerate(FileEntry&, FolderEntries&, bool, uint64_t*, uint32_t) override { return false; }
    bool Exists(FileEntry& entry) override;

    // The asset name of a path: what follows the prefix, without the slashes that begin it.
    std::string AssetName(const char* path) const;

private:
    bool HasPrefix(const char* path) const;

    std::string m_Prefix;
};

// Mounts the process's "res:" handler in the current file-system front (the handler lives for
// the process; a front made again after a clean-up gets it mounted again).
void MountAssetCatalogFileSystem();
