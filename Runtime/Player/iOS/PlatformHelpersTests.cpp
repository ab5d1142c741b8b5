/*
 * Checks the memory figure with installed sources that count their calls, then with the system's
 * own, and compares the other facts with what the system reports directly. The source and the
 * cached figure belong to the process, so the fixture resets them after each of its tests.
 */
#include "Runtime/Player/iOS/PlatformHelpers.h"

#include <gtest/gtest.h>

#include <sys/utsname.h>

#include "Host/UIKit/Screen.h"

namespace
{
int g_SizeQueries = 0;
int g_PageQueries = 0;

class PhysicalMemoryTest : public ::testing::Test
{
protected:
    // An empty source has two null members, which brings back the system's functions and drops the
    // cached figure.
    void TearDown() override { SetPhysicalMemorySourceForTests({}); }
};
} // namespace

TEST_F(PhysicalMemoryTest, TheSystemIsAskedOncePerProcess)
{
    g_SizeQueries = 0;
    SetPhysicalMemorySourceForTests({[](uint64_t& bytes) {
                                         ++g_SizeQueries;
                                         // The 1000 bytes beyond 3 MiB are lost in the
                                         // whole-number division, so 3 is expected.
                                         bytes = 3ull * 1048576 + 1000;
                                         return true;
                                     },
                                     nullptr});
    EXPECT_EQ(GetPhysicalMemoryMB(), 3);
    EXPECT_EQ(GetPhysicalMemoryMB(), 3);
    EXPECT_EQ(g_SizeQueries, 1);
}

TEST_F(PhysicalMemoryTest, WithoutTheMemorySizeThePagesAreSummed)
{
    g_PageQueries = 0;
    SetPhysicalMemorySourceForTests({[](uint64_t&) { return false; },
                                     [](VirtualMemoryPages& pages) {
                                         ++g_PageQueries;
                                         // 100 + 200 + 300 + 424 pages are 1024, and 1024 * 4096
                                         // bytes are 4 MiB.
                                         pages = {100, 200, 300, 424, 4096};
                                         return true;
                                     }});
    EXPECT_EQ(GetPhysicalMemoryMB(), 4);
    EXPECT_EQ(g_PageQueries, 1);

    // Installing a source forgets the cached 4; without that the 0 below could not appear.
    SetPhysicalMemorySourceForTests({[](uint64_t&) { return false; }, [](VirtualMemoryPages&) { return false; }});
    EXPECT_EQ(GetPhysicalMemoryMB(), 0);
}

TEST_F(PhysicalMemoryTest, TheSystemsOwnAnswerIsSomeMemory)
{
    EXPECT_GT(GetPhysicalMemoryMB(), 0);
}

TEST(PlatformHelpersTest, SystemFacts)
{
    const uikit::Device& device = uikit::Device::Current();
    EXPECT_EQ(GetOperatingSystemDescription(), device.systemName + " " + device.systemVersion);
    struct utsname names = {};
    ASSERT_EQ(uname(&names), 0);
    EXPECT_EQ(GetProcessorArchitectureName(), names.machine);
    EXPECT_EQ(GetProcessorFrequencyMHz(), 0);
}
