#pragma once
// The rectangle helpers of the canvases: snapping points and rectangles to screen pixels on
// pixel-perfect canvases, the screen-point test of a rectangle and a screen point in a rectangle's
// own plane and space.
#include "ScriptAPI/ScriptTypes.h"

namespace KolviEngine {

class RectTransformUtility final : public sr::Object
{
    KV_CLASS(RectTransformUtility, sr::Object)
public:
    static Vector2 PixelAdjustPoint(const Vector2& point, Transform* elementTransform, Canvas* canvas);
    static Rect PixelAdjustRect(RectTransform* rectTransform, Canvas* canvas);
    // Without a camera the screen is the canvas's own plane (an overlay canvas).
    static bool RectangleContainsScreenPoint(RectTransform* rect, const Vector2& screenPoint, Camera* camera);
    // The point where the camera's ray through the screen point meets the rectangle's plane, in the
    // rectangle's space; false when the ray runs parallel to the plane (the point is left as it was).
    static bool ScreenPointToLocalPointInRectangle(RectTransform* rect, const Vector2& screenPoint, Camera* camera,
                                                   Vector2& localPoint);
};

} // namespace KolviEngine
