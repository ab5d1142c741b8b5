// The 3D physics calls: the collider's switch and body, the box's size, the sphere's radius and
// centre, the rigid body's settings, forces and moves, and the main scene's ray and sphere
// queries through the physics manager. The script records of contact reports.
#include "Runtime/Scripting/Bindings/PhysicsBindings.h"

#include <algorithm>
#include <vector>

#include "Runtime/Core/Utilities/InitCleanupCallbacks.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/CharacterController.h"
#include "Runtime/Physics/Joint.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/PhysicsReports.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/SphereCollider.h"
#include "Runtime/Physics/SpringJoint.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "ScriptAPI/Collisions.h"

namespace
{
// The engine hit as the script value, its collider as the collider's script object.
void WriteHit(const RaycastHit& found, KolviEngine::RaycastHit& hit)
{
    // Starting from a default value leaves nothing of the caller's old contents behind, which
    // matters because scripts may reuse one hit for many queries.
    hit = KolviEngine::RaycastHit();
    for (int axis = 0; axis < 3; ++axis)
    {
        hit.m_Point[axis] = found.m_Point[axis];
        hit.m_Normal[axis] = found.m_Normal[axis];
    }
    hit.m_FaceID = found.m_FaceID;
    hit.m_Distance = found.m_Distance;
    hit.m_UV[0] = found.m_UV.x;
    hit.m_UV[1] = found.m_UV.y;
    hit.m_Collider = static_cast<KolviEngine::Collider*>(ToScriptObject(found.m_Collider));
}

Vector3f FromScript(const KolviEngine::Vector3& v)
{
    return Vector3f(v.x, v.y, v.z);
}

// The components are copied in the order x, y, z, w with no normalising, so a quaternion of
// another length reaches the engine as the script gave it.
Quaternionf FromScript(const KolviEngine::Quaternion& q)
{
    return Quaternionf(q.x, q.y, q.z, q.w);
}

KolviEngine::Vector3 ToScript(const Vector3f& v)
{
    return KolviEngine::Vector3(v.x, v.y, v.z);
}

// The script's ray with its direction normalised; false for a direction of length 1e-5 or less,
// which meets nothing.
bool ToUnitRay(const KolviEngine::Vector3& origin, const KolviEngine::Vector3& direction, Ray& ray)
{
    const Vector3f towards(direction.x, direction.y, direction.z);
    const float length = Magnitude(towards);
    // Written as a negated "greater than" so that a NaN length is refused too; "length <= 1e-5f"
    // would let it through. The ray is left untouched on failure.
    if (!(length > 1e-5f))
        return false;
    // With a unit direction, distances along the ray are true lengths. A direction of (0, 0, 2)
    // becomes (0, 0, 1), so a maximum distance of 10 reaches 10 units, not 20.
    ray = Ray{Vector3f(origin.x, origin.y, origin.z), towards / length};
    return true;
}

// 0 stands for a missing collider in the contact records filled below.
int32_t InstanceIDOf(const Collider* collider)
{
    return collider ? collider->GetInstanceID() : 0;
}

// The hit as the script "ControllerColliderHit", held until its message has been handled.
void SendControllerHit(CharacterController& controller, const ControllerHitRecord& record)
{
    sr::Ref<KolviEngine::ControllerColliderHit> hit = sr::New<KolviEngine::ControllerColliderHit>();
    hit->m_Controller = static_cast<KolviEngine::CharacterController*>(ToScriptObject(&controller));
    hit->m_Collider = static_cast<KolviEngine::Collider*>(ToScriptObject(record.collider));
    hit->m_Point = ToScript(record.point);
    hit->m_Normal = ToScript(record.normal);
    hit->m_MoveDirection = ToScript(record.moveDirection);
    hit->m_MoveLength = record.moveLength;
    // The fields must be complete by now, as the message handler reads them during this call.
    SendControllerHitMessage(controller, reinterpret_cast<ScriptingObjectPtr>(hit.Get()));
}

} // namespace

// The physics code calls scripts only through these two function pointers. The unused parameter is
// there to fit the callback signature of the registration below.
void InstallPhysicsScriptHooks(void*)
{
    SetControllerHitSender(&SendControllerHit);
    // The lambda captures nothing, so it needs no state that could go away before the hook is
    // removed; it only adapts the converter's return type.
    SetCollisionScriptConverter([](const CollisionRecord& record) {
        return reinterpret_cast<ScriptingObjectPtr>(ConvertCollisionToScript(record));
    });
}

void RemovePhysicsScriptHooks(void*)
{
    // Clears the same two hooks that the installer sets; a hook added there needs its line here,
    // or it would stay set after cleanup.
    SetControllerHitSender(nullptr);
    SetCollisionScriptConverter(nullptr);
}

namespace
{
// The constant exists for its initialiser, which registers the pair during static initialisation.
// Its value is never read, hence the attribute.
[[maybe_unused]] const int g_PhysicsScriptHooksRegistration =
    RegisterInitCleanupCallbacksStatic(0, &InstallPhysicsScriptHooks, &RemovePhysicsScriptHooks, 0, nullptr);
} // namespace

// One record describes a contact between sides 0 and 1, and can be turned into the view of either.
// Unflipped, the receiver is side 0 and sees side 1 as the other; flipped, it is the reverse.
// Everything that depends on the side must follow the same flag, or the script would get a mix of
// both views.
KolviEngine::Collision* ConvertCollisionToScript(const CollisionRecord& record)
{
    const bool flipped = record.flipped != 0;
    const int other = flipped ? 0 : 1;
    sr::Ref<KolviEngine::Collision> collision = sr::New<KolviEngine::Collision>();
    collision->m_Rigidbody = static_cast<KolviEngine::Rigidbody*>(ToScriptObject(record.bodies[other]));
    collision->collider = static_cast<KolviEngine::Collider*>(ToScriptObject(record.colliders[other]));
    // The velocity and the contact normals take opposite signs: unflipped, the velocity is negated
    // and the normals are kept; flipped, the velocity is kept and the normals are negated. A
    // recorded velocity of (0, -3, 0) is thus reported as (0, 3, 0) when unflipped. The impulse
    // below is the same for both sides.
    collision->relativeVelocity = ToScript(flipped ? record.relativeVelocity : -record.relativeVelocity);
    collision->totalImpulse = ToScript(record.impulse);
    // The clamp bounds both the script array and the reads from the record, so a count above the
    // limit drops the surplus contacts instead of indexing beyond it.
    const uint32_t count = std::min(record.contactCount, kMaxContactPointRecords);
    collision->contactPoints = sr::Array<KolviEngine::ContactPoint>::New(count);
    for (uint32_t index = 0; index < count; ++index)
    {
        const ContactPointRecord& point = record.contacts[index];
        // A reference into the array, so the assignments fill the element in place.
        KolviEngine::ContactPoint& contact = (*collision->contactPoints)[index];
        contact.m_Point = ToScript(point.point);
        contact.m_Normal = ToScript(flipped ? -point.normal : point.normal);
        // The colliders come from the contact point itself, not from the record's pair, and swap
        // with the flag: unflipped, "this" is collider0 and "other" is collider1. Only identifiers
        // are stored.
        contact.m_ThisColliderInstanceID = InstanceIDOf(flipped ? point.collider1 : point.collider0);
        contact.m_OtherColliderInstanceID = InstanceIDOf(flipped ? point.collider0 : point.collider1);
    }
    // The local reference ends with this function; autoreleasing keeps the object alive for a
    // caller that receives a plain pointer.
    return sr::Autorelease(std::move(collision));
}

bool ICALL_Collider_get_enabled(KolviEngine::Collider* self)
{
    return RequireEngineObject<Collider>(self).GetEnabled();
}

void ICALL_Collider_set_enabled(KolviEngine::Collider* self, bool enabled)
{
    RequireEngineObject<Collider>(self).SetEnabled(enabled);
}

KolviEngine::Rigidbody* ICALL_Collider_get_attachedRigidbody(KolviEngine::Collider* self)
{
    return static_cast<KolviEngine::Rigidbody*>(ToScriptObject(RequireEngineObject<Collider>(self).GetRigidbody()));
}

void ICALL_Rigidbody_INTERNAL_CALL_AddExplosionForce(KolviEngine::Rigidbody* self, float force,
                                                    KolviEngine::Vector3* position, float radius,
                                                    float upwardsModifier, KolviEngine::ForceMode mode)
{
    // The mode crosses as a bare number, here and in the other force calls, so the script
    // enumeration must keep the numbering the engine expects.
    RequireEngineObject<Rigidbody>(self).AddExplosionForce(force, FromScript(*position), radius, upwardsModifier,
                                                           int32_t(mode));
}

void ICALL_Rigidbody_INTERNAL_CALL_AddForce(KolviEngine::Rigidbody* self, KolviEngine::Vector3* force,
                                           KolviEngine::ForceMode mode)
{
    RequireEngineObject<Rigidbody>(self).AddForce(FromScript(*force), int32_t(mode));
}

void ICALL_Rigidbody_INTERNAL_CALL_AddForceAtPosition(KolviEngine::Rigidbody* self, KolviEngine::Vector3* force,
                                                     KolviEngine::Vector3* position, KolviEngine::ForceMode mode)
{
    // Force and position have the same type, so swapping them would still compile; the engine call
    // takes the force first.
    RequireEngineObject<Rigidbody>(self).AddForceAtPosition(FromScript(*force), FromScript(*position), int32_t(mode));
}

void ICALL_Rigidbody_INTERNAL_CALL_MovePosition(KolviEngine::Rigidbody* self, KolviEngine::Vector3* position)
{
    RequireEngineObject<Rigidbody>(self).MovePosition(FromScript(*position));
}

void ICALL_Rigidbody_INTERNAL_CALL_MoveRotation(KolviEngine::Rigidbody* self, KolviEngine::Quaternion* rotation)
{
    RequireEngineObject<Rigidbody>(self).MoveRotation(FromScript(*rotation));
}

void ICALL_Rigidbody_INTERNAL_get_position(KolviEngine::Rigidbody* self, KolviEngine::Vector3* position)
{
    // The result goes out through the pointer, and only after the checked lookup, so a raised
    // exception leaves the script's variable as it was.
    const Vector3f value = RequireEngineObject<Rigidbody>(self).GetPosition();
    *position = KolviEngine::Vector3(value.x, value.y, value.z);
}

void ICALL_Rigidbody_INTERNAL_get_rotation(KolviEngine::Rigidbody* self, KolviEngine::Quaternion* rotation)
{
    const Quaternionf value = RequireEngineObject<Rigidbody>(self).GetRotation();
    *rotation = KolviEngine::Quaternion(value.x, value.y, value.z, value.w);
}

void ICALL_Rigidbody_INTERNAL_set_angularVelocity(KolviEngine::Rigidbody* self, KolviEngine::Vector3* velocity)
{
    RequireEngineObject<Rigidbody>(self).SetAngularVelocity(FromScript(*velocity));
}

void ICALL_Rigidbody_INTERNAL_set_velocity(KolviEngine::Rigidbody* self, KolviEngine::Vector3* velocity)
{
    RequireEngineObject<Rigidbody>(self).SetVelocity(FromScript(*velocity));
}

float ICALL_Rigidbody_get_angularDrag(KolviEngine::Rigidbody* self)
{
    return RequireEngineObject<Rigidbody>(self).GetAngularDrag();
}

float ICALL_Rigidbody_get_drag(KolviEngine::Rigidbody* self)
{
    return RequireEngineObject<Rigidbody>(self).GetDrag();
}

bool ICALL_Rigidbody_get_isKinematic(KolviEngine::Rigidbody* self)
{
    return RequireEngineObject<Rigidbody>(self).GetIsKinematic();
}

void ICALL_Rigidbody_set_angularDrag(KolviEngine::Rigidbody* self, float drag)
{
    RequireEngineObject<Rigidbody>(self).SetAngularDrag(drag);
}

void ICALL_Rigidbody_set_drag(KolviEngine::Rigidbody* self, float drag)
{
    RequireEngineObject<Rigidbody>(self).SetDrag(drag);
}

void ICALL_Rigidbody_set_isKinematic(KolviEngine::Rigidbody* self, bool kinematic)
{
    RequireEngineObject<Rigidbody>(self).SetIsKinematic(kinematic);
}

bool ICALL_Collider_INTERNAL_CALL_Internal_Raycast(KolviEngine::Collider* self, KolviEngine::Ray* ray,
                                                   KolviEngine::RaycastHit* hit, float maxDistance)
{
    // The collider is looked up before the hit is cleared, so a missing collider raises without
    // touching the caller's hit. After that, each failing path leaves a default hit.
    Collider& collider = RequireEngineObject<Collider>(self);
    *hit = KolviEngine::RaycastHit();
    const Vector3f direction(ray->m_Direction[0], ray->m_Direction[1], ray->m_Direction[2]);
    const float length = Magnitude(direction);
    // Only a zero or NaN length is refused here, which is looser than ToUnitRay: a direction of
    // length 1e-6 is still cast against a single collider, but meets nothing in the scene queries.
    if (!(length > 0.0f))
        return false;
    // Dividing by the length makes maxDistance and the reported distance true lengths.
    const Ray unit{Vector3f(ray->m_Origin[0], ray->m_Origin[1], ray->m_Origin[2]), direction / length};
    RayContact contact;
    if (!collider.Raycast(unit, maxDistance, contact))
        return false;
    // The contact supplies point, normal and distance; the face and texture coordinates keep the
    // defaults of the engine hit. The collider is the one asked, since the contact is not asked
    // for one.
    RaycastHit found;
    found.m_Point = contact.point;
    found.m_Normal = contact.normal;
    found.m_Distance = contact.distance;
    found.m_Collider = &collider;
    WriteHit(found, *hit);
    return true;
}

void ICALL_BoxCollider_INTERNAL_set_size(KolviEngine::BoxCollider* self, KolviEngine::Vector3* size)
{
    RequireEngineObject<BoxCollider>(self).SetSize(Vector3f(size->x, size->y, size->z));
}

void ICALL_SphereCollider_INTERNAL_get_center(KolviEngine::SphereCollider* self, KolviEngine::Vector3* center)
{
    // A reference into the collider's own data, read at once and not kept.
    const Vector3f& value = RequireEngineObject<SphereCollider>(self).GetCenter();
    *center = KolviEngine::Vector3(value.x, value.y, value.z);
}

void ICALL_SphereCollider_INTERNAL_set_center(KolviEngine::SphereCollider* self, KolviEngine::Vector3* center)
{
    RequireEngineObject<SphereCollider>(self).SetCenter(Vector3f(center->x, center->y, center->z));
}

float ICALL_SphereCollider_get_radius(KolviEngine::SphereCollider* self)
{
    return RequireEngineObject<SphereCollider>(self).GetRadius();
}

KolviEngine::Rigidbody* ICALL_Joint_get_connectedBody(KolviEngine::Joint* self)
{
    // The joint keeps a persistent pointer to the body, which has to be resolved to the object
    // before it can be turned into a script object.
    return static_cast<KolviEngine::Rigidbody*>(
        ToScriptObject(RequireEngineObject<Kolvi::Joint>(self).GetConnectedBody().Dereference()));
}

void ICALL_Joint_set_connectedBody(KolviEngine::Joint* self, KolviEngine::Rigidbody* body)
{
    // The connection is made by instance identifier, the counterpart of the dereference in the
    // getter. Only the joint is required to have an engine object here; the body is not checked
    // that way.
    PPtr<Rigidbody> connected;
    connected.SetInstanceID(scripting::ScriptingObjectToInstanceID(body));
    RequireEngineObject<Kolvi::Joint>(self).SetConnectedBody(connected);
}

void ICALL_Joint_INTERNAL_set_anchor(KolviEngine::Joint* self, KolviEngine::Vector3* anchor)
{
    RequireEngineObject<Kolvi::Joint>(self).SetAnchor(FromScript(*anchor));
}

void ICALL_SpringJoint_set_spring(KolviEngine::SpringJoint* self, float spring)
{
    // The value is passed on as given; no range is checked in this or the next two setters.
    RequireEngineObject<Kolvi::SpringJoint>(self).SetSpring(spring);
}

void ICALL_SpringJoint_set_damper(KolviEngine::SpringJoint* self, float damper)
{
    RequireEngineObject<Kolvi::SpringJoint>(self).SetDamper(damper);
}

void ICALL_SpringJoint_set_maxDistance(KolviEngine::SpringJoint* self, float distance)
{
    RequireEngineObject<Kolvi::SpringJoint>(self).SetMaxDistance(distance);
}

void ICALL_SphereCollider_set_radius(KolviEngine::SphereCollider* self, float radius)
{
    RequireEngineObject<SphereCollider>(self).SetRadius(radius);
}

bool ICALL_Physics_INTERNAL_CALL_Internal_Raycast(KolviEngine::Vector3* origin, KolviEngine::Vector3* direction,
                                                  KolviEngine::RaycastHit* hit, float maxDistance, int32_t layerMask,
                                                  KolviEngine::QueryTriggerInteraction triggerInteraction)
{
    // On a miss only the collider is cleared, and the other fields keep what the caller had in
    // them. This differs from the single-collider raycast, which resets the whole hit.
    hit->m_Collider = nullptr;
    Ray ray;
    PhysicsManager* manager = GetPhysicsManager();
    RaycastHit found;
    // The order matters: the manager is tested before it is used, and ToUnitRay must have filled
    // the ray before the query reads it. The layer mask keeps its bits in the cast, so -1 becomes
    // 0xFFFFFFFF, with all 32 layers set.
    if (!manager || !ToUnitRay(*origin, *direction, ray) ||
        !manager->Raycast(ray, found, uint32_t(layerMask), int32_t(triggerInteraction), maxDistance))
        return false;
    WriteHit(found, *hit);
    return true;
}

sr::Array<KolviEngine::RaycastHit>* ICALL_Physics_INTERNAL_CALL_RaycastAll(KolviEngine::Vector3* origin,
                                                                          KolviEngine::Vector3* direction,
                                                                          float maxDistance, int32_t layerMask,
                                                                          KolviEngine::QueryTriggerInteraction triggerInteraction)
{
    Ray ray;
    PhysicsManager* manager = GetPhysicsManager();
    // No manager or too short a direction gives an empty array, not null, so script code can loop
    // over the result without a test.
    if (!manager || !ToUnitRay(*origin, *direction, ray))
        return sr::Autorelease(sr::Array<KolviEngine::RaycastHit>::New(0));
    const std::vector<RaycastHit>& found =
        manager->RaycastAll(ray, uint32_t(layerMask), int32_t(triggerInteraction), maxDistance);
    // The array has exactly one element per hit, in the order the manager gave them; no sorting by
    // distance happens here.
    sr::Ref<sr::Array<KolviEngine::RaycastHit>> hits = sr::Array<KolviEngine::RaycastHit>::New(found.size());
    for (size_t i = 0; i < found.size(); ++i)
        WriteHit(found[i], (*hits)[i]);
    return sr::Autorelease(std::move(hits));
}

sr::Array<sr::Ref<KolviEngine::Collider>>* ICALL_Physics_INTERNAL_CALL_OverlapSphere(
    KolviEngine::Vector3* center, float radius, int32_t layerMask, KolviEngine::QueryTriggerInteraction triggerInteraction)
{
    using ColliderArray = sr::Array<sr::Ref<KolviEngine::Collider>>;
    PhysicsManager* manager = GetPhysicsManager();
    if (!manager)
        return sr::Autorelease(ColliderArray::New(0));
    // The centre and radius go to the manager unchecked, and the mask is converted bit for bit as
    // in the raycasts.
    const std::vector<Collider*>& found = manager->OverlapSphere(FromScript(*center), radius, uint32_t(layerMask),
                                                                 int32_t(triggerInteraction));
    sr::Ref<ColliderArray> colliders = ColliderArray::New(found.size());
    // Slot i matches the engine's entry i, so the order is the manager's here too.
    for (size_t i = 0; i < found.size(); ++i)
        (*colliders)[i] = static_cast<KolviEngine::Collider*>(ToScriptObject(found[i]));
    return sr::Autorelease(std::move(colliders));
}
