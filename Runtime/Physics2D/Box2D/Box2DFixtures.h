#pragma once
// The layer's fixture calls: the fixtures of one collider's shapes on a body, all with density 0
// (the module's mass rule reads its own record) and the tuning record's polygon radius and
// velocity threshold; destruction, re-filtering, point tests and what a fixture holds. A
// fixture's user data is the Collider2D that owns it. Main thread.
#include <cstdint>

#include "Runtime/Core/Math/Vector2.h"

class b2Body;
class b2Fixture;
class Collider2D;

namespace Box2DLayer
{
struct FixtureDefinition
{
    float friction = 0.4f;
    float restitution = 0.0f;
    bool sensor = false;
    Collider2D* owner = nullptr;
};

// A convex polygon of 3 to 8 corners that the polygon check accepted; null while the world steps.
b2Fixture* CreatePolygonFixture(b2Body& body, const Vector2f* corners, int32_t count, const FixtureDefinition& definition);
b2Fixture* CreateCircleFixture(b2Body& body, const Vector2f& center, float radius, const FixtureDefinition& definition);
// An open polyline of at least two points, solid from both sides: one-sided chains run forward
// and backward with their ghost vertices mirrored at the ends. Writes the two fixtures; false
// (nothing made) while the world steps.
bool CreateEdgeFixtures(b2Body& body, const Vector2f* points, int32_t count, const FixtureDefinition& definition,
                        b2Fixture* fixtures[2]);
void DestroyFixture(b2Fixture& fixture);

b2Body& GetFixtureBody(b2Fixture& fixture);
Collider2D* GetFixtureOwner(const b2Fixture& fixture);
void Refilter(b2Fixture& fixture);
// The point (world space) inside the fixture's shape; a chain contains no point.
bool TestPoint(const b2Fixture& fixture, const Vector2f& point);

enum class ShapeKind : int32_t
{
    kCircle = 0,
    kEdge = 1,
    kPolygon = 2,
    kChain = 3,
};
ShapeKind GetShapeKind(const b2Fixture& fixture);
// The world box of one child of the fixture's shape at its body's current transform (unfattened).
void GetChildWorldBounds(const b2Fixture& fixture, int32_t childIndex, Vector2f& lower, Vector2f& upper);
// The shape's area and its centroid in body space (its mass at density 1); 0 for edges and chains.
float GetShapeArea(const b2Fixture& fixture, Vector2f& localCentroid);

// What a fixture was built with, for its readers.
float GetFriction(const b2Fixture& fixture);
float GetRestitution(const b2Fixture& fixture);
bool IsSensor(const b2Fixture& fixture);
float GetShapeRadius(const b2Fixture& fixture);
// The corners of a polygon shape or the points of a chain in body space; a circle gives its centre.
int32_t GetShapePoints(const b2Fixture& fixture, Vector2f* points, int32_t capacity);
} // namespace Box2DLayer
