#pragma once
// Scalar helpers shared by the vector, quaternion and matrix code.
//
// Results must be identical on every machine the engine runs on. Basic arithmetic and square
// roots are exactly rounded everywhere (the build keeps multiply-adds unfused), but the C
// library's single-precision transcendental functions differ between architectures in the last
// bit. The wrappers below therefore evaluate in double precision and round once to float: the
// double results agree to far below float precision, so the rounded floats are the same.
#include <cmath>

constexpr float kPI = 3.14159265358979323846f;
constexpr float k2PI = 6.2831855f;
constexpr float kDeg2Rad = kPI / 180.0f;
constexpr float kRad2Deg = 180.0f / kPI;

inline float Sin(float radians)
{
    return float(std::sin(double(radians)));
}

inline float Cos(float radians)
{
    return float(std::cos(double(radians)));
}

inline float Tan(float radians)
{
    return float(std::tan(double(radians)));
}

// Arguments outside [-1, 1] give NaN, as in the C library; callers clamp where they need to.
inline float Asin(float value)
{
    return float(std::asin(double(value)));
}

inline float Acos(float value)
{
    return float(std::acos(double(value)));
}

inline float Atan2(float y, float x)
{
    return float(std::atan2(double(y), double(x)));
}

inline float Sqrt(float value)
{
    return std::sqrt(value);
}

inline float Abs(float value)
{
    return std::fabs(value);
}

inline float Clamp(float value, float low, float high)
{
    return value < low ? low : (value > high ? high : value);
}

inline bool CompareApproximately(float a, float b, float epsilon)
{
    return Abs(a - b) <= epsilon;
}

// scale * asin(x), with x clamped to [-1, 1] so rounding just past the range cannot give NaN.
inline float ClampedAsin(float scale, float x)
{
    return scale * Asin(Clamp(x, -1.0f, 1.0f));
}
