#pragma once
// The block provider of a serialized file on disk: two block buffers that keep the last two
// blocks read, and synchronous reads through the engine's File object. Serialized files use
// blocks of 7168 bytes.
#include <cstdint>
#include <string>

#include "Runtime/Files/File.h"
#include "Runtime/Serialize/Transfer/CacheProviders.h"

constexpr uint64_t kSerializedFileBlockSize = 7168;

class FileCacherRead : public CacheReaderBase
{
public:
    FileCacherRead(const char* path, uint64_t blockSize);
    ~FileCacherRead() override;

    bool IsOpen() const { return m_File.IsOpen(); }
    void ReadDirect(void* destination, uint64_t position, uint64_t size) override;
    void LockBlock(int32_t index, const uint8_t*& start, const uint8_t*& end) override;
    void UnlockBlock(int32_t index) override;
    uint64_t GetBlockSize() const override { return m_BlockSize; }
    const char* GetSourceName() const override { return m_Path.c_str(); }
    uint64_t GetLength() const override { return m_Length; }

private:
    struct Slot
    {
        uint8_t* buffer = nullptr;
        int32_t block = -1;
        uint64_t size = 0;
        bool locked = false;
    };
    // Reads what the file has of [position, position + size); the rest is zeros.
    void ReadRange(uint8_t* destination, uint64_t position, uint64_t size, uint64_t* bytesRead);

    std::string m_Path;
    uint64_t m_BlockSize;
    uint64_t m_Length = 0;
    File m_File;
    Slot m_Slots[2];
};
