/*
 * Supplies the hall's elapsed and wall-clock time from two replaceable sources, and converts
 * between calendar dates and a plain count of seconds. The local time point goes through the C
 * library's zone conversion before it is counted. Both sources are process-wide, so an installed
 * one stays until the next install.
 */
#include "Game/Hall/UI/HallClocks.h"

#include <ctime>

#include "ScriptAPI/Core/Services.h"

namespace GameHall::UI
{
namespace
{
HallClocks::RealTime g_Real;
HallClocks::LocalTime g_Local;
// The 719162 days from 0001-01-01 to 1970-01-01, times 86400.
constexpr int64_t kEpochFromYearOne = 62135596800;
constexpr int64_t kDaySeconds = 86400;
} // namespace

float HallClocks::Real()
{
    return g_Real ? g_Real() : KolviEngine::Time::get_realtimeSinceStartup();
}

std::chrono::system_clock::time_point HallClocks::Local()
{
    return g_Local ? g_Local() : std::chrono::system_clock::now();
}

void HallClocks::Install(RealTime real, LocalTime local)
{
    g_Real = std::move(real);
    g_Local = std::move(local);
}

int64_t HallClocks::WallSeconds(const LocalDateTime& time)
{
    using namespace std::chrono;
    // A day past the month's end rolls over: 30 February 2023 counts as 2 March.
    const sys_days date = year_month_day(year(time.Year), month(unsigned(time.Month)), day(unsigned(time.Day)));
    return int64_t(date.time_since_epoch().count()) * kDaySeconds + time.Hour * 3600 + time.Minute * 60 + time.Second +
           kEpochFromYearOne;
}

LocalDateTime HallClocks::WallDate(int64_t seconds)
{
    using namespace std::chrono;
    const int64_t sinceEpoch = seconds - kEpochFromYearOne;
    // Floor division keeps dates before 1970 on the right day.
    const int64_t days = sinceEpoch >= 0 ? sinceEpoch / kDaySeconds : -((-sinceEpoch + kDaySeconds - 1) / kDaySeconds);
    // Stays within 0 to 86399 even before 1970: -1 gives day -1 and rest 86399, so 23:59:59.
    const int64_t rest = sinceEpoch - days * kDaySeconds;
    const year_month_day date{sys_days(std::chrono::days(days))};
    return {int32_t(date.year()), int32_t(unsigned(date.month())), int32_t(unsigned(date.day())), int32_t(rest / 3600),
            int32_t(rest / 60 % 60), int32_t(rest % 60)};
}

int64_t HallClocks::LocalWallSeconds()
{
    const std::time_t now = std::chrono::system_clock::to_time_t(Local());
    std::tm local{};
    ::localtime_r(&now, &local);
    return WallSeconds({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec});
}
} // namespace GameHall::UI
