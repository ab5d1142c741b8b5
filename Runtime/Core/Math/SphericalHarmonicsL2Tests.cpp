#include "Runtime/Core/Math/SphericalHarmonicsL2.h"

#include <gtest/gtest.h>

TEST(SphericalHarmonicsL2, DirectionalLightFromAbove)
{
    SphericalHarmonicsL2 sh;
    sh.AddDirectionalLight(Vector3f(0, 1, 0), ColorRGBAf(1, 0, 0, 5));
    // Red from straight above: the constant, y and the two z-free second-order terms.
    const float expectedRed[9] = {0.23529411852359772f, 0.47058817744255066f, 0, 0, 0, 0, -0.07352941483259201f, 0,
                                  -0.22058823704719543f};
    for (int k = 0; k < 9; ++k)
    {
        EXPECT_EQ(expectedRed[k], sh.Get(0, k)) << k;
        EXPECT_EQ(0.0f, sh.Get(1, k)) << k;
        EXPECT_EQ(0.0f, sh.Get(2, k)) << k;
    }
}

TEST(SphericalHarmonicsL2, ChannelsAndSymmetries)
{
    SphericalHarmonicsL2 up, down;
    up.AddDirectionalLight(Vector3f(0, 1, 0), ColorRGBAf(1, 2, 4));
    down.AddDirectionalLight(Vector3f(0, -1, 0), ColorRGBAf(1, 2, 4));
    for (int k = 0; k < 9; ++k)
    {
        // Each channel scales with its colour.
        EXPECT_FLOAT_EQ(2.0f * up.Get(0, k), up.Get(1, k)) << k;
        EXPECT_FLOAT_EQ(4.0f * up.Get(0, k), up.Get(2, k)) << k;
        // Only the odd band (coefficients 1-3) changes sign with the direction.
        float sign = (k >= 1 && k <= 3) ? -1.0f : 1.0f;
        EXPECT_EQ(sign * up.Get(0, k), down.Get(0, k)) << k;
    }

    // Along the diagonal the weights' signs cancel the basis signs; the two terms that vanish
    // on the diagonal stay (nearly) 0.
    SphericalHarmonicsL2 along;
    along.AddDirectionalLight(Normalize(Vector3f(1, 1, 1)), ColorRGBAf(1, 1, 1));
    for (int k : {1, 2, 3})
        EXPECT_NEAR(0.27169f, along.Get(0, k), 1e-5f) << k;
    for (int k : {4, 5, 7})
        EXPECT_NEAR(0.29412f, along.Get(0, k), 1e-5f) << k;
    for (int k : {6, 8})
        EXPECT_NEAR(0.0f, along.Get(0, k), 1e-6f) << k;
}

TEST(SphericalHarmonicsL2, AmbientAddAndZero)
{
    SphericalHarmonicsL2 ambient;
    ambient.AddAmbient(ColorRGBAf(1, 2, 3, 9));
    for (int channel = 0; channel < 3; ++channel)
        for (int k = 0; k < 9; ++k)
            EXPECT_EQ(k == 0 ? float(channel + 1) : 0.0f, ambient.Get(channel, k));
    EXPECT_EQ(2.0f, ambient.sh[9]);

    SphericalHarmonicsL2 light;
    light.AddDirectionalLight(Vector3f(1, 0, 0), ColorRGBAf(0.5f, 0.25f, 1));
    SphericalHarmonicsL2 sum = ambient;
    sum.Add(light);
    sum.AddWeighted(light, 2.0f);
    for (int i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
        EXPECT_FLOAT_EQ(ambient.sh[i] + 3.0f * light.sh[i], sum.sh[i]) << i;

    sum.SetZero();
    EXPECT_EQ(SphericalHarmonicsL2(), sum);
}
