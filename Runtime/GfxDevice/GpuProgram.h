#pragma once
// GPU programs and their parameter tables. A compiled shader sub-program becomes a GpuProgram
// through GfxDevice::CreateGpuProgram; its GpuProgramParameters list the uniforms it reads by
// shader property identifier, and its ChannelAssignments say which vertex channel feeds each
// shader input. Also the two pieces of shader source handling the programs use.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GpuProgramParameters;
class GfxDevice;

// A texture parameter of this dimension takes a texture of any dimension.
constexpr int32_t kTextureDimensionAny = 5;

// A texture value of a property sheet: the texture and its dimension.
struct ShaderTextureValue
{
    TextureID texture = 0;
    int32_t dimension = kRenderSurfaceDimension2D;
};

// Property values by shader property identifier, as a property sheet of the shader module holds
// them. Each lookup is false when the sheet has no value of that kind under the identifier.
class ShaderPropertyValues
{
public:
    virtual ~ShaderPropertyValues() = default;
    virtual bool FindFloat(int32_t name, float& value) const = 0;
    virtual bool FindVector(int32_t name, Vector4Values& value) const = 0;
    virtual bool FindMatrix(int32_t name, Matrix4x4f& value) const = 0;
    virtual bool FindTexture(int32_t name, ShaderTextureValue& value) const = 0;
    virtual bool FindBuffer(int32_t name, int32_t& value) const = 0;
};

class GpuProgram
{
public:
    virtual ~GpuProgram() = default;
    // Applies prepared values and texture bindings.
    virtual void ApplyGpuProgram(const GpuProgramParameters& parameters, const uint8_t* values) = 0;
    bool IsSupported() const { return !m_NotSupported; }

protected:
    bool m_NotSupported = false;
};

// Where a program's creation leaves what the shader code keeps.
struct GpuProgramOutput
{
    std::unique_ptr<GpuProgramParameters> parameters;
    std::unique_ptr<ChannelAssignments> channels;
    std::string shaderName;
    GpuProgramOutput();
    ~GpuProgramOutput();
};

// How a device realises a program type.
enum class GpuProgramKind
{
    Glsl,
    Metal,
    // No program, silently.
    None,
    // No program, with the warning about an old shader asset.
    Unrecognised,
};

// What the device of the renderer kind and API level (the glLevel capability) makes of the type,
// consulting the desktop-compatibility capabilities when the level does not fit.
GpuProgramKind ChooseGpuProgramKind(int32_t programType, int32_t renderer, int32_t glLevel, bool es3Compatible,
                                    bool es31Compatible);
// The base body of GfxDevice::CreateGpuProgram, for the main device.
GpuProgram* CreateGpuProgram(int32_t programType, const char* source, GpuProgramOutput& output);
// Whether the shader loader skips the type on the main device (never on the null kind).
bool IsGpuProgramTypeUnsupported(int32_t programType);

// A per-object matrix a program reads: register -1 when unused.
struct InstanceMatrixBinding
{
    int32_t registerIndex = -1;
    uint16_t rows = 0;
    uint16_t columns = 0;
    // Constant buffer identifier | size << 16.
    uint32_t constantBuffer = 0;
};

// Where a value of the values buffer came from.
enum ShaderPropertySource : int32_t
{
    kPropertyFromFirstSheet = 0,
    kPropertyFromSecondSheet = 1,
    kPropertyFromBuiltin = 2,
    // The identifier was never resolved (-1): zero.
    kPropertyUninitialized = 3,
    // In no sheet: zero.
    kPropertyNotFound = 4,
};

// A value written by PrepareValues that did not come from the first sheet, so that a device
// recording the buffer can refresh it later: its source (kPropertyFromSecondSheet,
// kPropertyFromBuiltin, or -1 when it was found nowhere), its property, its byte offset in the
// values buffer (plus the patch base offset) and, for textures, the unit and sampler index.
struct GpuProgramValuePatch
{
    int32_t source = -1;
    int32_t name = -1;
    uint32_t offset = 0;
    int32_t unit = 0;
    int32_t samplerIndex = 0;
    int32_t reserved = 0;
};

struct GpuProgramPatchLists
{
    std::vector<GpuProgramValuePatch> floats;
    std::vector<GpuProgramValuePatch> vectors;
    std::vector<GpuProgramValuePatch> matrices;
    std::vector<GpuProgramValuePatch> textures;
    std::vector<GpuProgramValuePatch> buffers;
};

// The values buffer (native byte order) that PrepareValues and CopyValues append to:
// 1. for the value table and then each constant buffer: (int32 entry index, value) pairs, then
//    int32 -1; a value is 64 bytes (16 floats) for a matrix or an entry of count above 1, else 16
//    bytes (a vector, or a float and 12 zero bytes);
// 2. int32 texture count, then that many GfxTextureBinding records (12 bytes);
// 3. (int32 buffer entry index, int32 buffer value) pairs, then int32 -1.
constexpr int32_t kGpuProgramValuesEnd = -1;

// How a value is stored in a constant buffer that keeps its parameters' own types (Metal's):
// any value other than these is a 32-bit integer.
enum ShaderParamType : uint8_t
{
    kShaderParamFloat = 0,
    kShaderParamBool = 2,
    kShaderParamHalf = 3,
    kShaderParamShort = 4,
    kShaderParamInt = 5,
};

class GpuProgramParameters
{
public:
    struct ValueParameter
    {
        int32_t name;
        int32_t registerIndex;
        int32_t count;
        int32_t arraySize;
        uint8_t rows;
        uint8_t columns;
        bool isMatrix;
        uint8_t dataType = kShaderParamFloat;
    };
    struct TextureParameter
    {
        int32_t name;
        int32_t unit;
        int32_t samplerIndex;
        // 5 accepts any dimension.
        int32_t dimension;
    };
    struct BufferParameter
    {
        int32_t name = -1;
        int32_t bindingIndex = -1;
        int32_t first = -1;
        int32_t second = -1;
    };
    struct ConstantBuffer
    {
        int32_t name;
        int32_t size;
        std::vector<ValueParameter> values;
    };
    // An image a shader writes at random: its name and its image unit.
    struct RandomWriteParameter
    {
        int32_t name;
        int32_t unit;
    };
    enum State : uint8_t
    {
        kStateEmpty = 0,
        kStateStale = 1,
        kStateReady = 2,
    };

    // Each Add resolves the name to a property identifier and, when a property list is given,
    // adds ordinary (not built-in) and unresolved identifiers to it (sorted, no duplicates).
    void AddVectorParam(int32_t registerIndex, int32_t arraySize, int32_t columns, const char* name,
                        int32_t constantBuffer, std::vector<int32_t>* properties,
                        uint8_t dataType = kShaderParamFloat);
    // A per-object matrix name records its binding and nothing else.
    void AddMatrixParam(int32_t registerIndex, int32_t arraySize, const char* name, int32_t rows, int32_t columns,
                        int32_t constantBuffer, std::vector<int32_t>* properties,
                        uint8_t dataType = kShaderParamFloat);
    void AddTextureParam(int32_t unit, int32_t samplerIndex, const char* name, int32_t dimension,
                         std::vector<int32_t>* properties);
    // On an OpenGL device the table is indexed by binding; elsewhere entries are appended.
    void AddBufferParam(int32_t bindingIndex, const char* name, std::vector<int32_t>* properties, int32_t first,
                        int32_t second);
    // Returns the constant buffer's position.
    int32_t AddConstantBuffer(const char* name, int32_t size);
    void AddRandomWriteParam(int32_t unit, const char* name, std::vector<int32_t>* properties);

    // Sorts the tables by identifier and rebuilds the name list.
    void MakeReady();

    // Appends every entry's value: an unresolved identifier gives zero, a built-in one the
    // built-in values block, any other the first sheet, then the second, else zero. With patch
    // lists, every value not from the first sheet gets a patch. A texture found nowhere sets
    // texturesNeedResolve (it must be resolved per draw). Either sheet may be null.
    void PrepareValues(const ShaderPropertyValues* first, const ShaderPropertyValues* second,
                       const BuiltinValuesBlock& builtins, std::vector<uint8_t>& values, uint32_t patchBaseOffset,
                       GpuProgramPatchLists* patches, bool& texturesNeedResolve);
    // Appends only the entries the sheet has; a texture only when it is not null and its
    // dimension is the parameter's (or the parameter takes any).
    void CopyValues(const ShaderPropertyValues& sheet, std::vector<uint8_t>& values);

    // The name list: identifier in bits 0-31, table (0xFFFF the value table, else the constant
    // buffer's position) in bits 32-47, entry index in bits 48-63.
    const std::vector<uint64_t>& GetNameList() const { return m_NameList; }
    const std::vector<ValueParameter>& GetValues() const { return m_Values; }
    const std::vector<TextureParameter>& GetTextures() const { return m_Textures; }
    const std::vector<BufferParameter>& GetBuffers() const { return m_Buffers; }
    const std::vector<ConstantBuffer>& GetConstantBuffers() const { return m_ConstantBuffers; }
    const std::vector<RandomWriteParameter>& GetRandomWrites() const { return m_RandomWrites; }
    const InstanceMatrixBinding* GetInstanceMatrixBindings() const { return m_InstanceMatrices; }
    State GetState() const { return m_State; }

private:
    void AddValue(const ValueParameter& value, int32_t constantBuffer, std::vector<int32_t>* properties);

    std::vector<ValueParameter> m_Values;
    std::vector<TextureParameter> m_Textures;
    std::vector<BufferParameter> m_Buffers;
    std::vector<ConstantBuffer> m_ConstantBuffers;
    std::vector<RandomWriteParameter> m_RandomWrites;
    std::vector<uint64_t> m_NameList;
    InstanceMatrixBinding m_InstanceMatrices[kBuiltinInstanceMatrixCount];
    State m_State = kStateEmpty;
};

// Binds the texture list of a values buffer for the stage (when it holds any) and returns the
// position after it.
const uint8_t* ApplyTextureBindings(const uint8_t* textureList, GfxDevice& device, int32_t shaderStage);

// The property identifier of a shader parameter name. The shader property-name service installs
// its resolver when it starts; before that only built-in names resolve (others give -1).
using ShaderPropertyNameResolver = int32_t (*)(const char* name);
void SetShaderPropertyNameResolver(ShaderPropertyNameResolver resolver);
int32_t ResolveShaderPropertyName(const char* name);
// The identifier of a built-in name: 0x40000000 | vector, 0x80000000 | matrix, 0xC0000000 |
// texture index; false for any other name.
bool FindBuiltinShaderProperty(const char* name, int32_t& identifier);

// The text of every "#ifdef name" block of the source (nested #if blocks included), and in
// remaining (when given) what is left outside them.
std::string ExtractDefineBlock(const char* name, const std::string& source, std::string* remaining);
// isArray: the name ends with "[0]" (and is longer than that); true for arrays or array size > 1.
bool IsArrayParameterName(const char* name, size_t length, int32_t arraySize, bool& isArray);
