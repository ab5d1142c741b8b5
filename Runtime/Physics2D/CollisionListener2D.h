#pragma once
// One record per touching collider pair, however many of their fixtures touch, kept from the
// world's contact events during a step and reported after it as the six collision and trigger
// messages to the rigidbodies' and colliders' game objects. It hands every contact to the
// colliders' effectors first, and keeps the contacts an effector marked disabled: such a contact
// stays disabled at every solve until it ends. Main thread.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Physics2D/Box2D/Box2DContacts.h"

class b2Contact;
class Collider2D;
class Rigidbody2D;

enum class ContactState2D : int32_t
{
    kNone = 0,
    kEntered = 1,
    kExited = 2,
    kEnteredAndExited = 3,
    kStaying = 4,
    kSuspended = 5,
};

// The value InvalidateColliderContacts takes for fixtures rebuilt at once, whose contacts go on.
constexpr ContactState2D kContactsContinue = ContactState2D::kSuspended;

struct ContactRecord2D
{
    Rigidbody2D* rigidbodyA = nullptr;
    Rigidbody2D* rigidbodyB = nullptr;
    Collider2D* colliderA = nullptr;
    Collider2D* colliderB = nullptr;
    int32_t pointCount = 0;
    int32_t referenceCount = 0;
    Box2DLayer::ContactManifold manifold;
    ContactState2D state = ContactState2D::kNone;
    // True while the record is delivered to A's receivers.
    bool sideA = false;
    bool trigger = false;
    bool enterReported = false;
    bool enabled = true;
};

// A collision as one receiver sees it: the other side's rigidbody and collider, the normal
// pointing from the other side towards the receiver's, and the receiver's velocity relative to
// the other side's (A's receivers see B, B's see A).
struct Collision2DView
{
    Rigidbody2D* rigidbody = nullptr;
    Collider2D* collider = nullptr;
    Collider2D* ownCollider = nullptr;
    int32_t pointCount = 0;
    Vector2f points[2];
    Vector2f normal;
    Vector2f relativeVelocity;
    bool enabled = true;
};
Collision2DView ViewFromReceiver(const ContactRecord2D& record);

class CollisionListener2D final : public Box2DLayer::ContactEvents
{
public:
    void BeginContact(const Box2DLayer::ContactPair& pair) override;
    void EndContact(const Box2DLayer::ContactPair& pair) override;
    void PreSolve(const Box2DLayer::ContactPair& pair, const Box2DLayer::ContactManifold& manifold) override;

    // Every record that began, stayed or ended since the last report, as messages.
    void ReportContacts();
    // The collider's records take the state (kNone or kContactsContinue); its pending entries none.
    void InvalidateColliderContacts(const Collider2D& collider, ContactState2D state);
    void RemoveColliderContacts(const Collider2D& collider);
    void RemoveRigidbodyContacts(const Rigidbody2D& rigidbody);

    // The contact is disabled now and at every solve until it ends.
    void MarkContactDisabled(b2Contact& contact);
    bool IsContactMarked(const b2Contact& contact) const;
    size_t GetMarkedContactCount() const { return m_MarkedContacts.size(); }
    // The world goes without ending its contacts: their marks go with it.
    void ForgetMarkedContacts() { m_MarkedContacts.clear(); }

    // The record of a pair, null without one.
    const ContactRecord2D* FindRecord(const Collider2D& a, const Collider2D& b) const;
    size_t GetRecordCount() const { return m_Records.size(); }

private:
    struct PairKey
    {
        const Collider2D* first;
        const Collider2D* second;
        bool operator==(const PairKey& other) const = default;
    };
    struct PairKeyHash
    {
        size_t operator()(const PairKey& key) const;
    };
    using RecordMap = std::unordered_map<PairKey, ContactRecord2D, PairKeyHash>;
    static PairKey MakeKey(const Collider2D& a, const Collider2D& b);
    void Deliver(ContactRecord2D& entry);
    // The record of a new pair, in a node an ended pair left when there is one.
    ContactRecord2D& InsertRecord(const PairKey& key);
    // Erases the record, keeping its node; answers the next record.
    RecordMap::iterator EraseRecord(RecordMap::iterator record);

    RecordMap m_Records;
    // Nodes of ended pairs, so that steps after the first allocate nothing for new pairs.
    std::vector<RecordMap::node_type> m_FreeNodes;
    std::vector<ContactRecord2D> m_Pending;
    // Sorted by address.
    dynamic_array<const b2Contact*> m_MarkedContacts{kMemPhysics2D};
};
