#pragma once
// What the 3D physics bindings offer the rest of the engine besides their internal calls.
struct CollisionRecord;
namespace KolviEngine
{
class Collision;
}

// The script record of a contact report for the side it is delivered to (its flip flag): the
// other side's body and collider, the relative velocity and the normals as the receiver sees them
// (delivered to side 0: side 1's, the velocity negated; to side 1: side 0's, the normals negated),
// the impulse, and one ContactPoint per recorded point. Autoreleased. Main thread.
KolviEngine::Collision* ConvertCollisionToScript(const CollisionRecord& record);

// A character controller's hits go to scripts as "ControllerColliderHit" objects, and the physics
// module turns collision reports into script records through ConvertCollisionToScript: both
// installed at the engine's start-up (init callbacks) and removed at its clean-up.
void InstallPhysicsScriptHooks(void*);
void RemovePhysicsScriptHooks(void*);
