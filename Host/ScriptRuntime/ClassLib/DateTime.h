#pragma once
// System.DateTime and System.TimeSpan as script value types. A date is 100-nanosecond ticks since
// 0001-01-01 00:00 in the low 62 bits and its kind (unspecified, UTC, local) in the top two, as
// the runtime keeps it; two dates are equal when their ticks are, whatever their kinds. Times of
// day come from a replaceable source of UTC ticks (the system clock by default).
#include <cstdint>

#include "Host/ScriptRuntime/Core/Reflect.h"

namespace sr {

enum class DateTimeKind : int32_t
{
    Unspecified = 0,
    Utc = 1,
    Local = 2,
};
KV_ENUM_DECL(DateTimeKind);

enum class DayOfWeek : int32_t
{
    Sunday = 0,
    Monday,
    Tuesday,
    Wednesday,
    Thursday,
    Friday,
    Saturday,
};
KV_ENUM_DECL(DayOfWeek);

struct TimeSpan
{
    KV_VALUE_TYPE(TimeSpan)

    static constexpr int64_t kTicksPerMillisecond = 10000;
    static constexpr int64_t kTicksPerSecond = kTicksPerMillisecond * 1000;
    static constexpr int64_t kTicksPerMinute = kTicksPerSecond * 60;
    static constexpr int64_t kTicksPerHour = kTicksPerMinute * 60;
    static constexpr int64_t kTicksPerDay = kTicksPerHour * 24;

    int64_t _ticks = 0;

    // A span too long for 64-bit ticks (or not a number) raises OverflowException.
    static TimeSpan FromMilliseconds(double value);
    static TimeSpan FromSeconds(double value);
    static TimeSpan FromDays(double value);

    int64_t get_Ticks() const { return _ticks; }
    int32_t get_Days() const { return int32_t(_ticks / kTicksPerDay); }
    int32_t get_Hours() const { return int32_t(_ticks / kTicksPerHour % 24); }
    int32_t get_Minutes() const { return int32_t(_ticks / kTicksPerMinute % 60); }
    int32_t get_Seconds() const { return int32_t(_ticks / kTicksPerSecond % 60); }
    int32_t get_Milliseconds() const { return int32_t(_ticks / kTicksPerMillisecond % 1000); }
    double get_TotalDays() const { return double(_ticks) / double(kTicksPerDay); }
    double get_TotalSeconds() const { return double(_ticks) / double(kTicksPerSecond); }
    double get_TotalMilliseconds() const { return double(_ticks) / double(kTicksPerMillisecond); }

    friend bool operator==(const TimeSpan&, const TimeSpan&) = default;
};

struct DateTime
{
    KV_VALUE_TYPE(DateTime)

    static constexpr int64_t kMaxTicks = 3155378975999999999; // 9999-12-31 23:59:59.9999999

    uint64_t dateData = 0;

    // Ticks outside 0..kMaxTicks raise ArgumentOutOfRangeException.
    static DateTime FromTicks(int64_t ticks, DateTimeKind kind = DateTimeKind::Unspecified);
    // A date that does not exist (month 13, 30 February, year 0) raises ArgumentOutOfRangeException.
    static DateTime FromParts(int32_t year, int32_t month, int32_t day, int32_t hour = 0, int32_t minute = 0,
                              int32_t second = 0, int32_t millisecond = 0,
                              DateTimeKind kind = DateTimeKind::Unspecified);
    static DateTime get_UtcNow();
    static DateTime get_Now(); // local time
    static DateTime get_Today();
    static bool IsLeapYear(int32_t year);
    static int32_t DaysInMonth(int32_t year, int32_t month);

    int64_t get_Ticks() const { return int64_t(dateData & kTicksMask); }
    DateTimeKind get_Kind() const { return DateTimeKind(dateData >> kKindShift); }
    int32_t get_Year() const;
    int32_t get_Month() const;
    int32_t get_Day() const;
    int32_t get_DayOfYear() const;
    DayOfWeek get_DayOfWeek() const { return DayOfWeek((get_Ticks() / TimeSpan::kTicksPerDay + 1) % 7); }
    int32_t get_Hour() const { return int32_t(get_Ticks() / TimeSpan::kTicksPerHour % 24); }
    int32_t get_Minute() const { return int32_t(get_Ticks() / TimeSpan::kTicksPerMinute % 60); }
    int32_t get_Second() const { return int32_t(get_Ticks() / TimeSpan::kTicksPerSecond % 60); }
    int32_t get_Millisecond() const { return int32_t(get_Ticks() / TimeSpan::kTicksPerMillisecond % 1000); }
    DateTime get_Date() const;
    TimeSpan get_TimeOfDay() const { return {get_Ticks() % TimeSpan::kTicksPerDay}; }

    // Results outside the representable dates raise ArgumentOutOfRangeException.
    DateTime Add(TimeSpan span) const { return AddTicks(span._ticks); }
    DateTime AddTicks(int64_t ticks) const;
    DateTime AddMilliseconds(double value) const;
    DateTime AddSeconds(double value) const;
    DateTime AddMinutes(double value) const;
    DateTime AddHours(double value) const;
    DateTime AddDays(double value) const;
    // The day is cut to the target month's length (31 January + 1 month = 28 or 29 February).
    DateTime AddMonths(int32_t months) const;
    DateTime AddYears(int32_t years) const;
    TimeSpan Subtract(DateTime other) const { return {get_Ticks() - other.get_Ticks()}; }
    int32_t CompareTo(DateTime other) const;

    DateTime ToUniversalTime() const; // local and unspecified dates are taken as local time
    DateTime ToLocalTime() const;     // UTC and unspecified dates are taken as UTC
    // "MM/dd/yyyy HH:mm:ss", the invariant form.
    Ref<String> ToString() const;

    friend bool operator==(const DateTime& a, const DateTime& b) { return a.get_Ticks() == b.get_Ticks(); }
    friend bool operator<(const DateTime& a, const DateTime& b) { return a.get_Ticks() < b.get_Ticks(); }

private:
    static constexpr uint64_t kTicksMask = 0x3FFFFFFFFFFFFFFF;
    static constexpr int kKindShift = 62;
    DateTime AddScaled(double value, int64_t scale) const;
};

// Where the current time comes from: UTC ticks since 0001-01-01, and the local time's offset from
// UTC in ticks at a given UTC time. Null restores the system clock and time zone.
using UtcTicksSource = int64_t (*)();
using LocalOffsetSource = int64_t (*)(int64_t utcTicks);
void SetDateTimeSources(UtcTicksSource utcNow, LocalOffsetSource localOffset);

} // namespace sr
