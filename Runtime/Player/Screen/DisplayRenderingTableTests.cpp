/*
 * Checks the display lookup against a fake shell, and that the shell's display-list call reaches
 * the script class only when platform callbacks are next delivered. The lookup tests share the one
 * fake shell, which the fixture resets before and after each of them; the callback test works with
 * script doubles instead.
 */
#include "Runtime/Player/Screen/DisplayRenderingTable.h"

#include <gtest/gtest.h>

#include "Runtime/Player/Loop/ManagedCallbacks.h"
#include "Runtime/Player/iOS/EntryPoints.h"
#include "Runtime/Player/iOS/PlatformCallbacks.h"
#include "Testing/FakeShell/FakeShell.h"
#include "Testing/ScriptMessageBridgeDouble.h"
#include "Testing/ScriptingTwinDouble.h"

namespace
{

class DisplayRenderingTableTest : public testing::Test
{
protected:
    void SetUp() override { FakeShell::Get().Reset(); }
    void TearDown() override { FakeShell::Get().Reset(); }
};

TEST_F(DisplayRenderingTableTest, RecordsOfExistingDisplaysCarryTheShellsSize)
{
    FakeShell::Get().SetDisplayCount(2);
    FakeShell::Get().SetDisplayRenderingSize(true, 320, 200);
    const DisplayRenderingRecord* record = GetDisplayRenderingRecord(1);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->renderingWidth, 320);
    EXPECT_EQ(record->renderingHeight, 200);
    // The shell must be asked about the screen at index 1 itself; a size alone would not show
    // which screen was queried.
    EXPECT_EQ(FakeShell::Get().GetLastCall("ShellDisplayRenderingSize").screen, ShellScreenAtIndex(1));
}

TEST_F(DisplayRenderingTableTest, MissingDisplaysGiveNothing)
{
    FakeShell::Get().SetDisplayRenderingSize(true, 320, 200);
    FakeShell::Get().SetDisplayCount(1);
    EXPECT_EQ(GetDisplayRenderingRecord(1), nullptr);
    // With nine screens, index 8 passes the shell's count, so the table's limit of 8 is what
    // refuses it; index 7 is the last entry.
    FakeShell::Get().SetDisplayCount(9);
    EXPECT_EQ(GetDisplayRenderingRecord(8), nullptr);
    EXPECT_NE(GetDisplayRenderingRecord(7), nullptr);
    // A screen the shell has no display for.
    FakeShell::Get().SetDisplayRenderingSize(false, 0, 0);
    EXPECT_EQ(GetDisplayRenderingRecord(0), nullptr);
}

TEST(DisplayListTest, UpdateFlagsTheDisplaysUpdatedCallback)
{
    DeliverPlatformCallbacks(); // nothing an earlier test raised stays pending
    ScriptingTwinDouble twins;
    ScriptMessageBridgeDouble bridge{twins};
    int fired = 0;
    bridge.AddClass(kEngineScriptAssembly, "KolviEngine", "Display", nullptr)
        .methods.push_back({"FireDisplaysUpdated", 0, [&fired] { ++fired; }});
    AppUpdateDisplayList(nullptr);
    EXPECT_EQ(fired, 0); // delivered with the frame, not from the shell's call
    DeliverPlatformCallbacks();
    EXPECT_EQ(fired, 1);
}

} // namespace
