#pragma once
// The layer's world queries: a ray over the world's fixtures, the fixtures whose boxes hold a
// point, each reported to a visitor of the module, and a swept circle's first contacts. Main
// thread, while no step runs.
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Memory/DynamicArray.h"

class b2World;
class b2Fixture;

namespace Box2DLayer
{
class RayVisitor
{
public:
    // The fraction to clip the ray to, -1 to ignore the fixture, 1 to go on unclipped.
    virtual float ReportFixture(const b2Fixture& fixture, const Vector2f& point, const Vector2f& normal,
                                float fraction) = 0;

protected:
    ~RayVisitor() = default;
};

class FixtureVisitor
{
public:
    // False stops the query.
    virtual bool ReportFixture(const b2Fixture& fixture) = 0;

protected:
    ~FixtureVisitor() = default;
};

class FixtureFilter
{
public:
    virtual bool Accepts(const b2Fixture& fixture) const = 0;

protected:
    ~FixtureFilter() = default;
};

// Where a swept circle first meets one fixture: the circle's centre then, the share of the sweep
// travelled, and the contact point with the normal out of the fixture towards the circle.
struct CircleCastContact
{
    const b2Fixture* fixture = nullptr;
    Vector2f centroid;
    Vector2f point;
    Vector2f normal;
    float fraction = 0.0f;
};

// The accepted fixtures a circle of the radius meets moving from `from` to `to`, each at its
// earliest child, by fraction ascending. A circle that starts touching or overlapping a fixture
// meets it at fraction 0 only when startInColliders is set (without it a touching start is passed
// over and the fixture counts where the sweep meets it again, an overlapping one not at all).
void CircleCast(const b2World& world, const Vector2f& from, const Vector2f& to, float radius, bool startInColliders,
                const FixtureFilter& filter, dynamic_array<CircleCastContact>& contacts);

void RayCast(const b2World& world, const Vector2f& from, const Vector2f& to, RayVisitor& visitor);
// Every fixture whose box holds the point.
void QueryPoint(const b2World& world, const Vector2f& point, FixtureVisitor& visitor);
} // namespace Box2DLayer
