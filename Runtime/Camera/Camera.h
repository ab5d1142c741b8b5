#pragma once
// Camera (class 20): a behaviour with its projection settings, viewport, masks, target texture and
// the world-to-camera matrix, which follows the transform until one is set explicitly, the
// projection built from its settings and the conversions between world, screen and viewport
// space. This is the camera's least form: the values scripts read and write; culling and rendering
// come with the render loops. An enabled camera is listed in the render manager.
#include <cstdint>

#include "Runtime/Core/Behaviours/Behaviour.h"
#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Ray.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Objects/PPtr.h"

class ClassRegistry;
class Transform;

class Camera : public Behaviour
{
    KV_DECLARE_OBJECT_CLASS(Camera, Behaviour)
public:
    Camera(MemoryLabel label, ObjectCreationMode mode);

    float GetFov() const { return m_FieldOfView; }
    void SetFov(float degrees);
    float GetNear() const { return m_NearClip; }
    void SetNear(float distance);
    float GetFar() const { return m_FarClip; }
    void SetFar(float distance);
    float GetOrthographicSize() const { return m_OrthographicSize; }
    void SetOrthographicSize(float size);
    bool GetOrthographic() const { return m_Orthographic != 0; }
    void SetOrthographic(bool orthographic);
    float GetDepth() const { return m_Depth; }
    // While implicit: the pixel viewport's width over its height (1 for an empty viewport).
    float GetAspect() const;
    // Ends the implicit aspect.
    void SetAspect(float aspect);
    // The layers the camera renders.
    uint32_t GetCullingMask() const { return m_CullingMask; }
    void SetCullingMask(uint32_t mask) { m_CullingMask = mask; }
    // The layers whose objects receive the camera's pointer events.
    uint32_t GetEventMask() const { return m_EventMask; }
    void SetEventMask(uint32_t mask) { m_EventMask = mask; }
    int32_t GetClearFlags() const { return m_ClearFlags; }
    const ColorRGBAf& GetBackgroundColor() const { return m_BackGroundColor; }
    void SetBackgroundColor(const ColorRGBAf& color);
    const Rectf& GetNormalizedViewportRect() const { return m_NormalizedViewPortRect; }
    void SetNormalizedViewportRect(const Rectf& rect);
    // The viewport in pixels of the render target, rounded to whole pixels.
    Rectf GetScreenViewportRect() const;
    // Divides by the render target's size; an empty target leaves the viewport unchanged.
    void SetScreenViewportRect(const Rectf& pixels);

    PPtr<Object> GetTargetTexture() const { return m_TargetTexture; }
    void SetTargetTexture(PPtr<Object> texture);

    // Recomputed from the transform while implicit (camera space looks down its negative z).
    Matrix4x4f GetWorldToCameraMatrix() const;
    // The matrix becomes explicit.
    void SetWorldToCameraMatrix(const Matrix4x4f& matrix);
    // The matrix follows the transform again.
    void ResetWorldToCameraMatrix();
    bool IsWorldToCameraMatrixImplicit() const { return m_ImplicitWorldToCameraMatrix; }
    // The inverse of the world-to-camera matrix (all zeros when that one has none).
    Matrix4x4f GetCameraToWorldMatrix() const;
    // From the settings: orthographic over (-aspect * size, aspect * size, -size, size), or
    // perspective with the vertical field of view; depth from near to far maps to -1..1.
    Matrix4x4f GetProjectionMatrix() const;
    // The projection times the world-to-camera matrix.
    Matrix4x4f GetWorldToClipMatrix() const;

    // Screen space is pixels of the target with the origin bottom left and z the distance in front
    // of the camera; viewport space is 0..1 over the pixel viewport. A conversion that fails (a
    // point on the camera plane, an empty viewport, settings with no projection) gives all zeros.
    Vector3f WorldToScreenPoint(const Vector3f& world) const;
    Vector3f ScreenToWorldPoint(const Vector3f& screen) const;
    Vector3f ScreenToViewportPoint(const Vector3f& screen) const;
    // Starts at the near plane and points away from the camera (an orthographic camera's rays are
    // all along its viewing direction); when the point has no ray, from the camera's position
    // along (0, 0, 1).
    Ray ScreenPointToRay(const Vector2f& screen) const;

    // Set by every projection setter; the render loop clears it when it rebuilds the matrices.
    bool IsProjectionDirty() const { return m_DirtyProjectionMatrix; }

protected:
    ~Camera() override;
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    // The pixel size of what the camera renders into (the display; texture sizes come with
    // render textures).
    Vector2f GetRenderTargetSize() const;
    const Transform* GetTransform() const;
    // The camera transform's world position (the origin without a transform).
    Vector3f GetPosition() const;
    // The world point of a screen point at a distance in front of the camera; false on failure.
    bool Unproject(const Vector3f& screen, Vector3f& world) const;

    int32_t m_ClearFlags = 1;
    ColorRGBAf m_BackGroundColor{0.19f, 0.3f, 0.47f, 0.0f};
    Rectf m_NormalizedViewPortRect{0.0f, 0.0f, 1.0f, 1.0f};
    float m_NearClip = 0.3f;
    float m_FarClip = 1000.0f;
    float m_FieldOfView = 60.0f;
    float m_OrthographicSize = 5.0f;
    float m_Depth = 0.0f;
    float m_Aspect = 1.0f;
    uint8_t m_Orthographic = 0;
    uint32_t m_CullingMask = 0xFFFFFFFFu;
    uint32_t m_EventMask = 0xFFFFFFFFu;
    PPtr<Object> m_TargetTexture;
    Matrix4x4f m_WorldToCameraMatrix;
    bool m_ImplicitAspect = true;
    bool m_DirtyProjectionMatrix = true;
    // The world-to-camera matrix and the two derived from it follow the transform while set.
    bool m_ImplicitWorldToCameraMatrix = true;
    bool m_ImplicitWorldToClipMatrix = true;
    bool m_ImplicitCullingMatrix = true;
};

void RegisterCameraClasses(ClassRegistry& registry);
