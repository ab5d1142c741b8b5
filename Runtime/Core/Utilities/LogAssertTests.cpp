/*
 * Checks the path of a message from the log call to listeners and console, using a LogCapture that
 * records both. A table fixes the log type, console kind and exact text for each mode; the other
 * tests install listeners or hooks that log in turn, change the message's traces and position, or
 * swallow the line. Hooks, stack trace setting and the once-set are process-wide, so each test
 * puts back what it changed.
 */
#include "Runtime/Core/Utilities/LogAssert.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/Core/Utilities/LogMessagesOnce.h"
#include "Testing/LogCapture.h"

namespace
{
class LogAssertTest : public ::testing::Test
{
protected:
    // The script-only setting is the one the process starts with; a hook or setting left over
    // would change the lines later tests expect.
    void TearDown() override
    {
        SetStackTraceLogType(kStackTraceLogScriptOnly);
        SetPreLogHook(nullptr);
    }
    // The only console line printed since the capture started.
    CapturedConsoleLine OnlyLine() const
    {
        const auto lines = capture.GetConsoleLines();
        EXPECT_EQ(1u, lines.size());
        // The failed expectation does not end the function, so an empty list must not reach
        // front(). Kind -1 matches no real console kind.
        return lines.empty() ? CapturedConsoleLine{-1, ""} : lines.front();
    }
    LogCapture capture;
};

// Selects the overload-free null trace for DispatchLogMessage; rows that go through LogMessage do
// not use it.
constexpr const char* kNoTrace = nullptr;

struct ModeCase
{
    int32_t mode;
    int32_t errorNumber;
    int32_t stackTraceLogType;
    bool throughLogMessage; // else DispatchLogMessage with consoleTrace
    const char* consoleTrace;
    const char* message;
    LogType expectedType;
    // Kept apart from expectedType because the two can differ: 0x1000 reaches listeners as a
    // warning but prints with kind 0.
    int32_t expectedKind;
    const char* expectedText;
};

// Every row logs from "f.cpp" line 7.
const ModeCase kModeCases[] = {
    // The values callers pass, through LogMessage: a (possibly empty) trace is always given, so
    // the line takes the two-line form.
    {0x1, 0, 1, true, kNoTrace, "m", kLogTypeError, 0, "m\n \n(Filename: f.cpp Line: 7)\n\n"},
    {0x200, 0, 1, true, kNoTrace, "m", kLogTypeWarning, 2, "m\n \n(Filename: f.cpp Line: 7)\n\n"},
    {0x4, 0, 1, true, kNoTrace, "m", kLogTypeLog, 3, "m\n \n(Filename: f.cpp Line: 7)\n\n"},
    {0x11, 0, 1, true, kNoTrace, "m", kLogTypeError, 0, "m\n \n(Filename: f.cpp Line: 7)\n\n"},
    {0x8011, 0, 1, true, kNoTrace, "m", kLogTypeError, 0, "m\n \n(Filename: f.cpp Line: 7)\n\n"},
    {0x804, 0, 1, true, kNoTrace, "m", kLogTypeError, 3, "m\n \n(Filename: f.cpp Line: 7)\n\n"},
    {0x40001, 0, 1, true, kNoTrace, "m", kLogTypeError, 0, "m\n \n(Filename: f.cpp Line: 7)\n\n"},
    {0x40200, 0, 1, true, kNoTrace, "m", kLogTypeWarning, 2, "m\n \n(Filename: f.cpp Line: 7)\n\n"},
    {0x2, 0, 1, true, kNoTrace, "m", kLogTypeAssert, 1, "m\n \n(Filename: f.cpp Line: 7)\n\n"},
    {0x1, 4, 1, true, kNoTrace, "m", kLogTypeError, 0, "m\n \n(Error: 4 Filename: f.cpp Line: 7)\n\n"},
    // The script layer's modes.
    {0x4100, 0, 1, true, kNoTrace, "m", kLogTypeError, 0, "m\n \n(Filename: f.cpp Line: 7)\n\n"},
    {0x204000, 0, 1, true, kNoTrace, "m", kLogTypeAssert, 1, "m\n \n(Filename: f.cpp Line: 7)\n\n"},
    {0x4200, 0, 1, true, kNoTrace, "m", kLogTypeWarning, 2, "m\n \n(Filename: f.cpp Line: 7)\n\n"},
    {0x4400, 0, 1, true, kNoTrace, "m", kLogTypeLog, 3, "m\n \n(Filename: f.cpp Line: 7)\n\n"},
    {0x24000, 0, 1, true, kNoTrace, "m", kLogTypeException, 0, "m\n \n(Filename: f.cpp Line: 7)\n\n"},
    {0x20104, 0, 1, false, "at Script.Run()", "m", kLogTypeException, 3,
     "m\nat Script.Run() \n(Filename: f.cpp Line: 7)\n\n"},
    // Bits no caller sets, and no bits at all: the console kind follows its own rule.
    {0x1000, 0, 1, true, kNoTrace, "m", kLogTypeWarning, 0, "m\n \n(Filename: f.cpp Line: 7)\n\n"},
    {0x80, 0, 1, true, kNoTrace, "m", kLogTypeWarning, 2, "m\n \n(Filename: f.cpp Line: 7)\n\n"},
    {0x40, 0, 1, true, kNoTrace, "m", kLogTypeError, 0, "m\n \n(Filename: f.cpp Line: 7)\n\n"},
    {0x8000, 0, 1, true, kNoTrace, "m", kLogTypeLog, 0, "m\n \n(Filename: f.cpp Line: 7)\n\n"},
    {0x0, 0, 1, true, kNoTrace, "m", kLogTypeLog, 0, "m\n \n(Filename: f.cpp Line: 7)\n\n"},
    // Stack traces off: plain messages lose the position and the trace, errors with a number,
    // script errors and warnings keep it.
    {0x1, 0, 0, true, kNoTrace, "m", kLogTypeError, 0, "m\n"},
    {0x4, 0, 0, false, "trace", "m", kLogTypeLog, 3, "m\n"},
    {0x1, 9, 0, true, kNoTrace, "m", kLogTypeError, 0, "m\n \n(Error: 9 Filename: f.cpp Line: 7)\n\n"},
    {0x100, 0, 0, false, kNoTrace, "m", kLogTypeError, 0, "m (Filename: f.cpp Line: 7)\n"},
    {0x200, 0, 0, false, "T", "m", kLogTypeWarning, 2, "m\nT \n(Filename: f.cpp Line: 7)\n\n"},
    // Without a trace the one-line forms, unless the message itself breaks the line.
    {0x1, 0, 1, false, kNoTrace, "m", kLogTypeError, 0, "m (Filename: f.cpp Line: 7)\n"},
    {0x1, 5, 1, false, kNoTrace, "m", kLogTypeError, 0, "m (Error: 5 Filename: f.cpp Line: 7)\n"},
    {0x1, 0, 2, false, kNoTrace, "a\nb", kLogTypeError, 0, "a\nb \n(Filename: f.cpp Line: 7)\n\n"},
    {0x1, 5, 1, false, "", "m", kLogTypeError, 0, "m\n \n(Error: 5 Filename: f.cpp Line: 7)\n\n"},
};

// Keeps the listener silent except while its test has switched it on.
bool g_ReentryListenerActive = false;
int g_ReentryListenerCalls = 0;

void ListenerThatLogs(const std::string&, const std::string&, LogType, bool)
{
    if (!g_ReentryListenerActive)
        return;
    // Counted before logging, so a re-entered listener would show up as more than one call per
    // message.
    ++g_ReentryListenerCalls;
    KV_LOG_ERROR("logged from a listener");
}

int PrintHookThatLogs(int32_t, const char*, va_list)
{
    KV_LOG_ERROR("logged from the print hook");
    // Zero swallows the line, so nothing reaches standard output.
    return 0;
}

void HookThatAddsTraces(const std::string& message, std::string& scriptStackTrace, std::string& consoleStackTrace,
                        int32_t, std::string& file, int32_t& line, int32_t, int32_t)
{
    // Every output gets its own recognisable value, so the test can tell which one reached the
    // listener and which the console.
    scriptStackTrace = "script trace of " + message;
    consoleStackTrace = "console trace";
    file = "Hooked.cs";
    line = 99;
}

bool g_WorkerListenerActive = false;
// Starts as true so that the test passes only if the worker's message really reaches the listener
// and reports false.
bool g_WorkerSawMainThread = true;

void ListenerThatLogsFromAnotherThread(const std::string& message, const std::string&, LogType, bool onMainThread)
{
    if (!g_WorkerListenerActive)
        return;
    // Without this return the worker's own dispatch would start another thread, and so on without
    // end.
    if (message == "from worker")
    {
        g_WorkerSawMainThread = onMainThread;
        return;
    }
    std::thread worker([] { KV_LOG_WARNING("from worker"); });
    // Holds the calling thread inside its dispatch until the worker has finished its own, so the
    // two are sure to overlap.
    worker.join();
}
} // namespace

// Example row: 0x804 has 0x800, which makes it an error for listeners, and 0x4, which gives
// console kind 3. LogMessage always passes a trace, here empty, so "m" becomes "m\n" and takes the
// two-line form.
TEST_F(LogAssertTest, ModeFlagsGiveLogTypeConsoleKindAndLineForm)
{
    for (const ModeCase& test : kModeCases)
    {
        // Drops what the previous row recorded, since each row expects exactly one message and one
        // line.
        capture.Clear();
        SetStackTraceLogType(test.stackTraceLogType);
        if (test.throughLogMessage)
            LogMessage(test.message, test.errorNumber, "f.cpp", 7, test.mode, 0, 0, 0);
        else
            DispatchLogMessage(test.message, "", test.consoleTrace, test.errorNumber, "f.cpp", 7, test.mode, 0, 0, 0);
        const auto messages = capture.GetMessages();
        const auto lines = capture.GetConsoleLines();
        // Placed before the checks so that a failure names the row it came from.
        SCOPED_TRACE(testing::Message() << "mode 0x" << std::hex << test.mode << std::dec << " error "
                                        << test.errorNumber << " stack traces " << test.stackTraceLogType);
        // Fatal on a mismatch, because the checks after it read element 0.
        ASSERT_EQ(1u, messages.size());
        EXPECT_EQ(test.message, messages[0].message);
        EXPECT_EQ(test.expectedType, messages[0].type);
        ASSERT_EQ(1u, lines.size());
        EXPECT_EQ(test.expectedKind, lines[0].kind);
        EXPECT_EQ(test.expectedText, lines[0].text);
    }
}

TEST_F(LogAssertTest, ListenerThatLogsIsNotReentered)
{
    GlobalCallbacks::Get().logListeners.Register(&ListenerThatLogs);
    g_ReentryListenerActive = true;
    g_ReentryListenerCalls = 0;
    KV_LOG_ERROR("first");
    KV_LOG_ERROR("second");
    g_ReentryListenerActive = false;
    GlobalCallbacks::Get().logListeners.Unregister(&ListenerThatLogs);

    // One call for each of the two outer messages; the nested ones never get as far as the
    // listeners.
    EXPECT_EQ(2, g_ReentryListenerCalls);
    EXPECT_EQ(0u, capture.CountMessage("logged from a listener"));
    EXPECT_EQ(1u, capture.CountMessage("first"));
    EXPECT_EQ(1u, capture.CountMessage("second"));
    // The nested messages print nothing either, so only the outer two leave a line.
    EXPECT_EQ(2u, capture.GetConsoleLines().size());
}

TEST_F(LogAssertTest, PrintHookThatLogsIsNotReentered)
{
    {
        LogCapture inner;
        // There is room for only one print hook, so this one displaces any other, and the checks
        // count messages rather than console lines.
        SetConsolePrintHook(&PrintHookThatLogs);
        // The hook runs in the printing step, after the listeners, while the dispatch flag is
        // still set; that is why its own message is dropped.
        KV_LOG_ERROR("outer");
        SetConsolePrintHook(nullptr);
        EXPECT_EQ(1u, inner.CountMessage("outer"));
        EXPECT_EQ(0u, inner.CountMessage("logged from the print hook"));
    }
    // The flag is cleared after each dispatch: logging works again.
    KV_LOG_ERROR("after");
    EXPECT_EQ(1u, capture.CountMessage("after"));
}

TEST_F(LogAssertTest, AnotherThreadDispatchesWhileThisOneIsDispatching)
{
    GlobalCallbacks::Get().logListeners.Register(&ListenerThatLogsFromAnotherThread);
    g_WorkerListenerActive = true;
    g_WorkerSawMainThread = true;
    // Returns only after the listener has started and joined the worker, so both messages are
    // complete here.
    KV_LOG_ERROR("from main");
    g_WorkerListenerActive = false;
    GlobalCallbacks::Get().logListeners.Unregister(&ListenerThatLogsFromAnotherThread);

    EXPECT_FALSE(g_WorkerSawMainThread);
    const auto messages = capture.GetMessages();
    ASSERT_EQ(2u, messages.size());
    // The capture was in place before the extra listener was registered, so it had recorded this
    // message when the worker started.
    EXPECT_EQ("from main", messages[0].message);
    EXPECT_TRUE(messages[0].onMainThread);
    EXPECT_EQ("from worker", messages[1].message);
    EXPECT_FALSE(messages[1].onMainThread);
    // A guard shared between threads would have dropped the worker's message and left one line.
    EXPECT_EQ(2u, capture.GetConsoleLines().size());
}

TEST_F(LogAssertTest, PreLogHookSuppliesTracesAndPosition)
{
    SetPreLogHook(&HookThatAddsTraces);
    LogMessage("m", 0, "f.cpp", 7, kLogModeError, 0, 0, 0);
    auto messages = capture.GetMessages();
    ASSERT_EQ(1u, messages.size());
    EXPECT_EQ("script trace of m", messages[0].stackTrace);
    // The trace follows the message after a line break, and the hook's file and line replace
    // "f.cpp" and 7.
    EXPECT_EQ("m\nconsole trace \n(Filename: Hooked.cs Line: 99)\n\n", OnlyLine().text);

    // With stack traces off the hook still runs, but its traces are dropped.
    capture.Clear();
    SetStackTraceLogType(kStackTraceLogNone);
    // A warning keeps its position with stack traces off, so the hook's file and line stay
    // visible; a plain error without a number would print only "m".
    LogMessage("m", 0, "f.cpp", 7, kLogModeWarning, 0, 0, 0);
    messages = capture.GetMessages();
    ASSERT_EQ(1u, messages.size());
    EXPECT_EQ("", messages[0].stackTrace);
    // The dropped trace is passed on as empty rather than null, which keeps the two-line form.
    EXPECT_EQ("m\n \n(Filename: Hooked.cs Line: 99)\n\n", OnlyLine().text);
}

TEST_F(LogAssertTest, NullTextsAreLoggedAsEmpty)
{
    // Eight arguments select the overload taking const char*; the one taking std::string could not
    // be given a null pointer.
    LogMessage(nullptr, 0, nullptr, 3, kLogModeError, 0, 0, 0);
    // The first break is the one put before the empty trace; the text ahead of it is the empty
    // message.
    EXPECT_EQ("\n \n(Filename:  Line: 3)\n\n", OnlyLine().text);
}

TEST_F(LogAssertTest, PrintHookDecidesWhetherTheLineReachesStandardOutput)
{
    struct Case
    {
        bool passToConsole;
        const char* expectedOutput;
    };
    for (const Case test : {Case{true, "visible 1\n"}, Case{false, ""}})
    {
        LogCapture inner(test.passToConsole);
        testing::internal::CaptureStdout();
        ConsolePrint("visible %d\n", 1);
        // This also ends the capture, which has to happen before the next pass starts another, as
        // only one can be active at a time.
        EXPECT_EQ(test.expectedOutput, testing::internal::GetCapturedStdout());
        // The hook sees the line in both cases; its result only decides about standard output.
        ASSERT_EQ(1u, inner.GetConsoleLines().size());
        EXPECT_EQ("visible 1\n", inner.GetConsoleLines()[0].text);
    }
}

TEST_F(LogAssertTest, LongTextPrintsOneLinePerPiece)
{
    struct Case
    {
        std::string text;
        int32_t maxLineLength;
        std::vector<std::string> expectedLines;
    };
    // With the default of 1023, 2000 characters split into 1023 and 977, and 1030 into 1023 and 7.
    // In "abcd\nef" the cut and the break fall together, which must not give an empty line.
    const Case cases[] = {
        {"\n\rab\n\ncd\r\n", -1, {"ab\n", "cd\n"}},
        {"abcdef", 4, {"abcd\n", "ef\n"}},
        {"abcd\nef", 4, {"abcd\n", "ef\n"}},
        {"", -1, {}},
        {"\n\r\n", -1, {}},
        {std::string(2000, 'x'), -1, {std::string(1023, 'x') + "\n", std::string(977, 'x') + "\n"}},
        // A length that is neither positive nor -1 counts as -1.
        {std::string(1030, 'y'), 0, {std::string(1023, 'y') + "\n", "yyyyyyy\n"}},
    };
    for (const Case& test : cases)
    {
        capture.Clear();
        ConsolePrintLongText(test.text.c_str(), test.maxLineLength);
        std::vector<std::string> lines;
        for (const CapturedConsoleLine& line : capture.GetConsoleLines())
        {
            EXPECT_EQ(kConsoleKindPlain, line.kind);
            lines.push_back(line.text);
        }
        EXPECT_EQ(test.expectedLines, lines) << test.text.substr(0, 20);
    }
    // A null text returns before anything is read; the test only needs this call to come back.
    ConsolePrintLongText(nullptr, -1);
}

TEST_F(LogAssertTest, LogMessageOnceLogsEachKeyOnceUntilCleared)
{
    RuntimeStatic<LogMessagesOnceSet>& record = GetLogMessagesOnceRecord();
    EXPECT_STREQ("LogMessages", record.GetAreaName());
    // Remembered so that the end of the test can leave the record as it was found.
    const bool existed = record.Exists();
    record.ConstructIfMissing();
    // An entry left from earlier could make the first call below count as a repeat.
    ClearLogMessagesOnce();

    LogMessageOnce("once", kLogModeWarning, 10);
    LogMessageOnce("once", kLogModeWarning, 10);
    LogMessageOnce("once", kLogModeError, 10);
    LogMessageOnce("once", kLogModeWarning, 11);
    // Four calls log three times: the second repeats the first key, the third differs in mode and
    // the fourth in instance identifier.
    EXPECT_EQ(3u, capture.CountMessage("once"));
    EXPECT_EQ("once\n \n(Filename:  Line: 0)\n\n", capture.GetConsoleLines().front().text);

    ClearLogMessagesOnce();
    LogMessageOnce("once", kLogModeWarning, 10);
    // The count includes the three from before the clear; the same key has logged once more.
    EXPECT_EQ(4u, capture.CountMessage("once"));

    if (!existed)
        record.Destroy();
}

TEST_F(LogAssertTest, LogMessageOnceWithoutTheSetAlwaysLogs)
{
    RuntimeStatic<LogMessagesOnceSet>& record = GetLogMessagesOnceRecord();
    const bool existed = record.Exists();
    // With no set there is nothing to look the message up in, so both calls log, and the clear
    // that follows finds nothing to do.
    record.Destroy();
    LogMessageOnce("repeated", kLogModeError, 0);
    LogMessageOnce("repeated", kLogModeError, 0);
    ClearLogMessagesOnce();
    EXPECT_EQ(2u, capture.CountMessage("repeated"));
    // Built again only if it was there at the start, so other tests find the same state.
    if (existed)
        record.Construct();
}
