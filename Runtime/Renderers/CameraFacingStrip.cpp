/*
 * Widens a polyline in camera space, where the eye is the origin and a point moves sideways in x
 * and y alone. One pass carries the current point and the last segment direction forward, then
 * sends both edge vertices back through cameraToWorld. Colour comes from integer fixed point for
 * the five-entry table, or from a float blend for a start and end pair.
 */
#include "Runtime/Renderers/CameraFacingStrip.h"

#include <cmath>

namespace
{
constexpr ColorRGBA32 Unpack(uint32_t packed)
{
    return ColorRGBA32(uint8_t(packed), uint8_t(packed >> 8), uint8_t(packed >> 16), uint8_t(packed >> 24));
}

ColorRGBA32 LerpStartEnd(const ColorRGBA32& start, const ColorRGBA32& end, float t)
{
    const float k = 1.0f - t;
    const auto channel = [&](uint8_t a, uint8_t b) { return k * float(a) / 255.0f + t * float(b) / 255.0f; };
    return ToColor32(ColorRGBAf(channel(start.r, end.r), channel(start.g, end.g), channel(start.b, end.b),
                                channel(start.a, end.a)));
}
} // namespace

ColorRGBA32 LerpColorTable(const ColorRGBA32 (&table)[5], float t)
{
    // 262143 is 4 * 65536 - 1, so t = 1 still selects entry 3 and entry + 1 stays inside the
    // table; t must lie in 0 to 1. At t = 0.5 scaled is 131071: entry 1, weight 255.
    const uint32_t scaled = uint32_t(t * 262143.0f);
    const uint32_t entry = scaled >> 16;
    const uint32_t weight = (scaled >> 8) & 0xFF;
    const uint32_t a = table[entry].GetPacked();
    const uint32_t b = table[entry + 1].GetPacked();
    // Red and blue move in the low lanes, green and alpha in the high lanes, each by weight/256.
    const uint32_t low = ((a & 0x00FF00FFu) + ((((b & 0x00FF00FFu) - (a & 0x00FF00FFu)) * weight) >> 8)) & 0x00FF00FFu;
    // Lowered by 8 bits before the multiply, the products land back in the high lanes. A negative
    // difference wraps, which cancels once a is added.
    const uint32_t high =
        ((((b >> 8) & 0x00FF00FFu) - ((a & 0xFF00FF00u) >> 8)) * weight + (a & 0xFF00FF00u)) & 0xFF00FF00u;
    return Unpack(low | high);
}

void BuildCameraFacingStrip(const LineParameters& parameters, const Vector3f* points, uint32_t count)
{
    StripVertex* out = parameters.outVertices;
    MinMaxAABB& bounds = *parameters.outBounds;
    // A count of 1 would make t 0/0.
    const float last = float(count - 1);
    Vector3f current = parameters.worldToCamera.MultiplyPoint3(points[0]);
    Vector3f direction;
    for (uint32_t i = 0; i < count; ++i)
    {
        const float t = float(i) / last;
        const float k = 1.0f - t;
        // The last point keeps the direction of the last segment.
        Vector3f next;
        if (i + 1 < count)
        {
            next = parameters.worldToCamera.MultiplyPoint3(points[i + 1]);
            direction = current - next;
        }
        // The screen-plane part of cross(c, d): perpendicular to the segment and to the view ray.
        float sideX = current.y * direction.z - current.z * direction.y;
        float sideY = current.z * direction.x - current.x * direction.z;
        const float lengthSquared = sideX * sideX + sideY * sideY;
        // Zero for a repeated point or a segment along the view ray, for instance: the offsets
        // stay zero and both vertices fall on the point.
        if (lengthSquared != 0.0f)
        {
            const float inverseLength = 1.0f / std::sqrt(lengthSquared);
            sideX *= inverseLength;
            sideY *= inverseLength;
        }
        const float halfWidth = (k * parameters.startWidth + t * parameters.endWidth) * 0.5f;
        const float offsetX = halfWidth * sideX;
        const float offsetY = halfWidth * sideY;
        const ColorRGBA32 color = parameters.gradient ? LerpColorTable(parameters.colorTable, t)
                                                      : LerpStartEnd(parameters.startColor, parameters.endColor, t);
        out[0].position =
            parameters.cameraToWorld.MultiplyPoint3(Vector3f(current.x - offsetX, current.y - offsetY, current.z));
        out[0].color = color;
        out[0].uv = Vector2f(t, 1.0f);
        out[1].position =
            parameters.cameraToWorld.MultiplyPoint3(Vector3f(current.x + offsetX, current.y + offsetY, current.z));
        out[1].color = color;
        out[1].uv = Vector2f(t, 0.0f);
        out += 2;
        // The width is not included, so the ribbon can reach past this box.
        bounds.Encapsulate(points[i]);
        // Carrying next over means each point is transformed to camera space once.
        current = next;
    }
}
