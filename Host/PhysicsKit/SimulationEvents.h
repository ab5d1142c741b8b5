#pragma once
// What a step reports: touches of solid shape pairs and overlaps of trigger shapes, each as found,
// persists or lost. The blocking fetch hands them to the scene's callback on the calling thread.
#include <cstdint>

#include "Host/PhysicsKit/KitMath.h"

namespace physicskit
{
class RigidActor;
class Shape;

enum PairFlag : uint32_t
{
    kPairSolveContact = 1,
    kPairNotifyTouchFound = 4,
    kPairNotifyTouchPersists = 8,
    kPairNotifyTouchLost = 16,
};

// One point of a touch, in world space.
struct ContactPoint
{
    Vec3 position;
    // From shape 1 towards shape 0.
    Vec3 normal;
    // Negative while the shapes overlap.
    float separation;
    // The impulse the step's solver applied at the point, along the normal.
    Vec3 impulse;
};

struct ContactPair
{
    Shape* shapes[2];
    RigidActor* actors[2];
    // One of the notify flags.
    uint32_t events;
    // The pair's points this step (none for touch lost); valid during the callback only.
    uint32_t contactCount;
    const ContactPoint* points;
};

// A trigger pair lost because one of its shapes left the scene: that shape may be gone already,
// so the pair's shapes are only names then.
enum TriggerPairFlag : uint32_t
{
    kTriggerPairRemovedTriggerShape = 1,
    kTriggerPairRemovedOtherShape = 2,
};

struct TriggerPair
{
    Shape* triggerShape;
    RigidActor* triggerActor;
    Shape* otherShape;
    RigidActor* otherActor;
    // Touch found or touch lost.
    uint32_t status;
    // The removed-shape flags of a lost pair.
    uint32_t flags = 0;
};

class Joint;

// A joint whose constraint broke in the step (it stays, broken, until released).
struct ConstraintInfo
{
    Joint* joint;
    // The joint's user data.
    void* externalReference;
};

class SimulationEventCallback
{
public:
    virtual void onConstraintBreak(const ConstraintInfo* constraints, uint32_t count) = 0;
    virtual void onContact(const ContactPair* pairs, uint32_t count) = 0;
    virtual void onTrigger(const TriggerPair* pairs, uint32_t count) = 0;

protected:
    ~SimulationEventCallback() = default;
};
} // namespace physicskit
