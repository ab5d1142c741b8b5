/*
 * Works out how each deferred light is drawn: which layers it skips, how many passes it takes and
 * under which stencil, depth and cull states. The layer table is built from the culling masks of
 * all lights, and PlanDeferredLight turns one light's mask into stencil bits through it, so the
 * G-buffer stencil must be written with the same table. The Apply functions put finished states on
 * the device, while the matrix and fade functions supply shader values.
 */
#include "Runtime/Camera/RenderLoops/DeferredLightSetup.h"

#include <bit>

#include "Runtime/Camera/Shadows/SharedLightData.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightCulling.h"

// Entry 0 holds the mask of layers that some light leaves out, entries 1 to 32 each layer's
// stencil bit or -1, and entry 33 the number of excluded layers. Masks 0xFFFFFFFF and 0xFFFFFEF7
// exclude 0x108: layer 3 gets the highest bit, kMaxStencilLightLayers - 1, and layer 8 the next
// one down while bits remain.
void BuildLightLayerStencilTable(const uint32_t* cullingMasks, size_t count, LightLayerStencilTable& out)
{
    uint32_t lit = 0xFFFFFFFFu;
    bool anyMask = false;
    for (size_t i = 0; i < count; ++i)
        if (cullingMasks[i] != 0)
        {
            // Masks of 0 are left out because they light nothing and would turn all 32 layers into
            // excluded ones.
            lit &= cullingMasks[i];
            anyMask = true;
        }
    const uint32_t excluded = anyMask ? ~lit : 0u;
    out.entries[0] = int32_t(excluded);
    int32_t excludedCount = 0;
    int32_t nextBit = kMaxStencilLightLayers - 1;
    for (int32_t layer = 0; layer < 32; ++layer)
    {
        out.entries[1 + layer] = -1;
        if (!(excluded & (1u << layer)))
            continue;
        if (excludedCount < kMaxStencilLightLayers)
            out.entries[1 + layer] = nextBit--;
        // Counts layers past the limit too, although they keep -1.
        ++excludedCount;
    }
    out.entries[33] = excludedCount;
}

void BuildLightLayerStencilTable(LightLayerStencilTable& out)
{
    dynamic_array<uint32_t> masks(kMemTempAlloc);
    if (const LightManager* lights = GetLightManagerPtr())
        lights->ForEachLight([&](const Light& light) { masks.push_back(light.GetLightData().m_CullingMask); });
    BuildLightLayerStencilTable(masks.data(), masks.size(), out);
}

// Returns the bits that must be clear on a pixel for the light to reach it. If the mask lacks only
// layer 8 and the table gives that layer bit 3, the result is 0x08; a layer with -1 adds nothing.
uint32_t LightCullingMaskToStencilBits(uint32_t cullingMask, const LightLayerStencilTable& table)
{
    if (cullingMask == 0xFFFFFFFFu)
        return 0;
    // Only layers some light excludes can have a bit.
    uint32_t bits = 0;
    for (uint32_t missing = ~cullingMask & table.GetExcludedLayers(); missing != 0; missing &= missing - 1)
        if (const int32_t bit = table.GetStencilBit(std::countr_zero(missing)); bit >= 0)
            bits |= 1u << bit;
    return bits;
}

// Mode 0 lights object pixels in one pass, mode 1 only the real-time-only ones in one pass, and
// mode 2 takes one pass for those and another for the rest.
int32_t GetDeferredLightMode(const SharedLightData& light)
{
    if (light.m_Type == kLightArea)
        return 2;
    if (light.m_ActuallyLightmapped)
        return light.m_Lightmapping == 1 ? 1 : 2;
    return 0;
}

namespace
{
// Row r of out = a * row p of m + b * row q of m, over every column.
void SetRowCombination(Matrix4x4f& out, int row, float a, const Matrix4x4f& m, int p, float b, int q)
{
    for (int column = 0; column < 4; ++column)
        out.Get(row, column) = a * m.Get(p, column) + b * m.Get(q, column);
}
} // namespace

// Every light kind's matrix is a few rows of the light's world-to-local scaled and added (the
// texture offset, the cookie scale or the cone's projection are sparse): written out row by row
// instead of multiplying the sparse matrices, as this runs once per light and frame.
bool GetDeferredLightMatrix(const SharedLightData& light, Matrix4x4f& out)
{
    const Matrix4x4f& worldToLocal = light.m_WorldToLocal;
    switch (light.m_Type)
    {
        case kLightPoint:
            out = worldToLocal;
            return true;
        case kLightDirectional:
        {
            // Translate (0.5, 0.5, 0) x scale (1 / size, 1 / size, 0) x world-to-local.
            const float inverseSize = light.m_CookieSize != 0.0f ? 1.0f / light.m_CookieSize : 0.0f;
            // Row 3 of an affine matrix is (0, 0, 0, 1), so adding half of it is the 0.5 offset.
            // With a cookie size of 10, local x = 5 gives 0.1 * 5 + 0.5 = 1 and x = -5 gives 0.
            SetRowCombination(out, 0, inverseSize, worldToLocal, 0, 0.5f, 3);
            SetRowCombination(out, 1, inverseSize, worldToLocal, 1, 0.5f, 3);
            for (int column = 0; column < 4; ++column)
            {
                out.Get(2, column) = 0.0f;
                out.Get(3, column) = worldToLocal.Get(3, column);
            }
            return true;
        }
        case kLightSpot:
        {
            // Translate (0.5, 0.5, 0) x the cone's projection (near 0, far range) x scale (-0.5,
            // -0.5, 1) x world-to-local: the projection's depth rows both become -z, which the
            // range drops out of at a near plane of 0.
            const float halfCotangent = -0.5f * light.m_SpotCotangent;
            // Dividing by w = -z leaves 0.5 * cotangent * x / z + 0.5. With a cotangent of 1, x =
            // 2 and z = 2 give (-1 - 1) / -2 = 1, the cone's edge, and x = 0 gives 0.5.
            SetRowCombination(out, 0, halfCotangent, worldToLocal, 0, -0.5f, 2);
            SetRowCombination(out, 1, halfCotangent, worldToLocal, 1, -0.5f, 2);
            for (int column = 0; column < 4; ++column)
                out.Get(2, column) = out.Get(3, column) = -worldToLocal.Get(2, column);
            return true;
        }
        default:
            return false;
    }
}

int32_t GetDeferredShadowType(int32_t lightShadowType, int32_t shadowQuality)
{
    return shadowQuality == 1 && lightShadowType == 2 ? 1 : lightShadowType;
}

DeferredLightPlan PlanDeferredLight(const ActiveLight& active, const LightLayerStencilTable& table)
{
    const SharedLightData& light = *active.light;
    const bool local = light.m_Type == kLightSpot || light.m_Type == kLightPoint;
    const bool crossesNear = local && active.crossesNearPlane;
    const bool crossesFar = local && active.crossesFarPlane;

    DeferredLightPlan plan;
    plan.mode = GetDeferredLightMode(light);
    // A volume cut by both clip planes has neither its front nor its back faces whole, so a quad
    // replaces it.
    plan.asQuad = light.m_Type == kLightDirectional || (crossesNear && crossesFar);
    if (!plan.asQuad && light.m_Type == kLightPoint)
        plan.shape = active.screenRect.height > kDetailedSphereScreenHeight ? LightShape::kIcosphere
                                                                            : LightShape::kIcosahedron;
    else if (!plan.asQuad && light.m_Type == kLightSpot)
        plan.shape = LightShape::kPyramid;
    // Marking needs both sides of the volume unclipped. It also needs a single pass, as the light
    // pass zeroes the mark while drawing.
    plan.marked = local && !crossesNear && !crossesFar && plan.mode == 0;
    plan.excludedBits = LightCullingMaskToStencilBits(active.cullingMask, table);
    plan.passCount = plan.mode == 2 ? 2 : 1;

    // Mode 2 tests bit 6 too, so its two passes light disjoint pixels: real-time-only ones first.
    const uint32_t objectBits = plan.mode == 0 ? kDeferredStencilObject : kDeferredStencilObject | kDeferredStencilRealtimeOnly;
    const int32_t references[2] = {plan.mode == 0 ? 0 : kDeferredStencilRealtimeOnly, 0};
    const uint8_t mark = plan.marked ? kDeferredStencilVolumeMark : 0;
    // The camera inside the volume sees only its back faces.
    const bool inside = crossesNear && !crossesFar;
    for (int32_t i = 0; i < plan.passCount; ++i)
    {
        DeferredLightPassState& pass = plan.passes[i];
        pass.stencil.stencilEnable = 1;
        // The excluded bits are in the read mask but not in the reference, so the Equal test
        // passes only pixels where all of them are clear.
        pass.stencil.readMask = uint8_t(objectBits | plan.excludedBits | mark);
        pass.stencil.writeMask = plan.marked ? kDeferredStencilVolumeMark : 0xFF;
        const uint8_t operation = plan.marked ? kStencilZero : kStencilKeep;
        pass.stencil.front = GfxStencilFaceState{kFuncEqual, operation, operation, operation};
        pass.stencil.back = pass.stencil.front;
        pass.stencilReference = references[i] + kDeferredStencilObject + mark;
        // Back faces with Greater light the surfaces in front of the volume's far side; front
        // faces with LessEqual light those beyond its near side.
        pass.depth = GfxDepthState{0, uint8_t(inside ? kFuncGreater : kFuncLessEqual)};
        pass.raster.cullMode = inside ? kCullFront : kCullBack;
        pass.lightmapFade = plan.mode != 0 && i > 0;
    }
    return plan;
}

// With culling off, each volume face hidden behind the scene inverts the mark. A surface inside
// the volume hides only the back face and ends up marked; one in front hides both, and the second
// inversion clears the mark again.
StencilMarkPassState MakeStencilMarkPassState(uint32_t excludedBits, uint32_t referenceBase)
{
    StencilMarkPassState state;
    state.blend.renderTargetWriteMask = 0;
    state.raster.cullMode = kCullOff;
    state.depth = GfxDepthState{0, kFuncLessEqual};
    state.stencil.stencilEnable = 1;
    state.stencil.readMask = 0xFF;
    state.stencil.writeMask = kDeferredStencilVolumeMark;
    state.stencil.front =
        GfxStencilFaceState{uint8_t(excludedBits != 0 ? kFuncNotEqual : kFuncAlways), kStencilKeep, kStencilKeep, kStencilInvert};
    state.stencil.back = state.stencil.front;
    // Excluded bits 0x08 with base 0xC0 give 0xC8, and NotEqual drops the pixels whose whole
    // stencil value is that. The light passes test the excluded bits themselves as well.
    state.stencilReference = int32_t(excludedBits | referenceBase);
    return state;
}

void ApplyStencilMarkPassState(GfxDevice& device, const StencilMarkPassState& state)
{
    device.SetBlendState(device.CreateBlendState(state.blend));
    device.SetRasterState(device.CreateRasterState(state.raster));
    device.SetDepthState(device.CreateDepthState(state.depth));
    device.SetStencilState(device.CreateStencilState(state.stencil), state.stencilReference);
}

void ApplyDeferredLightPassState(GfxDevice& device, const DeferredLightPassState& state)
{
    device.SetStencilState(device.CreateStencilState(state.stencil), state.stencilReference);
    device.SetRasterState(device.CreateRasterState(state.raster));
    device.SetDepthState(device.CreateDepthState(state.depth));
}

void ApplyOpaqueWriteBlendState(GfxDevice& device)
{
    device.SetBlendState(device.CreateBlendState(GfxBlendState{}));
}

void GetDeferredLightFades(bool lightmapFadePass, const Vector4f& fade, float shadowStrength, Vector4f& outLightmapFade,
                           Vector4f& outShadowData)
{
    // The fade's z and w go to one output only: the lightmap fade in the fading pass, the shadow
    // data otherwise. Its y goes to both.
    if (lightmapFadePass)
    {
        outLightmapFade = Vector4f(fade.x, fade.y, fade.z, fade.w);
        outShadowData = Vector4f(1.0f - shadowStrength, fade.y, 0.0f, 0.0f);
    }
    else
    {
        outLightmapFade = Vector4f(fade.x, fade.y, 0.0f, 0.0f);
        outShadowData = Vector4f(1.0f - shadowStrength, fade.y, fade.z, fade.w);
    }
}
