/*
 * Turns the binary block of a compiled shader program into a SerializedProgramParameters object.
 * The block is a run of 32-bit words and length-prefixed byte strings, read strictly in order by a
 * bounds-checked cursor, so each part can be found only after the one before it has been consumed.
 * Parsing hands what it reads to the Add methods, where the order of calls matters too: values go
 * to the constant buffer added last. Keyword numbering depends on a lookup shared by all parses,
 * which has to be set before the blocks that need it are parsed.
 */
#include "Runtime/Shaders/GpuProgramData.h"

#include <algorithm>
#include <cstring>

namespace
{
ShaderKeywordLookup g_KeywordLookup = nullptr;

// Reads forward through [position, end); every read first checks that its bytes are there.
class BlockReader
{
public:
    BlockReader(const uint8_t* start, const uint8_t* end) : m_Position(start), m_End(end) {}

    // Copies byte by byte because the position need not be aligned for a uint32_t. A failed read
    // changes neither the value nor the position.
    bool Word(uint32_t& value)
    {
        if (!Has(4))
            return false;
        std::memcpy(&value, m_Position, 4);
        m_Position += 4;
        return true;
    }

    // Hands out a pointer into the caller's block, not a copy, so it is valid only as long as that
    // block.
    bool Bytes(uint32_t length, const uint8_t*& bytes)
    {
        // Data is padded to whole words: 5 bytes take up 8. The sum is done in 64 bits, as a
        // length of 0xFFFFFFFF would otherwise wrap round to 0 and pass the check.
        const uint64_t padded = (uint64_t(length) + 3) & ~uint64_t(3);
        if (!Has(padded))
            return false;
        bytes = m_Position;
        m_Position += padded;
        return true;
    }

    bool String(std::string& value)
    {
        uint32_t length;
        const uint8_t* bytes;
        if (!Word(length) || !Bytes(length, bytes))
            return false;
        value.assign(reinterpret_cast<const char*>(bytes), length);
        return true;
    }

private:
    // Compares against the bytes left instead of advancing the pointer first, so no pointer beyond
    // the end is formed. Needs start not to lie after end.
    bool Has(uint64_t count) const { return uint64_t(m_End - m_Position) >= count; }

    const uint8_t* m_Position;
    const uint8_t* m_End;
};

// After the name come six words: index, row count, column count, a matrix flag, one word that is
// only stepped over, and array size. A matrix keeps its row count and gets column count 0; a plain
// value keeps its column count and gets row count 1.
bool ReadParameter(BlockReader& reader, SerializedProgramParameters& parameters)
{
    std::string name;
    uint32_t w[6];
    if (!reader.String(name))
        return false;
    for (uint32_t& word : w)
    {
        if (!reader.Word(word))
            return false;
    }
    if (w[3] != 0)
        parameters.AddMatrixParameter(w[0], w[5], name, w[1]);
    else
        parameters.AddValueParameter(w[0], w[5], w[2], name);
    return true;
}

// Stops at the first part that is missing and may leave the parameters half filled, so the caller
// has to discard them on false.
bool ReadBody(BlockReader& reader, SerializedProgramParameters& parameters)
{
    uint32_t magic, reserved, count;
    if (!reader.Word(magic) || magic != kGpuProgramDataMagic || !reader.Word(parameters.programType))
        return false;
    // These three words are not kept, but must be consumed to reach the keyword count.
    for (int i = 0; i < 3; ++i)
    {
        if (!reader.Word(reserved))
            return false;
    }

    if (!reader.Word(count))
        return false;
    // Used only without a lookup: keywords are then numbered by first appearance in this block, so
    // A, B, A give 0, 1, 0.
    std::vector<std::string> seen;
    for (uint32_t i = 0; i < count; ++i)
    {
        std::string keyword;
        if (!reader.String(keyword))
            return false;
        int index;
        if (g_KeywordLookup)
        {
            index = g_KeywordLookup(keyword);
        }
        else
        {
            const auto found = std::find(seen.begin(), seen.end(), keyword);
            index = int(found - seen.begin());
            if (found == seen.end())
                seen.push_back(keyword);
        }
        // Keeps the index within the keyword limit before it selects a bit. Index 70, if the limit
        // allows it, sets bit 6 of keywords[1].
        index = std::clamp(index, 0, kMaxShaderKeywords - 1);
        parameters.keywords[index / 64] |= uint64_t(1) << (index % 64);
    }

    uint32_t codeSize;
    const uint8_t* code;
    if (!reader.Word(codeSize) || !reader.Bytes(codeSize, code))
        return false;
    // Copied, so the result does not depend on the input block after parsing.
    parameters.code.assign(code, code + codeSize);

    uint32_t channelFlags;
    if (!reader.Word(channelFlags) || !reader.Word(count))
        return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t source, target;
        if (!reader.Word(source) || !reader.Word(target))
            return false;
        parameters.AddChannelBinding(source, target);
    }
    parameters.channelFlags |= channelFlags;

    if (!reader.Word(count))
        return false;
    for (uint32_t buffer = 0; buffer < count; ++buffer)
    {
        std::string name;
        uint32_t size, parameterCount;
        if (!reader.String(name) || !reader.Word(size) || !reader.Word(parameterCount))
            return false;
        // The first entry holds the values outside any constant buffer: its name and size are
        // read, but no buffer is added, so its parameters go to the loose list. A count of 3 thus
        // yields two constant buffers. Each buffer must be added before its parameters are read.
        if (buffer > 0)
            parameters.AddConstantBuffer(name, size);
        for (uint32_t i = 0; i < parameterCount; ++i)
        {
            if (!ReadParameter(reader, parameters))
                return false;
        }
    }

    if (!reader.Word(count))
        return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        std::string name;
        uint32_t kind, index, packed;
        if (!reader.String(name) || !reader.Word(kind) || !reader.Word(index) || !reader.Word(packed))
            return false;
        // The low 8 bits of the packed word are the dimension and the upper 24 the sampler index,
        // with all ones meaning -1. 0x00000302 gives dimension 2 and sampler 3; 0xFFFFFF02 gives
        // dimension 2 and sampler -1. An entry of an unknown kind is skipped, its words already
        // consumed.
        if (kind == 0)
            parameters.AddTextureParameter(index, name, packed & 0xFF,
                                           (packed >> 8) == 0xFFFFFF ? -1 : int32_t(packed >> 8));
        else if (kind == 1)
            parameters.AddSecondResource(name, index);
        else if (kind == 2)
            parameters.AddFirstResource(index, name);
    }
    return true;
}
} // namespace

// Source 3 bound to target 0 stores 3 in channelSources[0] and sets bit 0 of the target mask and
// bit 3 of the source mask.
void SerializedProgramParameters::AddChannelBinding(uint32_t source, uint32_t target)
{
    // Channels outside the 32 slots cannot be bound; such a binding is dropped.
    if (source >= 32 || target >= 32)
        return;
    channelSources[target] = source;
    targetChannelMask |= 1u << target;
    sourceChannelMask |= 1u << source;
}

void SerializedProgramParameters::AddConstantBuffer(const std::string& name, uint32_t size)
{
    constantBuffers.push_back(ConstantBuffer{name, size, {}});
}

// The returned reference may dangle once another constant buffer is added, so use it at once and
// do not keep it.
std::vector<SerializedProgramParameters::ValueParameter>& SerializedProgramParameters::CurrentValueList()
{
    return constantBuffers.empty() ? values : constantBuffers.back().values;
}

void SerializedProgramParameters::AddValueParameter(uint32_t index, uint32_t arraySize, uint32_t columnCount,
                                             const std::string& name)
{
    CurrentValueList().push_back(ValueParameter{name, index, arraySize, columnCount, false, 1});
}

void SerializedProgramParameters::AddMatrixParameter(uint32_t index, uint32_t arraySize, const std::string& name,
                                              uint32_t rowCount)
{
    CurrentValueList().push_back(ValueParameter{name, index, arraySize, 0, true, rowCount});
}

void SerializedProgramParameters::AddTextureParameter(uint32_t index, const std::string& name, uint32_t dimension,
                                               int32_t samplerIndex)
{
    textures.push_back(TextureParameter{name, index, dimension, samplerIndex});
}

void SerializedProgramParameters::AddFirstResource(uint32_t index, const std::string& name)
{
    firstResources.push_back(Resource{name, index});
}

void SerializedProgramParameters::AddSecondResource(const std::string& name, uint32_t index)
{
    secondResources.push_back(Resource{name, index});
}

// Affects only blocks parsed afterwards. Null brings back numbering by first appearance, where an
// index has meaning only within its own block.
void SetShaderKeywordLookup(ShaderKeywordLookup lookup)
{
    g_KeywordLookup = lookup;
}

// Reads just the first two words, so a type returned here does not mean that the rest of the block
// will parse. Gives 0 for a block that is too short or has the wrong magic.
uint32_t GetProgramType(const uint8_t* start, const uint8_t* end)
{
    uint32_t magic, type;
    BlockReader reader(start, end);
    if (!reader.Word(magic) || magic != kGpuProgramDataMagic || !reader.Word(type))
        return 0;
    return type;
}

// Returns null on any failure and drops what was read so far. Bytes left after the last resource
// are ignored.
std::unique_ptr<SerializedProgramParameters> ParseProgramData(const uint8_t* start, const uint8_t* end)
{
    auto parameters = std::make_unique<SerializedProgramParameters>();
    BlockReader reader(start, end);
    if (!ReadBody(reader, *parameters))
        return nullptr;
    return parameters;
}
