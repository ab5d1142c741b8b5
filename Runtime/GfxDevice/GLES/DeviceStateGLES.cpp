/*
 * Filters texture, sampler and program binds against the device's own records before they reach
 * the wrapper. Binds update the unit records, and Reset and ForgetTexture return them to unknown
 * so that the next bind goes through. The constructor registers the object with the wrapper and
 * the destructor unregisters it.
 */
#include "Runtime/GfxDevice/GLES/DeviceStateGLES.h"

#include "Runtime/GfxDevice/GLES/GLContextDataGLES.h"
#include "Runtime/GfxDevice/GLES/GLWrapperGLES.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
// Texture -1 equals no requested name, so even binding name 0 reaches GL.
constexpr DeviceStateGLES::TextureUnit kUnknownUnit = {-1, kSamplerTextureOwn, 0};
}  // namespace

DeviceStateGLES::DeviceStateGLES(GLWrapperGLES& api) : m_Api(api)
{
    m_Units.fill(kUnknownUnit);
    m_Api.SetDeviceState(this);
}

DeviceStateGLES::~DeviceStateGLES()
{
    for (uint32_t& sampler : m_Samplers)
        m_Api.DeleteSampler(sampler);
    m_Api.SetDeviceState(nullptr);
}

void DeviceStateGLES::BindProgram(uint32_t program, bool drawsPatches, int32_t patchVertices)
{
    if (m_Api.GetCurrentProgram() != program)
        m_Api.UseProgram(program, drawsPatches);
    if (drawsPatches && m_Api.GetCaps().gles.hasTessellation)
        m_Api.SetPatchVertices(patchVertices);
    // Marked even when the program was already current.
    MarkDirty(kDirtyAllMatrices);
}

uint32_t DeviceStateGLES::SamplerOfKind(int32_t kind)
{
    // Sampler 0 makes the unit use the texture's own parameters.
    if (kind < 0 || kind >= kBuiltinSamplerCount)
        return 0;
    uint32_t& sampler = m_Samplers[static_cast<size_t>(kind)];
    if (sampler == 0)
    {
        // Kinds 0 and 1 clamp, 2 and 3 repeat; even kinds point-sample, odd ones filter.
        const int32_t filter = kind % 2;
        // Kind 1 gives filter 1 and wrap 1; kind 2 gives filter 0 and wrap 0.
        const int32_t wrap = kind < kSamplerPointRepeat ? 1 : 0;
        sampler = m_Api.CreateSampler(filter, wrap, 0);
    }
    return sampler;
}

void DeviceStateGLES::BindTexture(uint32_t name, int32_t dimension, int32_t unit, int32_t samplerKind)
{
    if (unit < 0 || unit >= kTextureUnits)
        return;
    TextureUnit& record = m_Units[static_cast<size_t>(unit)];
    if (m_ActiveUnit != unit)
    {
        m_Api.ActiveTexture(unit);
        m_ActiveUnit = unit;
    }
    // Checked before the texture's early return, so a new kind on an unchanged texture still takes
    // effect.
    if (record.samplerKind != samplerKind && m_Api.GetCaps().hasComputeShaders)
    {
        m_Api.BindSampler(unit, SamplerOfKind(samplerKind));
        record.samplerKind = samplerKind;
    }
    // A high-water mark: a first bind on unit 3 makes it 4, and a later one on unit 1 leaves it.
    if (unit >= m_UnitsInUse)
        m_UnitsInUse = unit + 1;
    else if (record.texture == static_cast<int32_t>(name))
        return;
    m_Api.BindTexture(name, dimension);
    record.texture = static_cast<int32_t>(name);
    record.dimension = dimension;
}

void DeviceStateGLES::Reset(GLContextDataGLES& context)
{
    m_Units.fill(kUnknownUnit);
    m_UnitsInUse = 0;
    m_ActiveUnit = -1;
    m_Api.ResetState(context);
}

void DeviceStateGLES::ForgetTexture(uint32_t name)
{
    for (TextureUnit& unit : m_Units)
        if (unit.texture == static_cast<int32_t>(name))
            unit = kUnknownUnit;
    m_Api.UnbindTexture(name);
}
