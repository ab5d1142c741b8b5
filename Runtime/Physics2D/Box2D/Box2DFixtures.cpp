/*
 * Builds Box2D fixtures from the module's polygons, circles and edge paths, and reads shapes back
 * from them. Each creator fills a shape on the stack and passes it through CreateFixture, which
 * returns null while the world is locked; Box2D clones the shape, so the local one may go out of
 * scope. Destruction must go through DestroyFixture, which first clears the fixture from the
 * world's sensor pass.
 */
#include "Runtime/Physics2D/Box2D/Box2DFixtures.h"

#include <algorithm>
#include <vector>

#include <box2d/box2d.h>

#include "Runtime/Physics2D/Box2D/Box2DTuning.h"
#include "Runtime/Physics2D/Box2D/Box2DWorldInternals.h"

namespace Box2DLayer
{
namespace
{
b2FixtureDef MakeDefinition(const b2Shape& shape, const FixtureDefinition& definition)
{
    b2FixtureDef def;
    def.shape = &shape;
    def.friction = definition.friction;
    def.restitution = definition.restitution;
    // Read once at creation, so a later change of the tuning does not reach existing fixtures.
    def.restitutionThreshold = GetBox2DTuning().velocityThreshold;
    // Keeps Box2D from deriving mass by itself; SumShapeMass asks the owners for their densities
    // instead.
    def.density = 0.0f;
    def.isSensor = definition.sensor;
    def.userData.pointer = reinterpret_cast<uintptr_t>(definition.owner);
    // One shared category, a full mask and group 0 mean that these bits reject no pair of such
    // fixtures.
    def.filter.categoryBits = 0x0001;
    def.filter.maskBits = 0xFFFF;
    def.filter.groupIndex = 0;
    return def;
}

b2Fixture* CreateFixture(b2Body& body, const b2Shape& shape, const FixtureDefinition& definition)
{
    if (body.GetWorld()->IsLocked())
        return nullptr;
    const b2FixtureDef def = MakeDefinition(shape, definition);
    return body.CreateFixture(&def);
}

// A one-sided chain of the points in order, the ghost vertices the end points mirrored.
b2Fixture* CreateOneSidedChain(b2Body& body, const std::vector<b2Vec2>& points, const FixtureDefinition& definition)
{
    // Needs at least two points, which CreateEdgeFixtures checks. For (0, 0), (2, 0) the ghosts
    // are (-2, 0) and (4, 0), so the path seems to run straight on past both ends.
    const b2Vec2 previous = 2.0f * points.front() - points[1];
    const b2Vec2 next = 2.0f * points.back() - points[points.size() - 2];
    b2ChainShape chain;
    chain.CreateChain(points.data(), int32(points.size()), previous, next);
    chain.m_radius = GetBox2DTuning().polygonRadius;
    return CreateFixture(body, chain, definition);
}
} // namespace

b2Fixture* CreatePolygonFixture(b2Body& body, const Vector2f* corners, int32_t count, const FixtureDefinition& definition)
{
    b2Vec2 points[b2_maxPolygonVertices];
    // Corners past the library's limit are dropped: with its default of 8, a list of 10 keeps the
    // first 8. At least 3 are required.
    const int32_t used = std::min<int32_t>(count, b2_maxPolygonVertices);
    for (int32_t i = 0; i < used; ++i)
        points[i].Set(corners[i].x, corners[i].y);
    b2PolygonShape polygon;
    // Set builds the convex hull, so the stored vertices can differ from the corners in order and
    // number.
    polygon.Set(points, used);
    polygon.m_radius = GetBox2DTuning().polygonRadius;
    return CreateFixture(body, polygon, definition);
}

b2Fixture* CreateCircleFixture(b2Body& body, const Vector2f& center, float radius, const FixtureDefinition& definition)
{
    b2CircleShape circle;
    circle.m_p.Set(center.x, center.y);
    circle.m_radius = radius;
    return CreateFixture(body, circle, definition);
}

bool CreateEdgeFixtures(b2Body& body, const Vector2f* points, int32_t count, const FixtureDefinition& definition,
                        b2Fixture* fixtures[2])
{
    // Checked up front so that on failure neither chain is made and the output array stays
    // untouched.
    if (count < 2 || body.GetWorld()->IsLocked())
        return false;
    std::vector<b2Vec2> forward(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        forward[size_t(i)].Set(points[i].x, points[i].y);
    // A one-sided chain collides on one face only. The same path in reverse order covers the other
    // face, so the pair acts as a two-sided edge, and both fixtures must be destroyed to remove
    // it.
    const std::vector<b2Vec2> backward(forward.rbegin(), forward.rend());
    fixtures[0] = CreateOneSidedChain(body, forward, definition);
    fixtures[1] = CreateOneSidedChain(body, backward, definition);
    return true;
}

void DestroyFixture(b2Fixture& fixture)
{
    // Must come before the destruction, which frees the fixture the sensor pass may still refer
    // to. The cast requires that the world was created as a LayerWorld.
    static_cast<LayerWorld*>(fixture.GetBody()->GetWorld())->sensorPass.Forget(fixture);
    fixture.GetBody()->DestroyFixture(&fixture);
}

b2Body& GetFixtureBody(b2Fixture& fixture)
{
    return *fixture.GetBody();
}

Collider2D* GetFixtureOwner(const b2Fixture& fixture)
{
    return reinterpret_cast<Collider2D*>(const_cast<b2Fixture&>(fixture).GetUserData().pointer);
}

void Refilter(b2Fixture& fixture)
{
    // Box2D marks the existing contacts to be filtered again and lets new pairs be found at a
    // later step.
    fixture.Refilter();
}

bool TestPoint(const b2Fixture& fixture, const Vector2f& point)
{
    // Takes a world point. Chains have no inside, so they answer false.
    return fixture.TestPoint(b2Vec2(point.x, point.y));
}

float GetFriction(const b2Fixture& fixture)
{
    return fixture.GetFriction();
}

float GetRestitution(const b2Fixture& fixture)
{
    return fixture.GetRestitution();
}

bool IsSensor(const b2Fixture& fixture)
{
    return fixture.IsSensor();
}

float GetShapeRadius(const b2Fixture& fixture)
{
    return fixture.GetShape()->m_radius;
}

// Returns the full number of points even when fewer fit: 4 vertices with capacity 2 write 2 and
// return 4. A capacity of 0 just asks for the size. The points are in body space, and an edge
// shape gives 0.
int32_t GetShapePoints(const b2Fixture& fixture, Vector2f* points, int32_t capacity)
{
    const b2Shape* shape = fixture.GetShape();
    const b2Vec2* source = nullptr;
    int32_t count = 0;
    switch (shape->GetType())
    {
    case b2Shape::e_polygon:
        source = static_cast<const b2PolygonShape*>(shape)->m_vertices;
        count = static_cast<const b2PolygonShape*>(shape)->m_count;
        break;
    case b2Shape::e_chain:
        source = static_cast<const b2ChainShape*>(shape)->m_vertices;
        count = static_cast<const b2ChainShape*>(shape)->m_count;
        break;
    case b2Shape::e_circle:
        source = &static_cast<const b2CircleShape*>(shape)->m_p;
        count = 1;
        break;
    default:
        break;
    }
    const int32_t written = std::min(count, capacity);
    for (int32_t i = 0; i < written; ++i)
        points[i] = Vector2f(source[i].x, source[i].y);
    return count;
}

ShapeKind GetShapeKind(const b2Fixture& fixture)
{
    switch (fixture.GetType())
    {
    case b2Shape::e_circle:
        return ShapeKind::kCircle;
    case b2Shape::e_edge:
        return ShapeKind::kEdge;
    case b2Shape::e_polygon:
        return ShapeKind::kPolygon;
    default:
        return ShapeKind::kChain;
    }
}

void GetChildWorldBounds(const b2Fixture& fixture, int32_t childIndex, Vector2f& lower, Vector2f& upper)
{
    b2AABB box;
    // The tight box at the body's current transform, not the enlarged one of the broad phase. A
    // chain has one child per segment, so 4 points allow indices 0 to 2; circles and polygons have
    // only child 0.
    fixture.GetShape()->ComputeAABB(&box, fixture.GetBody()->GetTransform(), childIndex);
    lower = Vector2f(box.lowerBound.x, box.lowerBound.y);
    upper = Vector2f(box.upperBound.x, box.upperBound.y);
}

float GetShapeArea(const b2Fixture& fixture, Vector2f& localCentroid)
{
    const b2Shape::Type type = fixture.GetType();
    // Edges and chains enclose nothing, so they report area 0 and a zero centroid.
    if (type != b2Shape::e_circle && type != b2Shape::e_polygon)
    {
        localCentroid = Vector2f(0.0f, 0.0f);
        return 0.0f;
    }
    b2MassData mass;
    // With density 1 the mass equals the area: a circle of radius 2 gives about 12.57. The
    // fixture's own density of 0 plays no part.
    fixture.GetShape()->ComputeMass(&mass, 1.0f);
    localCentroid = Vector2f(mass.center.x, mass.center.y);
    return mass.mass;
}
} // namespace Box2DLayer
