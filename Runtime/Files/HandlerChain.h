#pragma once
// A handler made of other handlers, asked from the last added to the first. The root handler
// is a chain of the local handler and the player data archive, so the archive is asked first.
// After an open the entry belongs to the handler that opened it, never to the chain.
#include <vector>

#include "Runtime/Files/FileSystemHandler.h"

class HandlerChain : public FileSystemHandler
{
public:
    void Add(FileSystemHandler* handler) { m_Handlers.push_back(handler); }

    bool Open(FileEntry& entry, int32_t mode, uint32_t options) override;
    bool ReadAt(FileEntry&, uint64_t, uint64_t, void*, uint64_t*) override { return false; }
    bool Read(FileEntry&, uint64_t, void*, uint64_t*) override { return false; }
    bool WriteAt(FileEntry&, uint64_t, uint64_t, const void*, uint64_t*) override { return false; }
    bool Write(FileEntry&, uint64_t, const void*, uint64_t*) override { return false; }
    bool Close(FileEntry&) override { return true; }
    bool Seek(FileEntry&, int64_t, int32_t) override { return false; }
    uint64_t GetPosition(FileEntry&) override { return 0; }
    bool SetLength(FileEntry&, uint64_t) override { return false; }
    uint64_t GetLength(FileEntry& entry) override;

    bool Handles(const char* path) override;
    std::string ToAbsolutePath(const char* path) override;
    bool IsAbsolutePath(const char* path) override;
    void InitEntry(FileEntry& entry) override;
    const char* GetName() override { return "Chain"; }
    bool GetParentDirectory(const char* path, std::string& parent) override;
    const char* GetLastPathComponent(const char* path) override;
    bool IsDirectory(FileEntry& entry) override;
    bool QueryEntryFlag(FileEntry& entry) override;
    bool IsSymLink(FileEntry& entry) override;
    DateTime GetLastModificationTime(FileEntry& entry) override;
    bool IsLocked(FileEntry& entry) override;
    uint32_t GetFileFlags(FileEntry& entry) override;
    bool SetFileFlags(FileEntry& entry, uint32_t mask, uint32_t flags) override;
    bool CreateAsFile(FileEntry& entry) override;
    bool CreateAsDirectory(FileEntry& entry) override;
    bool Delete(FileEntry& entry, bool recursive) override;
    bool DeleteRecursive(FileEntry& entry) override { return Delete(entry, true); }
    bool ResolveSymLink(FileEntry& entry, FileEntry& target) override;
    bool Lock(FileEntry& entry, int32_t operation) override;
    bool Copy(FileEntry& source, FileEntry& destination) override;
    bool Move(FileEntry& source, FileEntry& destination) override;
    FileEntryValue128 GetEntryValue128(FileEntry& entry) override;
    bool ExistsWithOptions(FileEntry& entry, uint32_t options) override;
    bool Enumerate(FileEntry& entry, FolderEntries& records, bool recursive, uint64_t* reserved,
                   uint32_t options) override;
    bool ReservedEntryOperation(FileEntry&) override { return false; }
    bool Exists(FileEntry& entry) override;

private:
    // True at the first handler, last added first, for which the question is true.
    template <class Question>
    bool AnyHandler(Question question);
    // The last added handler that has the entry's path, or none.
    FileSystemHandler* HandlerWithEntry(FileEntry& entry);

    std::vector<FileSystemHandler*> m_Handlers;
};
