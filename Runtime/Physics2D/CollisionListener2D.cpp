/*
 * Turns the world's begin, solve and end events into one state per collider pair, and that state
 * into messages. During a step the events change m_Records; ReportContacts, called after it,
 * copies what is due into m_Pending, moves on or erases the records, and delivers from the copies.
 * Handlers can therefore add or drop records while messages go out. The invalidate and remove
 * calls work on both containers, so a pending copy learns that its collider or rigidbody has gone.
 */
#include "Runtime/Physics2D/CollisionListener2D.h"

#include <algorithm>
#include <functional>
#include <iterator>

#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/GameObjects/MessageIdentifiers.h"
#include "Runtime/Core/GameObjects/Messages.h"
#include "Runtime/Physics2D/Box2D/Box2DContactControl.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Effector2D.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

namespace
{
bool IsActiveAndEnabled(const Collider2D& collider)
{
    const Kolvi::GameObject* gameObject = collider.GetGameObjectPtr();
    return gameObject && gameObject->IsActive() && collider.GetEnabled();
}

// A side without a rigidbody, or without a Box2D body, counts as asleep and cannot by itself cause
// a stay message.
bool IsAwake(const Rigidbody2D* rigidbody)
{
    return rigidbody && rigidbody->GetBody() && !rigidbody->IsSleeping();
}

// The enter, exit or stay message of the kind, chosen from the state when delivery begins.
const MessageIdentifier& MessageFor(ContactState2D state, bool trigger)
{
    if (state == ContactState2D::kEntered)
        return trigger ? kOnTriggerEnter2D : kOnCollisionEnter2D;
    if (state == ContactState2D::kExited)
        return trigger ? kOnTriggerExit2D : kOnCollisionExit2D;
    return trigger ? kOnTriggerStay2D : kOnCollisionStay2D;
}

// With the setting on, a handler that invalidates or removes one of the entry's colliders ends
// delivery to the receivers still waiting.
bool StopsDelivery(const ContactRecord2D& entry)
{
    const Physics2DSettings* settings = GetPhysics2DSettings();
    return settings && settings->GetChangeStopsCallbacks() &&
           (entry.state == ContactState2D::kNone || entry.state == ContactState2D::kSuspended);
}
} // namespace

// Reads sideA, which Deliver sets for the send, so one record gives two opposite views. With a
// manifold normal of (0, 1), B's receivers get (0, 1) and A's get (0, -1).
Collision2DView ViewFromReceiver(const ContactRecord2D& record)
{
    Collision2DView view;
    const bool sideA = record.sideA;
    view.rigidbody = sideA ? record.rigidbodyB : record.rigidbodyA;
    view.collider = sideA ? record.colliderB : record.colliderA;
    view.ownCollider = sideA ? record.colliderA : record.colliderB;
    view.pointCount = record.pointCount;
    view.points[0] = record.manifold.points[0];
    view.points[1] = record.manifold.points[1];
    view.normal = sideA ? -record.manifold.normal : record.manifold.normal;
    view.relativeVelocity = sideA ? -record.manifold.relativeVelocity : record.manifold.relativeVelocity;
    view.enabled = record.enabled;
    return view;
}

// The mix depends on the order of the two pointers, so keys have to come from MakeKey to be found
// again.
size_t CollisionListener2D::PairKeyHash::operator()(const PairKey& key) const
{
    const size_t first = std::hash<const void*>()(key.first);
    return first ^ (std::hash<const void*>()(key.second) + 0x9E3779B97F4A7C15ull + (first << 6) + (first >> 2));
}

// The lower instance ID goes first: a pair reported as (7, 3) at its end finds the record made for
// (3, 7). Only the key is ordered; the record's A and B keep the sides of the event that began it.
CollisionListener2D::PairKey CollisionListener2D::MakeKey(const Collider2D& a, const Collider2D& b)
{
    return a.GetInstanceID() < b.GetInstanceID() ? PairKey{&a, &b} : PairKey{&b, &a};
}

// The key must not be in the map yet, or insert would return the old record and drop the reused
// node.
ContactRecord2D& CollisionListener2D::InsertRecord(const PairKey& key)
{
    if (m_FreeNodes.empty())
        return m_Records.try_emplace(key).first->second;
    RecordMap::node_type node = std::move(m_FreeNodes.back());
    m_FreeNodes.pop_back();
    node.key() = key;
    node.mapped() = ContactRecord2D();
    return m_Records.insert(std::move(node)).position->second;
}

CollisionListener2D::RecordMap::iterator CollisionListener2D::EraseRecord(RecordMap::iterator record)
{
    // Taken before the extraction, which invalidates the record's own iterator but no other.
    // Callers can therefore erase while they walk the map.
    const RecordMap::iterator next = std::next(record);
    m_FreeNodes.push_back(m_Records.extract(record));
    return next;
}

void CollisionListener2D::MarkContactDisabled(b2Contact& contact)
{
    Box2DLayer::SetContactEnabled(contact, false);
    // Inserting at the lower bound keeps the array sorted for the binary searches, and a contact
    // marked twice is stored once. std::less gives unrelated pointers a total order, which the
    // plain operator does not promise.
    const auto position = std::lower_bound(m_MarkedContacts.begin(), m_MarkedContacts.end(), &contact,
                                           std::less<const b2Contact*>());
    if (position == m_MarkedContacts.end() || *position != &contact)
        m_MarkedContacts.insert(position, &contact);
}

bool CollisionListener2D::IsContactMarked(const b2Contact& contact) const
{
    return !m_MarkedContacts.empty() && std::binary_search(m_MarkedContacts.begin(), m_MarkedContacts.end(), &contact,
                                                           std::less<const b2Contact*>());
}

void CollisionListener2D::BeginContact(const Box2DLayer::ContactPair& reported)
{
    Box2DLayer::ContactPair pair = reported;
    if (pair.contact)
    {
        Effector2D::DispatchBeginContact(pair);
        // An effector can disable the contact during the dispatch, so the flag is read again
        // before it reaches the record.
        pair.enabled = Box2DLayer::IsContactEnabled(*pair.contact);
    }
    const PairKey key = MakeKey(*pair.colliderA, *pair.colliderB);
    const auto found = m_Records.find(key);
    const bool inserted = found == m_Records.end();
    ContactRecord2D& record = inserted ? InsertRecord(key) : found->second;
    bool resumed = false;
    if (!inserted)
    {
        record.enabled = pair.enabled;
        if (record.state == ContactState2D::kEntered || record.state == ContactState2D::kStaying)
        {
            // Three touching fixture pairs begin three times: the first makes the record, the
            // other two raise the count to 3.
            ++record.referenceCount;
            return;
        }
        // A suspended pair goes on as kStaying and keeps enterReported, so no second enter is
        // sent.
        resumed = record.state == ContactState2D::kSuspended;
    }
    record.rigidbodyA = pair.colliderA->GetAttachedRigidbody(false);
    record.rigidbodyB = pair.colliderB->GetAttachedRigidbody(false);
    record.colliderA = pair.colliderA;
    record.colliderB = pair.colliderB;
    if (!resumed)
        record.enterReported = false;
    record.enabled = pair.enabled;
    // The count starts over here, so the ends of replaced fixtures have to arrive before the first
    // begin of the new ones.
    record.referenceCount = 1;
    record.sideA = false;
    record.state = resumed ? ContactState2D::kStaying : ContactState2D::kEntered;
    record.trigger = pair.sensor;
    record.pointCount = 0;
    record.manifold = Box2DLayer::ContactManifold();
}

void CollisionListener2D::EndContact(const Box2DLayer::ContactPair& pair)
{
    if (pair.contact)
    {
        Effector2D::DispatchEndContact(pair);
        // Box2D reuses contact memory: a mark left behind would disable a later contact at the
        // same address.
        const auto marked = std::lower_bound(m_MarkedContacts.begin(), m_MarkedContacts.end(), pair.contact,
                                             std::less<const b2Contact*>());
        if (marked != m_MarkedContacts.end() && *marked == pair.contact)
            m_MarkedContacts.erase(marked);
        Box2DLayer::SetContactEnabled(*pair.contact, true);
    }
    const auto found = m_Records.find(MakeKey(*pair.colliderA, *pair.colliderB));
    if (found == m_Records.end())
        return;
    ContactRecord2D& record = found->second;
    if (--record.referenceCount > 0)
        return;
    // An inactive or disabled collider drops the pair without an exit. Otherwise kNone and
    // kSuspended stay as they are for the report or a new begin to settle, and an enter not yet
    // reported becomes kEnteredAndExited so that both messages go out.
    if (!IsActiveAndEnabled(*pair.colliderA) || !IsActiveAndEnabled(*pair.colliderB))
        record.state = ContactState2D::kNone;
    else if (record.state != ContactState2D::kNone && record.state != ContactState2D::kSuspended)
        record.state = record.enterReported ? ContactState2D::kExited : ContactState2D::kEnteredAndExited;
}

void CollisionListener2D::PreSolve(const Box2DLayer::ContactPair& pair, const Box2DLayer::ContactManifold& manifold)
{
    bool enabled = pair.enabled;
    // The library enables every contact again before each solve.
    if (pair.contact && IsContactMarked(*pair.contact))
    {
        Box2DLayer::SetContactEnabled(*pair.contact, false);
        enabled = false;
    }
    const auto found = m_Records.find(MakeKey(*pair.colliderA, *pair.colliderB));
    if (found == m_Records.end())
        return;
    ContactRecord2D& record = found->second;
    record.enabled = enabled;
    if (record.state != ContactState2D::kEntered && record.state != ContactState2D::kStaying &&
        record.state != ContactState2D::kSuspended)
        return;
    record.pointCount = manifold.pointCount;
    record.manifold = manifold;
}

void CollisionListener2D::ReportContacts()
{
    for (auto it = m_Records.begin(); it != m_Records.end();)
    {
        ContactRecord2D& record = it->second;
        switch (record.state)
        {
        // The pair began and ended since the last report; two copies, enter before exit, keep the
        // messages in order.
        case ContactState2D::kEnteredAndExited:
            record.state = ContactState2D::kEntered;
            m_Pending.push_back(record);
            record.state = ContactState2D::kExited;
            m_Pending.push_back(record);
            it = EraseRecord(it);
            continue;
        // No new begin followed the rebuild, so the contact is over after all.
        case ContactState2D::kSuspended:
            record.state = ContactState2D::kExited;
            m_Pending.push_back(record);
            it = EraseRecord(it);
            continue;
        case ContactState2D::kExited:
            m_Pending.push_back(record);
            it = EraseRecord(it);
            continue;
        case ContactState2D::kNone:
            it = EraseRecord(it);
            continue;
        default:
            record.enterReported = true;
            // An enter goes out even if both bodies sleep, a stay only while one is awake. The
            // copy is made before the state changes, so it still says kEntered.
            if (record.state == ContactState2D::kEntered || IsAwake(record.rigidbodyA) || IsAwake(record.rigidbodyB))
                m_Pending.push_back(record);
            record.state = ContactState2D::kStaying;
            ++it;
        }
    }
    // A handler may end contacts, which marks their pending entries; entries are reached by
    // index since nothing appends while they are delivered.
    for (size_t i = 0; i < m_Pending.size(); ++i)
        Deliver(m_Pending[i]);
    m_Pending.clear();
}

void CollisionListener2D::Deliver(ContactRecord2D& entry)
{
    const MessageIdentifier& message = MessageFor(entry.state, entry.trigger);
    Kolvi::Component* receivers[4] = {};
    int32_t count = 0;
    const auto addSide = [&](Rigidbody2D* rigidbody, Collider2D* collider) {
        if (rigidbody)
            receivers[count++] = rigidbody;
        // The message goes to a game object, so a collider on its rigidbody's own object is left
        // out, or that object would hear the contact twice. A collider on another object than its
        // rigidbody makes a second receiver.
        if (!rigidbody || &rigidbody->GetGameObject() != collider->GetGameObjectPtr())
            receivers[count++] = collider;
    };
    addSide(entry.rigidbodyA, entry.colliderA);
    const int32_t sideACount = count;
    addSide(entry.rigidbodyB, entry.colliderB);
    for (int32_t i = 0; i < count; ++i)
    {
        const bool sideA = i < sideACount;
        MessageData data;
        if (entry.trigger)
            data = MessageData::ObjectOfClass(Collider2D::kClassID, sideA ? entry.colliderB : entry.colliderA);
        else
        {
            entry.sideA = sideA;
            data.type = kMessageParameterCollision2D;
            data.value.pointer = &entry;
        }
        if (receivers[i]->GetGameObjectPtr())
            receivers[i]->SendMessage(message, data);
        entry.sideA = false;
        if (i + 1 < count && StopsDelivery(entry))
            break;
    }
}

// Records are kept, not erased, so that ends still to come find them and count down. Those already
// kNone stay so, or a dropped contact could come back as a suspended one.
void CollisionListener2D::InvalidateColliderContacts(const Collider2D& collider, ContactState2D state)
{
    for (auto& [key, record] : m_Records)
        if ((key.first == &collider || key.second == &collider) && record.state != ContactState2D::kNone)
            record.state = state;
    for (ContactRecord2D& entry : m_Pending)
        if (entry.colliderA == &collider || entry.colliderB == &collider)
            entry.state = ContactState2D::kNone;
}

// Records hold raw pointers and go at once. Pending entries are only marked, because a handler may
// call this while Deliver holds a reference into m_Pending.
void CollisionListener2D::RemoveColliderContacts(const Collider2D& collider)
{
    for (auto it = m_Records.begin(); it != m_Records.end();)
        it = it->first.first == &collider || it->first.second == &collider ? EraseRecord(it) : std::next(it);
    for (ContactRecord2D& entry : m_Pending)
        if (entry.colliderA == &collider || entry.colliderB == &collider)
            entry.state = ContactState2D::kNone;
}

// Compares the rigidbodies stored when the contact began, not those the colliders are attached to
// now.
void CollisionListener2D::RemoveRigidbodyContacts(const Rigidbody2D& rigidbody)
{
    for (auto it = m_Records.begin(); it != m_Records.end();)
        it = it->second.rigidbodyA == &rigidbody || it->second.rigidbodyB == &rigidbody ? EraseRecord(it)
                                                                                         : std::next(it);
    for (ContactRecord2D& entry : m_Pending)
        if (entry.rigidbodyA == &rigidbody || entry.rigidbodyB == &rigidbody)
            entry.state = ContactState2D::kNone;
}

// The pointer lasts until the record is erased; its node may then serve another pair.
const ContactRecord2D* CollisionListener2D::FindRecord(const Collider2D& a, const Collider2D& b) const
{
    const auto found = m_Records.find(MakeKey(a, b));
    return found == m_Records.end() ? nullptr : &found->second;
}
