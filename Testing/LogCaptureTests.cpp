/*
 * Checks that a log capture records messages and console lines exactly, and that it leaves the
 * print hook and the listener list as it found them. Each test logs while a capture lives and then
 * reads the copies it returns. The nesting test puts a counting hook underneath to see what gets
 * past the captures. A last test covers the fake clock.
 */
#include "Testing/LogCapture.h"

#include <gtest/gtest.h>

#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Testing/FakeClock.h"

namespace
{
int g_PreviousHookCalls = 0;

int CountingHook(int32_t, const char*, va_list)
{
    ++g_PreviousHookCalls;
    return 0;
}
} // namespace

TEST(LogCapture, RecordsMessagesAndExactConsoleText)
{
    LogCapture capture;
    LogMessage("Something failed", 0, "Widget.cpp", 12, kLogModeError, 0, 0, 0);
    ConsolePrint("plain %d\n", 5);

    const auto messages = capture.GetMessages();
    ASSERT_EQ(1u, messages.size());
    EXPECT_EQ("Something failed", messages[0].message);
    EXPECT_EQ(kLogTypeError, messages[0].type);
    EXPECT_TRUE(messages[0].onMainThread);

    const auto lines = capture.GetConsoleLines();
    // The error reaches the console as well as the listeners, while ConsolePrint adds a console
    // line but no message.
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ(kConsoleKindError, lines[0].kind);
    EXPECT_EQ("Something failed\n \n(Filename: Widget.cpp Line: 12)\n\n", lines[0].text);
    EXPECT_EQ(kConsoleKindPlain, lines[1].kind);
    EXPECT_EQ("plain 5\n", lines[1].text);
    EXPECT_EQ(1u, capture.CountMessage("Something failed"));
    // CountMessage compares whole texts, so a prefix does not count.
    EXPECT_EQ(0u, capture.CountMessage("Something"));

    capture.Clear();
    EXPECT_TRUE(capture.GetMessages().empty());
    EXPECT_TRUE(capture.GetConsoleLines().empty());
}

// The capture measures the line before it formats it, so all 12,001 characters must come back.
TEST(LogCapture, KeepsLinesLongerThanTheFormatBuffer)
{
    LogCapture capture;
    const std::string longText(12000, 'z');
    ConsolePrint("%s\n", longText.c_str());
    ASSERT_EQ(1u, capture.GetConsoleLines().size());
    EXPECT_EQ(longText + "\n", capture.GetConsoleLines()[0].text);
}

TEST(LogCapture, NestedCapturesRecordInTheInnermostAndRestoreTheHook)
{
    // The counter is global, so a repeated run must start from zero.
    g_PreviousHookCalls = 0;
    SetConsolePrintHook(&CountingHook);
    const uint32_t listenersBefore = GlobalCallbacks::Get().logListeners.GetCount();
    {
        LogCapture outer;
        {
            LogCapture inner;
            KV_LOG_WARNING("inner");
            EXPECT_EQ(1u, inner.CountMessage("inner"));
            EXPECT_EQ(1u, inner.GetConsoleLines().size());
        }
        KV_LOG_WARNING("outer");
        EXPECT_EQ(0u, outer.CountMessage("inner"));
        EXPECT_EQ(1u, outer.CountMessage("outer"));
        EXPECT_EQ(1u, outer.GetConsoleLines().size());
    }
    EXPECT_EQ(GetConsolePrintHook(), &CountingHook);
    // Nested captures share one listener, which the outermost removes.
    EXPECT_EQ(listenersBefore, GlobalCallbacks::Get().logListeners.GetCount());
    ConsolePrint("after\n");
    // One call means that neither warning reached the hook beneath the captures.
    EXPECT_EQ(1, g_PreviousHookCalls);
    SetConsolePrintHook(nullptr);
}

// Now() and the call operator give the same time, and Set may move it backwards.
TEST(FakeClock, MovesOnlyWhenTold)
{
    FakeClock clock(10.0);
    EXPECT_EQ(10.0, clock.Now());
    clock.Advance(0.5);
    EXPECT_EQ(10.5, clock());
    clock.Set(2.0);
    EXPECT_EQ(2.0, clock.Now());
}
