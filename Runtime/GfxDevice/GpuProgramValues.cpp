// The writers of a program's values buffer (see GpuProgram.h for its format).
#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"

namespace
{
// The top two bits of an identifier give the kind and the lower 30 the index: 0x80000003 is matrix
// 3. An unresolved -1 has both top bits set and would pass for a texture, so it has to be ruled
// out before the mask is used.
constexpr uint32_t kValueKindMask = 0xC0000000u;
constexpr uint32_t kValueKindVector = 0x40000000u;
constexpr uint32_t kValueKindMatrix = 0x80000000u;
constexpr uint32_t kValueKindTexture = 0xC0000000u;

enum class ValueShape
{
    Float,
    Vector,
    Matrix,
};

// The shape decides both the sheet lookup and the stored size. An entry of count above 1 is
// treated as a matrix even when isMatrix is false, so it is fetched with FindMatrix and takes 64
// bytes.
ValueShape ShapeOf(const GpuProgramParameters::ValueParameter& entry)
{
    if (entry.isMatrix || entry.count > 1)
        return ValueShape::Matrix;
    return entry.columns == 1 ? ValueShape::Float : ValueShape::Vector;
}

size_t BytesOf(ValueShape shape)
{
    return shape == ValueShape::Matrix ? 64 : 16;
}

// One value of 16 floats, zero beyond what the shape fills.
struct ValueBlock
{
    // The zeros matter: an entry found nowhere is written from this block as it stands, and a
    // float relies on them for the 12 bytes after it.
    float floats[16] = {};
};

bool IsBuiltinIdentifier(int32_t name)
{
    return name != -1 && (uint32_t(name) & kValueKindMask) != 0;
}

uint32_t BuiltinIndex(int32_t name)
{
    return uint32_t(name) & ~kValueKindMask;
}

// Vectors and matrices are read into a local first, so a miss leaves the block as it was for the
// next sheet or for the zero result.
bool FindSheetValue(const ShaderPropertyValues& sheet, int32_t name, ValueShape shape, ValueBlock& value)
{
    switch (shape)
    {
    case ValueShape::Float:
        return sheet.FindFloat(name, value.floats[0]);
    case ValueShape::Vector:
    {
        Vector4Values vector;
        if (!sheet.FindVector(name, vector))
            return false;
        std::memcpy(value.floats, &vector, sizeof(vector));
        return true;
    }
    case ValueShape::Matrix:
    {
        Matrix4x4f matrix;
        if (!sheet.FindMatrix(name, matrix))
            return false;
        std::memcpy(value.floats, &matrix, sizeof(matrix));
        return true;
    }
    }
    return false;
}

// A built-in vector or matrix of the block; an index beyond its table reads as zero.
void ReadBuiltinValue(const BuiltinValuesBlock& builtins, int32_t name, ValueShape shape, ValueBlock& value)
{
    const uint32_t kind = uint32_t(name) & kValueKindMask;
    const uint32_t index = BuiltinIndex(name);
    // The copy is cut to what the shape and the source share. A float takes the first component
    // alone, and a vector read into a matrix shape fills 16 of the 64 bytes and leaves the rest
    // zero. A texture identifier matches neither branch and also reads as zero.
    if (kind == kValueKindVector && index < uint32_t(kBuiltinVectorCount))
        std::memcpy(value.floats, &builtins.vectors[index], shape == ValueShape::Float ? 4 : 16);
    else if (kind == kValueKindMatrix && index < uint32_t(kBuiltinMatrixCount))
        std::memcpy(value.floats, &builtins.matrices[index], shape == ValueShape::Matrix ? 64 : 16);
}

// Appends the raw bytes of the item. A smaller size writes only its start, which is how a 64-byte
// ValueBlock is stored as 16 bytes. Growing the vector can move its storage, so callers keep
// offsets into it, not pointers.
template <class T>
void AppendBytes(std::vector<uint8_t>& values, const T& item, size_t size = sizeof(T))
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(&item);
    values.insert(values.end(), bytes, bytes + size);
}

// The value tables and then the buffers and textures, each value taken from lookup (which
// returns false to leave an entry out) and each written value reported with its byte offset.
template <class ValueLookup, class TextureLookup, class BufferLookup>
void WriteValuesBuffer(const GpuProgramParameters& parameters, std::vector<uint8_t>& values,
                       ValueLookup&& lookupValue, TextureLookup&& lookupTexture, BufferLookup&& lookupBuffer)
{
    auto writeTable = [&](const std::vector<GpuProgramParameters::ValueParameter>& table) {
        for (size_t index = 0; index < table.size(); ++index)
        {
            const ValueShape shape = ShapeOf(table[index]);
            ValueBlock value;
            // The offset handed over is that of the value, past the index not yet written: with
            // 100 bytes in the buffer, the index goes to 100 and the value to 104. A refused entry
            // appends nothing, so the next one gets the same offset.
            if (!lookupValue(table[index].name, shape, value, values.size() + sizeof(int32_t)))
                continue;
            AppendBytes(values, int32_t(index));
            AppendBytes(values, value, BytesOf(shape));
        }
        // Written even for an empty table. Constant buffers are not named in the stream, so a
        // reader can tell them apart only by counting these markers in table order.
        AppendBytes(values, kGpuProgramValuesEnd);
    };
    writeTable(parameters.GetValues());
    for (const GpuProgramParameters::ConstantBuffer& buffer : parameters.GetConstantBuffers())
        writeTable(buffer.values);

    // How many textures the lookup accepts is not known yet, so a zero holds the place and is
    // overwritten after the loop.
    const size_t countAt = values.size();
    AppendBytes(values, int32_t(0));
    int32_t written = 0;
    for (const GpuProgramParameters::TextureParameter& texture : parameters.GetTextures())
    {
        GfxTextureBinding binding;
        binding.unit = texture.unit;
        binding.samplerIndex = texture.samplerIndex;
        // No index precedes a texture record, so the offset is that of the record itself, not 4
        // bytes further as for values and buffers.
        if (!lookupTexture(texture, binding.texture, values.size()))
            continue;
        AppendBytes(values, binding);
        ++written;
    }
    std::memcpy(values.data() + countAt, &written, sizeof(written));

    const std::vector<GpuProgramParameters::BufferParameter>& buffers = parameters.GetBuffers();
    for (size_t index = 0; index < buffers.size(); ++index)
    {
        // Gaps of a table indexed by binding hold no buffer.
        if (buffers[index].bindingIndex < 0)
            continue;
        int32_t buffer = 0;
        if (!lookupBuffer(buffers[index].name, buffer, values.size() + sizeof(int32_t)))
            continue;
        AppendBytes(values, int32_t(index));
        AppendBytes(values, buffer);
    }
    AppendBytes(values, kGpuProgramValuesEnd);
}

// The first sheet wins, and a null sheet is skipped. The value and texture lookups hold back -1
// before calling this, but the buffer lookup does not, hence the distinction in the last line.
template <class Find>
ShaderPropertySource FindInSheets(int32_t name, const ShaderPropertyValues* first, const ShaderPropertyValues* second,
                                  Find&& find)
{
    if (first && find(*first))
        return kPropertyFromFirstSheet;
    if (second && find(*second))
        return kPropertyFromSecondSheet;
    return name == -1 ? kPropertyUninitialized : kPropertyNotFound;
}

void AddPatch(std::vector<GpuProgramValuePatch>& list, ShaderPropertySource source, int32_t name, size_t offset,
              uint32_t baseOffset, int32_t unit = 0, int32_t samplerIndex = 0)
{
    GpuProgramValuePatch patch;
    patch.source = source == kPropertyNotFound ? -1 : source;
    patch.name = name;
    // The offset is relative to where this call began writing. With a base of 1000, a start of 200
    // and a value at 260, the patch says 1060.
    patch.offset = baseOffset + uint32_t(offset);
    patch.unit = unit;
    patch.samplerIndex = samplerIndex;
    list.push_back(patch);
}

// Besides first-sheet values, unresolved identifiers are left out, since they give no property to
// look up again later.
bool NeedsPatch(ShaderPropertySource source)
{
    return source == kPropertyFromSecondSheet || source == kPropertyFromBuiltin || source == kPropertyNotFound;
}
}  // namespace

void GpuProgramParameters::PrepareValues(const ShaderPropertyValues* first, const ShaderPropertyValues* second,
                                         const BuiltinValuesBlock& builtins, std::vector<uint8_t>& values,
                                         uint32_t patchBaseOffset, GpuProgramPatchLists* patches,
                                         bool& texturesNeedResolve)
{
    // The indexes written are positions in the sorted tables, so sorting has to come first.
    // Sorting afterwards would make them refer to other entries.
    if (m_State == kStateStale)
        MakeReady();
    // The buffer may already hold earlier data, which patch offsets must not count.
    const size_t start = values.size();
    auto lookupValue = [&](int32_t name, ValueShape shape, ValueBlock& value, size_t at) {
        ShaderPropertySource source = kPropertyUninitialized;
        if (name != -1 && IsBuiltinIdentifier(name))
        {
            ReadBuiltinValue(builtins, name, shape, value);
            source = kPropertyFromBuiltin;
        }
        else if (name != -1)
            source = FindInSheets(name, first, second, [&](const ShaderPropertyValues& sheet) {
                return FindSheetValue(sheet, name, shape, value);
            });
        if (patches && NeedsPatch(source))
        {
            std::vector<GpuProgramValuePatch>& list = shape == ValueShape::Float    ? patches->floats
                                                      : shape == ValueShape::Vector ? patches->vectors
                                                                                    : patches->matrices;
            AddPatch(list, source, name, at - start, patchBaseOffset);
        }
        // Nothing is left out here: an entry without a source is still written, as zeros, so each
        // entry has a place that a patch can refresh.
        return true;
    };
    auto lookupTexture = [&](const TextureParameter& texture, TextureID& value, size_t at) {
        ShaderPropertySource source = kPropertyUninitialized;
        // Only the texture kind is taken as built-in. An identifier tagged as vector or matrix
        // goes on to the sheets like an ordinary one.
        if (texture.name != -1 && (uint32_t(texture.name) & kValueKindMask) == kValueKindTexture)
        {
            const uint32_t index = BuiltinIndex(texture.name);
            // An index past the built-in table gives the null texture: 0xC0000002 reads entry 2
            // only if the table has more than two.
            value = index < uint32_t(kBuiltinTextureCount) ? builtins.textures[index].texture : 0;
            source = kPropertyFromBuiltin;
        }
        else if (texture.name != -1)
            source = FindInSheets(texture.name, first, second, [&](const ShaderPropertyValues& sheet) {
                ShaderTextureValue found;
                if (!sheet.FindTexture(texture.name, found))
                    return false;
                value = found.texture;
                return true;
            });
        // The flag is raised but never cleared here, so the caller must initialise it. A missing
        // texture gets no patch, unlike a missing value, because this flag reports it instead.
        if (source == kPropertyNotFound)
            texturesNeedResolve = true;
        if (patches && (source == kPropertyFromSecondSheet || source == kPropertyFromBuiltin))
            AddPatch(patches->textures, source, texture.name, at - start, patchBaseOffset, texture.unit,
                     texture.samplerIndex);
        return true;
    };
    // Buffers have no built-in source, so the identifier goes straight to the sheets, and a miss
    // writes the zero that the writer started with.
    auto lookupBuffer = [&](int32_t name, int32_t& value, size_t at) {
        const ShaderPropertySource source = FindInSheets(
            name, first, second, [&](const ShaderPropertyValues& sheet) { return sheet.FindBuffer(name, value); });
        if (patches && NeedsPatch(source))
            AddPatch(patches->buffers, source, name, at - start, patchBaseOffset);
        return true;
    };
    WriteValuesBuffer(*this, values, lookupValue, lookupTexture, lookupBuffer);
}

void GpuProgramParameters::CopyValues(const ShaderPropertyValues& sheet, std::vector<uint8_t>& values)
{
    if (m_State == kStateStale)
        MakeReady();
    // Returning the lookup's own result drops the entries the sheet lacks. Indexes still count the
    // whole table: if only entries 0 and 2 are found, the stream holds 0, value, 2, value, -1.
    auto lookupValue = [&](int32_t name, ValueShape shape, ValueBlock& value, size_t) {
        return FindSheetValue(sheet, name, shape, value);
    };
    auto lookupTexture = [&](const TextureParameter& texture, TextureID& value, size_t) {
        ShaderTextureValue found;
        if (!sheet.FindTexture(texture.name, found) || found.texture == 0)
            return false;
        // A parameter of dimension 2 refuses a texture of dimension 3, while one of dimension 5
        // takes both.
        if (texture.dimension != kTextureDimensionAny && found.dimension != texture.dimension)
            return false;
        value = found.texture;
        return true;
    };
    auto lookupBuffer = [&](int32_t name, int32_t& value, size_t) { return sheet.FindBuffer(name, value); };
    WriteValuesBuffer(*this, values, lookupValue, lookupTexture, lookupBuffer);
}

// The pointer must already be past the value tables, at the texture count. The result points at
// the buffer pairs: 4 bytes further for an empty list, or 4 + 3 * 12 = 40 for three bindings.
const uint8_t* ApplyTextureBindings(const uint8_t* textureList, GfxDevice& device, int32_t shaderStage)
{
    int32_t count = 0;
    std::memcpy(&count, textureList, sizeof(count));
    const uint8_t* bindings = textureList + sizeof(count);
    if (count != 0)
        device.SetTextures(shaderStage, count, reinterpret_cast<const GfxTextureBinding*>(bindings));
    return bindings + size_t(count) * sizeof(GfxTextureBinding);
}
