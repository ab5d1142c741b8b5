/*
 * Converts compiled sub-programs between their byte entries and the parsed form, and packs entries
 * into a blob with an offset table. Decoding runs one bounds-checked reader through the entry in a
 * fixed field order and gives either a whole sub-program or null. Encoding writes the same fields
 * in the same order, so a change to one side needs the matching change in the other. Finding an
 * entry and peeking at its type work on the raw bytes without decoding. Keywords travel as names
 * and pass through the process-wide keyword registry in both directions.
 */
#include "Runtime/Shaders/ShaderLang/BinaryProgramData.h"

#include <string>

#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderLang/ShaderLangParser.h"

namespace ShaderLang
{
namespace
{
// The sampler takes the upper 24 bits of a texture's last field, so this is the largest value that
// fits; it is read back as index -1.
constexpr uint32_t kNoSampler = 0xFFFFFF;

enum ResourceKind : uint32_t
{
    kResourceTexture = 0,
    kResourceConstantBufferBinding = 1,
    kResourceBuffer = 2,
};

uint32_t LoadU32(const uint8_t* p)
{
    // Built from single bytes, so neither the pointer's alignment nor the host's byte order
    // matters. The casts come before the shifts to keep the top byte out of a signed int.
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Reads forward through one entry; a read past the end fails and every later read fails too.
class EntryReader
{
public:
    EntryReader(const uint8_t* start, const uint8_t* end) : m_Position(start), m_End(end) {}

    bool Ok() const { return m_Ok; }
    uint32_t U32()
    {
        // A failed read gives 0 and does not move. Since 0 is also a valid value, callers check
        // Ok() before they act on what they read.
        if (!Has(4))
            return 0;
        const uint32_t value = LoadU32(m_Position);
        m_Position += 4;
        return value;
    }
    int32_t I32() { return int32_t(U32()); }
    // length, bytes, padding to a multiple of 4.
    std::string String()
    {
        const uint32_t length = U32();
        // If the length could not be read it is 0, but the earlier failure still makes this null.
        // A failed string and an empty one both come back as "", and Ok() tells them apart.
        const uint8_t* bytes = Bytes(length);
        return bytes ? std::string(reinterpret_cast<const char*>(bytes), length) : std::string();
    }
    // The bytes with their padding, or null.
    const uint8_t* Bytes(uint32_t length)
    {
        // Widened before the addition: in 32 bits a length of 0xFFFFFFFF plus 3 would wrap to 2
        // and pass the check. A length of 5 gives 8, and all 8 bytes must lie inside the entry.
        const uint64_t padded = (uint64_t(length) + 3) & ~uint64_t(3);
        if (!Has(padded))
            return nullptr;
        // Points into the entry itself, so it is valid only as long as the entry's bytes are.
        const uint8_t* bytes = m_Position;
        m_Position += padded;
        return bytes;
    }

private:
    bool Has(uint64_t size)
    {
        // Comparing with the bytes left avoids forming a pointer past the end. A size of 0 passes
        // even at the end, unless an earlier read failed.
        if (m_Ok && uint64_t(m_End - m_Position) >= size)
            return true;
        m_Ok = false;
        return false;
    }

    const uint8_t* m_Position;
    const uint8_t* m_End;
    bool m_Ok = true;
};

// Each group is a name, a size, a parameter count and the parameters. On false the sub-program may
// already hold earlier groups, so the caller must discard it.
bool ReadParameterGroups(EntryReader& reader, ParserSubProgram& subProgram)
{
    const uint32_t groupCount = reader.U32();
    // The count comes from the data and may be huge; testing Ok() ends the loop at the first read
    // past the end.
    for (uint32_t group = 0; group < groupCount && reader.Ok(); ++group)
    {
        std::string groupName = reader.String();
        const int32_t size = reader.I32();
        const uint32_t parameterCount = reader.U32();
        if (!reader.Ok())
            return false;
        // Group 0 is the parameters outside any constant buffer.
        if (group > 0)
            subProgram.AddConstantBuffer(std::move(groupName), size);
        // Parameters go to the current lists, which belong to the buffer added last, so the buffer
        // must be added before its parameters are read.
        for (uint32_t i = 0; i < parameterCount && reader.Ok(); ++i)
        {
            ParserValueParameter parameter;
            parameter.name = reader.String();
            parameter.type = reader.I32();
            const int32_t rows = reader.I32();
            const int32_t columns = reader.I32();
            const bool matrix = reader.U32() != 0;
            reader.U32(); // not read
            parameter.index = reader.I32();
            if (!reader.Ok())
                return false;
            // One number is kept per parameter: a 4x4 matrix keeps its 4 rows, a 1x2 value its 2
            // columns.
            parameter.dimension = matrix ? rows : columns;
            (matrix ? subProgram.CurrentMatrices() : subProgram.CurrentValues()).push_back(std::move(parameter));
        }
    }
    return reader.Ok();
}

bool ReadResources(EntryReader& reader, ParserSubProgram& subProgram)
{
    const uint32_t resourceCount = reader.U32();
    for (uint32_t i = 0; i < resourceCount && reader.Ok(); ++i)
    {
        std::string name = reader.String();
        const uint32_t kind = reader.U32();
        const int32_t index = reader.I32();
        const uint32_t extra = reader.U32();
        // Must come before the switch: a kind that could not be read is 0, which would pass for a
        // texture.
        if (!reader.Ok())
            return false;
        switch (kind)
        {
        case kResourceTexture: {
            // The low byte is the dimension, the rest the sampler: 0x302 gives sampler 3 and
            // dimension 2, 0xFFFFFF02 gives sampler -1 and dimension 2.
            const uint32_t sampler = extra >> 8;
            subProgram.textures.push_back(
                {std::move(name), index, sampler == kNoSampler ? -1 : int32_t(sampler), int32_t(extra & 0xFF)});
            break;
        }
        case kResourceConstantBufferBinding: subProgram.constantBufferBindings.push_back({std::move(name), index}); break;
        case kResourceBuffer: subProgram.buffers.push_back({std::move(name), index}); break;
        // Other kinds are skipped without failing. The four fields are the same for every kind, so
        // the reader already stands at the next resource.
        default: break;
        }
    }
    return reader.Ok();
}
// Appends entry fields: 32-bit little-endian numbers, strings padded to 4 bytes.
class EntryWriter
{
public:
    explicit EntryWriter(std::vector<uint8_t>& bytes) : m_Bytes(bytes) {}
    void U32(uint32_t value)
    {
        // Low byte first, as LoadU32 reads it: 0x302 becomes 02 03 00 00.
        for (int32_t shift = 0; shift < 32; shift += 8)
            m_Bytes.push_back(uint8_t(value >> shift));
    }
    void Bytes(const void* data, size_t length)
    {
        // The stored length leaves out the padding. Five bytes take 12 in all: 4 for the length, 5
        // of data and 3 zeros.
        U32(uint32_t(length));
        const auto* bytes = static_cast<const uint8_t*>(data);
        m_Bytes.insert(m_Bytes.end(), bytes, bytes + length);
        // Pads by the size of the whole vector, so the entry has to start at offset 0 of it, or at
        // a multiple of 4.
        while (m_Bytes.size() % 4)
            m_Bytes.push_back(0);
    }
    void String(const std::string& text) { Bytes(text.data(), text.size()); }
    void Parameters(const std::vector<ParserValueParameter>& values, const std::vector<ParserValueParameter>& matrices)
    {
        // One count covers both lists, values first. The reader separates them again by the matrix
        // flag, which keeps the order within each list.
        U32(uint32_t(values.size() + matrices.size()));
        for (const auto* list : {&values, &matrices})
            for (const ParserValueParameter& parameter : *list)
            {
                const bool matrix = list == &matrices;
                String(parameter.name);
                U32(uint32_t(parameter.type));
                // A value is written as 1 row by its dimension in columns, a matrix as its
                // dimension in rows by 4 columns, so the number the reader keeps is the original
                // dimension.
                U32(matrix ? uint32_t(parameter.dimension) : 1);
                U32(matrix ? 4 : uint32_t(parameter.dimension));
                U32(matrix ? 1 : 0);
                // Fills the field that decoding reads and drops.
                U32(0);
                U32(uint32_t(parameter.index));
            }
    }

private:
    std::vector<uint8_t>& m_Bytes;
};
} // namespace

std::vector<uint8_t> EncodeBinarySubProgram(const ParserSubProgram& subProgram)
{
    std::vector<uint8_t> bytes;
    EntryWriter writer(bytes);
    writer.U32(kBinarySubProgramMagic);
    writer.U32(uint32_t(subProgram.gpuProgramType));
    // Placeholders for the three fields decoding skips; without them every later field would
    // shift.
    for (int32_t i = 0; i < 3; ++i)
        writer.U32(0);
    std::vector<std::string> keywords;
    // The names come in byte order, so equal sets give equal bytes whatever order the keywords
    // were registered in.
    ShaderKeywordSetToNames(subProgram.keywords, keywords);
    writer.U32(uint32_t(keywords.size()));
    for (const std::string& keyword : keywords)
        writer.String(keyword);
    writer.Bytes(subProgram.programText.data(), subProgram.programText.size());
    writer.U32(subProgram.channels.usedSourceMask);
    // The count goes before the pairs, so the mask is walked twice with the same test. A mask of
    // 0x11 gives a count of 2 and the pairs for components 0 and 4.
    uint32_t bindingCount = 0;
    for (int32_t component = 0; component < kVertexComponentCount; ++component)
        bindingCount += (subProgram.channels.boundMask >> component) & 1u;
    writer.U32(bindingCount);
    for (int32_t component = 0; component < kVertexComponentCount; ++component)
        if ((subProgram.channels.boundMask >> component) & 1u)
        {
            writer.U32(uint32_t(subProgram.channels.source[size_t(component)]));
            writer.U32(uint32_t(component));
        }
    // The extra one is group 0, written even with no parameters: the decoder makes no buffer for
    // the first group, so leaving it out would lose the first constant buffer.
    writer.U32(uint32_t(1 + subProgram.constantBuffers.size()));
    writer.String(std::string());
    writer.U32(0);
    writer.Parameters(subProgram.values, subProgram.matrices);
    for (const ParserConstantBuffer& buffer : subProgram.constantBuffers)
    {
        writer.String(buffer.name);
        writer.U32(uint32_t(buffer.size));
        writer.Parameters(buffer.values, buffer.matrices);
    }
    writer.U32(uint32_t(subProgram.textures.size() + subProgram.constantBufferBindings.size() +
                        subProgram.buffers.size()));
    for (const ParserTextureParameter& texture : subProgram.textures)
    {
        writer.String(texture.name);
        writer.U32(kResourceTexture);
        writer.U32(uint32_t(texture.index));
        const uint32_t sampler = texture.samplerIndex < 0 ? kNoSampler : uint32_t(texture.samplerIndex);
        writer.U32(sampler << 8 | (uint32_t(texture.dimension) & 0xFF));
    }
    for (const auto& [kind, list] : {std::pair{kResourceConstantBufferBinding, &subProgram.constantBufferBindings},
                                     std::pair{kResourceBuffer, &subProgram.buffers}})
        for (const ParserBufferParameter& resource : *list)
        {
            writer.String(resource.name);
            writer.U32(kind);
            writer.U32(uint32_t(resource.index));
            writer.U32(0);
        }
    return bytes;
}

std::vector<uint8_t> BuildBinaryProgramBlob(const std::vector<std::vector<uint8_t>>& entries)
{
    std::vector<uint8_t> blob;
    EntryWriter writer(blob);
    writer.U32(uint32_t(entries.size()));
    // Offsets count from the blob's start, and the first entry follows the table: with two
    // entries, 4 + 8 * 2 = 20.
    uint32_t offset = uint32_t(4 + 8 * entries.size());
    for (const std::vector<uint8_t>& entry : entries)
    {
        writer.U32(offset);
        writer.U32(uint32_t(entry.size()));
        offset += uint32_t(entry.size());
    }
    // Inserted directly because the writer's Bytes would put a length before each entry and make
    // the table's offsets wrong.
    for (const std::vector<uint8_t>& entry : entries)
        blob.insert(blob.end(), entry.begin(), entry.end());
    return blob;
}

bool FindBinarySubProgram(const uint8_t* blob, size_t blobSize, uint32_t index, BinaryEntry& entry)
{
    if (!blob || blobSize < 4)
        return false;
    const uint32_t count = LoadU32(blob);
    if (index >= count)
        return false;
    // In 64 bits, because 8 times an index of 0x20000000 would wrap to 0 in 32 bits and point at
    // the first row.
    const uint64_t tableField = 4 + 8 * uint64_t(index);
    // The count is read from the blob and does not prove that the table is all there, so the row
    // itself is checked.
    if (tableField + 8 > blobSize)
        return false;
    const uint64_t offset = LoadU32(blob + tableField);
    const uint64_t size = LoadU32(blob + tableField + 4);
    // The first test keeps the subtraction from wrapping. An entry may end exactly at the blob's
    // end. On failure the caller's entry is left unchanged.
    if (offset > blobSize || size > blobSize - offset)
        return false;
    entry.start = blob + offset;
    entry.size = size_t(size);
    return true;
}

int32_t ReadBinaryProgramType(const uint8_t* start, const uint8_t* end)
{
    // Needs just the first two fields, so it registers no keywords and does not tell whether the
    // rest decodes. An entry whose type field is 0 gives the same result as a bad one.
    if (end - start < 8 || LoadU32(start) != kBinarySubProgramMagic)
        return 0;
    return int32_t(LoadU32(start + 4));
}

std::unique_ptr<ParserSubProgram> DecodeBinarySubProgram(const uint8_t* start, const uint8_t* end)
{
    EntryReader reader(start, end);
    if (reader.U32() != kBinarySubProgramMagic || !reader.Ok())
        return nullptr;
    auto subProgram = std::make_unique<ParserSubProgram>();
    subProgram->gpuProgramType = reader.I32();
    for (int32_t i = 0; i < 3; ++i)
        reader.U32(); // not read
    const uint32_t keywordCount = reader.U32();
    for (uint32_t i = 0; i < keywordCount && reader.Ok(); ++i)
    {
        const std::string name = reader.String();
        // Without the check, a name that could not be read would be registered as the keyword "".
        if (reader.Ok())
            subProgram->keywords.Enable(ShaderKeywords::Create(name.c_str()));
    }
    const uint32_t codeLength = reader.U32();
    const uint8_t* code = reader.Bytes(codeLength);
    // Also catches any earlier failed read, since Bytes gives null after one. Code of length 0
    // gives a pointer and is accepted.
    if (!code)
        return nullptr;
    subProgram->programText.assign(code, code + codeLength);
    const uint32_t usedChannels = reader.U32();
    const uint32_t bindingCount = reader.U32();
    for (uint32_t i = 0; i < bindingCount && reader.Ok(); ++i)
    {
        const int32_t source = reader.I32();
        const int32_t component = reader.I32();
        if (reader.Ok())
            subProgram->channels.Bind(source, component);
    }
    // Added to the mask, not assigned, because Bind has already set the bits of the sources it
    // bound.
    subProgram->channels.usedSourceMask |= usedChannels;
    // Parameter groups come before resources in the entry, and the left-to-right tests keep that
    // order. Bytes left after the resources are not looked at.
    if (!reader.Ok() || !ReadParameterGroups(reader, *subProgram) || !ReadResources(reader, *subProgram))
        return nullptr;
    return subProgram;
}
} // namespace ShaderLang
