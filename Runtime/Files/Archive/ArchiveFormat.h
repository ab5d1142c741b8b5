#pragma once
// The byte layout of archives: the current "KolviFS" format (also behind a web-compatible
// "KolviWeb" signature), the older streamed "KolviWeb" and "KolviRaw" formats and the
// "KolviArchive" format. Every integer is big-endian and nothing is aligned. An archive's data
// is the concatenation of its blocks' uncompressed bytes; a node is a named range of it.
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Core/Utilities/EngineVersion.h"

class FileAccessor;

// The engine release string every archive header carries.
constexpr const char* kEngineReleaseString = kEngineVersion;
constexpr const char* kArchivePlayerVersion = "5.x.x";
constexpr uint32_t kArchiveFormatVersion = 6;

constexpr const char* kArchiveSignature = "KolviFS";
constexpr const char* kArchiveWebSignature = "KolviWeb";
constexpr const char* kArchiveRawSignature = "KolviRaw";
constexpr const char* kArchive5Signature = "KolviArchive";

enum ArchiveHeaderFlags : uint32_t
{
    kArchiveBlockInfoCompressionMask = 0x3F,
    kArchiveBlockInfoHasDirectory = 0x40,
    kArchiveBlockInfoAtEnd = 0x80,
    kArchiveWebSignatureFlag = 0x100,
};

enum ArchiveBlockFlags : uint16_t
{
    kArchiveBlockCompressionMask = 0x3F,
    kArchiveBlockStreamed = 0x40,
};

enum ArchiveNodeFlags : uint32_t
{
    kArchiveNodeDirectory = 0x1,
    kArchiveNodeSerializedFile = 0x4,
};

enum ArchiveKind
{
    kArchiveKindUnknown,
    kArchiveKindCurrent,
    kArchiveKindLegacyWeb,
    kArchiveKindLegacyRaw,
    kArchiveKind5,
};

// Results of archive operations: 0 success, 1 not enough data (try again with more), -1 failure.
enum ArchiveResult : int
{
    kArchiveResultOk = 0,
    kArchiveResultNeedMoreData = 1,
    kArchiveResultFailed = -1,
};

struct ArchiveHeader
{
    std::string signature = kArchiveSignature;
    uint32_t formatVersion = kArchiveFormatVersion;
    std::string playerVersion = kArchivePlayerVersion;
    std::string engineRelease = kEngineReleaseString;
    uint64_t fileSize = 0;
    uint32_t compressedBlockInfoSize = 0;
    uint32_t uncompressedBlockInfoSize = 0;
    uint32_t flags = 0;

    uint32_t GetBlockInfoCompression() const { return flags & kArchiveBlockInfoCompressionMask; }
    // Bytes from the archive's first byte to what follows the header (the padding byte of a
    // web-signature header included).
    uint64_t GetHeaderSize() const;
    uint64_t GetBlockInfoPosition() const;
    uint64_t GetDataOffset() const;
};

struct ArchiveBlock
{
    uint32_t uncompressedSize = 0;
    uint32_t compressedSize = 0;
    uint16_t flags = 0;

    uint32_t GetCompression() const { return flags & kArchiveBlockCompressionMask; }
    bool IsStreamed() const { return (flags & kArchiveBlockStreamed) != 0; }
};

struct ArchiveBlockInfo
{
    uint8_t hash[16] = {};
    std::vector<ArchiveBlock> blocks;
};

struct ArchiveNode
{
    uint64_t offset = 0;
    uint64_t size = 0;
    uint32_t flags = 0;
    std::string path;
};

using ArchiveNodes = std::vector<ArchiveNode>;

// Sequential big-endian reads through a file accessor; the first short read marks it failed.
class ArchiveStreamReader
{
public:
    ArchiveStreamReader(FileAccessor& file, uint64_t position);

    bool Seek(uint64_t position);
    uint64_t GetPosition() const { return m_Position; }
    bool Failed() const { return m_Failed; }

    uint16_t ReadU16();
    uint32_t ReadU32();
    uint64_t ReadU64();
    std::string ReadString();
    bool ReadBytes(void* destination, uint64_t size);
    void Skip(uint64_t size);

private:
    FileAccessor& m_File;
    uint64_t m_Position;
    bool m_Failed = false;
};

// Big-endian appends to a byte buffer.
class ArchiveByteWriter
{
public:
    explicit ArchiveByteWriter(dynamic_array<uint8_t>& bytes) : m_Bytes(bytes) {}

    void WriteU16(uint16_t value);
    void WriteU32(uint32_t value);
    void WriteU64(uint64_t value);
    void WriteString(const std::string& text);
    void WriteBytes(const void* bytes, size_t size);

private:
    dynamic_array<uint8_t>& m_Bytes;
};

// Reads the signature and tells the format. For "KolviWeb" the following version decides;
// the reader is left just after the signature in every case.
ArchiveKind ReadArchiveSignature(ArchiveStreamReader& reader, std::string& signature);
// Whether a text that ended early could still become one of the signatures.
bool IsArchiveSignaturePrefix(const std::string& text);
// Whether bytes begin with one of the four signatures (enough to tell that a download is an
// archive).
bool HasArchiveSignature(const void* bytes, size_t size);

// The current header's fields after the signature; -1 for a version above 6 or inconsistent
// block-info sizes, 1 when the bytes end early.
int ReadCurrentHeaderFields(ArchiveStreamReader& reader, ArchiveHeader& header);
void WriteCurrentHeader(ArchiveByteWriter& writer, const ArchiveHeader& header);

// The block list and, with the directory flag, the node list of the current format.
bool ReadBlockInfo(ArchiveStreamReader& reader, bool withDirectory, ArchiveBlockInfo& info, ArchiveNodes& nodes);
void WriteBlockInfo(ArchiveByteWriter& writer, const ArchiveBlockInfo& info, const ArchiveNodes& nodes);
uint64_t GetBlockInfoSize(const ArchiveBlockInfo& info, const ArchiveNodes& nodes);

// The older headers; each fills the header, one block and, where the format has it in the
// header, the nodes. -1 for an inconsistent header, 1 when the bytes end early.
int ReadLegacyHeader(ArchiveStreamReader& reader, ArchiveKind kind, ArchiveHeader& header, ArchiveBlockInfo& info);
int ReadArchive5Header(ArchiveStreamReader& reader, uint64_t archiveOffset, ArchiveHeader& header,
                       ArchiveBlockInfo& info, ArchiveNodes& nodes);
// The directory at the start of a legacy archive's data; false while it is incomplete.
bool ReadLegacyDirectory(ArchiveStreamReader& reader, ArchiveNodes& nodes);
