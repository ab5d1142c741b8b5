/*
 * Checks both outcomes of a failed assertion: kept by the innermost recorder, or printed before
 * the process dies.
 */
#include "Classes/ShellAssert.h"

#include <gtest/gtest.h>

TEST(ShellAssert, RecorderKeepsMethodMessageFileAndLine)
{
    ShellAssertionRecorder recorder;
    SHELL_ASSERT(1 + 1 == 2, "[Sample passing]", "never raised");
    // Gives the line of the assertion directly below, so nothing may be inserted between the two.
    const int line = __LINE__ + 1;
    SHELL_ASSERT(1 + 1 == 3, "[Sample failing]", "arithmetic is off");
    ASSERT_EQ(recorder.Failures().size(), 1u);
    const ShellAssertionFailure& failure = recorder.Failures()[0];
    EXPECT_EQ(failure.method, "[Sample failing]");
    EXPECT_EQ(failure.message, "arithmetic is off");
    // Only part of the path is matched, since the compiler's spelling of `__FILE__` may carry
    // leading folders.
    EXPECT_NE(failure.file.find("Classes/ShellAssertTests.cpp"), std::string::npos);
    EXPECT_EQ(failure.line, line);
}

TEST(ShellAssert, NestedRecorderRestoresTheOuterOne)
{
    ShellAssertionRecorder outer;
    {
        ShellAssertionRecorder inner;
        SHELL_ASSERT(false, "m", "inner");
        EXPECT_EQ(inner.Messages(), std::vector<std::string>{"inner"});
    }
    SHELL_ASSERT(false, "m", "outer");
    // The inner failure is missing here because a recorder passes nothing on to the one it
    // replaced.
    EXPECT_EQ(outer.Messages(), std::vector<std::string>{"outer"});
}

TEST(ShellAssertDeathTest, WithoutRecorderPrintsAndAborts)
{
    EXPECT_DEATH(SHELL_ASSERT(false, "[DisplayManager Initialize]", "called after creating handler"),
                 "\\*\\*\\* Assertion failure in \\[DisplayManager Initialize\\], .*ShellAssertTests.cpp:[0-9]+: "
                 "called after creating handler");
}
