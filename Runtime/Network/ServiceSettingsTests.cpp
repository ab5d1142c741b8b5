// The services' stored settings: defaults, a stored form missing a field, the connected services'
// reset, and a write read back.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Network/ServiceSettings.h"
#include "Runtime/Serialize/Managers/ManagersTestSupport.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
// The advertising settings as older data stored them: no platform bit set.
struct StoredAdsWithoutPlatforms
{
    static constexpr const char* kClassName = "KolviAdsSettings";
    bool enabled = true;
    // The three switches are the opposite of the class's defaults, so a field that the read skips
    // shows up in the test.
    bool initializeOnStartup = false;
    bool testMode = true;
    std::string iosGameId = "ios-42";
    std::string androidGameId = "droid-7";

    // Leaves out "m_EnabledPlatforms" between the switches and the identifiers. The other names
    // have to match those in KolviAdsSettings::Transfer, since this layout stands for data written
    // for that class.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(enabled, "m_Enabled");
        transfer.Transfer(initializeOnStartup, "m_InitializeOnStartup");
        transfer.Transfer(testMode, "m_TestMode");
        transfer.Align();
        transfer.Transfer(iosGameId, "m_IosGameId");
        transfer.Align();
        transfer.Transfer(androidGameId, "m_AndroidGameId");
        transfer.Align();
    }
};

// The connected services' stored form, built from the same records as the manager. Every switch
// differs from its default and both addresses are filled, while the owner pointers stay null here.
struct StoredConnectSettings
{
    static constexpr const char* kClassName = "KolviConnectSettings";
    KolviPurchasingSettings purchasing{true, true};
    KolviAnalyticsSettings analytics{true, false, true, "http://127.0.0.1/events", "http://127.0.0.1/config"};

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(purchasing, "KolviPurchasingSettings");
        transfer.Transfer(analytics, "KolviAnalyticsSettings");
        transfer.Align();
    }
};

class ServiceSettingsTest : public ::testing::Test
{
protected:
    static void RegisterClasses(ClassRegistry& registry) { RegisterServiceSettingsClasses(registry); }
    // The objects go in the destructor's body, while m_Environment still exists: members are
    // destroyed only after the body has run.
    ~ServiceSettingsTest() override { DestroyAllLiveObjects(); }

    // Creates an object and puts it in its reset state, so the tests start from the defaults that
    // Reset gives. The caller must not delete the result; the fixture destroys all live objects at
    // the end.
    template <class T>
    T* Make()
    {
        T* made = CreateObject<T>(kMemBaseObject);
        made->Reset();
        return made;
    }

    ObjectModelEnvironment m_Environment{&RegisterClasses};
};

TEST_F(ServiceSettingsTest, TheClassesCarryTheirIdentifiersAndNames)
{
    EXPECT_EQ(Make<KolviAdsSettings>()->GetClassID(), 292);
    EXPECT_EQ(Make<KolviAnalyticsManager>()->GetClassID(), 303);
    EXPECT_EQ(Make<KolviConnectSettings>()->GetClassID(), 310);
    EXPECT_STREQ(Make<KolviConnectSettings>()->GetName(), "KolviConnectSettings");
}

TEST_F(ServiceSettingsTest, StoredAdsSettingsWithoutThePlatformBitsKeepEveryPlatform)
{
    KolviAdsSettings* settings = Make<KolviAdsSettings>();
    StoredAdsWithoutPlatforms stored;
    ReadCheckedFromStoredLayout(*settings, stored);
    // The stored layout has no such field, so this is the value that Reset gave in Make.
    EXPECT_EQ(settings->enabledPlatforms, 0xFFFFFFFFu);
    EXPECT_TRUE(settings->enabled);
    EXPECT_FALSE(settings->initializeOnStartup);
    EXPECT_TRUE(settings->testMode);
    EXPECT_EQ(settings->iosGameId, "ios-42");
    EXPECT_EQ(settings->androidGameId, "droid-7");
}

TEST_F(ServiceSettingsTest, ResetOfTheConnectedServicesKeepsTheAddressesAndThePurchasingRecord)
{
    KolviConnectSettings* settings = Make<KolviConnectSettings>();
    StoredConnectSettings stored;
    ReadCheckedFromStoredLayout(*settings, stored);
    // These two make sure that the read changed the record. Without them the checks after Reset
    // could pass on values that had never left their defaults.
    ASSERT_EQ(settings->analytics.testEventUrl, "http://127.0.0.1/events");
    ASSERT_FALSE(settings->analytics.initializeOnStartup);

    settings->Reset();
    EXPECT_FALSE(settings->analytics.enabled);
    EXPECT_TRUE(settings->analytics.initializeOnStartup);
    EXPECT_FALSE(settings->analytics.testMode);
    EXPECT_EQ(settings->analytics.testEventUrl, "http://127.0.0.1/events");
    EXPECT_EQ(settings->analytics.testConfigUrl, "http://127.0.0.1/config");
    EXPECT_TRUE(settings->purchasing.enabled);
    EXPECT_TRUE(settings->purchasing.testMode);
    // The stored records carry null owners, yet the manager's own pointers survive both the read
    // and the Reset.
    EXPECT_EQ(settings->analytics.owner, settings);
    EXPECT_EQ(settings->purchasing.owner, settings);
}

TEST_F(ServiceSettingsTest, WrittenSettingsReadBackWhole)
{
    KolviAdsSettings* written = Make<KolviAdsSettings>();
    // Bits 0 and 2 only. The value differs from the default of all bits, so the reading object can
    // get it only from the written data.
    written->enabledPlatforms = 0x5u;
    written->androidGameId = "abc";
    KolviAdsSettings* read = Make<KolviAdsSettings>();
    CopySerializedObject(*written, *read);
    EXPECT_EQ(read->enabledPlatforms, 0x5u);
    EXPECT_EQ(read->androidGameId, "abc");
    EXPECT_TRUE(read->initializeOnStartup);
}
} // namespace
