#pragma once
// The main scene's contact and trigger reports: recorded while the kit fetches a step's results,
// sent to the game objects as "OnTrigger..." and "OnCollision..." after the simulated poses are
// written back, with immediate destruction forbidden meanwhile. The trigger pairs touching are kept
// in two sets, those an object handles "OnTriggerStay" for and the rest, so that the stay message
// goes out every step and pairs can be dropped when a collider or body goes away. Main thread (the
// kit calls the callbacks inside the blocking fetch).
#include <array>
#include <cstdint>
#include <map>

#include "Host/PhysicsKit/SimulationEvents.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Memory/DynamicArray.h"

class Collider;
class Rigidbody;

// Forbids immediate destruction while the messages of a dispatch run, restoring what it was.
class DestroyImmediateForbiddenScope
{
public:
    DestroyImmediateForbiddenScope();
    ~DestroyImmediateForbiddenScope();
    DestroyImmediateForbiddenScope(const DestroyImmediateForbiddenScope&) = delete;
    DestroyImmediateForbiddenScope& operator=(const DestroyImmediateForbiddenScope&) = delete;

private:
    bool m_Was;
};
namespace Kolvi
{
class Component;
}

// The points a collision record keeps; the rest of a pair's points are dropped.
constexpr uint32_t kMaxContactPointRecords = 16;

struct ContactPointRecord
{
    Collider* collider0 = nullptr;
    Collider* collider1 = nullptr;
    Vector3f point;
    // As the kit reports it for side 0.
    Vector3f normal;
};

// What a contact message carries (message data type 100004) to the side flipped names.
struct CollisionRecord
{
    // Touch found (4), persists (8), lost (16).
    uint32_t events = 0;
    // 0: delivered to side 0, 1: to side 1; set while dispatching.
    uint8_t flipped = 0;
    Rigidbody* bodies[2] = {nullptr, nullptr};
    Collider* colliders[2] = {nullptr, nullptr};
    Vector3f impulse;
    // Side 0's linear velocity minus side 1's; a side that is not a dynamic body counts as still.
    Vector3f relativeVelocity;
    std::array<ContactPointRecord, kMaxContactPointRecords> contacts;
    uint32_t contactCount = 0;
};

struct TriggerEventRecord
{
    // Touch found (4) or touch lost (16).
    uint32_t status = 0;
    Collider* trigger = nullptr;
    Collider* other = nullptr;
};

class PhysicsReports final : public physicskit::SimulationEventCallback
{
public:
    // Record.
    void onContact(const physicskit::ContactPair* pairs, uint32_t count) override;
    void onTrigger(const physicskit::TriggerPair* pairs, uint32_t count) override;
    // The joints behind the broken constraints, by instance identifier.
    void onConstraintBreak(const physicskit::ConstraintInfo* constraints, uint32_t count) override;

    // Sends the trigger events, then "OnTriggerStay" for the pairs of the stay set, then the
    // collisions, each to both sides, then "OnJointBreak" for each broken joint still there, which
    // then goes; the lists are empty afterwards.
    void ProcessReports();
    // The pairs marked removed leave their sets.
    void EraseRemovedTriggerPairs();
    // Marks every pair this collider (or a collider on this body) is part of; no exit is sent.
    void RemoveTriggerPairsOfCollider(const Collider& collider);
    void RemoveTriggerPairsOfRigidbody(const Rigidbody& body);
    // The unsent reports naming the component (a collider or a body) go: it may not outlive them.
    void DropPendingReportsOf(const Kolvi::Component& component);
    // When the collider's (or body's) object handles "OnTriggerStay" now: its plain pairs join the
    // stay set from the next step.
    void PromoteTriggerPairsOfCollider(const Collider& collider);
    void PromoteTriggerPairsOfRigidbody(const Rigidbody& body);
    // Both sets, their erase lists and the unsent reports emptied.
    void Clear();

    size_t GetStayPairCount() const { return m_Stay.pairs.size(); }
    size_t GetPlainPairCount() const { return m_Plain.pairs.size(); }
    size_t GetErasePendingCount() const { return m_Stay.erased.size() + m_Plain.erased.size(); }

private:
    struct TriggerPairKey
    {
        const void* triggerShape;
        const void* otherShape;
        auto operator<=>(const TriggerPairKey&) const = default;
    };
    struct TriggerPairEntry
    {
        bool removed = false;
        Collider* trigger = nullptr;
        Collider* other = nullptr;
    };
    struct TriggerPairSet
    {
        std::map<TriggerPairKey, TriggerPairEntry> pairs;
        dynamic_array<TriggerPairKey> erased = dynamic_array<TriggerPairKey>(kMemPhysics);

        // The unmarked entry of the key, or null.
        TriggerPairEntry* FindUnmarked(const TriggerPairKey& key);
        void Mark(const TriggerPairKey& key, TriggerPairEntry& entry);
        // Marks the unmarked pairs the predicate picks.
        template <class Picks>
        void MarkWhere(Picks picks);
        void EraseMarked();
    };

    static TriggerPairKey KeyOf(const Collider& trigger, const Collider& other);
    static bool HandlesTriggerStay(const Collider& collider);
    void ProcessTriggerEvents();
    void ProcessTriggerStay();
    void ProcessCollisions();
    void ProcessJointBreaks();
    template <class Picks>
    void Promote(Picks picks);

    dynamic_array<TriggerEventRecord> m_TriggerEvents = dynamic_array<TriggerEventRecord>(kMemPhysics);
    dynamic_array<CollisionRecord> m_Collisions = dynamic_array<CollisionRecord>(kMemPhysics);
    dynamic_array<int32_t> m_BrokenJoints = dynamic_array<int32_t>(kMemPhysics);
    TriggerPairSet m_Stay;
    TriggerPairSet m_Plain;
};
