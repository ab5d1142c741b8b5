#include "Runtime/Canvas/RectTransformUtility.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Canvas/Canvas.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Transform/RectTransform.h"
#include "Runtime/Meshes/Geometry/Intersection.h"

namespace
{
constexpr float kDegenerateW = 0.0000001f;

// Squared: only whether the point lies on the segment is asked, so no root is taken.
float SquaredDistanceToSegment(const Vector2f& p, const Vector2f& a, const Vector2f& b)
{
    const Vector2f ab(b.x - a.x, b.y - a.y);
    const float lengthSquared = ab.x * ab.x + ab.y * ab.y;
    float t = lengthSquared > 0.0f ? ((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / lengthSquared : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    const float dx = p.x - (a.x + ab.x * t);
    const float dy = p.y - (a.y + ab.y * t);
    return dx * dx + dy * dy;
}

// M applied to the point with the perspective division; zeros when w is degenerate.
Vector3f ProjectPoint(const Matrix4x4f& m, const Vector3f& v)
{
    const float w = m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15];
    if (std::fabs(w) <= kDegenerateW)
        return Vector3f(0.0f, 0.0f, 0.0f);
    const Vector3f p = m.MultiplyPoint3(v);
    return Vector3f(p.x / w, p.y / w, p.z / w);
}

// The bounds of the rectangle's four world corners (x and y) from the matrix's centre and extents
// alone, widened by a margin that keeps every point the corner test could find inside or on an
// edge: most rectangles a raycast tests are far from the point, and this rejects them without the
// corners.
ScreenPointBox CornerBoundsWithMargin(const Matrix4x4f& m, const Rectf& r)
{
    const float halfWidth = 0.5f * r.width;
    const float halfHeight = 0.5f * r.height;
    const float x = r.x + halfWidth;
    const float y = r.y + halfHeight;
    const float centreX = m[0] * x + m[4] * y + m[12];
    const float centreY = m[1] * x + m[5] * y + m[13];
    const float extentX = std::fabs(m[0] * halfWidth) + std::fabs(m[4] * halfHeight);
    const float extentY = std::fabs(m[1] * halfWidth) + std::fabs(m[5] * halfHeight);
    constexpr float kRelativeMargin = 1e-5f;
    const float marginX = kRelativeMargin * (std::fabs(m[0] * x) + std::fabs(m[4] * y) + std::fabs(m[12]) + extentX);
    const float marginY = kRelativeMargin * (std::fabs(m[1] * x) + std::fabs(m[5] * y) + std::fabs(m[13]) + extentY);
    return ScreenPointBox{Vector2f(centreX, centreY), Vector2f(extentX + marginX, extentY + marginY)};
}

// NaN rejects nothing.
bool IsOutsideBox(const ScreenPointBox& box, const Vector2f& point)
{
    return std::fabs(point.x - box.centre.x) > box.half.x || std::fabs(point.y - box.centre.y) > box.half.y;
}

std::atomic<uint64_t> g_CanvasRectanglesVersion{1};

struct PixelGrid
{
    Matrix4x4f toCanvas;
    Matrix4x4f fromCanvas;
    Vector2f origin;
    float scale = 1.0f;
    Vector3f offset;
};

// The pixel offset of the element's ancestors up to the canvas's rect transform.
Vector3f PixelOffset(Transform& element, const Transform* canvasTransform, float scale)
{
    float x = 0.0f;
    float y = 0.0f;
    for (Transform* at = element.GetParent(); at && at != canvasTransform; at = at->GetParent())
    {
        const Vector3f& local = at->GetLocalPosition();
        x += std::floor(local.x * scale + 0.4999f) - local.x * scale;
        y += std::floor(local.y * scale + 0.4999f) - local.y * scale;
    }
    return Vector3f(x / scale, y / scale, 0.0f);
}

bool MakePixelGrid(Transform* element, Canvas* canvas, PixelGrid& grid)
{
    if (!element || !canvas || canvas->GetRenderMode() == Canvas::kRenderModeWorldSpace)
        return false;
    grid.scale = canvas->GetScaleFactor();
    UI::RectTransform* canvasRect = canvas->GetRectTransform();
    if (grid.scale == 0.0f || !canvasRect)
        return false;
    grid.toCanvas = canvasRect->GetWorldToLocalMatrix() * element->GetLocalToWorldMatrix();
    if (!InvertMatrix4x4(grid.toCanvas, grid.fromCanvas))
        grid.fromCanvas = Matrix4x4f{};
    const Rectf& rect = canvasRect->GetRect();
    grid.origin = Vector2f(rect.x, rect.y);
    grid.offset = PixelOffset(*element, canvasRect, grid.scale);
    return true;
}

Vector3f Snap(const PixelGrid& grid, const Vector3f& local)
{
    const Vector3f p = ProjectPoint(grid.toCanvas, local);
    const float s = grid.scale;
    const float qx = (grid.origin.x + std::floor(s * p.x - grid.origin.x + 0.5f)) / s;
    const float qy = (grid.origin.y + std::floor(s * p.y - grid.origin.y + 0.5f)) / s;
    return ProjectPoint(grid.fromCanvas, Vector3f(qx, qy, p.z));
}
}  // namespace

bool RectangleContainsScreenPoint(UI::RectTransform* rect, const Vector2f& point, Camera* camera)
{
    if (!rect)
        return false;
    const Rectf r = rect->GetRect();
    // One (cached) world matrix for the four corners instead of a walk up the hierarchy each.
    const Matrix4x4f localToWorld = rect->GetLocalToWorldMatrix();
    if (!camera && IsOutsideBox(CornerBoundsWithMargin(localToWorld, r), point))
        return false;
    const Vector3f corners[4] = {localToWorld.MultiplyPoint3(Vector3f(r.x, r.y, 0.0f)),
                                 localToWorld.MultiplyPoint3(Vector3f(r.x, r.y + r.height, 0.0f)),
                                 localToWorld.MultiplyPoint3(Vector3f(r.x + r.width, r.y + r.height, 0.0f)),
                                 localToWorld.MultiplyPoint3(Vector3f(r.x + r.width, r.y, 0.0f))};
    if (camera)
    {
        const Ray ray = camera->ScreenPointToRay(point);
        return IntersectRayTriangle(ray, corners[0], corners[1], corners[2]) ||
               IntersectRayTriangle(ray, corners[0], corners[2], corners[3]);
    }
    const Vector2f c[4] = {{corners[0].x, corners[0].y}, {corners[1].x, corners[1].y}, {corners[2].x, corners[2].y},
                           {corners[3].x, corners[3].y}};
    // A point outside the corners' bounds is neither inside nor on an edge; most points a
    // raycast tests are.
    const float minX = std::min(std::min(c[0].x, c[1].x), std::min(c[2].x, c[3].x));
    const float maxX = std::max(std::max(c[0].x, c[1].x), std::max(c[2].x, c[3].x));
    const float minY = std::min(std::min(c[0].y, c[1].y), std::min(c[2].y, c[3].y));
    const float maxY = std::max(std::max(c[0].y, c[1].y), std::max(c[2].y, c[3].y));
    if (point.x < minX || point.x > maxX || point.y < minY || point.y > maxY)
        return false;
    // A rectangle drawn with no area (scaled to zero, as a hidden dialog is) holds no point, not
    // even the one its corners collapsed onto.
    float doubledArea = 0.0f;
    for (int i = 0; i < 4; ++i)
        doubledArea += c[i].x * c[(i + 1) % 4].y - c[(i + 1) % 4].x * c[i].y;
    if (doubledArea == 0.0f)
        return false;
    // Edges (c1, c0), (c2, c1), (c3, c2), (c0, c3).
    bool inside = false;
    for (int i = 0; i < 4; ++i)
    {
        const Vector2f& a = c[(i + 1) % 4];
        const Vector2f& b = c[i];
        if ((a.y > point.y) != (b.y > point.y) && point.x < (b.x - a.x) * (point.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    if (inside)
        return true;
    for (int i = 0; i < 4; ++i)
        if (SquaredDistanceToSegment(point, c[(i + 1) % 4], c[i]) == 0.0f)
            return true;
    return false;
}

bool GetScreenPointBox(UI::RectTransform* rect, ScreenPointBox& box)
{
    if (!rect)
        return false;
    const Rectf r = rect->GetRect();
    box = CornerBoundsWithMargin(rect->GetLocalToWorldMatrix(), r);
    return true;
}

uint64_t GetCanvasRectanglesVersion()
{
    return g_CanvasRectanglesVersion.load(std::memory_order_relaxed);
}

void NoteCanvasRectanglesChanged()
{
    g_CanvasRectanglesVersion.fetch_add(1, std::memory_order_relaxed);
}

Vector2f PixelAdjustPoint(const Vector2f& point, Transform* element, Canvas* canvas)
{
    PixelGrid grid;
    if (!MakePixelGrid(element, canvas, grid))
        return point;
    const Vector3f q = Snap(grid, Vector3f(point.x + grid.offset.x, point.y + grid.offset.y, grid.offset.z));
    return Vector2f(q.x, q.y);
}

Rectf PixelAdjustRect(UI::RectTransform* rect, Canvas* canvas)
{
    if (!rect)
        return Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    const Rectf r = rect->GetRect();
    PixelGrid grid;
    if (!MakePixelGrid(rect, canvas, grid))
        return r;
    auto snap = [&](float x, float y) { return Snap(grid, Vector3f(x + grid.offset.x, y + grid.offset.y, grid.offset.z)); };
    const Vector3f left = snap(r.x, r.y + r.height / 2.0f);
    const Vector3f bottom = snap(r.x + r.width / 2.0f, r.y);
    const Vector3f right = snap(r.x + r.width, r.y + r.height / 2.0f);
    const Vector3f top = snap(r.x + r.width / 2.0f, r.y + r.height);
    return Rectf(left.x, bottom.y, right.x - left.x, top.y - bottom.y);
}
