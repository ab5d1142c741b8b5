#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <cmath>
#include <cstring>
#include <string>

#include "Runtime/Core/Hashing/HashFunctions.h"
#include "Runtime/Core/Utilities/InitCleanupCallbacks.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"

namespace
{
constexpr uint32_t kSheetHashSeed = 0x9747b28cu;
constexpr int32_t kValueSizes[kShaderPropTypeCount] = {4, 16, 64, int32_t(sizeof(TexturePropertyValue)), 4};
constexpr ShaderVector4 kDefaultST{1.0f, 1.0f, 0.0f, 0.0f};
constexpr ShaderVector4 kDefaultTexelSize{1.0f, 1.0f, 1.0f, 1.0f};

ActiveColorSpaceQuery g_ColorSpaceQuery = nullptr;
PassApplyContext* g_GlobalPassApplyContext = nullptr;

const char* GetDimensionName(int32_t dimension)
{
    static const char* const kNames[] = {"NONE", "1D", "2D", "3D", "cubemap", "any"};
    return dimension >= 0 && dimension <= kTexDimAny ? kNames[dimension] : "NONE";
}

size_t RoundUpTo4(size_t value)
{
    return (value + 3) & ~size_t(3);
}

bool NearlyEqual(float a, float b)
{
    return std::fabs(a - b) <= 1e-6f;
}

// Leaves the array empty with no memory.
template <class Array>
void ReleaseArray(Array& array)
{
    Array(array.get_memory_label()).swap(array);
}

// The global context lives between the start-up and clean-up passes of the callback list.
const int g_GlobalPassApplyContextRegistration = RegisterInitCleanupCallbacksStatic(
    0, [](void*) { g_GlobalPassApplyContext = KV_NEW(PassApplyContext, kMemShader); },
    [](void*) {
        DeleteWithLabel(g_GlobalPassApplyContext, kMemShader);
        g_GlobalPassApplyContext = nullptr;
    },
    -1, nullptr);
} // namespace

void TexturePropertyValue::Assign(TextureID texture, int32_t dimension, int32_t propertyName)
{
    textureID = texture;
    textureDimension = dimension;
    if (texture == 0 && dimension == 0)
        return;
    if (propertyDimension != kTexDimAny && propertyDimension != dimension)
    {
        FastPropertyName name{propertyName};
        KV_LOG_ERROR(FormatString("Error assigning %s texture to %s texture property '%s': Dimensions must match",
                                  GetDimensionName(dimension), GetDimensionName(propertyDimension), name.GetName()));
    }
}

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
    return g_ColorSpaceQuery && g_ColorSpaceQuery() == 1;
}

ShaderPropertySheet::ShaderPropertySheet(MemoryLabel label)
    : m_Names(label), m_Offsets(label), m_Flags(label), m_Values(label)
{
}

ShaderPropertySheet::ShaderPropertySheet(MemoryLabel label, const ShaderPropertySheet& other)
    : ShaderPropertySheet(label)
{
    CopyFrom(other);
}

void ShaderPropertySheet::CopyFrom(const ShaderPropertySheet& other)
{
    if (this == &other)
        return;
    std::memcpy(m_KindStart, other.m_KindStart, sizeof(m_KindStart));
    m_Names.assign(other.m_Names.begin(), other.m_Names.end());
    m_Offsets.assign(other.m_Offsets.begin(), other.m_Offsets.end());
    m_Flags.assign(other.m_Flags.begin(), other.m_Flags.end());
    m_Values.assign(other.m_Values.begin(), other.m_Values.end());
    m_Hash = other.m_Hash;
}

void ShaderPropertySheet::Clear(bool keepMemory)
{
    std::memset(m_KindStart, 0, sizeof(m_KindStart));
    m_Hash = 0;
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

void ShaderPropertySheet::ReserveProperties(size_t count)
{
    m_Names.reserve(count);
    m_Offsets.reserve(count);
    m_Flags.reserve(count);
}

void ShaderPropertySheet::ComputeHash()
{
    const uint32_t count = uint32_t(GetPropertyCount());
    if (count == 0)
    {
        m_Hash = 0;
        return;
    }
    uint32_t hash = MurmurHash2A(m_Names.data(), count * 4, kSheetHashSeed);
    hash = MurmurHash2A(m_Offsets.data(), count * 4, hash);
    hash = MurmurHash2A(m_Flags.data(), count, hash);
    hash = MurmurHash2A(m_Values.data(), uint32_t(m_Values.size()), hash);
    m_Hash = int32_t(hash);
}

bool ShaderPropertySheet::HasProperty(int32_t name) const
{
    for (int32_t index = 0; index < GetPropertyCount(); ++index)
        if (m_Names[size_t(index)] == name)
            return true;
    return false;
}

int32_t ShaderPropertySheet::FindIndex(int32_t kind, int32_t name) const
{
    for (int32_t index = m_KindStart[kind]; index < m_KindStart[kind + 1]; ++index)
        if (m_Names[size_t(index)] == name)
            return index;
    return -1;
}

int32_t ShaderPropertySheet::Find(int32_t kind, int32_t name) const
{
    const int32_t index = FindIndex(kind, name);
    return index < 0 ? -1 : m_Offsets[size_t(index)];
}

int32_t ShaderPropertySheet::AddProperty(int32_t name, ShaderPropertyType kind, int32_t valueSize, uint8_t flags)
{
    const int32_t position = m_KindStart[kind + 1];
    for (int32_t k = kind + 1; k <= kShaderPropTypeCount; ++k)
        ++m_KindStart[k];
    const int32_t offset = int32_t(m_Values.size());
    m_Names.insert(m_Names.begin() + position, name);
    m_Offsets.insert(m_Offsets.begin() + position, offset);
    m_Flags.insert(m_Flags.begin() + position, flags);
    m_Values.resize(m_Values.size() + size_t(valueSize), 0);
    return offset;
}

int32_t ShaderPropertySheet::FindOrAddValue(ShaderPropertyType kind, int32_t name, int32_t size, bool gamma,
                                            bool& added)
{
    int32_t index = FindIndex(kind, name);
    added = index < 0;
    if (added)
    {
        AddProperty(name, kind, size, gamma ? kShaderPropFlagGamma : 0);
        index = m_KindStart[kind + 1] - 1;
    }
    else if (gamma)
        m_Flags[size_t(index)] |= kShaderPropFlagGamma;
    return index;
}

void ShaderPropertySheet::SetFloat(int32_t name, float value, bool gamma)
{
    bool added = false;
    const int32_t index = FindOrAddValue(kShaderPropFloat, name, 4, gamma, added);
    if ((m_Flags[size_t(index)] & kShaderPropFlagGamma) && IsActiveColorSpaceLinear())
        value = GammaToLinearSpace(value);
    std::memcpy(ValueAt(m_Offsets[size_t(index)]), &value, 4);
}

void ShaderPropertySheet::SetVector(int32_t name, const ShaderVector4& value, bool gamma)
{
    // One lookup for the four components.
    bool added = false;
    const int32_t index = FindOrAddValue(kShaderPropVector, name, 16, gamma, added);
    float* stored = reinterpret_cast<float*>(ValueAt(m_Offsets[size_t(index)]));
    const bool convert = (m_Flags[size_t(index)] & kShaderPropFlagGamma) && IsActiveColorSpaceLinear();
    for (int32_t c = 0; c < 4; ++c)
        stored[c] = convert && c < 3 ? GammaToLinearSpace((&value.x)[c]) : (&value.x)[c];
}

void ShaderPropertySheet::SetVectorComponent(int32_t name, int32_t component, const ShaderVector4& initial,
                                             bool gamma, float value)
{
    bool added = false;
    const int32_t index = FindOrAddValue(kShaderPropVector, name, 16, gamma, added);
    float* stored = reinterpret_cast<float*>(ValueAt(m_Offsets[size_t(index)]));
    const bool convert = (m_Flags[size_t(index)] & kShaderPropFlagGamma) && IsActiveColorSpaceLinear();
    if (added)
        for (int32_t c = 0; c < 4; ++c)
            stored[c] = convert && c < 3 ? GammaToLinearSpace((&initial.x)[c]) : (&initial.x)[c];
    stored[component] = convert && component < 3 ? GammaToLinearSpace(value) : value;
}

void ShaderPropertySheet::SetMatrix(int32_t name, const Matrix4x4f& value)
{
    int32_t offset = FindMatrix(name);
    if (offset < 0)
        offset = AddProperty(name, kShaderPropMatrix, 64, 0);
    std::memcpy(ValueAt(offset), &value, 64);
}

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
    const std::string derivedName = std::string(FastPropertyName{textureName}.GetName()) + suffix;
    const int32_t derived = PropertyNameToId(derivedName.c_str());
    const int32_t index = FindIndex(kShaderPropVector, derived);
    if (index >= 0)
    {
        m_Flags[size_t(index)] |= kShaderPropFlagDerived;
        return m_Offsets[size_t(index)];
    }
    return AddProperty(derived, kShaderPropVector, 16, kShaderPropFlagDerived);
}

void ShaderPropertySheet::WriteDerivedVector(int32_t& offset, int32_t textureName, const char* suffix,
                                             const ShaderVector4& value)
{
    if (offset < 0)
        offset = GetOrAddDerivedVector(textureName, suffix);
    std::memcpy(ValueAt(offset), &value, 16);
}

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
    TextureAt(offset) = record;
    return offset;
}

TexturePropertyValue& ShaderPropertySheet::GetOrAddTexture(int32_t name)
{
    int32_t offset = FindProperty(name);
    if (offset < 0)
        offset = AddTextureProperty(name, nullptr);
    return TextureAt(offset);
}

void ShaderPropertySheet::AssignTexture(TexturePropertyValue& record, int32_t name, const ShaderTexture* texture,
                                        TextureAssignMode mode)
{
    ShaderVector4 texelSize = kDefaultTexelSize;
    ShaderVector4 decode = GetTextureDecodeValues(0, false);
    if (texture)
    {
        const bool bind = mode == TextureAssignMode::BindID;
        record.Assign(bind ? texture->GetBindTextureID() : texture->GetTextureID(), texture->GetDimension(), name);
        texelSize = {texture->GetTexelSizeX(), texture->GetTexelSizeY(),
                     float(bind ? texture->GetDataWidth() : texture->GetDeviceWidth()),
                     float(bind ? texture->GetDataHeight() : texture->GetDeviceHeight())};
        const bool linear = IsActiveColorSpaceLinear();
        decode = GetTextureDecodeValues(texture->GetUsageMode(), linear && texture->GetStoredColorSpace() != 0);
    }
    else
        record.Assign(0, 0, name);
    // Creating a derived vector may grow the values, so the record is written through its offset.
    const int32_t recordOffset = int32_t(reinterpret_cast<uint8_t*>(&record) - m_Values.data());
    int32_t texelOffset = record.texelSizeOffset;
    WriteDerivedVector(texelOffset, name, "_TexelSize", texelSize);
    TextureAt(recordOffset).texelSizeOffset = texelOffset;
    int32_t hdrOffset = TextureAt(recordOffset).hdrOffset;
    WriteDerivedVector(hdrOffset, name, "_HDR", decode);
    TextureAt(recordOffset).hdrOffset = hdrOffset;
}

void ShaderPropertySheet::SetTexture(int32_t name, const ShaderTexture* texture)
{
    AssignTexture(GetOrAddTexture(name), name, texture, TextureAssignMode::MainID);
}

void ShaderPropertySheet::SetTextureWithScaleOffset(int32_t name, const ShaderTexture* texture, float scaleX,
                                                    float scaleY, float offsetX, float offsetY, TextureAssignMode mode)
{
    AssignTexture(GetOrAddTexture(name), name, texture, mode);
    WriteScaleOffset(FindProperty(name), name, scaleX, scaleY, offsetX, offsetY);
}

void ShaderPropertySheet::WriteScaleOffset(int32_t textureOffset, int32_t name, float scaleX, float scaleY,
                                           float offsetX, float offsetY)
{
    if (NearlyEqual(scaleX, 1.0f) && NearlyEqual(scaleY, 1.0f))
        scaleX = scaleY = 1.0f;
    if (NearlyEqual(offsetX, 0.0f) && NearlyEqual(offsetY, 0.0f))
        offsetX = offsetY = 0.0f;
    int32_t stOffset = TextureAt(textureOffset).stOffset;
    WriteDerivedVector(stOffset, name, "_ST", {scaleX, scaleY, offsetX, offsetY});
    TextureAt(textureOffset).stOffset = stOffset;
}

void ShaderPropertySheet::SetTextureScaleOffset(int32_t name, float scaleX, float scaleY, float offsetX, float offsetY)
{
    GetOrAddTexture(name);
    WriteScaleOffset(FindProperty(name), name, scaleX, scaleY, offsetX, offsetY);
}

void ShaderPropertySheet::SetTextureScaleOffsetComponent(int32_t name, int32_t component, float value)
{
    const int32_t stOffset = GetOrAddTexture(name).stOffset;
    ShaderVector4 st = stOffset < 0 ? kDefaultST : GetVector(stOffset);
    (&st.x)[component] = value;
    WriteScaleOffset(FindProperty(name), name, st.x, st.y, st.z, st.w);
}

void ShaderPropertySheet::SetTextureByID(int32_t name, TextureID texture, int32_t width, int32_t height,
                                         float texelWidth, float texelHeight)
{
    GetOrAddTexture(name);
    const int32_t offset = FindProperty(name);
    ShaderVector4 texelSize = kDefaultTexelSize;
    if (texture != 0)
    {
        TextureAt(offset).Assign(texture, kTexDim2D, name);
        texelSize = {texelWidth, texelHeight, float(width), float(height)};
    }
    else
        TextureAt(offset).Assign(0, 0, name);
    int32_t texelOffset = TextureAt(offset).texelSizeOffset;
    WriteDerivedVector(texelOffset, name, "_TexelSize", texelSize);
    TextureAt(offset).texelSizeOffset = texelOffset;
    int32_t hdrOffset = TextureAt(offset).hdrOffset;
    WriteDerivedVector(hdrOffset, name, "_HDR", GetTextureDecodeValues(0, false));
    TextureAt(offset).hdrOffset = hdrOffset;
}

void ShaderPropertySheet::SetTextureID(int32_t name, TextureID texture, int32_t dimension)
{
    int32_t offset = FindProperty(name);
    if (offset < 0)
    {
        offset = AddProperty(name, kShaderPropTexture, int32_t(sizeof(TexturePropertyValue)), 0);
        TextureAt(offset) = TexturePropertyValue();
    }
    TextureAt(offset).Assign(texture, dimension, name);
}

void ShaderPropertySheet::SetTextureRecord(int32_t name, const TexturePropertyValue& record)
{
    GetOrAddTexture(name) = record;
}

size_t ShaderPropertySheet::GetFlatSize() const
{
    const size_t count = size_t(GetPropertyCount());
    return 28 + 8 * count + RoundUpTo4(count) + m_Values.size();
}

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
    std::memset(out + count, 0, RoundUpTo4(count) - count);
    out += RoundUpTo4(count);
    std::memcpy(out, m_Values.data(), m_Values.size());
    out += m_Values.size();
    std::memcpy(out, &m_Hash, 4);
}

bool ShaderPropertySheet::ViewFlat(const uint8_t* source, size_t size)
{
    Clear(false);
    int32_t kindStart[kShaderPropTypeCount + 1];
    if (size < 28)
        return false;
    std::memcpy(kindStart, source, 24);
    bool ordered = kindStart[0] == 0;
    for (int32_t k = 0; k < kShaderPropTypeCount; ++k)
        ordered = ordered && kindStart[k] <= kindStart[k + 1];
    const size_t count = ordered ? size_t(kindStart[kShaderPropTypeCount]) : 0;
    const size_t header = 24 + 8 * count + RoundUpTo4(count);
    if (!ordered || header + 4 > size)
        return false;
    auto* block = const_cast<uint8_t*>(source);
    std::memcpy(m_KindStart, kindStart, sizeof(kindStart));
    m_Names.assign_external(reinterpret_cast<int32_t*>(block + 24), count);
    m_Offsets.assign_external(reinterpret_cast<int32_t*>(block + 24 + 4 * count), count);
    m_Flags.assign_external(block + 24 + 8 * count, count);
    m_Values.assign_external(block + header, size - header - 4);
    std::memcpy(&m_Hash, source + size - 4, 4);
    return true;
}

void PassApplyContext::CopyFrom(const PassApplyContext& other)
{
    userValue = other.userValue;
    keywords = other.keywords;
    globalSheet.CopyFrom(other.globalSheet);
}

PassApplyContext* GetGlobalPassApplyContext()
{
    return g_GlobalPassApplyContext;
}
