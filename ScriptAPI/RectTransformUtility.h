#pragma once
// The rectangle helpers of the canvases: snapping points and rectangles to screen pixels on
// pixel-perfect canvases, the screen-point test of a rectangle and a screen point in a rectangle's
// own plane and space.
//
// Pixel adjustment of a point and a rectangle and the screen-point test (the engine's calls); the
// screen-point box of a rectangle (the camera-less test's first step: a point farther from its
// centre than its half size is outside) and the canvas rectangles version, which moves on whenever
// a canvas element's rectangle may have moved, so boxes can be kept while it stays;
// ScreenPointToRay (without a live camera the ray from (x, y, -100) along +z), a screen point in a
// rectangle's plane in world and in its own space (the plane's ray cast; a miss gives false and a
// zero point, a null rectangle false and the point untouched) and the layout flips on an axis and
// of the axes (children first when recursive, the pivot always, position and anchors unless kept).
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
    // The box of screen points the camera-less test may find inside the rectangle: (x, y) its
    // centre, (z, w) its half size; a point with |p - centre| > half along x or y is outside, as
    // the test's first step decides. False (the box unchanged) for a rectangle without its engine
    // object.
    static bool GetScreenPointBox(RectTransform* rect, Vector4& box);
    // Changes whenever a canvas element's rectangle may have moved on the screen (its transform,
    // an ancestor's, its parent or its size changed); boxes taken at one version hold while it
    // stays.
    static int64_t GetCanvasRectanglesVersion();
    // The camera's ray through the screen point; without a live camera the ray from
    // (x, y, -100) along +z (an overlay canvas).
    static Ray ScreenPointToRay(Camera* camera, const Vector2& screenPoint);
    // Where that ray meets the rectangle's plane, in world space or in the rectangle's own; false
    // and a zero point when it misses the plane (runs along it, or the plane lies behind). A null
    // rectangle gives false and leaves the point as it was.
    static bool ScreenPointToWorldPointInRectangle(RectTransform* rect, const Vector2& screenPoint, Camera* camera,
                                                   Vector3& worldPoint);
    static bool ScreenPointToLocalPointInRectangle(RectTransform* rect, const Vector2& screenPoint, Camera* camera,
                                                   Vector2& localPoint);
    // Mirrors a layout along one axis (children first when recursive): the pivot always, the
    // position and the anchors unless the positioning is kept.
    static void FlipLayoutOnAxis(RectTransform* rect, int32_t axis, bool keepPositioning, bool recursive);
    // Swaps the axes of a layout in the same way; the size swaps with the pivot.
    static void FlipLayoutAxes(RectTransform* rect, bool keepPositioning, bool recursive);
};

} // namespace KolviEngine
