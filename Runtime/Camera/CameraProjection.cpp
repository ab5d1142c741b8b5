// The camera's geometry: its cached matrices, the VR device's overrides, the pixel viewport and
// aspect, validity, the rendering path, the stereo queries, the space conversions and the
// culling parameters.
//
// The world-to-camera matrix (the transform's rotation and position, never its scale,
// with z flipped), the projection, the world-to-clip matrix and the inverse view are caches behind
// dirty flags: setters mark them, the transform's "OnTransformChanged" marks the view, and a getter
// rebuilds what is dirty while it is implicit. A matrix set from outside stays until reset; a
// projection without an oblique near plane is also kept as the non-oblique one, which
// GetProjectionWithNearPlane rebuilds for other near planes. The VR device (IVRDevice) replaces the
// field of view and the aspect of a stereo camera while they are implicit, and supplies the eye
// matrices and separation. The pixel viewport is the normalised one on the target (the target
// texture, else an active display 1-7, else the screen, all read from the render manager's display
// record), cut to it; GetPixelRect rounds it. Deferred paths fall back to forward without the
// device's flag, for an orthographic camera, without render textures, or under an oblique
// projection. Conversions that have no answer (w or the view distance near 0, an empty viewport, a
// matrix that is not finite) give zeros or the fallback ray and never divide by zero.
// WorldToScreenPoints projects many points with what they share read once, in one branch-free loop
// for each use of the in-front flags; the one-point form calls it. Culling parameters carry the
// clip matrix, its planes with near and far at right angles to the view (the matrix's own for an
// explicit view), and per-layer far distances (planar: the layer's distance, or far, plus the
// camera's distance along the view; spherical: as set).
#include <algorithm>
#include <cmath>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Core/Math/MathUtility.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/PictureChanges.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Player/Settings/QualitySettings.h"

namespace {

// Below these a clip w or a distance along the view has no inverse worth using.
constexpr float kSmallestProjectedW = 1e-7f;
constexpr float kSmallestViewDistance = 1e-6f;

Vector4f TransformPoint4(const Matrix4x4f& m, const Vector4f& v)
{
    auto row = [&](int r) { return m.Get(r, 0) * v.x + m.Get(r, 1) * v.y + m.Get(r, 2) * v.z + m.Get(r, 3) * v.w; };
    return Vector4f(row(0), row(1), row(2), row(3));
}

// Elements 2 and 6 (row 2 of columns 0 and 1) are set only by an oblique or off-axis near plane.
bool HasObliqueNearPlane(const Matrix4x4f& projection)
{
    return projection[2] != 0.0f || projection[6] != 0.0f;
}

int32_t ClampEye(int32_t eye)
{
    return eye == 1 ? 1 : 0;
}

} // namespace

// Matrices.

Matrix4x4f Camera::BuildProjection(float nearDistance, float farDistance, float fov, float aspect) const
{
    Matrix4x4f projection;
    if (m_Orthographic)
    {
        const float size = m_OrthographicSize;
        projection.SetOrtho(-aspect * size, aspect * size, -size, size, nearDistance, farDistance);
    }
    else
    {
        const float cotangent = 1.0f / std::tan(fov * 0.5f / 360.0f * 2.0f * kPI);
        projection.SetPerspectiveCotan(cotangent, nearDistance, farDistance);
        projection[0] = cotangent / aspect;
    }
    return projection;
}

const Matrix4x4f& Camera::GetWorldToCameraMatrix() const
{
    if (m_DirtyWorldToCamera && m_ImplicitWorldToCamera)
    {
        Matrix4x4f matrix = Matrix4x4f::identity;
        if (const Transform* transform = GetTransform())
            matrix.SetTRInverse(transform->GetPosition(), transform->GetRotation());
        // Camera space looks down its negative z.
        for (int column = 0; column < 4; ++column)
            matrix.Get(2, column) = -matrix.Get(2, column);
        m_WorldToCameraMatrix = matrix;
        m_DirtyWorldToCamera = false;
        m_DirtyCameraToWorld = true;
    }
    return m_WorldToCameraMatrix;
}

void Camera::SetWorldToCameraMatrix(const Matrix4x4f& matrix)
{
    NotePictureChange();
    m_WorldToCameraMatrix = matrix;
    m_ImplicitWorldToCamera = false;
    m_DirtyWorldToClip = true;
    m_DirtyCameraToWorld = true;
}

void Camera::ResetWorldToCameraMatrix()
{
    m_ImplicitWorldToCamera = true;
    m_DirtyWorldToCamera = true;
    m_DirtyWorldToClip = true;
}

const Matrix4x4f& Camera::GetCameraToWorldMatrix() const
{
    const Matrix4x4f& worldToCamera = GetWorldToCameraMatrix();
    if (m_DirtyCameraToWorld)
    {
        if (!InvertMatrix4x4(worldToCamera, m_CameraToWorldMatrix))
            m_CameraToWorldMatrix = Matrix4x4f();
        m_DirtyCameraToWorld = false;
    }
    return m_CameraToWorldMatrix;
}

const Matrix4x4f& Camera::GetProjectionMatrix() const
{
    if (m_DirtyProjection && m_ImplicitProjection)
    {
        m_ProjectionMatrix = BuildProjection(m_NearClip, m_FarClip, GetFov(), GetAspect());
        m_DirtyProjection = false;
    }
    return m_ProjectionMatrix;
}

void Camera::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    NotePictureChange();
    m_ProjectionMatrix = matrix;
    m_ImplicitProjection = false;
    m_DirtyWorldToClip = true;
    if (!HasObliqueNearPlane(matrix))
    {
        m_NonObliqueProjectionMatrix = matrix;
        m_ImplicitNonObliqueProjection = false;
    }
}

const Matrix4x4f& Camera::GetWorldToClipMatrix() const
{
    if (m_DirtyWorldToClip)
    {
        m_WorldToClipMatrix = GetProjectionMatrix() * GetWorldToCameraMatrix();
        m_DirtyWorldToClip = false;
    }
    return m_WorldToClipMatrix;
}

Matrix4x4f Camera::GetProjectionWithNearPlane(float nearDistance) const
{
    if (m_ImplicitNonObliqueProjection)
    {
        if (m_DirtyNonObliqueProjection)
        {
            m_NonObliqueProjectionMatrix = BuildProjection(m_NearClip, m_FarClip, GetFov(), GetAspect());
            m_DirtyNonObliqueProjection = false;
        }
        return BuildProjection(nearDistance, m_FarClip, GetFov(), GetAspect());
    }
    // The frustum of the stored matrix at the camera's near plane, scaled to the near plane asked for.
    const Matrix4x4f& m = m_NonObliqueProjectionMatrix;
    const float n = m_NearClip;
    if (m.Get(0, 0) == 0.0f || m.Get(1, 1) == 0.0f || n == 0.0f)
        return BuildProjection(nearDistance, m_FarClip, GetFov(), GetAspect());
    const float scale = nearDistance / n;
    const float left = n * (m.Get(0, 2) - 1.0f) / m.Get(0, 0), right = n * (m.Get(0, 2) + 1.0f) / m.Get(0, 0);
    const float bottom = n * (m.Get(1, 2) - 1.0f) / m.Get(1, 1), top = n * (m.Get(1, 2) + 1.0f) / m.Get(1, 1);
    Matrix4x4f projection;
    projection.SetFrustum(left * scale, right * scale, bottom * scale, top * scale, nearDistance, m_FarClip);
    return projection;
}

Matrix4x4f Camera::CalculateProjectionMatrix(float nearDistance, float farDistance, float fov, float aspect) const
{
    return BuildProjection(nearDistance, farDistance, fov, m_Orthographic ? GetAspect() : aspect);
}

namespace {

// The distance of plane row 3 + sign * row 2 of a projection from the eye; false without one.
bool ProjectionPlaneDistance(const Matrix4x4f& p, float sign, float& distance)
{
    const Vector3f normal(p.Get(3, 0) + sign * p.Get(2, 0), p.Get(3, 1) + sign * p.Get(2, 1),
                          p.Get(3, 2) + sign * p.Get(2, 2));
    const float length = Magnitude(normal);
    if (!(length > 0.0f))
        return false;
    distance = -sign * (p.Get(3, 3) + sign * p.Get(2, 3)) / length;
    return std::isfinite(distance);
}

bool HasSkew(const Matrix4x4f& p)
{
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            if (row != column && p.Get(row, column) != 0.0f)
                return true;
    return false;
}

} // namespace

float Camera::GetProjectionNear() const
{
    float distance = m_NearClip;
    if (!m_ImplicitProjection && !HasSkew(m_ProjectionMatrix))
        ProjectionPlaneDistance(m_ProjectionMatrix, 1.0f, distance);
    return distance;
}

float Camera::GetProjectionFar() const
{
    float distance = m_FarClip;
    if (!m_ImplicitProjection && !HasSkew(m_ProjectionMatrix))
        ProjectionPlaneDistance(m_ProjectionMatrix, -1.0f, distance);
    return distance;
}

bool Camera::UsesVRDeviceFrustum() const
{
    // A player is always in play mode.
    const IVRDevice* device = GetIVRDevice();
    return device && device->IsActive() && m_StereoFrustumMode == 1 && GetStereoEnabled();
}

float Camera::GetFov() const
{
    float degrees = 0.0f;
    if (m_ImplicitFieldOfView && UsesVRDeviceFrustum() && GetIVRDevice()->GetFieldOfView(degrees))
        m_FieldOfView = degrees;
    return m_FieldOfView;
}

float Camera::GetAspect() const
{
    float aspect = 0.0f;
    if (m_ImplicitAspect && UsesVRDeviceFrustum() && GetIVRDevice()->GetAspect(aspect))
        return aspect;
    return m_Aspect;
}

CameraRenderMatrices Camera::GetRenderMatrices() const
{
    return {GetWorldToCameraMatrix(), GetProjectionMatrix(), GetPosition()};
}

CameraMatricesState Camera::SaveMatrices() const
{
    return {GetWorldToCameraMatrix(), GetProjectionMatrix(), m_NonObliqueProjectionMatrix,
            m_ImplicitWorldToCamera,  m_ImplicitProjection,  m_ImplicitNonObliqueProjection};
}

void Camera::RestoreMatrices(const CameraMatricesState& state)
{
    m_WorldToCameraMatrix = state.worldToCamera;
    m_ProjectionMatrix = state.projection;
    m_NonObliqueProjectionMatrix = state.nonObliqueProjection;
    m_ImplicitWorldToCamera = state.implicitWorldToCamera;
    m_ImplicitProjection = state.implicitProjection;
    m_ImplicitNonObliqueProjection = state.implicitNonObliqueProjection;
    m_DirtyWorldToCamera = m_DirtyProjection = m_DirtyWorldToClip = m_DirtyNonObliqueProjection = true;
    m_DirtyCameraToWorld = true;
}

float Camera::GetEffectiveShadowDistance() const
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality ? std::min(quality->GetShadowDistance(), m_FarClip) : m_FarClip;
}

// Viewport, validity and rendering path.

Vector2f Camera::GetRenderTargetSize() const
{
    if (const RenderTexture* texture = m_TargetTexture.Dereference())
        return Vector2f(float(texture->GetWidth()), float(texture->GetHeight()));
    const CameraManager& manager = GetCameraManager();
    if (m_TargetDisplay != 0)
        if (const DisplayInfo* display = manager.GetDisplayInfo(m_TargetDisplay); display && display->active)
            return display->renderingSize;
    return manager.GetDisplaySize();
}

Rectf Camera::GetScreenViewportRect() const
{
    const Vector2f size = GetRenderTargetSize();
    const Rectf& r = m_NormalizedViewPortRect;
    const float xMin = std::max(r.x * size.x, 0.0f), yMin = std::max(r.y * size.y, 0.0f);
    const float xMax = std::min((r.x + r.width) * size.x, size.x), yMax = std::min((r.y + r.height) * size.y, size.y);
    return Rectf(xMin, yMin, std::max(xMax - xMin, 0.0f), std::max(yMax - yMin, 0.0f));
}

RectInt Camera::GetPixelRect() const
{
    return RectfToRectInt(GetScreenViewportRect());
}

void Camera::SetScreenViewportRect(const Rectf& pixels)
{
    const Vector2f size = GetRenderTargetSize();
    m_NormalizedViewPortRect =
        size.x > 0.0f && size.y > 0.0f
            ? Rectf(pixels.x / size.x, pixels.y / size.y, pixels.width / size.x, pixels.height / size.y)
            : Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    if (m_ImplicitAspect)
        ResetAspect();
}

bool Camera::IsValidToRender() const
{
    constexpr float kSmallestViewport = 0.00001f, kSmallestExtent = 0.000001f;
    const Rectf& r = m_NormalizedViewPortRect;
    if (!(r.width > kSmallestViewport && r.height > kSmallestViewport))
        return false;
    if (!(r.x < 1.0f && r.x + r.width > 0.0f && r.y < 1.0f && r.y + r.height > 0.0f))
        return false;
    if (!(m_NearClip < m_FarClip))
        return false;
    if (m_Orthographic)
        return std::abs(m_OrthographicSize) >= kSmallestExtent;
    return m_NearClip > 0.0f && std::abs(m_FieldOfView) >= kSmallestExtent;
}

int32_t Camera::GetRenderingPath() const
{
    int32_t path = m_RenderingPath;
    if (path == kRenderPathUsePlayerSettings)
    {
        const PlayerSettings* settings = GetPlayerSettingsPtr();
        path = settings ? settings->GetMobileRenderingPath() : kRenderPathForward;
    }
    if (path == kRenderPathVertexLit || path == kRenderPathForward)
        return path;
    if (path != kRenderPathLightPrePass && path != kRenderPathDeferredShading)
        return kRenderPathForward;
    const GraphicsCaps& caps = GetGraphicsCaps();
    const bool supported = path == kRenderPathLightPrePass ? caps.allowsRenderPath2 : caps.allowsRenderPath3;
    // Both deferred paths draw into render textures and need a perspective, axis-aligned near plane.
    if (!supported || m_Orthographic || !caps.hasRenderToTexture || HasObliqueNearPlane(GetProjectionMatrix()))
        return kRenderPathForward;
    return path;
}

// Stereo.

bool Camera::GetStereoEnabled() const
{
    const IVRDevice* device = GetIVRDevice();
    const bool deviceStereo = device && device->IsStereoRenderingActive() && m_TargetEye != 0;
    if (m_TargetTexture.Dereference() && !m_IsRenderingStereo)
        return false;
    return deviceStereo || GetCameraManager().IsScreenStereo();
}

bool Camera::UsesSharedStereoCulling() const
{
    return (GetStereoEnabled() && m_ImplicitStereoView && m_ImplicitStereoProjection && m_TargetEye == 3) ||
           m_StereoMirrorMode;
}

float Camera::GetStereoSeparation() const
{
    float separation = 0.0f;
    const IVRDevice* device = GetIVRDevice();
    if (m_ImplicitStereoView && device && device->GetEyeSeparation(separation))
        return separation;
    return m_StereoSeparation;
}

const Matrix4x4f& Camera::GetStereoViewMatrix(int32_t eye) const
{
    eye = ClampEye(eye);
    const IVRDevice* device = GetIVRDevice();
    if (m_ImplicitStereoView && device && device->IsActive())
        device->GetEyeViewMatrix(*this, eye, m_StereoViewMatrices[eye]);
    return m_StereoViewMatrices[eye];
}

const Matrix4x4f& Camera::GetStereoProjectionMatrix(int32_t eye) const
{
    eye = ClampEye(eye);
    const IVRDevice* device = GetIVRDevice();
    if (m_ImplicitStereoProjection && device && device->IsActive())
        device->GetEyeProjectionMatrix(*this, eye, m_StereoProjectionMatrices[eye]);
    return m_StereoProjectionMatrices[eye];
}

CameraRenderMatrices Camera::SetupStereoEye(int32_t eye)
{
    const Matrix4x4f view = GetStereoViewMatrix(eye);
    const Matrix4x4f projection = GetStereoProjectionMatrix(eye);
    SetWorldToCameraMatrix(view);
    SetProjectionMatrix(projection);
    return {view, projection, GetCameraToWorldMatrix().GetPosition()};
}

// Conversions.

namespace {

// What every point of a projection to the screen shares, in locals the stores cannot alias.
struct ScreenProjection
{
    Matrix4x4f worldToClip;
    Vector3f backwards;
    float along;
    float left, bottom, halfWidth, halfHeight;
};

// One loop for each use of the flags, so that neither asks about them per point.
template <bool kWithFlags>
void ProjectToScreen(const ScreenProjection& s, const Vector3f* world, Vector3f* screen, size_t count, bool* inFront)
{
    const Matrix4x4f& m = s.worldToClip;
    for (size_t i = 0; i < count; ++i)
    {
        const Vector3f& p = world[i];
        const float x = m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 2) * p.z + m.Get(0, 3);
        const float y = m.Get(1, 0) * p.x + m.Get(1, 1) * p.y + m.Get(1, 2) * p.z + m.Get(1, 3);
        const float w = m.Get(3, 0) * p.x + m.Get(3, 1) * p.y + m.Get(3, 2) * p.z + m.Get(3, 3);
        const bool answered = std::abs(w) > kSmallestProjectedW;
        if constexpr (kWithFlags)
            inFront[i] = answered;
        // The distance along the viewing direction: -(p - position) . backwards.
        const float distance = s.along - (p.x * s.backwards.x + p.y * s.backwards.y + p.z * s.backwards.z);
        screen[i] = answered ? Vector3f(s.left + (x / w + 1.0f) * s.halfWidth, s.bottom + (y / w + 1.0f) * s.halfHeight,
                                        distance)
                             : Vector3f::zero;
    }
}

} // namespace

void Camera::WorldToScreenPoints(const Vector3f* world, Vector3f* screen, size_t count, bool* inFront) const
{
    const Matrix4x4f& cameraToWorld = GetCameraToWorldMatrix();
    const RectInt viewport = GetPixelRect();
    const ScreenProjection projection{GetWorldToClipMatrix(),
                                      cameraToWorld.GetAxisZ(),
                                      Dot(cameraToWorld.GetPosition(), cameraToWorld.GetAxisZ()),
                                      float(viewport.x),
                                      float(viewport.y),
                                      float(viewport.width) * 0.5f,
                                      float(viewport.height) * 0.5f};
    // Settings without a projection (an orthographic box of no size) give a matrix that is not
    // finite, and no screen points; a finite one gives finite points wherever w is not near 0.
    const float* elements = projection.worldToClip.m_Data;
    if (!std::all_of(elements, elements + 16, [](float e) { return std::isfinite(e); }))
    {
        std::fill(screen, screen + count, Vector3f::zero);
        if (inFront)
            std::fill(inFront, inFront + count, false);
        return;
    }
    if (inFront)
        ProjectToScreen<true>(projection, world, screen, count, inFront);
    else
        ProjectToScreen<false>(projection, world, screen, count, nullptr);
}

Vector3f Camera::WorldToScreenPoint(const Vector3f& world, bool* inFront) const
{
    Vector3f screen;
    WorldToScreenPoints(&world, &screen, 1, inFront);
    return screen;
}

namespace {

// What unprojecting a screen point reads of the camera, taken once for all the points of one query.
struct UnprojectView
{
    RectInt viewport;
    Matrix4x4f clipToWorld;
    Vector3f position;
    Vector3f backwards;
    bool orthographicClip = false;
};

// False when the camera has no viewport or its projection cannot be inverted.
bool MakeUnprojectView(const Camera& camera, UnprojectView& view)
{
    view.viewport = camera.GetPixelRect();
    if (view.viewport.width <= 0 || view.viewport.height <= 0)
        return false;
    const Matrix4x4f& worldToClip = camera.GetWorldToClipMatrix();
    if (!InvertMatrix4x4(worldToClip, view.clipToWorld))
        return false;
    const Matrix4x4f& cameraToWorld = camera.GetCameraToWorldMatrix();
    view.position = cameraToWorld.GetPosition();
    view.backwards = cameraToWorld.GetAxisZ();
    view.orthographicClip = worldToClip.Get(3, 0) == 0.0f && worldToClip.Get(3, 1) == 0.0f &&
                            worldToClip.Get(3, 2) == 0.0f && worldToClip.Get(3, 3) == 1.0f;
    return true;
}

bool UnprojectThrough(const UnprojectView& view, const Vector3f& screen, Vector3f& world)
{
    const RectInt& viewport = view.viewport;
    // A point at a fixed depth inside the frustum gives the line of sight through the pixel.
    const float nx = (screen.x - float(viewport.x)) * 2.0f / float(viewport.width) - 1.0f;
    const float ny = (screen.y - float(viewport.y)) * 2.0f / float(viewport.height) - 1.0f;
    const Vector4f q = TransformPoint4(view.clipToWorld, Vector4f(nx, ny, 0.95f, 1.0f));
    if (!(std::abs(q.w) > kSmallestProjectedW))
        return false;
    const Vector3f onLine(q.x / q.w, q.y / q.w, q.z / q.w);
    const Vector3f offset = onLine - view.position;
    const float distance = -Dot(offset, view.backwards);
    if (!(std::abs(distance) >= kSmallestViewDistance))
        return false;
    // Parallel lines of sight move along the viewing direction; converging ones scale from the camera.
    world = view.orthographicClip ? onLine + view.backwards * (distance - screen.z)
                                  : view.position + offset * (screen.z / distance);
    return std::isfinite(world.x) && std::isfinite(world.y) && std::isfinite(world.z);
}

} // namespace

bool Camera::Unproject(const Vector3f& screen, Vector3f& world) const
{
    UnprojectView view;
    return MakeUnprojectView(*this, view) && UnprojectThrough(view, screen, world);
}

Vector3f Camera::ScreenToWorldPoint(const Vector3f& screen) const
{
    Vector3f world;
    return Unproject(screen, world) ? world : Vector3f::zero;
}

Vector3f Camera::ScreenToViewportPoint(const Vector3f& screen) const
{
    const RectInt viewport = GetPixelRect();
    if (viewport.width <= 0 || viewport.height <= 0)
        return Vector3f::zero;
    return Vector3f((screen.x - float(viewport.x)) / float(viewport.width),
                    (screen.y - float(viewport.y)) / float(viewport.height), screen.z);
}

void Camera::WorldToViewportPoints(const Vector3f* world, Vector3f* viewport, size_t count) const
{
    WorldToScreenPoints(world, viewport, count, nullptr);
    const RectInt pixels = GetPixelRect();
    if (pixels.width <= 0 || pixels.height <= 0)
    {
        std::fill(viewport, viewport + count, Vector3f::zero);
        return;
    }
    for (size_t i = 0; i < count; ++i)
        viewport[i] = Vector3f((viewport[i].x - float(pixels.x)) / float(pixels.width),
                               (viewport[i].y - float(pixels.y)) / float(pixels.height), viewport[i].z);
}

Vector3f Camera::WorldToViewportPoint(const Vector3f& world) const
{
    Vector3f viewport;
    WorldToViewportPoints(&world, &viewport, 1);
    return viewport;
}

Vector3f Camera::ViewportToWorldPoint(const Vector3f& viewport) const
{
    const RectInt pixels = GetPixelRect();
    return ScreenToWorldPoint(Vector3f(float(pixels.x) + viewport.x * float(pixels.width),
                                       float(pixels.y) + viewport.y * float(pixels.height), viewport.z));
}

Vector3f Camera::ViewportToCameraPoint(const Vector3f& viewport) const
{
    Matrix4x4f clipToCamera;
    if (m_FarClip == 0.0f || !InvertMatrix4x4(GetProjectionMatrix(), clipToCamera))
        return Vector3f(0.0f, 0.0f, viewport.z);
    const Vector4f ndc(2.0f * viewport.x - 1.0f, 2.0f * viewport.y - 1.0f,
                       2.0f * ((viewport.z - m_NearClip) / m_FarClip) - 1.0f, 1.0f);
    const Vector4f q = TransformPoint4(clipToCamera, ndc);
    if (!(std::abs(q.w) > kSmallestProjectedW))
        return Vector3f(0.0f, 0.0f, viewport.z);
    return Vector3f(q.x / q.w, q.y / q.w, viewport.z);
}

Ray Camera::ScreenPointToRay(const Vector2f& screen) const
{
    const Ray fallback{GetPosition(), Vector3f::zAxis};
    // Both points through one viewport and one inverted projection.
    UnprojectView view;
    Vector3f nearPoint;
    if (!MakeUnprojectView(*this, view) || !UnprojectThrough(view, Vector3f(screen.x, screen.y, m_NearClip), nearPoint))
        return fallback;
    if (m_Orthographic)
        return Ray{nearPoint, NormalizeSafe(-GetCameraToWorldMatrix().GetAxisZ(), Vector3f::zAxis)};
    Vector3f farPoint;
    if (!UnprojectThrough(view, Vector3f(screen.x, screen.y, m_NearClip + 1000.0f), farPoint))
        return fallback;
    const Vector3f direction = farPoint - nearPoint;
    const float length = Magnitude(direction);
    if (!(length > 0.0f))
        return fallback;
    return Ray{nearPoint, direction / length};
}

float Camera::CalculateFarPlaneWidth() const
{
    const RectInt viewport = GetPixelRect();
    const float y = float(viewport.y);
    const Vector3f left = ScreenToWorldPoint(Vector3f(float(viewport.x), y, m_FarClip));
    const Vector3f right = ScreenToWorldPoint(Vector3f(float(viewport.x + viewport.width), y, m_FarClip));
    return Magnitude(right - left);
}

// Culling.

void Camera::CalculateFrustumPlanes(Plane (&planes)[kFrustumPlaneCount], const Matrix4x4f& worldToClip,
                                    float& farTerm, bool force) const
{
    ExtractProjectionPlanes(worldToClip, planes);
    if (!m_ImplicitWorldToCamera && !force)
    {
        farTerm = planes[kFrustumPlaneFar].distance - m_FarClip;
        return;
    }
    // Near and far at right angles to the viewing direction, whatever the projection's own.
    const Matrix4x4f& cameraToWorld = GetCameraToWorldMatrix();
    const Vector3f forward = NormalizeSafe(-cameraToWorld.GetAxisZ(), Vector3f::zero, 0.00001f);
    const float along = Dot(forward, cameraToWorld.GetPosition());
    planes[kFrustumPlaneNear] = {forward, -along - m_NearClip};
    planes[kFrustumPlaneFar] = {-forward, along + m_FarClip};
    farTerm = along;
}

void Camera::CalculateCullingParameters(SceneCullingParameters& parameters) const
{
    parameters.worldToClipMatrix = GetWorldToClipMatrix();
    parameters.lodPosition = GetPosition();
    float farTerm = 0.0f;
    CalculateFrustumPlanes(parameters.frustumPlanes, parameters.worldToClipMatrix, farTerm, false);
    parameters.isOrthographic = m_Orthographic;
    parameters.position = parameters.lodPosition;
    // The camera looks down its space's negative z axis.
    parameters.viewForward = -GetCameraToWorldMatrix().GetAxisZ();
    parameters.nearPlaneDistance = m_NearClip;
    parameters.farPlaneDistance = m_FarClip;
    if (const QualitySettings* quality = GetQualitySettingsPtr())
        parameters.shadowDistance = quality->GetShadowDistance();
    parameters.fieldOfView = GetFov();
    parameters.orthographicSize = m_OrthographicSize;
    parameters.viewportHeight = int32_t(GetScreenViewportRect().height);
    parameters.SetCullingPlanes(parameters.frustumPlanes, kFrustumPlaneCount);
    parameters.layerCullPlaneNormal = parameters.frustumPlanes[kFrustumPlaneFar].normal;
    parameters.cullingMask = m_CullingMask.m_Bits;
    if (m_LayerCullSpherical)
    {
        std::copy(std::begin(m_LayerCullDistances), std::end(m_LayerCullDistances), parameters.layerFarCullDistances);
        parameters.layerCullMode = kLayerCullSpherical;
        return;
    }
    for (int layer = 0; layer < kLayerCount; ++layer)
    {
        const float distance = m_LayerCullDistances[layer];
        parameters.layerFarCullDistances[layer] = (distance != 0.0f ? distance : m_FarClip) + farTerm;
    }
    parameters.layerCullMode = kLayerCullPlanar;
}
