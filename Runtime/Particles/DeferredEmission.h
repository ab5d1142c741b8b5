#pragma once
// One emission the procedural path records instead of creating particles: when, how many, and
// how their ages spread, so that they can be made later as if emitted then.
#include <cstdint>

struct DeferredEmission
{
    // Time in the cycle of the emission.
    float time = 0.0f;
    // Particles to create.
    int32_t count = 0;
    // Age of the first particle, seconds.
    float age = 0.0f;
    // The first evenly spread particles (evenlySpread of them) are older by (i + fraction) x
    // spacing, fraction being the rate's owed share after the emission; the rest (the bursts)
    // all have the first particle's age.
    float fraction = 0.0f;
    float spacing = 0.0f;
    int32_t evenlySpread = 0;
};
