/*
 * Declares the handler that keeps whole files in memory and the node it stores for each key. A
 * node holds one reference to its store and each open handle adds another, so the store outlives a
 * deleted or replaced node for as long as a handle is open. Input and output come from the base
 * class, which forwards them to the file held by the entry. Operations overridden here with a
 * plain false are not supported and change nothing.
 */
#pragma once
// Files and folders kept in memory under the prefix "mem:/". Keys are case-insensitive for
// ASCII letters and ignore the prefix, leading slashes and one trailing slash, so
// "mem:/Bundles/A.bin", "mem:/bundles/a.bin/" and "mem:bundles/a.bin" name one node. Nodes are
// flat: a file can exist without nodes for its folders.
#include <map>
#include <string>

#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Files/FileSystemHandler.h"
#include "Runtime/Files/MemoryFile.h"

constexpr const char* kMemoryFileSystemPrefix = "mem:/";

struct MemoryFileNode
{
    // The node owns one reference, given back when the node is removed or its store is replaced by
    // a move.
    MemoryFileData* data = nullptr; // none for a folder
    DateTime modificationTime;
    // One state for all handles, not a count; Close consults the store's reference count to learn
    // whether others remain.
    int32_t lockState = kFileUnlock;
};

class MemoryFileSystem : public IFileEntryForwarder<FileSystemHandler>
{
public:
    explicit MemoryFileSystem(const char* prefix);
    ~MemoryFileSystem() override;

    bool Open(FileEntry& entry, int32_t mode, uint32_t options) override;
    bool Close(FileEntry& entry) override;
    uint64_t GetLength(FileEntry& entry) override;

    bool Handles(const char* path) override;
    std::string ToAbsolutePath(const char* path) override;
    bool IsAbsolutePath(const char* path) override;
    void InitEntry(FileEntry& entry) override;
    const char* GetName() override { return "Memory"; }
    bool GetParentDirectory(const char* path, std::string& parent) override;
    const char* GetLastPathComponent(const char* path) override;
    bool IsDirectory(FileEntry& entry) override;
    bool QueryEntryFlag(FileEntry&) override { return false; }
    bool IsSymLink(FileEntry&) override { return false; }
    DateTime GetLastModificationTime(FileEntry& entry) override;
    bool IsLocked(FileEntry& entry) override;
    bool SetFileFlags(FileEntry&, uint32_t, uint32_t) override { return false; }
    bool CreateAsFile(FileEntry& entry) override;
    bool CreateAsDirectory(FileEntry& entry) override;
    bool Delete(FileEntry& entry, bool recursive) override;
    bool DeleteRecursive(FileEntry&) override { return false; }
    bool ResolveSymLink(FileEntry&, FileEntry&) override { return false; }
    bool Lock(FileEntry& entry, int32_t operation) override;
    bool Copy(FileEntry&, FileEntry&) override { return false; }
    bool Move(FileEntry& source, FileEntry& destination) override;
    bool ExistsWithOptions(FileEntry&, uint32_t) override { return false; }
    bool Enumerate(FileEntry& entry, FolderEntries& records, bool recursive, uint64_t* reserved,
                   uint32_t options) override;
    bool ReservedEntryOperation(FileEntry& entry) override;
    bool Exists(FileEntry& entry) override;

    std::string MakeKey(const char* path) const;

private:
    using NodeMap = std::map<std::string, MemoryFileNode*>;

    // This and the next two helpers do not lock; a caller that can run beside other threads must
    // hold m_Mutex.
    MemoryFileNode* FindNode(const std::string& key);
    MemoryFileNode* GetOrCreateNode(const std::string& key, bool asFile);
    void RemoveNode(NodeMap::iterator it);

    std::string m_Prefix;
    // The order matters: the root's empty key sorts first, and keys sharing a folder's prefix
    // stand together, which Delete and Enumerate rely on.
    NodeMap m_Nodes;
    Mutex m_Mutex;
};
