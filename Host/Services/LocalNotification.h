#pragma once
// The platform's local notification object and the lookups around it: the class is found by
// name at run time ("UILocalNotification"), which a test can make absent; the device's current
// calendar and the default sound name.
#include <cstdint>
#include <optional>
#include <string>

#include "Host/Services/PlatformValues.h"

namespace services
{

struct LocalNotification
{
    std::optional<Date> fireDate;
    std::optional<std::string> timeZone;
    uint32_t repeatInterval = 0;
    // The calendar identifier ("NSGregorianCalendar", ...), none when not set.
    std::optional<std::string> repeatCalendar;
    std::optional<std::string> alertBody;
    std::optional<std::string> alertAction;
    std::optional<std::string> alertLaunchImage;
    std::optional<std::string> soundName;
    bool hasAction = true;
    int32_t applicationIconBadgeNumber = 0;
    std::optional<uikit::UserInfo> userInfo;
};

inline constexpr const char* kLocalNotificationClassName = "UILocalNotification";
inline constexpr const char* kLocalNotificationDefaultSoundName = "UILocalNotificationDefaultSoundName";

// Whether a platform class of that name exists in the process. Every class is present unless a
// test removed it.
bool PlatformClassExists(const std::string& name);
void SetPlatformClassAbsent(const std::string& name, bool absent);

// The identifier of the device's current calendar ("NSGregorianCalendar" unless a test set
// another).
std::string CurrentCalendarIdentifier();
void SetCurrentCalendarIdentifier(std::string identifier);

} // namespace services
