/*
 * Checks the process-wide screen list with its connect and disconnect notifications, and then the
 * settings of a single screen. The list and the default notification center outlive a test, so the
 * fixture registers its observers before each list test, then removes them and resets the list.
 * For each post the observer notes the name, the object's address and the length of the list at
 * that moment, which shows whether the list changed before or after the post.
 */
#include "Host/UIKit/Screen.h"

#include <gtest/gtest.h>

#include <vector>

#include "Host/UIKit/NotificationCenter.h"

namespace uikit
{
namespace
{

class ScreenListTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Both registrations use the fixture's address as observer, the same key TearDown hands to
        // RemoveObserver. The lambda captures `this`, so it must not stay registered once the
        // fixture is gone.
        for (const char* name : {kScreenDidConnectNotification, kScreenDidDisconnectNotification})
            NotificationCenter::Default().AddObserver(this, name, nullptr, [this](const Notification& notification) {
                posted.push_back({notification.name, notification.object, Screen::Screens().size()});
            });
    }
    void TearDown() override
    {
        // Observers go before the reset, so nothing posted from here on can reach this fixture.
        NotificationCenter::Default().RemoveObserver(this);
        Screen::ResetForTests();
    }

    struct Posted
    {
        std::string name;
        // Compared as an address only; the screen may be gone by the time a test looks at it.
        const void* object;
        size_t listedScreens; // the list's size when the observer ran
    };
    std::vector<Posted> posted;
};

TEST_F(ScreenListTest, MainScreenComesFirstAndKeepsItsIdentityWhenSet)
{
    const Screen* main = &Screen::Main();
    ASSERT_EQ(Screen::Screens().size(), 1u);
    EXPECT_EQ(Screen::Screens()[0].get(), main);
    // 64 x 48 points at scale 3 make a mode of 192 x 144 pixels. The address taken above must
    // still match, because references to the main screen stay in use across the change.
    Screen::SetMain({64.0, 48.0}, 3.0);
    EXPECT_EQ(&Screen::Main(), main);
    EXPECT_EQ(Screen::Main().Bounds().size, (Size{64.0, 48.0}));
    EXPECT_EQ(Screen::Main().PreferredMode().size, (Size{192.0, 144.0}));
    EXPECT_EQ(Screen::Main().CurrentMode(), Screen::Main().PreferredMode());
}

TEST_F(ScreenListTest, ConnectAndDisconnectPostWithTheScreenAsObject)
{
    auto external = std::make_shared<Screen>(Size{640.0, 480.0}, 1.0);
    Screen::Connect(external);
    Screen::Connect(external); // already listed: nothing
    ASSERT_EQ(Screen::Screens().size(), 2u);
    EXPECT_EQ(Screen::Screens()[1], external);
    EXPECT_EQ(Screen::Find(external.get()), external);

    Screen::Disconnect(external.get());
    Screen::Disconnect(external.get()); // no longer listed: nothing
    Screen::Disconnect(&Screen::Main()); // the main screen stays
    EXPECT_EQ(Screen::Screens().size(), 1u);
    EXPECT_EQ(Screen::Find(external.get()), nullptr);

    // Five calls, two posts: the repeated connect, the repeated disconnect and the main screen's
    // disconnect stay silent.
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].name, "UIScreenDidConnectNotification");
    EXPECT_EQ(posted[0].object, external.get());
    // The list changes before the post, so the connect observer counts two screens and the
    // disconnect observer one.
    EXPECT_EQ(posted[0].listedScreens, 2u);
    EXPECT_EQ(posted[1].name, "UIScreenDidDisconnectNotification");
    EXPECT_EQ(posted[1].object, external.get());
    EXPECT_EQ(posted[1].listedScreens, 1u);
}

TEST_F(ScreenListTest, DisconnectedScreenStaysAliveWhileObserversRun)
{
    // A weak reference, so that once the block below has moved its pointer into the list,
    // expired() tells whether the screen is gone.
    std::weak_ptr<Screen> watched;
    double scaleSeenByObserver = 0.0;
    NotificationCenter::Default().AddObserver(
        this, kScreenDidDisconnectNotification, nullptr, [&](const Notification& notification) {
            scaleSeenByObserver = static_cast<const Screen*>(notification.object)->Scale();
        });
    {
        auto external = std::make_shared<Screen>(Size{320.0, 200.0}, 1.5);
        watched = external;
        Screen::Connect(std::move(external));
    }
    Screen::Disconnect(watched.lock().get());
    EXPECT_EQ(scaleSeenByObserver, 1.5);
    EXPECT_TRUE(watched.expired());
}

TEST(ScreenTest, ModesOverscanNativeScaleAndWindow)
{
    Screen screen({100.0, 50.0}, 2.0);
    EXPECT_EQ(screen.PreferredMode().size, (Size{200.0, 100.0}));
    EXPECT_FALSE(screen.HasNativeScale());
    // Setting the value also turns the flag on; until then the flag is false and the stored 0.0 is
    // no real scale.
    screen.SetNativeScale(2.5);
    EXPECT_TRUE(screen.HasNativeScale());
    EXPECT_EQ(screen.NativeScale(), 2.5);

    // The two modes are independent: the preferred one keeps the 200 x 100 it got from 100 x 50
    // points at scale 2.
    screen.SetCurrentMode({{50.0, 25.0}});
    EXPECT_EQ(screen.CurrentMode().size, (Size{50.0, 25.0}));
    EXPECT_EQ(screen.PreferredMode().size, (Size{200.0, 100.0}));

    EXPECT_EQ(screen.GetOverscanCompensation(), OverscanCompensation::Scale);
    screen.SetOverscanCompensation(OverscanCompensation::None);
    EXPECT_EQ(static_cast<int>(screen.GetOverscanCompensation()), 2);

    EXPECT_EQ(screen.AssignedWindow(), nullptr);
}

} // namespace
} // namespace uikit
