#pragma once
// FileEntry names one file: a path of at most 1039 characters with "/" separators, the handler
// that answers questions about it (owner), the handler that does its input and output, the
// open state that handler keeps and the last error code. FileAccessor opens an entry and
// forwards reads, writes and seeks to the entry's input/output handler.
#include <cstdint>
#include <string>

#include "Runtime/Files/FileSystemHandler.h"

class FileAccessor;

class FileEntry
{
public:
    FileEntry() = default;
    explicit FileEntry(const char* path) { SetPath(path); }
    explicit FileEntry(const std::string& path) { SetPath(path.c_str()); }
    FileEntry(const FileEntry& other) { CopyFrom(other); }
    FileEntry& operator=(const FileEntry& other);
    ~FileEntry();

    // Binds the entry to a path: backslashes are stored as "/", and the handler is chosen by
    // the front on the path as given.
    void SetPath(const char* path);
    // Binds the entry to a path kept exactly as given, served by the given handler.
    void SetPathUnconverted(const char* path, FileSystemHandler* handler);
    // Copies path and handlers (not the open state or the error) and lets the owner bind it.
    void CopyFrom(const FileEntry& other);

    const char* GetPath() const { return m_Path; }
    const char* GetLastPathComponent() const;

    bool Exists();
    bool IsDirectory();
    bool IsExistingDirectory();
    bool CreateAsFile();
    bool CreateAsDirectory();
    bool Delete(bool recursive);
    bool SetFileFlags(uint32_t mask, uint32_t flags);
    bool IsLocked();
    // Takes or gives back an advisory lock; a taken lock moves its open handle to the accessor
    // when one is given.
    bool Lock(int32_t operation, FileAccessor* accessor = nullptr);
    uint64_t GetLength();

    FileSystemHandler* GetOwner() const { return m_Owner; }
    FileAccessorHandler* GetIOHandler() const { return m_IOHandler; }
    void* GetHandle() const { return m_Handle; }
    int32_t GetError() const { return m_Error; }

    void SetOwner(FileSystemHandler* owner) { m_Owner = owner; }
    void SetIOHandler(FileAccessorHandler* handler) { m_IOHandler = handler; }
    void SetHandle(void* handle) { m_Handle = handle; }
    void SetError(int32_t error) { m_Error = error; }
    // Makes one handler the owner and the input/output handler.
    void BindTo(FileSystemHandler* handler)
    {
        m_Owner = handler;
        m_IOHandler = handler;
    }

private:
    void Reset();
    void Bind(const char* path, FileSystemHandler* handler, bool convertBackslashes);
    void StorePath(const char* path);

    char m_Path[kFilePathBufferSize] = {};
    FileSystemHandler* m_Owner = nullptr;
    FileAccessorHandler* m_IOHandler = nullptr;
    void* m_Handle = nullptr;
    int32_t m_Error = kFileErrorNone;
};

class FileAccessor
{
public:
    FileAccessor() = default;
    FileAccessor(const FileAccessor&) = delete;
    FileAccessor& operator=(const FileAccessor&) = delete;
    virtual ~FileAccessor();

    bool Open(const char* path, int32_t mode, uint32_t options = 0);
    bool OpenEntry(const FileEntry& entry, int32_t mode, uint32_t options = 0);
    bool Close();

    bool Read(uint64_t size, void* buffer, uint64_t* bytesRead);
    bool ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead);
    bool Write(uint64_t size, const void* buffer, uint64_t* bytesWritten);
    bool WriteAt(uint64_t position, uint64_t size, const void* buffer, uint64_t* bytesWritten);
    bool Seek(int64_t offset, int32_t origin);
    uint64_t GetPosition();
    bool SetLength(uint64_t size);
    uint64_t GetLength();

    FileEntry& GetEntry() { return m_Entry; }
    bool IsOpened() const { return m_Opened; }

    // Takes over the open handle of an entry that was just locked, so that closing this
    // accessor gives the lock back.
    void TakeOverLockedEntry(FileEntry& locked);

private:
    FileEntry m_Entry;
    bool m_Opened = false;
};
