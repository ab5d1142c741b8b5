/*
 * Exercises the platform queries in two groups. The fixture tests install player and quality
 * settings in the manager slots and compare the answers with and without them. The plain tests
 * feed tables of inputs to the frame-rate, reachability, URL and MD5 functions. Several of these
 * functions keep process-wide state, so the tests that change the source, the idle timer or the
 * URL record put it back before they end.
 */
#include "Runtime/Player/iOS/PlatformQueries.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Core/Objects/BaseObject.h"
#include "Runtime/Files/ApplicationFolders.h"
#include "Runtime/Player/Settings/PlayerManagerClasses.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
// Gives each test an object environment with no managers of its own installed. A test adds the
// settings it needs, and TearDown removes them together with any graphics queries it set.
class PlatformSettingsQueriesTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        UninstallManagers();
        SetPlayerGraphicsQueries({});
    }
    void UninstallManagers()
    {
        // Empty slots are skipped, so this may run after a test that installed one manager, both
        // or none, and again after a test has already called it.
        for (int32_t slot : {int32_t(kPlayerSettingsSlot), int32_t(kQualitySettingsSlot)})
        {
            if (Object* manager = GetManagerAt(slot))
            {
                // The slot is cleared before the object is destroyed, so it never points at a
                // destroyed manager.
                SetManagerAt(slot, nullptr);
                Object::DestroySingle(manager);
            }
        }
    }
    // The returned reference is valid until UninstallManagers destroys the object. Tests change
    // fields through it and see the change at the next query.
    PlayerSettings& InstallPlayerSettings()
    {
        PlayerSettings* settings = CreateObject<PlayerSettings>(kMemBaseObject);
        settings->Reset();
        SetManagerAt(kPlayerSettingsSlot, settings);
        return *settings;
    }
    // One quality level with the given anti-aliasing, current.
    void InstallQualitySettings(int32_t antiAliasing)
    {
        QualitySettings* quality = CreateObject<QualitySettings>(kMemBaseObject);
        QualitySetting level;
        level.antiAliasing = antiAliasing;
        quality->SetLevels({level});
        SetManagerAt(kQualitySettingsSlot, quality);
    }

    // As a member it is destroyed after TearDown has run, so the environment still exists while
    // the managers are being destroyed.
    ObjectModelEnvironment m_Environment{&RegisterPlayerManagerClasses};
};
} // namespace

TEST_F(PlatformSettingsQueriesTest, PlayerSettingQueriesReadTheSettingsOrTheirDefaults)
{
    // No settings are installed yet, so these values come from a default-constructed record.
    EXPECT_FALSE(AppDisableDepthAndStencil());
    EXPECT_TRUE(AppUseOSAutorotation());
    EXPECT_EQ(GetAccelerometerFrequency(), 60);
    EXPECT_EQ(AppBackgroundBehavior(), 0);

    // Each field is then set to something other than its default, so an answer that still came
    // from the defaults would fail.
    PlayerSettings& settings = InstallPlayerSettings();
    settings.disableDepthAndStencilBuffers = true;
    settings.useOSAutorotation = false;
    settings.accelerometerFrequency = 30;
    settings.iosAppInBackgroundBehavior = 1;
    EXPECT_TRUE(AppDisableDepthAndStencil());
    EXPECT_FALSE(AppUseOSAutorotation());
    EXPECT_EQ(GetAccelerometerFrequency(), 30);
    EXPECT_EQ(AppBackgroundBehavior(), 1);
}

TEST_F(PlatformSettingsQueriesTest, MSAASampleCountComesFromTheQualityLevelWithinZeroToFour)
{
    struct Case
    {
        int32_t defaultSamples;
        int32_t expected;
    };
    // Without quality settings the argument itself is used and limited: 8 becomes 4 and -1 becomes
    // 0.
    for (const Case& c : {Case{2, 2}, Case{0, 0}, Case{8, 4}, Case{-1, 0}})
        EXPECT_EQ(AppMSAASampleCount(c.defaultSamples), c.expected) << "default " << c.defaultSamples;

    struct LevelCase
    {
        int32_t antiAliasing;
        int32_t expected;
    };
    for (const LevelCase& c : {LevelCase{8, 4}, LevelCase{4, 4}, LevelCase{2, 2}, LevelCase{0, 0}})
    {
        InstallQualitySettings(c.antiAliasing);
        // The default passed is 2, so the results 4 and 0 can only come from the installed level.
        EXPECT_EQ(AppMSAASampleCount(2), c.expected) << "antiAliasing " << c.antiAliasing;
        // Empties the slot before the next case installs its own level.
        UninstallManagers();
    }
}

TEST_F(PlatformSettingsQueriesTest, SRGBOnlyInTheLinearColorSpace)
{
    EXPECT_FALSE(AppUseSRGB());
    // Both graphics queries answer true, yet the result stays false until the active colour space
    // is 1.
    SetPlayerGraphicsQueries({[] { return true; }, [] { return true; }});
    PlayerSettings& settings = InstallPlayerSettings();
    EXPECT_FALSE(AppUseSRGB());
    settings.m_ActiveColorSpace = 1;
    EXPECT_TRUE(AppUseSRGB());
}

TEST(PlatformQueries, DisplayLinkFrameRateRule)
{
    struct Case
    {
        int32_t target;
        int32_t expected;
    };
    // The cases sit on both sides of each limit: 0 and 1 around the default, 60 and 61 around the
    // maximum.
    for (const Case& c : {Case{-1, 30}, Case{0, 30}, Case{120, 60}, Case{61, 60}, Case{60, 60}, Case{45, 45}, Case{1, 1}})
        EXPECT_EQ(ClampDisplayLinkFrameRate(c.target), c.expected) << c.target;
    // Nothing changes the application's target from its initial -1.
    EXPECT_EQ(AppTargetFrameRate(), 30);
}

TEST(PlatformQueries, ReachabilityFromFlags)
{
    struct Case
    {
        bool hasFlags;
        uint32_t flags;
        int32_t expected;
    };
    // The first case has the reachable bit but no valid flags, so the missing answer wins. The
    // carrier bit alone is not enough either. The last two show that a required connection blocks
    // a local network but not, as the final case proves, the carrier network.
    const Case cases[] = {
        {false, kReachabilityReachable, kNotReachable},
        {true, 0, kNotReachable},
        {true, kReachabilityIsWWAN, kNotReachable},
        {true, kReachabilityReachable, kReachableViaLocalAreaNetwork},
        {true, kReachabilityReachable | kReachabilityConnectionRequired, kNotReachable},
        {true, kReachabilityReachable | kReachabilityIsWWAN, kReachableViaCarrierDataNetwork},
        {true, kReachabilityReachable | kReachabilityConnectionRequired | kReachabilityIsWWAN,
         kReachableViaCarrierDataNetwork},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InternetReachabilityFromFlags(c.hasFlags, c.flags), c.expected) << c.hasFlags << "/" << c.flags;
}

namespace
{
// A reachability source is a plain function pointer, so the lambda below cannot capture; these
// variables carry its answer.
uint32_t g_SourceFlags = 0;
bool g_SourceHasFlags = false;
} // namespace

TEST(PlatformQueries, ReachabilityAsksTheInstalledSource)
{
    SetReachabilitySource([](uint32_t& flags) {
        flags = g_SourceFlags;
        return g_SourceHasFlags;
    });
    g_SourceHasFlags = true;
    g_SourceFlags = kReachabilityReachable | kReachabilityIsWWAN;
    EXPECT_EQ(GetInternetReachability(), kReachableViaCarrierDataNetwork);
    // The flags keep their carrier value, so only the source's false result can lead to not
    // reachable.
    g_SourceHasFlags = false;
    EXPECT_EQ(GetInternetReachability(), kNotReachable);
    // Brings the interface source back, both for the checks below and for later tests.
    SetReachabilitySource(nullptr);

    // The interface source reports a local network or nothing, never the carrier network.
    uint32_t flags = 0;
    ASSERT_TRUE(ReadInterfaceReachabilityFlags(flags));
    EXPECT_TRUE(flags == 0 || flags == kReachabilityReachable) << flags;
    // The interfaces are read a second time here, so the comparison expects them not to change
    // between the two reads.
    EXPECT_EQ(GetInternetReachability(), InternetReachabilityFromFlags(true, flags));
}

TEST(PlatformQueries, IdleTimerStartsEnabled)
{
    EXPECT_TRUE(IsIdleTimerEnabled());
    SetIdleTimerEnabled(false);
    EXPECT_FALSE(IsIdleTimerEnabled());
    // The flag outlives the test, so its starting value is put back.
    SetIdleTimerEnabled(true);
}

TEST(PlatformQueries, OpenURLRecordsOnlyURLs)
{
    ClearOpenedURLs();
    // The refused texts fail for different reasons: no colon in the second and third, an empty
    // scheme, a scheme that starts with a digit, a blank after the scheme, and a line feed.
    for (const char* text : {"https://example.org/a?b=1", "not a url", "", ":nothing", "1http://x", "mailto:a@b.c",
                             "http://a b", "tel:\n123"})
        OpenURL(text);
    // Null is ignored and leaves no entry.
    OpenURL(nullptr);
    EXPECT_EQ(GetOpenedURLs(), (std::vector<std::string>{"https://example.org/a?b=1", "mailto:a@b.c"}));
    ClearOpenedURLs();
}

TEST(PlatformQueries, TheAdvertisingIdentifierIsEmptyWithTrackingOff)
{
    // Both variables start with the opposite of the expected result, so the test fails if the
    // function leaves either untouched.
    std::string identifier = "left over";
    bool trackingEnabled = true;
    EXPECT_TRUE(FetchAdvertisingIdentifier(identifier, trackingEnabled));
    EXPECT_EQ(identifier, "");
    EXPECT_FALSE(trackingEnabled);
}

TEST(PlatformQueries, MD5OfKnownVectors)
{
    struct Case
    {
        const char* text;
        const char* digest;
    };
    // The lengths run from 0 to 80 bytes; the last text is longer than one 64-byte MD5 block.
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const Case& c : cases)
    {
        uint8_t digest[16] = {};
        ASSERT_TRUE(ComputeMD5(c.text, std::strlen(c.text), digest));
        std::string hex;
        for (uint8_t byte : digest)
        {
            static const char kDigits[] = "0123456789abcdef";
            // The high half of the byte comes first: 0xd4 gives "d", then "4".
            hex += kDigits[byte >> 4];
            hex += kDigits[byte & 15];
        }
        EXPECT_EQ(hex, c.digest) << c.text;
    }
}
