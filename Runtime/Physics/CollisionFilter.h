#pragma once
// The main scene's pair filter: from the filter words colliders write, whether two shapes interact
// and which contact reports and detection their pair gets. It reads only the filter words, the
// layer collision matrix and the colliders' ignore lists, so the kit may call it on its step's
// thread.
#include <cstdint>

#include "Host/PhysicsKit/Scene.h"
#include "Host/PhysicsKit/SceneQuery.h"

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

constexpr uint32_t kFilterKeepPair = physicskit::kPairFilterKeep;
constexpr uint32_t kFilterSuppressPair = physicskit::kPairFilterSuppress;

// The kit's answer for a pair: its status and, kept, its flags (0 for a suppressed pair).
using CollisionPairFilter = physicskit::PairFilterResult;

// Suppressed when either shape's body detects no collisions, their layers do not collide or one
// collider ignores the other; otherwise the report bits both ask for (word 0 above the layer),
// trigger reports or discrete solving, and continuous detection for a continuous body against a
// static shape or a continuous-dynamic one against a body. The main scene's filter shader.
CollisionPairFilter FilterCollisionPair(const physicskit::FilterData& a, bool triggerA, const physicskit::FilterData& b,
                                        bool triggerB);

// The suspension rays' filter: no hit on the ray's own wheel set (the upper half of word 2), for a
// ray carrying no collider, on a trigger, across layers that do not collide, between colliders
// that ignore each other, or with collisions disabled on either side; else block.
physicskit::QueryHitType WheelSuspensionPreFilter(const physicskit::FilterData& query, const physicskit::FilterData& shape);
