// System.Math: the runtime's rounding and errors, and the overloads found by name.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Host/ScriptRuntime/ClassLib/Math.h"
#include "Host/ScriptRuntime/Core/RaisedForTests.h"
#include "Host/ScriptRuntime/Core/Reflect.h"

namespace {

using namespace sr;

TEST(Math, HalvesRoundToTheEvenNeighbour)
{
    const struct
    {
        double value;
        int32_t digits;
        double expected;
    } cases[] = {
        {2.5, 0, 2.0},   {3.5, 0, 4.0},    {-2.5, 0, -2.0},   {-3.5, 0, -4.0}, {2.4, 0, 2.0},
        {2.6, 0, 3.0},   {0.5, 0, 0.0},    {1.5, 0, 2.0},     {1.25, 1, 1.2},  {1.35, 1, 1.4},
        {-1.25, 1, -1.2}, {2.345, 2, 2.35}, {123.0, 15, 123.0}, {1e17, 3, 1e17},
    };
    for (const auto& c : cases)
    {
        double rounded = c.digits == 0 ? Math::Round(c.value) : Math::Round(c.value, c.digits);
        EXPECT_DOUBLE_EQ(rounded, c.expected) << c.value << " to " << c.digits << " digits";
    }
}

TEST(Math, OverflowNotANumberAndBadDigitCountsRaise)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(RaisedClassName([] { Math::Abs(std::numeric_limits<int32_t>::min()); }), "System.OverflowException");
    EXPECT_EQ(RaisedClassName([] { Math::Abs(std::numeric_limits<int64_t>::min()); }), "System.OverflowException");
    EXPECT_EQ(RaisedClassName([&] { Math::Sign(nan); }), "System.ArithmeticException");
    EXPECT_EQ(RaisedClassName([] { Math::Round(1.0, 16); }), "System.ArgumentOutOfRangeException");
    EXPECT_EQ(RaisedClassName([] { Math::Round(1.0, -1); }), "System.ArgumentOutOfRangeException");
    EXPECT_TRUE(IsSubclassOf(&OverflowException::Class(), &ArithmeticException::Class()));
    EXPECT_EQ(Math::Abs(-7), 7);
    EXPECT_EQ(Math::Sign(-0.0), 0);
    EXPECT_EQ(Math::Sign(-3), -1);
    EXPECT_TRUE(std::isnan(Math::Min(1.0, nan)));
    EXPECT_TRUE(std::isnan(Math::Max(float(nan), 1.0f)));
    EXPECT_EQ(Math::Max(int64_t(-2), int64_t(5)), 5);
    EXPECT_DOUBLE_EQ(Math::Log(8.0, 2.0), 3.0);
}

TEST(Math, OverloadsAreFoundByNameAndParameterCount)
{
    RegisterAllClasses();
    const ClassInfo* math = FindClassAnywhere("System", "Math");
    ASSERT_EQ(math, &Math::Class());
    const MethodInfo* roundDigits = FindMethod(math, "Round", 2, 0);
    ASSERT_NE(roundDigits, nullptr);
    EXPECT_EQ(roundDigits->params[1].kind, TypeKind::I4);
    double value = 2.675;
    int32_t digits = 1;
    void* args[] = {&value, &digits};
    Object* exception = nullptr;
    PoolScope pool;
    EXPECT_DOUBLE_EQ(Unbox<double>(roundDigits->invoke(roundDigits, nullptr, args, &exception)), 2.7);
    EXPECT_EQ(exception, nullptr);
    EXPECT_NE(FindMethod(math, "Atan2", 2, 0), nullptr);
    EXPECT_EQ(NewObject(*math).Get(), nullptr); // a static class makes no instances
}

} // namespace
