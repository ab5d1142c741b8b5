/*
 * Computes the time vectors and picks the colour-space vectors that shaders read, and stores them
 * in the device through SetBuiltinVector. UpdateTimeValues takes one ShaderTimeValues from the
 * installed query, derives the time vectors from it and the caller's time, then copies the
 * constants of the active colour space. Names resolve through the property name table, so
 * InitializeFastPropertyNames must have run first, or the writes are dropped.
 */
#include "Runtime/Shaders/ShaderLang/TimeValues.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace ShaderLang
{
namespace
{
ShaderTimeQuery s_TimeQuery = nullptr;

constexpr float kPi = 3.14159265358979f;
// The lower bound keeps the reciprocals in kolvi_DeltaTime finite: a delta of 0 becomes 0.005 and
// its reciprocal 200.
constexpr float kMinimumDeltaTime = 0.005f;
constexpr float kMaximumDeltaTime = 0.2f;

struct ColorSpaceConstants
{
    Vector4Values grey, doubled, dielectricSpec, luminance;
};
constexpr float kLinearDielectric = 0.039999984f;
constexpr float kGammaDielectric = 0.2209163f;
constexpr ColorSpaceConstants kLinearConstants = {
    {0.21404114f, 0.21404114f, 0.21404114f, 0.5f},
    {4.594794f, 4.594794f, 4.594794f, 2.0f},
    {kLinearDielectric, kLinearDielectric, kLinearDielectric, 1.0f - kLinearDielectric},
    {0.039681915f, 0.45802179f, 0.0060965396f, 1.0f},
};
constexpr ColorSpaceConstants kGammaConstants = {
    {0.5f, 0.5f, 0.5f, 0.5f},
    {2.0f, 2.0f, 2.0f, 2.0f},
    {kGammaDielectric, kGammaDielectric, kGammaDielectric, 1.0f - kGammaDielectric},
    {0.22f, 0.707f, 0.071f, 0.0f},
};
} // namespace

void SetShaderTimeQuery(ShaderTimeQuery query)
{
    s_TimeQuery = query;
}

void UpdateTimeValues(GfxDevice& device, float time)
{
    const ShaderTimeValues now = s_TimeQuery ? s_TimeQuery() : ShaderTimeValues{};
    // A time of 0 counts as given; only a negative one asks for the query's time, which is
    // narrowed from double here.
    const float t = time < 0.0f ? float(now.time) : time;
    const float dt = std::clamp(now.deltaTime, kMinimumDeltaTime, kMaximumDeltaTime);
    const float smoothDt = std::clamp(now.smoothDeltaTime, kMinimumDeltaTime, kMaximumDeltaTime);
    SetBuiltinVector(device, "_Time", {t / 20.0f, t, t * 2.0f, t * 3.0f});
    SetBuiltinVector(device, "_SinTime", {std::sin(t / 8.0f), std::sin(t / 4.0f), std::sin(t / 2.0f), std::sin(t)});
    SetBuiltinVector(device, "_CosTime", {std::cos(t / 8.0f), std::cos(t / 4.0f), std::cos(t / 2.0f), std::cos(t)});
    // Each multiple is taken before the wrap, so the components wrap independently: t = 10 gives
    // about 0.575 in x.
    SetBuiltinVector(device, "_PiTime",
                     {std::fmod(t, kPi), std::fmod(2.0f * t, kPi), std::fmod(3.0f * t, kPi), std::fmod(4.0f * t, kPi)});
    SetBuiltinVector(device, "kolvi_DeltaTime", {dt, 1.0f / dt, smoothDt, 1.0f / smoothDt});
    const ColorSpaceConstants& constants = IsActiveColorSpaceLinear() ? kLinearConstants : kGammaConstants;
    SetBuiltinVector(device, "kolvi_ColorSpaceGrey", constants.grey);
    SetBuiltinVector(device, "kolvi_ColorSpaceDouble", constants.doubled);
    SetBuiltinVector(device, "kolvi_ColorSpaceDielectricSpec", constants.dielectricSpec);
    SetBuiltinVector(device, "kolvi_ColorSpaceLuminance", constants.luminance);
}
} // namespace ShaderLang
