#include "Runtime/Physics2D/Box2D/Box2DQueries.h"

#include <box2d/box2d.h>

namespace Box2DLayer
{
void RayCast(const b2World& world, const Vector2f& from, const Vector2f& to, RayVisitor& visitor)
{
    struct Callback final : b2RayCastCallback
    {
        explicit Callback(RayVisitor& target) : visitor(target) {}
        float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override
        {
            return visitor.ReportFixture(*fixture, Vector2f(point.x, point.y), Vector2f(normal.x, normal.y), fraction);
        }
        RayVisitor& visitor;
    } callback(visitor);
    world.RayCast(&callback, b2Vec2(from.x, from.y), b2Vec2(to.x, to.y));
}

void QueryPoint(const b2World& world, const Vector2f& point, FixtureVisitor& visitor)
{
    struct Callback final : b2QueryCallback
    {
        explicit Callback(FixtureVisitor& target) : visitor(target) {}
        bool ReportFixture(b2Fixture* fixture) override { return visitor.ReportFixture(*fixture); }
        FixtureVisitor& visitor;
    } callback(visitor);
    b2AABB box;
    box.lowerBound.Set(point.x, point.y);
    box.upperBound = box.lowerBound;
    world.QueryAABB(&callback, box);
}
} // namespace Box2DLayer
