#include "Runtime/Player/iOS/Notifications.h"

#include <any>

namespace
{
// The entry `key` of `dictionary` when it holds a `T`, else null.
template <typename T>
const T* EntryOfKind(const uikit::UserInfo& dictionary, const char* key)
{
    const auto found = dictionary.find(key);
    return found == dictionary.end() ? nullptr : std::any_cast<T>(&found->second);
}

std::optional<int32_t> IntegerEntry(const uikit::UserInfo& dictionary, const char* key)
{
    if (const int32_t* value = EntryOfKind<int32_t>(dictionary, key))
        return *value;
    if (const int64_t* value = EntryOfKind<int64_t>(dictionary, key))
        return int32_t(*value);
    return std::nullopt;
}

void ReadApsEntry(const uikit::UserInfo& aps, RemoteNotificationRecord& record)
{
    if (const uikit::UserInfo* alert = EntryOfKind<uikit::UserInfo>(aps, "alert"))
    {
        if (const std::string* body = EntryOfKind<std::string>(*alert, "body"))
            record.alertBody = *body;
        if (const bool* showView = EntryOfKind<bool>(*alert, "show-view"))
            record.hasAction = *showView;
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
} // namespace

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
    GetReceivedNotifications().deviceToken = deviceToken;
}

void AppFailedToRegisterForRemoteNotifications(const std::string& errorDescription)
{
    GetReceivedNotifications().registrationFailure = errorDescription.empty() ? "unknown error" : errorDescription;
}
