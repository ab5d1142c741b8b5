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
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace ShaderLang
{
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

class PassState
{
public:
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
    // Sets the entry of the key (the first entry when none has it; a state bound to undeclared
    // properties recomputes its key from the sheets), then the stencil: with the context's
    // stencil flag the stencil object and reference, else only the reference as stencil bits.
    void ApplyState(GfxDevice& device, int32_t key, const ShaderPropertySheet* material, const PassApplyContext& context);
    // Whether the device can blend as the first entry asks.
    bool IsBlendSupported() const;

    const std::vector<PassStateObjects>& GetStateObjects() const { return m_StateObjects; }
    const std::vector<int32_t>& GetReferencedProperties() const { return m_ReferencedProperties; }
    bool HasUndeclaredReferences() const { return m_HasUndeclaredReferences; }

private:
    const PassStateObjects* FindEntry(int32_t key) const;

    std::vector<PassStateObjects> m_StateObjects;
    std::vector<int32_t> m_ReferencedProperties;
    bool m_HasUndeclaredReferences = false;
};
} // namespace ShaderLang
