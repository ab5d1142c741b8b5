#pragma once
// Second-order spherical harmonics of RGB light, as light probes store it: nine coefficients per
// channel (red 0-8, green 9-17, blue 18-26), in the band order constant; y, z, x; xy, yz,
// 3z^2 - 1, xz, x^2 - y^2. A plain standard-layout value of 27 floats.
#include <type_traits>

#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Vector3.h"

class SphericalHarmonicsL2
{
public:
    static constexpr int kCoefficientCount = 9;
    static constexpr int kChannelCount = 3;
    static constexpr int kFloatCount = kCoefficientCount * kChannelCount;

    float sh[kFloatCount] = {};

    constexpr float& Get(int channel, int coefficient) { return sh[channel * kCoefficientCount + coefficient]; }
    constexpr float Get(int channel, int coefficient) const { return sh[channel * kCoefficientCount + coefficient]; }

    void SetZero();
    void Add(const SphericalHarmonicsL2& other);
    void AddWeighted(const SphericalHarmonicsL2& other, float weight);
    // A uniform colour: each channel's constant coefficient; alpha is ignored.
    void AddAmbient(const ColorRGBAf& color);
    // Light of the colour arriving from the unit direction; alpha is ignored.
    void AddDirectionalLight(const Vector3f& direction, const ColorRGBAf& color);

    bool operator==(const SphericalHarmonicsL2& other) const;
};

static_assert(sizeof(SphericalHarmonicsL2) == 27 * sizeof(float) && std::is_standard_layout_v<SphericalHarmonicsL2> &&
              std::is_trivially_copyable_v<SphericalHarmonicsL2>);
