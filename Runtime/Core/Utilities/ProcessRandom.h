#pragma once
// The xorshift128 generator behind the script API's random values. The process-wide one is
// seeded once during static initialisation from the current time in seconds, so two processes
// started in the same second draw the same sequence.
#include <cstdint>

class Rand
{
public:
    explicit Rand(uint32_t seed = 0) { SetSeed(seed); }

    // x = seed; y, z and w each follow from the previous word as word * 1812433253 + 1.
    void SetSeed(uint32_t seed)
    {
        x = seed;
        y = x * 1812433253u + 1;
        z = y * 1812433253u + 1;
        w = z * 1812433253u + 1;
    }

    // One xorshift128 step; the result is the new w.
    uint32_t Get()
    {
        const uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        return w;
    }

    uint32_t x, y, z, w;
};

Rand& GetProcessRandom();
