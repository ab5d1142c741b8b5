/*
 * Turns the lights gathered in the forward blocks into shadow maps, then points the shaders at the
 * right map as passes are set up. Begin drops the previous state, prepares spot and point lights
 * that are additional pixel lights, and then prepares one main light, either from the cache or by
 * drawing. SetKeywords and SetAdditiveLight read that stored state, so they belong between Begin
 * and End. Main and additional lights share the same device shadow values and the one
 * "_ShadowMapTexture" slot, so whichever was published last is what a pass samples. Lights are
 * matched by address, so the ActiveLight objects must stay in place until End.
 */
#include "Runtime/Camera/RenderLoops/ForwardShadows.h"

#include <algorithm>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/DeviceMatrices.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderNodes.h"
#include "Runtime/Camera/Shadows/ScreenSpaceShadows.h"
#include "Runtime/Camera/Shadows/ShadowMapCache.h"
#include "Runtime/Camera/Shadows/ShadowMapJob.h"
#include "Runtime/Camera/Shadows/ShadowMapRendering.h"
#include "Runtime/Camera/Shadows/ShadowParameters.h"
#include "Runtime/Camera/Shadows/SharedLightData.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TemporaryRenderTexturePool.h"


// A false result speaks for the main light alone: additional lights may already have maps by then,
// and SetAdditiveLight still serves them. End is therefore due after a false result too.
bool ForwardMainLightShadow::Begin(RenderLoop& loop, const dynamic_array<RenderObjectEntry>& objects,
                                   const ForwardLightsBlockBuffer& blocks, const dynamic_array<int32_t>& blockOffsets,
                                   PassApplyContext& context)
{
    // Beginning twice without an End in between would otherwise lose the textures and headers
    // still held. It also means an early return below leaves nothing from the last run for
    // SetKeywords to find.
    End();
    const ShadowEnvironment environment = ShadowEnvironment::Current();
    if (!ShadowsActive(environment, true) || !loop.cullResults)
        return false;
    // Runs before the main light because it changes and finally clears the shadow keywords, and it
    // must happen even when no main light casts shadows.
    BeginLocalLights(loop, objects, blocks, blockOffsets, context);
    const ActiveLight* light = nullptr;
    MinMaxAABB receivers;
    for (size_t i = 0; i < objects.size(); ++i)
    {
        const ForwardLightsBlock* block = ForwardLightsBlockAt(blocks, blockOffsets, i);
        if (!block || !block->mainLight || !block->mainLight->shadowedLight)
            continue;
        // The first shadowed main light wins. If objects 0 and 1 have light A and object 2 has
        // light B, A is prepared and B's blocks later fail the comparison in SetKeywords.
        if (!light)
            light = block->mainLight;
        const VisibleRenderNode& node = *objects[i].node;
        // The light is chosen before this test, so it can be picked by an object that receives no
        // shadows; the receiver bounds then stay as constructed unless a later object extends
        // them.
        if (block->mainLight != light || !node.renderer || !node.renderer->m_ReceiveShadows)
            continue;
        receivers.Encapsulate(node.transformInfo.worldAABB.GetMin());
        receivers.Encapsulate(node.transformInfo.worldAABB.GetMax());
    }
    if (!light)
        return false;
    // An empty cache stands in when the loop has none, so the preparation takes a reference in
    // both cases.
    const ShadowMapCache noCachedMaps;
    PrepareForwardShadowLight(m_Record, *light, *loop.cullResults, loop.shadowCache ? *loop.shadowCache : noCachedMaps,
                              receivers, environment);
    if (m_Record.cached)
        return BeginCached(loop, *light, environment, context);
    if (!m_Record.job)
        return false;

    ShadowMapJobHeader& header = *m_Record.job;
    // Captured before the shadow map changes the target, viewport and matrices. It is restored
    // after the map and again after the mask collection.
    const CameraDrawState cameraState(*loop.camera);
    // These keywords serve the drawing of the map itself, so the screen-space and soft arguments
    // are both false; SetKeywords chooses them anew for the passes that sample it.
    SetShadowKeywords(context.keywords, header.lightType, header.shadowType, false, false, environment);
    m_Map = RenderShadowMapTexture(header, context);
    cameraState.Restore();
    if (!m_Map)
    {
        ClearShadowKeywords(context.keywords);
        return false;
    }

    GfxDevice& device = GetGfxDevice();
    const CameraShadowCullInfo& info = header.cullInfo;
    // One cascade gives true and four give false; SetKeywords turns this into the single-cascade
    // keyword.
    m_SingleCascade = header.cascadeCount < 2;
    if (header.lightType == kLightDirectional)
        PublishCascadeParameters(device, header.worldToShadow, header.cascadeCount, header.splits.distances,
                                 header.splitSpheres, context.keywords);
    ForwardShadowValues values;
    values.worldToShadow0 = header.worldToShadow[0];
    values.pointLight = header.lightType == kLightPoint;
    values.lightPosition = header.lightPosition;
    values.lightRange = header.lightRange;
    values.shadowData = ComputeShadowDataVector(loop.camera->GetFar(), light->light->m_Shadows.m_Strength,
                                                info.shadowDistance, info.shadowDistance);
    values.mapWidth = header.width;
    values.mapHeight = header.height;
    SetForwardShadowValues(device, values);
    const int32_t shadowMapTexture = PropertyNameToId("_ShadowMapTexture");
    context.globalSheet.SetTexture(shadowMapTexture, m_Map);
    m_LightType = header.lightType;
    m_ShadowType = header.shadowType;
    if (header.lightType == kLightDirectional && environment.useScreenSpaceShadows)
    {
        m_ScreenSpace = CollectScreenSpaceShadows(*loop.camera, header, m_Map, context);
        cameraState.Restore();
        // Collection hands the map back to the pool once it has been read.
        if (!loop.camera->GetStereoEnabled())
            m_Map = nullptr;
        // Without a mask the light is drawn unshadowed, also by a stereo camera, whose map stays.
        if (!m_ScreenSpace)
        {
            ClearShadowKeywords(context.keywords);
            ReleaseTemporaryTexture(m_Map);
            ReleaseLightShadow(m_Record);
            return false;
        }
        // The mask takes over the slot that held the map a few steps earlier, so base passes
        // sample it under the same name.
        context.globalSheet.SetTexture(shadowMapTexture, m_ScreenSpace);
    }
    return true;
}

// Fills the same state as the drawing path in Begin, but takes matrices and cascades from the
// cache entry and position, range and type from the light, as there is no job header to read.
bool ForwardMainLightShadow::BeginCached(RenderLoop& loop, const ActiveLight& light, const ShadowEnvironment& environment,
                                         PassApplyContext& context)
{
    const CachedShadowMap& cached = *m_Record.cached;
    // The entry's texture may no longer resolve. Returning here leaves both map pointers null, so
    // SetKeywords turns shadows off.
    RenderTexture* texture = PPtr<RenderTexture>(cached.shadowMap).Dereference();
    if (!texture)
        return false;
    GfxDevice& device = GetGfxDevice();
    const SharedLightData& data = *light.light;
    // Tells End to forget the texture instead of giving it to the temporary pool.
    m_FromCache = true;
    m_LightType = data.m_Type;
    m_ShadowType = data.m_Shadows.m_Type;
    m_SingleCascade = cached.cascadeCount < 2;
    if (data.m_Type == kLightDirectional)
        PublishCascadeParameters(device, cached.shadowMatrices, cached.cascadeCount, cached.splitDistances,
                                 cached.cascadeSpheres, context.keywords);
    const float shadowDistance = loop.cullResults->shadowCullInfo.shadowDistance;
    ForwardShadowValues values;
    values.worldToShadow0 = cached.shadowMatrices[0];
    values.pointLight = data.m_Type == kLightPoint;
    values.lightPosition = data.m_LocalToWorld.GetPosition();
    values.lightRange = data.m_Range;
    values.shadowData =
        ComputeShadowDataVector(loop.camera->GetFar(), data.m_Shadows.m_Strength, shadowDistance, shadowDistance);
    values.mapWidth = texture->GetWidth();
    values.mapHeight = texture->GetHeight();
    SetForwardShadowValues(device, values);
    context.globalSheet.SetTexture(PropertyNameToId("_ShadowMapTexture"), texture);
    // A directional light's map is cached as its screen-space mask.
    if (data.m_Type == kLightDirectional && environment.useScreenSpaceShadows)
        m_ScreenSpace = texture;
    else
        m_Map = texture;
    return true;
}

// Works in two passes: first it collects each light once with the joint bounds of its receivers,
// then it finds or draws the maps. A map drawn during collection would miss receivers that come
// later in the list.
void ForwardMainLightShadow::BeginLocalLights(RenderLoop& loop, const dynamic_array<RenderObjectEntry>& objects,
                                              const ForwardLightsBlockBuffer& blocks,
                                              const dynamic_array<int32_t>& blockOffsets, PassApplyContext& context)
{
    for (size_t i = 0; i < objects.size(); ++i)
    {
        const ForwardLightsBlock* block = ForwardLightsBlockAt(blocks, blockOffsets, i);
        const VisibleRenderNode& node = *objects[i].node;
        if (!block || !node.renderer || !node.renderer->m_ReceiveShadows)
            continue;
        for (int32_t k = 0; k < block->pixelLightCount; ++k)
        {
            const ActiveLight* light = block->GetLights()[k];
            // Additional directional lights get no entry, so SetAdditiveLight turns shadows off
            // for them.
            if (!light->shadowedLight || light->light->m_Type == kLightDirectional)
                continue;
            // Three receivers lit by the same spot light share one entry, whose box grows to
            // enclose all three.
            LocalShadow* local = std::find_if(m_Local.begin(), m_Local.end(),
                                              [light](const LocalShadow& l) { return l.record.light == light; });
            if (local == m_Local.end())
            {
                m_Local.push_back(LocalShadow());
                // Adding an entry can move the array, so this pointer is good only until the next
                // push_back; the search above finds it afresh for each light.
                local = &m_Local.back();
                local->record.light = light;
            }
            local->receivers.Encapsulate(node.transformInfo.worldAABB.GetMin());
            local->receivers.Encapsulate(node.transformInfo.worldAABB.GetMax());
        }
    }
    if (m_Local.empty())
        return;
    const ShadowEnvironment environment = ShadowEnvironment::Current();
    const ShadowMapCache noCachedMaps;
    const CameraDrawState cameraState(*loop.camera);
    for (LocalShadow& local : m_Local)
    {
        // Refers to the light itself, not to the record's pointer, so it holds while the record is
        // being filled.
        const ActiveLight& light = *local.record.light;
        PrepareForwardShadowLight(local.record, light, *loop.cullResults,
                                  loop.shadowCache ? *loop.shadowCache : noCachedMaps, local.receivers, environment);
        if (local.record.cached)
        {
            local.map = PPtr<RenderTexture>(local.record.cached->shadowMap).Dereference();
            continue;
        }
        // With neither a cached map nor a job the map stays null, which SetAdditiveLight treats as
        // unshadowed.
        if (!local.record.job)
            continue;
        SetShadowKeywords(context.keywords, local.record.job->lightType, local.record.job->shadowType, false, false,
                          environment);
        local.map = RenderShadowMapTexture(*local.record.job, context);
        // Restored after each map, so the next light and the camera's own drawing start from the
        // camera's state.
        cameraState.Restore();
    }
    // Keywords set for the last map drawn would otherwise carry over into the passes that follow.
    ClearShadowKeywords(context.keywords);
}

// Overwrites the shared shadow values and texture and does not put the main light's back, so base
// passes that sample the main light must be drawn before this is called.
void ForwardMainLightShadow::SetAdditiveLight(const ActiveLight& light, PassApplyContext& context) const
{
    const LocalShadow* local = std::find_if(m_Local.begin(), m_Local.end(),
                                            [&light](const LocalShadow& l) { return l.record.light == &light; });
    if (local == m_Local.end() || !local->map)
    {
        ClearShadowKeywords(context.keywords);
        return;
    }
    const SharedLightData& data = *light.light;
    const ShadowEnvironment environment = ShadowEnvironment::Current();
    // Null when the map came from the cache. A map is set only from a cache entry or a job, so a
    // null header here means the cache entry is present, and it must remain valid until End.
    const ShadowMapJobHeader* header = local->record.job;
    SetShadowKeywords(context.keywords, data.m_Type, header ? header->shadowType : data.m_Shadows.m_Type, false,
                      SoftShadowsActive(environment), environment);
    ForwardShadowValues values;
    values.worldToShadow0 = header ? header->worldToShadow[0] : local->record.cached->shadowMatrices[0];
    values.pointLight = data.m_Type == kLightPoint;
    values.lightPosition = data.m_LocalToWorld.GetPosition();
    values.lightRange = data.m_Range;
    // A strength of 0.75 gives 0.25 in x. The other components are 0, unlike the main light's,
    // which are computed from the far plane and shadow distance.
    values.shadowData = Vector4f(1.0f - data.m_Shadows.m_Strength, 0.0f, 0.0f, 0.0f);
    values.mapWidth = local->map->GetWidth();
    values.mapHeight = local->map->GetHeight();
    SetForwardShadowValues(GetGfxDevice(), values);
    context.globalSheet.SetTexture(PropertyNameToId("_ShadowMapTexture"), local->map);
}

void ForwardMainLightShadow::SetKeywords(const ForwardLightsBlock* block, ShaderKeywordSet& keywords) const
{
    // The light type, shadow type and cascade flag keep their old values after End, so they count
    // only while a map or mask is held.
    const bool drawn = m_Map || m_ScreenSpace;
    if (!drawn || !block || block->mainLight != m_Record.light)
    {
        ClearShadowKeywords(keywords);
        return;
    }
    const ShadowEnvironment environment = ShadowEnvironment::Current();
    SetShadowKeywords(keywords, m_LightType, m_ShadowType, m_ScreenSpace != nullptr, SoftShadowsActive(environment),
                      environment);
    if (m_SingleCascade)
        keywords.Enable(kKeywordShadowsSingleCascade);
}

// Can be called repeatedly, since it leaves no entries, null cached pointers and a fresh record;
// Begin and the destructor both rely on that.
void ForwardMainLightShadow::End()
{
    // The camera's shadow cache owns the maps it lent.
    for (LocalShadow& local : m_Local)
    {
        // Must come before the release below, or a texture the cache still lends out would go to
        // the pool.
        if (local.record.cached)
            local.map = nullptr;
        ReleaseTemporaryTexture(local.map);
        ReleaseLightShadow(local.record);
    }
    m_Local.clear();
    if (m_FromCache)
        m_ScreenSpace = m_Map = nullptr;
    m_FromCache = false;
    ReleaseTemporaryTexture(m_ScreenSpace);
    ReleaseTemporaryTexture(m_Map);
    ReleaseLightShadow(m_Record);
    // Drops the old light's address, so that a later block cannot be matched against it.
    m_Record = LightShadowRecord();
}
