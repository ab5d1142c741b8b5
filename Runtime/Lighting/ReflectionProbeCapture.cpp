/*
 * Renders a probe into a capture record with the one hidden camera that the manager lends to all
 * probes. RenderProbe picks the cube or the card path by the probe's type, and Convolve later
 * blurs the result down the mip chain. As the camera is shared and keeps its values between
 * captures, each path sets the projection, placement and clipping it relies on. The quality
 * level's shadow distance is also changed for the capture, and a scope object restores it.
 */
#include "Runtime/Lighting/ReflectionProbeCapture.h"

#include <algorithm>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CubemapFilters.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Lighting/ReflectionProbe.h"
#include "Runtime/Lighting/ReflectionProbes.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{

// The quality level's shadow distance for the length of a capture, put back on every way out.
class ShadowDistanceScope
{
public:
    explicit ShadowDistanceScope(float distance) : m_Quality(GetQualitySettingsPtr())
    {
        // Without quality settings both constructor and destructor do nothing.
        if (!m_Quality)
            return;
        m_Saved = m_Quality->GetShadowDistance();
        m_Quality->SetShadowDistance(distance);
    }
    ~ShadowDistanceScope()
    {
        if (m_Quality)
            m_Quality->SetShadowDistance(m_Saved);
    }
    // A copy would restore the saved distance a second time, possibly in the middle of another
    // capture.
    ShadowDistanceScope(const ShadowDistanceScope&) = delete;
    ShadowDistanceScope& operator=(const ShadowDistanceScope&) = delete;

private:
    QualitySettings* m_Quality;
    float m_Saved = 0.0f;
};

// What cube and card captures set alike on the probes camera.
void ApplyProbeCameraSettings(Camera& camera, const ReflectionProbe& probe, bool occlusionCulling)
{
    // Through 8-bit channels, as the background is stored.
    const ColorRGBA32 background = ToColor32(probe.m_BackGroundColor);
    // Alpha is forced to 1, whatever the probe stores. A red of 0.2 becomes 51 and goes to the
    // camera as 51 / 255.
    camera.SetBackgroundColor(ColorRGBAf(background.r / 255.0f, background.g / 255.0f, background.b / 255.0f, 1.0f));
    camera.SetNear(probe.m_NearClip);
    camera.SetFar(probe.m_FarClip);
    camera.SetClearFlags(probe.m_ClearFlags);
    camera.SetCullingMask(probe.m_CullingMask.m_Bits);
    camera.SetOcclusionCulling(occlusionCulling);
}

Transform* ProbeTransform(const ReflectionProbe& probe)
{
    const Kolvi::GameObject* gameObject = probe.GetGameObjectPtr();
    return gameObject ? gameObject->QueryTransform() : nullptr;
}
} // namespace

void ReflectionProbeRenderData::RenderProbe(ReflectionProbe& probe, uint32_t faceMask, bool occlusionCulling)
{
    if (probe.m_Type == ReflectionProbe::kTypeCube)
        RenderCube(probe, faceMask, occlusionCulling);
    else if (probe.m_Type == ReflectionProbe::kTypeCard)
        RenderCard(probe, occlusionCulling);
}

void ReflectionProbeRenderData::RenderCube(ReflectionProbe& probe, uint32_t faceMask, bool occlusionCulling)
{
    ReflectionProbes* manager = GetReflectionProbes();
    if (!manager)
        return;
    RenderTexture* capture = captureTexture.Dereference();
    // Old contents may go only if all six faces are redrawn; with a partial mask the faces left
    // out must survive, as happens when a time-sliced update renders one face per step.
    if (capture)
        capture->DiscardContents(faceMask == kAllProbeFaces, true);
    Camera& camera = manager->GetProbesCamera();
    Transform* cameraTransform = camera.GetGameObject().QueryTransform();
    // Cube faces follow the world axes, so the probe's own rotation is ignored and a rotation left
    // by a card capture is cleared.
    cameraTransform->SetRotation(Quaternionf::identity);
    // A card capture before this one leaves the shared camera orthographic.
    camera.SetOrthographic(false);

    // Counts as a capture in progress until the function returns, including when the render is
    // refused.
    ReflectionProbeCaptureScope captureInProgress;
    const Transform* probeTransform = ProbeTransform(probe);
    cameraTransform->SetPosition(probeTransform ? probeTransform->GetPosition() : Vector3f::zero);
    ShadowDistanceScope shadowDistance(probe.m_ShadowDistance);
    ApplyProbeCameraSettings(camera, probe, occlusionCulling);
    camera.SetAspect(1.0f);
    // A null capture texture is refused by this call, which logs an error; the scopes above still
    // unwind.
    camera.RenderToCubemap(capture, faceMask);
}

void ReflectionProbeRenderData::RenderCard(ReflectionProbe& probe, bool occlusionCulling)
{
    ReflectionProbes* manager = GetReflectionProbes();
    const Transform* probeTransform = ProbeTransform(probe);
    // A card needs a transform for its plane and size, whereas a cube can fall back to the origin.
    if (!manager || !probeTransform)
        return;
    Camera& camera = manager->GetProbesCamera();
    const Vector3f position = probeTransform->GetPosition();
    const Vector3f forward = probeTransform->TransformDirection(Vector3f(0.0f, 0.0f, 1.0f));
    const Vector3f up = probeTransform->TransformDirection(Vector3f(0.0f, 1.0f, 0.0f));
    const Vector3f scale = probeTransform->GetLossyScale();
    // The lower bound keeps a flat card from giving a zero width or a division by zero: scale (0,
    // 2) gives width 0.01, height 2 and aspect 0.005.
    const float width = std::max(scale.x, kMinProbeCardScale), height = std::max(scale.y, kMinProbeCardScale);

    Transform* cameraTransform = camera.GetGameObject().QueryTransform();
    // Starts at the near distance along the card's z axis, then looks back along it.
    cameraTransform->SetPosition(position + forward * probe.m_NearClip);
    Quaternionf rotation = Quaternionf::identity;
    if (LookRotation(-forward, -up, rotation))
        cameraTransform->SetRotation(rotation);

    ReflectionProbeCaptureScope captureInProgress;
    ShadowDistanceScope shadowDistance(probe.m_ShadowDistance);
    ApplyProbeCameraSettings(camera, probe, occlusionCulling);
    camera.SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 1.0f, 1.0f));
    camera.SetOrthographic(true);
    camera.SetOrthographicSize(height);
    camera.SetAspect(width / height);
    camera.SetTargetTexture(captureTexture);
    camera.StandaloneRender(kRenderFlagSetViewport);
}

void ReflectionProbeRenderData::Convolve(bool skipCopy, uint32_t faceMask, int32_t firstMip, int32_t lastMip,
                                         bool finish)
{
    RenderTexture* capture = captureTexture.Dereference();
    // With a single level there is nothing below the sharp image to blur, so the capture is used
    // as rendered.
    if (!capture || capture->CountMipmaps() <= 1)
        return;
    CubemapConvolve(capture, convolvedTexture.Dereference(), skipCopy, faceMask, firstMip, lastMip, finish);
}
