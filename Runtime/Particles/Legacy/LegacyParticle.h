#pragma once
// What the legacy particle components share: the particle record, the emitter's frame record
// handed to its animator, collider and renderer, and the four process-wide generators (emission
// counts, ellipsoid and mesh placement, animation) with their draws. Main thread only.
#include <bit>
#include <cstdint>
#include <limits>

#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Core/Utilities/ProcessRandom.h"

struct alignas(16) LegacyParticle
{
    // World space when the emitter simulates in world space, else the emitter's local space.
    Vector3f position;
    Vector3f velocity;
    float size = 0;
    float rotation = 0;
    float angularVelocity = 0;
    // Seconds left; dead at 0 or less.
    float energy = 0;
    float initialEnergy = 0;
    ColorRGBA32 color;
};

// The emitter never holds more.
constexpr uint32_t kMaxLegacyParticles = 16250;

using LegacyParticleArray = dynamic_array<LegacyParticle, 16>;

struct ParticleEmitterInfo
{
    Vector3f boundsLow{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                       std::numeric_limits<float>::infinity()};
    Vector3f boundsHigh{-std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                        -std::numeric_limits<float>::infinity()};
    float emitterSizeLimit = 0;
    // The largest size a particle may grow to; the animator raises it for size growth.
    float grownSizeLimit = 0;
    float lifeLimit = 0;
    bool worldSpace = false;
    // Set in every frame the emitter emits; cleared by construction and deactivation.
    bool emittedSinceActivation = false;
    bool emittingNow = false;

    void ResetBounds()
    {
        boundsLow = ParticleEmitterInfo().boundsLow;
        boundsHigh = ParticleEmitterInfo().boundsHigh;
    }
    void Encapsulate(const Vector3f& p)
    {
        boundsLow = Vector3f(p.x < boundsLow.x ? p.x : boundsLow.x, p.y < boundsLow.y ? p.y : boundsLow.y,
                             p.z < boundsLow.z ? p.z : boundsLow.z);
        boundsHigh = Vector3f(p.x > boundsHigh.x ? p.x : boundsHigh.x, p.y > boundsHigh.y ? p.y : boundsHigh.y,
                              p.z > boundsHigh.z ? p.z : boundsHigh.z);
    }
};

// The last particle moves into slot i; the order is not kept.
inline void RemoveLegacyParticle(LegacyParticleArray& particles, size_t i)
{
    particles[i] = particles.back();
    particles.pop_back();
}

// In [0, 1], both ends included.
inline float LegacyRandomFloat(Rand& rand)
{
    return float(rand.Get() & 0x7FFFFFu) * std::bit_cast<float>(0x34000001u);
}

// min x t + max x (1 - t) for one draw t.
inline float LegacyRandomBetween(Rand& rand, float min, float max)
{
    const float t = LegacyRandomFloat(rand);
    return min * t + max * (1.0f - t);
}

enum class LegacyGenerator
{
    kEmission,  // seed 5
    kEllipsoid, // seed 3
    kMesh,      // seed 4
    kAnimation, // seed 2
};

// Seeded at start-up and again after every scene load that replaces the scenes, so a freshly
// loaded scene plays the same particles.
Rand& GetLegacyParticleRandom(LegacyGenerator generator);
template <LegacyGenerator generator>
void ReseedLegacyParticleRandom();
// Registers (once) and removes a function among the after-scene-load callbacks: the generators'
// re-seeding, then the emitters' extra frame.
void RegisterAfterSceneLoad(void (*callback)());
void UnregisterAfterSceneLoad(void (*callback)());
