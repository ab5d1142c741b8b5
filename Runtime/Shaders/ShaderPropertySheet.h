#pragma once
// A block of named shader property values: floats, four-float vectors, 4x4 matrices, textures
// and buffers, each addressed by its property identifier (ShaderPropertyNames.h). Passes look
// user properties up first in the material's sheet, then in the global one.
//
// Layout: names, value offsets and flags are grouped by kind (kind k occupies the indices from
// kindStart[k] up to kindStart[k + 1]); the value bytes are appended in creation order and never
// move, so offsets held elsewhere stay valid. Properties are only ever added; Clear and CopyFrom
// replace everything. Every texture property keeps three derived vectors: N_ST (scale, offset),
// N_TexelSize and N_HDR (decode values). Values of gamma-flagged properties are stored linear
// while the colour space is linear, and read back in gamma.
//
// The content hash is a stamp: ComputeHash publishes the hash of what the sheet holds then, and
// GetHash returns it until the next ComputeHash (or copy, clear, view), so a reader can tell
// "changed since the writer last stamped it". It is a sum of one term per property and per
// value word: the typed setters keep that sum current as they write, so stamping costs the
// same for any size of sheet. Writers of the raw value bytes make the next stamp sum everything
// again.
//
// A sheet is written by one thread at a time (the main thread). The flat form carries a whole
// sheet as one byte block.
#include <cstdint>

#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/ShaderTexture.h"
#include "Runtime/Shaders/ShaderKeywords.h"

enum ShaderPropertyType : int32_t
{
    kShaderPropFloat = 0,
    kShaderPropVector = 1,
    kShaderPropMatrix = 2,
    kShaderPropTexture = 3,
    kShaderPropBuffer = 4,
    kShaderPropTypeCount = 5,
};

enum ShaderPropertyFlags : uint8_t
{
    kShaderPropFlagGamma = 1,
    kShaderPropFlagDerived = 2,
};

// The device's own four-float record, so built-in and sheet vectors are read alike.
using ShaderVector4 = Vector4Values;
inline bool operator==(const ShaderVector4& a, const ShaderVector4& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

// The value of a texture property.
struct TexturePropertyValue
{
    TextureID textureID = 0;
    int32_t textureDimension = kTexDimNone;
    // The dimension the property accepts.
    int32_t propertyDimension = kTexDimAny;
    // The identifier of the declared default texture name, -1 for none.
    int32_t defaultTextureName = -1;
    // Value offsets of the derived vectors, -1 while missing.
    int32_t stOffset = -1;
    int32_t texelSizeOffset = -1;
    int32_t hdrOffset = -1;

    // Stores the texture; a texture of another dimension than a property of one dimension
    // accepts logs the mismatch and stays assigned.
    void Assign(TextureID texture, int32_t dimension, int32_t propertyName);
};
static_assert(sizeof(TexturePropertyValue) == 28);

// What a shader declares of a texture property.
struct TexturePropertyDeclaration
{
    int32_t dimension = kTexDimAny;
    int32_t defaultTextureName = -1;
};

enum class TextureAssignMode
{
    MainID,
    BindID,
};

// The HDR decode values of a texture usage mode.
ShaderVector4 GetTextureDecodeValues(int32_t usageMode, bool linearColorSpace);

// The colour space in force: 1 linear, 0 gamma, -1 unknown. The player installs its query;
// without one the colour space is gamma.
using ActiveColorSpaceQuery = int32_t (*)();
void SetActiveColorSpaceQuery(ActiveColorSpaceQuery query);
bool IsActiveColorSpaceLinear();

class ShaderPropertySheet : public ThreadSharedObject
{
public:
    explicit ShaderPropertySheet(MemoryLabel label);
    ShaderPropertySheet(MemoryLabel label, const ShaderPropertySheet& other);
    ~ShaderPropertySheet() override = default;

    void CopyFrom(const ShaderPropertySheet& other);
    void Clear(bool keepMemory);
    void ReserveProperties(size_t count);
    // Publishes the hash of the current content (0 for an empty sheet).
    void ComputeHash();
    int32_t GetHash() const { return m_Hash; }

    int32_t GetPropertyCount() const { return m_KindStart[kShaderPropTypeCount]; }
    int32_t GetKindStart(int32_t kind) const { return m_KindStart[kind]; }
    int32_t GetNameAt(int32_t index) const { return m_Names[size_t(index)]; }
    int32_t GetOffsetAt(int32_t index) const { return m_Offsets[size_t(index)]; }
    uint8_t GetFlagsAt(int32_t index) const { return m_Flags[size_t(index)]; }
    size_t GetValueSize() const { return m_Values.size(); }
    // The value bytes, for writers that fill a known layout in place; they call ComputeHash
    // when done, which then sums the whole content again.
    uint8_t* GetValuesForWriting()
    {
        m_ContentTermSumStale = true;
        return m_Values.data();
    }

    bool HasProperty(int32_t name) const;
    // Value offsets, -1 when the kind has no property of the name.
    int32_t FindFloat(int32_t name) const { return Find(kShaderPropFloat, name); }
    int32_t FindVector(int32_t name) const { return Find(kShaderPropVector, name); }
    int32_t FindMatrix(int32_t name) const { return Find(kShaderPropMatrix, name); }
    int32_t FindProperty(int32_t name) const { return Find(kShaderPropTexture, name); }
    int32_t FindBuffer(int32_t name) const { return Find(kShaderPropBuffer, name); }
    int32_t AddProperty(int32_t name, ShaderPropertyType kind, int32_t valueSize, uint8_t flags);

    // Values at offsets the finders returned (as stored: linear for gamma-flagged values).
    float GetFloat(int32_t offset) const { return *reinterpret_cast<const float*>(m_Values.data() + offset); }
    const ShaderVector4& GetVector(int32_t offset) const
    {
        return *reinterpret_cast<const ShaderVector4*>(m_Values.data() + offset);
    }
    const Matrix4x4f& GetMatrix(int32_t offset) const
    {
        return *reinterpret_cast<const Matrix4x4f*>(m_Values.data() + offset);
    }
    const TexturePropertyValue& GetTexture(int32_t offset) const
    {
        return *reinterpret_cast<const TexturePropertyValue*>(m_Values.data() + offset);
    }
    const int32_t& GetBuffer(int32_t offset) const { return *reinterpret_cast<const int32_t*>(m_Values.data() + offset); }

    void SetFloat(int32_t name, float value, bool gamma = false);
    void SetVector(int32_t name, const ShaderVector4& value, bool gamma = false);
    void SetVectorComponent(int32_t name, int32_t component, const ShaderVector4& initial, bool gamma, float value);
    void SetMatrix(int32_t name, const Matrix4x4f& value);
    // The value of the property at an index, in gamma when it is gamma-flagged.
    float GetFloatAt(int32_t index) const;
    ShaderVector4 GetVectorAt(int32_t index) const;

    void SetTexture(int32_t name, const ShaderTexture* texture);
    void SetTextureWithScaleOffset(int32_t name, const ShaderTexture* texture, float scaleX, float scaleY,
                                   float offsetX, float offsetY, TextureAssignMode mode);
    void SetTextureScaleOffset(int32_t name, float scaleX, float scaleY, float offsetX, float offsetY);
    void SetTextureScaleOffsetComponent(int32_t name, int32_t component, float value);
    void SetTextureByID(int32_t name, TextureID texture, int32_t width, int32_t height, float texelWidth,
                        float texelHeight);
    // Assigns only the identifier and dimension; a new property gets no derived vectors.
    void SetTextureID(int32_t name, TextureID texture, int32_t dimension);
    void SetTextureRecord(int32_t name, const TexturePropertyValue& record);
    // Adds the derived vectors, then the property; returns the property's value offset.
    int32_t AddTextureProperty(int32_t name, const TexturePropertyDeclaration* declaration);

    // Flat form: kindStart, names, offsets, flags (padded to 4), values, hash.
    size_t GetFlatSize() const;
    void WriteFlat(uint8_t* destination) const;
    // Makes the sheet a read-only view of a flat block that outlives it; a block too small for
    // what it declares leaves the sheet empty and gives false.
    bool ViewFlat(const uint8_t* source, size_t size);

private:
    int32_t Find(int32_t kind, int32_t name) const;
    int32_t FindIndex(int32_t kind, int32_t name) const;
    uint8_t* ValueAt(int32_t offset) { return m_Values.data() + offset; }
    // Every value write goes through here, keeping the content's term sum current.
    template <class Value>
    void WriteValue(int32_t offset, const Value& value);
    void AddFlags(int32_t kind, int32_t index, uint8_t flags);
    uint64_t SumContentTerms() const;
    // The value offset of the texture property, added (with its derived vectors) when absent.
    int32_t FindOrAddTexture(int32_t name);
    // Sets a float or vector property, adding it when absent; returns its index.
    int32_t FindOrAddValue(ShaderPropertyType kind, int32_t name, int32_t size, bool gamma, bool& added);
    int32_t GetOrAddDerivedVector(int32_t textureName, const char* suffix);
    void WriteDerivedVector(int32_t& offset, int32_t textureName, const char* suffix, const ShaderVector4& value);
    void AssignTexture(int32_t textureOffset, int32_t name, const ShaderTexture* texture, TextureAssignMode mode);
    void WriteScaleOffset(int32_t textureOffset, int32_t name, float scaleX, float scaleY, float offsetX,
                          float offsetY);

    int32_t m_KindStart[kShaderPropTypeCount + 1] = {};
    dynamic_array<int32_t> m_Names;
    dynamic_array<int32_t> m_Offsets;
    dynamic_array<uint8_t> m_Flags;
    dynamic_array<uint8_t, 16> m_Values;
    int32_t m_Hash = 0;
    // The sum of the content's terms that ComputeHash finishes; while stale (raw value writes,
    // a flat view) the next ComputeHash sums the content afresh.
    uint64_t m_ContentTermSum = 0;
    bool m_ContentTermSumStale = false;
};

// The global state every pass set-up reads after the material's own: the global keywords (a
// material's keywords are ORed in for one set-up), the global sheet, and whether passes set the
// stencil state themselves.
struct PassApplyContext
{
    PassApplyContext() : globalSheet(kMemShader) {}
    int32_t userValue = 0;
    ShaderKeywordSet keywords;
    ShaderPropertySheet globalSheet;
    bool applyStencil = true;

    // Everything but the stencil flag.
    void CopyFrom(const PassApplyContext& other);
};

// The process-wide context, made in the start-up pass of the callback list (order -1) and
// freed in its clean-up pass.
PassApplyContext* GetGlobalPassApplyContext();
