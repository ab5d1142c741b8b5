#pragma once
// Turns an archive that arrives in pieces (a download, a block of memory) into an archive file
// that the reader opens in place. When every block of the source already suits the wanted
// compression the bytes are copied unchanged; otherwise the archive is re-written block by
// block (for example one streamed LZMA block into 128 KiB LZ4 chunks). Received bytes wait in
// a ring buffer and are released as soon as they are converted. Conversion runs in the
// caller's Feed calls or on a thread of the converter's own.
#include <atomic>
#include <cstdint>

#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Core/Threads/Semaphore.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Files/Archive/ArchiveFormat.h"
#include "Runtime/Files/MemoryFile.h"

class ArchiveStorageConverter;
class ArchiveStorageReader;
class ArchiveStorageWriter;

class IArchiveStorageConverterListener
{
public:
    // Once, when the source's header and block info are known; must call BeginOutput. False
    // aborts the conversion.
    virtual bool OnArchiveHeaderParsed(ArchiveStorageConverter& converter, ArchiveStorageReader& reader) = 0;
    // Once, when the source's node list is complete. False aborts the conversion.
    virtual bool OnArchiveDirectoryParsed(ArchiveStorageConverter& converter, ArchiveStorageReader& reader) = 0;

protected:
    ~IArchiveStorageConverterListener() = default;
};

class ArchiveStorageConverter
{
public:
    // The ring buffer's block size.
    static constexpr uint64_t kBufferBlockSize = 0x10000;
    // The pieces of the copy route.
    static constexpr uint64_t kCopyPieceSize = 0x8000;
    // Bytes before which no archive header can be recognised.
    static constexpr uint64_t kMinimumHeaderBytes = 13;

    ArchiveStorageConverter(IArchiveStorageConverterListener* listener, bool useThread);
    // Stops the worker; a partly written output file stays as it is.
    ~ArchiveStorageConverter();
    ArchiveStorageConverter(const ArchiveStorageConverter&) = delete;
    ArchiveStorageConverter& operator=(const ArchiveStorageConverter&) = delete;

    // Without a thread: the result of converting what has arrived (0 all converted, 1 waiting
    // for more data, -1 failure). With a thread: -1 once the worker has failed, else 0.
    int Feed(const void* bytes, uint64_t size);
    // Chooses the route and opens the output; only from OnArchiveHeaderParsed on, and once.
    bool BeginOutput(const char* path, uint32_t compression, uint32_t blockSize);
    // No more data: converts the rest and completes the output. The CRC-32 of the data for a
    // re-written archive, 0 for a copy.
    bool Finish(uint32_t* crc);

    // The source's nodes once the list is complete, else null.
    const ArchiveNodes* GetNodes() const;
    // The source header's file size once parsed, else 0.
    uint64_t GetArchiveFileSize() const { return m_ArchiveFileSize.load(std::memory_order_relaxed); }
    // The size of the source stored without compression, once the header is parsed, else 0.
    uint64_t GetUncompressedArchiveSize() const;
    float GetProgress() const;
    void SetThreadPriority(int32_t priority) { m_Worker.SetPriority(priority); }

private:
    static void* ThreadMain(void* converter);
    int Process();
    int TryReadHeader();
    int ReadHeaderFields();
    // Moves what has arrived to the output in pieces: raw bytes to the copy output, or the
    // reader's data to the writer.
    int ConvertPieces(bool copy, uint64_t pieceSize);
    void StopWorker();

    IArchiveStorageConverterListener* m_Listener;
    RingBufferMemoryFileData* m_Buffer;
    uint64_t m_Received = 0;
    MemoryFile m_BufferFile;
    ArchiveStorageReader* m_Reader = nullptr;
    uint64_t m_Needed = 0;
    std::atomic<uint64_t> m_Processed{0};
    std::atomic<uint64_t> m_Total{0};
    std::atomic<bool> m_HeaderParsed{false};
    bool m_DirectoryNotified = false;
    FileAccessor* m_CopyOutput = nullptr;
    ArchiveStorageWriter* m_Writer = nullptr;
    dynamic_array<uint8_t> m_Transfer = dynamic_array<uint8_t>(kMemFile);
    uint32_t m_ChunkSize = 0;
    Thread m_Worker;
    std::atomic<bool> m_InputEnded{false};
    Semaphore m_Wake;
    bool m_UseThread;
    std::atomic<bool> m_Failed{false};
    std::atomic<uint64_t> m_ArchiveFileSize{0};
    uint64_t m_DataLength = 0;
    uint64_t m_HeaderSize = 0;
};
