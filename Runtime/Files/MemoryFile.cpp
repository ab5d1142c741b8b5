/*
 * Keeps file contents in memory and lets them be used through a FileEntry. The entry calls
 * IFileAdapter, which passes on an IFile; MemoryFile checks the mode and tracks the position, then
 * hands each read or write to a reference-counted MemoryFileData. That data is either a table of
 * fixed-size blocks, where a null slot reads as zeros, or one buffer that may belong to the
 * caller. The data's mutex guards its bytes and length, but a MemoryFile's position has no lock,
 * so threads may share data but not one file.
 */
#include "Runtime/Files/MemoryFile.h"

#include <algorithm>
#include <cstring>

MultiBlocksMemoryFileData::MultiBlocksMemoryFileData(MemoryLabel label, uint64_t blockSize)
    : MemoryFileData(label), m_BlockSize(blockSize), m_Blocks(label)
{
    m_Blocks.reserve(64);
}

// The table holds raw pointers, so cutting it to zero slots is what frees the blocks.
MultiBlocksMemoryFileData::~MultiBlocksMemoryFileData()
{
    ResizeBlockTable(0);
}

// Surplus blocks are freed before the resize drops their pointers, and new slots start as null.
// Growth at least doubles the capacity, so asking for 65 slots at capacity 64 reserves 128. Once
// the data is shared, callers must hold m_Mutex.
void MultiBlocksMemoryFileData::ResizeBlockTable(size_t count)
{
    for (size_t i = count; i < m_Blocks.size(); ++i)
        KV_FREE(m_Label, m_Blocks[i]);
    if (count > m_Blocks.capacity())
        m_Blocks.reserve(std::max(m_Blocks.capacity() * 2, count));
    m_Blocks.resize(count, nullptr);
}

uint64_t MultiBlocksMemoryFileData::Read(uint64_t position, uint64_t size, void* destination)
{
    MutexLock hold(m_Mutex);
    if (position >= m_Length)
        return 0;
    size = std::min(size, m_Length - position);
    uint8_t* out = static_cast<uint8_t*>(destination);
    uint64_t copied = 0;
    // Only the first block starts part-way. With blocks of 4, reading 5 bytes at position 6 takes
    // 2 bytes from offset 2 of block 1, then 3 from the start of block 2.
    uint64_t offset = position % m_BlockSize;
    for (size_t index = size_t(position / m_BlockSize); index < m_Blocks.size() && copied < size; ++index)
    {
        const uint64_t piece = std::min(m_BlockSize - offset, size - copied);
        if (m_Blocks[index])
            std::memcpy(out + copied, m_Blocks[index] + offset, size_t(piece));
        else
            std::memset(out + copied, 0, size_t(piece));
        copied += piece;
        offset = 0;
    }
    return copied;
}

uint64_t MultiBlocksMemoryFileData::Write(uint64_t position, uint64_t size, const void* source)
{
    MutexLock hold(m_Mutex);
    // One slot more than needed when the end falls on a block border: with blocks of 4, writing 4
    // bytes at 0 asks for 2 slots. The spare slot stays null and costs no block.
    const size_t needed = size_t((position + size) / m_BlockSize + 1);
    if (m_Blocks.size() < needed)
        ResizeBlockTable(needed);
    const uint8_t* in = static_cast<const uint8_t*>(source);
    uint64_t copied = 0;
    uint64_t offset = position % m_BlockSize;
    for (size_t index = size_t(position / m_BlockSize); copied < size; ++index)
    {
        // Blocks are allocated only when a write reaches them, so slots skipped by a far write
        // stay holes.
        if (!m_Blocks[index])
            m_Blocks[index] = static_cast<uint8_t*>(KV_MALLOC(m_Label, m_BlockSize));
        const uint64_t piece = std::min(m_BlockSize - offset, size - copied);
        std::memcpy(m_Blocks[index] + offset, in + copied, size_t(piece));
        copied += piece;
        offset = 0;
    }
    m_Length = std::max(m_Length, position + size);
    return size;
}

void MultiBlocksMemoryFileData::SetLength(uint64_t length)
{
    MutexLock hold(m_Mutex);
    // Rounds up: with blocks of 4, length 9 keeps 3 slots, 8 keeps 2 and 0 none. Growing adds only
    // null slots and no memory for blocks.
    ResizeBlockTable(size_t((length + m_BlockSize - 1) / m_BlockSize));
    m_Length = length;
}

uint64_t MultiBlocksMemoryFileData::GetLength()
{
    MutexLock hold(m_Mutex);
    return m_Length;
}

size_t MultiBlocksMemoryFileData::GetAllocatedBlockCount()
{
    MutexLock hold(m_Mutex);
    return size_t(std::count_if(m_Blocks.begin(), m_Blocks.end(), [](uint8_t* block) { return block != nullptr; }));
}

// Returns with the mutex held, so each call needs its Unlock on the same thread. A view that is a
// copy does not carry changes back to the blocks.
bool MultiBlocksMemoryFileData::Lock(void** bytes)
{
    m_Mutex.Lock();
    // The first block serves as the view only when it was written; a hole there (left by
    // SetLength) gets a zero-filled copy like any longer store.
    if (m_Length == 0)
        *bytes = nullptr;
    else if (m_Length <= m_BlockSize && m_Blocks[0])
        *bytes = m_Blocks[0];
    else
    {
        *bytes = KV_MALLOC(m_Label, m_Length);
        // Read takes m_Mutex again, so this relies on a mutex that its holder can lock twice.
        Read(0, m_Length, *bytes);
    }
    return true;
}

void MultiBlocksMemoryFileData::Unlock(void* bytes)
{
    // A pointer other than the first block can only be the copy made by Lock. The mutex has been
    // held since then, so other threads cannot have changed that block.
    if (bytes && (m_Blocks.empty() || bytes != m_Blocks[0]))
        KV_FREE(m_Label, bytes);
    m_Mutex.Unlock();
}

// Given bytes are used in place, and with takeOwnership they are later freed or reallocated under
// this label, so they must come from it. A length without bytes only reserves room and leaves
// m_Length as it was.
SingleBlockMemoryFileData::SingleBlockMemoryFileData(MemoryLabel label, void* bytes, uint64_t length,
                                                     bool takeOwnership)
    : MemoryFileData(label)
{
    if (bytes && length > 0)
    {
        m_Bytes = static_cast<uint8_t*>(bytes);
        m_Length = length;
        m_Capacity = length;
        m_Owned = takeOwnership;
    }
    else if (length > 0)
        Reserve(length);
}

SingleBlockMemoryFileData::~SingleBlockMemoryFileData()
{
    if (m_Owned)
        KV_FREE(m_Label, m_Bytes);
}

// Makes room without changing the length. A borrowed buffer is copied into a new owned one and
// left to its owner. The fields change only after the allocation succeeded, so a failure keeps the
// old contents usable.
bool SingleBlockMemoryFileData::Reserve(uint64_t capacity)
{
    if (capacity <= m_Capacity)
        return true;
    uint8_t* grown;
    if (m_Owned)
        grown = static_cast<uint8_t*>(KV_REALLOC_ALIGNED(m_Label, m_Bytes, capacity, kDefaultMemoryAlignment));
    else
    {
        grown = static_cast<uint8_t*>(KV_MALLOC(m_Label, capacity));
        if (grown && m_Length > 0)
            std::memcpy(grown, m_Bytes, size_t(m_Length));
    }
    if (!grown)
        return false;
    m_Bytes = grown;
    m_Capacity = capacity;
    m_Owned = true;
    return true;
}

uint64_t SingleBlockMemoryFileData::Read(uint64_t position, uint64_t size, void* destination)
{
    MutexLock hold(m_Mutex);
    if (position >= m_Length)
        return 0;
    size = std::min(size, m_Length - position);
    std::memcpy(destination, m_Bytes + position, size_t(size));
    return size;
}

uint64_t SingleBlockMemoryFileData::Write(uint64_t position, uint64_t size, const void* source)
{
    MutexLock hold(m_Mutex);
    // A borrowed buffer is never enlarged by a write: with capacity 10, writing 5 bytes at 8
    // stores 2, and at 10 stores none.
    if (!m_Owned && m_Capacity < position + size)
    {
        if (position >= m_Capacity)
            return 0;
        size = m_Capacity - position;
    }
    if (size == 0)
        return 0;
    const uint64_t end = position + size;
    // Doubling keeps repeated small appends from reallocating each time: capacity 100 grows to 200
    // for an end of 101, but to 500 for an end of 500.
    if (m_Capacity < end && !Reserve(std::max(m_Capacity * 2, end)))
        return 0;
    m_Length = std::max(m_Length, end);
    std::memcpy(m_Bytes + position, source, size_t(size));
    return size;
}

void SingleBlockMemoryFileData::SetLength(uint64_t length)
{
    MutexLock hold(m_Mutex);
    // If the memory cannot be had, the old length stays. Growing a borrowed buffer this way turns
    // it into an owned copy, which later writes can enlarge.
    if (Reserve(length))
        m_Length = length;
}

uint64_t SingleBlockMemoryFileData::GetLength()
{
    MutexLock hold(m_Mutex);
    return m_Length;
}

// Hands out the buffer itself, so changes through it are real. The mutex stays held until Unlock,
// which keeps another thread's write from moving the buffer.
bool SingleBlockMemoryFileData::Lock(void** bytes)
{
    m_Mutex.Lock();
    *bytes = m_Length > 0 ? m_Bytes : nullptr;
    return true;
}

void SingleBlockMemoryFileData::Unlock(void*)
{
    m_Mutex.Unlock();
}

// Passed data gets a reference of its own; data created here already starts with the one that
// Close releases.
MemoryFile::MemoryFile(MemoryLabel label, MemoryFileData* data, int32_t mode) : m_Data(data), m_Mode(mode), m_Label(label)
{
    if (m_Data)
        m_Data->Retain();
    else
        m_Data = KV_NEW(MultiBlocksMemoryFileData, label, label, kMemoryFileBlockSize);
}

bool MemoryFile::Close()
{
    if (m_Data)
        m_Data->Release();
    // Clearing the pointer makes a second Close harmless and lets later reads, writes and seeks
    // answer false.
    m_Data = nullptr;
    return true;
}

bool MemoryFile::ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    if (!m_Data || m_Mode == kFileWriteMode || m_Mode == kFileAppendMode)
        return false;
    if (bytesRead)
        *bytesRead = 0;
    // A read at or past the end succeeds with a count of 0 and leaves the position where it was.
    if (position >= m_Data->GetLength())
        return true;
    const uint64_t copied = m_Data->Read(position, size, buffer);
    m_Position = position + copied;
    if (bytesRead)
        *bytesRead = copied;
    return true;
}

bool MemoryFile::Read(uint64_t size, void* buffer, uint64_t* bytesRead)
{
    return ReadAt(m_Position, size, buffer, bytesRead);
}

bool MemoryFile::WriteAt(uint64_t position, uint64_t size, const void* buffer, uint64_t* bytesWritten)
{
    if (!m_Data || m_Mode == kFileReadMode)
        return false;
    const uint64_t stored = m_Data->Write(position, size, buffer);
    m_Position = position + stored;
    // The count may be below the size, even 0 for a full borrowed buffer, while the call still
    // answers true, so callers have to look at it.
    if (bytesWritten)
        *bytesWritten = stored;
    return true;
}

bool MemoryFile::Write(uint64_t size, const void* buffer, uint64_t* bytesWritten)
{
    return WriteAt(m_Position, size, buffer, bytesWritten);
}

bool MemoryFile::Seek(int64_t offset, int32_t origin)
{
    if (!m_Data)
        return false;
    const uint64_t length = m_Data->GetLength();
    uint64_t target;
    if (origin == kFileSeekEnd)
        target = length - uint64_t(offset);
    else if (origin == kFileSeekCurrent)
        target = m_Position + uint64_t(offset);
    else
        target = uint64_t(offset);
    // Unsigned arithmetic turns a target before the start into a huge one, refused here too.
    if (target > length)
        return false;
    m_Position = target;
    return true;
}

bool MemoryFile::SetLength(uint64_t length)
{
    if (!m_Data || m_Mode == kFileReadMode)
        return false;
    m_Data->SetLength(length);
    return true;
}

// Mode and options are ignored: the file was built with its mode, and opening only makes it the
// entry's handle.
bool IFileAdapter::Open(FileEntry& entry, int32_t, uint32_t)
{
    entry.SetHandle(m_File);
    return true;
}

uint64_t IFileAdapter::GetLength(FileEntry&)
{
    // Asked before opening too (whole-file reads take the length first).
    return m_File->GetLength();
}

// Ends the adapter's life, so an entry can be closed through it only once. A file that is not
// owned stays open for its owner.
bool IFileAdapter::Close(FileEntry& entry)
{
    bool result = true;
    if (m_OwnsFile)
    {
        result = m_File->Close();
        KV_DELETE(m_File, m_Label);
    }
    entry.SetIOHandler(nullptr);
    entry.SetHandle(nullptr);
    // Comes last, because the members are gone afterwards; the result is kept in a local for that
    // reason.
    KV_DELETE(this, m_Label);
    return result;
}

// The adapter is freed by its own Close, so the entry has to be closed even if it was never
// opened.
FileEntry MakeFileAdapterEntry(MemoryLabel label, IFile* file, bool ownsFile)
{
    FileEntry entry;
    entry.SetIOHandler(KV_NEW(IFileAdapter, label, label, file, ownsFile));
    return entry;
}

FileEntry MakeMemoryFileEntry(MemoryLabel label, int32_t mode, void* bytes, uint64_t length, bool takeOwnership)
{
    SingleBlockMemoryFileData* data = KV_NEW(SingleBlockMemoryFileData, label, label, bytes, length, takeOwnership);
    MemoryFile* file = KV_NEW(MemoryFile, label, label, data, mode);
    // The file holds its own reference by now, so giving up the creator's leaves it the sole
    // holder, and closing the entry frees the data too.
    data->Release();
    return MakeFileAdapterEntry(label, file, true);
}
