#include "Runtime/Scripting/Bindings/PerlinNoise.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace {

// A fixed shuffle of 0..255 (Fisher-Yates over a xorshift generator with a constant seed), taken
// twice so that a hash of a hash needs no wrap.
constexpr std::array<uint8_t, 512> MakePermutation()
{
    std::array<uint8_t, 256> order{};
    for (int i = 0; i < 256; ++i)
        order[size_t(i)] = uint8_t(i);
    uint32_t state = 0x9E3779B9u;
    for (int i = 255; i > 0; --i)
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        int j = int(state % uint32_t(i + 1));
        uint8_t swapped = order[size_t(i)];
        order[size_t(i)] = order[size_t(j)];
        order[size_t(j)] = swapped;
    }
    std::array<uint8_t, 512> doubled{};
    for (int i = 0; i < 512; ++i)
        doubled[size_t(i)] = order[size_t(i & 255)];
    return doubled;
}

constexpr std::array<uint8_t, 512> kPermutation = MakePermutation();

float Fade(float t)
{
    return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
}

float Lerp(float a, float b, float t)
{
    return a + (b - a) * t;
}

// The dot product of the offset with one of eight gradients: the four axis directions and the
// four diagonals scaled to half length, which keeps the blended value within [-1, 1].
float LatticeGradient(int hash, float x, float y)
{
    switch (hash & 7)
    {
    case 0: return x;
    case 1: return -x;
    case 2: return y;
    case 3: return -y;
    case 4: return 0.5f * (x + y);
    case 5: return 0.5f * (x - y);
    case 6: return 0.5f * (-x + y);
    default: return 0.5f * (-x - y);
    }
}

} // namespace

float PerlinNoise2D(float x, float y)
{
    float cellX = std::floor(x), cellY = std::floor(y);
    if (!std::isfinite(cellX) || !std::isfinite(cellY))
        return 0.0f;
    // The lattice repeats every 256 cells; fmod keeps huge coordinates inside an int.
    int ix = int(std::fmod(cellX, 256.0f)) & 255;
    int iy = int(std::fmod(cellY, 256.0f)) & 255;
    float fx = x - cellX, fy = y - cellY;
    float u = Fade(fx), v = Fade(fy);
    int a = kPermutation[size_t(ix)] + iy;
    int b = kPermutation[size_t(ix + 1)] + iy;
    float bottom = Lerp(LatticeGradient(kPermutation[size_t(a)], fx, fy),
                        LatticeGradient(kPermutation[size_t(b)], fx - 1.0f, fy), u);
    float top = Lerp(LatticeGradient(kPermutation[size_t(a + 1)], fx, fy - 1.0f),
                     LatticeGradient(kPermutation[size_t(b + 1)], fx - 1.0f, fy - 1.0f), u);
    return Lerp(bottom, top, v);
}
