/*
 * Runs version texts through the flag setter and compares the levels reached with a table, then
 * checks that a reset clears them.
 */
#include "Classes/ShellState.h"

#include <gtest/gtest.h>

namespace
{
struct VersionCase
{
    const char* version;
    bool atLeast70, atLeast80, atLeast81, atLeast82, atLeast90, atLeast91;
};

TEST(ShellStateTest, VersionLevelsCompareNumerically)
{
    // The rows sit around the boundaries: "8" equals 8.0 but falls short of 8.1, where its missing
    // number counts as 0, and "8.1.2" stops before 8.2 because 1 is below 2.
    const VersionCase cases[] = {
        {"6.1.3", false, false, false, false, false, false},
        {"7.0", true, false, false, false, false, false},
        {"8", true, true, false, false, false, false},
        {"8.1.2", true, true, true, false, false, false},
        {"9.1", true, true, true, true, true, true},
        // A text comparison would order "10.0" before "7.0".
        {"10.0", true, true, true, true, true, true},
        {"", false, false, false, false, false, false},
    };
    for (const VersionCase& c : cases)
    {
        SetOSVersionFlags(c.version);
        const OSVersionFlags& flags = GetOSVersionFlags();
        // Holds even for the empty version, since the older levels do not depend on the text.
        EXPECT_TRUE(flags.olderLevels[0] && flags.olderLevels[3]) << c.version;
        EXPECT_EQ(flags.atLeast70, c.atLeast70) << c.version;
        EXPECT_EQ(flags.atLeast80, c.atLeast80) << c.version;
        EXPECT_EQ(flags.atLeast81, c.atLeast81) << c.version;
        EXPECT_EQ(flags.atLeast82, c.atLeast82) << c.version;
        EXPECT_EQ(flags.atLeast90, c.atLeast90) << c.version;
        EXPECT_EQ(flags.atLeast91, c.atLeast91) << c.version;
    }
    // The flags are process-wide, so the last row's values would otherwise stay for later tests.
    ResetShellState();
    EXPECT_FALSE(GetOSVersionFlags().atLeast70);
}
} // namespace
