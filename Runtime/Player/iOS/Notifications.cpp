/*
 * Turns what the platform reports about notifications into engine records and maps script calendar
 * numbers to platform identifiers. A remote payload arrives as a dictionary of std::any values;
 * the parser splits it into typed fields and leftover user info, and the result is appended to one
 * process-wide store. Local notifications, the device token and the registration failure go into
 * the same store, which has no locking. The calendar functions share a table that is built once
 * from the system version, so a number or identifier gets the same answer for the whole run.
 */
#include "Runtime/Player/iOS/Notifications.h"

#include <any>
#include <cstdlib>

#include "Host/Services/PlatformValues.h"
#include "Runtime/Player/iOS/SystemInfo.h"

namespace
{
// The entry `key` of `dictionary` when it holds a `T`, else null.
template <typename T>
const T* EntryOfKind(const uikit::UserInfo& dictionary, const char* key)
{
    // The pointer form of any_cast gives null for another type instead of throwing, so a missing
    // key and a value of the wrong kind look the same to the caller. The type must match exactly:
    // an int32_t entry is not found as an int64_t.
    const auto found = dictionary.find(key);
    return found == dictionary.end() ? nullptr : std::any_cast<T>(&found->second);
}

// Tries the three kinds in which an integer may be held, since any_cast converts nothing. An empty
// result lets the caller keep its default, which a returned 0 could not tell apart from a real 0.
std::optional<int32_t> IntegerEntry(const uikit::UserInfo& dictionary, const char* key)
{
    if (const services::Number* number = EntryOfKind<services::Number>(dictionary, key))
        return int32_t(number->integer);
    if (const int32_t* value = EntryOfKind<int32_t>(dictionary, key))
        return *value;
    if (const int64_t* value = EntryOfKind<int64_t>(dictionary, key))
        return int32_t(*value);
    return std::nullopt;
}

void ReadApsEntry(const uikit::UserInfo& aps, RemoteNotificationRecord& record)
{
    // The dictionary form is tried before the plain text; an alert is one or the other. Fields
    // that are absent keep the record's defaults, so a plain text alert leaves hasAction true.
    if (const uikit::UserInfo* alert = EntryOfKind<uikit::UserInfo>(aps, "alert"))
    {
        if (const std::string* body = EntryOfKind<std::string>(*alert, "body"))
            record.alertBody = *body;
        if (const bool* showView = EntryOfKind<bool>(*alert, "show-view"))
            record.hasAction = *showView;
        else if (const services::Number* number = EntryOfKind<services::Number>(*alert, "show-view"))
            record.hasAction = number->integer != 0;
    }
    else if (const std::string* alertText = EntryOfKind<std::string>(aps, "alert"))
    {
        record.alertBody = *alertText;
    }
    if (const std::optional<int32_t> badge = IntegerEntry(aps, "badge"))
        record.badge = *badge;
    if (const std::string* sound = EntryOfKind<std::string>(aps, "sound"))
        record.soundName = *sound;
}
// The position in this array is the script calendar number, so entries must not be reordered, and
// the first seven must stay those that exist on the older systems.
constexpr const char* kCalendarIdentifiers[CalendarIdentifierTable::kCount] = {
    "NSGregorianCalendar", "NSBuddhistCalendar",       "NSChineseCalendar", "NSHebrewCalendar",
    "NSIslamicCalendar",   "NSIslamicCivilCalendar",   "NSJapaneseCalendar", "NSRepublicOfChinaCalendar",
    "NSPersianCalendar",   "NSIndianCalendar",         "NSISO8601Calendar"};
constexpr int32_t kCalendarsBeforeSystem4 = 7;

// Not lower than "4.0" numerically: the major number decides.
bool IsSystemVersionAtLeast4(const char* version)
{
    // Reads the digits up to the first dot, so "10.3" gives 10 and passes, where a text comparison
    // would place it before "4.0". A null version counts as older.
    return version && std::strtol(version, nullptr, 10) >= 4;
}
} // namespace

CalendarIdentifierTable::CalendarIdentifierTable(const char* systemVersion)
{
    // On an older system the loop stops after number 6, and entries 7 to 10 keep the null from the
    // member's initialiser.
    const int32_t count = IsSystemVersionAtLeast4(systemVersion) ? kCount : kCalendarsBeforeSystem4;
    for (int32_t i = 0; i < count; ++i)
        m_Identifiers[size_t(i)] = kCalendarIdentifiers[i];
}

const char* CalendarIdentifierTable::IdentifierOf(int32_t number) const
{
    return number >= 0 && number < kCount ? m_Identifiers[size_t(number)] : nullptr;
}

int32_t CalendarIdentifierTable::NumberOf(const std::string& identifier) const
{
    // The null test comes first because comparing a std::string with a null pointer is undefined.
    // An unknown identifier gives 0, the same as the first entry.
    for (int32_t i = 0; i < kCount; ++i)
        if (m_Identifiers[size_t(i)] && identifier == m_Identifiers[size_t(i)])
            return i;
    return 0;
}

const CalendarIdentifierTable& GetCalendarIdentifierTable()
{
    static const CalendarIdentifierTable table(GetSystemVersion());
    return table;
}

int32_t GetRepeatCalendarNumber(const services::LocalNotification* notification)
{
    const std::string identifier = notification && notification->repeatCalendar
                                       ? *notification->repeatCalendar
                                       : services::CurrentCalendarIdentifier();
    return GetCalendarIdentifierTable().NumberOf(identifier);
}

void SetRepeatCalendarNumber(services::LocalNotification& notification, int32_t number)
{
    // For number 8 on a system older than 4 the table answers null, and the notification keeps the
    // calendar it had.
    if (const char* identifier = GetCalendarIdentifierTable().IdentifierOf(number))
        notification.repeatCalendar = identifier;
}

LocalNotificationHandle* NewLocalNotificationHandle()
{
    // The caller owns the returned cell, and the cell owns its notification.
    auto* handle = new LocalNotificationHandle;
    if (services::PlatformClassExists(services::kLocalNotificationClassName))
        handle->notification = std::make_unique<services::LocalNotification>();
    return handle;
}

RemoteNotificationRecord ParseRemoteNotificationPayload(const uikit::UserInfo& payload)
{
    RemoteNotificationRecord record;
    for (const auto& [key, value] : payload)
    {
        if (key == "aps")
        {
            if (const uikit::UserInfo* aps = std::any_cast<uikit::UserInfo>(&value))
                ReadApsEntry(*aps, record);
            continue;
        }
        // The user info is created at the first entry other than "aps", so a payload with nothing
        // else leaves it empty as an optional rather than holding an empty dictionary.
        if (!record.userInfo)
            record.userInfo.emplace();
        record.userInfo->emplace(key, value);
    }
    return record;
}

ReceivedNotifications& GetReceivedNotifications()
{
    static ReceivedNotifications received;
    return received;
}

void AppReceivedLocalNotification(const uikit::LocalNotification& notification)
{
    GetReceivedNotifications().localNotifications.push_back(notification);
}

void AppReceivedRemoteNotification(const uikit::UserInfo& payload)
{
    GetReceivedNotifications().remoteNotifications.push_back(ParseRemoteNotificationPayload(payload));
}

void AppRegisteredForRemoteNotifications(const std::vector<uint8_t>& deviceToken)
{
    // A new token replaces the previous one, whereas the two notification lists grow.
    GetReceivedNotifications().deviceToken = deviceToken;
}

void AppFailedToRegisterForRemoteNotifications(const std::string& errorDescription)
{
    GetReceivedNotifications().registrationFailure = errorDescription.empty() ? "unknown error" : errorDescription;
}
