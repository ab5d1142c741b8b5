// Recording and dispatch of the main scene's contact and trigger reports, and the trigger-pair sets.
// Main thread.
#include "Runtime/Physics/PhysicsReports.h"

#include <algorithm>

#include "Host/PhysicsKit/RigidActor.h"
#include "Host/PhysicsKit/Shape.h"
#include "Runtime/Core/ComponentRules/ComponentRules.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/GameObjects/MessageIdentifiers.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/Joint.h"
#include "Runtime/Physics/KitConversions.h"
#include "Runtime/Physics/Rigidbody.h"

namespace
{
// Anything but a dynamic actor counts as standing still, so against a static one the relative
// velocity is just the other body's own.
Vector3f VelocityOf(const physicskit::RigidActor* actor)
{
    if (!actor || actor->getType() != physicskit::kActorTypeRigidDynamic)
        return Vector3f::zero;
    return FromKit(static_cast<const physicskit::RigidDynamic*>(actor)->getLinearVelocity());
}

// The collider's body, or the collider itself without one.
Kolvi::Component& BodyOrSelf(Collider& collider)
{
    // The result is the collider itself when there is no body. Callers compare game objects rather
    // than pointers to learn whether a second receiver exists.
    if (Rigidbody* body = collider.GetRigidbody())
        return *body;
    return collider;
}

// The argument is typed as the Collider base class, whatever the concrete shape, so one handler
// signature serves all colliders.
void SendCollider(Kolvi::Component& receiver, const MessageIdentifier& message, Collider& argument)
{
    MessageData data = MessageData::ObjectOfClass(Collider::kClassID, &argument);
    receiver.SendMessage(message, data);
}

// The trigger collider hears the other, the other's body hears the trigger; the other collider
// itself only when it is a trigger on another object than its body; the trigger's body when it
// lives elsewhere.
void SendTriggerMessage(Collider& trigger, Collider& other, const MessageIdentifier& message)
{
    // Example: a trigger T without a body meets a solid collider O on a child of body B. T hears O
    // and B hears T, while O's own object hears nothing. Were O a trigger too, it would also hear
    // T.
    SendCollider(trigger, message, other);
    Kolvi::Component& otherBody = BodyOrSelf(other);
    SendCollider(otherBody, message, trigger);
    // Without a body, or with the body on the same object, the send above has already reached this
    // object. The comparison keeps it from hearing the message twice.
    if (otherBody.GetGameObjectPtr() != other.GetGameObjectPtr() && other.GetIsTrigger())
        SendCollider(other, message, trigger);
    Kolvi::Component& triggerBody = BodyOrSelf(trigger);
    // The trigger's own object was told first, so its body is told only when it sits on another
    // object.
    if (triggerBody.GetGameObjectPtr() != trigger.GetGameObjectPtr())
        SendCollider(triggerBody, message, other);
}

bool ObjectHandlesTriggerStay(const Kolvi::Component& component)
{
    const Kolvi::GameObject* gameObject = component.GetGameObjectPtr();
    return gameObject && (gameObject->GetSupportedMessages() & kMaskHandlesTriggerStay) != 0;
}

} // namespace

// The former state is kept and put back, so scopes can nest: an inner one that ends leaves the
// outer one's ban in force.
DestroyImmediateForbiddenScope::DestroyImmediateForbiddenScope() : m_Was(IsDestroyImmediateForbidden())
{
    SetDestroyImmediateForbidden(true);
}

DestroyImmediateForbiddenScope::~DestroyImmediateForbiddenScope()
{
    SetDestroyImmediateForbidden(m_Was);
}

// A marked pair counts as absent although it is still in the map. This keeps one pair from being
// marked, and its end recorded, twice.
PhysicsReports::TriggerPairEntry* PhysicsReports::TriggerPairSet::FindUnmarked(const TriggerPairKey& key)
{
    const auto found = pairs.find(key);
    return found != pairs.end() && !found->second.removed ? &found->second : nullptr;
}

// Marking leaves the map's structure alone, so it may happen while the pairs are being iterated.
// Callers pass an unmarked entry that belongs to the key; the erasure itself waits for
// EraseMarked.
void PhysicsReports::TriggerPairSet::Mark(const TriggerPairKey& key, TriggerPairEntry& entry)
{
    entry.removed = true;
    erased.push_back(key);
}

// Marks each unmarked pair the predicate accepts. Nothing is erased here, so message handlers can
// cause this during ProcessTriggerStay's loop.
template <class Picks>
void PhysicsReports::TriggerPairSet::MarkWhere(Picks picks)
{
    for (auto& [key, entry] : pairs)
        if (!entry.removed && picks(entry))
            Mark(key, entry);
}

void PhysicsReports::TriggerPairSet::EraseMarked()
{
    for (const TriggerPairKey& key : erased)
    {
        // A key can be listed twice, when a pair is marked, found again and marked once more. The
        // first pass erases it, and the second finds nothing and moves on.
        const auto found = pairs.find(key);
        // A touch found again since it was marked keeps the pair.
        if (found != pairs.end() && found->second.removed)
            pairs.erase(found);
    }
    erased.clear();
}

// The order matters: the trigger's shape comes first. The key uses the colliders' current shapes,
// so once a shape is replaced the same two colliders give a different key.
PhysicsReports::TriggerPairKey PhysicsReports::KeyOf(const Collider& trigger, const Collider& other)
{
    return {trigger.GetShape(), other.GetShape()};
}

// The body is asked as well because SendTriggerMessage also delivers to it, and its object may be
// another than the collider's.
bool PhysicsReports::HandlesTriggerStay(const Collider& collider)
{
    if (ObjectHandlesTriggerStay(collider))
        return true;
    const Rigidbody* body = collider.GetRigidbody();
    return body && ObjectHandlesTriggerStay(*body);
}

// Only records what the kit reports. Messages wait for ProcessCollisions, so no handler runs
// inside the kit's callback.
void PhysicsReports::onContact(const physicskit::ContactPair* pairs, uint32_t count)
{
    for (uint32_t index = 0; index < count; ++index)
    {
        const physicskit::ContactPair& pair = pairs[index];
        Collider* collider0 = static_cast<Collider*>(pair.shapes[0]->userData);
        Collider* collider1 = static_cast<Collider*>(pair.shapes[1]->userData);
        // Shapes of no collider (the kit's own tests, a cloth) report to nobody.
        if (!collider0 || !collider1)
            continue;
        CollisionRecord& record = *m_Collisions.emplace_back();
        record.events = pair.events;
        // A null body is kept as null. ProcessCollisions then sends to the collider of that side
        // instead.
        record.bodies[0] = static_cast<Rigidbody*>(pair.actors[0]->userData);
        record.bodies[1] = static_cast<Rigidbody*>(pair.actors[1]->userData);
        record.colliders[0] = collider0;
        record.colliders[1] = collider1;
        // The velocity is of side 0 as seen from side 1, and is stored now, before handlers can
        // change either body. A body moving at (3, 0, 0) against a static actor gives (3, 0, 0).
        record.relativeVelocity = VelocityOf(pair.actors[0]) - VelocityOf(pair.actors[1]);
        for (uint32_t point = 0; point < pair.contactCount && pair.points; ++point)
        {
            const physicskit::ContactPoint& contact = pair.points[point];
            record.impulse += FromKit(contact.impulse);
            // The loop goes on instead of stopping, so points beyond the record's room are not
            // kept but still add to the total impulse.
            if (record.contactCount == kMaxContactPointRecords)
                continue;
            ContactPointRecord& kept = record.contacts[record.contactCount++];
            kept.collider0 = collider0;
            kept.collider1 = collider1;
            kept.point = FromKit(contact.position);
            kept.normal = FromKit(contact.normal);
        }
    }
}

void PhysicsReports::onTrigger(const physicskit::TriggerPair* pairs, uint32_t count)
{
    for (uint32_t index = 0; index < count; ++index)
    {
        const physicskit::TriggerPair& pair = pairs[index];
        if (pair.flags & (physicskit::kTriggerPairRemovedTriggerShape | physicskit::kTriggerPairRemovedOtherShape))
        {
            // A removed shape may be gone: the pair's colliders come from the sets, the plain
            // set's winning, and a pair neither set knows unmarked is dropped.
            const TriggerPairKey key{pair.triggerShape, pair.otherShape};
            // Both sets are searched because a promoted pair lives in both, and both copies are
            // marked. The plain set comes second, so its entry overwrites the one from the stay
            // set. The pointer stays valid since marking erases nothing.
            const TriggerPairEntry* known = nullptr;
            for (TriggerPairSet* set : {&m_Stay, &m_Plain})
                if (TriggerPairEntry* entry = set->FindUnmarked(key))
                {
                    // Marking has to happen here, with the kit's old shape pointers.
                    // ProcessTriggerEvents builds its key from the colliders' current shapes and
                    // might no longer arrive at this pair.
                    set->Mark(key, *entry);
                    known = entry;
                }
            if (known && known->trigger && known->other)
                m_TriggerEvents.push_back({pair.status, known->trigger, known->other});
            continue;
        }
        // User data is read only when neither shape was removed, since this dereferences both.
        Collider* trigger = static_cast<Collider*>(pair.triggerShape->userData);
        Collider* other = static_cast<Collider*>(pair.otherShape->userData);
        if (trigger && other)
            m_TriggerEvents.push_back({pair.status, trigger, other});
    }
}

void PhysicsReports::ProcessReports()
{
    // The ban on immediate destruction covers all four steps. Trigger events go before stays, so a
    // pair found now can get its enter and first stay in one call, and a pair just lost gets no
    // stay. Marked pairs remain in the sets until EraseRemovedTriggerPairs.
    DestroyImmediateForbiddenScope forbidden;
    ProcessTriggerEvents();
    ProcessTriggerStay();
    ProcessCollisions();
    ProcessJointBreaks();
}

// Instance IDs are stored instead of pointers, so a joint destroyed before the dispatch is looked
// up, found missing and skipped.
void PhysicsReports::onConstraintBreak(const physicskit::ConstraintInfo* constraints, uint32_t count)
{
    for (uint32_t index = 0; index < count; ++index)
        if (auto* joint = static_cast<Kolvi::Joint*>(constraints[index].externalReference))
            m_BrokenJoints.push_back(joint->GetInstanceID());
}

void PhysicsReports::ProcessJointBreaks()
{
    for (int32_t instanceID : m_BrokenJoints)
    {
        auto* joint = dynamic_cast<Kolvi::Joint*>(DereferenceInstanceID(instanceID));
        if (!joint || !joint->GetGameObjectPtr())
            continue;
        // An inactive object gets no message, but its broken joint is still destroyed below.
        if (joint->GetGameObject().IsActive())
        {
            Vector3f linear, angular;
            joint->GetConstraintForce(linear, angular);
            // Handlers get only the strength of the linear force: (3, 4, 0) arrives as 5. The
            // angular part is not passed on.
            MessageData data = MessageData::Float(Magnitude(linear));
            joint->GetGameObject().SendMessageAny(kOnJointBreak, data);
        }
        // A handler may have destroyed it already; the forbidden scope asks for this one call.
        joint = dynamic_cast<Kolvi::Joint*>(DereferenceInstanceID(instanceID));
        if (joint && joint->GetGameObjectPtr())
        {
            // The ban is set back to true rather than to a remembered value. That is right only
            // under the scope ProcessReports opens, so this method should not run on its own.
            SetDestroyImmediateForbidden(false);
            DestroyObjectChecked(joint, true);
            SetDestroyImmediateForbidden(true);
        }
    }
    m_BrokenJoints.clear();
}

void PhysicsReports::ProcessTriggerEvents()
{
    // A handler's changes to colliders only mark pairs; the list itself is not touched meanwhile.
    for (size_t index = 0; index < m_TriggerEvents.size(); ++index)
    {
        // The record is copied, so it stays the same through the sends. Its collider pointers are
        // raw and must be alive, which is why DropPendingReportsOf removes the records of a
        // component that goes away.
        const TriggerEventRecord record = m_TriggerEvents[index];
        // A collider that has lost its shape since the report gets no message, not even an exit.
        if (!record.trigger->GetShape() || !record.other->GetShape())
            continue;
        const TriggerPairKey key = KeyOf(*record.trigger, *record.other);
        if (record.status == physicskit::kPairNotifyTouchLost)
        {
            // The pair is marked before the exit goes out, so ProcessTriggerStay passes over it in
            // the same call. The exit is sent even when neither set knew the pair.
            for (TriggerPairSet* set : {&m_Stay, &m_Plain})
                if (TriggerPairEntry* entry = set->FindUnmarked(key))
                    set->Mark(key, *entry);
            SendTriggerMessage(*record.trigger, *record.other, kOnTriggerExit);
        }
        else
        {
            // Whether anyone handles stay is decided once, at the enter. If that changes while the
            // shapes touch, the Promote methods have to bring the pair over.
            const bool stays = HandlesTriggerStay(*record.trigger) || HandlesTriggerStay(*record.other);
            (stays ? m_Stay : m_Plain).pairs[key] = {false, record.trigger, record.other};
            SendTriggerMessage(*record.trigger, *record.other, kOnTriggerEnter);
        }
    }
    m_TriggerEvents.clear();
}

void PhysicsReports::ProcessTriggerStay()
{
    // Entries go only after the dispatch, so the iteration survives what the handlers do.
    for (auto& [key, entry] : m_Stay.pairs)
    {
        if (entry.removed)
            continue;
        // An entry counts only while both colliders still have the shapes it was stored under. A
        // rebuilt shape ends the old pair here without an exit.
        if (entry.trigger && entry.other && entry.trigger->GetShape() == key.triggerShape &&
            entry.other->GetShape() == key.otherShape)
            SendTriggerMessage(*entry.trigger, *entry.other, kOnTriggerStay);
        else
            m_Stay.Mark(key, entry);
    }
}

void PhysicsReports::ProcessCollisions()
{
    struct Event
    {
        uint32_t bit;
        const MessageIdentifier& message;
    };
    // Found before lost before persists, whatever the bits' order.
    const Event events[] = {{physicskit::kPairNotifyTouchFound, kOnCollisionEnter},
                            {physicskit::kPairNotifyTouchLost, kOnCollisionExit},
                            {physicskit::kPairNotifyTouchPersists, kOnCollisionStay}};
    for (size_t index = 0; index < m_Collisions.size(); ++index)
    {
        CollisionRecord& record = m_Collisions[index];
        // One record can carry several bits. With found and persists both set, the two sides first
        // hear the enter and then the two sides hear the stay.
        for (const Event& event : events)
        {
            if (!(record.events & event.bit))
                continue;
            for (uint8_t side = 0; side < 2; ++side)
            {
                // Both sides get a pointer to the same record, and this field tells the handler
                // which side it is on, so it must be set before each send. The pointer is good
                // only during the dispatch, as the records are cleared afterwards.
                record.flipped = side;
                Kolvi::Component* receiver = record.bodies[side];
                if (!receiver)
                    receiver = record.colliders[side];
                MessageData data;
                data.type = kMessageParameterCollision;
                data.value.pointer = &record;
                receiver->SendMessage(event.message, data);
            }
        }
    }
    m_Collisions.clear();
}

// This is where pairs really leave the maps, so it must not run while either map is being
// iterated.
void PhysicsReports::EraseRemovedTriggerPairs()
{
    m_Stay.EraseMarked();
    m_Plain.EraseMarked();
}

// The pairs end silently: nothing is queued, so no exit message follows from this.
void PhysicsReports::RemoveTriggerPairsOfCollider(const Collider& collider)
{
    const auto involves = [&](const TriggerPairEntry& entry) { return entry.trigger == &collider || entry.other == &collider; };
    m_Stay.MarkWhere(involves);
    m_Plain.MarkWhere(involves);
}

// Pairs are found through the colliders' present body. The call must come while the colliders
// still name this body, or their pairs are missed.
void PhysicsReports::RemoveTriggerPairsOfRigidbody(const Rigidbody& body)
{
    const auto involves = [&](const TriggerPairEntry& entry) {
        return (entry.trigger && entry.trigger->GetRigidbody() == &body) ||
               (entry.other && entry.other->GetRigidbody() == &body);
    };
    m_Stay.MarkWhere(involves);
    m_Plain.MarkWhere(involves);
}

// Only addresses are compared and the component itself is not read. Erasing shifts the later
// records, so this belongs outside the loops over the two lists. Broken joints need no such step
// because they are held by ID.
void PhysicsReports::DropPendingReportsOf(const Kolvi::Component& component)
{
    const auto names = [&](const Kolvi::Component* named) { return named == &component; };
    m_TriggerEvents.erase(std::remove_if(m_TriggerEvents.begin(), m_TriggerEvents.end(),
                                         [&](const TriggerEventRecord& record) {
                                             return names(record.trigger) || names(record.other);
                                         }),
                          m_TriggerEvents.end());
    m_Collisions.erase(std::remove_if(m_Collisions.begin(), m_Collisions.end(),
                                      [&](const CollisionRecord& record) {
                                          return names(record.colliders[0]) || names(record.colliders[1]) ||
                                                 names(record.bodies[0]) || names(record.bodies[1]);
                                      }),
                       m_Collisions.end());
}

// Pairs are copied into the stay set and also remain in the plain one, so code that ends a pair
// has to mark it in both. The null checks come before the predicate, which lets predicates
// dereference both colliders.
template <class Picks>
void PhysicsReports::Promote(Picks picks)
{
    for (const auto& [key, entry] : m_Plain.pairs)
        if (!entry.removed && entry.trigger && entry.other && picks(entry))
            m_Stay.pairs[key] = {false, entry.trigger, entry.other};
}

void PhysicsReports::PromoteTriggerPairsOfCollider(const Collider& collider)
{
    Promote([&](const TriggerPairEntry& entry) { return entry.trigger == &collider || entry.other == &collider; });
}

// Unlike the predicate in RemoveTriggerPairsOfRigidbody, this one needs no null checks, because
// Promote has already made them.
void PhysicsReports::PromoteTriggerPairsOfRigidbody(const Rigidbody& body)
{
    Promote([&](const TriggerPairEntry& entry) {
        return entry.trigger->GetRigidbody() == &body || entry.other->GetRigidbody() == &body;
    });
}

// Drops everything without sending a message. The erased keys go together with the pairs, since
// they would otherwise name entries of a later scene state.
void PhysicsReports::Clear()
{
    m_TriggerEvents.clear();
    m_Collisions.clear();
    m_BrokenJoints.clear();
    for (TriggerPairSet* set : {&m_Stay, &m_Plain})
    {
        set->pairs.clear();
        set->erased.clear();
    }
}
