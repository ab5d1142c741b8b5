#pragma once
// Files held in memory. MemoryFileData is a reference-counted store of bytes (fixed-size
// blocks allocated on demand, or one contiguous buffer that may be borrowed from the caller);
// MemoryFile is an open handle with its own position and access mode over one store;
// IFileAdapter lets FileAccessor open any IFile as it opens a file on disk.
#include <cstdint>

#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Semaphore.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"
#include "Runtime/Files/FileEntry.h"

// The open-file interface of memory files and archive files.
class IFile
{
public:
    IFile() = default;
    IFile(const IFile&) = delete;
    IFile& operator=(const IFile&) = delete;
    virtual ~IFile() = default;

    virtual bool IsOpen() = 0;
    virtual bool Close() = 0;
    virtual bool ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) = 0;
    virtual bool Read(uint64_t size, void* buffer, uint64_t* bytesRead) = 0;
    virtual bool WriteAt(uint64_t position, uint64_t size, const void* buffer, uint64_t* bytesWritten) = 0;
    virtual bool Write(uint64_t size, const void* buffer, uint64_t* bytesWritten) = 0;
    virtual bool Seek(int64_t offset, int32_t origin) = 0;
    virtual uint64_t GetPosition() = 0;
    virtual bool SetLength(uint64_t length) = 0;
    virtual uint64_t GetLength() = 0;
    virtual bool Flush() = 0;
};

// The input and output of handlers whose open entries hold an IFile as their native handle:
// forwarded to that file, false (or 0) when the entry has none.
template <class Handler>
class IFileEntryForwarder : public Handler
{
public:
    bool ReadAt(FileEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) override
    {
        IFile* file = FileOf(entry);
        return file && file->ReadAt(position, size, buffer, bytesRead);
    }
    bool Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead) override
    {
        IFile* file = FileOf(entry);
        return file && file->Read(size, buffer, bytesRead);
    }
    bool WriteAt(FileEntry& entry, uint64_t position, uint64_t size, const void* buffer, uint64_t* bytesWritten) override
    {
        IFile* file = FileOf(entry);
        return file && file->WriteAt(position, size, buffer, bytesWritten);
    }
    bool Write(FileEntry& entry, uint64_t size, const void* buffer, uint64_t* bytesWritten) override
    {
        IFile* file = FileOf(entry);
        return file && file->Write(size, buffer, bytesWritten);
    }
    bool Seek(FileEntry& entry, int64_t offset, int32_t origin) override
    {
        IFile* file = FileOf(entry);
        return file && file->Seek(offset, origin);
    }
    uint64_t GetPosition(FileEntry& entry) override
    {
        IFile* file = FileOf(entry);
        return file ? file->GetPosition() : 0;
    }
    bool SetLength(FileEntry& entry, uint64_t size) override
    {
        IFile* file = FileOf(entry);
        return file && file->SetLength(size);
    }

protected:
    static IFile* FileOf(FileEntry& entry) { return static_cast<IFile*>(entry.GetHandle()); }

    // Hands a freshly made file (allocated under kMemFile) to the entry, or frees it and marks
    // the entry when it did not open.
    bool BindOpenedFile(FileEntry& entry, IFile* file)
    {
        if (!file->IsOpen())
        {
            KV_DELETE(file, kMemFile);
            entry.SetError(kFileErrorOther);
            return false;
        }
        entry.BindTo(this);
        entry.SetHandle(file);
        return true;
    }

    // Frees the entry's file; false when the entry holds none.
    bool ReleaseOpenedFile(FileEntry& entry)
    {
        IFile* file = FileOf(entry);
        if (!file)
            return false;
        KV_DELETE(file, kMemFile);
        entry.SetError(kFileErrorNone);
        entry.SetHandle(nullptr);
        return true;
    }
};

class MemoryFileData : public ThreadSharedObject
{
public:
    explicit MemoryFileData(MemoryLabel label) : m_Label(label) {}

    // A contiguous view of all bytes, held (with the store's lock) until Unlock.
    virtual bool Lock(void** bytes) = 0;
    virtual void Unlock(void* bytes) = 0;
    virtual uint64_t Read(uint64_t position, uint64_t size, void* destination) = 0;
    virtual uint64_t Write(uint64_t position, uint64_t size, const void* source) = 0;
    virtual void SetLength(uint64_t length) = 0;
    virtual uint64_t GetLength() = 0;

    MemoryLabel GetLabel() const { return m_Label; }
    void Release() { ThreadSharedObject::Release(m_Label); }

protected:
    MemoryLabel m_Label;
};

// The block size of every multi-block store the engine creates.
constexpr uint64_t kMemoryFileBlockSize = 8192;

class MultiBlocksMemoryFileData : public MemoryFileData
{
public:
    MultiBlocksMemoryFileData(MemoryLabel label, uint64_t blockSize);
    ~MultiBlocksMemoryFileData() override;

    bool Lock(void** bytes) override;
    void Unlock(void* bytes) override;
    uint64_t Read(uint64_t position, uint64_t size, void* destination) override;
    uint64_t Write(uint64_t position, uint64_t size, const void* source) override;
    void SetLength(uint64_t length) override;
    uint64_t GetLength() override;

    // Number of blocks that were written and are allocated.
    size_t GetAllocatedBlockCount();

private:
    void ResizeBlockTable(size_t count);

    uint64_t m_BlockSize;
    dynamic_array<uint8_t*> m_Blocks;
    uint64_t m_Length = 0;
    Mutex m_Mutex;
};

class SingleBlockMemoryFileData : public MemoryFileData
{
public:
    // With bytes and a length the store wraps them, borrowed unless takeOwnership is set; with
    // only a length it starts empty with that much room.
    SingleBlockMemoryFileData(MemoryLabel label, void* bytes, uint64_t length, bool takeOwnership);
    ~SingleBlockMemoryFileData() override;

    bool Lock(void** bytes) override;
    void Unlock(void* bytes) override;
    uint64_t Read(uint64_t position, uint64_t size, void* destination) override;
    uint64_t Write(uint64_t position, uint64_t size, const void* source) override;
    void SetLength(uint64_t length) override;
    uint64_t GetLength() override;

private:
    // Grows the room to at least the capacity, copying a borrowed buffer into an owned one.
    bool Reserve(uint64_t capacity);

    uint8_t* m_Bytes = nullptr;
    uint64_t m_Length = 0;
    uint64_t m_Capacity = 0;
    bool m_Owned = true;
    Mutex m_Mutex;
};

// A producer/consumer queue of blocks: the writer appends, the reader reads behind it and
// releases what it has consumed; released blocks are kept for reuse. While blocking, a writer
// that finds more than 7 blocks' worth buffered waits (once per block) for the reader.
class RingBufferMemoryFileData : public MemoryFileData
{
public:
    RingBufferMemoryFileData(MemoryLabel label, uint64_t blockSize);
    ~RingBufferMemoryFileData() override;

    bool Lock(void**) override { return false; }
    void Unlock(void*) override {}
    uint64_t Read(uint64_t position, uint64_t size, void* destination) override;
    uint64_t Write(uint64_t position, uint64_t size, const void* source) override;
    void SetLength(uint64_t) override {}
    uint64_t GetLength() override;

    // Drops the whole blocks that end before the position.
    void ReleaseUpTo(uint64_t position);
    void SetBlocking(bool blocking);
    uint64_t GetReleasedOffset();

private:
    static constexpr uint64_t kBufferedBlocksBeforeWaiting = 7;

    uint8_t* GetWritePointer(uint64_t position, uint64_t& room);

    uint64_t m_BlockSize;
    uint64_t m_ReleasedOffset = 0;
    uint64_t m_BufferedLength = 0;
    dynamic_array<uint8_t*> m_Blocks;
    dynamic_array<uint8_t*> m_SpareBlocks;
    Mutex m_Mutex;
    bool m_Closing = false;
    bool m_NonBlocking = true;
    Semaphore m_WriterWakeUp;
};

class MemoryFile : public IFile
{
public:
    // Over the given store (one more reference), or over a new multi-block store of its own.
    MemoryFile(MemoryLabel label, MemoryFileData* data, int32_t mode);
    ~MemoryFile() override { Close(); }

    bool IsOpen() override { return m_Data != nullptr; }
    bool Close() override;
    bool ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Read(uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool WriteAt(uint64_t position, uint64_t size, const void* buffer, uint64_t* bytesWritten) override;
    bool Write(uint64_t size, const void* buffer, uint64_t* bytesWritten) override;
    bool Seek(int64_t offset, int32_t origin) override;
    uint64_t GetPosition() override { return m_Position; }
    bool SetLength(uint64_t length) override;
    uint64_t GetLength() override { return m_Data ? m_Data->GetLength() : 0; }
    bool Flush() override { return true; }

    MemoryFileData* GetData() const { return m_Data; }

private:
    MemoryFileData* m_Data;
    int32_t m_Mode;
    MemoryLabel m_Label;
    uint64_t m_Position = 0;
};

// Serves one FileEntry from an IFile; closing the entry destroys the adapter (and the file
// when the adapter owns it).
class IFileAdapter : public IFileEntryForwarder<FileAccessorHandler>
{
public:
    IFileAdapter(MemoryLabel label, IFile* file, bool ownsFile) : m_File(file), m_Label(label), m_OwnsFile(ownsFile) {}

    bool Open(FileEntry& entry, int32_t mode, uint32_t options) override;
    bool Close(FileEntry& entry) override;
    uint64_t GetLength(FileEntry& entry) override;

private:
    IFile* m_File;
    MemoryLabel m_Label;
    bool m_OwnsFile;
};

// An entry without a path or owner whose input/output handler is a new adapter over the file.
FileEntry MakeFileAdapterEntry(MemoryLabel label, IFile* file, bool ownsFile);
// Such an entry over caller bytes, through a single-block store and a memory file in the mode.
FileEntry MakeMemoryFileEntry(MemoryLabel label, int32_t mode, void* bytes, uint64_t length, bool takeOwnership);
