#pragma once
// Screen points against rectangles, and the pixel snapping of points and rectangles below a canvas.
// Main thread only.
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
// The point snapped to the canvas's pixel grid; unchanged without an element or canvas, on a
// world-space canvas, at scale factor 0 or without the canvas's rect transform.
Vector2f PixelAdjustPoint(const Vector2f& point, Transform* element, Canvas* canvas);
// The rectangle's edges snapped the same way; (0, 0, 0, 0) without a rect transform.
Rectf PixelAdjustRect(UI::RectTransform* rect, Canvas* canvas);
