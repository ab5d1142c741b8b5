// The plane's improved noise checked against a transcription of the reference algorithm (three
// dimensions, z = 0), on a thousand points of both signs, and its rest points.
#include "Runtime/Core/Math/PerlinNoise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
// The published reference, as written: its permutation, fade, lerp and gradient over 3D.
struct ReferenceNoise
{
    // Doubled so that p[A + 1] stays in range: A reaches 255 + 255 = 510.
    int p[512];
    ReferenceNoise()
    {
        static const int permutation[256] = {
            151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,
            69,  142, 8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,
            94,  252, 219, 203, 117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136,
            171, 168, 68,  175, 74,  165, 71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122,
            60,  211, 133, 230, 220, 105, 92,  41,  55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161,
            1,   216, 80,  73,  209, 76,  132, 187, 208, 89,  18,  169, 200, 196, 135, 130, 116, 188, 159, 86,
            164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250, 124, 123, 5,   202, 38,  147, 118, 126,
            255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189, 28,  42,  223, 183, 170, 213,
            119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,   129, 22,  39,  253,
            19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,  242, 193,
            238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
            181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,
            222, 114, 67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180};
        for (int i = 0; i < 256; ++i)
            p[256 + i] = p[i] = permutation[i];
    }
    static float fade(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }
    static float lerp(float t, float a, float b) { return a + t * (b - a); }
    static float grad(int hash, float x, float y, float z)
    {
        int h = hash & 15;
        // Hashes from 4 up, except 12 and 14, use z as the second term. That term is zero in the
        // layer that decides the result when z = 0.
        float u = h < 8 ? x : y, v = h < 4 ? y : h == 12 || h == 14 ? x : z;
        return ((h & 1) == 0 ? u : -u) + ((h & 2) == 0 ? v : -v);
    }
    float noise(float x, float y, float z) const
    {
        // The mask wraps the cell to 256 units, so 300 becomes 44. It also turns the floor of a
        // negative coordinate into a valid index, -1 becoming 255.
        int X = (int)std::floor(x) & 255, Y = (int)std::floor(y) & 255, Z = (int)std::floor(z) & 255;
        x -= std::floor(x);
        y -= std::floor(y);
        z -= std::floor(z);
        // For z = 0 the weight w is fade(0) = 0, so the outer lerp returns its first layer. This
        // is what makes the 3D reference comparable with the plane's noise.
        float u = fade(x), v = fade(y), w = fade(z);
        int A = p[X] + Y, AA = p[A] + Z, AB = p[A + 1] + Z, B = p[X + 1] + Y, BA = p[B] + Z, BB = p[B + 1] + Z;
        return lerp(w,
                    lerp(v, lerp(u, grad(p[AA], x, y, z), grad(p[BA], x - 1, y, z)),
                         lerp(u, grad(p[AB], x, y - 1, z), grad(p[BB], x - 1, y - 1, z))),
                    lerp(v, lerp(u, grad(p[AA + 1], x, y, z - 1), grad(p[BA + 1], x - 1, y, z - 1)),
                         lerp(u, grad(p[AB + 1], x, y - 1, z - 1), grad(p[BB + 1], x - 1, y - 1, z - 1))));
    }
};

TEST(PerlinNoiseTest, AgreesWithTheReferenceAtTheAbsoluteValues)
{
    const ReferenceNoise reference;
    // The fixed seed repeats the same points on each run, so a failure can be reproduced.
    std::mt19937 random(5);
    // The range passes 256 on both sides, which exercises the wrap as well as the sign handling.
    std::uniform_real_distribution<float> coordinate(-300.0f, 300.0f);
    for (int i = 0; i < 1000; ++i)
    {
        const float x = coordinate(random);
        const float y = coordinate(random);
        // The absolute values are taken here because the reference is not symmetric: -0.25 falls
        // in cell 255 with fraction 0.75, not in cell 0 with fraction 0.25.
        const float expected = reference.noise(std::fabs(x), std::fabs(y), 0.0f);
        // ASSERT_NEAR ends the test at the first mismatch and prints the point, instead of
        // repeating the failure for up to a thousand points.
        ASSERT_NEAR(PerlinNoise::Noise(x, y), expected, 1e-6f) << x << "," << y;
        ASSERT_NEAR(PerlinNoise::NoiseNormalized(x, y), (expected + 0.69f) / 1.483f, 1e-6f) << x << "," << y;
    }
}

TEST(PerlinNoiseTest, RestsAtZeroOnTheLatticeAndStaysFinite)
{
    EXPECT_EQ(PerlinNoise::Noise(0.0f, 0.0f), 0.0f);
    // Becomes (7, 300), that is cell (7, 44) with zero fractions, so sign and wrap are both
    // covered at a lattice point.
    EXPECT_EQ(PerlinNoise::Noise(-7.0f, 300.0f), 0.0f);
    // Non-finite input gives exactly 0 through the early return, even when only one coordinate is
    // affected.
    EXPECT_EQ(PerlinNoise::Noise(INFINITY, 2.5f), 0.0f);
    EXPECT_EQ(PerlinNoise::Noise(NAN, 2.5f), 0.0f);
    // A float this large has no fractional part and exceeds int32_t, so this passes through the
    // fmod reduction before the cast.
    EXPECT_TRUE(std::isfinite(PerlinNoise::Noise(3.0e30f, 0.5f)));
}
} // namespace
