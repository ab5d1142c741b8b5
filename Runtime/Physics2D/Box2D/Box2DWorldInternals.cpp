/*
 * Turns Box2D contacts into the module's contact records and hands them to the events. The
 * listener passes on begin, end and pre-solve calls as they come, with each record built by the
 * pair helpers at the top. The sensor pass works by comparison instead: it collects the pairs
 * touching now, swaps them for the set kept from its last run, and reports just the differences.
 * Both routes end in the same events object, which may be null, and the pass asks the filter the
 * same question as the library's own filter call does.
 */
#include "Runtime/Physics2D/Box2D/Box2DWorldInternals.h"

#include <vector>

#include "Runtime/Physics2D/Box2D/Box2DContactControl.h"
#include "Runtime/Physics2D/Box2D/Box2DConversions.h"
#include "Runtime/Physics2D/Box2D/Box2DFixtures.h"

namespace Box2DLayer
{
// The contact pointer, the fixtures and the child indices keep their defaults here; the overload
// for a library contact fills them in. One sensor is enough to make the whole pair a sensor pair.
ContactPair PairOf(const b2Fixture& a, const b2Fixture& b, bool enabled)
{
    ContactPair pair;
    pair.colliderA = GetFixtureOwner(a);
    pair.colliderB = GetFixtureOwner(b);
    pair.sensor = a.IsSensor() || b.IsSensor();
    pair.enabled = enabled;
    return pair;
}

ContactPair PairOf(b2Contact& contact)
{
    ContactPair pair = PairOf(*contact.GetFixtureA(), *contact.GetFixtureB(), contact.IsEnabled());
    pair.contact = &contact;
    pair.fixtureA = contact.GetFixtureA();
    pair.fixtureB = contact.GetFixtureB();
    pair.childIndexA = contact.GetChildIndexA();
    pair.childIndexB = contact.GetChildIndexB();
    return pair;
}

FilterPair FilterPairOf(const b2Fixture& a, const b2Fixture& b)
{
    FilterPair pair;
    pair.colliderA = GetFixtureOwner(a);
    pair.colliderB = GetFixtureOwner(b);
    pair.sensorA = a.IsSensor();
    pair.sensorB = b.IsSensor();
    pair.dynamicA = a.GetBody()->GetType() == b2_dynamicBody;
    pair.dynamicB = b.GetBody()->GetType() == b2_dynamicBody;
    return pair;
}

void ListenerAdapter::BeginContact(b2Contact* contact)
{
    if (m_Events)
        m_Events->BeginContact(PairOf(*contact));
}

void ListenerAdapter::EndContact(b2Contact* contact)
{
    if (m_Events)
        m_Events->EndContact(PairOf(*contact));
}

namespace
{
// The velocity of the body at a world point.
b2Vec2 VelocityAt(const b2Body& body, const b2Vec2& point)
{
    // Linear velocity plus spin times the offset from the centre of mass: at 2 rad/s, a point at
    // offset (1, 0) adds (0, 2).
    const b2Vec2 offset = point - body.GetWorldCenter();
    return body.GetLinearVelocity() + b2Cross(body.GetAngularVelocity(), offset);
}
} // namespace

// Box2D calls this just for touching contacts without a sensor, so there is a first point to
// measure at. The relative velocity is B's minus A's at that point; swapping the two would flip
// its sign for the receiver.
void ListenerAdapter::PreSolve(b2Contact* contact, const b2Manifold*)
{
    if (!m_Events)
        return;
    ContactManifold manifold = GetContactWorldManifold(*contact);
    const b2Vec2 point = ToB2(manifold.points[0]);
    const b2Vec2 relative =
        VelocityAt(*contact->GetFixtureB()->GetBody(), point) - VelocityAt(*contact->GetFixtureA()->GetBody(), point);
    manifold.relativeVelocity = FromB2(relative);
    // A sensor contact has no manifold; the mix is still the contact's.
    manifold.friction = contact->GetFriction();
    manifold.restitution = contact->GetRestitution();
    m_Events->PreSolve(PairOf(*contact), manifold);
}

// Without a filter every pair that reaches this call is admitted.
bool FilterAdapter::ShouldCollide(b2Fixture* a, b2Fixture* b)
{
    return !m_Filter || m_Filter->ShouldCollide(FilterPairOf(*a, *b));
}

// Tests the real shapes, since the query in Run compares bounding boxes only. A chain has one
// child per edge, so each child of one shape is tried against each child of the other until a pair
// overlaps.
bool SensorPass::Touching(const b2Fixture& a, const b2Fixture& b) const
{
    const b2Transform& xa = a.GetBody()->GetTransform();
    const b2Transform& xb = b.GetBody()->GetTransform();
    for (int32 i = 0; i < a.GetShape()->GetChildCount(); ++i)
        for (int32 j = 0; j < b.GetShape()->GetChildCount(); ++j)
            if (b2TestOverlap(a.GetShape(), i, b.GetShape(), j, xa, xb))
                return true;
    return false;
}

void SensorPass::Run(b2World& world)
{
    struct Candidates final : b2QueryCallback
    {
        bool ReportFixture(b2Fixture* fixture) override
        {
            found.push_back(fixture);
            return true;
        }
        std::vector<b2Fixture*> found;
    };
    std::set<FixturePair> now;
    for (b2Body* body = world.GetBodyList(); body; body = body->GetNext())
    {
        // Pairs of a disabled body are not carried over, so they end below unless another
        // kinematic body still finds them.
        if (body->GetType() != b2_kinematicBody || !body->IsEnabled())
            continue;
        if (!body->IsAwake())
        {
            // A sleeping body keeps its pairs as they are.
            for (const FixturePair& pair : m_Pairs)
                if (pair.first->GetBody() == body || pair.second->GetBody() == body)
                    now.insert(pair);
            continue;
        }
        for (b2Fixture* fixture = body->GetFixtureList(); fixture; fixture = fixture->GetNext())
        {
            Candidates candidates;
            for (int32 child = 0; child < fixture->GetShape()->GetChildCount(); ++child)
                world.QueryAABB(&candidates, fixture->GetAABB(child));
            // A fixture can be found several times, once for each child box it meets; the set
            // lookup below drops a repeat that already counts as touching.
            for (b2Fixture* other : candidates.found)
            {
                const b2Body* otherBody = other->GetBody();
                // Pairs with a dynamic body already get contacts from the library, so counting
                // them here would report them twice.
                if (otherBody == body || otherBody->GetType() == b2_dynamicBody)
                    continue;
                if (!fixture->IsSensor() && !other->IsSensor())
                    continue;
                // Ordering by address gives a pair one key whichever side finds it. Two kinematic
                // bodies find each other, and without this the pair would begin twice.
                const FixturePair pair = fixture < other ? FixturePair(fixture, other) : FixturePair(other, fixture);
                if (now.count(pair) || (m_Filter && !m_Filter->ShouldCollide(FilterPairOf(*pair.first, *pair.second))))
                    continue;
                if (Touching(*pair.first, *pair.second))
                    now.insert(pair);
            }
        }
    }
    // The stored set is replaced before an event goes out, and the loops below walk local sets, so
    // a handler that leads to Forget does not disturb them. With P and Q before and Q and R now, P
    // ends, then R begins, and Q is silent.
    const std::set<FixturePair> before = std::move(m_Pairs);
    m_Pairs = now;
    if (!m_Events)
        return;
    for (const FixturePair& pair : before)
        if (!now.count(pair))
            m_Events->EndContact(PairOf(*pair.first, *pair.second, true));
    for (const FixturePair& pair : now)
        if (!before.count(pair))
            m_Events->BeginContact(PairOf(*pair.first, *pair.second, true));
}

// Must run while the fixture still exists: the stored pairs are raw pointers, and building the end
// record reads both fixtures.
void SensorPass::Forget(const b2Fixture& fixture)
{
    for (auto it = m_Pairs.begin(); it != m_Pairs.end();)
    {
        if (it->first != &fixture && it->second != &fixture)
        {
            ++it;
            continue;
        }
        // Copied because erasing destroys the element; the pair is already out of the set when its
        // end is reported.
        const FixturePair pair = *it;
        it = m_Pairs.erase(it);
        if (m_Events)
            m_Events->EndContact(PairOf(*pair.first, *pair.second, true));
    }
}
} // namespace Box2DLayer
