/*
 * Checks when a RuntimeStatic builds and destroys its object in each construction mode, using a
 * widget that counts its live instances. The fixture resets that count before a test and supplies
 * the callback list that Initialize registers with. Running the list's init and cleanup callbacks
 * by hand stands in for engine start and shutdown, so the count can be compared after each step.
 */
#include "Runtime/Core/Utilities/RuntimeStatic.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
int g_LiveWidgets = 0;

struct Widget
{
    Widget() { ++g_LiveWidgets; }
    ~Widget() { --g_LiveWidgets; }
    int value = 7;
};

class RuntimeStaticTest : public ::testing::Test
{
protected:
    void SetUp() override { g_LiveWidgets = 0; }
    InitCleanupCallbackList list;
    RuntimeStatic<Widget> record{kMemManager};
};
} // namespace

TEST_F(RuntimeStaticTest, NamesAreCutToThirtyOneCharacters)
{
    const std::string forty(40, 'n');
    // Of the 40 characters given, 31 are kept; the null object name reads back as an empty string.
    record.Initialize(forty.c_str(), nullptr, kRuntimeStaticConstructOnFirstAccess, 0, list);
    EXPECT_EQ(std::string(31, 'n'), record.GetAreaName());
    EXPECT_STREQ("", record.GetObjectName());
}

TEST_F(RuntimeStaticTest, EachModeConstructsAtItsOwnPoint)
{
    RuntimeStatic<Widget> immediate{kMemManager};
    immediate.Initialize(nullptr, nullptr, kRuntimeStaticConstructImmediately, 0, list);
    EXPECT_TRUE(immediate.Exists());

    record.Initialize(nullptr, nullptr, kRuntimeStaticConstructAtInitialize, 0, list);
    EXPECT_FALSE(record.Exists());
    list.RunInitCallbacks();
    EXPECT_TRUE(record.Exists());

    RuntimeStatic<Widget> onDemand{kMemManager};
    onDemand.Initialize(nullptr, nullptr, kRuntimeStaticConstructOnFirstAccess, 0, list);
    // This second run meets record already built. The count of 3 below (immediate, record,
    // onDemand) shows that it gets no second widget.
    list.RunInitCallbacks();
    EXPECT_FALSE(onDemand.Exists());
    EXPECT_EQ(7, onDemand.Get()->value);
    EXPECT_EQ(3, g_LiveWidgets);

    // Cleanup must also reach the widget that Get built on demand, after the init callbacks had
    // run.
    list.RunCleanupCallbacks();
    EXPECT_EQ(0, g_LiveWidgets);
    EXPECT_FALSE(immediate.Exists());
    EXPECT_FALSE(onDemand.Exists());
}

TEST_F(RuntimeStaticTest, DestroyWithoutObjectDoesNothingAndGetRebuildsAfterCleanup)
{
    record.Destroy();
    EXPECT_EQ(0, g_LiveWidgets);
    record.Get();
    record.Destroy();
    EXPECT_EQ(nullptr, record.GetIfExists());
    EXPECT_NE(nullptr, record.Get());
    record.Destroy();
}
