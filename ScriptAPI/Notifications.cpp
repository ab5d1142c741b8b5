// KolviEngine.iOS.LocalNotification and RemoteNotification: script views of the engine's
// notification cell and received record, which each holds in its first field; the local one asks
// for its cell at construction and both give it back when finalised.
//
// IOS.LocalNotification (its constructor asks the engine for its cell, the finaliser gives it back;
// the properties through their calls, the fire date as seconds since 2001-01-01 UTC: read as a date
// of unspecified kind, written through ToUniversalTime) and iOS.RemoteNotification (the engine's
// record, given back when finalised); the CalendarIdentifier numbers 0-10.
#include "Host/ScriptRuntime/Core/Reflect.h"
#include "ScriptAPI/InternalCalls.h"

namespace KolviEngine::iOS {

// Passes script property reads and writes straight to the engine's notification objects, keeping
// no copy of a value on the script side. A local notification gets its engine cell in the
// constructor, is filled in through its setters, and gives the cell back in its finaliser; a
// remote one has getters but no setters here. Every instance call passes the script object itself,
// through which the engine reaches its cell or record, so that link must stand from construction
// to finalisation. Just the fire date is converted on the way, between script ticks and seconds.
KV_REFLECT(LocalNotification, "KolviEngine.iOS", "LocalNotification", kEngineAssembly)
{
    KV_F(m_NotificationWrapper).Private();
}

KV_REFLECT(RemoteNotification, "KolviEngine.iOS", "RemoteNotification", kEngineAssembly)
{
    KV_F(m_NotificationWrapper).Private();
}

namespace Calls = InternalCalls;

// Has to come before the properties are used, as they all work on the cell obtained here.
LocalNotification::LocalNotification()
{
    Calls::iOS_LocalNotification_InitWrapper(this);
}

// The cell is given back first and the base finaliser follows. Both steps are handed to
// FinalizeAfter, which runs them in that order.
void LocalNotification::Finalize()
{
    FinalizeAfter([this] { Calls::iOS_LocalNotification_Destroy(this); }, [this] { sr::Object::Finalize(); });
}

// The product is formed as a double and cut to whole ticks afterwards, so fractions of a second
// survive: 1.5 seconds become 15,000,000 ticks after the reference date. Casting the seconds first
// would lose the half.
sr::DateTime LocalNotification::get_fireDate()
{
    const double seconds = Calls::iOS_LocalNotification_GetFireDate(this);
    return sr::DateTime::FromTicks(kReferenceTicks + int64_t(seconds * double(sr::TimeSpan::kTicksPerSecond)));
}

void LocalNotification::set_fireDate(sr::DateTime value)
{
    // The reference date is in UTC, so the value must be brought to UTC before the subtraction. A
    // date before the reference gives negative ticks, and so negative seconds.
    const int64_t ticks = value.ToUniversalTime().get_Ticks() - kReferenceTicks;
    // Both operands are made doubles, since an integer division would drop the fraction:
    // 15,000,000 ticks give 1.5 seconds.
    Calls::iOS_LocalNotification_SetFireDate(this, double(ticks) / double(sr::TimeSpan::kTicksPerSecond));
}

sr::Ref<sr::String> LocalNotification::get_timeZone()
{
    return Calls::iOS_LocalNotification_get_timeZone(this);
}

// The string is passed on as it is, null included; what null means is left to the engine call. The
// other string setters do the same.
void LocalNotification::set_timeZone(sr::String* value)
{
    Calls::iOS_LocalNotification_set_timeZone(this, value);
}

CalendarUnit LocalNotification::get_repeatInterval()
{
    return Calls::iOS_LocalNotification_get_repeatInterval(this);
}

void LocalNotification::set_repeatInterval(CalendarUnit value)
{
    Calls::iOS_LocalNotification_set_repeatInterval(this, value);
}

CalendarIdentifier LocalNotification::get_repeatCalendar()
{
    return Calls::iOS_LocalNotification_get_repeatCalendar(this);
}

// The number is not checked against the known calendars before it reaches the engine.
void LocalNotification::set_repeatCalendar(CalendarIdentifier value)
{
    Calls::iOS_LocalNotification_set_repeatCalendar(this, value);
}

sr::Ref<sr::String> LocalNotification::get_alertBody()
{
    return Calls::iOS_LocalNotification_get_alertBody(this);
}

void LocalNotification::set_alertBody(sr::String* value)
{
    Calls::iOS_LocalNotification_set_alertBody(this, value);
}

sr::Ref<sr::String> LocalNotification::get_alertAction()
{
    return Calls::iOS_LocalNotification_get_alertAction(this);
}

void LocalNotification::set_alertAction(sr::String* value)
{
    Calls::iOS_LocalNotification_set_alertAction(this, value);
}

bool LocalNotification::get_hasAction()
{
    return Calls::iOS_LocalNotification_get_hasAction(this);
}

void LocalNotification::set_hasAction(bool value)
{
    Calls::iOS_LocalNotification_set_hasAction(this, value);
}

sr::Ref<sr::String> LocalNotification::get_alertLaunchImage()
{
    return Calls::iOS_LocalNotification_get_alertLaunchImage(this);
}

void LocalNotification::set_alertLaunchImage(sr::String* value)
{
    Calls::iOS_LocalNotification_set_alertLaunchImage(this, value);
}

int32_t LocalNotification::get_applicationIconBadgeNumber()
{
    return Calls::iOS_LocalNotification_get_applicationIconBadgeNumber(this);
}

void LocalNotification::set_applicationIconBadgeNumber(int32_t value)
{
    Calls::iOS_LocalNotification_set_applicationIconBadgeNumber(this, value);
}

sr::Ref<sr::String> LocalNotification::get_soundName()
{
    return Calls::iOS_LocalNotification_get_soundName(this);
}

void LocalNotification::set_soundName(sr::String* value)
{
    Calls::iOS_LocalNotification_set_soundName(this, value);
}

// Comes back as a plain object although the setter takes a dictionary, so a caller has to cast it
// before looking up keys.
sr::Ref<sr::Object> LocalNotification::get_userInfo()
{
    return Calls::iOS_LocalNotification_get_userInfo(this);
}

void LocalNotification::set_userInfo(IDictionaryObject* value)
{
    Calls::iOS_LocalNotification_set_userInfo(this, value);
}

// The call takes no object: the name does not depend on this notification or its cell.
sr::Ref<sr::String> LocalNotification::get_defaultSoundName()
{
    return Calls::iOS_LocalNotification_get_defaultSoundName();
}

// Same order as for the local notification, but the record goes back through its own call; the two
// destroy calls are not interchangeable.
void RemoteNotification::Finalize()
{
    FinalizeAfter([this] { Calls::iOS_RemoteNotification_Destroy(this); }, [this] { sr::Object::Finalize(); });
}

sr::Ref<sr::String> RemoteNotification::get_alertBody()
{
    return Calls::iOS_RemoteNotification_get_alertBody(this);
}

bool RemoteNotification::get_hasAction()
{
    return Calls::iOS_RemoteNotification_get_hasAction(this);
}

int32_t RemoteNotification::get_applicationIconBadgeNumber()
{
    return Calls::iOS_RemoteNotification_get_applicationIconBadgeNumber(this);
}

sr::Ref<sr::String> RemoteNotification::get_soundName()
{
    return Calls::iOS_RemoteNotification_get_soundName(this);
}

// Typed as a plain object here as well, so callers cast it as they do for a local notification.
sr::Ref<sr::Object> RemoteNotification::get_userInfo()
{
    return Calls::iOS_RemoteNotification_get_userInfo(this);
}

} // namespace KolviEngine::iOS
