/*
 * Accumulates lights into 27 coefficients. The adding methods sum in place, so a probe starts from
 * zero and takes its contributions one after another; SetZero makes an object ready for reuse.
 */
#include "Runtime/Core/Math/SphericalHarmonicsL2.h"

void SphericalHarmonicsL2::SetZero()
{
    *this = SphericalHarmonicsL2();
}

void SphericalHarmonicsL2::Add(const SphericalHarmonicsL2& other)
{
    for (int i = 0; i < kFloatCount; ++i)
        sh[i] += other.sh[i];
}

void SphericalHarmonicsL2::AddWeighted(const SphericalHarmonicsL2& other, float weight)
{
    for (int i = 0; i < kFloatCount; ++i)
        sh[i] += other.sh[i] * weight;
}

void SphericalHarmonicsL2::AddAmbient(const ColorRGBAf& color)
{
    const float channels[kChannelCount] = {color.r, color.g, color.b};
    // Only coefficient 0 changes, because a uniform colour has no directional part; the colour
    // goes in unscaled.
    for (int channel = 0; channel < kChannelCount; ++channel)
        Get(channel, 0) += channels[channel];
}

void SphericalHarmonicsL2::AddDirectionalLight(const Vector3f& direction, const ColorRGBAf& color)
{
    // The basis functions evaluated at the direction, each paired with the weight that turns a
    // directional light into the irradiance convolution of that band.
    const float x = direction.x, y = direction.y, z = direction.z;
    const float basis[kCoefficientCount] = {
        0.2820948f,
        -0.48860252f * y,
        0.48860252f * z,
        -0.48860252f * x,
        1.0925485f * x * y,
        -1.0925485f * y * z,
        0.94617468f * (z * z - 0.33333334f),
        -1.0925485f * x * z,
        0.54627424f * (x * x - y * y),
    };
    // Entries pair with basis by index. Negative weights meet negative basis factors, so the signs
    // cancel: light from +y raises coefficient 1.
    constexpr float kWeights[kCoefficientCount] = {
        0.28209478f,  -0.32573497f, 0.32573497f,  -0.32573497f, 0.27313709f,
        -0.27313709f, 0.078847893f, -0.27313709f, 0.13656855f,
    };
    constexpr float kNormalization = 2.956793f;
    const float channels[kChannelCount] = {color.r, color.g, color.b};
    for (int channel = 0; channel < kChannelCount; ++channel)
    {
        // With red = 1, coefficient 0 gains 2.956793 * 0.2820948 * 0.28209478, about 0.235,
        // whatever the direction.
        float value = channels[channel] * kNormalization;
        for (int k = 0; k < kCoefficientCount; ++k)
            Get(channel, k) += value * basis[k] * kWeights[k];
    }
}

bool SphericalHarmonicsL2::operator==(const SphericalHarmonicsL2& other) const
{
    // Exact comparison: rounding differences count, and a NaN makes an object unequal to itself.
    for (int i = 0; i < kFloatCount; ++i)
        if (sh[i] != other.sh[i])
            return false;
    return true;
}
