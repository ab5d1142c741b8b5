#pragma once
// Screen points against rectangles, and the pixel snapping of points and rectangles below a canvas.
// Main thread only.
#include <cstdint>

#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"

class Camera;
class Canvas;
class Transform;
namespace UI
{
class RectTransform;
}

// With a camera: its ray through the point against the rectangle's two triangles in world space.
// Without: the point against the world corners' x and y; a point on an edge is inside.
bool RectangleContainsScreenPoint(UI::RectTransform* rect, const Vector2f& point, Camera* camera);

// The box of screen points the camera-less test may find inside the rectangle: a point farther
// from the centre than the half size along x or y, |p - centre| > half, is outside (that test is
// the camera-less test's first step); the half size holds a margin for rounding. NaN in the
// rectangle's matrix gives a box that rejects nothing. False without a rect transform.
struct ScreenPointBox
{
    Vector2f centre;
    Vector2f half;
};
bool GetScreenPointBox(UI::RectTransform* rect, ScreenPointBox& box);
// Changes whenever a canvas element's rectangle may have moved on the screen: its canvas renderer
// reports every change of its transform (its own, an ancestor's, a new parent) and of its
// rectangle's size. Boxes taken at one version hold while it stays; a number is never handed out
// twice.
uint64_t GetCanvasRectanglesVersion();
void NoteCanvasRectanglesChanged();
// The point snapped to the canvas's pixel grid; unchanged without an element or canvas, on a
// world-space canvas, at scale factor 0 or without the canvas's rect transform.
Vector2f PixelAdjustPoint(const Vector2f& point, Transform* element, Canvas* canvas);
// The rectangle's edges snapped the same way; (0, 0, 0, 0) without a rect transform.
Rectf PixelAdjustRect(UI::RectTransform* rect, Canvas* canvas);
