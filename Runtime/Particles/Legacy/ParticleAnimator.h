#pragma once
// ParticleAnimator (class 12): ages, colours, pushes, turns and grows the particles of the
// emitter on its game object, removes the dead ones and rebuilds the emitter's bounds; with
// autodestruct on it destroys its game object once the particles are gone. The emitter calls
// it each frame after emitting. One generator (seed 2) serves every animator. Main thread only.
#include <cstdint>

#include "Runtime/Core/GameObjects/Component.h"
#include "Runtime/Particles/Legacy/LegacyParticle.h"

enum ParticleAutodestructState : int32_t
{
    kAutodestructOff = 0,
    kAutodestructRequested = 1,
    // Particles existed after the request: their end destroys the game object.
    kAutodestructArmed = 2,
};

class ParticleAnimator : public Kolvi::Component
{
    KV_DECLARE_OBJECT_CLASS(ParticleAnimator, Kolvi::Component)
    KV_DECLARE_OBJECT_TRANSFER
public:
    ParticleAnimator(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    // The animation generator's re-seeding after scene loads.
    static void InitializeClass();
    static void CleanupClass();

    void AdvanceFrame(LegacyParticleArray& particles, ParticleEmitterInfo& info, float deltaTime);
    // Whether an empty emitter's game object is to go: requested, and either armed or the
    // emitter emitted and is switched off now.
    bool AutodestructDue(const ParticleEmitterInfo& info) const;

    int32_t GetAutodestructState() const { return m_Autodestruct; }
    // What scripts set: requested for true, off for false.
    void SetAutodestruct(bool autodestruct) { m_Autodestruct = autodestruct ? kAutodestructRequested : kAutodestructOff; }

    // Radians per second about the axis' direction, in world or in the transform's axes.
    Vector3f worldRotationAxis = Vector3f::zero;
    Vector3f localRotationAxis = Vector3f::zero;
    // Per axis, the bound of a random acceleration drawn for every particle every frame.
    Vector3f rndForce = Vector3f::zero;
    // In the particles' space, untransformed.
    Vector3f force = Vector3f::zero;
    // The velocity is multiplied by damping to the power of the frame time; kept in [0, 1].
    float damping = 1.0f;
    float sizeGrow = 0.0f;
    // From birth to death.
    ColorRGBA32 colorAnimation[5] = {{255, 255, 255, 10}, {255, 255, 255, 180}, {255, 255, 255, 255},
                                     {255, 255, 255, 180}, {255, 255, 255, 10}};
    bool doesAnimateColor = true;
    bool stopSimulation = false;

protected:
    ~ParticleAnimator() override = default;

private:
    void AgeAndMoveParticles(LegacyParticleArray& particles, ParticleEmitterInfo& info, float deltaTime);

    int32_t m_Autodestruct = kAutodestructOff;
};

// The wrapping byte blend of two packed colours (red in the lowest byte) by s of 255.
uint32_t LerpColor32(uint32_t from, uint32_t to, uint32_t s);
