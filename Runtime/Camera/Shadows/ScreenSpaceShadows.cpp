/*
 * Draws a directional light's shadow map into a screen-sized mask with one full-screen quad.
 * CollectScreenSpaceShadows takes the mask from the temporary pool, clears it, and runs the
 * light's command buffers before and after the quad. ChooseScreenSpaceShadowSubShader picks the
 * sub-shader, and the material is shared by all calls. The function leaves the mask as it set it,
 * without restoring the earlier render target, and hands it to the caller.
 */
#include "Runtime/Camera/Shadows/ScreenSpaceShadows.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/DeviceMatrices.h"
#include "Runtime/Camera/Shadows/ShadowMapJob.h"
#include "Runtime/Camera/Shadows/ShadowMaps.h"
#include "Runtime/Camera/Shadows/SharedLightData.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLang/RuntimeShader.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TemporaryRenderTexturePool.h"

namespace screenspaceshadows
{
constexpr uint32_t kHideAndDontSave = 61;
constexpr int32_t kColorFormatARGB32 = 0;
constexpr int32_t kReadWriteLinear = 1;
constexpr int32_t kSoftShadows = 2;

// Made on first use and kept for the process; held by identifier, so a material destroyed with
// every other object (a scene of tests) is made again.
Material* CollectionMaterial()
{
    static PPtr<Material> material;
    if (Material* existing = material.Dereference())
        return existing;
    const ScriptMapper* mapper = GetScriptMapper();
    Shader* shader = mapper ? mapper->FindShader("Hidden/Internal-PrePassCollectShadows") : nullptr;
    // Nothing is stored on this path, so a later call looks for the shader again.
    if (!shader || !shader->GetRuntimeShader())
        return nullptr;
    Material* created = Material::CreateMaterial(shader, kHideAndDontSave);
    material = PPtr<Material>(created);
    return created;
}

void RunLightEvent(ShadowMapJobHeader& header, int32_t event, PassApplyContext& context)
{
    if (header.light)
        header.light->m_CommandBuffers.ExecuteEvent(event, context);
}
} // namespace screenspaceshadows

// Sub-shader 0 is the fallback throughout: for other shadow types, for a shader level below 30,
// and when the tag search gives 0 or a negative index. A match at index 1 is returned as 1.
int32_t ChooseScreenSpaceShadowSubShader(const Shader& shader, int32_t shadowType, const ShadowEnvironment& environment)
{
    if (shadowType != screenspaceshadows::kSoftShadows || !SoftShadowsActive(environment) ||
        environment.caps.shaderLevel < 30)
        return 0;
    const int32_t filtered =
        shader.FindSubShaderWithTag(ShaderLang::GetTagId("ShadowmapFilter"), ShaderLang::GetTagId("PCF_5x5"));
    return filtered >= 1 ? filtered : 0;
}

RenderTexture* CollectScreenSpaceShadows(Camera& camera, ShadowMapJobHeader& header, RenderTexture* shadowMap,
                                         PassApplyContext& context)
{
    using namespace screenspaceshadows;
    Material* material = CollectionMaterial();
    TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool();
    // The map cannot be given back here either, as it is the pool that would take it.
    if (!pool)
        return nullptr;
    // The map is read once, by the collection, whether it can run or not (a stereo camera's other
    // eye still needs it).
    const auto releaseMap = [&] {
        if (shadowMap && !camera.GetStereoEnabled())
            pool->ReleaseTemporary(shadowMap->GetInstanceID());
    };
    RenderTexture* mask = material ? PPtr<RenderTexture>(pool->GetTemporary(-1, -1, RenderTexture::kDepthFormatNone,
                                                                           kColorFormatARGB32, 0, kReadWriteLinear, 1))
                                         .Dereference()
                                   : nullptr;
    // Without a texture nothing is drawn: the back buffer would take the quad.
    if (!mask)
    {
        // The caller need not release the map after a null result from here; outside stereo it has
        // already gone back to the pool.
        releaseMap();
        return nullptr;
    }
    const ShadowEnvironment environment = ShadowEnvironment::Current();
    // The keywords have to be in place before the light's commands and the pass set-up, which both
    // receive this context.
    SetShadowKeywords(context.keywords, kLightDirectional, header.shadowType, false, false, environment);
    mask->SetName("Screenspace ShadowMap");
    RenderTexture::SetActive(mask, 0, -1);
    GfxDevice& device = GetGfxDevice();
    const float cleared[4] = {1.0f, 0.0f, 1.0f, 0.0f};
    // Clearing comes before the light's commands, so what they draw into the mask is kept. If the
    // pass cannot be set below, the mask is still returned without the quad.
    device.Clear(kGfxClearColor, cleared, 1.0f, 0);
    LoadFullScreenOrthoMatrix(false, device, -1.0f, 100.0f);
    material->SetTexture(PropertyNameToId("_ShadowMapTexture"), shadowMap);
    RunLightEvent(header, kLightEventBeforeScreenspaceMask, context);

    Shader& shader = *material->GetShader();
    const int32_t subShader = ChooseScreenSpaceShadowSubShader(shader, header.shadowType, environment);
    ShaderLang::Pass& pass = shader.GetRuntimeShader()->GetSubShader(subShader).GetPass(0);
    if (const ChannelAssignments* channels = material->SetPassWithShader(pass, context, shader))
    {
        const Matrix4x4f& worldToCamera = camera.GetWorldToCameraMatrix();
        const float corners[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
        device.ImmediateBegin(kPrimitiveQuads, channels);
        for (const auto& corner : corners)
        {
            // Each corner carries the camera-space point on the far plane behind it, sent as the
            // normal. Interpolated over the quad, it gives every pixel its own ray. The sign of z
            // is flipped, so a far point at z -1000 is sent as 1000.
            const Vector3f farPoint = camera.ViewportToWorldPoint(Vector3f(corner[0], corner[1], camera.GetFar()));
            const Vector3f ray = worldToCamera.MultiplyPoint3(farPoint);
            device.ImmediateTexCoordAll(corner[0], corner[1], 0.0f);
            device.ImmediateNormal(ray.x, ray.y, -ray.z);
            // The vertex follows the texture coordinate and normal that belong to it. Its depth of
            // 0.1 lies inside the -1 to 100 range of the projection loaded above.
            device.ImmediateVertex(corner[0], corner[1], 0.1f);
        }
        device.ImmediateEnd();
    }
    // Only after the quad, which samples the map; released earlier, the pool could hand it out
    // again while it is still needed.
    releaseMap();
    // Set again with both flags true before the second event, so the light's later commands run
    // with these keywords and not the collection's.
    SetShadowKeywords(context.keywords, kLightDirectional, header.shadowType, true, true, environment);
    RunLightEvent(header, kLightEventAfterScreenspaceMask, context);
    return mask;
}
