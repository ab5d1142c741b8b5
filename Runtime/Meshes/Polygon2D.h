#pragma once
// A 2D shape of several closed paths (the last point joins the first), in the owner's local
// space; the 2D polygon collider keeps one and turns path i, point j into shapes in that order.
//
// The 2D polygon collider's shape, closed paths with the default 2 by 2 square, paths set by index
// ("Failed setting path. Index is out of bounds."), paths from a sprite's outline moved by an
// offset, and regular polygons by repeated single-precision angle steps.
#include <cstdint>

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Meshes/Sprite.h"

class Polygon2D
{
public:
    // The default square.
    Polygon2D();
    // One path: the 2 by 2 square (-1,-1), (-1,1), (1,1), (1,-1) around the origin.
    void Reset();
    // Path index becomes a copy of points; path 0 of an empty container is made first. A bad index
    // logs "Failed setting path. Index is out of bounds." and changes nothing.
    void SetPath(int32_t index, const dynamic_array<Vector2f>& points);
    // The sprite's outline paths (extrusion 0), each point moved by offset.
    void GenerateFrom(Sprite& sprite, const Vector2f& offset, int32_t alphaTolerance, bool detectHoles, float detail);
    // One path of `sides` points on the ellipse of radii scale around centre, from straight above
    // it running clockwise; fewer than one side leaves the path empty.
    void CreatePrimitive(int32_t sides, const Vector2f& scale, const Vector2f& centre);

    const SpriteOutlinePaths& GetPaths() const { return m_Paths; }
    size_t GetPathCount() const { return m_Paths.size(); }
    const dynamic_array<Vector2f>& GetPath(size_t index) const { return m_Paths[index]; }

private:
    SpriteOutlinePaths m_Paths;
};
