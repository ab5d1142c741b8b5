#pragma once
// KolviEngine.Mathf: the single-precision scalar functions of the script layer. All of them are
// computed here in closed form; only the colour-space curves and the noise ask the engine.
#include <cmath>
#include <cstdint>
#include <limits>

#include "Host/ScriptRuntime/ClassLib/NumericConversion.h"

namespace KolviEngine {

// The smallest floats, and whether the platform flushes denormals to zero (it does).
struct FloatLimits
{
    static constexpr float kMinNormal = 1.17549435e-38f;
    static constexpr float kMinDenormal = 1.40129846e-45f;
    static constexpr bool kFlushesToZero = true;
};

struct Mathf
{
    static constexpr float PI = 3.14159274f;
    static constexpr float Infinity = std::numeric_limits<float>::infinity();
    static constexpr float NegativeInfinity = -std::numeric_limits<float>::infinity();
    static constexpr float Deg2Rad = 0.0174532924f;
    static constexpr float Rad2Deg = 57.2957802f;
    // The smallest positive float the platform does not flush to zero.
    static constexpr float Epsilon = FloatLimits::kFlushesToZero ? FloatLimits::kMinNormal : FloatLimits::kMinDenormal;

    static float Sin(float f) { return float(std::sin(double(f))); }
    static float Cos(float f) { return float(std::cos(double(f))); }
    static float Tan(float f) { return float(std::tan(double(f))); }
    static float Asin(float f) { return float(std::asin(double(f))); }
    static float Acos(float f) { return float(std::acos(double(f))); }
    static float Atan(float f) { return float(std::atan(double(f))); }
    static float Atan2(float y, float x) { return float(std::atan2(double(y), double(x))); }
    static float Pow(float f, float p) { return float(std::pow(double(f), double(p))); }
    static float Log(float f, float p)
    {
        const double result = std::log(double(f)) / std::log(double(p));
        return float(result == 0.0 ? 0.0 : result); // a zero result is +0
    }
    static float Sqrt(float f) { return std::sqrt(f); }
    static float Abs(float f) { return std::fabs(f); }
    static int32_t Abs(int32_t value) { return value < 0 ? -value : value; }
    static float Ceil(float f) { return std::ceil(f); }
    static float Floor(float f) { return std::floor(f); }
    static int32_t CeilToInt(float f) { return ToInt32(std::ceil(double(f))); }
    static int32_t FloorToInt(float f) { return ToInt32(std::floor(double(f))); }
    static float Round(float f) { return float(RoundHalfToEven(f)); }
    static int32_t RoundToInt(float f) { return ToInt32(RoundHalfToEven(f)); }
    static float Sign(float f) { return f < 0.0f ? -1.0f : 1.0f; }

    // For a NaN the second argument wins.
    static float Min(float a, float b) { return a < b ? a : b; }
    static float Max(float a, float b) { return a > b ? a : b; }
    static int32_t Min(int32_t a, int32_t b) { return a < b ? a : b; }
    static int32_t Max(int32_t a, int32_t b) { return a > b ? a : b; }
    // The lower bound is tested first.
    static float Clamp(float value, float min, float max) { return value < min ? min : value > max ? max : value; }
    static int32_t Clamp(int32_t value, int32_t min, int32_t max)
    {
        return value < min ? min : value > max ? max : value;
    }
    // NaN stays NaN.
    static float Clamp01(float value) { return value > 1.0f ? 1.0f : value < 0.0f ? 0.0f : value; }

    static float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
    static float InverseLerp(float a, float b, float value)
    {
        if (a == b)
            return 0.0f;
        const float t = (value - a) / (b - a);
        return t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
    }
    static float Repeat(float t, float length) { return t - std::floor(t / length) * length; }
    // In (-180, 180].
    static float DeltaAngle(float current, float target)
    {
        float delta = Repeat(target - current, 360.0f);
        if (delta > 180.0f)
            delta -= 360.0f;
        return delta;
    }
    // Not wrapped into any range.
    static float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }
    // A negative step moves away from the target.
    static float MoveTowards(float current, float target, float maxDelta)
    {
        if (std::fabs(target - current) <= maxDelta)
            return target;
        return current + (target - current < 0.0f ? -1.0f : 1.0f) * maxDelta;
    }
    // Relative for large values, eight times the smallest normal float near zero.
    static bool Approximately(float a, float b)
    {
        return std::fabs(b - a) < Max(0.000001f * Max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
    }

    // The critically damped follow; the velocity is written back. The short form follows at
    // unbounded speed over the frame's delta time.
    static float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                            float deltaTime);
    static float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime);
    static float SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime,
                                 float maxSpeed, float deltaTime);
    static float SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime);

    static float GammaToLinearSpace(float value);
    static float LinearToGammaSpace(float value);
    static float PerlinNoise(float x, float y);

private:
    // Ties go to the even neighbour, the sign stays (-0.3 gives -0). Adding 2^52 leaves no bits
    // below the units, so the addition itself rounds, half to even as the processor does by
    // default; from 2^52 up every double is whole already, and NaN passes the test unchanged.
    static double RoundHalfToEven(float f)
    {
        constexpr double kNoFractionFrom = 4503599627370496.0; // 2^52
        const double value = f;
        const double magnitude = std::fabs(value);
        if (!(magnitude < kNoFractionFrom))
            return value;
        return std::copysign((magnitude + kNoFractionFrom) - kNoFractionFrom, value);
    }
    static int32_t ToInt32(double value) { return sr::TruncateToInt32(value); }
};

} // namespace KolviEngine
