#include "Runtime/Serialize/Files/FileCacherRead.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Files/FileSystem.h"

FileCacherRead::FileCacherRead(const char* path, uint64_t blockSize)
    : m_Path(GetFileSystem().ToAbsolutePath(path)), m_BlockSize(blockSize)
{
    if (m_File.Open(m_Path.c_str(), 0))
        m_Length = m_File.GetLength();
    for (Slot& slot : m_Slots)
        slot.buffer = static_cast<uint8_t*>(KV_MALLOC_ALIGNED(kMemFile, size_t(blockSize), 16));
}

FileCacherRead::~FileCacherRead()
{
    for (Slot& slot : m_Slots)
        KV_FREE(kMemFile, slot.buffer);
}

void FileCacherRead::ReadRange(uint8_t* destination, uint64_t position, uint64_t size, uint64_t* bytesRead)
{
    const uint64_t read = m_File.IsOpen() ? m_File.ReadAt(position, destination, size) : 0;
    if (bytesRead)
        *bytesRead = read;
    else if (read < size)
        std::memset(destination + read, 0, size - read);
}

void FileCacherRead::LockBlock(int32_t index, const uint8_t*& start, const uint8_t*& end)
{
    Slot* chosen = nullptr;
    for (Slot& slot : m_Slots)
    {
        if (slot.block == index)
            chosen = &slot;
    }
    if (!chosen)
    {
        // The slot not pinned by a reader, the second one first.
        chosen = !m_Slots[1].locked ? &m_Slots[1] : &m_Slots[0];
        chosen->block = index;
        chosen->size = 0;
        const uint64_t position = uint64_t(index) * m_BlockSize;
        if (chosen->buffer && position < m_Length)
            ReadRange(chosen->buffer, position, std::min(m_BlockSize, m_Length - position), &chosen->size);
    }
    chosen->locked = true;
    start = chosen->size > 0 ? chosen->buffer : nullptr;
    end = start ? start + chosen->size : nullptr;
}

void FileCacherRead::UnlockBlock(int32_t index)
{
    for (Slot& slot : m_Slots)
    {
        if (slot.block == index)
            slot.locked = false;
    }
}

void FileCacherRead::ReadDirect(void* destination, uint64_t position, uint64_t size)
{
    if (position > m_Length || m_Length - position < size)
        KV_LOG_ERROR("m_FileSize - position < size");
    ReadRange(static_cast<uint8_t*>(destination), position, size, nullptr);
}
