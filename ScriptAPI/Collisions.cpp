// The colliders' wrappers and the contact records' answers: a record's transform and game object
// are its body's while the body is alive, else its collider's.
#include "ScriptAPI/Collisions.h"

#include "ScriptAPI/InternalCalls.h"

namespace KolviEngine {

KV_REFLECT(Collider, "KolviEngine", "Collider", kEngineAssembly) {}
KV_REFLECT(Collider2D, "KolviEngine", "Collider2D", kEngineAssembly) {}
KV_REFLECT(BoxCollider, "KolviEngine", "BoxCollider", kEngineAssembly) {}

KV_STRUCT(ContactPoint, "KolviEngine", "ContactPoint", kEngineAssembly)
{
    KV_F(m_ThisColliderInstanceID).Private();
    KV_F(m_OtherColliderInstanceID).Private();
}
static_assert(sizeof(ContactPoint) == 32);

KV_STRUCT(ContactPoint2D, "KolviEngine", "ContactPoint2D", kEngineAssembly)
{
    KV_F(m_Collider).Private();
}

KV_REFLECT(Collision, "KolviEngine", "Collision", kEngineAssembly)
{
    KV_F(m_Rigidbody).Private();
    KV_F(collider).Private();
}

KV_REFLECT(Collision2D, "KolviEngine", "Collision2D", kEngineAssembly)
{
    KV_F(m_Rigidbody).Private();
    KV_F(collider).Private();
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
    if (Object::IsTruthy(record.m_Rigidbody.Get()))
        return *record.m_Rigidbody;
    if (!record.collider)
        sr::ThrowNullReference();
    return *record.collider;
}

} // namespace

sr::Ref<Transform> Collision::get_transform() const
{
    return ContactComponent(*this).get_transform();
}

sr::Ref<GameObject> Collision::get_gameObject() const
{
    return ContactComponent(*this).get_gameObject();
}

sr::Ref<Component> Collision::get_legacyOther() const
{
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

} // namespace KolviEngine
