#include "ScriptAPI/RectTransformUtility.h"

#include <cmath>

#include "ScriptAPI/InternalCalls.h"

namespace KolviEngine {

KV_REFLECT(RectTransformUtility, "KolviEngine", "RectTransformUtility", kEngineAssembly) {}

Vector2 RectTransformUtility::PixelAdjustPoint(const Vector2& point, Transform* elementTransform, Canvas* canvas)
{
    Vector2 in = point, out;
    InternalCalls::RectTransformUtility_INTERNAL_CALL_PixelAdjustPoint(&in, elementTransform, canvas, &out);
    return out;
}

Rect RectTransformUtility::PixelAdjustRect(RectTransform* rectTransform, Canvas* canvas)
{
    Rect out;
    InternalCalls::RectTransformUtility_INTERNAL_CALL_PixelAdjustRect(rectTransform, canvas, &out);
    return out;
}

bool RectTransformUtility::RectangleContainsScreenPoint(RectTransform* rect, const Vector2& screenPoint,
                                                        Camera* camera)
{
    Vector2 point = screenPoint;
    return InternalCalls::RectTransformUtility_INTERNAL_CALL_RectangleContainsScreenPoint(rect, &point, camera);
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(RectTransform* rect, const Vector2& screenPoint,
                                                              Camera* camera, Vector2& localPoint)
{
    if (!KolviEngine::Object::IsTruthy(rect))
        return false;
    const Vector3 screen(screenPoint.x, screenPoint.y, 0);
    const Vector3 planePoint = rect->get_position();
    Vector3 world;
    if (!KolviEngine::Object::IsTruthy(camera))
        world = Vector3(screen.x, screen.y, planePoint.z);
    else
    {
        const Ray ray = camera->ScreenPointToRay(screen);
        const Vector3 normal = rect->get_forward();
        const float along = Vector3::Dot(ray.get_direction(), normal);
        if (std::fabs(along) < 1e-6f)
            return false;
        const Vector3 origin = ray.get_origin();
        const Vector3 toPlane(planePoint.x - origin.x, planePoint.y - origin.y, planePoint.z - origin.z);
        world = ray.GetPoint(Vector3::Dot(toPlane, normal) / along);
    }
    const Vector3 local = rect->InverseTransformPoint(world);
    localPoint = Vector2(local.x, local.y);
    return true;
}

} // namespace KolviEngine
