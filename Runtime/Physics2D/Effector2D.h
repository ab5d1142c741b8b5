#pragma once
// Effector2D (class 248, abstract, a behaviour): the base of the components that act on the
// bodies touching the colliders of their own game object that are marked m_UsedByEffector. The
// contact listener hands every contact of such a collider to the collider's cached effector as a
// record (kept in a flat list by the effectors that keep contacts, also while disabled, and
// dropped by swapping in the last record when the contact ends); enabled effectors get a hook at
// the begin, and those in the manager's list act once after each step. With
// m_UseColliderMask its colliders meet only colliders on the mask's layers that are not on a
// static body, whatever the layer matrix says. Main thread (the hooks run inside the step).
#include <cstdint>

#include "Runtime/Core/Behaviours/Behaviour.h"
#include "Runtime/Core/GameObjects/IntrusiveList.h"
#include "Runtime/Core/Math/BitField.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Core/Utilities/ProcessRandom.h"

class b2Body;
class b2Contact;
class b2Fixture;
class Collider2D;
namespace Box2DLayer
{
struct ContactPair;
}

// One contact as one effector's side of it sees it.
struct EffectorContact2D
{
    b2Body* effectorBody = nullptr;
    Collider2D* effectorCollider = nullptr;
    b2Fixture* effectorFixture = nullptr;
    uint32_t effectorChildIndex = 0;
    b2Body* otherBody = nullptr;
    Collider2D* otherCollider = nullptr;
    b2Fixture* otherFixture = nullptr;
    uint32_t otherChildIndex = 0;
    b2Contact* contact = nullptr;
    // The effector's collider owns the contact's fixture A; the library's normal points from A
    // to B, so an effector on side B turns it round.
    bool effectorIsA = false;
};

// The random draws of the effectors that vary their force: the engine's xorshift128 generator
// from seed 0's state, not stored, running on across steps, resets and loads.
class EffectorRandom
{
public:
    // A value in 0..1, both ends included.
    float Draw() { return float(m_Generator.Get() & 0x7FFFFFu) * kScale; }

private:
    static constexpr float kScale = 1.0f / 8388607.0f;
    Rand m_Generator{0};
};

class Effector2D : public Behaviour
{
    KV_DECLARE_OBJECT_CLASS(Effector2D, Behaviour)
    KV_DECLARE_OBJECT_TRANSFER
public:
    Effector2D(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    // After loading, creation and animation: the colliders refreshed.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // The mask on, every layer accepted.
    void Reset() override;

    // The listener's entry points, each for side A then side B of the library's contact.
    static void DispatchBeginContact(const Box2DLayer::ContactPair& pair);
    static void DispatchEndContact(const Box2DLayer::ContactPair& pair);
    // Whether the collider's effector's mask decides for its pairs instead of the layer matrix.
    static bool UsesColliderMask(const Collider2D& collider);
    // The mask rule: both colliders enabled and each accepting the other.
    static bool ShouldCollide(const Collider2D& a, const Collider2D& b);
    // A collider not used by an effector accepts anything; one that is accepts the other only
    // through its effector: not ignored, on a layer of the mask, not on a static body.
    static bool AcceptsCollider(const Collider2D& collider, const Collider2D& other);

    // Inside the step, for a contact of one of its colliders that begins; the force effectors
    // take contacts as they come.
    virtual void OnContactBegin(const EffectorContact2D&) {}
    // After the step, with the step's length; called only with a contact list that is not empty.
    virtual void ApplyEffects(float timeStep) = 0;
    // Whether it keeps a contact list and joins the manager's effector list.
    virtual bool KeepsContacts() const = 0;
    virtual bool IgnoresCollider(const Collider2D& other) const;
    // When enabled: its game object's colliders used by it re-filtered, then the bodies of its
    // records woken.
    virtual void RefreshColliders();

    const dynamic_array<EffectorContact2D>& GetContacts() const { return m_Contacts; }
    ListNode<Effector2D>& GetManagerLink() { return m_ManagerLink; }
    bool GetUseColliderMask() const { return m_UseColliderMask; }
    void SetUseColliderMask(bool use) { m_UseColliderMask = use; }
    uint32_t GetColliderMask() const { return m_ColliderMask.m_Bits; }
    void SetColliderMask(uint32_t mask) { m_ColliderMask.m_Bits = mask; }

protected:
    ~Effector2D() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // The records ordered by the other body, then the other fixture, so that each body's records
    // are one run, with the list of those bodies; done again only after the list changed.
    void GroupContactsByBody();
    // The bodies of the runs in their order (grouped first), each once, dynamic or not.
    const dynamic_array<b2Body*>& GetGroupedBodies();
    // The runs of dynamic bodies, each once: f(first record, one past the run's last).
    template <class RunFunction>
    void ForEachDynamicBodyRun(RunFunction&& run);
    // The drag rules: a positive drag divides the velocity by 1 + drag × step, a positive angular
    // drag the angular velocity (when the rotation is free); nothing for a static body.
    static void ApplyDrag(b2Body& body, float drag, float angularDrag, float timeStep);

private:
    static EffectorContact2D MakeRecord(const Box2DLayer::ContactPair& pair, bool sideA);

    dynamic_array<EffectorContact2D> m_Contacts{kMemPhysics2D};
    // After grouping: each run's body, and where each run begins with the list's end last.
    dynamic_array<b2Body*> m_GroupedBodies{kMemPhysics2D};
    dynamic_array<uint32_t> m_RunStarts = dynamic_array<uint32_t>(kMemPhysics2D);
    ListNode<Effector2D> m_ManagerLink{this};
    BitField m_ColliderMask{0xFFFFFFFFu};
    bool m_UseColliderMask = true;
    bool m_ContactsGrouped = false;
};

// The bounds of the effectors' stored forces, speeds and drags, and of their angles (just short
// of a full turn either way).
constexpr float kEffectorValueLimit = 1000000.0f;
constexpr float kEffectorAngleLimit = 359.9999f;

bool IsDynamicBody(const b2Body& body);
// The centre of the world box of one child of the fixture's shape.
Vector2f ChildBoundsCenter(const b2Fixture& fixture, uint32_t childIndex);
// A stored switch of two values: anything above 1 becomes 0.
inline uint8_t ZeroUnlessBinary(uint8_t value)
{
    return value > 1 ? 0 : value;
}

template <class RunFunction>
void Effector2D::ForEachDynamicBodyRun(RunFunction&& run)
{
    GroupContactsByBody();
    const EffectorContact2D* const records = m_Contacts.data();
    for (size_t i = 0; i < m_GroupedBodies.size(); ++i)
        if (IsDynamicBody(*m_GroupedBodies[i]))
            run(records + m_RunStarts[i], records + m_RunStarts[i + 1]);
}
