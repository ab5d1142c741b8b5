#pragma once
// Two-dimensional gradient noise: a gradient at each integer lattice point (chosen through a fixed
// permutation of 0..255, so the noise repeats every 256 units), blended with the quintic fade.
// The value is 0 on every lattice point and lies in [-1, 1].
float PerlinNoise2D(float x, float y);
