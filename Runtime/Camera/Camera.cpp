/*
 * Keeps a camera's settings and life cycle, and passes outside events on to the code that must
 * react. Setters store a value without validating it and mark the cached matrices that depend on
 * it as stale; the matrices themselves are rebuilt later, when a getter asks for them. Loading and
 * joining the camera manager also refresh the aspect while it is implicit, since it is derived
 * from the pixel viewport. Class start-up registers static callbacks for transform moves and
 * render texture releases, and class clean-up takes the render texture ones out again. Everything
 * shares the dirty and implicit flags, so a new setter must mark each cache its value feeds.
 */
#include "Runtime/Camera/Camera.h"

#include <algorithm>

#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Camera/DeviceMatrices.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Core/Utilities/PictureChanges.h"
#include "Runtime/Lighting/HaloManager.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/LODGroup/LODManager.h"
#include "Runtime/Camera/RenderLoops/DeferredLightShapes.h"
#include "Runtime/Camera/RenderLoops/DeferredShadingLoop.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/GameObjects/Messages.h"
#include "Runtime/Camera/Shadows/ShadowMapCache.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Serialize/Transfer/TypeConverters.h"

// Members are built in declaration order, so CreateRenderLoop receives a camera whose shadow cache
// and later fields are not constructed yet. It may keep the reference but must not read those
// members.
Camera::Camera(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode), m_IntermediateRenderers(std::make_unique<IntermediateRenderers>()),
      m_RenderLoop(CreateRenderLoop(*this)), m_ShadowCache(std::make_unique<ShadowMapCache>())
{
    m_CommandBuffers.Create(kCameraEventCount);
}

// The lists' references go with the camera.
Camera::~Camera()
{
    // The loop is held by a raw pointer and has to be destroyed by hand. Doing it in the body
    // means the intermediate renderers and the shadow cache, which are freed after the body, still
    // exist at this point.
    DestroyRenderLoop(m_RenderLoop);
    m_CommandBuffers.RemoveAll();
    RemoveCameraFromLODManagers(this);
}

void Camera::InitializeClass()
{
    RegisterMessageHandler(kClassID, kOnTransformChanged, &HandleTransformChanged, kMessageParameterInt);
    // Data of older builds stores the projection kind under its first name.
    GetRenameRegistry().RegisterFieldRename(kClassName, "is ortho graphic", "orthographic");
    RenderTexture::AddReleaseCallback(&HandleRenderTextureReleased);
    RenderTexture::AddSurfaceReleasedCallback(&HandleRenderSurfaceReleased);
    RenderTexture::AddBackBufferViewportCallback(&CurrentCameraBackBufferViewport);
    // The camera manager's built-in render-queue hook.
    InitializeHaloManager();
    // Identifiers of another object model's meshes and materials name nothing here.
    ResetLightVolumeMeshes();
    ResetDeferredShadingMaterial();
}

void Camera::CleanupClass()
{
    // Removal names the same function pointers that InitializeClass added, so the two lists must
    // be changed together.
    RenderTexture::RemoveReleaseCallback(&HandleRenderTextureReleased);
    RenderTexture::RemoveSurfaceReleasedCallback(&HandleRenderSurfaceReleased);
    RenderTexture::RemoveBackBufferViewportCallback(&CurrentCameraBackBufferViewport);
    CleanupHaloManager();
    ResetLightVolumeMeshes();
    ResetDeferredShadingMaterial();
}

void Camera::HandleRenderTextureReleased(RenderTexture& texture)
{
    // Its surfaces follow one by one as they are destroyed (HandleRenderSurfaceReleased).
    CameraManager& manager = GetCameraManager();
    // Passes the texture with a null surface; the per-surface callback below passes the reverse.
    manager.OnRenderSurfaceDestroyed(nullptr, &texture);
    manager.OnRenderTextureReleased(texture);
}

void Camera::HandleRenderSurfaceReleased(RenderSurfaceBase* surface)
{
    GetCameraManager().OnRenderSurfaceDestroyed(surface, nullptr);
}

bool Camera::CurrentCameraBackBufferViewport(GfxRect& viewport)
{
    const Camera* camera = GetCameraManager().GetCurrentCamera();
    // On false the viewport argument is left untouched, so the caller must not read it.
    if (!camera || !camera->IsRendering() || !IsGfxDevice())
        return false;
    viewport = FlipScreenRectIfNeeded(GetGfxDevice(), RectfToRectInt(camera->GetScreenViewportRect()));
    return true;
}

void Camera::HandleTransformChanged(Object& receiver, int32_t, MessageData&)
{
    Camera& camera = static_cast<Camera&>(receiver);
    // A move changes the view and therefore the clip matrix, while the projection does not depend
    // on the transform and stays cached.
    camera.m_DirtyWorldToCamera = true;
    camera.m_DirtyWorldToClip = true;
}

void Camera::Reset()
{
    // The fields are written directly, not through the setters, so no picture change is noted and
    // an implicit aspect stays implicit. The stored aspect of 1 then lasts only until the next
    // ResetAspect.
    Super::Reset();
    m_NormalizedViewPortRect = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    m_BackGroundColor = ColorRGBAf(49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 5.0f / 255.0f);
    m_Depth = 0.0f;
    m_NearClip = 0.3f;
    m_FarClip = 1000.0f;
    m_RenderingPath = kRenderPathUsePlayerSettings;
    m_Aspect = 1.0f;
    m_Orthographic = false;
    m_HDR = false;
    m_OpaqueSortMode = 0;
    m_TransparencySortMode = 0;
    m_OrthographicSize = 5.0f;
    m_FieldOfView = 60.0f;
    m_ClearFlags = 1;
    m_DirtyWorldToCamera = m_DirtyProjection = m_DirtyWorldToClip = true;
    m_TargetDisplay = 0;
    m_TargetEye = 3;
}

void Camera::CheckConsistency()
{
    Super::CheckConsistency();
    m_RenderingPath = std::clamp(m_RenderingPath, int32_t(kRenderPathUsePlayerSettings),
                                 int32_t(kRenderPathDeferredShading));
    constexpr float kMinimumNear = 0.01f, kMinimumDepth = 0.01f;
    // The near plane is repaired first because the far limit is computed from it: a perspective
    // camera with near 0 and far 0 ends with 0.01 and 0.02. An orthographic near plane may be zero
    // or negative and is kept.
    if (!m_Orthographic && m_NearClip < kMinimumNear)
        m_NearClip = kMinimumNear;
    if (m_FarClip < m_NearClip + kMinimumDepth)
        m_FarClip = m_NearClip + kMinimumDepth;
}

void Camera::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // A camera loaded again may have another target, which files it in the other list.
    if (IsAddedToManager() && (mode & 1) == 0)
    {
        // Removing before adding makes the manager choose the list afresh from the loaded target.
        // Loads with bit 0 of the mode set skip this.
        RemoveFromManager();
        AddToManager();
    }
    m_DirtyWorldToCamera = m_DirtyProjection = m_DirtyWorldToClip = true;
    // Also covers a camera that is not listed, which did not go through AddToManager above.
    if (m_ImplicitAspect)
        ResetAspect();
}

void Camera::AddToManager()
{
    GetCameraManager().AddCamera(*this);
    // The viewport depends on the size of the target, which may have changed while the camera was
    // not listed.
    if (m_ImplicitAspect)
        ResetAspect();
}

void Camera::RemoveFromManager()
{
    GetCameraManager().RemoveCamera(*this);
}

void Camera::MarkProjectionDirty()
{
    m_DirtyProjection = true;
    m_DirtyNonObliqueProjection = true;
    // The clip matrix is built from the projection, so it goes stale with it; the view matrix does
    // not.
    m_DirtyWorldToClip = true;
}

void Camera::SetFov(float degrees)
{
    NotePictureChange();
    m_FieldOfView = degrees;
    m_ImplicitFieldOfView = false;
    MarkProjectionDirty();
}

void Camera::SetNear(float distance)
{
    NotePictureChange();
    m_NearClip = distance;
    MarkProjectionDirty();
}

void Camera::SetFar(float distance)
{
    NotePictureChange();
    m_FarClip = distance;
    MarkProjectionDirty();
}

void Camera::SetOrthographicSize(float size)
{
    NotePictureChange();
    m_OrthographicSize = size;
    MarkProjectionDirty();
}

void Camera::SetOrthographic(bool orthographic)
{
    NotePictureChange();
    m_Orthographic = orthographic;
    MarkProjectionDirty();
}

void Camera::SetAspect(float aspect)
{
    NotePictureChange();
    m_Aspect = aspect;
    // Without this the next load or viewport change would overwrite the aspect just given.
    m_ImplicitAspect = false;
    MarkProjectionDirty();
}

void Camera::ResetAspect()
{
    const Rectf viewport = GetScreenViewportRect();
    // A 960 by 1080 viewport gives about 0.89. The zero-height test avoids a division by zero that
    // would spoil the projection.
    m_Aspect = viewport.height != 0.0f ? viewport.width / viewport.height : 1.0f;
    m_ImplicitAspect = true;
    MarkProjectionDirty();
}

void Camera::SetNormalizedViewportRect(const Rectf& rect)
{
    NotePictureChange();
    m_NormalizedViewPortRect = rect;
    // The rectangle must be stored first, because ResetAspect reads the pixel viewport derived
    // from it. With an explicit aspect the projection is unaffected, so nothing is marked dirty.
    if (m_ImplicitAspect)
        ResetAspect();
}

void Camera::SetLayerCullDistances(const float (&distances)[kLayerCount])
{
    NotePictureChange();
    // The parameter is a reference to an array of exactly kLayerCount floats, so the copy cannot
    // overrun. No cached matrix depends on these distances.
    std::copy(std::begin(distances), std::end(distances), m_LayerCullDistances);
}

const Transform* Camera::GetTransform() const
{
    // Null when the camera has no game object or that object has no transform, so callers must
    // test the result as GetPosition does.
    Kolvi::GameObject* gameObject = GetGameObjectPtr();
    return gameObject ? gameObject->QueryComponent<Transform>() : nullptr;
}

Vector3f Camera::GetPosition() const
{
    const Transform* transform = GetTransform();
    return transform ? transform->GetPosition() : Vector3f::zero;
}

void RegisterCameraClasses(ClassRegistry& registry)
{
    RegisterClassCallbacksOf<Camera>(registry, &Camera::InitializeClass, nullptr, &Camera::CleanupClass);
}

void Camera::AddImageFilter(const ImageFilter& filter)
{
    GetImageFilters(*m_RenderLoop).AddImageFilter(filter);
}

void Camera::RemoveImageFilter(const ImageFilter& filter)
{
    GetImageFilters(*m_RenderLoop).RemoveImageFilter(filter);
}
