#pragma once
// The stored bytes (plain little-endian form) of a light-probe asset over the unit cube: its 8
// corner probes, the cube split into 6 tetrahedra along its main diagonal, the 12 outer cells
// that sweep its faces to infinity along rays from the centre through each corner, and two probe
// sets. No baking tool exists, so the tests' probes come from here.
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Core/Hashing/Hash128.h"

// The corner (x, y, z), each 0 or 1, is probe x + 2y + 4z.
constexpr int32_t kUnitCubeProbeCount = 8;
constexpr int32_t kUnitCubeInnerCellCount = 6;
constexpr int32_t kUnitCubeOuterCellCount = 12;
// The first set holds all eight probes; the second, empty, is kept out of the tetrahedra.
inline const Hash128 kUnitCubeProbeSetHash{{0x11, 0x12}};
inline const Hash128 kUnitCubeLooseProbeSetHash{{0x21, 0x22}};

// Each probe's spherical harmonics are constant light: every channel's first coefficient is
// this value of the probe's position, the other coefficients 0.
inline float UnitCubeProbeLight(float x, float y, float z)
{
    return 1.0f + x + 2.0f * y + 4.0f * z;
}

std::vector<uint8_t> EncodeUnitCubeLightProbes(const std::string& name);
