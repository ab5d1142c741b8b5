#pragma once
// Received local and remote notifications, the push device token and the last registration
// failure, as the application delegate hands them over (nothing reads the stores yet but tests);
// the cell behind a script LocalNotification and the calendar identifier table. Main thread only.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Host/Services/LocalNotification.h"
#include "Host/UIKit/Application.h"

// The cell of a script LocalNotification: the platform notification, or none when the platform
// has no local notification class (every operation then answers as on an empty cell).
struct LocalNotificationHandle
{
    std::unique_ptr<services::LocalNotification> notification;
};
// A new cell; holds a new notification when the class "UILocalNotification" exists.
LocalNotificationHandle* NewLocalNotificationHandle();

// The script calendar numbers 0 to 10 and their platform identifiers; 7 to 10 exist only from
// system version 4.0 on (compared numerically).
class CalendarIdentifierTable
{
public:
    static constexpr int32_t kCount = 11;
    explicit CalendarIdentifierTable(const char* systemVersion);
    // Null for a number outside the table or without an identifier on this system.
    const char* IdentifierOf(int32_t number) const;
    // 0 for an identifier that is not in the table.
    int32_t NumberOf(const std::string& identifier) const;

private:
    std::array<const char*, kCount> m_Identifiers{};
};
// Built from the shell's system version on first use.
const CalendarIdentifierTable& GetCalendarIdentifierTable();
// The notification's repeat calendar, or the device's current one when it has none (or there is
// no notification), as its number.
int32_t GetRepeatCalendarNumber(const services::LocalNotification* notification);
// Sets the repeat calendar when the table has an identifier for the number; otherwise nothing.
void SetRepeatCalendarNumber(services::LocalNotification& notification, int32_t number);

// What a remote notification's payload says: its "aps" entry read into the fields, every other
// top-level entry kept unchanged in the user info.
struct RemoteNotificationRecord
{
    std::string alertBody;
    bool hasAction = true;
    int32_t badge = 0;
    std::string soundName;
    std::optional<uikit::UserInfo> userInfo;
};

// "aps" holds "alert" (a text, or a dictionary with "body" and "show-view"), "badge" and "sound";
// an entry of another kind than expected is passed over.
RemoteNotificationRecord ParseRemoteNotificationPayload(const uikit::UserInfo& payload);

struct ReceivedNotifications
{
    std::vector<uikit::LocalNotification> localNotifications;
    std::vector<RemoteNotificationRecord> remoteNotifications;
    std::vector<uint8_t> deviceToken;
    std::string registrationFailure;
};

// The process's store (created at program start, never emptied but by a test).
ReceivedNotifications& GetReceivedNotifications();

// Entries for the application delegate, as it receives each event (and at launch, for a
// notification the launch options carry).
void AppReceivedLocalNotification(const uikit::LocalNotification& notification);
void AppReceivedRemoteNotification(const uikit::UserInfo& payload);
void AppRegisteredForRemoteNotifications(const std::vector<uint8_t>& deviceToken);
// An empty description is stored as "unknown error".
void AppFailedToRegisterForRemoteNotifications(const std::string& errorDescription);
