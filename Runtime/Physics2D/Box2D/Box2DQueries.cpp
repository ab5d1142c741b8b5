/*
 * Runs spatial queries on the world and hands results to the module as plain vectors and const
 * fixtures. RayCast and QueryPoint wrap the visitor in a library callback on the stack, and the
 * visitor's return value goes straight back to steer the search. CircleCast works in two passes
 * over one array: a box query gathers the accepted fixtures, then a time-of-impact test writes the
 * contacts over those candidates.
 */
#include "Runtime/Physics2D/Box2D/Box2DQueries.h"

#include <algorithm>

#include <box2d/b2_time_of_impact.h>
#include <box2d/box2d.h>

namespace Box2DLayer
{
// The two ends must differ, as the library asserts that a ray has length. Fixtures do not arrive
// by distance; a visitor returning 0.4 limits later reports to the first 0.4 of the ray, and 0
// ends it. A chain can be reported once per edge.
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
    // The tree compares this box of no size with fattened boxes, so a reported fixture may not
    // contain the point and the visitor needs an exact test such as TestPoint.
    b2AABB box;
    box.lowerBound.Set(point.x, point.y);
    box.upperBound = box.lowerBound;
    world.QueryAABB(&callback, box);
}
} // namespace Box2DLayer

namespace Box2DLayer
{
namespace
{
// The time-of-impact test's own tolerance for "at the start".
constexpr float kStartTolerance = 1.1920929e-6f;

// Start and end are equal, so the impact test sees the fixture standing still. With a zero local
// centre, c is the body's origin, not its centre of mass.
b2Sweep StillSweep(const b2Transform& pose)
{
    b2Sweep sweep;
    sweep.localCenter.SetZero();
    sweep.c0 = sweep.c = pose.p;
    sweep.a0 = sweep.a = pose.q.GetAngle();
    sweep.alpha0 = 0.0f;
    return sweep;
}

// The contact of the circle at its pose with one child of the fixture, as the solver would make it.
bool CollideWithCircle(const b2Fixture& fixture, int32 child, const b2Transform& pose, const b2CircleShape& circle,
                       const b2Transform& circlePose, b2WorldManifold& contact)
{
    b2Manifold manifold;
    // An unlisted shape type leaves the manifold untouched, so the count must already be 0.
    manifold.pointCount = 0;
    const b2Shape* shape = fixture.GetShape();
    switch (shape->GetType())
    {
    case b2Shape::e_circle:
        b2CollideCircles(&manifold, static_cast<const b2CircleShape*>(shape), pose, &circle, circlePose);
        break;
    case b2Shape::e_polygon:
        b2CollidePolygonAndCircle(&manifold, static_cast<const b2PolygonShape*>(shape), pose, &circle, circlePose);
        break;
    case b2Shape::e_edge:
        b2CollideEdgeAndCircle(&manifold, static_cast<const b2EdgeShape*>(shape), pose, &circle, circlePose);
        break;
    case b2Shape::e_chain:
    {
        // A chain's child edge collides from its front only, so a circle behind it gives no point
        // and CircleCast drops that fixture.
        b2EdgeShape edge;
        static_cast<const b2ChainShape*>(shape)->GetChildEdge(&edge, child);
        b2CollideEdgeAndCircle(&manifold, &edge, pose, &circle, circlePose);
        break;
    }
    default: break;
    }
    if (manifold.pointCount == 0)
        return false;
    contact.Initialize(&manifold, pose, shape->m_radius, circlePose, circle.m_radius);
    return true;
}
} // namespace

void CircleCast(const b2World& world, const Vector2f& from, const Vector2f& to, float radius, bool startInColliders,
                const FixtureFilter& filter, dynamic_array<CircleCastContact>& contacts)
{
    contacts.clear();
    b2CircleShape circle;
    circle.m_radius = radius;
    const b2Vec2 start(from.x, from.y);
    const b2Vec2 end(to.x, to.y);
    b2AABB swept;
    // A sweep from (0, 0) to (4, 0) with radius 0.5 covers (-0.5, -0.5) to (4.5, 0.5).
    swept.lowerBound = b2Min(start, end) - b2Vec2(radius, radius);
    swept.upperBound = b2Max(start, end) + b2Vec2(radius, radius);

    struct Candidates final : b2QueryCallback
    {
        Candidates(const FixtureFilter& accepted, dynamic_array<CircleCastContact>& found)
            : filter(accepted), contacts(found)
        {
        }
        bool ReportFixture(b2Fixture* fixture) override
        {
            if (!filter.Accepts(*fixture))
                return true;
            CircleCastContact* candidate = contacts.emplace_back();
            if (candidate)
                candidate->fixture = fixture;
            // False ends the query when no slot could be added; the candidates gathered so far are
            // still tested.
            return candidate != nullptr;
        }
        const FixtureFilter& filter;
        dynamic_array<CircleCastContact>& contacts;
    } candidates(filter, contacts);
    world.QueryAABB(&candidates, swept);

    b2TOIInput input;
    input.proxyB.Set(&circle, 0);
    input.sweepB.localCenter.SetZero();
    input.sweepB.c0 = start;
    input.sweepB.c = end;
    input.sweepB.a0 = input.sweepB.a = 0.0f;
    input.sweepB.alpha0 = 0.0f;
    const b2Transform startPose(start, b2Rot(0.0f));
    size_t kept = 0;
    for (const CircleCastContact& candidate : contacts)
    {
        const b2Fixture& fixture = *candidate.fixture;
        const b2Shape* shape = fixture.GetShape();
        const b2Transform& pose = fixture.GetBody()->GetTransform();
        input.sweepA = StillSweep(pose);
        input.tMax = 1.0f;
        int32 bestChild = -1;
        for (int32 child = 0; child < shape->GetChildCount(); ++child)
        {
            input.proxyA.Set(shape, child);
            b2TOIOutput output;
            b2TimeOfImpact(&output, &input);
            bool accepted = false;
            // The impact test measures distance without the radii, so overlapped means the
            // circle's centre starts in the shape, while a circle only reaching into it counts as
            // touching at t 0. b2TestOverlap includes the radii and so recognises that second kind
            // of start.
            if (output.state == b2TOIOutput::e_touching)
                accepted = startInColliders || output.t > kStartTolerance ||
                           !b2TestOverlap(shape, child, &circle, 0, pose, startPose);
            else if (output.state == b2TOIOutput::e_overlapped)
                accepted = startInColliders;
            if (!accepted)
                continue;
            bestChild = child;
            // Later children are searched only up to this time: after a hit at 0.6, one at 0.8 is
            // no longer found.
            input.tMax = output.t;
        }
        if (bestChild < 0)
            continue;
        const float t = input.tMax;
        const b2Vec2 centre = start + t * (end - start);
        b2WorldManifold contact;
        if (!CollideWithCircle(fixture, bestChild, pose, circle, b2Transform(centre, b2Rot(0.0f)), contact))
            continue;
        // kept never passes the candidate being read, so no unread entry is overwritten: if the
        // second of three misses, the third lands in slot 1 and the array is cut to 2.
        CircleCastContact& hit = contacts[kept++];
        hit.fixture = &fixture;
        hit.centroid = Vector2f(centre.x, centre.y);
        hit.point = Vector2f(contact.points[0].x, contact.points[0].y);
        hit.normal = Vector2f(contact.normal.x, contact.normal.y);
        hit.fraction = t;
    }
    contacts.resize_uninitialized(kept);
    // Stable, so contacts at equal fractions keep the order the query gave them.
    std::stable_sort(contacts.begin(), contacts.end(),
                     [](const CircleCastContact& a, const CircleCastContact& b) { return a.fraction < b.fraction; });
}
} // namespace Box2DLayer
