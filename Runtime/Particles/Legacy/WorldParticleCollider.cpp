/*
 * Bounces legacy particles off the physics world by casting a ray along each particle's last step.
 * CollideParticles asks for the physics interface and picks the pass for world or local particles;
 * CollidePass casts in world space and writes hits back in the particles' own space. A hit may
 * send messages to both objects, after which the particle loses energy and is either removed or
 * added to the emitter's bounds. Since receivers can change the array, storage and count are read
 * again after a hit.
 */
#include "Runtime/Particles/Legacy/WorldParticleCollider.h"

#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/GameObjects/MessageIdentifiers.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"
#include "Runtime/Serialize/ObjectModel/MathTransfers.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"

namespace
{
// A particle that moved less than this in the frame is not tested.
constexpr float kShortestStep = 0.00001f;
// Triggers as the physics settings say.
constexpr int32_t kTriggersAsSettingsSay = 0;

void SendCollision(Kolvi::GameObject& receiver, Kolvi::GameObject& other)
{
    MessageData data = MessageData::ObjectOfClass(kClassID_GameObject, &other);
    receiver.SendMessageAny(kOnParticleCollision, data);
}

// The rotation's transpose applied: back from world into the emitter's axes.
Vector3f RotateBack(const Matrix4x4f& m, const Vector3f& v)
{
    return Vector3f(m.Get(0, 0) * v.x + m.Get(1, 0) * v.y + m.Get(2, 0) * v.z,
                    m.Get(0, 1) * v.x + m.Get(1, 1) * v.y + m.Get(2, 1) * v.z,
                    m.Get(0, 2) * v.x + m.Get(1, 2) * v.y + m.Get(2, 2) * v.z);
}
} // namespace

template <class TransferFunction>
void WorldParticleCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_BounceFactor, "m_BounceFactor");
    transfer.Transfer(m_CollisionEnergyLoss, "m_CollisionEnergyLoss");
    transfer.Transfer(m_CollidesWith, "m_CollidesWith");
    transfer.Transfer(m_SendCollisionMessage, "m_SendCollisionMessage");
    // The flag before this is a bool, so the stream is brought back to an aligned offset for the
    // float that follows.
    transfer.Align();
    transfer.Transfer(m_MinKillVelocity, "m_MinKillVelocity");
}

KV_IMPLEMENT_OBJECT_TRANSFER(WorldParticleCollider)

void WorldParticleCollider::Reset()
{
    Super::Reset();
    m_MinKillVelocity = 0.0f;
    m_BounceFactor = 0.5f;
    m_CollisionEnergyLoss = 0.0f;
    m_CollidesWith.m_Bits = 0xFFFFFFFFu;
    m_SendCollisionMessage = false;
}

void WorldParticleCollider::CollideParticles(LegacyParticleArray& particles, ParticleEmitterInfo& info, float dt)
{
    IRaycast* raycast = GetIRaycast();
    if (!raycast)
    {
        // Once per collider: it has particles to collide that no physics module answers.
        if (!m_ToldNoPhysics && !particles.empty())
        {
            m_ToldNoPhysics = true;
            KV_LOG_INFO("No physics module: world particle colliders let particles pass");
        }
        return;
    }
    if (info.worldSpace)
        CollidePass<true>(*raycast, particles, info, dt);
    else
        CollidePass<false>(*raycast, particles, info, dt);
}

template <bool kWorldSpace>
void WorldParticleCollider::CollidePass(IRaycast& raycast, LegacyParticleArray& particles, ParticleEmitterInfo& info,
                                        float dt)
{
    // Read once: the casts are calls the compiler cannot see through.
    const float killSpeedSquared = m_MinKillVelocity * m_MinKillVelocity;
    const uint32_t layers = m_CollidesWith.m_Bits;
    const Matrix4x4f toWorld =
        kWorldSpace ? Matrix4x4f::identity : GetGameObject().QueryTransform()->GetLocalToWorldMatrixNoScale();
    const Vector3f translation = toWorld.GetPosition();

    // The storage and count are taken once and again after every hit: message receivers may emit
    // or clear, and a removal shortens the array.
    LegacyParticle* data = particles.data();
    size_t count = particles.size();
    // The index moves on only past particles that stay: after a removal the same index is tested
    // again, since another particle may be there.
    for (size_t i = 0; i < count;)
    {
        const LegacyParticle& p = data[i];
        const Vector3f position = kWorldSpace ? p.position : toWorld.MultiplyPoint3(p.position);
        const Vector3f velocity = kWorldSpace ? p.velocity : toWorld.MultiplyVector3(p.velocity);
        const Vector3f step = velocity * dt;
        const float length = Magnitude(step);
        RaycastHit hit;
        // The ray starts where the step began and reaches half a size past its end: a step of 0.2
        // at size 1 casts 0.7. The negated test also skips a NaN length, and the floor keeps the
        // division away from 0.
        if (!(length >= kShortestStep) || !raycast.Raycast(Ray{position - step, step / length}, layers,
                                                           kTriggersAsSettingsSay, hit, p.size * 0.5f + length))
        {
            ++i;
            continue;
        }
        // With factor 0.5 and normal (0, 1, 0), velocity (2, -4, 0) is damped to (1, -2, 0) and
        // mirrored to (1, 2, 0), so speed along the surface is reduced as well.
        const Vector3f damped = velocity * m_BounceFactor;
        const Vector3f bounced = damped - hit.m_Normal * (2.0f * Dot(damped, hit.m_Normal));
        // Just over half a size off the surface, so the particle's edge is left clear of it by a
        // hundredth of the size.
        const Vector3f placed = hit.m_Point + hit.m_Normal * (0.51f * p.size);
        LegacyParticle& moved = particles[i];
        if constexpr (kWorldSpace)
        {
            moved.position = placed;
            moved.velocity = bounced;
        }
        else
        {
            moved.position = RotateBack(toWorld, placed - translation);
            moved.velocity = RotateBack(toWorld, bounced);
        }

        if (m_SendCollisionMessage)
        {
            Kolvi::GameObject& own = GetGameObject();
            if (Kolvi::GameObject* other = raycast.GetHitGameObject(hit))
            {
                SendCollision(own, *other);
                SendCollision(*other, own);
            }
            // A receiver that cleared the emitter ends the pass.
            if (i >= particles.size())
                break;
        }
        // Looked up again by index, because a receiver that emits may have moved the storage and
        // left the earlier references dangling.
        LegacyParticle& hitParticle = particles[i];
        hitParticle.energy -= m_CollisionEnergyLoss;
        if (!(hitParticle.energy > 0.0f) || SqrMagnitude(hitParticle.velocity) < killSpeedSquared)
        {
            RemoveLegacyParticle(particles, i);
        }
        else
        {
            // A bounce can place the particle outside the bounds gathered so far; the position is
            // already in the particles' own space.
            info.Encapsulate(hitParticle.position);
            ++i;
        }
        data = particles.data();
        count = particles.size();
    }
}
