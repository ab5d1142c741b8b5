// System.DateTime and TimeSpan: the calendar, arithmetic at the edges, kinds and the time source.
#include <gtest/gtest.h>

#include <limits>

#include "Host/ScriptRuntime/ClassLib/DateTime.h"
#include "Host/ScriptRuntime/Core/RaisedForTests.h"

namespace {

using namespace sr;

TEST(DateTime, CalendarDatesAndTicksConvertBothWays)
{
    // The rows take in the first day, a leap day, the 366th day of a leap century year, the end of
    // 1900, which is not a leap year, and the last whole second of the calendar.
    const struct
    {
        int32_t year, month, day, hour, minute, second;
        int64_t ticks;
        DayOfWeek weekday;
        int32_t dayOfYear;
    } cases[] = {
        {1, 1, 1, 0, 0, 0, 0, DayOfWeek::Monday, 1},
        {1970, 1, 1, 0, 0, 0, 621355968000000000, DayOfWeek::Thursday, 1},
        {2001, 1, 1, 0, 0, 0, 631139040000000000, DayOfWeek::Monday, 1}, // the notification epoch
        {2000, 2, 29, 12, 30, 15, 630874242150000000, DayOfWeek::Tuesday, 60},
        {2000, 12, 31, 0, 0, 0, 631138176000000000, DayOfWeek::Sunday, 366},
        {1900, 12, 31, 0, 0, 0, 599580576000000000, DayOfWeek::Monday, 365},
        {9999, 12, 31, 23, 59, 59, 3155378975990000000, DayOfWeek::Friday, 365},
    };
    for (const auto& c : cases)
    {
        // Puts the row's ticks into any failure message, since all rows share the same checks.
        SCOPED_TRACE(c.ticks);
        DateTime date = DateTime::FromParts(c.year, c.month, c.day, c.hour, c.minute, c.second);
        EXPECT_EQ(date.get_Ticks(), c.ticks);
        DateTime back = DateTime::FromTicks(c.ticks);
        EXPECT_EQ(back.get_Year(), c.year);
        EXPECT_EQ(back.get_Month(), c.month);
        EXPECT_EQ(back.get_Day(), c.day);
        EXPECT_EQ(back.get_Hour(), c.hour);
        EXPECT_EQ(back.get_Minute(), c.minute);
        EXPECT_EQ(back.get_Second(), c.second);
        EXPECT_EQ(back.get_DayOfWeek(), c.weekday);
        EXPECT_EQ(back.get_DayOfYear(), c.dayOfYear);
    }
}

TEST(DateTime, DatesThatDoNotExistAndResultsOutOfRangeRaise)
{
    // Most cases sit just past a limit. The AddYears case would overflow 32 bits if it were
    // multiplied by 12 before its range check, and the last one passes not-a-number through the
    // double comparison.
    const std::function<void()> calls[] = {
        [] { DateTime::FromParts(2001, 2, 29); },
        [] { DateTime::FromParts(1900, 2, 29); },
        [] { DateTime::FromParts(0, 1, 1); },
        [] { DateTime::FromParts(2001, 13, 1); },
        [] { DateTime::FromParts(2001, 1, 1, 24); },
        [] { DateTime::FromTicks(-1); },
        [] { DateTime::FromTicks(DateTime::kMaxTicks + 1); },
        [] { DateTime::FromTicks(0).AddTicks(-1); },
        [] { DateTime::FromTicks(DateTime::kMaxTicks).AddMilliseconds(1); },
        [] { DateTime::FromParts(9999, 12, 1).AddMonths(1); },
        [] { DateTime::FromTicks(0).AddYears(std::numeric_limits<int32_t>::max()); },
        [] { DateTime::FromTicks(0).AddDays(std::numeric_limits<double>::quiet_NaN()); },
    };
    for (size_t i = 0; i < std::size(calls); ++i)
        EXPECT_EQ(RaisedClassName(calls[i]), "System.ArgumentOutOfRangeException") << "case " << i;
    // Spans raise a different class than dates. The product here exceeds even a double and becomes
    // infinity, which the range test also rejects.
    EXPECT_EQ(RaisedClassName([] { TimeSpan::FromDays(1e300); }), "System.OverflowException");
}

TEST(DateTime, ArithmeticFollowsTheCalendar)
{
    DateTime endOfJanuary = DateTime::FromParts(2000, 1, 31, 8, 0, 0);
    EXPECT_EQ(endOfJanuary.AddMonths(1).get_Day(), 29); // cut to a leap February
    // Thirteen months on is February 2001, not a leap year.
    EXPECT_EQ(endOfJanuary.AddMonths(13).get_Day(), 28);
    // Going back across the year's start exercises the rounding of a negative month index.
    EXPECT_EQ(endOfJanuary.AddMonths(-2).get_Year(), 1999);
    EXPECT_EQ(endOfJanuary.AddMonths(-2).get_Month(), 11);
    EXPECT_EQ(endOfJanuary.AddMonths(1).get_Hour(), 8);
    EXPECT_EQ(endOfJanuary.AddYears(4).get_Year(), 2004);
    // 31 January 08:00 plus 36 hours and 30 seconds is 1 February 20:00:30.
    DateTime later = endOfJanuary.AddDays(1.5).AddSeconds(30);
    TimeSpan gap = later.Subtract(endOfJanuary);
    EXPECT_EQ(gap.get_Days(), 1);
    EXPECT_EQ(gap.get_Hours(), 12);
    EXPECT_EQ(gap.get_Seconds(), 30);
    // The total counts the whole span, 129600 + 30 seconds, while get_Seconds above gives only the
    // part below a minute.
    EXPECT_DOUBLE_EQ(gap.get_TotalSeconds(), 129630.0);
    EXPECT_EQ(later.CompareTo(endOfJanuary), 1);
    EXPECT_EQ(later.get_Date(), DateTime::FromParts(2000, 2, 1));
    EXPECT_EQ(later.ToString()->ToUtf8(), "02/01/2000 20:00:30");
}

TEST(DateTime, EqualityIgnoresTheKindAndTheKindSurvivesArithmetic)
{
    DateTime utc = DateTime::FromTicks(631139040000000000, DateTimeKind::Utc);
    DateTime plain = DateTime::FromTicks(631139040000000000);
    EXPECT_EQ(utc, plain);
    EXPECT_EQ(utc.AddHours(1).get_Kind(), DateTimeKind::Utc);
    Ref<Object> boxedUtc = BoxValue(utc), boxedPlain = BoxValue(plain);
    // The stored words differ in their kind bits, so comparing the boxes byte by byte would fail
    // here.
    EXPECT_TRUE(boxedUtc->Equals(boxedPlain.Get()));
}

// Fixes the clock at 2001-01-01 01:30 UTC and the zone at 8 hours ahead, so local time is 09:30 on
// any machine.
class DateTimeNow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetDateTimeSources([] { return int64_t(631139040000000000) + 90 * TimeSpan::kTicksPerMinute; },
                           [](int64_t) { return 8 * TimeSpan::kTicksPerHour; });
    }
    // The sources are shared by the whole process; without the reset, later tests would read the
    // fixed clock.
    void TearDown() override { SetDateTimeSources(nullptr, nullptr); }
};

TEST_F(DateTimeNow, NowTodayAndConversionsUseTheTimeSources)
{
    DateTime utc = DateTime::get_UtcNow();
    EXPECT_EQ(utc.get_Kind(), DateTimeKind::Utc);
    EXPECT_EQ(utc.get_Hour(), 1);
    EXPECT_EQ(utc.get_Minute(), 30);
    DateTime local = DateTime::get_Now();
    EXPECT_EQ(local.get_Kind(), DateTimeKind::Local);
    EXPECT_EQ(local.get_Hour(), 9);
    // The way back subtracts the same 8 hours, so no tick is lost in the round trip.
    EXPECT_EQ(local.ToUniversalTime().get_Ticks(), utc.get_Ticks());
    EXPECT_EQ(DateTime::get_Today().get_Hour(), 0);
    EXPECT_EQ(DateTime::get_Today().get_Day(), 1);
    EXPECT_EQ(utc.ToLocalTime().get_Ticks(), local.get_Ticks());
}

TEST(DateTime, IsAScriptValueTypeFoundByName)
{
    // Comes before the look-up by name, which the rest of the test depends on.
    RegisterAllClasses();
    const ClassInfo* cls = FindClassAnywhere("System", "DateTime");
    ASSERT_EQ(cls, &DateTime::Class());
    EXPECT_TRUE(cls->isValueType);
    // The size includes 16 bytes ahead of the value: dateData starts at offset 16 and takes 8.
    EXPECT_EQ(cls->instanceSize, 24);
    const FieldInfo* data = FindField(cls, "dateData");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->offset, 16);
    Ref<Box<DateTime>> boxed = BoxValue(DateTime::FromParts(2001, 1, 1));
    const MethodInfo* year = FindMethod(cls, "get_Year", 0, 0);
    Object* exception = nullptr;
    PoolScope pool;
    // The instance handed to invoke is the value obtained from the box, not the box object itself.
    EXPECT_EQ(Unbox<int32_t>(year->invoke(year, static_cast<Object*>(UnboxValue(boxed.Get())), nullptr, &exception)),
              2001);
}

} // namespace
