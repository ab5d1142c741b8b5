/*
 * Ages the legacy particles of one emitter and moves, recolours and resizes those that survive.
 * AdvanceFrame handles the empty array and autodestruct first, then resets the bounds and lets
 * AgeAndMoveParticles rebuild them from the living particles. The particles and the info belong to
 * the caller and are changed in place. An autodestruct request is armed by a frame that begins
 * with particles, and the game object is queued for destruction by a later frame that begins with
 * none.
 */
#include "Runtime/Particles/Legacy/ParticleAnimator.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Core/ComponentRules/ComponentRules.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Serialize/ObjectModel/MathTransfers.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"

namespace
{
// Due at once: carried out at the delayed calls' next pass.
constexpr float kDestroyAtOnce = -100.0f;

ColorRGBA32 ColorFromPacked(uint32_t packed)
{
    return ColorRGBA32(uint8_t(packed), uint8_t(packed >> 8), uint8_t(packed >> 16), uint8_t(packed >> 24));
}

void ClampDamping(float& damping)
{
    // Written so that a not-a-number damping fails the comparison and becomes 0.
    damping = damping > 0.0f ? std::min(damping, 1.0f) : 0.0f;
}
} // namespace

// Blends two channels per multiplication, the masks leaving each one eight spare bits. The weight
// is divided by 256, not 255: from 10 to 255 with s = 255 gives (245 * 255 + 10 * 256) >> 8 = 254.
// Falling channels make the differences wrap, and the masks drop the excess bits.
uint32_t LerpColor32(uint32_t from, uint32_t to, uint32_t s)
{
    const uint32_t low = ((from & 0x00FF00FFu) + ((((to & 0x00FF00FFu) - (from & 0x00FF00FFu)) * s) >> 8)) & 0x00FF00FFu;
    const uint32_t high = ((((to >> 8) & 0x00FF00FFu) - ((from & 0xFF00FF00u) >> 8)) * s + (from & 0xFF00FF00u)) &
                          0xFF00FF00u;
    return low | high;
}

template <class TransferFunction>
void ParticleAnimator::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(doesAnimateColor, "Does Animate Color?");
    transfer.Align();
    static const char* const kColorNames[] = {"colorAnimation[0]", "colorAnimation[1]", "colorAnimation[2]",
                                              "colorAnimation[3]", "colorAnimation[4]"};
    for (int i = 0; i < 5; ++i)
        transfer.Transfer(colorAnimation[i], kColorNames[i]);
    transfer.Transfer(worldRotationAxis, "worldRotationAxis");
    transfer.Transfer(localRotationAxis, "localRotationAxis");
    transfer.Transfer(sizeGrow, "sizeGrow");
    transfer.Transfer(rndForce, "rndForce");
    transfer.Transfer(force, "force");
    transfer.Transfer(damping, "damping");
    // Runs for writing too, so an out-of-range value set by a script is corrected in the member as
    // well as in the stream.
    ClampDamping(damping);
    transfer.Transfer(stopSimulation, "stopSimulation");
    // The three states are stored as one flag, so the difference between requested and armed isn't
    // saved.
    bool autodestruct = m_Autodestruct != kAutodestructOff;
    transfer.Transfer(autodestruct, "autodestruct");
    if constexpr (TransferFunction::kIsReading)
    {
        // A request already armed stays armed.
        if (!autodestruct)
            m_Autodestruct = kAutodestructOff;
        else if (m_Autodestruct == kAutodestructOff)
            m_Autodestruct = kAutodestructRequested;
    }
}

KV_IMPLEMENT_OBJECT_TRANSFER(ParticleAnimator)

void ParticleAnimator::InitializeClass()
{
    RegisterAfterSceneLoad(&ReseedLegacyParticleRandom<LegacyGenerator::kAnimation>);
}

void ParticleAnimator::CleanupClass()
{
    UnregisterAfterSceneLoad(&ReseedLegacyParticleRandom<LegacyGenerator::kAnimation>);
}

bool ParticleAnimator::AutodestructDue(const ParticleEmitterInfo& info) const
{
    if (m_Autodestruct == kAutodestructOff)
        return false;
    return m_Autodestruct == kAutodestructArmed || (info.emittedSinceActivation && !info.emittingNow);
}

void ParticleAnimator::AdvanceFrame(LegacyParticleArray& particles, ParticleEmitterInfo& info, float deltaTime)
{
    if (particles.empty())
    {
        if (AutodestructDue(info))
            DestroyObjectDelayed(GetGameObject(), kDestroyAtOnce);
        return;
    }
    // Stands before the stopSimulation test, so a frozen animator still arms its request.
    if (m_Autodestruct == kAutodestructRequested)
        m_Autodestruct = kAutodestructArmed;
    if (stopSimulation)
        return;
    info.ResetBounds();
    AgeAndMoveParticles(particles, info, deltaTime);
    // The largest size a particle can grow to over the longest life: limit 0.2, growth 1 and life
    // 3 give 0.2 * 2^3 = 1.6. Shrinking particles are largest at birth, so the emitter's own limit
    // holds.
    info.grownSizeLimit =
        sizeGrow >= 0.0f ? info.emitterSizeLimit * std::pow(1.0f + sizeGrow, info.lifeLimit) : info.emitterSizeLimit;
}

void ParticleAnimator::AgeAndMoveParticles(LegacyParticleArray& particles, ParticleEmitterInfo& info, float dt)
{
    const Transform& transform = *GetGameObject().QueryTransform();
    const Vector3f axis = info.worldSpace
                              ? worldRotationAxis + transform.TransformDirection(localRotationAxis)
                              : transform.InverseTransformDirection(worldRotationAxis) + localRotationAxis;
    // Powers of the frame time make the result independent of the frame rate: damping 0.25 over
    // two half seconds is 0.5 * 0.5, the same as over one second.
    const float dampingFactor = std::pow(damping, dt);
    const float growFactor = std::pow(1.0f + sizeGrow, dt);
    const Vector3f F = force * dt;
    const Vector3f R = rndForce * dt;
    const Vector3f A = axis * dt;
    // In reverse, because the index below grows with the energy left: a newborn particle reads the
    // high end, a dying one the low end.
    const uint32_t keys[5] = {colorAnimation[4].GetPacked(), colorAnimation[3].GetPacked(),
                              colorAnimation[2].GetPacked(), colorAnimation[1].GetPacked(),
                              colorAnimation[0].GetPacked()};
    // 4 - 0.00001 in single precision: the last key pair at most.
    const float lastKey = 4.0f - 0.00001f;
    Rand& rand = GetLegacyParticleRandom(LegacyGenerator::kAnimation);

    for (size_t i = 0; i < particles.size();)
    {
        LegacyParticle& p = particles[i];
        p.energy -= dt;
        // A not-a-number energy counts as alive.
        if (p.energy <= 0.0f)
        {
            // The last particle takes this slot, so i must not advance or that particle would miss
            // its ageing.
            RemoveLegacyParticle(particles, i);
            continue;
        }
        if (doesAnimateColor)
        {
            // Energy 0.625 of 1 gives t = 2.5, so k = 2 and s = 128, halfway between the middle
            // colour and the second. The cap keeps k + 1 within the keys when the energy exceeds
            // its initial value.
            const float t = std::min(p.energy * 4.0f / p.initialEnergy, lastKey);
            const uint32_t k = t > 0.0f ? uint32_t(t) : 0u;
            const float f = t - float(k);
            const float blend = f * 255.0f + 0.5f;
            // A not-a-number blend fails the test and gives 0, which avoids an undefined
            // conversion to an integer.
            const uint32_t s = blend > 0.0f ? std::min(uint32_t(blend), 255u) : 0u;
            p.color = ColorFromPacked(LerpColor32(keys[k], keys[k + 1], s));
        }
        Vector3f v = p.velocity;
        for (int axisIndex = 0; axisIndex < 3; ++axisIndex)
        {
            const float r = LegacyRandomFloat(rand);
            // The random part is R * (1 - 2r), between -R and R, with a separate draw for each
            // axis.
            v[axisIndex] = F[axisIndex] + dampingFactor * v[axisIndex] + (R[axisIndex] * (1.0f - r) - R[axisIndex] * r);
        }
        v = v + Cross(A, v);
        p.velocity = v;
        // Uses the velocity just updated, so this frame's forces already move the particle.
        p.position += v * dt;
        p.size *= growFactor;
        info.Encapsulate(p.position);
        p.rotation += p.angularVelocity * dt;
        ++i;
    }
}
