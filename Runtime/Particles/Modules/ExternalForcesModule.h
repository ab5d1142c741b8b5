#pragma once
// The wind zones pushing the particles: directional zones along their forward axis, spherical
// ones towards their centre with a fall-off of 1 - (distance / radius)^2. The zones are sampled
// on the main thread before the update (their transforms are main-thread state); the update job
// reads the samples only.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Particles/Modules/ParticleSystemModule.h"

class ParticleBuffer;
class WindZone;
struct ParticlePlaybackState;

// One zone as the update sees it.
struct WindZoneSample
{
    Vector3f position;
    // The zone's forward axis as its matrix holds it (not normalized).
    Vector3f axis;
    int32_t mode;
    float radius;
    // The main strength with its pulse at the sampled time.
    float strength;
};

class ExternalForcesModule : public ParticleSystemModule
{
public:
    ExternalForcesModule() : ParticleSystemModule(false), m_Samples(kMemTempAlloc) {}

    static const char* GetTypeString() { return "ExternalForcesModule"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        ParticleSystemModule::Transfer(transfer);
        transfer.Transfer(multiplier, "multiplier");
    }

    // Main thread, before an update: one sample per zone of the wind-zone list, in list order, at
    // the time shaders see.
    void PrepareUpdate();
    // Main thread, after it: the samples go.
    void EndUpdate() { m_Samples.clear(); }
    // The zone at time seconds.
    static WindZoneSample SampleWindZone(WindZone& zone, float time);

    // The zones' pushes on [first, end); a spherical zone that misses the state's bounds is
    // skipped.
    void Update(const ParticleMainSettings& settings, const ParticlePlaybackState& state, ParticleBuffer& buffer,
                size_t first, size_t end, float dt) const;

    const dynamic_array<WindZoneSample>& GetSamples() const { return m_Samples; }

    float multiplier = 1.0f;

private:
    dynamic_array<WindZoneSample> m_Samples;
};
