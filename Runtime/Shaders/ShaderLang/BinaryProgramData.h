#pragma once
// The shader's compiled sub-program blob: a table of entries, each one compiled sub-program
// (type, keywords, code, channel bindings, parameter groups and resources) decoded into the same
// parsed sub-program a text sub-program gives. All numbers are 32-bit little-endian and every
// field starts on a 4-byte boundary of its entry; every read is checked against the entry end.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace ShaderLang
{
struct ParserSubProgram;

constexpr uint32_t kBinarySubProgramMagic = 0x0C02C8A6;

struct BinaryEntry
{
    const uint8_t* start = nullptr;
    size_t size = 0;
};
// Entry i of the blob; false when the blob is empty or too short for its table, the index is not
// below the entry count, or the entry's offset and size fall outside the blob.
bool FindBinarySubProgram(const uint8_t* blob, size_t blobSize, uint32_t index, BinaryEntry& entry);

// The entry's GPU program type; 0 when it is shorter than 8 bytes or its magic differs.
int32_t ReadBinaryProgramType(const uint8_t* start, const uint8_t* end);
// Null when the entry is malformed. Keyword names read before a fault stay registered.
std::unique_ptr<ParserSubProgram> DecodeBinarySubProgram(const uint8_t* start, const uint8_t* end);

// The entry that decodes into the sub-program (what the content writer compiles), and the blob of
// entries: the table of (offset, size) pairs, then the entries in order.
std::vector<uint8_t> EncodeBinarySubProgram(const ParserSubProgram& subProgram);
std::vector<uint8_t> BuildBinaryProgramBlob(const std::vector<std::vector<uint8_t>>& entries);
} // namespace ShaderLang
