/*
 * Drives the service with a fake source that copies two globals, so a test can change the
 * platform's answer between requests. Recording requests keep what each callback received.
 */
#include "Runtime/Core/Services/AdvertisingIdentifierService.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The injected platform values.
std::string g_Identifier;
bool g_Tracking = false;

void FakeSource(std::string& identifier, bool& trackingEnabled)
{
    identifier = g_Identifier;
    trackingEnabled = g_Tracking;
}

struct Delivery
{
    std::string identifier;
    bool tracking;
    std::string error;
};

class RecordingRequest : public AdvertisingIdentifierRequest
{
public:
    void OnAdvertisingIdentifier(AdvertisingIdentifierService& service, bool trackingEnabled,
                                 const std::string& errorText) override
    {
        // The identifier is not a callback argument, so it is read from the service and copied
        // while the callback runs; a later refresh cannot alter the record.
        deliveries.push_back({service.GetIdentifier(), trackingEnabled, errorText});
    }
    std::vector<Delivery> deliveries;
};

class AdvertisingIdentifierServiceTest : public testing::Test
{
protected:
    // Restores both globals before each test, since tests overwrite them.
    void SetUp() override
    {
        g_Identifier = "6D92078A-8246-4BA4-AE5B-76104861E7DC";
        g_Tracking = true;
    }
    AdvertisingIdentifierService service{&FakeSource};
};

TEST_F(AdvertisingIdentifierServiceTest, EachRequestIsDeliveredOnceWithTheIdentifierReadJustBefore)
{
    RecordingRequest first, second;
    EXPECT_TRUE(service.Request(first));
    // Changed between the two requests, so the second delivery shows that the source is read again
    // each time.
    g_Identifier = "00000000-1111-2222-3333-444444444444";
    EXPECT_TRUE(service.Request(second));

    // Still one delivery after the second request: the queue was emptied once the first had been
    // answered.
    ASSERT_EQ(first.deliveries.size(), 1u);
    EXPECT_EQ(first.deliveries[0].identifier, "6D92078A-8246-4BA4-AE5B-76104861E7DC");
    EXPECT_TRUE(first.deliveries[0].tracking);
    EXPECT_EQ(first.deliveries[0].error, "");
    ASSERT_EQ(second.deliveries.size(), 1u);
    EXPECT_EQ(second.deliveries[0].identifier, "00000000-1111-2222-3333-444444444444");
}

TEST_F(AdvertisingIdentifierServiceTest, TrackingDisabledIsDeliveredWithTheIdentifierTheSourceGives)
{
    g_Tracking = false;
    g_Identifier = "00000000-0000-0000-0000-000000000000";
    RecordingRequest request;
    service.Request(request);
    ASSERT_EQ(request.deliveries.size(), 1u);
    // The service passes on the source's identifier unchanged even when tracking is off.
    EXPECT_FALSE(request.deliveries[0].tracking);
    EXPECT_EQ(request.deliveries[0].identifier, "00000000-0000-0000-0000-000000000000");
    EXPECT_FALSE(service.IsTrackingEnabled());
}

TEST(AdvertisingIdentifierService, WithoutAPlatformSourceTheIdentifierIsEmptyAndTrackingOff)
{
    // No test here sets a process-wide source, so the default argument leaves the service without
    // one.
    AdvertisingIdentifierService service;
    RecordingRequest request;
    service.Request(request);
    ASSERT_EQ(request.deliveries.size(), 1u);
    EXPECT_EQ(request.deliveries[0].identifier, "");
    EXPECT_FALSE(request.deliveries[0].tracking);
}
} // namespace
