/*
 * Stores shader property values in parallel arrays of names, offsets and flags, grouped by kind,
 * with the value bytes in one block. Setters find or add a property and send its bytes through
 * WriteValue, which keeps a running term sum; ComputeHash turns that sum into the stamp m_Hash, so
 * it must be called after writes for the stamp to be current. Texture setters also maintain the
 * _ST, _TexelSize and _HDR vectors, whose offsets the texture record holds. WriteFlat serialises a
 * sheet, and ViewFlat points a sheet at such a block without copying its arrays.
 */
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <cmath>
#include <cstring>
#include <string>

#include "Runtime/Core/Utilities/InitCleanupCallbacks.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/PictureChanges.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"

namespace
{
// Goes into every property term, so changing it changes the hash of non-empty sheets and makes
// stamps in flat blocks already written disagree with new ones.
constexpr uint32_t kSheetHashSeed = 0x9747b28cu;
constexpr int32_t kValueSizes[kShaderPropTypeCount] = {4, 16, 64, int32_t(sizeof(TexturePropertyValue)), 4};
// Scale 1, 1 in x and y, offset 0, 0 in z and w.
constexpr ShaderVector4 kDefaultST{1.0f, 1.0f, 0.0f, 0.0f};
constexpr ShaderVector4 kDefaultTexelSize{1.0f, 1.0f, 1.0f, 1.0f};

ActiveColorSpaceQuery g_ColorSpaceQuery = nullptr;
PassApplyContext* g_GlobalPassApplyContext = nullptr;

const char* GetDimensionName(int32_t dimension)
{
    // Indexed by dimension; a value outside 0 to kTexDimAny reads as NONE, so an error message can
    // be built for a bad dimension too.
    static const char* const kNames[] = {"NONE", "1D", "2D", "3D", "cubemap", "any"};
    return dimension >= 0 && dimension <= kTexDimAny ? kNames[dimension] : "NONE";
}

size_t RoundUpTo4(size_t value)
{
    // For example 5 becomes 8, while 0 and 8 stay as they are.
    return (value + 3) & ~size_t(3);
}

// Multiply, fold the high half down, multiply: bijective, so distinct inputs give distinct
// terms, and every input bit reaches the high half the hash is taken from.
uint64_t MixBits(uint64_t x)
{
    // Both multipliers are odd and the shift is half the width, so each of the three steps can be
    // undone; that is what makes the whole bijective.
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 32;
    return x * 0x94D049BB133111EBull;
}

// The content hash sums one term per property and one per 4-byte value word, so a write
// changes the sum by the difference of the terms it replaces.
uint64_t ValueWordTerm(size_t wordIndex, uint32_t word)
{
    // The word's position fills the high half, so the same bits at words 0 and 1 give different
    // terms and swapping two unequal values changes the sum.
    return MixBits((uint64_t(wordIndex) << 32) | word);
}

uint64_t PropertyTerm(int32_t kind, int32_t name, int32_t offset, uint8_t flags)
{
    // Name and offset already fill 64 bits, so they are mixed first and kind, flags and seed are
    // folded in before a second mix. Because the offset takes part, sheets that hold the same
    // values but added them in another order usually hash differently.
    const uint64_t place = MixBits((uint64_t(uint32_t(name)) << 32) | uint32_t(offset));
    return MixBits(place ^ (uint64_t(kind) << 8 | flags) ^ (uint64_t(kSheetHashSeed) << 32));
}

// The terms are mixed already, so the sum's high half is the hash; the empty sheet's is 0.
int32_t FinishContentHash(uint64_t termSum, int32_t propertyCount)
{
    return propertyCount == 0 ? 0 : int32_t(uint32_t(termSum >> 32));
}

bool NearlyEqual(float a, float b)
{
    // An absolute tolerance, meant for comparing against 0 and 1; a NaN is near nothing.
    return std::fabs(a - b) <= 1e-6f;
}

// Leaves the array empty with no memory.
template <class Array>
void ReleaseArray(Array& array)
{
    // The temporary takes over the old storage and drops it when it is destroyed, while the array
    // keeps its memory label. A plain clear would leave the storage in place.
    Array(array.get_memory_label()).swap(array);
}

// The global context lives between the start-up and clean-up passes of the callback list.
const int g_GlobalPassApplyContextRegistration = RegisterInitCleanupCallbacksStatic(
    0, [](void*) { g_GlobalPassApplyContext = KV_NEW(PassApplyContext, kMemShader); },
    [](void*) {
        // The pointer is cleared as well, so GetGlobalPassApplyContext returns null after
        // clean-up, as it does before start-up.
        DeleteWithLabel(g_GlobalPassApplyContext, kMemShader);
        g_GlobalPassApplyContext = nullptr;
    },
    -1, nullptr);
} // namespace

// Stores the texture first and checks afterwards: a dimension that does not match the declared one
// logs an error, but the assignment stands. Texture 0 with dimension 0 means clearing the slot and
// skips the check.
void TexturePropertyValue::Assign(TextureID texture, int32_t dimension, int32_t propertyName)
{
    textureID = texture;
    textureDimension = dimension;
    if (texture == 0 && dimension == 0)
        return;
    if (propertyDimension != kTexDimAny && propertyDimension != dimension)
    {
        // Wraps the identifier only to read its text for the message; nothing is registered.
        FastPropertyName name{propertyName};
        KV_LOG_ERROR(FormatString("Error assigning %s texture to %s texture property '%s': Dimensions must match",
                                  GetDimensionName(dimension), GetDimensionName(propertyDimension), name.GetName()));
    }
}

// The colour space changes the result for modes 1, 7, 2 and 5 only. Mode 0 and unlisted modes take
// the default, which callers here also use for a slot without a texture.
ShaderVector4 GetTextureDecodeValues(int32_t usageMode, bool linearColorSpace)
{
    switch (usageMode)
    {
    case 1:
    case 7: return {linearColorSpace ? 4.5947938f : 2.0f, 0.01f, 0.0f, 0.0f};
    case 2:
    case 5: return linearColorSpace ? ShaderVector4{34.493244f, 2.2f, 0.0f, 0.0f} : ShaderVector4{5.0f, 1.0f, 0.0f, 0.0f};
    case 4: return {2.0f, 0.01f, -1.0f, 0.0f};
    default: return {1.0f, 0.01f, 0.0f, 0.0f};
    }
}

void SetActiveColorSpaceQuery(ActiveColorSpaceQuery query)
{
    g_ColorSpaceQuery = query;
}

bool IsActiveColorSpaceLinear()
{
    // With no query installed the answer is false, so gamma-flagged values are then stored and
    // read back unconverted.
    return g_ColorSpaceQuery && g_ColorSpaceQuery() == 1;
}

ShaderPropertySheet::ShaderPropertySheet(MemoryLabel label)
    : m_Names(label), m_Offsets(label), m_Flags(label), m_Values(label)
{
}

// The new arrays use the given label, not the label of the other sheet. The delegated constructor
// runs first, so CopyFrom works on a complete, empty sheet.
ShaderPropertySheet::ShaderPropertySheet(MemoryLabel label, const ShaderPropertySheet& other)
    : ShaderPropertySheet(label)
{
    CopyFrom(other);
}

void ShaderPropertySheet::CopyFrom(const ShaderPropertySheet& other)
{
    // assign would otherwise read from the very arrays it is rewriting.
    if (this == &other)
        return;
    NotePictureChange();
    std::memcpy(m_KindStart, other.m_KindStart, sizeof(m_KindStart));
    m_Names.assign(other.m_Names.begin(), other.m_Names.end());
    m_Offsets.assign(other.m_Offsets.begin(), other.m_Offsets.end());
    m_Flags.assign(other.m_Flags.begin(), other.m_Flags.end());
    m_Values.assign(other.m_Values.begin(), other.m_Values.end());
    // Stamp, sum and stale mark travel together: the sum means nothing without the mark that says
    // whether it can be used.
    m_Hash = other.m_Hash;
    m_ContentTermSum = other.m_ContentTermSum;
    m_ContentTermSumStale = other.m_ContentTermSumStale;
}

// Empties the sheet; clearing one that is already empty is not reported as a picture change.
void ShaderPropertySheet::Clear(bool keepMemory)
{
    if (GetPropertyCount() != 0)
        NotePictureChange();
    std::memset(m_KindStart, 0, sizeof(m_KindStart));
    m_Hash = 0;
    m_ContentTermSum = 0;
    m_ContentTermSumStale = false;
    // keepMemory is honoured only for storage the sheet owns. ViewFlat borrows all four arrays
    // together, so testing one is enough, and a view falls through to the release below and lets
    // go of the block.
    if (keepMemory && m_Names.owns_data())
    {
        m_Names.clear();
        m_Offsets.clear();
        m_Flags.clear();
        m_Values.clear();
        return;
    }
    ReleaseArray(m_Names);
    ReleaseArray(m_Offsets);
    ReleaseArray(m_Flags);
    ReleaseArray(m_Values);
}

// Reserves the per-property arrays only; the space for values depends on the kinds added, so
// m_Values still grows as properties arrive.
void ShaderPropertySheet::ReserveProperties(size_t count)
{
    m_Names.reserve(count);
    m_Offsets.reserve(count);
    m_Flags.reserve(count);
}

// Refreshes the stamp. Setters change the term sum but leave m_Hash alone, so until this runs the
// stamp describes earlier content. It costs a full pass over the sheet only when the sum is stale.
void ShaderPropertySheet::ComputeHash()
{
    if (m_ContentTermSumStale)
    {
        m_ContentTermSum = SumContentTerms();
        m_ContentTermSumStale = false;
    }
    m_Hash = FinishContentHash(m_ContentTermSum, GetPropertyCount());
}

// Must build the sum from the same terms that AddProperty, AddFlags and WriteValue apply step by
// step, or a sheet summed afresh would hash differently from an equal one tracked through its
// writes.
uint64_t ShaderPropertySheet::SumContentTerms() const
{
    uint64_t sum = 0;
    for (int32_t kind = 0; kind < kShaderPropTypeCount; ++kind)
        for (int32_t index = m_KindStart[kind]; index < m_KindStart[kind + 1]; ++index)
            sum += PropertyTerm(kind, m_Names[size_t(index)], m_Offsets[size_t(index)], m_Flags[size_t(index)]);
    const size_t size = m_Values.size();
    for (size_t word = 0; word < size / 4; ++word)
    {
        uint32_t value;
        std::memcpy(&value, m_Values.data() + 4 * word, 4);
        sum += ValueWordTerm(word, value);
    }
    // Only a flat block from elsewhere ends in a partial word; its length tells it from a
    // whole word of the same bytes.
    if (size % 4 != 0)
    {
        // For 10 value bytes, words 0 and 1 are summed above, and the last 2 bytes are padded with
        // zeros as word 2, with 2 added for the length.
        uint32_t tail = 0;
        std::memcpy(&tail, m_Values.data() + size / 4 * 4, size % 4);
        sum += ValueWordTerm(size / 4, tail) + size % 4;
    }
    return sum;
}

template <class Value>
inline void ShaderPropertySheet::WriteValue(int32_t offset, const Value& value)
{
    // The loop copies whole words, so a type with a partial last word would lose its final bytes.
    static_assert(sizeof(Value) % 4 == 0);
    // Word by word: a value the caller put together from separate floats is read without a
    // stall, and most writes change few of their words.
    const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
    uint8_t* target = ValueAt(offset);
    // Values this sheet placed start on whole words; a flat view's may not.
    if (offset % 4 != 0)
        m_ContentTermSumStale = true;
    // Once the sum is stale there is no point in adjusting it, since ComputeHash will rebuild it;
    // the bytes are still written.
    const bool tracked = !m_ContentTermSumStale;
    const size_t firstWord = size_t(offset) / 4;
    uint64_t sum = m_ContentTermSum;
    bool changed = false;
    for (size_t word = 0; word < sizeof(Value) / 4; ++word)
    {
        uint32_t before, after;
        std::memcpy(&before, target + 4 * word, 4);
        std::memcpy(&after, bytes + 4 * word, 4);
        // Words are compared as bits, not as floats: 0.0 and -0.0 differ, and a NaN with the same
        // bits counts as unchanged.
        if (before == after)
            continue;
        changed = true;
        // Unsigned arithmetic wraps, so the difference is right even when the new term is the
        // smaller one.
        if (tracked)
            sum += ValueWordTerm(firstWord + word, after) - ValueWordTerm(firstWord + word, before);
        std::memcpy(target + 4 * word, &after, 4);
    }
    m_ContentTermSum = sum;
    // Rewriting the same value is no picture change, so setters can be called repeatedly without
    // raising one.
    if (changed)
        NotePictureChange();
}

// Only ever adds flags. The property's old term is exchanged for the new one because flags are
// part of the hash; if the sum is stale the adjustment does no harm, as the sum will be rebuilt.
void ShaderPropertySheet::AddFlags(int32_t kind, int32_t index, uint8_t flags)
{
    const uint8_t before = m_Flags[size_t(index)];
    const uint8_t after = uint8_t(before | flags);
    if (after == before)
        return;
    m_Flags[size_t(index)] = after;
    const int32_t name = m_Names[size_t(index)];
    const int32_t offset = m_Offsets[size_t(index)];
    m_ContentTermSum += PropertyTerm(kind, name, offset, after) - PropertyTerm(kind, name, offset, before);
}

// Looks through all kinds, unlike FindIndex, which searches a single kind.
bool ShaderPropertySheet::HasProperty(int32_t name) const
{
    for (int32_t index = 0; index < GetPropertyCount(); ++index)
        if (m_Names[size_t(index)] == name)
            return true;
    return false;
}

int32_t ShaderPropertySheet::FindIndex(int32_t kind, int32_t name) const
{
    // Kind k occupies the indices from m_KindStart[k] up to, but not including, m_KindStart[k +
    // 1]. With starts {0, 2, 3, 3, 4, 4}, kind 0 has indices 0 and 1, kind 1 has index 2 and kind
    // 2 is empty.
    for (int32_t index = m_KindStart[kind]; index < m_KindStart[kind + 1]; ++index)
        if (m_Names[size_t(index)] == name)
            return index;
    return -1;
}

// Gives the byte offset of the value, not the property's index. Offsets stay valid when properties
// are added; indices may not.
int32_t ShaderPropertySheet::Find(int32_t kind, int32_t name) const
{
    const int32_t index = FindIndex(kind, name);
    return index < 0 ? -1 : m_Offsets[size_t(index)];
}

// Adds a property at the end of its kind's run and appends a zeroed value to the block. It does
// not look for an existing entry, so callers search first. Properties of later kinds move up one
// index, while value offsets stay put.
int32_t ShaderPropertySheet::AddProperty(int32_t name, ShaderPropertyType kind, int32_t valueSize, uint8_t flags)
{
    NotePictureChange();
    const int32_t position = m_KindStart[kind + 1];
    // Adding to kind 1 with starts {0, 2, 3, 3, 4, 4} inserts at index 3 and leaves {0, 2, 4, 4,
    // 5, 5}.
    for (int32_t k = kind + 1; k <= kShaderPropTypeCount; ++k)
        ++m_KindStart[k];
    const int32_t offset = int32_t(m_Values.size());
    m_Names.insert(m_Names.begin() + position, name);
    m_Offsets.insert(m_Offsets.begin() + position, offset);
    m_Flags.insert(m_Flags.begin() + position, flags);
    m_Values.resize(m_Values.size() + size_t(valueSize), 0);
    // Word terms need whole words, so an offset or size that is not a multiple of 4, as after a
    // flat block with a partial last word, leaves the sum to a later full pass.
    if ((uint32_t(offset) | uint32_t(valueSize)) % 4 != 0)
        m_ContentTermSumStale = true;
    if (!m_ContentTermSumStale)
    {
        m_ContentTermSum += PropertyTerm(kind, name, offset, flags);
        // The zero words are counted too, because the first WriteValue subtracts their terms when
        // it replaces them.
        for (int32_t word = 0; word < valueSize / 4; ++word)
            m_ContentTermSum += ValueWordTerm(size_t(offset / 4 + word), 0);
    }
    return offset;
}

// Returns an index rather than an offset because callers also need the flags. The gamma flag
// sticks: passing false for a property that has it does not remove it.
int32_t ShaderPropertySheet::FindOrAddValue(ShaderPropertyType kind, int32_t name, int32_t size, bool gamma,
                                            bool& added)
{
    int32_t index = FindIndex(kind, name);
    added = index < 0;
    if (added)
    {
        AddProperty(name, kind, size, gamma ? kShaderPropFlagGamma : 0);
        // AddProperty appends to the run of its kind, so the new property is the last one there.
        index = m_KindStart[kind + 1] - 1;
    }
    else if (gamma)
        AddFlags(kind, index, kShaderPropFlagGamma);
    return index;
}

void ShaderPropertySheet::SetFloat(int32_t name, float value, bool gamma)
{
    bool added = false;
    const int32_t index = FindOrAddValue(kShaderPropFloat, name, 4, gamma, added);
    // The stored flag decides, not the argument, so a property once declared gamma is converted
    // even when a later call passes false.
    if ((m_Flags[size_t(index)] & kShaderPropFlagGamma) && IsActiveColorSpaceLinear())
        value = GammaToLinearSpace(value);
    WriteValue(m_Offsets[size_t(index)], value);
}

void ShaderPropertySheet::SetVector(int32_t name, const ShaderVector4& value, bool gamma)
{
    // One lookup for the four components.
    bool added = false;
    const int32_t index = FindOrAddValue(kShaderPropVector, name, 16, gamma, added);
    const int32_t offset = m_Offsets[size_t(index)];
    // Only x, y and z are converted; w is stored as given.
    if ((m_Flags[size_t(index)] & kShaderPropFlagGamma) && IsActiveColorSpaceLinear())
        WriteValue(offset, ShaderVector4{GammaToLinearSpace(value.x), GammaToLinearSpace(value.y),
                                         GammaToLinearSpace(value.z), value.w});
    else
        WriteValue(offset, value);
}

// Changes one component, which must be 0 to 3. The initial vector matters only when the property
// is new: it fills all four components before the chosen one is overwritten.
void ShaderPropertySheet::SetVectorComponent(int32_t name, int32_t component, const ShaderVector4& initial,
                                             bool gamma, float value)
{
    bool added = false;
    const int32_t index = FindOrAddValue(kShaderPropVector, name, 16, gamma, added);
    const int32_t offset = m_Offsets[size_t(index)];
    const bool convert = (m_Flags[size_t(index)] & kShaderPropFlagGamma) && IsActiveColorSpaceLinear();
    if (added)
    {
        ShaderVector4 stored = initial;
        if (convert)
            stored = {GammaToLinearSpace(initial.x), GammaToLinearSpace(initial.y), GammaToLinearSpace(initial.z),
                      initial.w};
        WriteValue(offset, stored);
    }
    const float stored = convert && component < 3 ? GammaToLinearSpace(value) : value;
    // Components are consecutive floats: component 2 of a vector at offset 16 is written at byte
    // 24, and the others keep their values.
    WriteValue(offset + 4 * component, stored);
}

void ShaderPropertySheet::SetMatrix(int32_t name, const Matrix4x4f& value)
{
    int32_t offset = FindMatrix(name);
    // The 64 bytes start as zeros and are overwritten at once; matrices take no gamma flag.
    if (offset < 0)
        offset = AddProperty(name, kShaderPropMatrix, 64, 0);
    WriteValue(offset, value);
}

// Undoes the conversion made by SetFloat, using the colour space in force now, so the caller's
// value comes back only if that has not changed since the write.
float ShaderPropertySheet::GetFloatAt(int32_t index) const
{
    const float value = GetFloat(m_Offsets[size_t(index)]);
    const bool convert = (m_Flags[size_t(index)] & kShaderPropFlagGamma) && IsActiveColorSpaceLinear();
    return convert ? LinearToGammaSpace(value) : value;
}

ShaderVector4 ShaderPropertySheet::GetVectorAt(int32_t index) const
{
    ShaderVector4 value = GetVector(m_Offsets[size_t(index)]);
    if ((m_Flags[size_t(index)] & kShaderPropFlagGamma) && IsActiveColorSpaceLinear())
    {
        value.x = LinearToGammaSpace(value.x);
        value.y = LinearToGammaSpace(value.y);
        value.z = LinearToGammaSpace(value.z);
    }
    return value;
}

int32_t ShaderPropertySheet::GetOrAddDerivedVector(int32_t textureName, const char* suffix)
{
    // "_MainTex" with "_ST" gives "_MainTex_ST". The text is built and registered on each call,
    // which is why texture records cache the resulting offset.
    const std::string derivedName = std::string(FastPropertyName{textureName}.GetName()) + suffix;
    const int32_t derived = PropertyNameToId(derivedName.c_str());
    const int32_t index = FindIndex(kShaderPropVector, derived);
    if (index >= 0)
    {
        // A vector that already has this name is taken over rather than duplicated, and marked as
        // derived.
        AddFlags(kShaderPropVector, index, kShaderPropFlagDerived);
        return m_Offsets[size_t(index)];
    }
    return AddProperty(derived, kShaderPropVector, 16, kShaderPropFlagDerived);
}

// The offset is taken by reference and filled in on first use, so later writes skip the name
// lookup. The caller has to write its record back afterwards, or the new offset is lost.
void ShaderPropertySheet::WriteDerivedVector(int32_t& offset, int32_t textureName, const char* suffix,
                                             const ShaderVector4& value)
{
    if (offset < 0)
        offset = GetOrAddDerivedVector(textureName, suffix);
    WriteValue(offset, value);
}

// Creates the three derived vectors before the record, so that the record is written with their
// offsets in it. On an empty sheet the vectors take offsets 0, 16 and 32 and the record goes to
// 48.
int32_t ShaderPropertySheet::AddTextureProperty(int32_t name, const TexturePropertyDeclaration* declaration)
{
    TexturePropertyValue record;
    WriteDerivedVector(record.stOffset, name, "_ST", kDefaultST);
    WriteDerivedVector(record.texelSizeOffset, name, "_TexelSize", kDefaultTexelSize);
    WriteDerivedVector(record.hdrOffset, name, "_HDR", GetTextureDecodeValues(0, false));
    if (declaration)
    {
        record.propertyDimension = declaration->dimension;
        record.defaultTextureName = declaration->defaultTextureName;
    }
    const int32_t offset = AddProperty(name, kShaderPropTexture, int32_t(sizeof(TexturePropertyValue)), 0);
    WriteValue(offset, record);
    return offset;
}

// A texture first seen here has no declaration, so its record keeps the default dimension and
// default texture name.
int32_t ShaderPropertySheet::FindOrAddTexture(int32_t name)
{
    const int32_t offset = FindProperty(name);
    return offset >= 0 ? offset : AddTextureProperty(name, nullptr);
}

// The texture writers change a copy of the record: adding a derived vector may grow (and so
// move) the values, and the record is written back through its offset.
void ShaderPropertySheet::AssignTexture(int32_t textureOffset, int32_t name, const ShaderTexture* texture,
                                        TextureAssignMode mode)
{
    TexturePropertyValue record = GetTexture(textureOffset);
    // These defaults stay in force for a null texture, so clearing a slot also resets its texel
    // size and decode values.
    ShaderVector4 texelSize = kDefaultTexelSize;
    ShaderVector4 decode = GetTextureDecodeValues(0, false);
    if (texture)
    {
        // The mode selects identifier and size together: BindID pairs the bind identifier with the
        // data size, any other mode the main identifier with the device size.
        const bool bind = mode == TextureAssignMode::BindID;
        record.Assign(bind ? texture->GetBindTextureID() : texture->GetTextureID(), texture->GetDimension(), name);
        texelSize = {texture->GetTexelSizeX(), texture->GetTexelSizeY(),
                     float(bind ? texture->GetDataWidth() : texture->GetDeviceWidth()),
                     float(bind ? texture->GetDataHeight() : texture->GetDeviceHeight())};
        const bool linear = IsActiveColorSpaceLinear();
        // The linear decode values need both a linear active colour space and a texture whose
        // stored colour space is not 0.
        decode = GetTextureDecodeValues(texture->GetUsageMode(), linear && texture->GetStoredColorSpace() != 0);
    }
    else
        record.Assign(0, 0, name);
    WriteDerivedVector(record.texelSizeOffset, name, "_TexelSize", texelSize);
    WriteDerivedVector(record.hdrOffset, name, "_HDR", decode);
    WriteValue(textureOffset, record);
}

// Leaves the scale and offset of a known texture as they are; a new one gets the default.
void ShaderPropertySheet::SetTexture(int32_t name, const ShaderTexture* texture)
{
    AssignTexture(FindOrAddTexture(name), name, texture, TextureAssignMode::MainID);
}

void ShaderPropertySheet::SetTextureWithScaleOffset(int32_t name, const ShaderTexture* texture, float scaleX,
                                                    float scaleY, float offsetX, float offsetY, TextureAssignMode mode)
{
    const int32_t offset = FindOrAddTexture(name);
    AssignTexture(offset, name, texture, mode);
    // Reads the record again from its offset, and so sees what AssignTexture has just written
    // there.
    WriteScaleOffset(offset, name, scaleX, scaleY, offsetX, offsetY);
}

void ShaderPropertySheet::WriteScaleOffset(int32_t textureOffset, int32_t name, float scaleX, float scaleY,
                                           float offsetX, float offsetY)
{
    // Near-default pairs are snapped to the exact default, so rounding noise changes neither the
    // hash nor the picture. Both members must be close: {1.0000005, 1} becomes {1, 1}, while
    // {1.0000005, 2} is kept.
    if (NearlyEqual(scaleX, 1.0f) && NearlyEqual(scaleY, 1.0f))
        scaleX = scaleY = 1.0f;
    if (NearlyEqual(offsetX, 0.0f) && NearlyEqual(offsetY, 0.0f))
        offsetX = offsetY = 0.0f;
    TexturePropertyValue record = GetTexture(textureOffset);
    WriteDerivedVector(record.stOffset, name, "_ST", {scaleX, scaleY, offsetX, offsetY});
    WriteValue(textureOffset, record);
}

void ShaderPropertySheet::SetTextureScaleOffset(int32_t name, float scaleX, float scaleY, float offsetX, float offsetY)
{
    WriteScaleOffset(FindOrAddTexture(name), name, scaleX, scaleY, offsetX, offsetY);
}

// Components 0 to 3 are scale x, scale y, offset x and offset y. The whole vector goes back
// through WriteScaleOffset, so snapping applies here too.
void ShaderPropertySheet::SetTextureScaleOffsetComponent(int32_t name, int32_t component, float value)
{
    const int32_t offset = FindOrAddTexture(name);
    const int32_t stOffset = GetTexture(offset).stOffset;
    // A record first made by SetTextureID has no derived vectors yet, so the edit starts from the
    // default.
    ShaderVector4 st = stOffset < 0 ? kDefaultST : GetVector(stOffset);
    (&st.x)[component] = value;
    WriteScaleOffset(offset, name, st.x, st.y, st.z, st.w);
}

// Binds a bare identifier as a 2D texture with sizes supplied by the caller. For identifier 0 the
// sizes are ignored and the slot is cleared.
void ShaderPropertySheet::SetTextureByID(int32_t name, TextureID texture, int32_t width, int32_t height,
                                         float texelWidth, float texelHeight)
{
    const int32_t offset = FindOrAddTexture(name);
    TexturePropertyValue record = GetTexture(offset);
    ShaderVector4 texelSize = kDefaultTexelSize;
    if (texture != 0)
    {
        record.Assign(texture, kTexDim2D, name);
        texelSize = {texelWidth, texelHeight, float(width), float(height)};
    }
    else
        record.Assign(0, 0, name);
    WriteDerivedVector(record.texelSizeOffset, name, "_TexelSize", texelSize);
    WriteDerivedVector(record.hdrOffset, name, "_HDR", GetTextureDecodeValues(0, false));
    WriteValue(offset, record);
}

// Sets identifier and dimension only: no derived vectors are created, and existing ones keep their
// values.
void ShaderPropertySheet::SetTextureID(int32_t name, TextureID texture, int32_t dimension)
{
    int32_t offset = FindProperty(name);
    TexturePropertyValue record;
    if (offset < 0)
        offset = AddProperty(name, kShaderPropTexture, int32_t(sizeof(TexturePropertyValue)), 0);
    else
        record = GetTexture(offset);
    record.Assign(texture, dimension, name);
    // For a new property this also replaces the zeros from AddProperty, in which the derived
    // offsets would read as the valid offset 0 instead of as missing.
    WriteValue(offset, record);
}

// Replaces the whole record, derived offsets included, so those must be offsets into this sheet or
// negative.
void ShaderPropertySheet::SetTextureRecord(int32_t name, const TexturePropertyValue& record)
{
    WriteValue(FindOrAddTexture(name), record);
}

size_t ShaderPropertySheet::GetFlatSize() const
{
    const size_t count = size_t(GetPropertyCount());
    // 24 bytes of kind starts and 4 of hash, then 8 bytes per property for name and offset, the
    // padded flags and the values. One 4-byte and two 16-byte values make 28 + 24 + 4 + 36 = 92.
    return 28 + 8 * count + RoundUpTo4(count) + m_Values.size();
}

// The destination must hold GetFlatSize() bytes. The order written here is the one ViewFlat
// expects.
void ShaderPropertySheet::WriteFlat(uint8_t* destination) const
{
    const size_t count = size_t(GetPropertyCount());
    uint8_t* out = destination;
    std::memcpy(out, m_KindStart, 24);
    out += 24;
    std::memcpy(out, m_Names.data(), 4 * count);
    out += 4 * count;
    std::memcpy(out, m_Offsets.data(), 4 * count);
    out += 4 * count;
    std::memcpy(out, m_Flags.data(), count);
    // The padding is zeroed so that equal sheets produce equal bytes.
    std::memset(out + count, 0, RoundUpTo4(count) - count);
    out += RoundUpTo4(count);
    std::memcpy(out, m_Values.data(), m_Values.size());
    out += m_Values.size();
    // The stamp is written as it stands; ComputeHash has to run first if the sheet has changed
    // since the last one.
    std::memcpy(out, &m_Hash, 4);
}

// Makes the sheet refer to a block laid out by WriteFlat. The arrays point into the block, so it
// must outlive the view. A block that fails the checks returns false and leaves the sheet empty.
bool ShaderPropertySheet::ViewFlat(const uint8_t* source, size_t size)
{
    Clear(false);
    int32_t kindStart[kShaderPropTypeCount + 1];
    if (size < 28)
        return false;
    std::memcpy(kindStart, source, 24);
    // Starting at 0 and never falling also rules out negative starts, so the last one can be used
    // as the property count.
    bool ordered = kindStart[0] == 0;
    for (int32_t k = 0; k < kShaderPropTypeCount; ++k)
        ordered = ordered && kindStart[k] <= kindStart[k + 1];
    const size_t count = ordered ? size_t(kindStart[kShaderPropTypeCount]) : 0;
    const size_t header = 24 + 8 * count + RoundUpTo4(count);
    // This test also ensures that the value size computed below, size - header - 4, cannot wrap
    // round.
    if (!ordered || header + 4 > size)
        return false;
    auto* block = const_cast<uint8_t*>(source);
    std::memcpy(m_KindStart, kindStart, sizeof(kindStart));
    m_Names.assign_external(reinterpret_cast<int32_t*>(block + 24), count);
    m_Offsets.assign_external(reinterpret_cast<int32_t*>(block + 24 + 4 * count), count);
    m_Flags.assign_external(block + 24 + 8 * count, count);
    m_Values.assign_external(block + header, size - header - 4);
    std::memcpy(&m_Hash, source + size - 4, 4);
    // The block carries its writer's stamp, not the term sum: a stamp taken here sums afresh.
    m_ContentTermSumStale = true;
    return true;
}

void PassApplyContext::CopyFrom(const PassApplyContext& other)
{
    userValue = other.userValue;
    keywords = other.keywords;
    // The sheet copy handles self-assignment itself and reports the picture change.
    globalSheet.CopyFrom(other.globalSheet);
}

PassApplyContext* GetGlobalPassApplyContext()
{
    // Null until the start-up callback has run; the caller does not own the context.
    return g_GlobalPassApplyContext;
}
