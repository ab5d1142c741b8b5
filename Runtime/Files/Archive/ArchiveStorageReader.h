#pragma once
// Opens one archive (a file, a file inside another file at an offset, or a memory file) and
// serves reads of its uncompressed data from any thread. Blocks are decoded on demand and the
// decoded ones kept for reuse; a streamed block is decoded front to back in windows of at most
// 128 KiB, so it never needs its whole size in memory.
#include <atomic>
#include <cstdint>
#include <string>

#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"
#include "Runtime/Files/Archive/ArchiveFormat.h"
#include "Runtime/Files/Archive/Compressors.h"
#include "Runtime/Files/FileEntry.h"

// One decoded block, or one window of a streamed block.
struct ArchiveCachedBlock
{
    static constexpr uint32_t kNoBlock = 0xFFFFFFFF;

    uint32_t blockIndex = kNoBlock;
    uint32_t windowStart = 0;
    dynamic_array<uint8_t> decoded = dynamic_array<uint8_t>(kMemFile);
    std::atomic<uint32_t> users{0};
    std::atomic<uint32_t> busy{0};
    std::atomic<int32_t> stamp{0};
    void* streamState = nullptr;
    uint32_t streamCompression = kCompressionNone;
    dynamic_array<uint8_t> input = dynamic_array<uint8_t>(kMemFile);
    uint32_t inputUsed = 0;
    uint32_t storedRead = 0;
};

class ArchiveStorageReader : public ThreadSharedObject
{
public:
    // The size of a streamed block's windows and of the stored pieces fed to its decoder.
    static constexpr uint32_t kStreamWindowSize = 0x20000;
    // Decoded whole blocks kept for reuse besides those in use: at most this many, and bytes.
    static constexpr size_t kMaxKeptBlocks = 64;
    static constexpr uint64_t kKeptBlockBytes = 4ull << 20;

    ArchiveStorageReader();

    int Open(const char* path, uint64_t offset);
    // 0 success (the file stays acquired once; end that with ReleaseFile), -1 not a readable
    // archive, 1 truncated or a read failed.
    int OpenEntry(const FileEntry& entry, uint64_t offset);
    bool AcquireFile();
    void ReleaseFile();

    // Copies data from a position of the uncompressed stream; fewer bytes than asked when the
    // archive's stored bytes are not all there yet.
    bool Read(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead);
    bool HasStreamedCompressedBlocks() const;

    const ArchiveHeader& GetHeader() const { return m_Header; }
    const ArchiveBlockInfo& GetBlockInfo() const { return m_BlockInfo; }
    const ArchiveNodes& GetNodes() const { return m_Nodes; }
    bool IsDirectoryKnown() const { return m_DirectoryKnown.load(); }
    const std::string& GetPrefix() const { return m_Prefix; }
    void SetPrefix(const std::string& prefix) { m_Prefix = prefix; }
    uint64_t GetDataLength() const { return m_BlockStarts.empty() ? 0 : m_BlockStarts.back(); }
    const char* GetPath() const { return m_Entry.GetPath(); }

    // How many whole blocks and stream windows were decoded so far.
    uint64_t GetDecodeCount() const { return m_DecodeCount.load(); }
    size_t GetCachedBlockCount();

    void Release() { ThreadSharedObject::Release(kMemFile); }

protected:
    ~ArchiveStorageReader() override;

private:
    int OpenArchive(uint64_t offset);
    int ReadCurrentFormat(ArchiveStreamReader& reader, uint64_t offset);
    void BuildBlockStarts();

    int ReadFromBlock(uint32_t blockIndex, uint64_t offset, uint64_t size, uint8_t* destination, uint64_t* copied);
    bool FileHolds(uint64_t end);
    bool ReadRaw(uint64_t position, uint64_t size, void* destination, uint64_t* bytesRead);
    ArchiveCachedBlock* FindCachedBlock(uint32_t blockIndex, uint64_t offset);
    ArchiveCachedBlock* LoadCachedBlock(uint32_t blockIndex, int* result);
    ArchiveCachedBlock* TakeKeptBlock(uint32_t blockIndex);
    ArchiveCachedBlock* KeepIdleBlock(ArchiveCachedBlock* idle, ArchiveCachedBlock* kept);
    void AssignCachedBlock(ArchiveCachedBlock& entry, uint32_t blockIndex);
    int CheckWholeBlock(uint32_t blockIndex);
    // A read of a whole block the cache lacks decodes straight into the caller's buffer. Stored
    // sizes are bounded by the bytes the file holds and by what the codec can make of them
    // (GetMaxDecodedSize) before any room is made.
    int DecodeWholeBlock(uint32_t blockIndex, uint8_t* destination, dynamic_array<uint8_t>& input);
    int DecompressWholeBlock(ArchiveCachedBlock& entry);
    int DecompressNextWindow(ArchiveCachedBlock& entry);
    void ReleaseCachedBlock(ArchiveCachedBlock& entry);
    void FreeCachedBlock(ArchiveCachedBlock* entry);
    void FreeCache();
    void DiscoverDirectory(uint64_t position, const void* bytes, uint64_t size);
    int32_t NextStamp() { return m_NextStamp.fetch_add(1) + 1; }

    ArchiveHeader m_Header;
    ArchiveBlockInfo m_BlockInfo;
    ArchiveNodes m_Nodes;
    dynamic_array<uint64_t> m_BlockStarts = dynamic_array<uint64_t>(kMemFile);
    dynamic_array<uint64_t> m_StoredStarts = dynamic_array<uint64_t>(kMemFile);
    dynamic_array<uint8_t> m_DirectoryBuffer = dynamic_array<uint8_t>(kMemFile);
    std::atomic<bool> m_DirectoryKnown{false};
    Mutex m_DirectoryLock;
    FileEntry m_Entry;
    FileAccessor m_File;
    uint64_t m_DataStart = 0;
    int32_t m_OpenCount = 0;
    Mutex m_FileLock;
    std::string m_Prefix;
    bool m_SkipLzmaSize = false;
    // One entry for each block in use at once; an idle entry moves on to the next block asked for.
    dynamic_array<ArchiveCachedBlock*> m_Cache = dynamic_array<ArchiveCachedBlock*>(kMemFile);
    // Decoded whole blocks whose entries moved on, oldest first, within a budget; a later miss
    // takes its block back from here instead of decoding it again.
    dynamic_array<ArchiveCachedBlock*> m_Kept = dynamic_array<ArchiveCachedBlock*>(kMemFile);
    uint64_t m_KeptBytes = 0;
    // Blocks whose data failed to decode: refused at once afterwards, since they never will, instead
    // of setting up their decoder (and its dictionary) again on every read.
    dynamic_array<uint32_t> m_DamagedBlocks = dynamic_array<uint32_t>(kMemFile);
    // Files only grow while they arrive: the length is asked again only for bytes beyond it.
    std::atomic<uint64_t> m_KnownFileLength{0};
    Mutex m_CacheLock;
    std::atomic<int32_t> m_NextStamp{0};
    IDecompressor* m_Decompressors[kCompressionTypeCount] = {};
    std::atomic<uint64_t> m_DecodeCount{0};
};
