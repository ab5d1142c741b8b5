/*
 * Writes an archive front to back: data is cut into blocks, compressed and appended to the file,
 * while the block list, the totals and the checksum grow in memory. Open comes first, then
 * BeginBlock before any AddData, and Finish once at the end, since only then are the sizes for
 * block info and header known. Chunked blocks gather bytes in m_Staged until one is full and
 * WriteChunk packs it; a streamed block passes each piece straight to WriteStreamed. When the
 * block info has to precede the blocks, they wait in a temporary file that Finish copies behind
 * it.
 */
#include "Runtime/Files/Archive/ArchiveStorageWriter.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Hashing/CRC32.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/PathUtilities.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Files/FileSystem.h"

namespace
{
// Room for the output of one CompressStream call; WriteStreamed calls again until the input is
// used up, so this does not limit the size of a block.
constexpr uint64_t kStreamPackedSize = 0x20000;
constexpr uint64_t kTemporaryCopyPiece = 0x8000;
constexpr uint32_t kBlockInfoCompression = kCompressionLz4HC;
// The sizes in a block record are 32 bits wide, so this is the most a single block can describe.
constexpr uint32_t kMaxBlockSize = 0xFFFFFFFF;
const char kBeginBlockMissing[] = "BeginBlock must be called before adding any data to the archive '%s'!";
} // namespace

ArchiveStorageWriter::~ArchiveStorageWriter()
{
    // The stream state belongs to the compressor and must end before the compressor is destroyed.
    // Nothing is completed here: without Finish the archive gets neither block info nor header.
    EndCompressorStream();
    DestroyCompressor(m_Compressor, kMemFile);
    m_File.Close();
}

// The format must hold exactly one %s, which receives the archive path. The result is always
// false, so callers can log and return in one statement.
bool ArchiveStorageWriter::Fail(const char* format)
{
    KV_LOG_ERROR(FormatString(format, m_Path.c_str()));
    return false;
}

// Clears the state pointer as well, so a second call does nothing and BeginBlock can tell from
// null that a stream has to be started.
void ArchiveStorageWriter::EndCompressorStream()
{
    if (m_Compressor && m_StreamState)
        m_Compressor->EndStream(m_StreamState);
    m_StreamState = nullptr;
}

bool ArchiveStorageWriter::WriteAll(const void* bytes, uint64_t size)
{
    uint64_t written = 0;
    // A short write counts as a failure. Size 0 succeeds without touching the file, which the
    // stream loop relies on when a call produces no output.
    return size == 0 || (m_File.Write(size, bytes, &written) && written == size);
}

bool ArchiveStorageWriter::ReserveHeader()
{
    // Leaves a gap as long as the header and moves behind it, so the next write lands after the
    // gap. Finish returns to the start to fill it in.
    return m_File.SetLength(m_Header.GetHeaderSize()) && m_File.Seek(0, kFileSeekEnd);
}

bool ArchiveStorageWriter::Open(const char* path, bool blockInfoFirst, bool webSignature)
{
    m_Path = path;
    m_NodeNames.clear();
    m_BlockInfo = ArchiveBlockInfo();
    m_Nodes.clear();
    m_Header = ArchiveHeader();
    m_UncompressedTotal = 0;
    m_StoredTotal = 0;
    m_Crc = InitCRC32();
    m_BlockInfoFirst = blockInfoFirst;
    if (!blockInfoFirst)
        m_Header.flags |= kArchiveBlockInfoAtEnd;
    // Must come before ReserveHeader, which takes the length of the gap from m_Header.
    if (webSignature)
    {
        m_Header.signature = kArchiveWebSignature;
        m_Header.flags |= kArchiveWebSignatureFlag;
    }
    // The block info lists the size of each block, so it cannot be written ahead of them until the
    // last one is done. The blocks go to a temporary file meanwhile, and that one needs no header
    // gap.
    const std::string output = blockInfoFirst ? m_Path + ".tmp" : m_Path;
    if (!m_File.Open(output.c_str(), kFileWriteMode))
    {
        KV_LOG_ERROR(FormatString("Unable to open archive file for writing: '%s'", output.c_str()));
        return false;
    }
    if (!blockInfoFirst && !ReserveHeader())
        return Fail("Unable to reserve header in the archive file: '%s'");
    return true;
}

bool ArchiveStorageWriter::BeginBlock(bool streamed, uint32_t compression, uint32_t level, uint32_t blockSize)
{
    // Done before any setting changes: bytes still staged belong to the old block and have to be
    // packed with its codec, level and flags.
    if (m_BlockBegun && !EndBlock())
        return false;
    if (m_Compressor && (m_Compressor->GetCompressionType() != compression ||
                         (streamed && !m_StreamState && !m_Compressor->BeginStream(&m_StreamState, level))))
    {
        EndCompressorStream();
        // Destroying the compressor here keeps a rule that WriteChunk and WriteStreamed depend on:
        // a compressor that exists matches the current block's codec, and none exists for
        // uncompressed blocks.
        if (m_Compressor->GetCompressionType() != compression)
        {
            DestroyCompressor(m_Compressor, kMemFile);
            m_Compressor = nullptr;
        }
    }
    // With a block size of 0, AddData would take pieces of 0 bytes and never get to the end of its
    // input.
    if (blockSize == 0)
        return false;
    m_BlockSize = blockSize;
    m_Level = level;
    // No codec means no compressor, and a null m_Compressor later makes both write paths store the
    // bytes as they are.
    if (compression != kCompressionNone && !m_Compressor)
    {
        m_Compressor = CreateCompressor(compression, kMemFile);
        if (!m_Compressor)
            return false;
    }
    if (streamed && !m_StreamState && m_Compressor && !m_Compressor->BeginStream(&m_StreamState, level))
        return false;
    m_Current = ArchiveBlock();
    m_Current.flags = uint16_t((compression & kCompressionTypeMask) | (streamed ? kArchiveBlockStreamed : 0));
    m_BlockBegun = true;
    return true;
}

void ArchiveStorageWriter::StageBytes(const uint8_t* bytes, uint64_t size)
{
    const size_t start = m_Staged.size();
    m_Staged.resize_uninitialized(start + size_t(size));
    std::memcpy(m_Staged.data() + start, bytes, size_t(size));
}

bool ArchiveStorageWriter::AddData(const void* bytes, uint64_t size)
{
    if (!m_BlockBegun)
        return Fail(kBeginBlockMissing);
    const uint8_t* in = static_cast<const uint8_t*>(bytes);
    if (m_Current.IsStreamed())
    {
        // Streamed data bypasses staging, so bytes found here would be left over from chunked data
        // and be lost when the pointer is replaced below.
        if (!m_Staged.empty())
            return Fail("Compression buffer must not be used for the streamed block!");
        // A streamed block holds at most 0xFFFFFFFF bytes; the data past that goes on in a new
        // block with the same flags.
        uint64_t taken = 0;
        while (taken < size)
        {
            // Capped by the room left in the block. With 0xFFFFFFFF + 10 bytes in one call, the
            // first piece fills the block and closes it, and the other 10 open the next. If an
            // earlier call filled the block exactly, the piece is 0 and only closes it.
            const uint64_t piece = std::min<uint64_t>(size - taken, kMaxBlockSize - m_Current.uncompressedSize);
            const bool blockFull = taken + piece < size;
            // Borrows the caller's memory instead of copying it. The array is replaced right after
            // the write, even a failed one, so m_Staged never points at that memory once AddData
            // has returned.
            m_Staged.assign_external(const_cast<uint8_t*>(in + taken), size_t(piece));
            bool written = WriteStreamed(blockFull);
            m_Staged = dynamic_array<uint8_t>(kMemDynamicArray);
            // The finished stream cannot take more data, so the next block gets a fresh one at the
            // same level.
            if (written && blockFull && m_Compressor)
            {
                EndCompressorStream();
                written = m_Compressor->BeginStream(&m_StreamState, m_Level);
            }
            if (!written)
                return false;
            taken += piece;
        }
        return true;
    }
    uint64_t taken = 0;
    while (taken < size)
    {
        const uint64_t piece = std::min<uint64_t>(size - taken, m_BlockSize - m_Staged.size());
        // A full block taken from the input with nothing staged is compressed in place; other
        // pieces are copied. With blocks of 300, a call with 1000 bytes borrows three times and
        // stages the last 100 for the next call or EndBlock.
        const bool borrowed = m_Staged.empty() && piece == m_BlockSize;
        if (borrowed)
            m_Staged.assign_external(const_cast<uint8_t*>(in + taken), size_t(piece));
        else
            StageBytes(in + taken, piece);
        taken += piece;
        const bool full = m_Staged.size() == m_BlockSize;
        const bool written = !full || WriteChunk();
        if (borrowed)
            m_Staged = dynamic_array<uint8_t>(kMemDynamicArray);
        if (!written)
            return false;
    }
    return true;
}

bool ArchiveStorageWriter::WriteChunk()
{
    // Ending a block with nothing staged adds no record, so an archive without data gets an empty
    // block list.
    if (m_Staged.empty())
        return true;
    // Taken before compression, so the checksum depends only on the data and not on codec, level
    // or block size.
    m_Crc = UpdateCRC32(m_Crc, m_Staged.data(), m_Staged.size());
    const uint8_t* output = m_Staged.data();
    uint64_t outputSize = m_Staged.size();
    uint32_t compression = m_Current.GetCompression();
    if (m_Compressor)
    {
        // No larger than the input, since a result that does not save at least one byte is dropped
        // anyway.
        m_Packed.resize_uninitialized(m_Staged.size());
        uint64_t packedSize = m_Packed.size();
        if (m_Compressor->Compress(m_Staged.data(), m_Staged.size(), m_Packed.data(), &packedSize, m_Level) &&
            packedSize < m_Staged.size())
        {
            output = m_Packed.data();
            outputSize = packedSize;
        }
        else
            compression = kCompressionNone;
    }
    if (!WriteAll(output, outputSize))
        return Fail("Failed to write compressed chunk to the archive '%s'!");
    m_UncompressedTotal += m_Staged.size();
    m_StoredTotal += outputSize;
    ArchiveBlock block;
    block.uncompressedSize = uint32_t(m_Staged.size());
    block.compressedSize = uint32_t(outputSize);
    block.flags = uint16_t((m_Current.flags & ~kArchiveBlockCompressionMask) | compression);
    m_BlockInfo.blocks.push_back(block);
    m_Current.uncompressedSize = 0;
    m_Current.compressedSize = 0;
    m_Staged.clear();
    return true;
}

bool ArchiveStorageWriter::WriteStreamed(bool final)
{
    m_Crc = UpdateCRC32(m_Crc, m_Staged.data(), m_Staged.size());
    uint64_t written = 0;
    if (m_Compressor)
    {
        m_Packed.resize_uninitialized(kStreamPackedSize);
        uint64_t offset = 0;
        for (;;)
        {
            // Both values work in two directions: they go in as the bytes offered and the room
            // available, and come back as the bytes taken and written.
            uint64_t consumed = m_Staged.size() - offset;
            uint64_t produced = m_Packed.size();
            // The end is signalled only when no input is left to offer. From EndBlock nothing is
            // staged, so that is the case at once, and the loop drains the coder until a call
            // produces nothing. In calls that are not final it stops once the input is taken,
            // whatever the coder still holds.
            const bool last = final && consumed == 0;
            if (!m_Compressor->CompressStream(m_StreamState, m_Staged.data() + offset, &consumed, m_Packed.data(),
                                              &produced, last))
                return Fail("Failed to compress stream when creating archive '%s'!");
            if (!WriteAll(m_Packed.data(), produced))
                return Fail("Failed to write compressed stream to the archive '%s'!");
            offset += consumed;
            written += produced;
            if (offset == m_Staged.size() && (!final || produced == 0))
                break;
        }
    }
    else
    {
        if (!WriteAll(m_Staged.data(), m_Staged.size()))
            return Fail("Failed to write compressed stream to the archive '%s'!");
        written = m_Staged.size();
    }
    m_UncompressedTotal += m_Staged.size();
    // Adds up over the AddData calls, because the block is recorded once, when it closes.
    m_Current.uncompressedSize += uint32_t(m_Staged.size());
    m_StoredTotal += written;
    m_Current.compressedSize += uint32_t(written);
    m_Staged.clear();
    if (final && m_Current.uncompressedSize > 0)
    {
        m_BlockInfo.blocks.push_back(m_Current);
        // Only the sizes are reset; the flags stay, so AddData can go on in a new block of the
        // same kind.
        m_Current.uncompressedSize = 0;
        m_Current.compressedSize = 0;
    }
    return true;
}

bool ArchiveStorageWriter::EndBlock()
{
    if (!m_BlockBegun)
        return Fail(kBeginBlockMissing);
    if (!m_Current.IsStreamed())
        return WriteChunk();
    return WriteStreamed(true);
}

bool ArchiveStorageWriter::AddNode(const char* path, uint32_t flags, uint64_t offset, uint64_t size)
{
    // The name is recorded before the range is checked, so a node refused for overlapping still
    // uses up its name.
    if (!m_NodeNames.insert(path).second)
    {
        KV_LOG_ERROR(FormatString("Node '%s' already exists in the archive", path));
        return false;
    }
    for (const ArchiveNode& existing : m_Nodes)
    {
        // Ranges include their start but not their end. 5 to 15 meets 0 to 10 because 5 < 10 and 0
        // < 15; a node starting at 10 does not, and neither does an empty one there.
        if (offset < existing.offset + existing.size && existing.offset < offset + size)
        {
            KV_LOG_ERROR(FormatString("Node '%s' overlaps with existing node '%s' in the archive", path,
                                      existing.path.c_str()));
            return false;
        }
    }
    m_Nodes.push_back(ArchiveNode{offset, size, flags, path});
    return true;
}

bool ArchiveStorageWriter::WriteMetadata()
{
    dynamic_array<uint8_t> metadata(kMemTempAlloc);
    ArchiveByteWriter writer(metadata);
    WriteBlockInfo(writer, m_BlockInfo, m_Nodes);
    const uint8_t* output = metadata.data();
    uint64_t outputSize = metadata.size();
    bool compressed = false;
    dynamic_array<uint8_t> packed(kMemTempAlloc);
    if (ICompressor* compressor = CreateCompressor(kBlockInfoCompression, kMemTempAlloc))
    {
        packed.resize_uninitialized(metadata.size());
        uint64_t packedSize = packed.size();
        // The block info is packed only if that saves space. If there is no compressor, or it
        // fails or gains nothing, the raw bytes are written and the header names no codec.
        if (compressor->Compress(metadata.data(), metadata.size(), packed.data(), &packedSize, kDefaultLevel) &&
            packedSize < metadata.size())
        {
            output = packed.data();
            outputSize = packedSize;
            compressed = true;
        }
        DestroyCompressor(compressor, kMemTempAlloc);
    }
    if (!WriteAll(output, outputSize))
        return false;
    // Replaces the low seven bits, which hold the codec and the directory flag, and keeps the
    // higher ones set in Open for the layout and the web signature.
    m_Header.flags = (m_Header.flags & ~uint32_t(0x7F)) | kArchiveBlockInfoHasDirectory |
                     (compressed ? kBlockInfoCompression : 0);
    m_Header.compressedBlockInfoSize = uint32_t(outputSize);
    m_Header.uncompressedBlockInfoSize = uint32_t(metadata.size());
    m_Header.fileSize = outputSize + m_Header.GetHeaderSize() + m_StoredTotal;
    return true;
}

bool ArchiveStorageWriter::CopyTemporaryBlocks()
{
    const std::string temporary = m_Path + ".tmp";
    FileAccessor input;
    if (!input.Open(temporary.c_str(), kFileReadMode))
    {
        KV_LOG_ERROR(FormatString("Unable to open temporary archive file for reading: '%s'", temporary.c_str()));
        return false;
    }
    void* buffer = KV_MALLOC(kMemTempAlloc, kTemporaryCopyPiece);
    uint64_t copied = 0;
    for (;;)
    {
        uint64_t bytesRead = 0;
        if (!input.Read(kTemporaryCopyPiece, buffer, &bytesRead) || bytesRead == 0)
            break;
        uint64_t written = 0;
        // The result needs no test of its own: a failed or short write ends the loop with too few
        // bytes counted, and the comparison with m_StoredTotal below reports it, as it does for a
        // read that stops early.
        m_File.Write(bytesRead, buffer, &written);
        copied += written;
        if (written < bytesRead)
            break;
    }
    KV_FREE(kMemTempAlloc, buffer);
    if (copied != m_StoredTotal)
        return Fail("Copying data failed when creating archive file: '%s'");
    // Closed before it is deleted, and reached only after a complete copy; on a mismatch the
    // temporary file stays on disk.
    input.Close();
    GetFileSystem().Delete(temporary.c_str(), false);
    return true;
}

bool ArchiveStorageWriter::Finish(uint32_t* crc)
{
    // Has to come first, since it writes the bytes still staged and completes the block list,
    // totals and checksum used below.
    if (!EndBlock())
        return Fail("Unable to process final block of to archive file: '%s'");
    m_BlockBegun = false;
    if (m_BlockInfoFirst)
    {
        // Closes the temporary file so it can be read back; from here on m_File is the archive
        // itself.
        if (!m_File.Close())
            return Fail("Failed to close temporary archive file: '%s'");
        if (!m_File.Open(m_Path.c_str(), kFileWriteMode))
            return Fail("Unable to open final archive file for writing: %s");
        if (!ReserveHeader())
            return Fail("Unable to reserve header in the archive file: '%s'");
    }
    m_Crc = FinishCRC32(m_Crc);
    if (!WriteMetadata())
        return Fail("Unable to write directory to archive file: '%s'");
    // The order of these two steps sets the layout: the block info was just written behind the
    // header gap, and the blocks now follow it.
    if (m_BlockInfoFirst && !CopyTemporaryBlocks())
        return false;
    dynamic_array<uint8_t> header(kMemTempAlloc);
    ArchiveByteWriter writer(header);
    WriteCurrentHeader(writer, m_Header);
    // The header comes last because its flags and sizes are settled only in WriteMetadata. It has
    // to fill the reserved gap exactly, or it would run into the data behind it.
    if (!m_File.Seek(0, kFileSeekBegin))
        return Fail("Unable to seek archive file: '%s'");
    if (!WriteAll(header.data(), header.size()))
        return Fail("Unable to write header to archive file: '%s'");
    // Header, blocks and block info must account for each byte of the file, in either layout. A
    // difference fails the call, and *crc is then left unset.
    const uint64_t expected = m_StoredTotal + m_Header.GetHeaderSize() + m_Header.compressedBlockInfoSize;
    const uint64_t actual = m_File.GetLength();
    if (actual != expected)
    {
        KV_LOG_ERROR(FormatString("Mismatching archive size: '%s'. Expected %llu, got %llu", m_Path.c_str(),
                                  (unsigned long long)expected, (unsigned long long)actual));
        return false;
    }
    if (!m_File.Close())
        return Fail("Failed to close archive file: '%s'");
    if (crc)
        *crc = m_Crc;
    return true;
}
