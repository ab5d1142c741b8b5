// The main scene's pair filter. Any thread (the kit's step); reads only.
#include "Runtime/Physics/CollisionFilter.h"

#include <algorithm>

#include "Host/PhysicsKit/Shape.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsManager.h"

namespace
{
// The continuous bits of word 2 lie two above the body kinds they are detected against.
constexpr uint32_t kContinuousAgainstMask = 0x3FF3;

// Puts the address back together from its two halves, word 1 low and word 3 high. Both words at 0
// give null, which callers test for; any other value is followed as a pointer, so the collider
// must still exist while its shape can reach a filter.
const Collider* ColliderOf(const physicskit::FilterData& data)
{
    return reinterpret_cast<const Collider*>(uintptr_t(data.word1) | (uintptr_t(data.word3) << 32));
}

bool IgnoresLayers(const physicskit::FilterData& a, const physicskit::FilterData& b)
{
    const PhysicsManager* manager = GetPhysicsManager();
    // Without a manager no layers are ignored and every pair goes on to the later tests.
    return manager && manager->GetIgnoreLayerCollision(int32_t(a.word0 & kFilterLayerMask),
                                                       int32_t(b.word0 & kFilterLayerMask));
}

bool IgnoresPair(const physicskit::FilterData& a, const physicskit::FilterData& b)
{
    const Collider* colliderA = ColliderOf(a);
    const Collider* colliderB = ColliderOf(b);
    return colliderA && colliderB && colliderA->IgnoresCollisionWith(*colliderB);
}
} // namespace

CollisionPairFilter FilterCollisionPair(const physicskit::FilterData& a, bool triggerA, const physicskit::FilterData& b,
                                        bool triggerB)
{
    if ((a.word2 & kShapeCollisionsDisabled) || (b.word2 & kShapeCollisionsDisabled) || IgnoresLayers(a, b) ||
        IgnoresPair(a, b))
        return {kFilterSuppressPair, 0};
    // Dropping the low 8 bits removes the layer and leaves bits already placed as pair flags; a
    // request by one side is enough.
    uint32_t flags = ((a.word0 | b.word0) >> 8) & 0xFFFF;
    flags |= triggerA || triggerB ? kPairFlagNotifyTouchFound | kPairFlagNotifyTouchLost
                                  : kPairFlagSolveContact | kPairFlagDetectDiscreteContact;
    // Shifting one side's word 2 down by two lays its continuous bits over the other's body kind.
    // With 6 (4 | 2) against 1, 6 >> 2 is 1 and matches; against 2 it doesn't. The mask cuts off
    // what the upper half shifts down.
    if (((a.word2 & (b.word2 >> 2)) | (b.word2 & (a.word2 >> 2))) & kContinuousAgainstMask)
        flags |= kPairFlagDetectContinuousContact | kPairFlagSolveContact;
    return {kFilterKeepPair, flags};
}

// An upper half of 0 means no wheel set; without that test, a ray and a shape both holding 0 would
// count as one set and never hit.
physicskit::QueryHitType WheelSuspensionPreFilter(const physicskit::FilterData& query, const physicskit::FilterData& shape)
{
    // The same wheel set's own shapes.
    if ((query.word2 >> 16) != 0 && (query.word2 >> 16) == (shape.word2 >> 16))
        return physicskit::kQueryHitNone;
    if (query.word1 == 0 && query.word3 == 0)
        return physicskit::kQueryHitNone;
    const Collider* collider = ColliderOf(shape);
    if (collider && collider->GetIsTrigger())
        return physicskit::kQueryHitNone;
    if (IgnoresLayers(query, shape) || IgnoresPair(query, shape) || (query.word2 & kShapeCollisionsDisabled) ||
        (shape.word2 & kShapeCollisionsDisabled))
        return physicskit::kQueryHitNone;
    return physicskit::kQueryHitBlock;
}
