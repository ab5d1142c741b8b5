#pragma once
// The block provider of a serialized file: two block buffers filled by the asynchronous read
// service. Locking block i waits for its read and queues the read of block i + 1 into the
// other buffer, so the service reads the next block while the caller works on this one.
// Serialized files use blocks of 7168 bytes. One reader serves one thread at a time.
#include <cstdint>
#include <string>

#include "Runtime/Files/AsyncReadCommand.h"
#include "Runtime/Serialize/Transfer/CacheProviders.h"

class AsyncReadManager;

constexpr uint64_t kSerializedFileBlockSize = 7168;

class FileCacherRead : public CacheReaderBase
{
public:
    // Reads through the process-wide read service, started here when none runs yet.
    FileCacherRead(const char* path, uint64_t blockSize);
    // Waits for the reads in flight and closes the service's handle of the file, so the file may
    // be rewritten or its archive unmounted once its reader is gone.
    ~FileCacherRead() override;

    bool Exists() const { return m_Exists; }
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
        bool locked = false;
        AsyncReadCommand request;
    };
    static bool InFlight(const Slot& slot) { return slot.request.status == kAsyncReadQueued; }
    // Queues the read of the block into the slot; nothing is read for a block past the end.
    void IssueRead(Slot& slot, int32_t block);
    // Waits for the slot's read; a failed read leaves zeros.
    void Wait(Slot& slot);

    std::string m_Path;
    uint64_t m_BlockSize;
    uint64_t m_Length = 0;
    bool m_Exists = false;
    AsyncReadManager& m_Service;
    Slot m_Slots[2];
    AsyncReadCommand m_DirectRequest;
};
