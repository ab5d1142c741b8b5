/*
 * Keeps a list of closed paths and refills it from the fixed square, a sprite's outline or a
 * computed ellipse, each of which replaces the whole list, while SetPath swaps one entry.
 * GenerateFrom can leave the list empty; SetPath at index 0 then makes the first path.
 */
#include "Runtime/Meshes/Polygon2D.h"

#include <cmath>

#include "Runtime/Core/Utilities/LogAssert.h"

Polygon2D::Polygon2D()
{
    Reset();
}

void Polygon2D::Reset()
{
    m_Paths.resize(1);
    dynamic_array<Vector2f>& path = m_Paths[0];
    // resize(1) keeps an existing first path with its points, so an empty array under the same
    // label replaces it before the corners are pushed.
    path = dynamic_array<Vector2f>(path.get_memory_label());
    path.reserve(4);
    path.push_back(Vector2f(-1.0f, -1.0f));
    path.push_back(Vector2f(-1.0f, 1.0f));
    path.push_back(Vector2f(1.0f, 1.0f));
    path.push_back(Vector2f(1.0f, -1.0f));
}

void Polygon2D::SetPath(int32_t index, const dynamic_array<Vector2f>& points)
{
    if (index == 0 && m_Paths.empty())
        m_Paths.resize(1);
    if (index < 0 || size_t(index) >= m_Paths.size())
    {
        KV_LOG_ERROR("Failed setting path. Index is out of bounds.");
        return;
    }
    if (&m_Paths[size_t(index)] != &points)
        m_Paths[size_t(index)] = points;
}

void Polygon2D::GenerateFrom(Sprite& sprite, const Vector2f& offset, int32_t alphaTolerance, bool detectHoles,
                             float detail)
{
    while (!m_Paths.empty())
        m_Paths.pop_back();
    sprite.GenerateOutline(uint32_t(alphaTolerance), detectHoles, m_Paths, 0, detail);
    // Adding zero would turn a coordinate of -0.0 into 0.0; returning here keeps the outline's
    // exact bits.
    if (offset.x == 0.0f && offset.y == 0.0f)
        return;
    for (dynamic_array<Vector2f>& path : m_Paths)
        for (Vector2f& point : path)
            point = Vector2f(point.x + offset.x, point.y + offset.y);
}

void Polygon2D::CreatePrimitive(int32_t sides, const Vector2f& scale, const Vector2f& centre)
{
    m_Paths.clear();
    m_Paths.resize(1);
    if (sides < 1)
        return;
    dynamic_array<Vector2f>& path = m_Paths[0];
    if (!path.resize_uninitialized(size_t(sides)))
        return;
    // The angle grows by repeated single-precision addition of 2 pi / sides.
    const float step = 6.2831855f / float(sides);
    float angle = 0.0f;
    // With 4 sides the angles are 0, pi/2, pi and 3pi/2, giving top, right, bottom, left.
    for (int32_t i = 0; i < sides; ++i, angle += step)
        path[size_t(i)] = Vector2f(centre.x + scale.x * std::sin(angle), centre.y + scale.y * std::cos(angle));
}
