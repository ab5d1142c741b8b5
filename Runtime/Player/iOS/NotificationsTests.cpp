/*
 * Checks how a remote payload is split into a record and how the delegate entries fill the
 * process-wide store. The payload tests call the parser directly and touch no shared state, so
 * they need no fixture. The store tests go through NotificationsTest, which empties the store on
 * both sides of a test.
 */
#include "Runtime/Player/iOS/Notifications.h"

#include <gtest/gtest.h>

#include <any>

namespace
{
class NotificationsTest : public ::testing::Test
{
protected:
    // Emptying before the test guards against leftovers from others, and emptying after it keeps
    // this test's entries from reaching them.
    void SetUp() override { GetReceivedNotifications() = {}; }
    void TearDown() override { GetReceivedNotifications() = {}; }
};

TEST(RemoteNotificationPayload, PlainAlertTextIsTheBodyAndKeepsTheAction)
{
    // The texts are wrapped in std::string because a bare literal would be held as a const char
    // pointer, which the parser passes over.
    const uikit::UserInfo aps{{"alert", std::string("Table ready")}, {"badge", int32_t(3)},
                              {"sound", std::string("chime")}};
    const RemoteNotificationRecord record = ParseRemoteNotificationPayload({{"aps", aps}});
    EXPECT_EQ(record.alertBody, "Table ready");
    EXPECT_TRUE(record.hasAction);
    EXPECT_EQ(record.badge, 3);
    EXPECT_EQ(record.soundName, "chime");
    EXPECT_FALSE(record.userInfo);
}

TEST(RemoteNotificationPayload, AlertDictionaryGivesBodyAndShowView)
{
    // The false is held as a bool and the badge below as an int64_t, which takes the parser
    // through the bool branch and the last of its integer kinds.
    const uikit::UserInfo alert{{"body", std::string("Your turn")}, {"show-view", false}};
    const RemoteNotificationRecord record =
        ParseRemoteNotificationPayload({{"aps", uikit::UserInfo{{"alert", alert}, {"badge", int64_t(7)}}}});
    EXPECT_EQ(record.alertBody, "Your turn");
    EXPECT_FALSE(record.hasAction);
    EXPECT_EQ(record.badge, 7);
}

TEST(RemoteNotificationPayload, WithoutApsEveryEntryIsUserInfo)
{
    const RemoteNotificationRecord record =
        ParseRemoteNotificationPayload({{"room", std::string("12")}, {"seat", int32_t(4)}});
    EXPECT_EQ(record.alertBody, "");
    EXPECT_TRUE(record.hasAction);
    EXPECT_EQ(record.badge, 0);
    EXPECT_EQ(record.soundName, "");
    // The optional must be known to hold a value before the lines below dereference it.
    ASSERT_TRUE(record.userInfo);
    ASSERT_EQ(record.userInfo->size(), 2u);
    EXPECT_EQ(std::any_cast<std::string>(record.userInfo->at("room")), "12");
    EXPECT_EQ(std::any_cast<int32_t>(record.userInfo->at("seat")), 4);
}

TEST_F(NotificationsTest, EntriesFillTheStoresInArrivalOrder)
{
    AppReceivedLocalNotification({"first", {}});
    AppReceivedLocalNotification({"second", {}});
    AppReceivedRemoteNotification({{"aps", uikit::UserInfo{{"alert", std::string("push")}}}});
    AppRegisteredForRemoteNotifications({1, 2});
    // The second token replaces the first, so the store ends with {3} and not {1, 2, 3}.
    AppRegisteredForRemoteNotifications({3});

    const ReceivedNotifications& received = GetReceivedNotifications();
    ASSERT_EQ(received.localNotifications.size(), 2u);
    EXPECT_EQ(received.localNotifications[0].alertBody, "first");
    EXPECT_EQ(received.localNotifications[1].alertBody, "second");
    ASSERT_EQ(received.remoteNotifications.size(), 1u);
    EXPECT_EQ(received.remoteNotifications[0].alertBody, "push");
    EXPECT_EQ(received.deviceToken, (std::vector<uint8_t>{3}));
}

TEST_F(NotificationsTest, RegistrationFailureWithoutDescriptionIsUnknownError)
{
    AppFailedToRegisterForRemoteNotifications("");
    EXPECT_EQ(GetReceivedNotifications().registrationFailure, "unknown error");
    // A later failure overwrites the earlier text.
    AppFailedToRegisterForRemoteNotifications("no network");
    EXPECT_EQ(GetReceivedNotifications().registrationFailure, "no network");
}
} // namespace
