#include "Runtime/Camera/Camera.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/GameObjects/GameObject.h"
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

Matrix4x4f Camera::GetWorldToCameraMatrix() const
{
    if (!m_ImplicitWorldToCameraMatrix)
        return m_WorldToCameraMatrix;
    Matrix4x4f matrix;
    matrix.SetIdentity();
    Kolvi::GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject ? gameObject->QueryComponent<Transform>() : nullptr;
    if (transform)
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

void RegisterCameraClasses(ClassRegistry& registry)
{
    RegisterClassCallbacksOf<Camera>(registry);
}
