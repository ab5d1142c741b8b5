#pragma once
// The mixer's fast numeric forms: a quadratic 2^x and log2 over the float's bit fields, and the
// dB-to-gain conversion every level change goes through. Single precision throughout; any thread.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

// 0.05 x this is the dB-to-octave factor the mixer's data is made for (not log2 10 = 3.3219281).
constexpr float kMixerDecibelFactor = 3.3229959f;

// 2^x for x in [-127, 128): x in fixed point with 23 fraction bits, added to the exponent bias,
// puts the integer part in the exponent field and the fraction in the mantissa (negative x too,
// by two's complement). No float comparison, so loops over many values vectorise.
inline float FastExp2InRange(float x)
{
    const uint32_t bits = uint32_t(int32_t(x * 8388608.0f)) + (127u << 23);
    const float r = std::bit_cast<float>((bits & 0x007FFFFFu) | 0x3F800000u) - 1.0f;
    const float power = std::bit_cast<float>(bits & 0xFF800000u);
    return (1.0f + 0.6822701f * r + 0.31772992f * r * r) * power;
}

inline float FastExp2(float x)
{
    // NaN takes the lower bound.
    return FastExp2InRange(x > -127.0f ? std::min(x, 127.99999f) : -127.0f);
}

inline float FastLog2(float x)
{
    const uint32_t bits = std::bit_cast<uint32_t>(x);
    const int32_t exponent = int32_t((bits >> 23) & 0xFF);
    const float m = std::bit_cast<float>((bits & 0x807FFFFFu) | 0x3F800000u) - 1.0f;
    return float(exponent - 127) + 1.4379071f * m + m * m * (0.19438113f * m - 0.62838197f);
}

// -80 dB and below (and -inf) are silence; levels over +770 dB, and NaN, are held at +770 dB so
// the octave count stays in FastExp2InRange's range. The checks work on the float's bits with
// masks instead of branches, so loops over many levels vectorise.
inline float DecibelToGain(float decibels)
{
    constexpr uint32_t kSilentBits = 0xC2A00000u;  // -80.0f: every float from it down has larger bits
    constexpr uint32_t kLoudestBits = 0x44408000u; // +770.0f
    constexpr uint32_t kLouderBits = kLoudestBits + 1;
    uint32_t bits = std::bit_cast<uint32_t>(decibels);
    const uint32_t silent = 0u - uint32_t(bits >= kSilentBits);
    const uint32_t tooLoud = 0u - uint32_t(bits - kLouderBits < 0x80000000u - kLouderBits);
    bits = ((bits & ~tooLoud) | (kLoudestBits & tooLoud)) & ~silent;
    const float gain = FastExp2InRange(std::bit_cast<float>(bits) * (0.05f * kMixerDecibelFactor));
    return std::bit_cast<float>(std::bit_cast<uint32_t>(gain) & ~silent);
}

// The per-sample factor of an exponential average that covers `fraction` of a step in `samples`.
inline float ExponentialApproachFactor(float fraction, float samples)
{
    if (!(samples > 0.0f))
        return 1.0f;
    return 1.0f - FastExp2(std::max(FastLog2(1.0f - fraction) / samples, -127.0f));
}
