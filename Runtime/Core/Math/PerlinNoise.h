#pragma once
// Perlin's improved gradient noise in the plane (his reference permutation, the quintic fade,
// z = 0), evaluated at the absolute values of its inputs: 0 on every lattice point, within
// [-1, 1], repeating every 256 units. Any thread.
namespace PerlinNoise
{
float Noise(float x, float y);
// The noise moved into about 0 .. 1: (noise + 0.69) / 1.483.
float NoiseNormalized(float x, float y);
} // namespace PerlinNoise
