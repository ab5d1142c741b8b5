// The engine side of KolviEngine.Camera: projection settings, viewports, the view matrix, the
// camera manager's camera lists, the space conversions (Runtime/Camera) and the ray tests through the
// physics modules.
#include <cfloat>
#include <cstring>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Queries/GameObjectQueries.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"

namespace {

Camera& CameraOf(KolviEngine::Camera* self)
{
    return RequireEngineObject<Camera>(self);
}

Rectf ToRectf(const KolviEngine::Rect& rect)
{
    return Rectf(rect.x, rect.y, rect.width, rect.height);
}

// Both store sixteen floats column by column.
static_assert(sizeof(KolviEngine::Matrix4x4) == sizeof(Matrix4x4f));

using CameraArray = sr::Array<sr::Ref<KolviEngine::Camera>>;

// The cameras of both lists in order, then null in every slot after them.
void FillCameraArray(CameraArray& cameras)
{
    const CameraManager& manager = GetCameraManager();
    size_t index = 0;
    for (const CameraManager::CameraList* list : {&manager.GetOnscreenCameras(), &manager.GetOffscreenCameras()})
        for (const PPtr<Camera>& entry : *list)
        {
            Camera* camera = entry.Dereference();
            cameras[index++] = camera ? static_cast<KolviEngine::Camera*>(ToScriptObject(camera)) : nullptr;
        }
    for (; index < cameras.Length(); ++index)
        cameras[index] = nullptr;
}

// The layers a camera's ray tests see: those it renders and sends events to, never layer 2,
// whose objects ignore ray tests.
uint32_t RaycastLayerMask(const Camera& camera)
{
    constexpr uint32_t kIgnoreRaycastLayerBit = 1u << 2;
    return camera.GetCullingMask() & camera.GetEventMask() & ~kIgnoreRaycastLayerBit;
}

// The script ray with its direction of unit length; false when the direction is too short to
// have one. A distance below the float epsilon reaches nothing either.
bool CameraQueryRay(const KolviEngine::Ray& scriptRay, float distance, Ray& ray)
{
    if (!(distance >= FLT_EPSILON))
        return false;
    const Vector3f direction(scriptRay.m_Direction[0], scriptRay.m_Direction[1], scriptRay.m_Direction[2]);
    const float length = Magnitude(direction);
    if (!(length > 1e-05f))
        return false;
    ray.m_Origin = Vector3f(scriptRay.m_Origin[0], scriptRay.m_Origin[1], scriptRay.m_Origin[2]);
    ray.m_Direction = direction / length;
    return true;
}

// The game object that the module's query of the camera's ray hits, as its twin; null without a
// module, a ray or a hit. The query takes the module, the ray, the camera's layers and the hit.
template <class Hit, class Module, class Query>
KolviEngine::GameObject* CameraRaycast(KolviEngine::Camera* self, const KolviEngine::Ray& scriptRay, float distance,
                                       Module* module, Query query)
{
    const Camera& camera = CameraOf(self);
    Ray ray;
    if (!module || !CameraQueryRay(scriptRay, distance, ray))
        return nullptr;
    Hit hit;
    if (!query(*module, ray, RaycastLayerMask(camera), hit))
        return nullptr;
    return static_cast<KolviEngine::GameObject*>(ToScriptObject(module->GetHitGameObject(hit)));
}

// The ray through a screen point; the point's z is not used.
void WriteScreenRay(const Camera& camera, const KolviEngine::Vector3& point, KolviEngine::Ray& result)
{
    const Ray ray = camera.ScreenPointToRay(Vector2f(point.x, point.y));
    for (int axis = 0; axis < 3; ++axis)
    {
        result.m_Origin[axis] = ray.m_Origin[axis];
        result.m_Direction[axis] = ray.m_Direction[axis];
    }
}

} // namespace

float ICALL_Camera_get_fieldOfView(KolviEngine::Camera* self)
{
    return CameraOf(self).GetFov();
}

void ICALL_Camera_set_fieldOfView(KolviEngine::Camera* self, float degrees)
{
    CameraOf(self).SetFov(degrees);
}

float ICALL_Camera_get_nearClipPlane(KolviEngine::Camera* self)
{
    return CameraOf(self).GetNear();
}

void ICALL_Camera_set_nearClipPlane(KolviEngine::Camera* self, float distance)
{
    CameraOf(self).SetNear(distance);
}

float ICALL_Camera_get_farClipPlane(KolviEngine::Camera* self)
{
    return CameraOf(self).GetFar();
}

void ICALL_Camera_set_farClipPlane(KolviEngine::Camera* self, float distance)
{
    CameraOf(self).SetFar(distance);
}

float ICALL_Camera_get_orthographicSize(KolviEngine::Camera* self)
{
    return CameraOf(self).GetOrthographicSize();
}

void ICALL_Camera_set_orthographicSize(KolviEngine::Camera* self, float size)
{
    CameraOf(self).SetOrthographicSize(size);
}

bool ICALL_Camera_get_orthographic(KolviEngine::Camera* self)
{
    return CameraOf(self).GetOrthographic();
}

float ICALL_Camera_get_depth(KolviEngine::Camera* self)
{
    return CameraOf(self).GetDepth();
}

float ICALL_Camera_get_aspect(KolviEngine::Camera* self)
{
    return CameraOf(self).GetAspect();
}

void ICALL_Camera_set_aspect(KolviEngine::Camera* self, float aspect)
{
    CameraOf(self).SetAspect(aspect);
}

int32_t ICALL_Camera_get_cullingMask(KolviEngine::Camera* self)
{
    return int32_t(CameraOf(self).GetCullingMask());
}

int32_t ICALL_Camera_get_eventMask(KolviEngine::Camera* self)
{
    return int32_t(CameraOf(self).GetEventMask());
}

int32_t ICALL_Camera_get_clearFlags(KolviEngine::Camera* self)
{
    return CameraOf(self).GetClearFlags();
}

KolviEngine::RenderTexture* ICALL_Camera_get_targetTexture(KolviEngine::Camera* self)
{
    return dynamic_cast<KolviEngine::RenderTexture*>(ToScriptObject(CameraOf(self).GetTargetTexture().Dereference()));
}

void ICALL_Camera_INTERNAL_get_backgroundColor(KolviEngine::Camera* self, KolviEngine::Color* out)
{
    const ColorRGBAf& color = CameraOf(self).GetBackgroundColor();
    *out = KolviEngine::Color(color.r, color.g, color.b, color.a);
}

void ICALL_Camera_INTERNAL_set_backgroundColor(KolviEngine::Camera* self, KolviEngine::Color* color)
{
    CameraOf(self).SetBackgroundColor(ColorRGBAf(color->r, color->g, color->b, color->a));
}

void ICALL_Camera_INTERNAL_get_rect(KolviEngine::Camera* self, KolviEngine::Rect* out)
{
    *out = ToScriptRect(CameraOf(self).GetNormalizedViewportRect());
}

void ICALL_Camera_INTERNAL_set_rect(KolviEngine::Camera* self, KolviEngine::Rect* rect)
{
    CameraOf(self).SetNormalizedViewportRect(ToRectf(*rect));
}

void ICALL_Camera_INTERNAL_get_pixelRect(KolviEngine::Camera* self, KolviEngine::Rect* out)
{
    *out = ToScriptRect(CameraOf(self).GetScreenViewportRect());
}

void ICALL_Camera_INTERNAL_set_pixelRect(KolviEngine::Camera* self, KolviEngine::Rect* rect)
{
    CameraOf(self).SetScreenViewportRect(ToRectf(*rect));
}

void ICALL_Camera_INTERNAL_get_worldToCameraMatrix(KolviEngine::Camera* self, KolviEngine::Matrix4x4* out)
{
    Matrix4x4f matrix = CameraOf(self).GetWorldToCameraMatrix();
    std::memcpy(out->m, &matrix[0], sizeof(out->m));
}

void ICALL_Camera_INTERNAL_set_worldToCameraMatrix(KolviEngine::Camera* self, KolviEngine::Matrix4x4* matrix)
{
    Matrix4x4f engineMatrix;
    std::memcpy(&engineMatrix[0], matrix->m, sizeof(matrix->m));
    CameraOf(self).SetWorldToCameraMatrix(engineMatrix);
}

void ICALL_Camera_INTERNAL_CALL_ResetWorldToCameraMatrix(KolviEngine::Camera* self)
{
    CameraOf(self).ResetWorldToCameraMatrix();
}

KolviEngine::Camera* ICALL_Camera_get_main()
{
    return static_cast<KolviEngine::Camera*>(ToScriptObject(FindMainCamera()));
}

CameraArray* ICALL_Camera_get_allCameras()
{
    sr::Ref<CameraArray> cameras = CameraArray::New(GetCameraManager().GetCameraCount());
    FillCameraArray(*cameras);
    return sr::Autorelease(std::move(cameras));
}

int32_t ICALL_Camera_get_allCamerasCount()
{
    return int32_t(GetCameraManager().GetCameraCount());
}

int32_t ICALL_Camera_GetAllCameras(CameraArray* cameras)
{
    RequireNonNull(cameras);
    const size_t count = GetCameraManager().GetCameraCount();
    if (cameras->Length() < count)
        RaiseArgumentException("Passed in array to fill with cameras is to small to hold the number of cameras. Use "
                               "Camera.allCamerasCount to get the needed size.");
    FillCameraArray(*cameras);
    return int32_t(count);
}

int64_t ICALL_Camera_GetAllCamerasVersion()
{
    return int64_t(GetCameraManager().GetCameraListVersion());
}

// The layer mask argument is not used: the camera's own layers decide.
KolviEngine::GameObject* ICALL_Camera_INTERNAL_CALL_RaycastTry(KolviEngine::Camera* self, KolviEngine::Ray* scriptRay,
                                                               float distance, int32_t,
                                                               KolviEngine::QueryTriggerInteraction triggerInteraction)
{
    return CameraRaycast<RaycastHit>(
        self, *scriptRay, distance, GetIRaycast(),
        [&](IRaycast& raycast, const Ray& ray, uint32_t layerMask, RaycastHit& hit) {
            return raycast.Raycast(ray, layerMask, int32_t(triggerInteraction), hit, distance);
        });
}

KolviEngine::GameObject* ICALL_Camera_INTERNAL_CALL_RaycastTry2D(KolviEngine::Camera* self, KolviEngine::Ray* scriptRay,
                                                                 float distance, int32_t)
{
    return CameraRaycast<RaycastHit2D>(
        self, *scriptRay, distance, GetIPhysics2D(),
        [&](IPhysics2D& physics2D, const Ray& ray, uint32_t layerMask, RaycastHit2D& hit) {
            return physics2D.GetRayIntersection(ray, layerMask, hit, distance);
        });
}

void ICALL_Camera_INTERNAL_CALL_WorldToScreenPoint(KolviEngine::Camera* self, KolviEngine::Vector3* position,
                                                    KolviEngine::Vector3* result)
{
    *result = ToScriptVector3(CameraOf(self).WorldToScreenPoint(ToVector3f(*position)));
}

void ICALL_Camera_INTERNAL_CALL_ScreenToWorldPoint(KolviEngine::Camera* self, KolviEngine::Vector3* position,
                                                    KolviEngine::Vector3* result)
{
    *result = ToScriptVector3(CameraOf(self).ScreenToWorldPoint(ToVector3f(*position)));
}

void ICALL_Camera_INTERNAL_CALL_ScreenToViewportPoint(KolviEngine::Camera* self, KolviEngine::Vector3* position,
                                                       KolviEngine::Vector3* result)
{
    *result = ToScriptVector3(CameraOf(self).ScreenToViewportPoint(ToVector3f(*position)));
}

void ICALL_Camera_INTERNAL_CALL_ScreenPointToRay(KolviEngine::Camera* self, KolviEngine::Vector3* position,
                                                  KolviEngine::Ray* result)
{
    WriteScreenRay(CameraOf(self), *position, *result);
}

// The mouse dispatch asks each camera for the pointer once: the texture check, the pixel rectangle
// (right and top edges outside), the masks, the clip depth and the ray, without a call for each.
bool ICALL_Camera_INTERNAL_CALL_MouseEventRay(KolviEngine::Camera* self, KolviEngine::Vector3* pointer,
                                              int32_t skipRenderTexture, int32_t* eventMask, int32_t* castMask,
                                              float* clipDepth, KolviEngine::Ray* ray)
{
    const Camera& camera = CameraOf(self);
    if (skipRenderTexture != 0 && camera.GetTargetTexture().Dereference() != nullptr)
        return false;
    const KolviEngine::Rect rect = ToScriptRect(camera.GetScreenViewportRect());
    if (!(pointer->x >= rect.x && pointer->x < rect.x + rect.width && pointer->y >= rect.y &&
          pointer->y < rect.y + rect.height))
        return false;
    *eventMask = int32_t(camera.GetEventMask());
    if (*eventMask == 0)
        return true;
    *castMask = int32_t(camera.GetCullingMask()) & *eventMask;
    *clipDepth = camera.GetFar() - camera.GetNear();
    WriteScreenRay(camera, *pointer, *ray);
    return true;
}
