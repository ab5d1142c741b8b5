#pragma once
// The records of a contact event that the physics hands to the collision messages: Collision (3D)
// and Collision2D with their contact points, and a character controller's hit. The physics fills
// the fields; script code reads them. Those holding a reference cannot be marshalled as a structure.
//
// Collider, Collider2D, BoxCollider and SphereCollider wrappers, Rigidbody, Joint and SpringJoint
// components (their rows stay unregistered until the physics module exists; AddForceAtPosition
// always passes mode 0), Physics (Raycast without a distance endless, without a mask -5, without a
// trigger mode 0, the caller's record filled in place; RaycastAll; OverlapSphere over every layer)
// and Physics2D (every depth unless told; the widget layer's raycasters cast through both): the
// four ray queries are module queries that find nothing until a physics module defines them (the
// table's MODULE_EMPTY kind: a weak default answering false, zero or an empty array; the tests
// register a world of spheres in their place), OverlapSphere's row waits for the module; the hit
// records RaycastHit and RaycastHit2D are value types, so arrays of them can be made; the contact
// points, and Collision and Collision2D, whose transform and game object are the live body's, else
// the collider's (a null collider raises NullReferenceException). ControllerColliderHit (a
// character controller's hit: CharacterController, the collider, point, normal, move direction and
// length, push a 32-bit flag, in that order; body, game object and transform are the collider's,
// asked without a liveness test). ContactPoint2D, ControllerColliderHit, RaycastHit and
// RaycastHit2D hold a reference, so the runtime's structure check (sr::CheckStructureMarshalling)
// refuses to hand them to native code with "Cannot marshal field ...".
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

// One point of a 2D contact (32 bytes): the point and normal as the receiver sees them, the other
// side's collider and the receiver's own; no accessors.
struct ContactPoint2D
{
    KV_VALUE_TYPE(ContactPoint2D)

    Vector2 m_Point;
    Vector2 m_Normal;
    sr::Ref<Collider2D> m_Collider;
    sr::Ref<Collider2D> m_OtherCollider;
};

// The collider that moves a character and stops at what it meets.
class CharacterController : public Collider
{
    KV_CLASS(CharacterController, Collider)
};

// What a character controller's move ran into. The body, game object and transform are the hit
// collider's, asked without testing whether it is still alive; a null collider raises
// NullReferenceException.
class ControllerColliderHit final : public sr::Object
{
    KV_CLASS(ControllerColliderHit, sr::Object)
public:
    sr::Ref<CharacterController> get_controller() const { return m_Controller; }
    sr::Ref<Collider> get_collider() const { return m_Collider; }
    sr::Ref<Rigidbody> get_rigidbody() const;
    sr::Ref<GameObject> get_gameObject() const;
    sr::Ref<Transform> get_transform() const;
    Vector3 get_point() const { return m_Point; }
    Vector3 get_normal() const { return m_Normal; }
    Vector3 get_moveDirection() const { return m_MoveDirection; }
    float get_moveLength() const { return m_MoveLength; }
    bool get_push() const { return m_Push != 0; }
    void set_push(bool value) { m_Push = value ? 1 : 0; }

    sr::Ref<CharacterController> m_Controller;
    sr::Ref<Collider> m_Collider;
    Vector3 m_Point;
    Vector3 m_Normal;
    Vector3 m_MoveDirection;
    float m_MoveLength = 0;
    int32_t m_Push = 0;

private:
    Collider& HitCollider() const;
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

// The 3D queries. The ray forms pass the ray's origin and direction as stored; without a mask
// every layer but layer 2 (-5) is searched, without a trigger mode the physics settings decide.
// The single-hit forms fill the caller's record in place and allocate nothing.
class Physics final : public sr::Object
{
    KV_CLASS(Physics, sr::Object)
public:
    static constexpr int32_t kDefaultRaycastLayers = -5;
    static constexpr int32_t kAllLayers = -1;

    static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                        int32_t layerMask = kDefaultRaycastLayers,
                        QueryTriggerInteraction queryTriggerInteraction = QueryTriggerInteraction::UseGlobal);
    // Without a distance the ray is endless.
    static bool Raycast(const Ray& ray, RaycastHit& hit);
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int32_t layerMask = kDefaultRaycastLayers,
                        QueryTriggerInteraction queryTriggerInteraction = QueryTriggerInteraction::UseGlobal);
    // A new array on every call; empty for a direction of (nearly) no length.
    static sr::Ref<sr::Array<RaycastHit>> RaycastAll(const Ray& ray, float maxDistance, int32_t layerMask,
                                                     QueryTriggerInteraction queryTriggerInteraction =
                                                         QueryTriggerInteraction::UseGlobal);
    static sr::Ref<sr::Array<RaycastHit>> RaycastAll(const Vector3& origin, const Vector3& direction,
                                                     float maxDistance, int32_t layerMask,
                                                     QueryTriggerInteraction queryTriggerInteraction);
    // Every layer; a new array on every call.
    static sr::Ref<sr::Array<sr::Ref<Collider>>> OverlapSphere(const Vector3& position, float radius);
};

// The 2D queries: colliders at every depth unless told.
class Physics2D final : public sr::Object
{
    KV_CLASS(Physics2D, sr::Object)
public:
    static RaycastHit2D Raycast(const Vector2& origin, const Vector2& direction, float distance, int32_t layerMask);
    static RaycastHit2D Raycast(const Vector2& origin, const Vector2& direction, float distance, int32_t layerMask,
                                float minDepth, float maxDepth);
    static sr::Ref<sr::Array<RaycastHit2D>> GetRayIntersectionAll(const Ray& ray, float distance, int32_t layerMask);
};

} // namespace KolviEngine

KV_SCRIPT_TYPE_NAME(KolviEngine::ContactPoint, "KolviEngine.ContactPoint")
KV_SCRIPT_TYPE_NAME(KolviEngine::ContactPoint2D, "KolviEngine.ContactPoint2D")
KV_SCRIPT_TYPE_NAME(KolviEngine::CharacterController, "KolviEngine.CharacterController")
KV_SCRIPT_TYPE_NAME(KolviEngine::ControllerColliderHit, "KolviEngine.ControllerColliderHit")
KV_SCRIPT_TYPE_NAME(KolviEngine::Collision, "KolviEngine.Collision")
KV_SCRIPT_TYPE_NAME(KolviEngine::Collision2D, "KolviEngine.Collision2D")
