/*
 * Draws the lights one after another into the light accumulation target. RenderDeferredLights sets
 * up the state shared by the pass, then RenderDeferredLight plans each light, publishes its
 * values, readies its shadows, rebinds the targets and draws its shape. Shader inputs travel
 * through the global property sheet, the light material and the device's builtin values, and they
 * persist from one light to the next. Each light therefore has to overwrite or clear them before
 * its passes are applied.
 */
#include "Runtime/Camera/RenderLoops/DeferredLightPass.h"

#include <algorithm>
#include <iterator>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/DeviceMatrices.h"
#include "Runtime/Camera/RenderLoops/DeferredLightSetup.h"
#include "Runtime/Camera/RenderLoops/DeferredLightShapes.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/Shadows/LightShadowPreparation.h"
#include "Runtime/Camera/Shadows/ScreenSpaceShadows.h"
#include "Runtime/Camera/Shadows/ShadowMapCache.h"
#include "Runtime/Camera/Shadows/ShadowMapJob.h"
#include "Runtime/Camera/Shadows/ShadowMapRendering.h"
#include "Runtime/Camera/Shadows/ShadowMaps.h"
#include "Runtime/Camera/Shadows/ShadowParameters.h"
#include "Runtime/Camera/Shadows/SharedLightData.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Lighting/ForwardLights.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLang/RuntimeShader.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
// Looked up for each pass: the property name table is made again with each object model.
struct LightPassNames
{
    int32_t lightPos = PropertyNameToId("_LightPos");
    int32_t lightDir = PropertyNameToId("_LightDir");
    int32_t lightColor = PropertyNameToId("_LightColor");
    int32_t lightTexture = PropertyNameToId("_LightTexture0");
    int32_t attenuation = PropertyNameToId("_LightTextureB0");
    int32_t lightAsQuad = PropertyNameToId("_LightAsQuad");
    int32_t srcBlend = PropertyNameToId("_SrcBlend");
    int32_t dstBlend = PropertyNameToId("_DstBlend");
    int32_t normals = PropertyNameToId("_CameraNormalsTexture");
    int32_t lastNormals = PropertyNameToId("_LastCameraNormalsTexture");
    int32_t lightmapFade = PropertyNameToId("kolvi_LightmapFade");
    int32_t shadowData = PropertyNameToId("_LightShadowData");
    int32_t shadowMap = PropertyNameToId("_ShadowMapTexture");
    int32_t lightMatrix = 0;

    // The property ids above are found before this body runs. lightMatrix is an index into the
    // device's builtin matrices instead, so it is looked up separately, once the builtin names are
    // set up.
    LightPassNames()
    {
        InitializeBuiltinShaderParamNames();
        FindBuiltinMatrix("_LightMatrix0", lightMatrix);
    }
};


ShaderVector4 ToShaderVector(const Vector4f& v)
{
    return {v.x, v.y, v.z, v.w};
}

// The cookie, else the render settings' spot cookie for a spot light.
Texture* LightCookie(const SharedLightData& light)
{
    if (Texture* cookie = PPtr<Texture>(light.m_Cookie).Dereference())
        return cookie;
    // A point or directional light without a cookie yields null, as does a spot light when there
    // are no render settings.
    const RenderSettings* settings = light.m_Type == kLightSpot ? GetRenderSettings() : nullptr;
    return settings ? settings->GetSpotCookie() : nullptr;
}

// Publishes what stays the same across one light's passes; the fades differ per pass and are left
// to RenderDeferredLight. The plan must already be fitted to the drawn shape, because asQuad goes
// to the shader from here.
void SetLightValues(GfxDevice& device, const ActiveLight& active, const DeferredLightPlan& plan, Material& material,
                    PassApplyContext& context, const LightPassNames& names)
{
    const SharedLightData& light = *active.light;
    SetLightKeywords(light, context);
    GetDeferredLightMatrix(light, device.GetBuiltinValues().matrices[names.lightMatrix]);
    material.SetTexture(names.lightTexture, LightCookie(light));
    ShaderPropertySheet& sheet = context.globalSheet;
    sheet.SetFloat(names.lightAsQuad, plan.asQuad ? 1.0f : 0.0f);
    const Vector3f position = light.m_LocalToWorld.GetPosition();
    // A range of 5 gives 1 / 25 = 0.04; a range of 0 or less gives 0 instead of a division by
    // zero.
    const float inverseRangeSquared = light.m_Range > 0.0f ? 1.0f / (light.m_Range * light.m_Range) : 0.0f;
    sheet.SetVector(names.lightPos, {position.x, position.y, position.z, inverseRangeSquared});
    const Vector3f direction = light.m_LocalToWorld.GetAxisZ();
    sheet.SetVector(names.lightDir, {direction.x, direction.y, direction.z, 0.0f});
    // The colour the forward passes light with: colour times intensity, linear in a linear project.
    const float* color = light.m_VertexLight.values + VertexLightRecord::kColor;
    sheet.SetVector(names.lightColor, {color[0], color[1], color[2], color[3]});
    material.SetTexture(names.attenuation, GetAttenuationTexture());
}

struct LightPassShadowState
{
    int32_t quality = 0;
    bool forwardReceivers = false;
    const DeviceStencilState* defaultStencil = nullptr;
};

// The light's shadows: its map drawn (or taken from the cache), a directional map collected into
// the screen-space mask, the values and texture set. Returns what to release after the light.
RenderTexture* SetLightShadows(RenderLoop& loop, Material& material, const LightShadowRecord& record,
                               const LightPassShadowState& shadows, PassApplyContext& context,
                               const LightPassNames& names)
{
    // Keywords live on the shared context, so an unshadowed light has to switch off what the light
    // before it set.
    if (shadows.quality == 0 || (!record.job && !record.cached))
    {
        ClearShadowKeywords(context.keywords);
        return nullptr;
    }
    GfxDevice& device = GetGfxDevice();
    Camera& camera = *loop.camera;
    const SharedLightData& light = *record.light->light;
    const ShadowEnvironment environment = ShadowEnvironment::Current();
    const bool directional = light.m_Type == kLightDirectional;
    // The same rule as GetDeferredShadowType, so both have to change together: at quality 1 a soft
    // light (2) becomes hard (1), and other types pass unchanged.
    const int32_t shadowType = shadows.quality == 1 && light.m_Shadows.m_Type == 2 ? 1 : light.m_Shadows.m_Type;
    SetShadowKeywords(context.keywords, light.m_Type, shadowType, false, true, environment);
    // The previous light's passes left their stencil test on the device, where it would still be
    // in force while the shadow map is drawn. The view matrix is set before cameraState is
    // constructed, whose Restore follows each map or mask drawn below.
    device.SetViewMatrix(loop.worldToCamera);
    device.SetStencilState(shadows.defaultStencil, 0);
    const CameraDrawState cameraState(camera);

    CachedShadowMap values;
    RenderTexture* bound = nullptr;
    // Both branches fill values and bound, so the later steps are largely shared. A cached texture
    // belongs to the cache and is never released here.
    if (record.cached)
    {
        values = *record.cached;
        // The cache entry holds an instance ID, not a pointer; if it no longer resolves, bound is
        // null and the light goes unshadowed below.
        bound = PPtr<RenderTexture>(values.shadowMap).Dereference();
        // A directional light's cached texture is its mask.
        if (directional)
            SetShadowKeywords(context.keywords, light.m_Type, shadowType, true, true, environment);
    }
    else
    {
        ShadowMapJobHeader& header = *record.job;
        bound = RenderShadowMapTexture(header, context);
        cameraState.Restore();
        std::copy(std::begin(header.worldToShadow), std::end(header.worldToShadow), std::begin(values.shadowMatrices));
        std::copy(std::begin(header.splits.distances), std::end(header.splits.distances), std::begin(values.splitDistances));
        std::copy(std::begin(header.splitSpheres), std::end(header.splitSpheres), std::begin(values.cascadeSpheres));
        values.cascadeCount = header.cascadeCount;
    }
    // The keywords set above must go off again, or the shader would expect a shadow map that was
    // not bound for this light.
    if (!bound)
    {
        ClearShadowKeywords(context.keywords);
        device.SetNegativeScaleWinding(false);
        return nullptr;
    }
    // Published before the collection, which reads the first cascade's world-to-shadow matrix.
    ForwardShadowValues shadowValues;
    shadowValues.worldToShadow0 = values.shadowMatrices[0];
    shadowValues.pointLight = light.m_Type == kLightPoint;
    shadowValues.lightPosition = light.m_LocalToWorld.GetPosition();
    shadowValues.lightRange = light.m_Range;
    // A strength of 0.8 gives 0.2, the share of light left in full shadow. The zeros stand only
    // until RenderDeferredLight writes the same property with each pass's fades.
    shadowValues.shadowData = Vector4f(1.0f - light.m_Shadows.m_Strength, 0.0f, 0.0f, 0.0f);
    shadowValues.mapWidth = bound->GetWidth();
    shadowValues.mapHeight = bound->GetHeight();
    SetForwardShadowValues(device, shadowValues);
    if (directional)
    {
        PublishCascadeParameters(device, values.shadowMatrices, values.cascadeCount, values.splitDistances,
                                 values.cascadeSpheres, context.keywords);
        // A cached directional texture is already the collected mask, so only a freshly drawn map
        // is collected. After this step bound is the mask either way, and the mask is what gets
        // cached or released.
        if (!record.cached)
        {
            // Collection hands the map back to the pool once read (not in stereo, whose other eye
            // would need it).
            RenderTexture* map = bound;
            bound = CollectScreenSpaceShadows(camera, *record.job, map, context);
            cameraState.Restore();
            if (camera.GetStereoEnabled())
                ReleaseTemporaryTexture(map);
            if (!bound)
            {
                ClearShadowKeywords(context.keywords);
                device.SetNegativeScaleWinding(false);
                return nullptr;
            }
        }
    }

    RenderTexture* release = nullptr;
    if (!record.cached)
    {
        // Kept for the forward-only objects that receive this light's shadows.
        const bool forwardReads = shadows.forwardReceivers && !(directional && !environment.useScreenSpaceShadows);
        values.shadowMap = bound->GetInstanceID();
        // Insert is reached only if forward objects read the texture, stereo is off and a cache
        // exists. When it returns true the cache keeps the texture and release stays null;
        // otherwise the caller gives it back after the light's passes.
        if (!forwardReads || camera.GetStereoEnabled() || !loop.shadowCache || !loop.shadowCache->Insert(values, light.m_OwnerInstanceID))
            release = bound;
    }

    material.SetTexture(names.shadowMap, bound);
    cameraState.Restore();
    device.SetNegativeScaleWinding(false);
    return release;
}

// The order matters: the plan is fitted before its values are published, and shadows are drawn
// before the accumulation target is bound, since drawing them can change the active target.
void RenderDeferredLight(RenderLoop& loop, Material& material, const LightShadowRecord& record,
                         const DeferredLightTargets& targets, const Vector4f& shadowFade,
                         const LightLayerStencilTable& layers, const LightPassShadowState& shadows,
                         const LightPassNames& names)
{
    GfxDevice& device = GetGfxDevice();
    PassApplyContext& context = *GetGlobalPassApplyContext();
    const Camera& camera = *loop.camera;
    const ActiveLight& active = *record.light;
    DeferredLightPlan plan = PlanDeferredLight(active, layers);
    FitPlanToDrawnShape(plan);
    SetLightValues(device, active, plan, material, context, names);
    RenderTexture* release = SetLightShadows(loop, material, record, shadows, context, names);

    // The depth surface comes from the camera target whether or not there is a light buffer, since
    // its stencil holds the object and layer bits that the passes test.
    RenderTexture* accumulation = targets.lightBuffer ? targets.lightBuffer : targets.cameraTarget;
    if (accumulation && targets.cameraTarget &&
        (device.GetActiveRenderColorSurface(0) != accumulation->GetColorSurface() ||
         device.GetActiveRenderDepthSurface() != targets.cameraTarget->GetDepthSurface()))
    {
        RenderSurfaceBase* color = accumulation->GetColorSurface();
        RenderTexture::SetActiveTargets(1, &color, targets.cameraTarget->GetDepthSurface(), &accumulation, 0, -1,
                                        RenderTexture::kActiveKeepViewport);
    }

    if (plan.marked)
    {
        if (Material* mark = Material::GetDefaultMaterial())
            if (const ChannelAssignments* channels = SetDeferredMaterialPass(*mark, 0, context))
            {
                ApplyStencilMarkPassState(device, MakeStencilMarkPassState(plan.excludedBits, 0xC0));
                DrawLightShape(device, camera, active, plan.shape, *channels);
            }
        // The mark state masks out all colour writes, so they are switched on again before the
        // light is drawn.
        ApplyOpaqueWriteBlendState(device);
    }
    for (int32_t i = 0; i < plan.passCount; ++i)
    {
        const DeferredLightPassState& pass = plan.passes[i];
        Vector4f lightmapFade, shadowData;
        // Of a plan's passes only the second one of mode 2 fades the lightmap. The fades go into
        // the sheet before SetDeferredMaterialPass, which applies the pass from that context.
        GetDeferredLightFades(pass.lightmapFade, shadowFade, active.light->m_Shadows.m_Strength, lightmapFade, shadowData);
        context.globalSheet.SetVector(names.lightmapFade, ToShaderVector(lightmapFade));
        context.globalSheet.SetVector(names.shadowData, ToShaderVector(shadowData));
        const ChannelAssignments* channels = SetDeferredMaterialPass(material, targets.lightPass, context);
        // Skips only the draw, so the shadow texture is still released after the loop.
        if (!channels)
            continue;
        // Set after the material's pass, so that the plan's stencil, cull and depth states are the
        // ones in force for the draw. Blending is not part of them and comes from the factors set
        // on the material.
        ApplyDeferredLightPassState(device, pass);
        DrawLightShape(device, camera, active, plan.shape, *channels);
    }
    // Released only now because every pass of the light samples it.
    ReleaseTemporaryTexture(release);
}
} // namespace

const ChannelAssignments* SetDeferredMaterialPass(Material& material, int32_t pass, PassApplyContext& context)
{
    // Index -1 stands for a missing shader, and it is tested first so that a null shader is not
    // dereferenced. Only the upper bound of pass is checked, so callers must give 0 or more.
    const Shader* shader = material.GetShader();
    const int32_t subShader = shader ? shader->GetActiveSubShaderIndex() : -1;
    if (subShader < 0 || pass >= shader->GetRuntimeShader()->GetSubShader(subShader).GetPassCount())
        return nullptr;
    return material.SetPass(pass, context, subShader);
}

void RenderDeferredLights(RenderLoop& loop, Material& lightMaterial, DeferredLightList& lights,
                          const DeferredLightTargets& targets, const Vector4f& shadowFade,
                          const LightLayerStencilTable& layers, bool forwardReceivers)
{
    GfxDevice& device = GetGfxDevice();
    PassApplyContext& context = *GetGlobalPassApplyContext();
    Camera& camera = *loop.camera;
    const LightPassNames names;
    // Loaded before any light is planned, because fitting a plan falls back to the quad when the
    // volume's mesh is missing.
    LoadLightVolumeMeshes();
    if (targets.normals)
    {
        context.globalSheet.SetTexture(names.normals, targets.normals);
        context.globalSheet.SetTexture(names.lastNormals, targets.normals);
    }
    // Additive light in HDR; LDR multiplies the encoded light already in the buffer.
    const bool hdr = targets.hdr;
    lightMaterial.SetFloat(names.srcBlend, hdr ? 1.0f : 2.0f);
    lightMaterial.SetFloat(names.dstBlend, hdr ? 1.0f : 0.0f);

    const bool wireframe = device.GetWireframe();
    // Wireframe would fill only the edges of the quads and volumes. The former setting is put back
    // at the end.
    device.SetWireframe(false);
    device.SetNegativeScaleWinding(false);
    const DeviceStencilState* defaultStencil = device.CreateStencilState(GfxStencilState{});
    LightPassShadowState shadows;
    shadows.quality = ShadowEnvironment::Current().quality.shadows;
    shadows.forwardReceivers = forwardReceivers;
    shadows.defaultStencil = defaultStencil;
    {
        // The saved matrices come back when this scope closes, which is after the AfterLighting
        // commands have run.
        DeviceMatricesState saved(device);
        device.SetWorldMatrix(Matrix4x4f::identity);
        camera.GetCommandBuffers().ExecuteEvent(kCameraEventBeforeLighting, context);
        for (const LightShadowRecord& record : lights.additional)
            RenderDeferredLight(loop, lightMaterial, record, targets, shadowFade, layers, shadows, names);
        // The main directional light last.
        if (lights.main.light)
            RenderDeferredLight(loop, lightMaterial, lights.main, targets, shadowFade, layers, shadows, names);
        // Keeps the last light's shadow keywords and stencil test from reaching the AfterLighting
        // commands.
        ClearShadowKeywords(context.keywords);
        device.SetStencilState(defaultStencil, 0);
        camera.GetCommandBuffers().ExecuteEvent(kCameraEventAfterLighting, context);
    }
    device.SetWireframe(wireframe);
}
