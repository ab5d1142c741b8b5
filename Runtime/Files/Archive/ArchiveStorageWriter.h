#pragma once
// Writes a current-format archive from a stream of uncompressed bytes and a list of nodes
// that name ranges of it. The data is cut into blocks (fixed-size chunks, or one streamed
// block per run), compressed, and followed or preceded by the block info with the directory;
// the header is written last. Every failure is logged with the archive's path.
#include <cstdint>
#include <set>
#include <string>

#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Files/Archive/ArchiveFormat.h"
#include "Runtime/Files/Archive/Compressors.h"
#include "Runtime/Files/FileEntry.h"

class ArchiveStorageWriter
{
public:
    static constexpr uint32_t kStreamedBlockSize = 0xFFFFFFFF;
    static constexpr uint32_t kDefaultLevel = 5;

    ArchiveStorageWriter() = default;
    ArchiveStorageWriter(const ArchiveStorageWriter&) = delete;
    ArchiveStorageWriter& operator=(const ArchiveStorageWriter&) = delete;
    ~ArchiveStorageWriter();

    // With blockInfoFirst the blocks go to path + ".tmp" first and are copied behind the block
    // info at the end; otherwise the block info follows the blocks.
    bool Open(const char* path, bool blockInfoFirst, bool webSignature);
    bool BeginBlock(bool streamed, uint32_t compression, uint32_t level, uint32_t blockSize);
    bool BeginChunkedBlocks(uint32_t compression, uint32_t level, uint32_t blockSize)
    {
        return BeginBlock(false, compression, level, blockSize);
    }
    bool BeginStreamedBlock(uint32_t compression, uint32_t level)
    {
        return BeginBlock(true, compression, level, kStreamedBlockSize);
    }
    bool AddData(const void* bytes, uint64_t size);
    bool AddNode(const char* path, uint32_t flags, uint64_t offset, uint64_t size);
    bool Finish(uint32_t* crc);

    const ArchiveHeader& GetHeader() const { return m_Header; }
    const ArchiveBlockInfo& GetBlockInfo() const { return m_BlockInfo; }

private:
    bool EndBlock();
    bool WriteChunk();
    bool WriteStreamed(bool final);
    bool WriteMetadata();
    bool WriteAll(const void* bytes, uint64_t size);
    bool ReserveHeader();
    bool CopyTemporaryBlocks();
    bool Fail(const char* format);
    void StageBytes(const uint8_t* bytes, uint64_t size);
    void EndCompressorStream();

    std::string m_Path;
    FileAccessor m_File;
    std::set<std::string> m_NodeNames;
    ArchiveHeader m_Header;
    ArchiveBlockInfo m_BlockInfo;
    ArchiveNodes m_Nodes;
    uint64_t m_UncompressedTotal = 0;
    uint64_t m_StoredTotal = 0;
    uint32_t m_Crc = 0xFFFFFFFF;
    uint32_t m_Level = kDefaultLevel;
    uint32_t m_BlockSize = 0;
    ICompressor* m_Compressor = nullptr;
    void* m_StreamState = nullptr;
    dynamic_array<uint8_t> m_Staged = dynamic_array<uint8_t>(kMemDynamicArray);
    dynamic_array<uint8_t> m_Packed = dynamic_array<uint8_t>(kMemDynamicArray);
    ArchiveBlock m_Current;
    bool m_BlockBegun = false;
    bool m_BlockInfoFirst = false;
};
