#pragma once
// The device's own record of GL state on top of the wrapper's cache: what each texture unit
// holds with its built-in sampler kind, the active unit as the device last asked for it, the
// lazily made built-in samplers, and the draw-state dirty bits that tell the next draw which
// built-in matrices to upload. One per device; its reset brings it and the wrapper to the state
// of the context being made current.
//
// Device state: the device's layer over the cache: 32 unit records {texture, built-in sampler kind,
// dimension}, units in use, the device's active unit, four built-in samplers (point/bilinear ×
// clamp/repeat, made on first use, bound only where compute exists), program binding, and the
// draw-state dirty bits (world, view, projection) that every program bind and every change of the
// element-array binding (part of the vertex array object) set. Reset forgets every record and
// resets the wrapper for a context. The render state records are the device's; matrices and
// programs are the draw path's (above).
#include <array>
#include <cstdint>

class GLWrapperGLES;
class GLContextDataGLES;

// Draw-state dirty bits: which transform changed since the built-ins were last uploaded.
enum DrawStateDirtyGLES : uint32_t
{
    kDirtyWorldMatrix = 1u << 0,
    kDirtyViewMatrix = 1u << 1,
    kDirtyProjectionMatrix = 1u << 2,
    kDirtyAllMatrices = kDirtyWorldMatrix | kDirtyViewMatrix | kDirtyProjectionMatrix,
};

// Built-in sampler kinds of a texture binding; any other kind samples with the texture's own
// parameters.
enum BuiltinSamplerGLES : int32_t
{
    kSamplerPointClamp = 0,
    kSamplerLinearClamp = 1,
    kSamplerPointRepeat = 2,
    kSamplerLinearRepeat = 3,
    kSamplerTextureOwn = 4,
    kBuiltinSamplerCount = 4,
};

class DeviceStateGLES
{
public:
    static constexpr int32_t kTextureUnits = 32;
    struct TextureUnit
    {
        int32_t texture;
        int32_t samplerKind;
        int32_t dimension;
        bool operator==(const TextureUnit&) const = default;
    };

    // Becomes the device state whose dirty bits the wrapper sets when a binding of the vertex
    // array object changes.
    explicit DeviceStateGLES(GLWrapperGLES& api);
    // Deletes the built-in samplers it made; the context that made them must be current.
    ~DeviceStateGLES();
    DeviceStateGLES(const DeviceStateGLES&) = delete;
    DeviceStateGLES& operator=(const DeviceStateGLES&) = delete;

    uint32_t GetDirtyBits() const { return m_DirtyBits; }
    void MarkDirty(uint32_t bits) { m_DirtyBits |= bits; }
    void ClearDirty(uint32_t bits) { m_DirtyBits &= ~bits; }

    // Makes the program current when it is not; sets the patch vertex count for a program that
    // draws patches. Always marks every matrix dirty, so a program applied anew gets every
    // built-in at its next draw.
    void BindProgram(uint32_t program, bool drawsPatches, int32_t patchVertices);
    // Binds the texture on the unit unless the unit already holds it, with the built-in sampler
    // of the kind where sampler objects replace texture parameters (levels with compute).
    void BindTexture(uint32_t name, int32_t dimension, int32_t unit, int32_t samplerKind);
    // The texture is being deleted or adopted: units that held it hold none, here and in the
    // wrapper's cache, so the next bind of any texture there reaches GL (GL may hand the name
    // out again).
    void ForgetTexture(uint32_t name);
    // Forgets every binding (so the next request reaches GL) and resets the wrapper for the
    // context, which is current.
    void Reset(GLContextDataGLES& context);

    const TextureUnit& GetTextureUnit(int32_t unit) const { return m_Units[static_cast<size_t>(unit)]; }
    int32_t GetUnitsInUse() const { return m_UnitsInUse; }
    int32_t GetActiveTextureUnit() const { return m_ActiveUnit; }
    // The built-in sampler of a kind, 0 until first used.
    uint32_t GetBuiltinSampler(int32_t kind) const { return m_Samplers[static_cast<size_t>(kind)]; }

private:
    uint32_t SamplerOfKind(int32_t kind);

    GLWrapperGLES& m_Api;
    uint32_t m_DirtyBits = kDirtyAllMatrices;
    std::array<TextureUnit, kTextureUnits> m_Units = {};
    int32_t m_UnitsInUse = 0;
    int32_t m_ActiveUnit = -1;
    std::array<uint32_t, kBuiltinSamplerCount> m_Samplers = {};
};
