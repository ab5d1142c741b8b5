#pragma once
// WorldParticleCollider (class 76): bounces the particles of the emitter on its game object off
// the 3D physics world. Each frame the emitter calls it after the animator: one ray along the
// step each moving particle just took; on a hit the particle is reflected, damped and put just
// off the surface, may tell both game objects ("OnParticleCollision"), loses energy and dies
// when spent or too slow. Without a physics module particles pass through. Main thread only.
#include "Runtime/Core/GameObjects/Component.h"
#include "Runtime/Core/Math/BitField.h"
#include "Runtime/Particles/Legacy/LegacyParticle.h"

class IRaycast;

class WorldParticleCollider : public Kolvi::Component
{
    KV_DECLARE_OBJECT_CLASS(WorldParticleCollider, Kolvi::Component)
    KV_DECLARE_OBJECT_TRANSFER
public:
    WorldParticleCollider(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    void Reset() override;

    void CollideParticles(LegacyParticleArray& particles, ParticleEmitterInfo& info, float deltaTime);

    // Removed when slower than this after a bounce.
    float m_MinKillVelocity = 0.0f;
    float m_BounceFactor = 0.5f;
    // Seconds of energy each hit takes.
    float m_CollisionEnergyLoss = 0.0f;
    BitField m_CollidesWith{0xFFFFFFFFu};
    bool m_SendCollisionMessage = false;

protected:
    ~WorldParticleCollider() override = default;

private:
    // One pass per space, so the particle loop carries no test of it.
    template <bool kWorldSpace>
    void CollidePass(IRaycast& raycast, LegacyParticleArray& particles, ParticleEmitterInfo& info, float dt);

    bool m_ToldNoPhysics = false;
};
