/*
 * Passes calls through to single Box2D contacts and walks the contact list of a body.
 * VisitBodyContacts hands each contact to a visitor, which can then use the other functions to
 * read or change it.
 */
#include "Runtime/Physics2D/Box2D/Box2DContactControl.h"

#include <box2d/box2d.h>

#include "Runtime/Physics2D/Box2D/Box2DConversions.h"
#include "Runtime/Physics2D/Box2D/Box2DWorldInternals.h"

namespace Box2DLayer
{
void VisitBodyContacts(b2Body& body, ContactVisitor& visitor)
{
    // The next edge is read after Visit returns, so a visitor must not destroy the contact it is
    // given.
    for (b2ContactEdge* edge = body.GetContactList(); edge; edge = edge->next)
        if (!visitor.Visit(*edge->contact))
            return;
}

void WakeContactBodies(b2Contact& contact)
{
    contact.GetFixtureA()->GetBody()->SetAwake(true);
    contact.GetFixtureB()->GetBody()->SetAwake(true);
}

ContactPair DescribeContact(b2Contact& contact)
{
    return PairOf(contact);
}

bool IsContactEnabled(const b2Contact& contact)
{
    return contact.IsEnabled();
}

void SetContactEnabled(b2Contact& contact, bool enabled)
{
    // Box2D enables a contact again each time it updates it, so a disabled state has to be renewed
    // every step, normally from pre-solve.
    contact.SetEnabled(enabled);
}

void SetContactFriction(b2Contact& contact, float friction)
{
    contact.SetFriction(friction);
}

void SetContactRestitution(b2Contact& contact, float restitution)
{
    contact.SetRestitution(restitution);
}

void ResetContactFriction(b2Contact& contact)
{
    contact.ResetFriction();
}

void ResetContactRestitution(b2Contact& contact)
{
    contact.ResetRestitution();
}

ContactManifold GetContactWorldManifold(const b2Contact& contact)
{
    ContactManifold manifold;
    manifold.pointCount = contact.GetManifold()->pointCount;
    // Without points the result keeps its defaults, so friction and restitution read 0 as well.
    if (manifold.pointCount == 0)
        return manifold;
    b2WorldManifold world;
    contact.GetWorldManifold(&world);
    manifold.normal = FromB2(world.normal);
    // Only the first pointCount entries carry meaning.
    for (int32 i = 0; i < 2; ++i)
    {
        manifold.points[i] = FromB2(world.points[i]);
        manifold.separations[i] = world.separations[i];
    }
    manifold.friction = contact.GetFriction();
    manifold.restitution = contact.GetRestitution();
    return manifold;
}
} // namespace Box2DLayer
