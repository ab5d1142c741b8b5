/*
 * Drives bodies along a surface by closing part of the gap between their speed and a wanted speed.
 * OnContactBegin changes a contact once as it starts; ApplyEffects then goes through the kept
 * contacts and pushes the bodies. Both work on the contact records the base class supplies.
 */
#include "Runtime/Physics2D/SurfaceEffector2D.h"

#include <type_traits>

#include "Runtime/Physics2D/Box2D/Box2DBody.h"
#include "Runtime/Physics2D/Box2D/Box2DContactControl.h"
#include "Runtime/Physics2D/Physics2DMath.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"

template <class TransferFunction>
void SurfaceEffector2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (!std::is_same_v<TransferFunction, RemapTransfer>)
    {
        transfer.Transfer(m_Speed, "m_Speed");
        transfer.Transfer(m_SpeedVariation, "m_SpeedVariation");
        transfer.Transfer(m_ForceScale, "m_ForceScale");
        transfer.Transfer(m_UseContactForce, "m_UseContactForce");
        transfer.Transfer(m_UseFriction, "m_UseFriction");
        transfer.Transfer(m_UseBounce, "m_UseBounce");
        transfer.Align();
    }
}
KV_IMPLEMENT_OBJECT_TRANSFER(SurfaceEffector2D)

void SurfaceEffector2D::Reset()
{
    Super::Reset();
    m_Speed = 1.0f;
    m_SpeedVariation = 0.0f;
    m_ForceScale = 0.1f;
    m_UseContactForce = false;
    m_UseFriction = true;
    m_UseBounce = true;
}

void SurfaceEffector2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Speed = ClampOrDefault(m_Speed, -kEffectorValueLimit, kEffectorValueLimit, 1.0f);
    m_SpeedVariation = ClampOrDefault(m_SpeedVariation, -kEffectorValueLimit, kEffectorValueLimit, 0.0f);
    // A fraction of the speed gap; above 1 a push would overshoot the wanted speed.
    m_ForceScale = ClampOrDefault(m_ForceScale, 0.0f, 1.0f, 0.1f);
}

// Runs once for a contact, so changing either flag later does not alter contacts that have already
// begun.
void SurfaceEffector2D::OnContactBegin(const EffectorContact2D& record)
{
    if (!m_UseFriction)
        Box2DLayer::SetContactFriction(*record.contact, 0.0f);
    if (!m_UseBounce)
        Box2DLayer::SetContactRestitution(*record.contact, 0.0f);
}

// The time step is unused: the correction is a fraction per call, so more steps per second close
// the gap sooner.
void SurfaceEffector2D::ApplyEffects(float)
{
    for (const EffectorContact2D& record : GetContacts())
    {
        const Box2DLayer::ContactManifold manifold = Box2DLayer::GetContactWorldManifold(*record.contact);
        // Drawn before the skip below, so a skipped contact still uses up one random number.
        const float draw = m_Random.Draw();
        b2Body& body = *record.otherBody;
        // Must precede the use of points[0], which means nothing without a contact point.
        if (manifold.pointCount == 0 || !IsDynamicBody(body))
            continue;
        // Box2D's normal points from A to B; this makes it point from the effector to the other
        // body.
        const Vector2f normal = record.effectorIsA ? manifold.normal : -manifold.normal;
        // On a floor the normal (0, 1) gives (1, 0), so a positive speed drives to the right; on a
        // ceiling (0, -1) gives (-1, 0).
        const Vector2f along(normal.y, -normal.x);
        // An impulse away from the centre of mass also turns the body.
        const Vector2f point = m_UseContactForce ? manifold.points[0] : Box2DLayer::GetWorldCenter(body);
        Box2DLayer::SetAwake(body, true);
        const float speed = m_Speed + m_SpeedVariation * draw;
        // The shortfall of the body's speed along the surface; taken per axis, a surface facing
        // any way but up would drive the body away from its speed instead of towards it.
        const Vector2f velocity = Box2DLayer::GetLinearVelocity(body);
        const Vector2f change = along * (speed - (velocity.x * along.x + velocity.y * along.y));
        // Scaling by mass makes the change of speed independent of it: at rest, with speed 1,
        // scale 0.1 and mass 2, the impulse is 0.2 and the body gains 0.1. A body that is too fast
        // gets a negative change and is slowed.
        Box2DLayer::ApplyLinearImpulse(body, change * (m_ForceScale * Box2DLayer::GetMass(body)), point);
    }
}
