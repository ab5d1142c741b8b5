/*
 * Translates between archive bytes and the header, block and node structures. A caller first
 * identifies the signature, which selects one of three header readers: current, legacy or archive
 * 5. All of them read through ArchiveStreamReader, whose failure is sticky, so a run of fields is
 * read first and checked once afterwards. Running out of bytes gives kArchiveResultNeedMoreData,
 * while contradictory values give kArchiveResultFailed. Numbers are big-endian and strings end in
 * a zero byte, and the writer half produces the current format in the same field order.
 */
#include "Runtime/Files/Archive/ArchiveFormat.h"

#include <cstring>

#include "Runtime/Core/Utilities/PathUtilities.h"
#include "Runtime/Files/Archive/Compressors.h"
#include "Runtime/Files/FileEntry.h"

namespace
{
constexpr uint32_t kWebCurrentVersion = 6;
constexpr uint32_t kArchive5Version = 5;
// The hash and the 4-byte block count.
constexpr uint64_t kBlockInfoFixedSize = 20;
// Two 4-byte sizes and 2 bytes of flags.
constexpr uint64_t kBlockRecordSize = 10;
// Offset 8, size 8, flags 4 and the path's terminator 1; the path's characters come on top.
constexpr uint64_t kNodeRecordFixedSize = 21;

bool SignatureIs(const std::string& signature, const char* expected)
{
    return signature == expected;
}

// One node of the current and the archive-5 directories.
ArchiveNode ReadNodeRecord(ArchiveStreamReader& reader)
{
    // The fields must be read in this order, which WriteBlockInfo mirrors. After a failure the
    // node is incomplete, and callers find that out through Failed().
    ArchiveNode node;
    node.offset = reader.ReadU64();
    node.size = reader.ReadU64();
    node.flags = reader.ReadU32();
    node.path = reader.ReadString();
    return node;
}

// Legacy nodes are serialized files when their name has no extension or names an asset file.
uint32_t LegacyNodeFlags(const std::string& path)
{
    const std::string extension = GetExtension(path);
    // "level0" and "level0.assets" get the flag, "level0.png" does not.
    return extension.empty() || extension == "assets" || extension == "sharedAssets" ? uint32_t(kArchiveNodeSerializedFile) : 0u;
}
} // namespace

uint64_t ArchiveHeader::GetHeaderSize() const
{
    // The plain form's 27 is 24 bytes of numbers (4 + 8 + 4 + 4 + 4) and three string terminators.
    // The web form has one extra byte that WriteCurrentHeader appends, and its constant also
    // includes the signature's length: 36 - 27 - 1 leaves 8 characters.
    if (flags & kArchiveWebSignatureFlag)
        return playerVersion.size() + engineRelease.size() + 36;
    return signature.size() + playerVersion.size() + engineRelease.size() + 27;
}

uint64_t ArchiveHeader::GetBlockInfoPosition() const
{
    // Block info at the end is found by counting back from the file size: 1000 bytes with 60 bytes
    // of info put it at 940.
    return (flags & kArchiveBlockInfoAtEnd) ? fileSize - compressedBlockInfoSize : GetHeaderSize();
}

uint64_t ArchiveHeader::GetDataOffset() const
{
    // Data follows whatever stands in front of it: a 50-byte header with 60 bytes of info gives
    // 110, or 50 when the info is at the end.
    return (flags & kArchiveBlockInfoAtEnd) ? GetHeaderSize() : GetHeaderSize() + compressedBlockInfoSize;
}

ArchiveStreamReader::ArchiveStreamReader(FileAccessor& file, uint64_t position) : m_File(file), m_Position(position)
{
    Seek(position);
}

// A failure is never cleared, so seeking after one still returns false. The position is checked
// first because the file takes a signed offset.
bool ArchiveStreamReader::Seek(uint64_t position)
{
    m_Position = position;
    if (position > uint64_t(INT64_MAX) || !m_File.Seek(int64_t(position), 1))
        m_Failed = true;
    return !m_Failed;
}

bool ArchiveStreamReader::ReadBytes(void* destination, uint64_t size)
{
    uint8_t* out = static_cast<uint8_t*>(destination);
    uint64_t total = 0;
    // A read may deliver less than asked, so the loop goes on until the size is reached. A read of
    // zero bytes counts as the end of input and as a failure, which also keeps the loop from
    // spinning.
    while (!m_Failed && total < size)
    {
        uint64_t bytesRead = 0;
        if (!m_File.Read(size - total, out + total, &bytesRead) || bytesRead == 0)
            m_Failed = true;
        total += bytesRead;
    }
    m_Position += total;
    return !m_Failed;
}

void ArchiveStreamReader::Skip(uint64_t size)
{
    if (!m_Failed)
        Seek(m_Position + size);
}

// High byte first: 01 02 gives 258. The array starts zeroed, so bytes that never arrive count as
// zero; callers must ask Failed() before trusting a value.
uint16_t ArchiveStreamReader::ReadU16()
{
    uint8_t bytes[2] = {};
    ReadBytes(bytes, 2);
    return uint16_t((bytes[0] << 8) | bytes[1]);
}

uint32_t ArchiveStreamReader::ReadU32()
{
    uint8_t bytes[4] = {};
    ReadBytes(bytes, 4);
    return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | bytes[3];
}

uint64_t ArchiveStreamReader::ReadU64()
{
    // Read in its own statement because the operands of | have no fixed order of evaluation, and
    // the high half has to come first.
    const uint64_t high = ReadU32();
    return (high << 32) | ReadU32();
}

// The terminator is consumed but not returned. If the input ends before it, the characters so far
// are returned and Failed() is set.
std::string ArchiveStreamReader::ReadString()
{
    std::string text;
    char c = 0;
    while (ReadBytes(&c, 1) && c != '\0')
        text.push_back(c);
    return text;
}

void ArchiveByteWriter::WriteU16(uint16_t value)
{
    const uint8_t bytes[2] = {uint8_t(value >> 8), uint8_t(value)};
    WriteBytes(bytes, 2);
}

void ArchiveByteWriter::WriteU32(uint32_t value)
{
    const uint8_t bytes[4] = {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
    WriteBytes(bytes, 4);
}

void ArchiveByteWriter::WriteU64(uint64_t value)
{
    WriteU32(uint32_t(value >> 32));
    WriteU32(uint32_t(value));
}

void ArchiveByteWriter::WriteString(const std::string& text)
{
    // The extra byte is the terminator that ReadString stops at. A zero inside the text would end
    // it early when read back.
    WriteBytes(text.c_str(), text.size() + 1);
}

void ArchiveByteWriter::WriteBytes(const void* bytes, size_t size)
{
    const size_t start = m_Bytes.size();
    // The new room needs no clearing, as it is overwritten at once.
    if (size > 0 && m_Bytes.resize_uninitialized(start + size))
        std::memcpy(m_Bytes.data() + start, bytes, size);
}

ArchiveKind ReadArchiveSignature(ArchiveStreamReader& reader, std::string& signature)
{
    signature = reader.ReadString();
    // An incomplete signature also gives kArchiveKindUnknown; the reader's Failed() tells it apart
    // from a foreign one.
    if (reader.Failed())
        return kArchiveKindUnknown;
    if (SignatureIs(signature, kArchiveSignature))
        return kArchiveKindCurrent;
    // Two formats share this signature, and only the version behind it separates them: 6 is the
    // current format, any other number is legacy.
    if (SignatureIs(signature, kArchiveWebSignature))
    {
        const uint64_t afterSignature = reader.GetPosition();
        const uint32_t version = reader.ReadU32();
        if (reader.Failed())
            return kArchiveKindUnknown;
        // Goes back to just after the signature, because each header reader reads the version
        // itself.
        reader.Seek(afterSignature);
        return version == kWebCurrentVersion ? kArchiveKindCurrent : kArchiveKindLegacyWeb;
    }
    if (SignatureIs(signature, kArchiveRawSignature))
        return kArchiveKindLegacyRaw;
    if (SignatureIs(signature, kArchive5Signature))
        return kArchiveKind5;
    return kArchiveKindUnknown;
}

// Tells whether the bytes seen so far could still grow into a signature, so empty text matches.
bool IsArchiveSignaturePrefix(const std::string& text)
{
    for (const char* signature : {kArchiveSignature, kArchiveWebSignature, kArchiveRawSignature, kArchive5Signature})
    {
        // The length check is needed because strncmp stops at a terminator: text with a zero byte
        // and more after a full signature would compare equal.
        if (std::strncmp(signature, text.c_str(), text.size()) == 0 && text.size() <= std::strlen(signature))
            return true;
    }
    return false;
}

bool HasArchiveSignature(const void* bytes, size_t size)
{
    const char* text = static_cast<const char*>(bytes);
    // The terminator has to lie within the size, or strcmp would read beyond the buffer. A
    // complete signature without its terminator is therefore refused, as is a size of 0.
    const size_t length = strnlen(text, size);
    if (length == size)
        return false;
    return std::strcmp(text, kArchiveSignature) == 0 || std::strcmp(text, kArchiveWebSignature) == 0 ||
           std::strcmp(text, kArchiveRawSignature) == 0 || std::strcmp(text, kArchive5Signature) == 0;
}

// Expects the reader just after the signature and header.signature already set. On failure the
// header may be partly filled.
int ReadCurrentHeaderFields(ArchiveStreamReader& reader, ArchiveHeader& header)
{
    header.formatVersion = reader.ReadU32();
    header.playerVersion = reader.ReadString();
    header.engineRelease = reader.ReadString();
    header.fileSize = reader.ReadU64();
    header.compressedBlockInfoSize = reader.ReadU32();
    header.uncompressedBlockInfoSize = reader.ReadU32();
    header.flags = reader.ReadU32();
    if (reader.Failed())
        return kArchiveResultNeedMoreData;
    // Equal sizes pass, as for info stored uncompressed; info that would shrink when unpacked is
    // refused.
    if (header.formatVersion > kArchiveFormatVersion || header.uncompressedBlockInfoSize < header.compressedBlockInfoSize)
        return kArchiveResultFailed;
    if (SignatureIs(header.signature, kArchiveWebSignature))
        header.flags |= kArchiveWebSignatureFlag;
    return kArchiveResultOk;
}

// Writes the fields in the order in which ReadArchiveSignature and ReadCurrentHeaderFields take
// them. The sizes and flags must be final beforehand.
void WriteCurrentHeader(ArchiveByteWriter& writer, const ArchiveHeader& header)
{
    writer.WriteString(header.signature);
    writer.WriteU32(header.formatVersion);
    writer.WriteString(header.playerVersion);
    writer.WriteString(header.engineRelease);
    writer.WriteU64(header.fileSize);
    writer.WriteU32(header.compressedBlockInfoSize);
    writer.WriteU32(header.uncompressedBlockInfoSize);
    writer.WriteU32(header.flags);
    // One more byte in the web form, the one that GetHeaderSize counts.
    if (header.flags & kArchiveWebSignatureFlag)
        writer.WriteBytes("", 1);
}

// On failure the lists may hold the records read so far, the last one possibly incomplete, so
// callers should discard them.
bool ReadBlockInfo(ArchiveStreamReader& reader, bool withDirectory, ArchiveBlockInfo& info, ArchiveNodes& nodes)
{
    reader.ReadBytes(info.hash, sizeof(info.hash));
    const uint32_t blockCount = reader.ReadU32();
    info.blocks.clear();
    // Counts come from the file: records are read one by one so that a wrong count ends at
    // the end of the bytes instead of reserving room it names.
    for (uint32_t i = 0; i < blockCount && !reader.Failed(); ++i)
    {
        ArchiveBlock block;
        block.uncompressedSize = reader.ReadU32();
        block.compressedSize = reader.ReadU32();
        block.flags = reader.ReadU16();
        info.blocks.push_back(block);
    }
    // Cleared even when no directory is expected, so nodes from an earlier read do not remain.
    nodes.clear();
    if (withDirectory)
    {
        const uint32_t nodeCount = reader.ReadU32();
        for (uint32_t i = 0; i < nodeCount && !reader.Failed(); ++i)
        {
            nodes.push_back(ReadNodeRecord(reader));
        }
    }
    return !reader.Failed();
}

void WriteBlockInfo(ArchiveByteWriter& writer, const ArchiveBlockInfo& info, const ArchiveNodes& nodes)
{
    writer.WriteBytes(info.hash, sizeof(info.hash));
    writer.WriteU32(uint32_t(info.blocks.size()));
    for (const ArchiveBlock& block : info.blocks)
    {
        writer.WriteU32(block.uncompressedSize);
        writer.WriteU32(block.compressedSize);
        writer.WriteU16(block.flags);
    }
    // The node count is written even for an empty list, so these bytes are to be read back with
    // withDirectory set.
    writer.WriteU32(uint32_t(nodes.size()));
    for (const ArchiveNode& node : nodes)
    {
        writer.WriteU64(node.offset);
        writer.WriteU64(node.size);
        writer.WriteU32(node.flags);
        writer.WriteString(node.path);
    }
}

// Must agree with what WriteBlockInfo writes. Two blocks and one node named "s" give 20 + 20 + 4 +
// 21 + 1 = 66.
uint64_t GetBlockInfoSize(const ArchiveBlockInfo& info, const ArchiveNodes& nodes)
{
    uint64_t size = kBlockInfoFixedSize + kBlockRecordSize * info.blocks.size() + 4;
    for (const ArchiveNode& node : nodes)
        size += kNodeRecordFixedSize + node.path.size();
    return size;
}

// Reads the header only; the nodes come from ReadLegacyDirectory. The layout grows with the
// version, so each version test must stay at its place in the order of reads.
int ReadLegacyHeader(ArchiveStreamReader& reader, ArchiveKind kind, ArchiveHeader& header, ArchiveBlockInfo& info)
{
    header.formatVersion = reader.ReadU32();
    header.playerVersion = reader.ReadString();
    header.engineRelease = reader.ReadString();
    if (header.formatVersion >= 4)
        reader.Skip(16 + 4);
    // Read only to step over the field.
    reader.ReadU32();
    const uint32_t headerSize = reader.ReadU32();
    const uint32_t firstPairs = reader.ReadU32();
    const uint32_t pairCount = reader.ReadU32();
    if (reader.Failed())
        return kArchiveResultNeedMoreData;
    if (firstPairs > pairCount)
        return kArchiveResultFailed;
    uint32_t compressedSize = 0;
    uint32_t uncompressedSize = 0;
    // Each round overwrites the last, so only the final pair remains, and it describes the single
    // block built below.
    for (uint32_t i = 0; i < pairCount && !reader.Failed(); ++i)
    {
        compressedSize = reader.ReadU32();
        uncompressedSize = reader.ReadU32();
    }
    header.fileSize = header.formatVersion >= 2 ? reader.ReadU32() : 0;
    if (header.formatVersion >= 3)
        reader.ReadU32();
    if (reader.Failed())
        return kArchiveResultNeedMoreData;
    // No separate block info exists here, so both sizes take the header size that the file states.
    header.compressedBlockInfoSize = headerSize;
    header.uncompressedBlockInfoSize = headerSize;
    header.flags = 0;
    info.blocks.clear();
    // An archive without pairs has no block. Otherwise there is one streamed block, LZMA for the
    // web kind and uncompressed for the raw kind.
    if (pairCount > 0)
    {
        ArchiveBlock block;
        block.compressedSize = compressedSize;
        block.uncompressedSize = uncompressedSize;
        block.flags = uint16_t((kind == kArchiveKindLegacyWeb ? uint32_t(kCompressionLzma) : 0u) | kArchiveBlockStreamed);
        info.blocks.push_back(block);
    }
    return kArchiveResultOk;
}

// The archive starts with a pointer to its header, and the header points to the directory.
// archiveOffset is added to each jump, so an archive embedded in a larger file works too.
int ReadArchive5Header(ArchiveStreamReader& reader, uint64_t archiveOffset, ArchiveHeader& header,
                       ArchiveBlockInfo& info, ArchiveNodes& nodes)
{
    const uint64_t headerPosition = reader.ReadU64();
    if (reader.Failed())
        return kArchiveResultNeedMoreData;
    reader.Seek(archiveOffset + headerPosition);
    header.formatVersion = reader.ReadU32();
    if (reader.Failed())
        return kArchiveResultNeedMoreData;
    if (header.formatVersion != kArchive5Version)
        return kArchiveResultFailed;
    header.playerVersion = reader.ReadString();
    header.engineRelease = reader.ReadString();
    reader.Skip(16 + 4 + 4);
    // The directory position leads to the data offset; the node count follows it.
    const uint32_t directoryPosition = reader.ReadU32();
    if (reader.Failed())
        return kArchiveResultNeedMoreData;
    // The directory position counts from the header: archive at 100, header at 5000 and directory
    // at 80 lead to 5180.
    reader.Seek(archiveOffset + headerPosition + directoryPosition);
    const uint32_t dataOffset = reader.ReadU32();
    if (reader.Failed())
        return kArchiveResultNeedMoreData;
    // Both size fields carry the data offset here, not the size of any block info.
    header.compressedBlockInfoSize = dataOffset;
    header.uncompressedBlockInfoSize = dataOffset;
    header.flags = kArchiveBlockInfoHasDirectory;
    const uint32_t nodeCount = reader.ReadU32();
    nodes.clear();
    for (uint32_t i = 0; i < nodeCount && !reader.Failed(); ++i)
    {
        nodes.push_back(ReadNodeRecord(reader));
    }
    const uint32_t blockCount = reader.ReadU32();
    info.blocks.clear();
    if (blockCount > 0 && !reader.Failed())
    {
        std::vector<uint64_t> positions;
        // One more entry than there are blocks, because n blocks have n + 1 boundaries. The next
        // loop starts only if all of them arrived, so positions[i] exists there.
        for (uint32_t i = 0; i <= blockCount && !reader.Failed(); ++i)
            positions.push_back(reader.ReadU64());
        uint64_t previousStored = 0;
        for (uint32_t i = 0; i <= blockCount && !reader.Failed(); ++i)
        {
            const uint64_t stored = reader.ReadU64();
            const uint32_t type = reader.ReadU32();
            const uint32_t streamed = reader.ReadU32();
            // A block's sizes are known only at the next boundary, so each round completes the
            // block pushed by the round before. Positions 0, 1000, 1500 with stored 0, 400, 700
            // give blocks of 1000 from 400 and 500 from 300 bytes.
            if (i > 0)
            {
                const uint64_t uncompressedSize = positions[i] - positions[i - 1];
                const uint64_t storedSize = stored - previousStored;
                // Positions that go backwards or blocks beyond 32-bit sizes cannot be described.
                if (positions[i] < positions[i - 1] || stored < previousStored || uncompressedSize > UINT32_MAX ||
                    storedSize > UINT32_MAX)
                    return kArchiveResultFailed;
                info.blocks.back().uncompressedSize = uint32_t(uncompressedSize);
                info.blocks.back().compressedSize = uint32_t(storedSize);
            }
            // The last record only closes the final block; its type and streamed fields are
            // ignored.
            if (i < blockCount)
            {
                ArchiveBlock block;
                block.flags = uint16_t((type & kArchiveBlockCompressionMask) | ((streamed & 1) ? uint32_t(kArchiveBlockStreamed) : 0u));
                info.blocks.push_back(block);
            }
            previousStored = stored;
        }
    }
    return reader.Failed() ? kArchiveResultNeedMoreData : kArchiveResultOk;
}

bool ReadLegacyDirectory(ArchiveStreamReader& reader, ArchiveNodes& nodes)
{
    // Parsed into a local list, so that a failure leaves the caller's nodes untouched.
    ArchiveNodes parsed;
    const uint32_t nodeCount = reader.ReadU32();
    for (uint32_t i = 0; i < nodeCount && !reader.Failed(); ++i)
    {
        ArchiveNode node;
        // Here the path comes first and the numbers have 32 bits, so ReadNodeRecord cannot be
        // used. The record has no flags; they are derived from the name.
        node.path = reader.ReadString();
        node.offset = reader.ReadU32();
        node.size = reader.ReadU32();
        node.flags = LegacyNodeFlags(node.path);
        parsed.push_back(std::move(node));
    }
    if (reader.Failed())
        return false;
    nodes = std::move(parsed);
    return true;
}
