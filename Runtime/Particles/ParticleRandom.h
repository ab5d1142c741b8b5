#pragma once
// Per-particle random values. A property that differs between particles seeds a fresh generator
// with the particle's own seed plus a constant of the property, so each particle keeps its
// random choices for its whole life; a three-axis property takes draws 1, 2 and 3.
#include <cstdint>

#include "Runtime/Core/Utilities/ProcessRandom.h"

using XorShiftRandom = Rand;

inline XorShiftRandom ParticlePropertyRandom(uint32_t randomSeed, uint32_t propertySeedOffset)
{
    return XorShiftRandom(randomSeed + propertySeedOffset);
}

// The low 23 bits of a draw over [0, 1]; the largest gives exactly 1.
inline float RandomValue01(uint32_t draw)
{
    constexpr float kInverseMaximum = 1.0f / 8388607.0f;
    return float(draw & 0x7FFFFFu) * kInverseMaximum;
}

// The top 8 of a draw's low 23 bits.
inline uint8_t RandomByte(uint32_t draw)
{
    return uint8_t(draw >> 15);
}
