#pragma once
// Received local and remote notifications, the push device token and the last registration
// failure, as the application delegate hands them over. Nothing reads them yet but tests; they
// are kept for the script side's notification classes. Main thread only.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Host/UIKit/Application.h"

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
