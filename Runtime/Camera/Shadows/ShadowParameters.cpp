/*
 * Turns a light's shadow data into the vectors and matrices that shaders read from the device's
 * built-in values. The slots are looked up by name once, on first use, and shared by all later
 * calls; the write helpers skip a slot that wasn't found. The two public functions write separate
 * values, so their order doesn't matter, but a pass with cascades needs both: one writes matrices
 * 1 to 3 and the cascade layout, the other matrix 0 and the light's own values.
 */
#include "Runtime/Camera/Shadows/ShadowParameters.h"

#include <cmath>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace
{
// Built-in indices, found once by name.
struct ShadowBuiltins
{
    // -1 marks a name that wasn't found; SetVector and SetMatrix then write nothing.
    int32_t worldToShadow[4] = {-1, -1, -1, -1};
    int32_t splitsNear = -1, splitsFar = -1;
    int32_t splitSpheres[4] = {-1, -1, -1, -1};
    int32_t splitSqRadii = -1, cascadeScales = -1;
    int32_t lightPositionRange = -1, shadowData = -1, lightmapFade = -1;
    int32_t shadowOffsets[4] = {-1, -1, -1, -1};

    ShadowBuiltins()
    {
        // Has to come before the lookups, which search by name. They run only once, so a name
        // missed here would stay at -1 from then on.
        InitializeBuiltinShaderParamNames();
        const char* matrices[4] = {"_World2Shadow", "_World2Shadow1", "_World2Shadow2", "_World2Shadow3"};
        const char* spheres[4] = {"kolvi_ShadowSplitSpheres0", "kolvi_ShadowSplitSpheres1",
                                  "kolvi_ShadowSplitSpheres2", "kolvi_ShadowSplitSpheres3"};
        const char* offsets[4] = {"_ShadowOffsets0", "_ShadowOffsets1", "_ShadowOffsets2", "_ShadowOffsets3"};
        for (int i = 0; i < 4; ++i)
        {
            FindBuiltinMatrix(matrices[i], worldToShadow[i]);
            FindBuiltinVector(spheres[i], splitSpheres[i]);
            FindBuiltinVector(offsets[i], shadowOffsets[i]);
        }
        FindBuiltinVector("_LightSplitsNear", splitsNear);
        FindBuiltinVector("_LightSplitsFar", splitsFar);
        FindBuiltinVector("kolvi_ShadowSplitSqRadii", splitSqRadii);
        FindBuiltinVector("kolvi_ShadowCascadeScales", cascadeScales);
        FindBuiltinVector("_LightPositionRange", lightPositionRange);
        FindBuiltinVector("_LightShadowData", shadowData);
        FindBuiltinVector("kolvi_LightmapFade", lightmapFade);
    }
};

const ShadowBuiltins& Builtins()
{
    // Built at the first call and not at program start, so the name table isn't needed during
    // static initialization.
    static const ShadowBuiltins builtins;
    return builtins;
}

void SetVector(GfxDevice& device, int32_t index, float x, float y, float z, float w)
{
    // An index of -1 would write in front of the array.
    if (index >= 0)
        device.GetBuiltinValues().vectors[index] = Vector4Values{x, y, z, w};
}

void SetMatrix(GfxDevice& device, int32_t index, const Matrix4x4f& m)
{
    if (index >= 0)
        device.GetBuiltinValues().matrices[index] = m;
}

float FirstColumnScale(const Matrix4x4f& m)
{
    // The length of the upper three entries of column 0, which is the matrix's scale along x. The
    // small addend keeps the divisions by this value finite for an all-zero matrix.
    return std::sqrt(m.Get(0, 0) * m.Get(0, 0) + m.Get(1, 0) * m.Get(1, 0) + m.Get(2, 0) * m.Get(2, 0)) + 1e-6f;
}
} // namespace

void PublishCascadeParameters(GfxDevice& device, const Matrix4x4f (&worldToShadow)[4], int32_t cascadeCount,
                              const float (&splitDistances)[5], const Vector4f (&splitSpheres)[4],
                              ShaderKeywordSet& keywords)
{
    const ShadowBuiltins& b = Builtins();
    // Starts at 1 because SetForwardShadowValues writes matrix 0. This function only reads that
    // one, for its scale.
    for (int i = 1; i < 4; ++i)
        SetMatrix(device, b.worldToShadow[i], worldToShadow[i]);
    const float* d = splitDistances;
    // The same five distances shifted by one entry: cascade i runs from d[i] to d[i + 1].
    SetVector(device, b.splitsNear, d[0], d[1], d[2], d[3]);
    SetVector(device, b.splitsFar, d[1], d[2], d[3], d[4]);
    for (int i = 0; i < 4; ++i)
        SetVector(device, b.splitSpheres[i], splitSpheres[i].x, splitSpheres[i].y, splitSpheres[i].z,
                  splitSpheres[i].w);
    // The w of each sphere already holds the squared radius, so nothing is squared here.
    SetVector(device, b.splitSqRadii, splitSpheres[0].w, splitSpheres[1].w, splitSpheres[2].w, splitSpheres[3].w);
    const float s0 = FirstColumnScale(worldToShadow[0]);
    // Scales are relative to cascade 0: if its matrix scales x by 1 and another by 4, the other
    // gets 0.25.
    SetVector(device, b.cascadeScales, 1.0f, s0 / FirstColumnScale(worldToShadow[1]),
              s0 / FirstColumnScale(worldToShadow[2]), s0 / FirstColumnScale(worldToShadow[3]));
    // The keyword set can carry state from an earlier call, so both branches write it.
    if (cascadeCount < 2)
        keywords.Enable(kKeywordShadowsSingleCascade);
    else
        keywords.Disable(kKeywordShadowsSingleCascade);
}

void SetForwardShadowValues(GfxDevice& device, const ForwardShadowValues& values)
{
    const ShadowBuiltins& b = Builtins();
    SetMatrix(device, b.worldToShadow[0], values.worldToShadow0);
    // Other light types leave the previous point light's value in place. A range of 0 gives an
    // inverse of 0 and not infinity.
    if (values.pointLight)
        SetVector(device, b.lightPositionRange, values.lightPosition.x, values.lightPosition.y,
                  values.lightPosition.z, values.lightRange != 0.0f ? 1.0f / values.lightRange : 0.0f);
    const Vector4f& data = values.shadowData;
    SetVector(device, b.lightmapFade, data.x, data.y, data.z, data.w);
    SetVector(device, b.shadowData, data.x, data.y, data.z, data.w);
    // Half a texel when the map spans 0 to 1: 0.5 / 1024 for a width of 1024. A size of 0 or less
    // counts as 1, which avoids a division by zero.
    const float x = 0.5f / float(values.mapWidth > 0 ? values.mapWidth : 1);
    const float y = 0.5f / float(values.mapHeight > 0 ? values.mapHeight : 1);
    SetVector(device, b.shadowOffsets[0], -x, -y, 0.0f, 0.0f);
    SetVector(device, b.shadowOffsets[1], x, -y, 0.0f, 0.0f);
    SetVector(device, b.shadowOffsets[2], -x, y, 0.0f, 0.0f);
    SetVector(device, b.shadowOffsets[3], x, y, 0.0f, 0.0f);
}
