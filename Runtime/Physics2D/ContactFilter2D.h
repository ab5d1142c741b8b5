#pragma once
// Which fixture pairs may touch: not two bodies that are both not dynamic unless one fixture is
// a sensor, not a disabled collider, not layers the settings' matrix separates (or, for an
// effector's colliders that use its collider mask, not what the mask refuses). Main thread.
#include "Runtime/Physics2D/Box2D/Box2DContacts.h"

class ContactFilter2D final : public Box2DLayer::ContactFilter
{
public:
    bool ShouldCollide(const Box2DLayer::FilterPair& pair) override;
};
