#pragma once
// The redirect of "archive:/" paths to the archives of loaded asset bundles. One process-wide
// handler claims every path that begins with the prefix and binds its entries to one shared
// ArchiveFileSystem that holds the readers of all loaded bundles. The handler is in the front's
// mounted list only while at least one reader is held.
#include <string>

#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Files/FileSystemHandler.h"

class ArchiveFileSystem;
class ArchiveStorageReader;

constexpr const char* kAssetBundlePathPrefix = "archive:/";

class AssetBundleFileSystem : public FileSystemHandler
{
public:
    explicit AssetBundleFileSystem(const char* prefix = kAssetBundlePathPrefix);
    ~AssetBundleFileSystem() override;

    // Publishes the reader's nodes under the prefix (the reader's own prefix first), mounting the
    // handler on the first reader. The caller keeps owning the reader.
    bool AddArchive(ArchiveStorageReader* reader);
    // Takes the reader's nodes away; the handler leaves the front with the last reader.
    void RemoveArchive(ArchiveStorageReader* reader);
    bool IsMounted();
    // Null until the first reader was added; then kept for every later bundle.
    ArchiveFileSystem* GetArchiveFileSystem() { return m_ArchiveFileSystem; }

    bool Open(FileEntry&, int32_t, uint32_t) override { return false; }
    bool ReadAt(FileEntry&, uint64_t, uint64_t, void*, uint64_t*) override { return false; }
    bool Read(FileEntry&, uint64_t, void*, uint64_t*) override { return false; }
    bool WriteAt(FileEntry&, uint64_t, uint64_t, const void*, uint64_t*) override { return false; }
    bool Write(FileEntry&, uint64_t, const void*, uint64_t*) override { return false; }
    bool Close(FileEntry&) override { return false; }
    bool Seek(FileEntry&, int64_t, int32_t) override { return false; }
    uint64_t GetPosition(FileEntry&) override { return 0; }
    bool SetLength(FileEntry&, uint64_t) override { return false; }
    uint64_t GetLength(FileEntry&) override { return 0; }

    bool Handles(const char* path) override;
    std::string ToAbsolutePath(const char* path) override;
    bool IsAbsolutePath(const char* path) override { return Handles(path); }
    void InitEntry(FileEntry& entry) override;
    void ReleaseEntry(FileEntry&) override {}
    const char* GetName() override { return "ArchiveRedirect"; }
    bool IsDirectory(FileEntry&) override { return false; }
    bool CreateAsDirectory(FileEntry&) override { return false; }
    bool Delete(FileEntry&, bool) override { return false; }
    bool Lock(FileEntry& entry, int32_t) override { return NotSupported(entry); }
    bool Enumerate(FileEntry&, FolderEntries&, bool, uint64_t*, uint32_t) override { return false; }
    bool Exists(FileEntry&) override { return false; }

private:
    // Leaves the front once no reader is held any more.
    void ReleaseIfUnused();

    std::string m_Prefix;
    ArchiveFileSystem* m_ArchiveFileSystem = nullptr;
    bool m_Mounted = false;
    Mutex m_Lock;
};

// The process-wide handler for "archive:/", made on first use and destroyed by the runtime's
// clean-up.
AssetBundleFileSystem& GetAssetBundleFileSystem();

// The folder under "archive:/" where the files of an archive whose first node has this path are
// published: the path itself for "CustomAssetBundle" and "CAB" names, the name without its
// extension for "BuildPlayer" names, each followed by "/"; empty for any other name.
std::string GetArchiveFolderName(const std::string& firstNodePath);
// "archive:/" followed by the folder name.
std::string GetArchivePathPrefix(const std::string& firstNodePath);
