#include "Runtime/Camera/Camera.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Transform/Transform.h"

Camera::Camera(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
{
    m_WorldToCameraMatrix.SetIdentity();
}

Camera::~Camera() = default;

void Camera::AddToManager()
{
    GetRenderManager().AddCamera(*this, !m_TargetTexture.IsNull());
}

void Camera::RemoveFromManager()
{
    GetRenderManager().RemoveCamera(*this);
}

void Camera::SetFov(float degrees)
{
    m_FieldOfView = degrees;
    m_DirtyProjectionMatrix = true;
}

void Camera::SetNear(float distance)
{
    m_NearClip = distance;
    m_DirtyProjectionMatrix = true;
}

void Camera::SetFar(float distance)
{
    m_FarClip = distance;
    m_DirtyProjectionMatrix = true;
}

void Camera::SetOrthographicSize(float size)
{
    m_OrthographicSize = size;
    m_DirtyProjectionMatrix = true;
}

void Camera::SetOrthographic(bool orthographic)
{
    m_Orthographic = orthographic ? 1 : 0;
    m_DirtyProjectionMatrix = true;
}

float Camera::GetAspect() const
{
    if (!m_ImplicitAspect)
        return m_Aspect;
    const Rectf viewport = GetScreenViewportRect();
    return viewport.width > 0.0f && viewport.height > 0.0f ? viewport.width / viewport.height : 1.0f;
}

void Camera::SetAspect(float aspect)
{
    m_Aspect = aspect;
    m_ImplicitAspect = false;
    m_DirtyProjectionMatrix = true;
}

void Camera::SetBackgroundColor(const ColorRGBAf& color)
{
    m_BackGroundColor = color;
    m_DirtyProjectionMatrix = true;
}

void Camera::SetNormalizedViewportRect(const Rectf& rect)
{
    m_NormalizedViewPortRect = rect;
    m_DirtyProjectionMatrix = true;
}

Vector2f Camera::GetRenderTargetSize() const
{
    return GetRenderManager().GetDisplaySize();
}

Rectf Camera::GetScreenViewportRect() const
{
    // The normalised rectangle is cut to the target before it is scaled.
    const Vector2f size = GetRenderTargetSize();
    const Rectf& r = m_NormalizedViewPortRect;
    const float xMin = std::clamp(r.x, 0.0f, 1.0f), xMax = std::clamp(r.x + r.width, 0.0f, 1.0f);
    const float yMin = std::clamp(r.y, 0.0f, 1.0f), yMax = std::clamp(r.y + r.height, 0.0f, 1.0f);
    const float left = std::round(xMin * size.x), bottom = std::round(yMin * size.y);
    return Rectf(left, bottom, std::max(std::round(xMax * size.x) - left, 0.0f),
                 std::max(std::round(yMax * size.y) - bottom, 0.0f));
}

void Camera::SetScreenViewportRect(const Rectf& pixels)
{
    const Vector2f size = GetRenderTargetSize();
    if (size.x <= 0.0f || size.y <= 0.0f)
        return;
    SetNormalizedViewportRect(
        Rectf(pixels.x / size.x, pixels.y / size.y, pixels.width / size.x, pixels.height / size.y));
}

void Camera::SetTargetTexture(PPtr<Object> texture)
{
    const bool listed = IsAddedToManager();
    if (listed)
        RemoveFromManager();
    m_TargetTexture = texture;
    if (listed)
        AddToManager();
}

const Transform* Camera::GetTransform() const
{
    Kolvi::GameObject* gameObject = GetGameObjectPtr();
    return gameObject ? gameObject->QueryComponent<Transform>() : nullptr;
}

Matrix4x4f Camera::GetWorldToCameraMatrix() const
{
    if (!m_ImplicitWorldToCameraMatrix)
        return m_WorldToCameraMatrix;
    Matrix4x4f matrix;
    matrix.SetIdentity();
    if (const Transform* transform = GetTransform())
        matrix.SetTRInverse(transform->GetPosition(), transform->GetRotation());
    for (int column = 0; column < 4; ++column)
        matrix.Get(2, column) = -matrix.Get(2, column);
    return matrix;
}

void Camera::SetWorldToCameraMatrix(const Matrix4x4f& matrix)
{
    m_WorldToCameraMatrix = matrix;
    m_ImplicitWorldToCameraMatrix = false;
    m_ImplicitWorldToClipMatrix = false;
    m_ImplicitCullingMatrix = false;
}

void Camera::ResetWorldToCameraMatrix()
{
    m_ImplicitWorldToCameraMatrix = true;
    m_ImplicitWorldToClipMatrix = true;
    m_ImplicitCullingMatrix = true;
}

Matrix4x4f Camera::GetCameraToWorldMatrix() const
{
    Matrix4x4f inverse;
    InvertMatrix4x4(GetWorldToCameraMatrix(), inverse);
    return inverse;
}

Matrix4x4f Camera::GetProjectionMatrix() const
{
    Matrix4x4f projection;
    const float aspect = GetAspect();
    if (GetOrthographic())
    {
        const float size = m_OrthographicSize;
        projection.SetOrtho(-aspect * size, aspect * size, -size, size, m_NearClip, m_FarClip);
    }
    else
        projection.SetPerspective(m_FieldOfView, aspect, m_NearClip, m_FarClip);
    return projection;
}

Matrix4x4f Camera::GetWorldToClipMatrix() const
{
    return GetProjectionMatrix() * GetWorldToCameraMatrix();
}

Vector3f Camera::GetPosition() const
{
    const Transform* transform = GetTransform();
    return transform ? transform->GetPosition() : Vector3f::zero;
}

namespace {

constexpr float kSmallestClipW = 1e-7f;

bool IsFinite(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The matrix times a point in four components.
Vector4f MultiplyPoint4(const Matrix4x4f& m, const Vector4f& v)
{
    auto row = [&](int r) { return m.Get(r, 0) * v.x + m.Get(r, 1) * v.y + m.Get(r, 2) * v.z + m.Get(r, 3) * v.w; };
    return Vector4f(row(0), row(1), row(2), row(3));
}

bool HasArea(const Rectf& rect)
{
    return rect.width > 0.0f && rect.height > 0.0f;
}

} // namespace

Vector3f Camera::WorldToScreenPoint(const Vector3f& world) const
{
    const Vector4f clip = MultiplyPoint4(GetWorldToClipMatrix(), Vector4f(world.x, world.y, world.z, 1.0f));
    if (!(std::abs(clip.w) > kSmallestClipW))
        return Vector3f::zero;
    const Rectf viewport = GetScreenViewportRect();
    const Matrix4x4f cameraToWorld = GetCameraToWorldMatrix();
    const Vector3f screen(viewport.x + (clip.x / clip.w + 1.0f) * viewport.width * 0.5f,
                          viewport.y + (clip.y / clip.w + 1.0f) * viewport.height * 0.5f,
                          -Dot(world - cameraToWorld.GetPosition(), cameraToWorld.GetAxisZ()));
    return IsFinite(screen) ? screen : Vector3f::zero;
}

bool Camera::Unproject(const Vector3f& screen, Vector3f& world) const
{
    const Rectf viewport = GetScreenViewportRect();
    if (!HasArea(viewport))
        return false;
    const Matrix4x4f worldToClip = GetWorldToClipMatrix();
    Matrix4x4f clipToWorld;
    if (!InvertMatrix4x4(worldToClip, clipToWorld))
        return false;
    // A point on a fixed depth inside the frustum, which gives the line of sight through the pixel.
    const float nx = (screen.x - viewport.x) * 2.0f / viewport.width - 1.0f;
    const float ny = (screen.y - viewport.y) * 2.0f / viewport.height - 1.0f;
    const Vector4f q = MultiplyPoint4(clipToWorld, Vector4f(nx, ny, 0.95f, 1.0f));
    if (!(std::abs(q.w) > kSmallestClipW))
        return false;
    const Vector3f onLine(q.x / q.w, q.y / q.w, q.z / q.w);
    const Matrix4x4f cameraToWorld = GetCameraToWorldMatrix();
    const Vector3f position = cameraToWorld.GetPosition(), backwards = cameraToWorld.GetAxisZ();
    const Vector3f offset = onLine - position;
    const float distance = -Dot(offset, backwards);
    if (!(std::abs(distance) >= 0.000001f))
        return false;
    const bool orthographicClip = worldToClip.Get(3, 0) == 0.0f && worldToClip.Get(3, 1) == 0.0f &&
                                  worldToClip.Get(3, 2) == 0.0f && worldToClip.Get(3, 3) == 1.0f;
    // Parallel lines of sight move along the viewing direction; converging ones scale from the camera.
    world = orthographicClip ? onLine + backwards * (distance - screen.z) : position + offset * (screen.z / distance);
    return IsFinite(world);
}

Vector3f Camera::ScreenToWorldPoint(const Vector3f& screen) const
{
    Vector3f world;
    return Unproject(screen, world) ? world : Vector3f::zero;
}

Vector3f Camera::ScreenToViewportPoint(const Vector3f& screen) const
{
    const Rectf viewport = GetScreenViewportRect();
    if (!HasArea(viewport))
        return Vector3f::zero;
    return Vector3f((screen.x - viewport.x) / viewport.width, (screen.y - viewport.y) / viewport.height, screen.z);
}

Ray Camera::ScreenPointToRay(const Vector2f& screen) const
{
    const Ray fallback{GetPosition(), Vector3f::zAxis};
    Vector3f nearPoint;
    if (!Unproject(Vector3f(screen.x, screen.y, m_NearClip), nearPoint))
        return fallback;
    if (GetOrthographic())
        return Ray{nearPoint, Normalize(-GetCameraToWorldMatrix().GetAxisZ())};
    Vector3f farPoint;
    if (!Unproject(Vector3f(screen.x, screen.y, m_NearClip + 1000.0f), farPoint))
        return fallback;
    const Vector3f direction = farPoint - nearPoint;
    const float length = Magnitude(direction);
    if (!(length > 0.0f))
        return fallback;
    return Ray{nearPoint, direction / length};
}

void RegisterCameraClasses(ClassRegistry& registry)
{
    RegisterClassCallbacksOf<Camera>(registry);
}
