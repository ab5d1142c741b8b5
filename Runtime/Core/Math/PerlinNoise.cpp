/*
 * Computes gradient noise by splitting the absolute coordinates into a lattice cell and a
 * fraction, hashing the four cell corners through kHash, and blending their Gradient values with
 * weights from Fade. NoiseNormalized only rescales the result of Noise. The tables are built at
 * compile time and never written, so calls share no mutable state.
 */
#include "Runtime/Core/Math/PerlinNoise.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace
{
constexpr uint8_t kPermutation[256] = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,  69,  142,
    8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,  94,  252, 219, 203,
    117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136, 171, 168, 68,  175, 74,  165,
    71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,
    55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,
    18,  169, 200, 196, 135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250,
    124, 123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189,
    28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,
    129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,
    242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
    181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114,
    67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180};

// The permutation twice, so that a hash of a hash needs no wrap.
constexpr std::array<uint8_t, 512> MakeDoubled()
{
    std::array<uint8_t, 512> doubled{};
    for (int i = 0; i < 512; ++i)
        doubled[size_t(i)] = kPermutation[i & 255];
    return doubled;
}
// Noise's largest index is 255 + 255 + 1 = 511, exactly the last entry.
constexpr std::array<uint8_t, 512> kHash = MakeDoubled();

float Fade(float t)
{
    // Maps 0 to 0, 0.5 to 0.5 and 1 to 1, with zero first and second derivatives at both ends, so
    // neighbouring cells join smoothly.
    return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
}

float Lerp(float t, float a, float b)
{
    return a + t * (b - a);
}

// The gradient of the hash's twelve edges of the cube, at z = 0.
float Gradient(int32_t hash, float x, float y)
{
    // Hash 12 picks u = y and v = x with both signs positive, giving x + y; hash 8 gives y alone,
    // because its other term is z.
    const int32_t h = hash & 15;
    const float u = h < 8 ? x : y;
    const float v = h < 4 ? y : (h == 12 || h == 14 ? x : 0.0f);
    return ((h & 1) == 0 ? u : -u) + ((h & 2) == 0 ? v : -v);
}
} // namespace

namespace PerlinNoise
{
float Noise(float x, float y)
{
    x = std::fabs(x);
    y = std::fabs(y);
    // Must precede the integer conversions below, which are undefined for NaN, the result of fmod
    // on infinity.
    if (!std::isfinite(x) || !std::isfinite(y))
        return 0.0f;
    const float floorX = std::floor(x);
    const float floorY = std::floor(y);
    // Wrapping as a float first keeps huge inputs such as 3e30 within int32_t range; 300 becomes
    // cell 44.
    const int32_t cellX = int32_t(std::fmod(floorX, 256.0f)) & 255;
    const int32_t cellY = int32_t(std::fmod(floorY, 256.0f)) & 255;
    x -= floorX;
    y -= floorY;
    const float u = Fade(x);
    const float v = Fade(y);
    const int32_t a = kHash[size_t(cellX)] + cellY;
    const int32_t b = kHash[size_t(cellX) + 1] + cellY;
    const int32_t aa = kHash[size_t(a)];
    const int32_t ab = kHash[size_t(a) + 1];
    const int32_t ba = kHash[size_t(b)];
    const int32_t bb = kHash[size_t(b) + 1];
    // On a lattice point both weights are 0 and the first corner's offset is (0, 0), so the result
    // is 0.
    return Lerp(v, Lerp(u, Gradient(kHash[size_t(aa)], x, y), Gradient(kHash[size_t(ba)], x - 1.0f, y)),
                Lerp(u, Gradient(kHash[size_t(ab)], x, y - 1.0f), Gradient(kHash[size_t(bb)], x - 1.0f, y - 1.0f)));
}

float NoiseNormalized(float x, float y)
{
    // Noise of -0.69 maps to 0, 0 to about 0.465 and 0.793 to 1. Nothing is clamped.
    return (Noise(x, y) + 0.69f) / 1.483f;
}
} // namespace PerlinNoise
