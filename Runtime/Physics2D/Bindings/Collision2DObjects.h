#pragma once
// The script records of 2D contact messages.
struct ContactRecord2D;
namespace KolviEngine
{
class Collision2D;
}

// The Collision2D of the record as its receiver sees it (the record's side): the other side's
// rigidbody and collider, the relative velocity and, per point, the normal towards the receiver,
// the other side's collider and the receiver's own. Autoreleased. Main thread.
KolviEngine::Collision2D* CreateCollision2DObject(const ContactRecord2D& record);
