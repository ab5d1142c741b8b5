/*
 * Passes pixel snapping, the screen-point test and its box to the engine, and works out rays,
 * plane hits and layout flips here. The point conversions build on each other: a screen point
 * becomes a ray, the ray is cut with the rectangle's plane, and the hit is carried into the
 * rectangle's own space. The flips read and write the layout through the rectangle's accessors.
 * Nothing is kept here between calls.
 */
#include "ScriptAPI/RectTransformUtility.h"

#include "ScriptAPI/InternalCalls.h"
#include "ScriptAPI/Math/Geometry.h"

namespace KolviEngine {

KV_REFLECT(RectTransformUtility, "KolviEngine", "RectTransformUtility", kEngineAssembly) {}

Vector2 RectTransformUtility::PixelAdjustPoint(const Vector2& point, Transform* elementTransform, Canvas* canvas)
{
    // The call works on addresses, so the point goes in as a copy and the caller's value stays as
    // it was.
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

bool RectTransformUtility::GetScreenPointBox(RectTransform* rect, Vector4& box)
{
    return InternalCalls::RectTransformUtility_INTERNAL_CALL_GetScreenPointBox(rect, &box);
}

int64_t RectTransformUtility::GetCanvasRectanglesVersion()
{
    return InternalCalls::RectTransformUtility_GetCanvasRectanglesVersion();
}

Ray RectTransformUtility::ScreenPointToRay(Camera* camera, const Vector2& screenPoint)
{
    if (KolviEngine::Object::IsTruthy(camera))
        return camera->ScreenPointToRay(Vector3(screenPoint.x, screenPoint.y, 0));
    // A canvas plane at z = 0 is met at distance 100, in the point (x, y, 0), so screen and world
    // x and y agree.
    return Ray(Vector3(screenPoint.x, screenPoint.y, -100), Vector3(0, 0, 1));
}

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(RectTransform* rect, const Vector2& screenPoint,
                                                              Camera* camera, Vector3& worldPoint)
{
    if (!rect)
        return false;
    worldPoint = Vector3();
    const Ray ray = ScreenPointToRay(camera, screenPoint);
    // The normal is the rectangle's own -z axis turned into world space. For an unrotated
    // rectangle it is (0, 0, -1), facing a ray that runs along +z.
    const Plane plane(rect->get_rotation() * Vector3(0, 0, -1), rect->get_position());
    float distance = 0;
    if (!plane.Raycast(ray, distance))
        return false;
    worldPoint = ray.GetPoint(distance);
    return true;
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(RectTransform* rect, const Vector2& screenPoint,
                                                              Camera* camera, Vector2& localPoint)
{
    // The world form tests for null as well, but only after the line below would have cleared the
    // caller's point.
    if (!rect)
        return false;
    localPoint = Vector2();
    Vector3 world;
    if (!ScreenPointToWorldPointInRectangle(rect, screenPoint, camera, world))
        return false;
    const Vector3 local = rect->InverseTransformPoint(world);
    localPoint = Vector2(local.x, local.y);
    return true;
}

namespace {
// Each child that is a live rectangle transform, the count read again every round, since a
// flip may change the hierarchy through the engine's callbacks.
template <class Flip>
void ForEachRectChild(RectTransform* rect, Flip flip)
{
    for (int32_t i = 0; i < rect->get_childCount(); ++i)
    {
        const sr::Ref<Transform> child = rect->GetChild(i);
        // A child with a plain Transform fails the cast and is skipped, and everything below it
        // stays unflipped too.
        if (auto* childRect = dynamic_cast<RectTransform*>(child.Get()); KolviEngine::Object::IsTruthy(childRect))
            flip(childRect);
    }
}

Vector2 Transposed(const Vector2& value)
{
    return Vector2(value.y, value.x);
}
} // namespace

void RectTransformUtility::FlipLayoutOnAxis(RectTransform* rect, int32_t axis, bool keepPositioning, bool recursive)
{
    if (!rect)
        return;
    // Children always flip with their positions, whatever the caller asked: keepPositioning holds
    // only the outermost rectangle in place.
    if (recursive)
        ForEachRectChild(rect, [axis](RectTransform* child) { FlipLayoutOnAxis(child, axis, false, true); });
    Vector2 pivot = rect->get_pivot();
    // A pivot of 0.2 becomes 0.8, and one of 0.5 stays.
    pivot.set_Item(axis, 1.0f - pivot.get_Item(axis));
    rect->set_pivot(pivot);
    if (keepPositioning)
        return;
    Vector2 position = rect->get_anchoredPosition();
    position.set_Item(axis, -position.get_Item(axis));
    rect->set_anchoredPosition(position);
    Vector2 anchorMin = rect->get_anchorMin();
    Vector2 anchorMax = rect->get_anchorMax();
    // Saved because anchorMin is overwritten before anchorMax needs it. Anchors 0.1 and 0.4 become
    // 0.6 and 0.9: each end comes from the other, which keeps the minimum below the maximum. With
    // the new minimum the second would be 0.4.
    const float oldMin = anchorMin.get_Item(axis);
    anchorMin.set_Item(axis, 1.0f - anchorMax.get_Item(axis));
    anchorMax.set_Item(axis, 1.0f - oldMin);
    rect->set_anchorMin(anchorMin);
    rect->set_anchorMax(anchorMax);
}

void RectTransformUtility::FlipLayoutAxes(RectTransform* rect, bool keepPositioning, bool recursive)
{
    if (!rect)
        return;
    if (recursive)
        ForEachRectChild(rect, [](RectTransform* child) { FlipLayoutAxes(child, false, true); });
    rect->set_pivot(Transposed(rect->get_pivot()));
    // A size delta of (200, 50) becomes (50, 200), even when the position is kept.
    rect->set_sizeDelta(Transposed(rect->get_sizeDelta()));
    if (keepPositioning)
        return;
    rect->set_anchoredPosition(Transposed(rect->get_anchoredPosition()));
    rect->set_anchorMin(Transposed(rect->get_anchorMin()));
    rect->set_anchorMax(Transposed(rect->get_anchorMax()));
}

} // namespace KolviEngine
