// The depth and depth-normals textures a camera draws before its render loop for the shaders
// that sample them.
//
// Camera::UpdateDepthTextures (before the set-up of each render) draws what m_DepthTextureMode asks
// for: bit 0 a camera-sized depth temporary "Camera DepthTexture" (point filtered, cleared to 1)
// through the depth pass, bit 1 (not on a deferred path) an RGBA8 "Camera DepthNormalsTexture"
// cleared to (0.5, 0.5, 1, 1) through the replacement pass with "Hidden/Camera-DepthNormalTexture"
// by "RenderType"; camera events 0-3 around them; published as
// "_CameraDepthTexture"/"_LastCameraDepthTexture" and the depth-normals pair; "SOFTPARTICLES_ON"
// with soft particles on a perspective camera. Both go back to the pool in CleanupAfterRender. The
// depth bit that screen-space shadows add is not wired (no screen-space mask yet).
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CommandBuffers/CommandBufferEventLists.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/RenderLoops/ReplacementPasses.h"
#include "Runtime/Camera/Shadows/ShadowMaps.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"
#include "Runtime/Player/Settings/GraphicsSettings.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TemporaryRenderTexturePool.h"

// Named: the folder builds as one unit, where unnamed helpers of different files would meet.
namespace depthtextures
{
constexpr int32_t kDepthTextureBit = 1 << 0;
constexpr int32_t kDepthNormalsTextureBit = 1 << 1;
constexpr int32_t kColorFormatARGB32 = 0;
constexpr int32_t kColorFormatDepth = 1;
constexpr int32_t kFilterPoint = 0;

void ReturnToPool(RenderTexture*& texture)
{
    if (!texture)
        return;
    if (TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool())
        pool->ReleaseTemporary(texture->GetInstanceID());
    texture = nullptr;
}

// A camera-sized temporary made the active target and cleared; null when the pool has none.
RenderTexture* BeginCameraTexture(int32_t depthFormat, int32_t colorFormat, const char* name, const float color[4])
{
    TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool();
    if (!pool)
        return nullptr;
    const int32_t instanceID = pool->GetTemporary(-1, -1, depthFormat, colorFormat, 0, 1, 1);
    RenderTexture* texture = PPtr<RenderTexture>(instanceID).Dereference();
    if (!texture)
        return nullptr;
    texture->SetName(name);
    texture->SetFilterMode(kFilterPoint);
    RenderTexture::SetActive(texture);
    GetGfxDevice().Clear(kGfxClearAll, color, 1.0f, 0);
    return texture;
}

void PublishTexture(PassApplyContext& context, const char* name, const char* lastName, RenderTexture* texture)
{
    context.globalSheet.SetTexture(PropertyNameToId(name), texture);
    context.globalSheet.SetTexture(PropertyNameToId(lastName), texture);
}
} // namespace depthtextures

Shader* GetDepthNormalsShader()
{
    const ScriptMapper* mapper = GetScriptMapper();
    Shader* shader = mapper ? mapper->FindShader("Hidden/Camera-DepthNormalTexture") : nullptr;
    return shader && shader->IsSupported() ? shader : nullptr;
}

void Camera::UpdateDepthTextures(CullResults& results, PassApplyContext& context)
{
    const int32_t softParticles = ShaderKeywords::Create("SOFTPARTICLES_ON");
    context.keywords.Disable(softParticles);
    const QualitySettings* quality = GetQualitySettingsPtr();
    const bool softOff = m_Orthographic || !quality || !quality->GetCurrent().softParticles;
    const int32_t path = results.parameters.renderingPath;
    const bool deferred = path == kRenderPathLightPrePass || path == kRenderPathDeferredShading;
    if (!softOff && deferred)
        context.keywords.Enable(softParticles);

    int32_t mode = m_DepthTextureMode;
    // The screen-space shadow mask is collected from the camera's depth.
    const GraphicsSettings* graphics = GetGraphicsSettingsPtr();
    if (!deferred && !results.replacementShaderInUse && graphics && graphics->useScreenSpaceShadows &&
        results.visibleLights.hasDirectionalShadows && SupportsScreenSpaceShadows())
        mode |= depthtextures::kDepthTextureBit;
    // The deferred paths draw their own depth and never depth normals.
    if (deferred)
        mode &= ~depthtextures::kDepthNormalsTextureBit;
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (mode == 0 || !caps.renderTextureFormatSupported[depthtextures::kColorFormatDepth] || !IsValidToRender() ||
        !caps.hasRenderToTexture)
        return;
    if (!softOff && (mode & depthtextures::kDepthTextureBit))
        context.keywords.Enable(softParticles);
    if (mode & depthtextures::kDepthTextureBit)
        RenderDepthTexture(results, context);
    if (mode & depthtextures::kDepthNormalsTextureBit)
        RenderDepthNormalsTexture(results, context);

    const GfxDeviceRenderer renderer = GetGfxDevice().GetRenderer();
    if (renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x || renderer == kGfxRendererOpenGLCore)
        RenderTexture::SetActive(m_CurrentTargetTexture);
}

void Camera::RenderDepthTexture(CullResults& results, PassApplyContext& context)
{
    depthtextures::ReturnToPool(m_DepthTexture);
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    m_DepthTexture = depthtextures::BeginCameraTexture(RenderTexture::kDepthFormat24, depthtextures::kColorFormatDepth,
                                                       "Camera DepthTexture", white);
    if (!m_DepthTexture)
        return;
    SetupRender(context, GetRenderMatrices(), 0);
    m_CommandBuffers.ExecuteEvent(kCameraEventBeforeDepthTexture, context);
    // Replacement renders are not wired into the camera yet: objects draw their own caster passes.
    RenderDepthNodes(results.renderNodes, ReplacementInfo{}, false, context);
    GetGfxDevice().SetNegativeScaleWinding(false);
    depthtextures::PublishTexture(context, "_CameraDepthTexture", "_LastCameraDepthTexture", m_DepthTexture);
    if (IVRDevice* device = GetIVRDevice())
        device->AfterDepthTexture(*this);
    m_CommandBuffers.ExecuteEvent(kCameraEventAfterDepthTexture, context);
}

void Camera::RenderDepthNormalsTexture(CullResults& results, PassApplyContext& context)
{
    Shader* shader = GetDepthNormalsShader();
    if (!shader)
        return;
    depthtextures::ReturnToPool(m_DepthNormalsTexture);
    const float flatNormal[4] = {0.5f, 0.5f, 1.0f, 1.0f};
    m_DepthNormalsTexture = depthtextures::BeginCameraTexture(
        RenderTexture::kDepthFormat16, depthtextures::kColorFormatARGB32, "Camera DepthNormalsTexture", flatNormal);
    if (!m_DepthNormalsTexture)
        return;
    SetupRender(context, GetRenderMatrices(), 0);
    m_CommandBuffers.ExecuteEvent(kCameraEventBeforeDepthNormalsTexture, context);
    RenderReplacementNodes(results.renderNodes, *shader, "RenderType", context);
    GetGfxDevice().SetNegativeScaleWinding(false);
    depthtextures::PublishTexture(context, "_CameraDepthNormalsTexture", "_LastCameraDepthNormalsTexture",
                                  m_DepthNormalsTexture);
    m_CommandBuffers.ExecuteEvent(kCameraEventAfterDepthNormalsTexture, context);
}

bool Camera::SupportsScreenSpaceShadows() const
{
    // A projection whose depth depends on x or y (an oblique near plane) breaks the mask's depth rays.
    const Matrix4x4f& projection = GetProjectionMatrix();
    return ShadowsActive(ShadowEnvironment::Current(), true) && projection[2] == 0.0f && projection[6] == 0.0f;
}

void Camera::ReleaseDepthTextures()
{
    depthtextures::ReturnToPool(m_DepthTexture);
    depthtextures::ReturnToPool(m_DepthNormalsTexture);
}
