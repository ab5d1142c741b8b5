#pragma once
// The mixer's fast numeric forms: a quadratic 2^x and log2 over the float's bit fields, and the
// dB-to-gain conversion every level change goes through. Single precision throughout; any thread.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

// 0.05 x this is the dB-to-octave factor the mixer's data is made for (not log2 10 = 3.3219281).
constexpr float kMixerDecibelFactor = 3.3229959f;

inline float FastExp2(float x)
{
    const float y = std::max(x, -127.0f);
    // floor without the library call: truncation, one down for negative fractions.
    int32_t i = int32_t(y);
    i -= float(i) > y;
    const float r = y - float(i);
    const float power = std::bit_cast<float>(uint32_t(i + 127) << 23);
    return (1.0f + 0.6822701f * r + 0.31772992f * r * r) * power;
}

inline float FastLog2(float x)
{
    const uint32_t bits = std::bit_cast<uint32_t>(x);
    const int32_t exponent = int32_t((bits >> 23) & 0xFF);
    const float m = std::bit_cast<float>((bits & 0x807FFFFFu) | 0x3F800000u) - 1.0f;
    return float(exponent - 127) + 1.4379071f * m + m * m * (0.19438113f * m - 0.62838197f);
}

inline float DecibelToGain(float decibels)
{
    // Computed either way and then chosen, so loops over many levels vectorise.
    const float gain = FastExp2(decibels * 0.05f * kMixerDecibelFactor);
    return decibels <= -80.0f ? 0.0f : gain;
}

// The per-sample factor of an exponential average that covers `fraction` of a step in `samples`.
inline float ExponentialApproachFactor(float fraction, float samples)
{
    if (!(samples > 0.0f))
        return 1.0f;
    return 1.0f - FastExp2(std::max(FastLog2(1.0f - fraction) / samples, -127.0f));
}
