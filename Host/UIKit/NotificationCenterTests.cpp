/*
 * Checks matching, order, payload, removal and reentrancy of the center on a single thread.
 * Handlers made by Record append a label and the notification's name to one list, so comparing
 * that list shows both who was called and in what order.
 */
#include "Host/UIKit/NotificationCenter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace uikit
{
namespace
{

class NotificationCenterTest : public ::testing::Test
{
protected:
    // The label is copied into the handler, but the list is reached through the fixture, which
    // must outlive the post.
    NotificationCenter::Handler Record(std::string label)
    {
        return [this, label](const Notification& notification) { received.push_back(label + ":" + notification.name); };
    }

    NotificationCenter center;
    std::vector<std::string> received;
    // Only the addresses of these constants matter: they serve as distinct identities, and their
    // equal values are never compared.
    const int sender = 0;
    const int otherSender = 0;
    const int observer = 0;
};

TEST_F(NotificationCenterTest, DeliversToMatchingObserversInTheOrderTheyWereAdded)
{
    center.AddObserver(&observer, "kKolviViewDidAppear", nullptr, Record("second-added-first"));
    center.AddObserver(&observer, "", nullptr, Record("every-name"));
    center.AddObserver(&observer, "kKolviViewDidAppear", &sender, Record("this-sender"));
    center.AddObserver(&observer, "kKolviViewDidAppear", &otherSender, Record("other-sender"));
    center.AddObserver(&observer, "kKolviViewWillAppear", nullptr, Record("other-name"));

    // The last two observers stay silent, one for its object and one for its name.
    center.Post("kKolviViewDidAppear", &sender);
    EXPECT_EQ(received, (std::vector<std::string>{"second-added-first:kKolviViewDidAppear", "every-name:kKolviViewDidAppear",
                                                  "this-sender:kKolviViewDidAppear"}));
}

TEST_F(NotificationCenterTest, CarriesTheObjectAndUserInfo)
{
    Notification seen;
    center.AddObserver(&observer, "kKolviOnOpenURL", nullptr, [&](const Notification& notification) { seen = notification; });
    // Wrapped in std::string because any_cast needs the exact stored type; a bare literal would be
    // stored as a const char pointer.
    center.Post("kKolviOnOpenURL", &sender, {{"url", std::string("game://open")}});
    EXPECT_EQ(seen.object, &sender);
    ASSERT_EQ(seen.userInfo.count("url"), 1u);
    EXPECT_EQ(std::any_cast<std::string>(seen.userInfo.at("url")), "game://open");
    EXPECT_EQ(seen.userInfo.count("sourceApplication"), 0u);
}

TEST_F(NotificationCenterTest, RemovalByIdByObserverAndByObserverAndName)
{
    const int listener = 0;
    const auto byId = center.AddObserver(&observer, "a", nullptr, Record("by-id"));
    center.AddObserver(&listener, "a", nullptr, Record("listener-a"));
    center.AddObserver(&listener, "b", nullptr, Record("listener-b"));
    center.AddObserver(&observer, "b", nullptr, Record("observer-b"));

    center.RemoveObserver(byId);
    center.RemoveObserver(&listener, "a");
    // Both observers of "a" are gone by now, one by id and one by observer and name, so this post
    // adds nothing.
    center.Post("a", &sender);
    center.Post("b", &sender);
    EXPECT_EQ(received, (std::vector<std::string>{"listener-b:b", "observer-b:b"}));

    received.clear();
    // Without a name, every remaining observation of that observer goes, here the one for "b".
    center.RemoveObserver(&listener);
    center.RemoveObserver(&observer);
    center.Post("a", &sender);
    center.Post("b", &sender);
    EXPECT_TRUE(received.empty());
}

TEST_F(NotificationCenterTest, ObserverRemovedByAnEarlierHandlerOfThePostIsNotCalled)
{
    const int victim = 0;
    // The victim is already among the post's matches when this runs; the check just before each
    // call is what skips it.
    center.AddObserver(&observer, "a", nullptr, [&](const Notification&) { center.RemoveObserver(&victim); });
    center.AddObserver(&victim, "a", nullptr, Record("victim"));
    center.Post("a", &sender);
    EXPECT_TRUE(received.empty());
}

TEST_F(NotificationCenterTest, HandlersMayPostAndAddObserversWhileDelivering)
{
    // Both calls take the center's lock again, so they would deadlock if Post held it while
    // calling handlers.
    center.AddObserver(&observer, "outer", nullptr, [&](const Notification&) {
        center.AddObserver(&observer, "outer", nullptr, Record("added-late"));
        center.Post("inner", &sender);
    });
    center.AddObserver(&observer, "inner", nullptr, Record("inner"));
    // The inner post finishes inside the outer handler, and the late observer is not among the
    // matches already collected.
    center.Post("outer", &sender);
    // The observer added during the post first hears the next one.
    EXPECT_EQ(received, (std::vector<std::string>{"inner:inner"}));
}

} // namespace
} // namespace uikit
