// The colliders' wrappers and the contact records' answers: a record's transform and game object
// are its body's while the body is alive, else its collider's.
#include "ScriptAPI/Collisions.h"

#include <limits>

#include "ScriptAPI/InternalCalls.h"

namespace KolviEngine {

// Binds the script-side physics types to the engine and answers questions about a contact. The
// rows at the top list the fields that reflection sees; the wrappers below hand their object and
// arguments to the matching InternalCalls entry and keep no state of their own. Vectors, rays and
// rotations taken by const reference are copied first, and the entry gets the copy's address, so
// the caller's value cannot change through that pointer and the pointer is good only during the
// call. The contact records call no entry directly: they pick a component and ask it for its
// transform or game object.
KV_REFLECT(Collider, "KolviEngine", "Collider", kEngineAssembly) {}
KV_REFLECT(Collider2D, "KolviEngine", "Collider2D", kEngineAssembly) {}
KV_REFLECT(BoxCollider, "KolviEngine", "BoxCollider", kEngineAssembly) {}
KV_REFLECT(SphereCollider, "KolviEngine", "SphereCollider", kEngineAssembly) {}
KV_REFLECT(Rigidbody, "KolviEngine", "Rigidbody", kEngineAssembly) {}
KV_REFLECT(Rigidbody2D, "KolviEngine", "Rigidbody2D", kEngineAssembly) {}
KV_REFLECT(Joint, "KolviEngine", "Joint", kEngineAssembly) {}
KV_REFLECT(SpringJoint, "KolviEngine", "SpringJoint", kEngineAssembly) {}
KV_REFLECT(Physics, "KolviEngine", "Physics", kEngineAssembly) {}
KV_REFLECT(Physics2D, "KolviEngine", "Physics2D", kEngineAssembly) {}

KV_STRUCT(ContactPoint, "KolviEngine", "ContactPoint", kEngineAssembly)
{
    KV_F(m_ThisColliderInstanceID).Private();
    KV_F(m_OtherColliderInstanceID).Private();
}
// The two identifiers take 8 of the 32 bytes, the point and normal 12 each. A new field or
// different padding stops the build here instead of shifting the elements of a contact array.
static_assert(sizeof(ContactPoint) == 32);

KV_STRUCT(ContactPoint2D, "KolviEngine", "ContactPoint2D", kEngineAssembly)
{
    KV_F(m_Point).Private();
    KV_F(m_Normal).Private();
    KV_F(m_Collider).Private();
    KV_F(m_OtherCollider).Private();
}

KV_REFLECT(CharacterController, "KolviEngine", "CharacterController", kEngineAssembly) {}

// Every field in the engine's order: the marshalling check reads them so.
KV_REFLECT(ControllerColliderHit, "KolviEngine", "ControllerColliderHit", kEngineAssembly)
{
    KV_F(m_Controller).Private();
    KV_F(m_Collider).Private();
    KV_F(m_Point).Private();
    KV_F(m_Normal).Private();
    KV_F(m_MoveDirection).Private();
    KV_F(m_MoveLength).Private();
    KV_F(m_Push).Private();
}

KV_REFLECT(Collision, "KolviEngine", "Collision", kEngineAssembly)
{
    KV_F(m_Rigidbody).Private();
    KV_F(collider).Private();
    KV_F(contactPoints).Private();
}

// Unlike Collision, this record lists its enabled flag too; the relative velocity has no row in
// either.
KV_REFLECT(Collision2D, "KolviEngine", "Collision2D", kEngineAssembly)
{
    KV_F(m_Rigidbody).Private();
    KV_F(collider).Private();
    KV_F(contactPoints).Private();
    KV_F(enabled).Private();
}

bool Collider::get_enabled()
{
    return InternalCalls::Collider_get_enabled(this);
}

void Collider::set_enabled(bool enabled)
{
    InternalCalls::Collider_set_enabled(this, enabled);
}

sr::Ref<Rigidbody> Collider::get_attachedRigidbody()
{
    return InternalCalls::Collider_get_attachedRigidbody(this);
}

// Tests the ray against this one collider, with no layer mask or trigger mode to choose. The ray
// is copied but the hit is not: its address goes straight through, so the entry writes into the
// caller's record.
bool Collider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance)
{
    Ray argument = ray;
    return InternalCalls::Collider_INTERNAL_CALL_Internal_Raycast(this, &argument, &hit, maxDistance);
}

sr::Ref<Rigidbody2D> Collider2D::get_attachedRigidbody()
{
    return InternalCalls::Collider2D_get_attachedRigidbody(this);
}

void BoxCollider::set_size(const Vector3& size)
{
    Vector3 argument = size;
    InternalCalls::BoxCollider_INTERNAL_set_size(this, &argument);
}

namespace {

// The body while it is alive, else the collider; a null collider raises NullReferenceException.
template <class Record>
Component& ContactComponent(const Record& record)
{
    // IsTruthy asks more than whether the reference is set: a body that has been destroyed can
    // still be referenced here, and the answer must then come from the collider. Testing only for
    // null would pick the dead body.
    if (Object::IsTruthy(record.m_Rigidbody.Get()))
        return *record.m_Rigidbody;
    // The collider is tested for null only, not for being alive. It is the last choice, so a
    // destroyed collider is still returned and its own getters decide what happens.
    if (!record.collider)
        sr::ThrowNullReference();
    return *record.collider;
}

} // namespace

// Gives the three getters below one place for the null test, so a hit without a collider raises
// before a member is called on it.
Collider& ControllerColliderHit::HitCollider() const
{
    if (!m_Collider)
        sr::ThrowNullReference();
    return *m_Collider;
}

// The record stores no body, unlike Collision. The collider is asked on each call, so the answer
// is the body it is attached to now, not necessarily the one at the time of the hit.
sr::Ref<Rigidbody> ControllerColliderHit::get_rigidbody() const
{
    return HitCollider().get_attachedRigidbody();
}

sr::Ref<GameObject> ControllerColliderHit::get_gameObject() const
{
    return HitCollider().get_gameObject();
}

sr::Ref<Transform> ControllerColliderHit::get_transform() const
{
    return HitCollider().get_transform();
}

sr::Ref<Transform> Collision::get_transform() const
{
    return ContactComponent(*this).get_transform();
}

sr::Ref<GameObject> Collision::get_gameObject() const
{
    return ContactComponent(*this).get_gameObject();
}

// Makes the same choice as ContactComponent but returns the reference itself. With no live body
// and a null collider the result is null and nothing is raised, which is why it cannot simply call
// that helper.
sr::Ref<Component> Collision::get_legacyOther() const
{
    // The namespace is spelled out because, inside a class derived from sr::Object, plain Object
    // names that base, which would hide the engine's Object with its liveness test.
    // ContactComponent is a free function and needs no such care.
    if (KolviEngine::Object::IsTruthy(m_Rigidbody.Get()))
        return m_Rigidbody;
    return collider;
}

sr::Ref<Transform> Collision2D::get_transform() const
{
    return ContactComponent(*this).get_transform();
}

sr::Ref<GameObject> Collision2D::get_gameObject() const
{
    return ContactComponent(*this).get_gameObject();
}

namespace {
// Every single-hit form is this one call, inlined into each, so none pays for another's frame.
[[gnu::always_inline]] inline bool CastRay(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance,
                                           int32_t layerMask, QueryTriggerInteraction queryTriggerInteraction)
{
    // Origin and direction arrive by value, so the parameters themselves serve as the copies whose
    // addresses are passed. The hit is a reference, so its address is that of the caller's record.
    return InternalCalls::Physics_INTERNAL_CALL_Internal_Raycast(&origin, &direction, &hit, maxDistance, layerMask,
                                                                 queryTriggerInteraction);
}
} // namespace

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      int32_t layerMask, QueryTriggerInteraction queryTriggerInteraction)
{
    return CastRay(origin, direction, hit, maxDistance, layerMask, queryTriggerInteraction);
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit)
{
    // The mask -5 is ~(1 << 2), every bit set but bit 2. This form has to name the defaults itself
    // because CastRay has none.
    return CastRay(ray.get_origin(), ray.get_direction(), hit, std::numeric_limits<float>::infinity(),
                   kDefaultRaycastLayers, QueryTriggerInteraction::UseGlobal);
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int32_t layerMask,
                      QueryTriggerInteraction queryTriggerInteraction)
{
    return CastRay(ray.get_origin(), ray.get_direction(), hit, maxDistance, layerMask, queryTriggerInteraction);
}

// Only splits the ray; the copies for the engine call are made in the overload below.
sr::Ref<sr::Array<RaycastHit>> Physics::RaycastAll(const Ray& ray, float maxDistance, int32_t layerMask,
                                                   QueryTriggerInteraction queryTriggerInteraction)
{
    return RaycastAll(ray.get_origin(), ray.get_direction(), maxDistance, layerMask, queryTriggerInteraction);
}

sr::Ref<sr::Array<RaycastHit>> Physics::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                                   int32_t layerMask, QueryTriggerInteraction queryTriggerInteraction)
{
    Vector3 from = origin, along = direction;
    return InternalCalls::Physics_INTERNAL_CALL_RaycastAll(&from, &along, maxDistance, layerMask,
                                                           queryTriggerInteraction);
}

sr::Ref<sr::Array<sr::Ref<Collider>>> Physics::OverlapSphere(const Vector3& position, float radius)
{
    Vector3 center = position;
    // The mask -1 has every bit set, so layer 2, which the default raycast mask leaves out, is
    // searched here as well.
    return InternalCalls::Physics_INTERNAL_CALL_OverlapSphere(&center, radius, kAllLayers,
                                                              QueryTriggerInteraction::UseGlobal);
}

RaycastHit2D Physics2D::Raycast(const Vector2& origin, const Vector2& direction, float distance, int32_t layerMask)
{
    // Minus to plus infinity as the depth range excludes no finite depth. The two extra arguments
    // select the six-parameter overload, so this does not call itself.
    return Raycast(origin, direction, distance, layerMask, -std::numeric_limits<float>::infinity(),
                   std::numeric_limits<float>::infinity());
}

RaycastHit2D Physics2D::Raycast(const Vector2& origin, const Vector2& direction, float distance, int32_t layerMask,
                                float minDepth, float maxDepth)
{
    Vector2 from = origin, along = direction;
    // The entry reports through this local record, which is returned whether or not something was
    // hit. If nothing is written to it, the caller receives it as constructed and has to tell a
    // miss from its contents, since there is no bool as in Physics::Raycast.
    RaycastHit2D hit;
    InternalCalls::Physics2D_INTERNAL_CALL_Internal_Raycast(&from, &along, distance, layerMask, minDepth, maxDepth,
                                                            &hit);
    return hit;
}

// Takes a 3D ray, unlike the two Raycast forms above, which work in the plane with Vector2 values.
sr::Ref<sr::Array<RaycastHit2D>> Physics2D::GetRayIntersectionAll(const Ray& ray, float distance, int32_t layerMask)
{
    Ray copy = ray;
    return InternalCalls::Physics2D_INTERNAL_CALL_GetRayIntersectionAll(&copy, distance, layerMask);
}

void Rigidbody::set_velocity(const Vector3& velocity)
{
    Vector3 copy = velocity;
    InternalCalls::Rigidbody_INTERNAL_set_velocity(this, &copy);
}

void Rigidbody::set_angularVelocity(const Vector3& velocity)
{
    Vector3 copy = velocity;
    InternalCalls::Rigidbody_INTERNAL_set_angularVelocity(this, &copy);
}

float Rigidbody::get_drag()
{
    return InternalCalls::Rigidbody_get_drag(this);
}

// The value is passed on as given; no range is applied on this side. The same holds for the other
// float setters in this file.
void Rigidbody::set_drag(float drag)
{
    InternalCalls::Rigidbody_set_drag(this, drag);
}

float Rigidbody::get_angularDrag()
{
    return InternalCalls::Rigidbody_get_angularDrag(this);
}

void Rigidbody::set_angularDrag(float drag)
{
    InternalCalls::Rigidbody_set_angularDrag(this, drag);
}

bool Rigidbody::get_isKinematic()
{
    return InternalCalls::Rigidbody_get_isKinematic(this);
}

void Rigidbody::set_isKinematic(bool kinematic)
{
    InternalCalls::Rigidbody_set_isKinematic(this, kinematic);
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode)
{
    Vector3 copy = force;
    InternalCalls::Rigidbody_INTERNAL_CALL_AddForce(this, &copy, mode);
}

void Rigidbody::AddForceAtPosition(const Vector3& force, const Vector3& position)
{
    Vector3 forceCopy = force, positionCopy = position;
    // The mode is fixed to ForceMode::Force because the signature offers none. AddForce passes on
    // a chosen mode, but takes no position.
    InternalCalls::Rigidbody_INTERNAL_CALL_AddForceAtPosition(this, &forceCopy, &positionCopy, ForceMode::Force);
}

void Rigidbody::AddExplosionForce(float explosionForce, const Vector3& explosionPosition, float explosionRadius,
                                  float upwardsModifier, ForceMode mode)
{
    Vector3 copy = explosionPosition;
    // Only the position needs a copy; the floats and the mode travel by value.
    InternalCalls::Rigidbody_INTERNAL_CALL_AddExplosionForce(this, explosionForce, &copy, explosionRadius,
                                                             upwardsModifier, mode);
}

Vector3 Rigidbody::get_position()
{
    // A float such as the drag comes back as the entry's own return value. Vectors and rotations
    // go through sr::CallWithResult instead, which takes the entry as a template argument and
    // yields its result by value.
    return sr::CallWithResult<InternalCalls::Rigidbody_INTERNAL_get_position>(this);
}

Quaternion Rigidbody::get_rotation()
{
    return sr::CallWithResult<InternalCalls::Rigidbody_INTERNAL_get_rotation>(this);
}

void Rigidbody::MovePosition(const Vector3& position)
{
    Vector3 copy = position;
    InternalCalls::Rigidbody_INTERNAL_CALL_MovePosition(this, &copy);
}

void Rigidbody::MoveRotation(const Quaternion& rotation)
{
    Quaternion copy = rotation;
    InternalCalls::Rigidbody_INTERNAL_CALL_MoveRotation(this, &copy);
}

sr::Ref<Rigidbody> Joint::get_connectedBody()
{
    return InternalCalls::Joint_get_connectedBody(this);
}

// The pointer goes on unchanged and is not tested here, so a null body reaches the entry as null.
void Joint::set_connectedBody(Rigidbody* body)
{
    InternalCalls::Joint_set_connectedBody(this, body);
}

void Joint::set_anchor(const Vector3& anchor)
{
    Vector3 copy = anchor;
    InternalCalls::Joint_INTERNAL_set_anchor(this, &copy);
}

void SpringJoint::set_spring(float spring)
{
    InternalCalls::SpringJoint_set_spring(this, spring);
}

void SpringJoint::set_damper(float damper)
{
    InternalCalls::SpringJoint_set_damper(this, damper);
}

void SpringJoint::set_maxDistance(float distance)
{
    InternalCalls::SpringJoint_set_maxDistance(this, distance);
}

Vector3 SphereCollider::get_center()
{
    return sr::CallWithResult<InternalCalls::SphereCollider_INTERNAL_get_center>(this);
}

void SphereCollider::set_center(const Vector3& center)
{
    Vector3 copy = center;
    InternalCalls::SphereCollider_INTERNAL_set_center(this, &copy);
}

float SphereCollider::get_radius()
{
    return InternalCalls::SphereCollider_get_radius(this);
}

void SphereCollider::set_radius(float radius)
{
    InternalCalls::SphereCollider_set_radius(this, radius);
}

} // namespace KolviEngine
