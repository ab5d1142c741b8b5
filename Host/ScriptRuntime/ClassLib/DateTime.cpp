/*
 * Converts between tick counts and calendar dates, does range-checked arithmetic on them and
 * describes both value types to the script runtime. Calendar work goes through a pair of inverse
 * helpers, one from a day number to year, month and day and one back, while FromTicks is the gate
 * that checks the range and packs the kind. Current time and zone offset are read through two
 * shared atomic function pointers, which fall back to the system clock and time zone when null.
 * Additions check their range before adding, so out-of-range input raises instead of wrapping.
 */
#include "Host/ScriptRuntime/ClassLib/DateTime.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>

#include "Runtime/Core/Utilities/StringUtilities.h"

namespace sr {

KV_ENUM(DateTimeKind, "System", "DateTimeKind", kCoreImage)
{
    e.Member("Unspecified", DateTimeKind::Unspecified);
    e.Member("Utc", DateTimeKind::Utc);
    e.Member("Local", DateTimeKind::Local);
}

KV_ENUM(DayOfWeek, "System", "DayOfWeek", kCoreImage)
{
    e.Member("Sunday", DayOfWeek::Sunday);
    e.Member("Monday", DayOfWeek::Monday);
    e.Member("Tuesday", DayOfWeek::Tuesday);
    e.Member("Wednesday", DayOfWeek::Wednesday);
    e.Member("Thursday", DayOfWeek::Thursday);
    e.Member("Friday", DayOfWeek::Friday);
    e.Member("Saturday", DayOfWeek::Saturday);
}

KV_STRUCT(TimeSpan, "System", "TimeSpan", kCoreImage)
{
    KV_F(_ticks).Private();
    KV_M(FromMilliseconds);
    KV_M(FromSeconds);
    KV_M(FromDays);
    KV_M(get_Ticks);
    KV_M(get_Days);
    KV_M(get_Hours);
    KV_M(get_Minutes);
    KV_M(get_Seconds);
    KV_M(get_Milliseconds);
    KV_M(get_TotalDays);
    KV_M(get_TotalSeconds);
    KV_M(get_TotalMilliseconds);
}

// Script code finds these members by name, as the tests do with dateData and get_Year, so renaming
// one here breaks such look-ups.
KV_STRUCT(DateTime, "System", "DateTime", kCoreImage)
{
    b.Flags(kTypeSerializable);
    KV_F(dateData).Private();
    KV_M(get_UtcNow);
    KV_M(get_Now);
    KV_M(get_Today);
    KV_M(IsLeapYear);
    KV_M(DaysInMonth);
    KV_M(get_Ticks);
    KV_M(get_Kind);
    KV_M(get_Year);
    KV_M(get_Month);
    KV_M(get_Day);
    KV_M(get_DayOfYear);
    KV_M(get_DayOfWeek);
    KV_M(get_Hour);
    KV_M(get_Minute);
    KV_M(get_Second);
    KV_M(get_Millisecond);
    KV_M(get_Date);
    KV_M(get_TimeOfDay);
    KV_M(Add);
    KV_M(AddTicks);
    KV_M(AddMilliseconds);
    KV_M(AddSeconds);
    KV_M(AddMinutes);
    KV_M(AddHours);
    KV_M(AddDays);
    KV_M(AddMonths);
    KV_M(AddYears);
    KV_M(Subtract);
    KV_M(CompareTo);
    KV_M(ToUniversalTime);
    KV_M(ToLocalTime);
    KV_M(ToString);
}

namespace {

constexpr int64_t kUnixEpochTicks = 621355968000000000; // 1970-01-01
// A 400-year cycle has 400 * 365 + 97 leap days = 146097 days; the shorter cycles below leave out
// the extra leap day that may end them.
constexpr int32_t kDaysPer400Years = 146097;
constexpr int32_t kDaysPer100Years = 36524;
constexpr int32_t kDaysPer4Years = 1461;
// Days of the year that precede each month, row 1 for leap years. The 13th entry is the year's
// length, so entry m minus entry m - 1 is the length of month m, December included.
constexpr int32_t kDaysBeforeMonth[2][13] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366},
};

int64_t SystemUtcTicks()
{
    auto since = std::chrono::system_clock::now().time_since_epoch();
    return kUnixEpochTicks + std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() / 100;
}

int64_t SystemLocalOffset(int64_t utcTicks)
{
    // The offset is looked up for a whole second, so the fraction is dropped.
    std::time_t seconds = std::time_t((utcTicks - kUnixEpochTicks) / TimeSpan::kTicksPerSecond);
    std::tm local{};
    // The variant with a caller's buffer is used because localtime shares one static result
    // between threads.
    localtime_r(&seconds, &local);
    return int64_t(local.tm_gmtoff) * TimeSpan::kTicksPerSecond;
}

std::atomic<UtcTicksSource> g_UtcNow{nullptr};
std::atomic<LocalOffsetSource> g_LocalOffset{nullptr};

int64_t UtcNowTicks()
{
    // Loaded once, so the null test and the call see the same pointer even if another thread
    // replaces the source in between.
    UtcTicksSource source = g_UtcNow.load();
    return (source ? source : &SystemUtcTicks)();
}

int64_t LocalOffset(int64_t utcTicks)
{
    LocalOffsetSource source = g_LocalOffset.load();
    return (source ? source : &SystemLocalOffset)(utcTicks);
}

[[noreturn]] void ThrowUnrepresentable()
{
    Throw<ArgumentOutOfRangeException>("The added or subtracted value results in an un-representable DateTime.");
}

// Year, month, day (and day of the year, 1-based) of a day number counted from 0001-01-01.
struct CivilDate
{
    int32_t year, month, day, dayOfYear;
};

// Peels off whole 400-, 100-, 4- and 1-year blocks, then looks up the month. Day 730178 gives 4,
// 3, 24 and 3 blocks with 59 days left: year 1600 + 300 + 96 + 3 + 1 = 2000, day of the year 60.
// In the leap row 59 lies between 31 and 60, so the date is 29 February.
CivilDate CivilFromDays(int32_t days)
{
    int32_t y400 = days / kDaysPer400Years;
    days -= y400 * kDaysPer400Years;
    int32_t y100 = days / kDaysPer100Years;
    // Day 146096 divides to 4 centuries exactly, which would turn 31 December 400 into a day of
    // year 401.
    if (y100 == 4)
        y100 = 3; // the last day of a 400-year cycle
    days -= y100 * kDaysPer100Years;
    int32_t y4 = days / kDaysPer4Years;
    days -= y4 * kDaysPer4Years;
    int32_t y1 = days / 365;
    // Likewise day 1460 of a 4-year block divides to 4, though it is still day 366 of the fourth
    // year.
    if (y1 == 4)
        y1 = 3; // the last day of a leap year
    days -= y1 * 365;
    CivilDate date{y400 * 400 + y100 * 100 + y4 * 4 + y1 + 1, 1, 1, days + 1};
    const int32_t* before = kDaysBeforeMonth[DateTime::IsLeapYear(date.year) ? 1 : 0];
    // Ends at December at the latest, because the days left are below the year's length in the
    // last entry.
    while (days >= before[date.month])
        ++date.month;
    date.day = days - before[date.month - 1] + 1;
    return date;
}

// Inverse of CivilFromDays: 365 days for each full year before, their leap days, then the days
// within the year. For 2001-01-01, 730000 + 500 - 20 + 5 = 730485. The month indexes the table
// unchecked, so callers validate the parts first.
int64_t DaysFromCivil(int32_t year, int32_t month, int32_t day)
{
    int32_t y = year - 1;
    return int64_t(y) * 365 + y / 4 - y / 100 + y / 400 + kDaysBeforeMonth[DateTime::IsLeapYear(year) ? 1 : 0][month - 1] +
           day - 1;
}

} // namespace

// Affects every later reading of the time and every conversion in the process, so a temporary
// source has to be reset.
void SetDateTimeSources(UtcTicksSource utcNow, LocalOffsetSource localOffset)
{
    g_UtcNow.store(utcNow);
    g_LocalOffset.store(localOffset);
}

namespace {
TimeSpan TimeSpanFrom(double value, int64_t scale)
{
    double ticks = value * double(scale);
    // The limit lies just under the 64-bit maximum of about 9.223e18, so llround gets a value it
    // can represent.
    if (!(std::fabs(ticks) < 9.2e18)) // also not a number
        Throw<OverflowException>("TimeSpan overflowed because the duration is too long.");
    return {int64_t(std::llround(ticks))};
}
} // namespace

TimeSpan TimeSpan::FromMilliseconds(double value)
{
    return TimeSpanFrom(value, kTicksPerMillisecond);
}
TimeSpan TimeSpan::FromSeconds(double value)
{
    return TimeSpanFrom(value, kTicksPerSecond);
}
TimeSpan TimeSpan::FromDays(double value)
{
    return TimeSpanFrom(value, kTicksPerDay);
}

DateTime DateTime::FromTicks(int64_t ticks, DateTimeKind kind)
{
    if (ticks < 0 || ticks > kMaxTicks)
        Throw<ArgumentOutOfRangeException>("Ticks must be between DateTime.MinValue.Ticks and DateTime.MaxValue.Ticks.");
    DateTime date;
    // kMaxTicks is below 2^62, so the ticks cannot reach the two kind bits.
    date.dateData = uint64_t(ticks) | (uint64_t(kind) << kKindShift);
    return date;
}

DateTime DateTime::FromParts(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
                             int32_t millisecond, DateTimeKind kind)
{
    // The month is tested before DaysInMonth is called; otherwise a bad month would raise that
    // method's message instead of this one.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        Throw<ArgumentOutOfRangeException>("Year, Month, and Day parameters describe an un-representable DateTime.");
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
        millisecond > 999)
        Throw<ArgumentOutOfRangeException>("Hour, Minute, and Second parameters describe an un-representable "
                                           "DateTime.");
    int64_t ticks = DaysFromCivil(year, month, day) * TimeSpan::kTicksPerDay + hour * TimeSpan::kTicksPerHour +
                    minute * TimeSpan::kTicksPerMinute + second * TimeSpan::kTicksPerSecond +
                    millisecond * TimeSpan::kTicksPerMillisecond;
    return FromTicks(ticks, kind);
}

DateTime DateTime::get_UtcNow()
{
    return FromTicks(UtcNowTicks(), DateTimeKind::Utc);
}

DateTime DateTime::get_Now()
{
    // One clock reading serves both the UTC value and its conversion.
    return get_UtcNow().ToLocalTime();
}

DateTime DateTime::get_Today()
{
    return get_Now().get_Date();
}

bool DateTime::IsLeapYear(int32_t year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int32_t DateTime::DaysInMonth(int32_t year, int32_t month)
{
    if (month < 1 || month > 12)
        Throw<ArgumentOutOfRangeException>("Month must be between one and twelve.");
    const int32_t* before = kDaysBeforeMonth[IsLeapYear(year) ? 1 : 0];
    // February 2000: 60 - 31 = 29.
    return before[month] - before[month - 1];
}

int32_t DateTime::get_Year() const
{
    // The largest day number is 3652058, so the cast cannot overflow. Each of these getters
    // repeats the full split; code that needs several parts can call CivilFromDays once, as
    // ToString does.
    return CivilFromDays(int32_t(get_Ticks() / TimeSpan::kTicksPerDay)).year;
}
int32_t DateTime::get_Month() const
{
    return CivilFromDays(int32_t(get_Ticks() / TimeSpan::kTicksPerDay)).month;
}
int32_t DateTime::get_Day() const
{
    return CivilFromDays(int32_t(get_Ticks() / TimeSpan::kTicksPerDay)).day;
}
int32_t DateTime::get_DayOfYear() const
{
    return CivilFromDays(int32_t(get_Ticks() / TimeSpan::kTicksPerDay)).dayOfYear;
}

DateTime DateTime::get_Date() const
{
    return FromTicks(get_Ticks() - get_Ticks() % TimeSpan::kTicksPerDay, get_Kind());
}

DateTime DateTime::AddTicks(int64_t ticks) const
{
    int64_t current = get_Ticks();
    // Compared before adding: the current ticks lie in 0..kMaxTicks, so neither bound can
    // overflow, whereas the sum could.
    if (ticks > kMaxTicks - current || ticks < -current)
        ThrowUnrepresentable();
    return FromTicks(current + ticks, get_Kind());
}

DateTime DateTime::AddScaled(double value, int64_t scale) const
{
    double ticks = value * double(scale);
    // As a double, kMaxTicks rounds up by one tick, so this only keeps llround in range; AddTicks
    // makes the exact check.
    if (!(std::fabs(ticks) <= double(kMaxTicks))) // also not a number
        ThrowUnrepresentable();
    return AddTicks(int64_t(std::llround(ticks)));
}

DateTime DateTime::AddMilliseconds(double value) const
{
    return AddScaled(value, TimeSpan::kTicksPerMillisecond);
}
DateTime DateTime::AddSeconds(double value) const
{
    return AddScaled(value, TimeSpan::kTicksPerSecond);
}
DateTime DateTime::AddMinutes(double value) const
{
    return AddScaled(value, TimeSpan::kTicksPerMinute);
}
DateTime DateTime::AddHours(double value) const
{
    return AddScaled(value, TimeSpan::kTicksPerHour);
}
DateTime DateTime::AddDays(double value) const
{
    return AddScaled(value, TimeSpan::kTicksPerDay);
}

DateTime DateTime::AddMonths(int32_t months) const
{
    // Wider than the whole calendar, yet small enough that the index below cannot overflow.
    if (months < -120000 || months > 120000)
        ThrowUnrepresentable();
    CivilDate date = CivilFromDays(int32_t(get_Ticks() / TimeSpan::kTicksPerDay));
    int32_t index = date.month - 1 + months;
    // Division truncates toward zero, so negative indexes are shifted by 11 to round down. January
    // 2000 minus 2 months: index -2, -13 / 12 = -1, year 1999, month -2 + 12 + 1 = 11.
    int32_t year = date.year + (index >= 0 ? index / 12 : (index - 11) / 12);
    int32_t month = index - (year - date.year) * 12 + 1;
    if (year < 1 || year > 9999)
        ThrowUnrepresentable();
    int32_t day = std::min(date.day, DaysInMonth(year, month));
    return FromTicks(DaysFromCivil(year, month, day) * TimeSpan::kTicksPerDay + get_Ticks() % TimeSpan::kTicksPerDay,
                     get_Kind());
}

DateTime DateTime::AddYears(int32_t years) const
{
    if (years < -10000 || years > 10000)
        ThrowUnrepresentable(); // before the months are counted, which could overflow
    // Uses the same day cut: 29 February 2000 plus one year is 28 February 2001.
    return AddMonths(years * 12);
}

int32_t DateTime::CompareTo(DateTime other) const
{
    return (get_Ticks() > other.get_Ticks()) - (get_Ticks() < other.get_Ticks());
}

DateTime DateTime::ToUniversalTime() const
{
    if (get_Kind() == DateTimeKind::Utc)
        return *this;
    int64_t local = get_Ticks();
    // The offset source expects a UTC time, which is not known yet. The inner call treats the
    // local time as UTC to get an estimate, and the outer call asks again at that estimate.
    int64_t utc = local - LocalOffset(local - LocalOffset(local)); // the offset in force at that moment
    // Near the ends of the calendar the offset can pass the range, such as midnight of 0001-01-01
    // at +8 hours; the result stops at the limit instead of raising.
    return FromTicks(std::clamp<int64_t>(utc, 0, kMaxTicks), DateTimeKind::Utc);
}

DateTime DateTime::ToLocalTime() const
{
    // Returning local dates unchanged keeps a repeated conversion from adding the offset twice.
    if (get_Kind() == DateTimeKind::Local)
        return *this;
    int64_t utc = get_Ticks();
    return FromTicks(std::clamp<int64_t>(utc + LocalOffset(utc), 0, kMaxTicks), DateTimeKind::Local);
}

Ref<String> DateTime::ToString() const
{
    CivilDate date = CivilFromDays(int32_t(get_Ticks() / TimeSpan::kTicksPerDay));
    return String::FromUtf8(FormatString("%02d/%02d/%04d %02d:%02d:%02d", date.month, date.day, date.year, get_Hour(),
                                         get_Minute(), get_Second()));
}

} // namespace sr
