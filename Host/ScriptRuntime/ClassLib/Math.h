#pragma once
// System.Math: the runtime's rounding (half to even), its overflow and not-a-number errors, and
// the usual functions, for script code and for calls by name.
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
    static float Abs(float value);
    static double Abs(double value);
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
    static double Floor(double value);
    static double Ceiling(double value);
    static double Truncate(double value);
    static double Sqrt(double value);
    static double Pow(double x, double y);
    static double Exp(double value);
    static double Log(double value);
    static double Log(double value, double base);
    static double Log10(double value);
    static double Sin(double value);
    static double Cos(double value);
    static double Tan(double value);
    static double Asin(double value);
    static double Acos(double value);
    static double Atan(double value);
    static double Atan2(double y, double x);

private:
    Math() = default;
};

} // namespace sr
