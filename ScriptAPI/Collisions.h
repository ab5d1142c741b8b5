#pragma once
// The records of a contact event that the physics hands to the collision messages: Collision (3D)
// and Collision2D with their contact points. The physics fills the fields; script code reads them.
#include <cstdint>

#include "ScriptAPI/ScriptTypes.h"

namespace KolviEngine {

// One point of a 3D contact (32 bytes); the two identifiers are read by no script.
struct ContactPoint
{
    KV_VALUE_TYPE(ContactPoint)

    Vector3 m_Point;
    Vector3 m_Normal;
    int32_t m_ThisColliderInstanceID = 0;
    int32_t m_OtherColliderInstanceID = 0;

    Vector3 get_point() const { return m_Point; }
    Vector3 get_normal() const { return m_Normal; }
};

// One point of a 2D contact: its collider, with no accessor.
struct ContactPoint2D
{
    KV_VALUE_TYPE(ContactPoint2D)

    sr::Ref<Collider2D> m_Collider;
};

class Collision final : public sr::Object
{
    KV_CLASS(Collision, sr::Object)
public:
    Vector3 get_relativeVelocity() const { return relativeVelocity; }
    sr::Ref<Rigidbody> get_rigidbody() const { return m_Rigidbody; }
    sr::Ref<Collider> get_collider() const { return collider; }
    // The live body's, else the collider's; a null collider then raises NullReferenceException.
    sr::Ref<Transform> get_transform() const;
    sr::Ref<GameObject> get_gameObject() const;
    sr::Ref<sr::Array<ContactPoint>> get_contactPoints() const { return contactPoints; }
    Vector3 get_totalImpulse() const { return totalImpulse; }
    // Older members: the relative velocity, always zero, and the live body else the collider.
    Vector3 get_legacyImpactForce() const { return relativeVelocity; }
    Vector3 get_legacyFrictionForce() const { return Vector3(); }
    sr::Ref<Component> get_legacyOther() const;

    Vector3 totalImpulse;
    Vector3 relativeVelocity;
    sr::Ref<Rigidbody> m_Rigidbody;
    sr::Ref<Collider> collider;
    sr::Ref<sr::Array<ContactPoint>> contactPoints;
};

class Collision2D final : public sr::Object
{
    KV_CLASS(Collision2D, sr::Object)
public:
    bool get_enabled() const { return enabled; }
    sr::Ref<Rigidbody2D> get_rigidbody() const { return m_Rigidbody; }
    sr::Ref<Collider2D> get_collider() const { return collider; }
    // As for Collision.
    sr::Ref<Transform> get_transform() const;
    sr::Ref<GameObject> get_gameObject() const;
    sr::Ref<sr::Array<ContactPoint2D>> get_contactPoints() const { return contactPoints; }
    Vector2 get_relativeVelocity() const { return relativeVelocity; }

    sr::Ref<Rigidbody2D> m_Rigidbody;
    sr::Ref<Collider2D> collider;
    sr::Ref<sr::Array<ContactPoint2D>> contactPoints;
    Vector2 relativeVelocity;
    bool enabled = false;
};

} // namespace KolviEngine

KV_SCRIPT_TYPE_NAME(KolviEngine::ContactPoint, "KolviEngine.ContactPoint")
KV_SCRIPT_TYPE_NAME(KolviEngine::ContactPoint2D, "KolviEngine.ContactPoint2D")
KV_SCRIPT_TYPE_NAME(KolviEngine::Collision, "KolviEngine.Collision")
KV_SCRIPT_TYPE_NAME(KolviEngine::Collision2D, "KolviEngine.Collision2D")
