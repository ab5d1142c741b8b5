#pragma once
// The stored bytes (plain little-endian form) of a light-probe asset over the unit cube: a
// lattice of n cubes per side with a probe at every corner, each cube split into 6 tetrahedra
// along its main diagonal, an outer cell on every hull face that sweeps it to infinity along rays
// from the centre through its probes, and two probe sets. No baking tool exists, so the tests'
// and benchmarks' probes come from here.
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Core/Hashing/Hash128.h"

// The first set holds every probe; the second, empty, is kept out of the tetrahedra.
inline const Hash128 kLightProbeLatticeSetHash{{0x11, 0x12}};
inline const Hash128 kLightProbeLatticeLooseSetHash{{0x21, 0x22}};

// Each probe's spherical harmonics are constant light: every channel's first coefficient is
// this value of the probe's position, the other coefficients 0.
inline float LightProbeLatticeLight(float x, float y, float z)
{
    return 1.0f + x + 2.0f * y + 4.0f * z;
}

// Probe i + m (j + m k), with m = n + 1, stands at (i, j, k) / n; on the unit cube (n = 1) the
// corner (x, y, z) is probe x + 2y + 4z.
std::vector<uint8_t> EncodeLightProbeLattice(const std::string& name, int32_t cellsPerSide);
