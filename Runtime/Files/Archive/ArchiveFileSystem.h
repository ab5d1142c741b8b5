/*
 * Two lifetimes meet here. The file system keeps the map from path to node, guarded by one lock,
 * and an open file keeps a reader and a node taken from that map. The file's own reference lets it
 * go on reading after its archive has been removed. Operations that would change a node or the
 * tree return false.
 */
#pragma once
// Makes the nodes of one or more archives readable as files under a mount point. A node opens
// as an ArchiveReadFile that reads its bytes through the archive's reader; nodes are read-only.
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Files/Archive/ArchiveFormat.h"
#include "Runtime/Files/FileSystemHandler.h"
#include "Runtime/Files/MemoryFile.h"

class ArchiveStorageReader;

// Reads one node as if it were a whole file: positions count from the node's start. The position
// has no lock, so threads should each open their own file.
class ArchiveReadFile : public IFile
{
public:
    // Holds a reference on the reader and one acquisition of its file while open.
    ArchiveReadFile(ArchiveStorageReader* reader, const ArchiveNode* node);
    ~ArchiveReadFile() override { Close(); }

    bool IsOpen() override { return m_Reader != nullptr; }
    bool Close() override;
    bool ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Read(uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool WriteAt(uint64_t, uint64_t, const void*, uint64_t*) override { return false; }
    bool Write(uint64_t, const void*, uint64_t*) override { return false; }
    bool Seek(int64_t offset, int32_t origin) override;
    uint64_t GetPosition() override { return m_Position; }
    bool SetLength(uint64_t) override { return false; }
    // Reads the node, which belongs to the reader; the file itself keeps that reader alive only
    // while open.
    uint64_t GetLength() override { return m_Node->size; }
    bool Flush() override { return true; }

private:
    // Null when closed or when the constructor could not acquire the file.
    ArchiveStorageReader* m_Reader;
    const ArchiveNode* m_Node;
    uint64_t m_Position = 0;
};

// Paths are accepted with or without the mount point in front.
class ArchiveFileSystem : public IFileEntryForwarder<FileSystemHandler>
{
public:
    explicit ArchiveFileSystem(const char* mountPoint);
    ~ArchiveFileSystem() override;

    // Opens the archive at the path and publishes its nodes under the prefix.
    bool MountArchive(const char* path, const char* prefix);
    // Publishes the nodes of a reader the caller opened and keeps owning.
    bool AddArchive(ArchiveStorageReader* reader);
    // Unpublishes the reader's nodes without releasing the reader. Files already open keep their
    // own reference.
    bool RemoveArchive(ArchiveStorageReader* reader);
    bool HasArchives();

    bool Open(FileEntry& entry, int32_t mode, uint32_t options) override;
    bool Close(FileEntry& entry) override;
    uint64_t GetLength(FileEntry& entry) override;

    bool Handles(const char* path) override;
    std::string ToAbsolutePath(const char* path) override;
    bool IsAbsolutePath(const char* path) override;
    void InitEntry(FileEntry& entry) override;
    const char* GetName() override { return "Archive"; }
    bool GetParentDirectory(const char* path, std::string& parent) override;
    // Returns the path unchanged, with no component split off.
    const char* GetLastPathComponent(const char* path) override { return path; }
    bool IsDirectory(FileEntry& entry) override;
    bool QueryEntryFlag(FileEntry&) override { return false; }
    bool IsSymLink(FileEntry&) override { return false; }
    // A default value for every entry; no time is looked up in the archive.
    DateTime GetLastModificationTime(FileEntry&) override { return {}; }
    bool IsLocked(FileEntry&) override { return false; }
    bool CreateAsDirectory(FileEntry&) override { return false; }
    bool Delete(FileEntry&, bool) override { return false; }
    bool DeleteRecursive(FileEntry&) override { return false; }
    bool ResolveSymLink(FileEntry&, FileEntry&) override { return false; }
    bool Lock(FileEntry&, int32_t) override { return false; }
    bool Copy(FileEntry&, FileEntry&) override { return false; }
    bool ExistsWithOptions(FileEntry&, uint32_t) override { return false; }
    bool Enumerate(FileEntry& entry, FolderEntries& records, bool recursive, uint64_t* reserved,
                   uint32_t options) override;
    bool ReservedEntryOperation(FileEntry&) override { return false; }
    bool Exists(FileEntry& entry) override;

private:
    // Both pointers are borrowed; the node lies in the reader's node list.
    struct PublishedNode
    {
        ArchiveStorageReader* reader;
        const ArchiveNode* node;
    };
    using NodeMap = std::map<std::string, PublishedNode>;

    std::string RelativePath(const char* path) const;
    // Both this and Publish expect the caller to hold m_Lock.
    const PublishedNode* FindNode(const char* path);
    void Publish(ArchiveStorageReader* reader);

    std::string m_MountPoint;
    // Readers whose nodes are published, whether mounted here or added by a caller; holds no
    // references.
    std::vector<ArchiveStorageReader*> m_Archives;
    // The readers this object owns, by archive path; it also stops a path from being mounted
    // twice.
    std::unordered_map<std::string, ArchiveStorageReader*> m_MountedPaths;
    Mutex m_Lock;
    // Sorted, so that Enumerate can start at a folder's key and walk forward from there.
    NodeMap m_NodeMap;
};
