#include "Host/ScriptRuntime/ClassLib/Math.h"

#include <cmath>
#include <limits>

#include "Host/ScriptRuntime/Core/Reflect.h"

namespace sr {

KV_REFLECT(Math, "System", "Math", kCoreImage)
{
    b.Flags(kTypeSealed | kTypeAbstract);
    b.Method<static_cast<int32_t (*)(int32_t)>(&Math::Abs)>("Abs");
    b.Method<static_cast<int64_t (*)(int64_t)>(&Math::Abs)>("Abs");
    b.Method<static_cast<float (*)(float)>(&Math::Abs)>("Abs");
    b.Method<static_cast<double (*)(double)>(&Math::Abs)>("Abs");
    b.Method<static_cast<int32_t (*)(int32_t, int32_t)>(&Math::Min)>("Min");
    b.Method<static_cast<int64_t (*)(int64_t, int64_t)>(&Math::Min)>("Min");
    b.Method<static_cast<float (*)(float, float)>(&Math::Min)>("Min");
    b.Method<static_cast<double (*)(double, double)>(&Math::Min)>("Min");
    b.Method<static_cast<int32_t (*)(int32_t, int32_t)>(&Math::Max)>("Max");
    b.Method<static_cast<int64_t (*)(int64_t, int64_t)>(&Math::Max)>("Max");
    b.Method<static_cast<float (*)(float, float)>(&Math::Max)>("Max");
    b.Method<static_cast<double (*)(double, double)>(&Math::Max)>("Max");
    b.Method<static_cast<int32_t (*)(int32_t)>(&Math::Sign)>("Sign");
    b.Method<static_cast<int32_t (*)(double)>(&Math::Sign)>("Sign");
    b.Method<static_cast<double (*)(double)>(&Math::Round)>("Round");
    b.Method<static_cast<double (*)(double, int32_t)>(&Math::Round)>("Round");
    KV_M(Floor);
    KV_M(Ceiling);
    KV_M(Truncate);
    KV_M(Sqrt);
    KV_M(Pow);
    KV_M(Exp);
    b.Method<static_cast<double (*)(double)>(&Math::Log)>("Log");
    b.Method<static_cast<double (*)(double, double)>(&Math::Log)>("Log");
    KV_M(Log10);
    KV_M(Sin);
    KV_M(Cos);
    KV_M(Tan);
    KV_M(Asin);
    KV_M(Acos);
    KV_M(Atan);
    KV_M(Atan2);
}

namespace {

template <class T>
T CheckedAbs(T value)
{
    if (value == std::numeric_limits<T>::min())
        Throw<OverflowException>("Negating the minimum value of a twos complement number is invalid.");
    return value < 0 ? -value : value;
}

template <class T>
T NanOr(T a, T b, T chosen)
{
    return std::isnan(a) || std::isnan(b) ? std::numeric_limits<T>::quiet_NaN() : chosen;
}

} // namespace

int32_t Math::Abs(int32_t value)
{
    return CheckedAbs(value);
}
int64_t Math::Abs(int64_t value)
{
    return CheckedAbs(value);
}
float Math::Min(float a, float b)
{
    return NanOr(a, b, a < b ? a : b);
}
double Math::Min(double a, double b)
{
    return NanOr(a, b, a < b ? a : b);
}
float Math::Max(float a, float b)
{
    return NanOr(a, b, a > b ? a : b);
}
double Math::Max(double a, double b)
{
    return NanOr(a, b, a > b ? a : b);
}

int32_t Math::Sign(double value)
{
    if (std::isnan(value))
        Throw<ArithmeticException>("Function does not accept floating point Not-a-Number values.");
    return (value > 0) - (value < 0);
}

double Math::Round(double value)
{
    double rounded = std::round(value); // halves away from zero...
    if (std::fabs(value - std::trunc(value)) == 0.5)
        rounded = 2.0 * std::round(value / 2.0); // ...except that halves go to the even neighbour
    return rounded;
}

double Math::Round(double value, int32_t digits)
{
    if (digits < 0 || digits > 15)
        Throw<ArgumentOutOfRangeException>("Rounding digits must be between 0 and 15, inclusive.");
    if (std::fabs(value) >= 1e16)
        return value; // no fractional digits left to round
    double scale = std::pow(10.0, digits);
    return Round(value * scale) / scale;
}

} // namespace sr
