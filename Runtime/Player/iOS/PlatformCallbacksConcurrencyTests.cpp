#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Runtime/Player/iOS/PlatformCallbacks.h"

namespace
{
std::atomic<int> g_Deliveries{0};
}

// The authorisation answer arrives on the platform's thread while the main thread delivers:
// every raise is followed by at least one delivery, none is lost after the last frame.
TEST(PlatformCallbacksConcurrencyTest, AFlagRaisedOnAnotherThreadIsNeverLost)
{
    SetAuthorizationResultDelivery([] { g_Deliveries.fetch_add(1); });
    DeliverPlatformCallbacks();
    g_Deliveries = 0;
    std::atomic<bool> done{false};
    std::thread platform([&done] {
        for (int i = 0; i < 500; ++i)
            NotifyCameraAuthorizationResult();
        done = true;
    });
    while (!done)
        DeliverPlatformCallbacks();
    platform.join();
    DeliverPlatformCallbacks();
    const int delivered = g_Deliveries.load();
    EXPECT_GE(delivered, 1);
    EXPECT_LE(delivered, 500);
    DeliverPlatformCallbacks();
    EXPECT_EQ(g_Deliveries.load(), delivered) << "nothing stays raised";
    SetAuthorizationResultDelivery(nullptr);
}
