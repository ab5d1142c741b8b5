#pragma once
// The main scene's pair filter: from the filter words colliders write, whether two shapes interact
// and which contact reports and detection their pair gets. It reads only the filter words, the
// layer collision matrix and the colliders' ignore lists, so the kit may call it on its step's
// thread.
#include <cstdint>

namespace physicskit
{
struct FilterData;
}

// The kit's pair-flag bits the filter produces.
enum CollisionPairFlag : uint32_t
{
    kPairFlagSolveContact = 0x1,
    kPairFlagNotifyTouchFound = 0x4,
    kPairFlagNotifyTouchPersists = 0x8,
    kPairFlagNotifyTouchLost = 0x10,
    kPairFlagNotifyContactPoints = 0x200,
    kPairFlagDetectDiscreteContact = 0x400,
    kPairFlagDetectContinuousContact = 0x800,
};

enum CollisionFilterResult : uint32_t
{
    kFilterKeepPair = 0,
    kFilterSuppressPair = 2,
};

struct CollisionPairFilter
{
    CollisionFilterResult result = kFilterKeepPair;
    // Left 0 for a suppressed pair.
    uint32_t pairFlags = 0;
};

// Suppressed when either shape's body detects no collisions, their layers do not collide or one
// collider ignores the other; otherwise the report bits both ask for (word 0 above the layer),
// trigger reports or discrete solving, and continuous detection for a continuous body against a
// static shape or a continuous-dynamic one against a body.
CollisionPairFilter FilterCollisionPair(const physicskit::FilterData& a, bool triggerA, const physicskit::FilterData& b,
                                        bool triggerB);

// The filter as the kit's scene takes it: the pair's flags, none for a suppressed pair.
uint32_t CollisionPairFlags(const physicskit::FilterData& a, bool triggerA, const physicskit::FilterData& b,
                            bool triggerB);
