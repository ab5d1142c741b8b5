#pragma once
// System.Math: the runtime's rounding (half to even), its overflow and not-a-number errors, and
// the usual functions, for script code and for calls by name.
#include <cmath>
#include <cstdint>

#include "Host/ScriptRuntime/Core/Exception.h"

namespace sr {

class Math final : public Object
{
    KV_CLASS(Math, Object)
public:
    static constexpr double PI = 3.14159265358979323846;
    static constexpr double E = 2.7182818284590452354;

    // The minimum value has no absolute value: OverflowException.
    static int32_t Abs(int32_t value);
    static int64_t Abs(int64_t value);
    static float Abs(float value) { return std::fabs(value); }
    static double Abs(double value) { return std::fabs(value); }
    // Not-a-number wins, as in the runtime.
    static int32_t Min(int32_t a, int32_t b) { return a < b ? a : b; }
    static int64_t Min(int64_t a, int64_t b) { return a < b ? a : b; }
    static float Min(float a, float b);
    static double Min(double a, double b);
    static int32_t Max(int32_t a, int32_t b) { return a > b ? a : b; }
    static int64_t Max(int64_t a, int64_t b) { return a > b ? a : b; }
    static float Max(float a, float b);
    static double Max(double a, double b);
    static int32_t Sign(int32_t value) { return (value > 0) - (value < 0); }
    static int32_t Sign(double value); // not-a-number: ArithmeticException
    // Halves round to the even neighbour.
    static double Round(double value);
    // Rounded to 0..15 fractional digits; other counts raise ArgumentOutOfRangeException.
    static double Round(double value, int32_t digits);
    static double Floor(double value) { return std::floor(value); }
    static double Ceiling(double value) { return std::ceil(value); }
    static double Truncate(double value) { return std::trunc(value); }
    static double Sqrt(double value) { return std::sqrt(value); }
    static double Pow(double x, double y) { return std::pow(x, y); }
    static double Exp(double value) { return std::exp(value); }
    static double Log(double value) { return std::log(value); }
    static double Log(double value, double base) { return std::log(value) / std::log(base); }
    static double Log10(double value) { return std::log10(value); }
    static double Sin(double value) { return std::sin(value); }
    static double Cos(double value) { return std::cos(value); }
    static double Tan(double value) { return std::tan(value); }
    static double Asin(double value) { return std::asin(value); }
    static double Acos(double value) { return std::acos(value); }
    static double Atan(double value) { return std::atan(value); }
    static double Atan2(double y, double x) { return std::atan2(y, x); }

private:
    Math() = default;
};

} // namespace sr
