#pragma once
// A pass's fixed-function render state: blending, depth, culling with depth bias, and stencil.
// Each value is a constant or bound to a shader property, resolved against the material's
// sheet, then the global sheet, then the device's built-in values. The device takes immutable
// state objects, so the state keeps one set of objects per key: a hash of the values of the
// properties the state is bound to (0 when it is bound to none).
//
// Main thread only.
#include <cstdint>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Shaders/ShaderLang/Program.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace ShaderLang
{
class RuntimeShader;

// A constant (property -1) or a value bound to a shader property.
struct BoundFloat
{
    float value = 0.0f;
    int32_t property = -1;
};

// Where a lookup found its value: upper 32 bits the source, lower 32 bits the offset in that
// sheet or the built-in index (0xFFFFFFFF when nothing was found).
enum PropertySource : uint32_t
{
    kSourceMaterialSheet = 0,
    kSourceGlobalSheet = 1,
    kSourceBuiltin = 2,
    kSourceNoProperty = 3,
    kSourceNotFound = 4,
};
constexpr uint64_t kPropertyLocationNotFound = (uint64_t(kSourceNotFound) << 32) | 0xFFFFFFFFu;

// Property lookups: -1 gives the default; a built-in identifier reads the device's built-in
// values (the float lookup takes the vector's x); user identifiers search the material sheet,
// then the global one. Defaults: 0, a zero vector, the identity matrix.
float GetFloatProperty(const GfxDevice& device, const ShaderPropertySheet* material, const ShaderPropertySheet* global,
                       int32_t property, uint64_t& location);
const ShaderVector4& GetVectorProperty(const GfxDevice& device, const ShaderPropertySheet* material,
                                       const ShaderPropertySheet* global, int32_t property, uint64_t& location);
const Matrix4x4f& GetMatrixProperty(const GfxDevice& device, const ShaderPropertySheet* material,
                                    const ShaderPropertySheet* global, int32_t property, uint64_t& location);

// The texture lookup: built-in textures (any dimension) first, then each sheet's entry when it
// holds a texture of the required dimension (kTexDimAny takes every one) or names a built-in
// default texture; else no texture (0) of the required dimension.
ShaderTextureValue GetTextureProperty(const GfxDevice& device, const ShaderPropertySheet* material,
                                      const ShaderPropertySheet* global, int32_t property, int32_t dimension,
                                      uint64_t& location);
// The buffer lookup: the sheets only; a buffer value 0 counts as absent.
int32_t GetBufferProperty(const ShaderPropertySheet* material, const ShaderPropertySheet* global, int32_t property,
                          uint64_t& location);

// One sheet as the values a GPU program's parameters read (null: no values).
class PropertySheetValues final : public ShaderPropertyValues
{
public:
    PropertySheetValues(const GfxDevice& device, const ShaderPropertySheet* sheet) : m_Device(device), m_Sheet(sheet) {}
    bool FindFloat(int32_t name, float& value) const override;
    bool FindVector(int32_t name, Vector4Values& value) const override;
    bool FindMatrix(int32_t name, Matrix4x4f& value) const override;
    bool FindTexture(int32_t name, ShaderTextureValue& value) const override;
    bool FindBuffer(int32_t name, int32_t& value) const override;

private:
    const GfxDevice& m_Device;
    const ShaderPropertySheet* m_Sheet;
};

// The key of a set of property values: 0 for an empty list, else a hash of the float values.
// Up to 1999 bytes of values are gathered without heap memory.
int32_t ComputeStateValuesHash(const GfxDevice& device, const int32_t* properties, size_t count,
                               const ShaderPropertySheet* material, const ShaderPropertySheet* global);

struct PassStateObjects
{
    int32_t key = 0;
    const DeviceBlendState* blend = nullptr;
    const DeviceDepthState* depth = nullptr;
    const DeviceRasterState* raster = nullptr;
    const DeviceStencilState* stencil = nullptr;
};

// The four values of one stencil face set.
struct StencilFaceValues
{
    BoundFloat comparison{8.0f, -1};
    BoundFloat pass, fail, depthFail;
};

// The sub-program chosen for each stage (null: none).
using SelectedSubPrograms = SubProgram* [kStageCount];

// For each stage whose variant has a GPU program: its parameters made ready when they are not,
// its values (material sheet, global sheet, built-ins) appended to the buffer, and its program,
// parameters and values reported; other stages report nulls. The value pointers are set once every
// stage is appended, as the buffer may move while it grows.
void WriteShaderParameterBuffers(std::vector<uint8_t>& buffer, GpuProgram* programs[kStageCount],
                                 const GpuProgramParameters* parameters[kStageCount],
                                 const uint8_t* values[kStageCount], const SelectedSubPrograms& stagePrograms,
                                 const GfxDevice& device, const PropertySheetValues& material,
                                 const PropertySheetValues& global);

// How often one selection may fail before the error shader draws instead.
constexpr int32_t kMaxSelectionFailures = 10;

class PassState
{
public:
    PassState() = default;
    PassState(const PassState&) = delete;
    PassState& operator=(const PassState&) = delete;
    // Releases the programs.
    ~PassState();

    // Blend, in order: source colour, destination colour, source alpha, destination alpha
    // factors, colour and alpha operations, colour write mask, alpha-to-mask. Like the depth
    // and raster values they start as constant 0; the shader's conversion sets them.
    BoundFloat srcColor, dstColor, srcAlpha, dstAlpha;
    BoundFloat colorOperation, alphaOperation;
    BoundFloat colorWriteMask, alphaToMask;
    BoundFloat depthWrite, depthComparison;
    BoundFloat cullMode, depthBias, slopeDepthBias;
    BoundFloat stencilReadMask{255.0f, -1}, stencilWriteMask{255.0f, -1};
    // The generic set serves the faces the cull mode leaves visible.
    StencilFaceValues stencilGeneric, stencilFront, stencilBack;
    BoundFloat stencilReference;
    // Set when a stage has no usable program.
    bool invalid = false;

    // Makes sure an entry for the key exists, converting the resolved values.
    void CreateStateObjects(GfxDevice& device, int32_t key, const ShaderPropertySheet* material,
                            const ShaderPropertySheet* global);
    // Lists the user properties the values are bound to (not the stencil reference), notes
    // whether any is not a float the shader declares, and adds new ones to the shader's list.
    void CollectStateProperties(const ShaderPropertySheet& shaderDefaults, std::vector<int32_t>& shaderStateProperties);
    // The state part of Apply. Sets the entry of the key (the first entry when none has it; a state bound to undeclared
    // properties recomputes its key from the sheets), then the stencil: with the context's
    // stencil flag the stencil object and reference, else only the reference as stencil bits.
    void ApplyState(GfxDevice& device, int32_t key, const ShaderPropertySheet* material, const PassApplyContext& context);
    // Whether the device can blend as the first entry asks.
    bool IsBlendSupported() const;

    // Installs the stage's program (null is ignored) with one more reference; a program without
    // usable variants is not stored and makes the state invalid. Its failed sets are avoided.
    void SetProgram(int32_t stage, Program* program);
    Program* GetProgram(int32_t stage) const { return m_Programs[stage]; }
    // Destroys every variant whose set is avoided; a program left without variants invalidates.
    void RemoveAvoidedVariants();
    // Picks each stage's variant for the context's keywords. A variant that cannot run is
    // excluded on every stage and the walk restarts, up to kMaxSelectionFailures times; after
    // that many, or when the state became invalid, or when the fragment stage is the half of a
    // combined program without its vertex half, the error shader's first variants are picked
    // and the shader is queued with the shader asset (for re-validation after a failure, else
    // for replacement).
    void SelectSubPrograms(RuntimeShader* shader, const PassApplyContext& context, SelectedSubPrograms& selected);
    // Binds the selected programs with their values (material sheet, then the global sheet,
    // then the built-ins), then the state of the key. Returns the vertex variant's channels, or
    // null without a vertex variant.
    const ChannelAssignments* Apply(GfxDevice& device, int32_t key, const ShaderPropertySheet* material,
                                    const PassApplyContext& context, RuntimeShader* shader);
    const std::vector<ShaderKeywordSet>& GetAvoidedKeywordSets() const { return m_AvoidedKeywordSets; }
    // A hash of the pass's address, the keywords and, stage by stage, the parameter values of the
    // variant each program chooses for the keywords.
    int32_t ComputeProgramParametersHash(const GfxDevice& device, const void* pass, const ShaderKeywordSet& keywords,
                                         const ShaderPropertySheet* material, const ShaderPropertySheet* global) const;

    const std::vector<PassStateObjects>& GetStateObjects() const { return m_StateObjects; }
    const std::vector<int32_t>& GetReferencedProperties() const { return m_ReferencedProperties; }
    bool HasUndeclaredReferences() const { return m_HasUndeclaredReferences; }

private:
    const PassStateObjects* FindEntry(int32_t key) const;

    std::vector<PassStateObjects> m_StateObjects;
    Program* m_Programs[kStageCount] = {};
    std::vector<ShaderKeywordSet> m_AvoidedKeywordSets;
    // The values of one apply, kept so applying reuses its memory.
    std::vector<uint8_t> m_ValuesScratch;
    std::vector<int32_t> m_ReferencedProperties;
    bool m_HasUndeclaredReferences = false;
};
} // namespace ShaderLang
