// LocalNotification and RemoteNotification through their internal calls: the cell with and
// without the platform class, the fire date's kinds of time, the calendar numbers, the user info
// in both directions, and a received payload read through a script RemoteNotification.
#include <gtest/gtest.h>

#include "Host/ScriptRuntime/ClassLib/Collections.h"
#include "Host/ScriptRuntime/ClassLib/DateTime.h"
#include "Host/ScriptRuntime/Core/RaisedForTests.h"
#include "Host/ScriptRuntime/Core/String.h"
#include "Host/Services/PlatformValues.h"
#include "Runtime/Player/Bindings/NotificationBindings.h"
#include "Runtime/Player/iOS/ScriptServicesTestSupport.h"
#include "ScriptAPI/InternalCalls.h"

namespace
{
namespace Calls = KolviEngine::InternalCalls;
using KolviEngine::iOS::CalendarIdentifier;

class NotificationBindingsTest : public ::testing::Test
{
protected:
    ~NotificationBindingsTest() override
    {
        services::SetPlatformClassAbsent(services::kLocalNotificationClassName, false);
        services::SetCurrentCalendarIdentifier("NSGregorianCalendar");
        sr::SetDateTimeSources(nullptr, nullptr);
    }

    static sr::String* Text(const char* text) { return sr::Autorelease(sr::String::FromUtf8(text)); }

    ScriptServicesTestEnvironment m_Environment;
    sr::PoolScope m_Pool;
};

TEST_F(NotificationBindingsTest, ANotificationKeepsWhatTheScriptSets)
{
    sr::Ref<KolviEngine::iOS::LocalNotification> notification = sr::New<KolviEngine::iOS::LocalNotification>();
    EXPECT_EQ(Calls::iOS_LocalNotification_get_alertBody(notification.Get()), nullptr);
    EXPECT_TRUE(Calls::iOS_LocalNotification_get_hasAction(notification.Get()));
    EXPECT_EQ(Calls::iOS_LocalNotification_GetFireDate(notification.Get()), 0.0);

    Calls::iOS_LocalNotification_set_alertBody(notification.Get(), Text("Your table is ready"));
    Calls::iOS_LocalNotification_set_timeZone(notification.Get(), Text("Asia/Shanghai"));
    Calls::iOS_LocalNotification_SetFireDate(notification.Get(), 86400.5);
    Calls::iOS_LocalNotification_set_applicationIconBadgeNumber(notification.Get(), 4);
    Calls::iOS_LocalNotification_set_repeatInterval(notification.Get(), KolviEngine::iOS::CalendarUnit(16));
    EXPECT_EQ(Calls::iOS_LocalNotification_get_alertBody(notification.Get())->ToUtf8(), "Your table is ready");
    EXPECT_EQ(Calls::iOS_LocalNotification_get_timeZone(notification.Get())->ToUtf8(), "Asia/Shanghai");
    EXPECT_EQ(Calls::iOS_LocalNotification_GetFireDate(notification.Get()), 86400.5);
    EXPECT_EQ(Calls::iOS_LocalNotification_get_applicationIconBadgeNumber(notification.Get()), 4);
    EXPECT_EQ(uint32_t(Calls::iOS_LocalNotification_get_repeatInterval(notification.Get())), 16u);
    Calls::iOS_LocalNotification_set_timeZone(notification.Get(), nullptr);
    EXPECT_EQ(Calls::iOS_LocalNotification_get_timeZone(notification.Get()), nullptr);
    EXPECT_EQ(Calls::iOS_LocalNotification_get_defaultSoundName()->ToUtf8(), "UILocalNotificationDefaultSoundName");

    Calls::iOS_LocalNotification_Destroy(notification.Get());
    EXPECT_EQ(intptr_t(notification->m_NotificationWrapper), 0);
    Calls::iOS_LocalNotification_Destroy(notification.Get()); // a second destroy does nothing
}

// Local time eight hours ahead of UTC.
int64_t EightHoursAheadOfUtc(int64_t)
{
    return 8 * sr::TimeSpan::kTicksPerHour;
}

TEST_F(NotificationBindingsTest, AUtcFireDateReadsBackEqualAndOneOfUnspecifiedKindIsLocalTime)
{
    sr::SetDateTimeSources(nullptr, &EightHoursAheadOfUtc);
    using sr::DateTime;
    using sr::DateTimeKind;
    struct Case
    {
        const char* what;
        DateTime written;
        double seconds; // since 2001-01-01 00:00 UTC, as the engine keeps it
        DateTime read;
    };
    const DateTime dayTwoUtc = DateTime::FromParts(2001, 1, 2, 0, 0, 0, 0, DateTimeKind::Utc);
    const Case cases[] = {
        {"UTC", dayTwoUtc, 86400.0, dayTwoUtc},
        {"UTC, with milliseconds", DateTime::FromParts(2001, 1, 1, 0, 0, 1, 500, DateTimeKind::Utc), 1.5,
         DateTime::FromParts(2001, 1, 1, 0, 0, 1, 500)},
        {"unspecified, taken as local", DateTime::FromParts(2001, 1, 2, 8, 0, 0, 0), 86400.0, dayTwoUtc},
        {"local", DateTime::FromParts(2001, 1, 2, 8, 0, 0, 0, DateTimeKind::Local), 86400.0, dayTwoUtc},
    };
    sr::Ref<KolviEngine::iOS::LocalNotification> notification = sr::New<KolviEngine::iOS::LocalNotification>();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        notification->set_fireDate(c.written);
        EXPECT_EQ(Calls::iOS_LocalNotification_GetFireDate(notification.Get()), c.seconds);
        const DateTime read = notification->get_fireDate();
        EXPECT_EQ(read.get_Ticks(), c.read.get_Ticks());
        EXPECT_EQ(read.get_Kind(), DateTimeKind::Unspecified);
    }
    Calls::iOS_LocalNotification_Destroy(notification.Get());
}

TEST_F(NotificationBindingsTest, RepeatCalendarFollowsTheTableAndIgnoresUnknownNumbers)
{
    sr::Ref<KolviEngine::iOS::LocalNotification> notification = sr::New<KolviEngine::iOS::LocalNotification>();
    EXPECT_EQ(Calls::iOS_LocalNotification_get_repeatCalendar(notification.Get()), CalendarIdentifier::GregorianCalendar)
        << "no repeat calendar gives the device's current one";
    services::SetCurrentCalendarIdentifier("NSJapaneseCalendar");
    EXPECT_EQ(Calls::iOS_LocalNotification_get_repeatCalendar(notification.Get()), CalendarIdentifier::JapaneseCalendar);

    Calls::iOS_LocalNotification_set_repeatCalendar(notification.Get(), CalendarIdentifier::ISO8601Calendar);
    EXPECT_EQ(Calls::iOS_LocalNotification_get_repeatCalendar(notification.Get()), CalendarIdentifier::ISO8601Calendar);
    Calls::iOS_LocalNotification_set_repeatCalendar(notification.Get(), CalendarIdentifier(11));
    EXPECT_EQ(Calls::iOS_LocalNotification_get_repeatCalendar(notification.Get()), CalendarIdentifier::ISO8601Calendar)
        << "11 changes nothing";

    const CalendarIdentifierTable old("3.2");
    EXPECT_STREQ(old.IdentifierOf(6), "NSJapaneseCalendar");
    EXPECT_EQ(old.IdentifierOf(7), nullptr) << "7 to 10 only from 4.0 on";
    EXPECT_EQ(old.NumberOf("NSIndianCalendar"), 0);
    const CalendarIdentifierTable current("10.3");
    EXPECT_STREQ(current.IdentifierOf(9), "NSIndianCalendar");
    EXPECT_EQ(current.IdentifierOf(-1), nullptr);
}

TEST_F(NotificationBindingsTest, WithoutThePlatformClassEveryCallAnswersEmpty)
{
    services::SetPlatformClassAbsent(services::kLocalNotificationClassName, true);
    sr::Ref<KolviEngine::iOS::LocalNotification> notification = sr::New<KolviEngine::iOS::LocalNotification>();
    EXPECT_NE(intptr_t(notification->m_NotificationWrapper), 0) << "the cell exists, empty";
    Calls::iOS_LocalNotification_set_alertBody(notification.Get(), Text("lost"));
    Calls::iOS_LocalNotification_set_hasAction(notification.Get(), true);
    EXPECT_EQ(Calls::iOS_LocalNotification_get_alertBody(notification.Get()), nullptr);
    EXPECT_FALSE(Calls::iOS_LocalNotification_get_hasAction(notification.Get()));
    EXPECT_EQ(Calls::iOS_LocalNotification_get_userInfo(notification.Get()), nullptr);
    EXPECT_EQ(Calls::iOS_LocalNotification_get_repeatCalendar(notification.Get()), CalendarIdentifier::GregorianCalendar);
}

TEST_F(NotificationBindingsTest, MakingTheCellOfNoScriptObjectRaisesTheNullReference)
{
    std::string message = "unset";
    EXPECT_EQ(sr::RaisedClassName([] { Calls::iOS_LocalNotification_InitWrapper(nullptr); }, &message),
              "System.NullReferenceException");
    EXPECT_EQ(message, "");
}

TEST_F(NotificationBindingsTest, UserInfoTravelsThroughTheContainerConversions)
{
    sr::Ref<KolviEngine::iOS::LocalNotification> notification = sr::New<KolviEngine::iOS::LocalNotification>();
    const sr::Ref<sr::Object> emptyInfo = Calls::iOS_LocalNotification_get_userInfo(notification.Get());
    auto* empty = dynamic_cast<sr::Hashtable*>(emptyInfo.Get());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->get_Count(), 0);

    sr::Ref<sr::Hashtable> info = sr::New<sr::Hashtable>();
    info->Add(sr::String::FromUtf8("room"), sr::BoxValue(int32_t(12)));
    Calls::iOS_LocalNotification_set_userInfo(notification.Get(),
                                             reinterpret_cast<KolviEngine::IDictionaryObject*>(info.Get()));
    const sr::Ref<sr::Object> backInfo = Calls::iOS_LocalNotification_get_userInfo(notification.Get());
    auto* back = dynamic_cast<sr::Hashtable*>(backInfo.Get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(sr::Unbox<int32_t>(back->get_Item(sr::String::FromUtf8("room")).Get()), 12);
}

TEST_F(NotificationBindingsTest, AReceivedPayloadReadsThroughARemoteNotification)
{
    struct PayloadCase
    {
        const char* name;
        uikit::UserInfo payload;
        const char* body;
        bool hasAction;
        int32_t badge;
        int32_t userInfoCount;
    };
    const uikit::UserInfo textAps{{"alert", std::string("Hi")}, {"badge", services::Number::Int32(2)}};
    const uikit::UserInfo alert{{"body", std::string("Go")}, {"show-view", services::Number::Bool(false)}};
    const uikit::UserInfo dictionaryAps{{"alert", alert}};
    const PayloadCase cases[] = {
        {"alert as text", uikit::UserInfo{{"aps", textAps}}, "Hi", true, 2, 0},
        {"alert as a dictionary", uikit::UserInfo{{"aps", dictionaryAps}}, "Go", false, 0, 0},
        {"no aps", uikit::UserInfo{{"game", std::string("baccarat")}, {"seat", services::Number::Int32(3)}}, "", true,
         0, 2},
    };
    for (const PayloadCase& payloadCase : cases)
    {
        SCOPED_TRACE(payloadCase.name);
        KolviEngine::iOS::RemoteNotification* notification =
            WrapRemoteNotification(ParseRemoteNotificationPayload(payloadCase.payload));
        EXPECT_EQ(Calls::iOS_RemoteNotification_get_alertBody(notification)->ToUtf8(), payloadCase.body);
        EXPECT_EQ(Calls::iOS_RemoteNotification_get_hasAction(notification), payloadCase.hasAction);
        EXPECT_EQ(Calls::iOS_RemoteNotification_get_applicationIconBadgeNumber(notification), payloadCase.badge);
        EXPECT_EQ(Calls::iOS_RemoteNotification_get_soundName(notification)->ToUtf8(), "");
        const sr::Ref<sr::Object> infoObject = Calls::iOS_RemoteNotification_get_userInfo(notification);
        auto* info = dynamic_cast<sr::Hashtable*>(infoObject.Get());
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->get_Count(), payloadCase.userInfoCount);
        Calls::iOS_RemoteNotification_Destroy(notification);
        EXPECT_EQ(intptr_t(notification->m_NotificationWrapper), 0);
    }
}
} // namespace
