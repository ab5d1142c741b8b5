/*
 * Checks the shell's device facts at two levels: the plain mapping from model to generation to
 * density, and the answers the shell keeps. The second kind goes through a fixture, because both
 * the simulated device and the kept answers outlive a single test. Those tests set a device field,
 * ask, then change the field and ask again, so the order of the lines decides whether a kept or a
 * fresh answer is seen.
 */
#include "Classes/DeviceFacts.h"

#include <gtest/gtest.h>

#include <string>

#include "Host/UIKit/Screen.h"
#include "Runtime/Player/iOS/ShellFunctions.h"

namespace
{

TEST(DeviceFacts, GenerationAndDensityFromTheModel)
{
    struct Case
    {
        const char* model;
        uint32_t generation;
        float dpi;
    };
    // Gaps between known models count too: "iPad6,5" lies between two known ones yet gives 10002.
    // An unknown model of a known family still has a density, while "AppleTV5,3" gives 0 for both.
    const Case cases[] = {
        {"iPhone2,1", 3, 163},      {"iPhone2,2", 10001, 326}, {"iPhone5,1", 13, 326}, {"iPhone5,3", 17, 326},
        {"iPhone7,1", 22, 401},     {"iPhone7,2", 21, 326},    {"iPhone9,1", 10001, 326}, {"iPod4,1", 9, 326},
        {"iPod4,2", 10003, 326},    {"iPod5,1", 14, 326},      {"iPad2,4", 10, 132},   {"iPad2,5", 15, 163},
        {"iPad3,3", 12, 264},       {"iPad3,4", 16, 264},      {"iPad4,1", 19, 264},   {"iPad4,4", 20, 326},
        {"iPad4,7", 23, 326},       {"iPad5,0", 10002, 264},   {"iPad5,2", 28, 326},   {"iPad5,3", 24, 264},
        {"iPad6,3", 30, 264},       {"iPad6,5", 10002, 264},   {"iPad6,8", 27, 264},   {"AppleTV5,3", 0, 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.generation, DeviceGenerationFromModel(c.model)) << c.model;
        EXPECT_FLOAT_EQ(c.dpi, DeviceDpiFromGeneration(DeviceGenerationFromModel(c.model))) << c.model;
    }
    EXPECT_EQ(0u, DeviceGenerationFromModel(nullptr));
}

// Sets the device's model for one test and forgets the kept facts around it.
class DeviceModelTest : public ::testing::Test
{
protected:
    void SetUp() override { ResetDeviceFactsForTests(); }
    // Restoring the device alone is not enough: answers kept from this test's model would reach
    // the next test.
    void TearDown() override
    {
        uikit::Device::Current() = m_Saved;
        ResetDeviceFactsForTests();
    }
    // A copy by value, taken when the fixture is built and so before the test body changes any
    // field.
    uikit::Device m_Saved = uikit::Device::Current();
};

TEST_F(DeviceModelTest, KnownFactsAreKeptUnknownOnesAskedAgain)
{
    uikit::Device& device = uikit::Device::Current();
    device.model = "iPad6,8";
    EXPECT_EQ(27u, ShellDeviceGeneration());
    EXPECT_TRUE(ShellIsGeneration27Or30());
    EXPECT_STREQ("iPad6,8", ShellDeviceModel());
    device.model = "iPhone5,3";
    // A fresh reading of "iPhone5,3" would give 17, so 27 shows the kept answer.
    EXPECT_EQ(27u, ShellDeviceGeneration());

    ResetDeviceFactsForTests();
    device.model = "AppleTV5,3";
    EXPECT_EQ(0u, ShellDeviceGeneration());
    EXPECT_EQ(0.0f, ShellDeviceDpi());
    ResetDeviceFactsForTests();
    device.model = "iPhone5,3";
    EXPECT_EQ(17u, ShellDeviceGeneration());
    EXPECT_FLOAT_EQ(326.0f, ShellDeviceDpi());
}

TEST_F(DeviceModelTest, TextsAreKeptCopiesAndMissingOnesAreNull)
{
    uikit::Device& device = uikit::Device::Current();
    device.systemName = "iPhone OS";
    device.systemVersion = "9.1";
    device.preferredLanguages = {};
    device.identifierForVendor = std::nullopt;
    const char* name = ShellSystemName();
    EXPECT_STREQ("iPhone OS", name);
    device.systemName = "changed";
    // Compares addresses, not characters: the same pointer must come back.
    EXPECT_EQ(name, ShellSystemName());
    EXPECT_STREQ("9.1", ShellSystemVersion());
    // These nulls must not be kept: the same two calls return texts below with no reset between.
    EXPECT_EQ(nullptr, ShellPreferredLanguage());
    EXPECT_EQ(nullptr, ShellDeviceIdentifier());
    device.preferredLanguages = {"zh-Hant-TW", "en"};
    device.identifierForVendor = "01234567-89AB-CDEF-0123-456789ABCDEF";
    EXPECT_STREQ("zh-Hant-TW", ShellPreferredLanguage());
    EXPECT_STREQ("01234567-89AB-CDEF-0123-456789ABCDEF", ShellDeviceIdentifier());
    EXPECT_EQ(nullptr, ShellAdvertisingIdentifier());
    EXPECT_FALSE(ShellAdvertisingTrackingEnabled());
}

TEST_F(DeviceModelTest, SandboxPathsAndProcessorCount)
{
    // Stops the test here on null, from which a std::string must not be built.
    ASSERT_NE(nullptr, ShellLibraryPath());
    const std::string library = ShellLibraryPath();
    const std::string documents = ShellDocumentsPath();
    // Both folders share a parent: "/a/Library" is cut to "/a" and becomes "/a/Documents".
    EXPECT_EQ(library.substr(0, library.find_last_of('/')) + "/Documents", documents);
    EXPECT_NE(nullptr, ShellCachesPath());
    EXPECT_NE(nullptr, ShellBundlePath());
    const uint32_t count = ShellProcessorCount();
    EXPECT_GE(count, 1u);
    EXPECT_EQ(count, ShellProcessorCount());
}

TEST(DeviceFacts, FallbackFontNamesEndWithLastResort)
{
    const char* const* names = ShellFallbackFontNames();
    int count = 0;
    while (names[count])
        ++count;
    // Ends the test on a shorter list, before names[15] is read past its null terminator.
    ASSERT_EQ(16, count);
    EXPECT_STREQ("Hiragino Kaku Gothic ProN", names[0]);
    EXPECT_STREQ(".LastResort", names[15]);
}

TEST(DeviceFacts, EnvironmentLanguagesBecomeTags)
{
    const char* saved = std::getenv("LANGUAGE");
    // Copied before setenv, which may invalidate the text getenv pointed to; afterwards `saved`
    // only tells unset from empty.
    const std::string kept = saved ? saved : "";
    // The encoding suffix goes, "_" becomes "-", and the "C" entry yields no tag.
    setenv("LANGUAGE", "pt_BR.UTF-8:C:zh_TW", 1);
    EXPECT_EQ((std::vector<std::string>{"pt-BR", "zh-TW"}), uikit::Device::EnvironmentLanguages());
    if (saved)
        setenv("LANGUAGE", kept.c_str(), 1);
    else
        unsetenv("LANGUAGE");
}

} // namespace
