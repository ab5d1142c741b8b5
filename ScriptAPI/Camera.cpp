// Camera: wrappers of its calls (value types through zero-filled locals, arguments copied first;
// the raycasts always pass the global trigger mode), the older names fov, near and far, and the
// hooks FireOnPreCull, FireOnPreRender and FireOnPostRender, each running its static chain of
// CameraEventHandler delegates when it is not empty (the system registers none).
#include "Host/ScriptRuntime/Core/Delegate.h"
#include "ScriptAPI/ScriptTypes.h"

#include "ScriptAPI/InternalCalls.h"

namespace KolviEngine {

// The table lists the three hook chains by address and the three Fire methods by name; the
// property, conversion and raycast wrappers below are not listed. The strings are separate from
// the C++ names, so renaming a field leaves its entry under the old text until both are changed.
KV_REFLECT(Camera, "KolviEngine", "Camera", kEngineAssembly)
{
    b.Static("preCullHooks", &Camera::preCullHooks);
    b.Static("preRenderHooks", &Camera::preRenderHooks);
    b.Static("postRenderHooks", &Camera::postRenderHooks);
    KV_M(FireOnPreCull);
    KV_M(FireOnPreRender);
    KV_M(FireOnPostRender);
}

// There is one chain per stage for all cameras, not one per camera, so a handler can tell which
// camera is being processed only from the argument it receives.
sr::StaticRef<CameraEventHandler> Camera::preCullHooks;
sr::StaticRef<CameraEventHandler> Camera::preRenderHooks;
sr::StaticRef<CameraEventHandler> Camera::postRenderHooks;

float Camera::get_fieldOfView()
{
    return InternalCalls::Camera_get_fieldOfView(this);
}

// The number setters here pass their value on as given: nothing is clamped, and the near and far
// distances are not compared with each other. Any limit has to come from the engine call.
void Camera::set_fieldOfView(float degrees)
{
    InternalCalls::Camera_set_fieldOfView(this, degrees);
}

float Camera::get_nearClipPlane()
{
    return InternalCalls::Camera_get_nearClipPlane(this);
}

void Camera::set_nearClipPlane(float distance)
{
    InternalCalls::Camera_set_nearClipPlane(this, distance);
}

float Camera::get_farClipPlane()
{
    return InternalCalls::Camera_get_farClipPlane(this);
}

void Camera::set_farClipPlane(float distance)
{
    InternalCalls::Camera_set_farClipPlane(this, distance);
}

float Camera::get_orthographicSize()
{
    return InternalCalls::Camera_get_orthographicSize(this);
}

void Camera::set_orthographicSize(float size)
{
    InternalCalls::Camera_set_orthographicSize(this, size);
}

bool Camera::get_orthographic()
{
    return InternalCalls::Camera_get_orthographic(this);
}

float Camera::get_depth()
{
    return InternalCalls::Camera_get_depth(this);
}

float Camera::get_aspect()
{
    return InternalCalls::Camera_get_aspect(this);
}

void Camera::set_aspect(float aspect)
{
    InternalCalls::Camera_set_aspect(this, aspect);
}

// The masks cross as signed 32-bit numbers, so a mask with its top bit set reads as negative. Test
// bits with & instead of comparing sizes.
int32_t Camera::get_cullingMask()
{
    return InternalCalls::Camera_get_cullingMask(this);
}

int32_t Camera::get_eventMask()
{
    return InternalCalls::Camera_get_eventMask(this);
}

int32_t Camera::get_clearFlags()
{
    return InternalCalls::Camera_get_clearFlags(this);
}

sr::Ref<RenderTexture> Camera::get_targetTexture()
{
    return InternalCalls::Camera_get_targetTexture(this);
}

Color Camera::get_backgroundColor()
{
    // The call returns its colour through a pointer. Starting from four zeros means that a call
    // which writes nothing still yields a defined value.
    Color color(0, 0, 0, 0);
    InternalCalls::Camera_INTERNAL_get_backgroundColor(this, &color);
    return color;
}

void Camera::set_backgroundColor(const Color& color)
{
    // The call gets the address of this copy, so whatever it does through the pointer cannot reach
    // the caller's colour, which came in by const reference.
    Color argument = color;
    InternalCalls::Camera_INTERNAL_set_backgroundColor(this, &argument);
}

Rect Camera::get_rect()
{
    Rect rect;
    InternalCalls::Camera_INTERNAL_get_rect(this, &rect);
    return rect;
}

void Camera::set_rect(const Rect& rect)
{
    Rect argument = rect;
    InternalCalls::Camera_INTERNAL_set_rect(this, &argument);
}

Rect Camera::get_pixelRect()
{
    Rect rect;
    InternalCalls::Camera_INTERNAL_get_pixelRect(this, &rect);
    return rect;
}

void Camera::set_pixelRect(const Rect& rect)
{
    Rect argument = rect;
    InternalCalls::Camera_INTERNAL_set_pixelRect(this, &argument);
}

Matrix4x4 Camera::get_worldToCameraMatrix()
{
    // No initialiser is written here, so until the call fills it the matrix holds what its default
    // constructor gives; the rectangle getters above work the same way.
    Matrix4x4 matrix;
    InternalCalls::Camera_INTERNAL_get_worldToCameraMatrix(this, &matrix);
    return matrix;
}

void Camera::set_worldToCameraMatrix(const Matrix4x4& matrix)
{
    Matrix4x4 argument = matrix;
    InternalCalls::Camera_INTERNAL_set_worldToCameraMatrix(this, &argument);
}

void Camera::ResetWorldToCameraMatrix()
{
    InternalCalls::Camera_INTERNAL_CALL_ResetWorldToCameraMatrix(this);
}

Vector3 Camera::WorldToScreenPoint(const Vector3& position)
{
    Vector3 argument = position;
    // The braces value-initialise the result, unlike the plain declarations used for Rect,
    // Matrix4x4 and Ray. Keep them, as a bare local would depend on what Vector3's default
    // constructor sets.
    Vector3 result{};
    InternalCalls::Camera_INTERNAL_CALL_WorldToScreenPoint(this, &argument, &result);
    return result;
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& position)
{
    // Input and output are separate locals, so the call never reads from the place it writes to,
    // and a caller may assign the result to the same variable it passed in.
    Vector3 argument = position;
    Vector3 result{};
    InternalCalls::Camera_INTERNAL_CALL_ScreenToWorldPoint(this, &argument, &result);
    return result;
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& position)
{
    Vector3 argument = position;
    Vector3 result{};
    InternalCalls::Camera_INTERNAL_CALL_ScreenToViewportPoint(this, &argument, &result);
    return result;
}

Ray Camera::ScreenPointToRay(const Vector3& position)
{
    Vector3 argument = position;
    Ray result;
    InternalCalls::Camera_INTERNAL_CALL_ScreenPointToRay(this, &argument, &result);
    return result;
}

// Just the pointer position is copied. The two masks, the clip depth and the ray are handed over
// by address, so the call works directly on the caller's variables. They are not reset here: after
// a false result they hold whatever the call left in them.
bool Camera::MouseEventRay(const Vector3& pointer, int32_t skipRenderTexture, int32_t& eventMask, int32_t& castMask,
                           float& clipDepth, Ray& ray)
{
    Vector3 argument = pointer;
    return InternalCalls::Camera_INTERNAL_CALL_MouseEventRay(this, &argument, skipRenderTexture, &eventMask, &castMask,
                                                             &clipDepth, &ray);
}

sr::Ref<GameObject> Camera::RaycastTry(const Ray& ray, float distance, int32_t layerMask)
{
    // Distance and mask travel by value and need no copy. The trigger mode is fixed in this call,
    // so a caller who needs another one cannot ask for it through this method.
    Ray argument = ray;
    return InternalCalls::Camera_INTERNAL_CALL_RaycastTry(this, &argument, distance, layerMask,
                                                          QueryTriggerInteraction(0));
}

sr::Ref<GameObject> Camera::RaycastTry2D(const Ray& ray, float distance, int32_t layerMask)
{
    Ray argument = ray;
    // The 2D call has no trigger argument, so the mode fixed in RaycastTry plays no part here.
    return InternalCalls::Camera_INTERNAL_CALL_RaycastTry2D(this, &argument, distance, layerMask);
}

sr::Ref<Camera> Camera::get_main()
{
    return InternalCalls::Camera_get_main();
}

sr::Ref<sr::Array<sr::Ref<Camera>>> Camera::get_allCameras()
{
    return InternalCalls::Camera_get_allCameras();
}

int32_t Camera::get_allCamerasCount()
{
    return InternalCalls::Camera_get_allCamerasCount();
}

// The array is passed on with no null or length test, so the call alone decides what a null or
// short array leads to. The number returned is the call's own.
int32_t Camera::GetAllCameras(sr::Array<sr::Ref<Camera>>* cameras)
{
    return InternalCalls::Camera_GetAllCameras(cameras);
}

int64_t Camera::GetAllCamerasVersion()
{
    return InternalCalls::Camera_GetAllCamerasVersion();
}

namespace {
void RunCameraHooks(const sr::StaticRef<CameraEventHandler>& hooks, Camera* camera)
{
    // The chain is taken into a local reference first. This keeps it alive while it runs, and a
    // handler that assigns a new chain to the static field changes the next run, not this one. The
    // camera is not tested, so a null one would be handed to the handlers as it is.
    if (sr::Ref<CameraEventHandler> chain = hooks)
        chain->Invoke(sr::Ref<Camera>(camera));
}
} // namespace

void Camera::FireOnPreCull(Camera* camera)
{
    RunCameraHooks(preCullHooks, camera);
}

void Camera::FireOnPreRender(Camera* camera)
{
    RunCameraHooks(preRenderHooks, camera);
}

void Camera::FireOnPostRender(Camera* camera)
{
    RunCameraHooks(postRenderHooks, camera);
}

} // namespace KolviEngine
