// The engine side of KolviEngine.iOS.LocalNotification and RemoteNotification: each script
// object holds its cell in its first field. On an empty cell (no platform notification) every
// getter answers null, 0 or false and every setter does nothing.
#include "Host/ScriptRuntime/Core/String.h"
#include "Runtime/Player/Bindings/PlayerBindings.h"
#include "Runtime/Player/Bindings/NotificationBindings.h"
#include "Runtime/Player/iOS/Notifications.h"
#include "Runtime/Player/iOS/ScriptContainerConversions.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"

// Reads and writes platform notifications through an address kept in the script object's
// m_NotificationWrapper field. For a local notification the field points to a handle that in turn
// holds the notification, so there are two levels that may be empty; for a remote one it points
// straight to the record. NotificationOf and RecordOf turn the field into a pointer or null, and
// the accessors build on them. InitWrapper and WrapRemoteNotification fill the field, and the
// matching Destroy call frees what it points to and zeroes it. The function below is empty and
// serves only as a symbol to link against.
void LinkPlayerNotificationCalls() {}

namespace
{
using ScriptLocalNotification = KolviEngine::iOS::LocalNotification;
using ScriptRemoteNotification = KolviEngine::iOS::RemoteNotification;
using OptionalText = std::optional<std::string> services::LocalNotification::*;

// Answers null at three points: no script object, no handle in the field, or a handle without a
// notification. Callers cannot tell these apart and treat them alike. The pointer is borrowed and
// must not be used after Destroy.
services::LocalNotification* NotificationOf(ScriptLocalNotification* self)
{
    if (!self)
        return nullptr;
    auto* handle = reinterpret_cast<LocalNotificationHandle*>(intptr_t(self->m_NotificationWrapper));
    return handle ? handle->notification.get() : nullptr;
}

// One step shorter than NotificationOf: the field holds the record's own address, and the script
// object owns that record.
RemoteNotificationRecord* RecordOf(ScriptRemoteNotification* self)
{
    return self ? reinterpret_cast<RemoteNotificationRecord*>(intptr_t(self->m_NotificationWrapper)) : nullptr;
}

// Null stands for a text that was never set or was cleared, which keeps it apart from a text that
// is set.
sr::String* OptionalToScript(const std::optional<std::string>& text)
{
    return text ? ToScriptString(*text) : nullptr;
}

// The member pointer names which optional text to read, so one function serves timeZone,
// alertBody, alertAction, alertLaunchImage and soundName.
sr::String* GetText(ScriptLocalNotification* self, OptionalText field)
{
    const services::LocalNotification* notification = NotificationOf(self);
    return notification ? OptionalToScript(notification->*field) : nullptr;
}

// The counterpart of GetText. A null script string clears the field instead of storing an empty
// text: after SetText with null, GetText answers null again.
void SetText(ScriptLocalNotification* self, OptionalText field, sr::String* text)
{
    if (services::LocalNotification* notification = NotificationOf(self))
        notification->*field = text ? std::optional<std::string>(text->ToUtf8()) : std::nullopt;
}
} // namespace

void ICALL_iOS_LocalNotification_InitWrapper(ScriptLocalNotification* self)
{
    // Unlike the accessors, which ignore a null object, this one raises, because there is no field
    // to put the new handle in.
    if (!self)
        RaiseNullReferenceException("%s", "");
    // The script object owns the handle from here on; Destroy is the call that deletes it.
    self->m_NotificationWrapper = sr::IntPtr(reinterpret_cast<intptr_t>(NewLocalNotificationHandle()));
}

void ICALL_iOS_LocalNotification_Destroy(ScriptLocalNotification* self)
{
    // Covers an object that was never initialised and one already destroyed.
    if (!self || intptr_t(self->m_NotificationWrapper) == 0)
        return;
    delete reinterpret_cast<LocalNotificationHandle*>(intptr_t(self->m_NotificationWrapper));
    // Without this a second Destroy would delete the handle again, and the getters would follow a
    // freed address.
    self->m_NotificationWrapper = sr::IntPtr{};
}

double ICALL_iOS_LocalNotification_GetFireDate(ScriptLocalNotification* self)
{
    const services::LocalNotification* notification = NotificationOf(self);
    // 0.0 is the answer both for no fire date and for a date exactly at the reference date, so a
    // script cannot tell the two apart by this value.
    return notification && notification->fireDate ? notification->fireDate->secondsSinceReferenceDate : 0.0;
}

void ICALL_iOS_LocalNotification_SetFireDate(ScriptLocalNotification* self, double seconds)
{
    // Any number makes a date, zero included: setting 0.0 stores the reference date itself and
    // does not clear the field.
    if (services::LocalNotification* notification = NotificationOf(self))
        notification->fireDate = services::Date{seconds};
}

sr::String* ICALL_iOS_LocalNotification_get_timeZone(ScriptLocalNotification* self)
{
    return GetText(self, &services::LocalNotification::timeZone);
}

void ICALL_iOS_LocalNotification_set_timeZone(ScriptLocalNotification* self, sr::String* name)
{
    SetText(self, &services::LocalNotification::timeZone, name);
}

KolviEngine::iOS::CalendarUnit ICALL_iOS_LocalNotification_get_repeatInterval(ScriptLocalNotification* self)
{
    const services::LocalNotification* notification = NotificationOf(self);
    // 0 is the neutral answer here, cast to the script's enum; no notification and a stored
    // interval of 0 read the same.
    return KolviEngine::iOS::CalendarUnit(notification ? notification->repeatInterval : 0u);
}

void ICALL_iOS_LocalNotification_set_repeatInterval(ScriptLocalNotification* self,
                                                    KolviEngine::iOS::CalendarUnit unit)
{
    if (services::LocalNotification* notification = NotificationOf(self))
        notification->repeatInterval = uint32_t(unit);
}

KolviEngine::iOS::CalendarIdentifier ICALL_iOS_LocalNotification_get_repeatCalendar(ScriptLocalNotification* self)
{
    // The pointer goes on unchecked, null included, so the answer for an empty cell comes from
    // GetRepeatCalendarNumber.
    return KolviEngine::iOS::CalendarIdentifier(GetRepeatCalendarNumber(NotificationOf(self)));
}

void ICALL_iOS_LocalNotification_set_repeatCalendar(ScriptLocalNotification* self,
                                                    KolviEngine::iOS::CalendarIdentifier calendar)
{
    // The setter takes a reference, so the check has to be made here, before the pointer is
    // dereferenced.
    if (services::LocalNotification* notification = NotificationOf(self))
        SetRepeatCalendarNumber(*notification, int32_t(calendar));
}

sr::String* ICALL_iOS_LocalNotification_get_alertBody(ScriptLocalNotification* self)
{
    return GetText(self, &services::LocalNotification::alertBody);
}

void ICALL_iOS_LocalNotification_set_alertBody(ScriptLocalNotification* self, sr::String* text)
{
    SetText(self, &services::LocalNotification::alertBody, text);
}

sr::String* ICALL_iOS_LocalNotification_get_alertAction(ScriptLocalNotification* self)
{
    return GetText(self, &services::LocalNotification::alertAction);
}

void ICALL_iOS_LocalNotification_set_alertAction(ScriptLocalNotification* self, sr::String* text)
{
    SetText(self, &services::LocalNotification::alertAction, text);
}

sr::String* ICALL_iOS_LocalNotification_get_alertLaunchImage(ScriptLocalNotification* self)
{
    return GetText(self, &services::LocalNotification::alertLaunchImage);
}

void ICALL_iOS_LocalNotification_set_alertLaunchImage(ScriptLocalNotification* self, sr::String* text)
{
    SetText(self, &services::LocalNotification::alertLaunchImage, text);
}

sr::String* ICALL_iOS_LocalNotification_get_soundName(ScriptLocalNotification* self)
{
    return GetText(self, &services::LocalNotification::soundName);
}

void ICALL_iOS_LocalNotification_set_soundName(ScriptLocalNotification* self, sr::String* text)
{
    SetText(self, &services::LocalNotification::soundName, text);
}

bool ICALL_iOS_LocalNotification_get_hasAction(ScriptLocalNotification* self)
{
    const services::LocalNotification* notification = NotificationOf(self);
    // False for an empty cell as well as for a notification without an action.
    return notification && notification->hasAction;
}

void ICALL_iOS_LocalNotification_set_hasAction(ScriptLocalNotification* self, bool hasAction)
{
    if (services::LocalNotification* notification = NotificationOf(self))
        notification->hasAction = hasAction;
}

int32_t ICALL_iOS_LocalNotification_get_applicationIconBadgeNumber(ScriptLocalNotification* self)
{
    const services::LocalNotification* notification = NotificationOf(self);
    return notification ? notification->applicationIconBadgeNumber : 0;
}

void ICALL_iOS_LocalNotification_set_applicationIconBadgeNumber(ScriptLocalNotification* self, int32_t badge)
{
    if (services::LocalNotification* notification = NotificationOf(self))
        notification->applicationIconBadgeNumber = badge;
}

sr::String* ICALL_iOS_LocalNotification_get_defaultSoundName()
{
    // A constant of the platform service, so the call needs no notification object.
    return ToScriptString(services::kLocalNotificationDefaultSoundName);
}

sr::Object* ICALL_iOS_LocalNotification_get_userInfo(ScriptLocalNotification* self)
{
    const services::LocalNotification* notification = NotificationOf(self);
    // Without a notification the answer is null. A notification that merely has no user info goes
    // on to the conversion below with a null dictionary.
    if (!notification)
        return nullptr;
    // The address of the optional's content is taken, so the dictionary is not copied before it is
    // converted. Autorelease hands the new table to the current pool, and a caller that keeps it
    // longer must hold its own reference.
    return sr::Autorelease(PlatformDictionaryToHashtable(notification->userInfo ? &*notification->userInfo : nullptr));
}

void ICALL_iOS_LocalNotification_set_userInfo(ScriptLocalNotification* self, KolviEngine::IDictionaryObject* info)
{
    services::LocalNotification* notification = NotificationOf(self);
    // A null dictionary leaves the stored user info as it was, unlike the text setters, where null
    // clears the field.
    if (!notification || !info)
        return;
    // Replaces the whole dictionary with a converted one; entries from an earlier call are not
    // merged in.
    notification->userInfo = ScriptDictionaryToPlatformDictionary(static_cast<sr::Object*>(info));
}

// Makes the script object for a received notification. The record comes by value and is moved to
// the heap, so the caller's temporary may go away at once. The script object then owns the heap
// copy until ICALL_iOS_RemoteNotification_Destroy.
KolviEngine::iOS::RemoteNotification* WrapRemoteNotification(RemoteNotificationRecord record)
{
    sr::Ref<ScriptRemoteNotification> notification = sr::New<ScriptRemoteNotification>();
    notification->m_NotificationWrapper =
        sr::IntPtr(reinterpret_cast<intptr_t>(new RemoteNotificationRecord(std::move(record))));
    // The local reference is given to the pool, so the returned pointer lasts only as long as that
    // pool unless the caller retains it.
    return sr::Autorelease(std::move(notification));
}

sr::String* ICALL_iOS_RemoteNotification_get_alertBody(ScriptRemoteNotification* self)
{
    const RemoteNotificationRecord* record = RecordOf(self);
    // Null here means that there is no record.
    return record ? ToScriptString(record->alertBody) : nullptr;
}

bool ICALL_iOS_RemoteNotification_get_hasAction(ScriptRemoteNotification* self)
{
    const RemoteNotificationRecord* record = RecordOf(self);
    return record && record->hasAction;
}

int32_t ICALL_iOS_RemoteNotification_get_applicationIconBadgeNumber(ScriptRemoteNotification* self)
{
    const RemoteNotificationRecord* record = RecordOf(self);
    return record ? record->badge : 0;
}

sr::String* ICALL_iOS_RemoteNotification_get_soundName(ScriptRemoteNotification* self)
{
    const RemoteNotificationRecord* record = RecordOf(self);
    return record ? ToScriptString(record->soundName) : nullptr;
}

sr::Object* ICALL_iOS_RemoteNotification_get_userInfo(ScriptRemoteNotification* self)
{
    const RemoteNotificationRecord* record = RecordOf(self);
    // Unlike the local getter, this one does not return early: a missing record and a record
    // without user info both reach the conversion as a null dictionary.
    return sr::Autorelease(PlatformDictionaryToHashtable(record && record->userInfo ? &*record->userInfo : nullptr));
}

void ICALL_iOS_RemoteNotification_Destroy(ScriptRemoteNotification* self)
{
    if (!self || intptr_t(self->m_NotificationWrapper) == 0)
        return;
    // The field is known to be set by now, so RecordOf gives the address that
    // WrapRemoteNotification stored.
    delete RecordOf(self);
    // Makes a repeated Destroy return early and lets the getters fall back to their neutral
    // answers.
    self->m_NotificationWrapper = sr::IntPtr{};
}
