#pragma once
// The layer's world queries: a ray over the world's fixtures and the fixtures whose boxes hold a
// point, each reported to a visitor of the module. Main thread, while no step runs.
#include "Runtime/Core/Math/Vector2.h"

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

void RayCast(const b2World& world, const Vector2f& from, const Vector2f& to, RayVisitor& visitor);
// Every fixture whose box holds the point.
void QueryPoint(const b2World& world, const Vector2f& point, FixtureVisitor& visitor);
} // namespace Box2DLayer
