#pragma once
// PolygonCollider2D (class 60): closed outline paths (concave, with holes or crossing themselves)
// in the collider's local space, cut by the tessellator under the odd winding rule into convex
// pieces of at most 8 corners, one fixture each. A path with a point that is not finite or lies
// farther than 1000000 from the body's origin is dropped whole; pieces the library cannot build
// are dropped one by one. Main thread.
#include "Runtime/Meshes/Sprite.h"
#include "Runtime/Physics2D/Collider2D.h"

class PolygonCollider2D : public Collider2D
{
    KV_DECLARE_OBJECT_CLASS(PolygonCollider2D, Collider2D)
    KV_DECLARE_OBJECT_TRANSFER
public:
    // The square (-1, -1), (-1, 1), (1, 1), (1, -1).
    PolygonCollider2D(MemoryLabel label, ObjectCreationMode mode);

    // The old field name "m_Poly" and the handler of "OnUpdateCollider2D" (its first path
    // replaces path 0, the others stay; an empty list changes nothing).
    static void InitializeClass();

    // No paths at all.
    void Reset() override;
    // The sprite renderer's outline (alpha tolerance 200, holes, detail 0.25); without one a
    // pentagon with its first corner on top, of the renderer's larger half extent around its
    // centre (radius 1 for empty bounds), else of radius 1 around the origin. No rebuild.
    void ResetHook() override;

    // The paths, for reading and editing; edits take effect at the next rebuild.
    SpriteOutlinePaths& GetPaths() { return m_Paths; }
    const SpriteOutlinePaths& GetPaths() const { return m_Paths; }

protected:
    ~PolygonCollider2D() override = default;
    void Create(const Rigidbody2D* ignore) override;

private:
    SpriteOutlinePaths m_Paths;
};
