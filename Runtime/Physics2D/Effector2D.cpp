/*
 * Keeps, for each effector, a list of the contacts its colliders take part in, and answers which
 * colliders may touch them. Begin and end dispatches add and remove records and mark the grouping
 * stale; it is rebuilt when next asked for, so that code can handle each touching body once,
 * however many contacts it has. The collider mask forms a second path, used when pairs are
 * filtered, and a load refilters the colliders so that a changed mask takes effect.
 */
#include "Runtime/Physics2D/Effector2D.h"

#include <algorithm>
#include <functional>
#include <type_traits>

#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Physics2D/Box2D/Box2DBody.h"
#include "Runtime/Physics2D/Box2D/Box2DContacts.h"
#include "Runtime/Physics2D/Box2D/Box2DFixtures.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Serialize/ObjectModel/MathTransfers.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"

namespace
{
constexpr uint32_t kMaskMetaFlags = 1;

// The collider's effector when the collider is used by one.
Effector2D* EffectorUsing(const Collider2D& collider)
{
    return collider.GetUsedByEffector() ? collider.GetEffector() : nullptr;
}

// Orders by body, then fixture, so records of one body end up side by side. std::less is used
// because a plain < on unrelated pointers has no guaranteed order. The order follows addresses and
// can differ from run to run.
bool GroupedBefore(const EffectorContact2D& a, const EffectorContact2D& b)
{
    if (a.otherBody != b.otherBody)
        return std::less<const b2Body*>()(a.otherBody, b.otherBody);
    return std::less<const b2Fixture*>()(a.otherFixture, b.otherFixture);
}
} // namespace

bool IsDynamicBody(const b2Body& body)
{
    return Box2DLayer::GetType(body) == Box2DLayer::BodyType::kDynamic;
}

// The centre of one child's box, not of the whole fixture: bounds from (1, 2) to (3, 6) give (2,
// 4).
Vector2f ChildBoundsCenter(const b2Fixture& fixture, uint32_t childIndex)
{
    Vector2f lower, upper;
    Box2DLayer::GetChildWorldBounds(fixture, int32_t(childIndex), lower, upper);
    return (lower + upper) * 0.5f;
}

Effector2D::~Effector2D()
{
    // The link is part of this object and must leave its list before the memory goes.
    m_ManagerLink.Unlink();
}

template <class TransferFunction>
void Effector2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (!std::is_same_v<TransferFunction, RemapTransfer>)
    {
        transfer.Transfer(m_UseColliderMask, "m_UseColliderMask", kMaskMetaFlags);
        transfer.Align();
        transfer.Transfer(m_ColliderMask, "m_ColliderMask", kMaskMetaFlags);
    }
}
KV_IMPLEMENT_OBJECT_TRANSFER(Effector2D)

void Effector2D::Reset()
{
    Super::Reset();
    // The mask is in use from the start with all 32 layers set, so a new effector replaces the
    // layer matrix and refuses no layer.
    m_UseColliderMask = true;
    m_ColliderMask.m_Bits = 0xFFFFFFFFu;
}

void Effector2D::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // The default mode is compared as a whole value, the others are tested as bits, since they may
    // come combined.
    if (mode == kDefaultAwakeFromLoad || (mode & (kInstantiateOrCreateFromCodeAwakeFromLoad | 0x10)))
        RefreshColliders();
}

void Effector2D::AddToManager()
{
    if (!KeepsContacts())
        return;
    if (Physics2DManager* manager = GetPhysics2DManager())
        manager->AddEffector(*this);
}

void Effector2D::RemoveFromManager()
{
    // Must give the same answer as it did in AddToManager, or the manager would keep an effector
    // that is leaving.
    if (!KeepsContacts())
        return;
    if (Physics2DManager* manager = GetPhysics2DManager())
        manager->RemoveEffector(*this);
}

// The base refuses nobody. An override that returns true wins over the mask, because it is asked
// first.
bool Effector2D::IgnoresCollider(const Collider2D&) const
{
    return false;
}

void Effector2D::RefreshColliders()
{
    const Kolvi::GameObject* gameObject = GetGameObjectPtr();
    if (!GetEnabled() || !gameObject)
        return;
    bool collected = false;
    for (int32_t i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        if (!IsDerivedFrom(gameObject->GetComponentClassIDAtIndex(i), Collider2D::kClassID))
            continue;
        // Set for any collider on the object, even one that is disabled or not used by the
        // effector; only an object with no collider at all skips the waking below.
        collected = true;
        auto& collider = static_cast<Collider2D&>(gameObject->GetComponentAtIndex(i));
        if (collider.GetEnabled() && collider.GetUsedByEffector() && !collider.GetFixtures().empty())
            collider.Refilter();
    }
    if (!collected)
        return;
    // A sleeping body would not react to the changed settings until something else woke it.
    for (const EffectorContact2D& record : m_Contacts)
        Box2DLayer::SetAwake(*record.otherBody, true);
}

// Sorts the pair into the effector's half and the other half. With sideA false, the effector's
// fields come from B and the other fields from A.
EffectorContact2D Effector2D::MakeRecord(const Box2DLayer::ContactPair& pair, bool sideA)
{
    EffectorContact2D record;
    record.effectorCollider = sideA ? pair.colliderA : pair.colliderB;
    record.effectorFixture = sideA ? pair.fixtureA : pair.fixtureB;
    record.effectorChildIndex = uint32_t(sideA ? pair.childIndexA : pair.childIndexB);
    record.effectorBody = &Box2DLayer::GetFixtureBody(*record.effectorFixture);
    record.otherCollider = sideA ? pair.colliderB : pair.colliderA;
    record.otherFixture = sideA ? pair.fixtureB : pair.fixtureA;
    record.otherChildIndex = uint32_t(sideA ? pair.childIndexB : pair.childIndexA);
    record.otherBody = &Box2DLayer::GetFixtureBody(*record.otherFixture);
    record.contact = pair.contact;
    record.effectorIsA = sideA;
    return record;
}

void Effector2D::DispatchBeginContact(const Box2DLayer::ContactPair& pair)
{
    // Both colliders can belong to effectors, so one contact may leave a record in each of them.
    for (const bool sideA : {true, false})
    {
        Effector2D* effector = EffectorUsing(sideA ? *pair.colliderA : *pair.colliderB);
        if (!effector)
            continue;
        const EffectorContact2D record = MakeRecord(pair, sideA);
        // Recorded even while the effector is disabled, so enabling it later finds the contacts
        // that already exist; only the callback waits for it to be enabled.
        if (effector->KeepsContacts())
        {
            effector->m_Contacts.push_back(record);
            effector->m_ContactsGrouped = false;
        }
        if (effector->GetEnabled())
            effector->OnContactBegin(record);
    }
}

void Effector2D::DispatchEndContact(const Box2DLayer::ContactPair& pair)
{
    for (const Collider2D* collider : {pair.colliderA, pair.colliderB})
    {
        // Asks for the effector without checking whether the collider is still used by it. If that
        // setting was turned off during the touch, the record must still go, or it would keep a
        // pointer to an ended contact.
        Effector2D* effector = collider->GetEffector();
        if (!effector)
            continue;
        dynamic_array<EffectorContact2D>& contacts = effector->m_Contacts;
        const auto found = std::find_if(contacts.begin(), contacts.end(),
                                        [&](const EffectorContact2D& record) { return record.contact == pair.contact; });
        if (found == contacts.end())
            continue;
        *found = contacts.back();
        // The last record has filled the gap, which avoids shifting the rest but breaks the sorted
        // order; hence the stale mark.
        contacts.pop_back();
        effector->m_ContactsGrouped = false;
    }
}

// One such collider in a pair is enough for the contact filter to leave the layer matrix aside.
bool Effector2D::UsesColliderMask(const Collider2D& collider)
{
    const Effector2D* effector = EffectorUsing(collider);
    return effector && effector->m_UseColliderMask;
}

bool Effector2D::ShouldCollide(const Collider2D& a, const Collider2D& b)
{
    // Each side is asked about the other, so either one can refuse the pair.
    return a.GetEnabled() && b.GetEnabled() && AcceptsCollider(a, b) && AcceptsCollider(b, a);
}

bool Effector2D::AcceptsCollider(const Collider2D& collider, const Collider2D& other)
{
    // A collider outside any effector's use has no objection; one that is marked as used but has
    // no effector refuses everything.
    if (!collider.GetUsedByEffector())
        return true;
    const Effector2D* effector = collider.GetEffector();
    if (!effector || effector->IgnoresCollider(other))
        return false;
    const Kolvi::GameObject* otherObject = other.GetGameObjectPtr();
    // Layer 5 tests bit 32 of the mask. Limiting the layer to 0..31 keeps the shift defined.
    if (!otherObject || (effector->m_ColliderMask.m_Bits & (1u << (otherObject->GetLayer() & 31u))) == 0)
        return false;
    const b2Body* otherBody = other.GetAttachedBody();
    // Kinematic bodies pass as well as dynamic ones; a collider without a body is refused.
    return otherBody && Box2DLayer::GetType(*otherBody) != Box2DLayer::BodyType::kStatic;
}

// Sorts the records and notes where each body's run begins. For records of bodies A, A, B the
// bodies are {A, B} and the starts {0, 2, 3}: run i goes from start i up to start i + 1. The
// closing entry spares the last run a special case, and with no contacts it is the only one.
void Effector2D::GroupContactsByBody()
{
    if (m_ContactsGrouped)
        return;
    std::sort(m_Contacts.begin(), m_Contacts.end(), &GroupedBefore);
    m_GroupedBodies.clear();
    m_RunStarts.clear();
    for (size_t i = 0; i < m_Contacts.size(); ++i)
        if (i == 0 || m_Contacts[i].otherBody != m_Contacts[i - 1].otherBody)
        {
            m_GroupedBodies.push_back(m_Contacts[i].otherBody);
            m_RunStarts.push_back(uint32_t(i));
        }
    m_RunStarts.push_back(uint32_t(m_Contacts.size()));
    m_ContactsGrouped = true;
}

// The returned list is rebuilt in place by the first call after a contact begins or ends, so it
// should not be held across a step.
const dynamic_array<b2Body*>& Effector2D::GetGroupedBodies()
{
    GroupContactsByBody();
    return m_GroupedBodies;
}

void Effector2D::ApplyDrag(b2Body& body, float drag, float angularDrag, float timeStep)
{
    if (Box2DLayer::GetType(body) == Box2DLayer::BodyType::kStatic)
        return;
    if (drag > 0.0f)
    {
        const Vector2f velocity = Box2DLayer::GetLinearVelocity(body);
        // Dividing, rather than subtracting a share, can slow a body but not reverse it, however
        // large the drag. A speed of 10 with drag 5 over 0.02 s becomes 10 / 1.1, about 9.09.
        const float divisor = 1.0f + drag * timeStep;
        Box2DLayer::SetLinearVelocity(body, Vector2f(velocity.x / divisor, velocity.y / divisor));
    }
    if (angularDrag > 0.0f && !Box2DLayer::IsFixedRotation(body))
        Box2DLayer::SetAngularVelocity(body, Box2DLayer::GetAngularVelocity(body) / (1.0f + angularDrag * timeStep));
}
