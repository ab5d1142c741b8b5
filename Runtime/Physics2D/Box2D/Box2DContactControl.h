#pragma once
// The layer's calls on one library contact, for the effectors and the contact bookkeeping: its
// enabled flag, its mixed friction and restitution, its world manifold, the pair it joins, and a
// body's contacts in the library's list order. Main thread.
#include "Runtime/Physics2D/Box2D/Box2DContacts.h"

class b2Body;
class b2Contact;

namespace Box2DLayer
{
class ContactVisitor
{
public:
    // False stops the walk.
    virtual bool Visit(b2Contact& contact) = 0;

protected:
    ~ContactVisitor() = default;
};

// The body's contacts, touching or not, in the library's list order.
void VisitBodyContacts(b2Body& body, ContactVisitor& visitor);
// Both bodies of the contact wake.
void WakeContactBodies(b2Contact& contact);
ContactPair DescribeContact(b2Contact& contact);

bool IsContactEnabled(const b2Contact& contact);
void SetContactEnabled(b2Contact& contact, bool enabled);
// Until the contact ends, or until the reset gives back the fixtures' mix (the root of the
// product of the frictions, the larger restitution).
void SetContactFriction(b2Contact& contact, float friction);
void SetContactRestitution(b2Contact& contact, float restitution);
void ResetContactFriction(b2Contact& contact);
void ResetContactRestitution(b2Contact& contact);

// The point count, the normal from fixture A towards fixture B and the world points of the
// contact's manifold; no point (and a zero normal) for a sensor contact. No relative velocity.
ContactManifold GetContactWorldManifold(const b2Contact& contact);
} // namespace Box2DLayer
