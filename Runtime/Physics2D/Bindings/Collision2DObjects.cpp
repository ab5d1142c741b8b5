/*
 * Turns a native contact record into the managed object that script collision handlers receive.
 * The record is first put in its receiver's view; then the view's native pointers are swapped for
 * their script twins and its vectors copied, so the result does not point back into the record.
 */
#include "Runtime/Physics2D/Bindings/Collision2DObjects.h"

#include <algorithm>

#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "ScriptAPI/Collisions.h"

namespace
{
KolviEngine::Vector2 ToScript(const Vector2f& v)
{
    return KolviEngine::Vector2(v.x, v.y);
}
} // namespace

KolviEngine::Collision2D* CreateCollision2DObject(const ContactRecord2D& record)
{
    const Collision2DView view = ViewFromReceiver(record);
    sr::Ref<KolviEngine::Collision2D> collision = sr::New<KolviEngine::Collision2D>();
    collision->m_Rigidbody = static_cast<KolviEngine::Rigidbody2D*>(ToScriptObject(view.rigidbody));
    collision->collider = static_cast<KolviEngine::Collider2D*>(ToScriptObject(view.collider));
    auto* ownCollider = static_cast<KolviEngine::Collider2D*>(ToScriptObject(view.ownCollider));
    collision->relativeVelocity = ToScript(view.relativeVelocity);
    collision->enabled = view.enabled;
    // A 2D manifold has at most two points: a count of 3 is cut to 2 and a negative one becomes 0,
    // which gives an empty array.
    const int32_t count = std::clamp(view.pointCount, 0, 2);
    collision->contactPoints = sr::Array<KolviEngine::ContactPoint2D>::New(size_t(count));
    for (int32_t index = 0; index < count; ++index)
    {
        KolviEngine::ContactPoint2D& contact = (*collision->contactPoints)[size_t(index)];
        contact.m_Point = ToScript(view.points[index]);
        contact.m_Normal = ToScript(view.normal);
        contact.m_Collider = collision->collider;
        contact.m_OtherCollider = ownCollider;
    }
    return sr::Autorelease(std::move(collision));
}
