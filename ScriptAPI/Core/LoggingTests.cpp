// Stack-trace texts and the report of unhandled exceptions.
#include <gtest/gtest.h>

#include <string>

#include "Host/ScriptRuntime/Core/Exception.h"
#include "Host/ScriptRuntime/Core/Reflect.h"
#include "ScriptAPI/Core/Logging.h"
#include "ScriptAPI/EngineTestFixture.h"

namespace LoggingTestTypes {

// A script method that reads the stack it runs in.
class TraceProbe : public sr::Object
{
    KV_CLASS(TraceProbe, sr::Object)
public:
    // Run has no return value, so the text is left in this static for the test to read once the
    // reflected call is over.
    static inline std::string extracted;
    // The parameters stay unnamed because only their types count: they give the "(Int32, String)"
    // in the expected frame line.
    static void Run(int32_t, sr::String*)
    {
        sr::FrameScope unnamed("step"); // a frame without a method is left out
        extracted = KolviEngine::StackTraceUtility::ExtractStackTrace()->ToUtf8();
    }
};
KV_REFLECT(TraceProbe, "ScriptApiTests", "TraceProbe", "ScriptApiTests.dll")
{
    // The stack test finds Run by its name and calls it through the MethodInfo it gets back, so
    // the method has to be listed here.
    KV_M(Run);
}

} // namespace LoggingTestTypes

namespace {

using KolviEngine::StackTraceUtility;

// Fills in the trace and the inner exception by hand instead of raising anything, so the expected
// texts don't depend on where the test runs.
sr::Ref<sr::Exception> MakeException(const sr::ClassInfo& cls, const char* message, const char* trace,
                                     sr::Ref<sr::Exception> inner = {})
{
    sr::Ref<sr::Exception> exception = sr::NewException(cls, message);
    exception->m_StackTraceText = sr::String::FromUtf8(trace);
    exception->m_InnerException = std::move(inner);
    return exception;
}

// Runs the call and returns the message of the script exception it raises. The fixed text for a
// call that raises nothing differs from every message the tests expect, the empty one included, so
// a missing exception can't pass as an empty message.
template <class F>
std::string RaisedMessage(F&& call, const sr::ClassInfo& expected)
{
    try
    {
        call();
    }
    catch (const sr::ManagedException& error)
    {
        // Compares the addresses of the class records, so an exception of a derived class fails
        // here. The check doesn't stop the function, and the message is still returned to be
        // compared.
        EXPECT_EQ(error.Object()->GetClass(), &expected) << error.what();
        return error.Object()->MessageUtf8();
    }
    return "<nothing raised>";
}

class StackTraceUtilityTest : public ScriptApiTesting::EngineTest
{
protected:
    StackTraceUtilityTest() { StackTraceUtility::SetProjectFolder(Text("/Project/")); }
    // The folder is set through a static function and would outlive the test. Passing null here
    // keeps "/Project/" from reaching tests of other fixtures.
    ~StackTraceUtilityTest() override { StackTraceUtility::SetProjectFolder(nullptr); }
};

struct PostprocessCase
{
    const char* name;
    const char* text;
    bool strip;
    const char* expected;
};

TEST_F(StackTraceUtilityTest, PostprocessingCleansEveryLine)
{
    // Each row is input, strip flag and full expected output. In the row with position and folder,
    // "at " and "[0x001f]" go, "/Project/" is cut from the path, backslashes turn into slashes and
    // "@at" becomes "(at ...)". In the system-frame row List:Add goes because Array:Copy follows
    // it, and Array:Copy loses its "(Array)" because a game frame comes next. Every line that is
    // kept ends in a newline, even when the input had none.
    const PostprocessCase cases[] = {
        {"empty", "", true, ""},
        {"one plain line", "Game.Player:Jump ()", true, "Game.Player:Jump ()\n"},
        {"trimmed, empty lines dropped", "  Game.A:B ()  \r\n\n\nGame.C:D ()\n", false, "Game.A:B ()\nGame.C:D ()\n"},
        {"ignored line", "(engine call) Internal\nGame.A:B ()", false, "Game.A:B ()\n"},
        {"stop marker when stripping", "Game.A:B ()\n--- end of script frames ---\nGame.C:D ()", true, "Game.A:B ()\n"},
        {"stop marker kept otherwise", "Game.A:B ()\n--- end of script frames ---", false,
         "Game.A:B ()\n--- end of script frames ---\n"},
        {"system frames: a run keeps its last, cut", "System.List:Add (Object)\nSystem.Array:Copy (Array)\nGame.A:B ()",
         true, "System.Array:Copy\nGame.A:B ()\n"},
        {"system frames kept whole without stripping", "System.List:Add (Object)\nGame.A:B ()", false,
         "System.List:Add (Object)\nGame.A:B ()\n"},
        {"a last system frame is not cut", "Game.A:B ()\nSystem.Array:Copy (Array)", true,
         "Game.A:B ()\nSystem.Array:Copy (Array)\n"},
        {"logging frames dropped", "KolviEngine.DebugLogHandler:LogFormat (LogType)\nGame.A:B ()", false,
         "Game.A:B ()\n"},
        {"internal frame dropped when stripping", "[internal KolviEngine.Object::Destroy]\nGame.A:B ()", true,
         "Game.A:B ()\n"},
        {"internal frame kept otherwise", "[internal KolviEngine.Object::Destroy]", false,
         "[internal KolviEngine.Object::Destroy]\n"},
        {"prefix, address, folder and position", "at Game.A:B () [0x001f] @at /Project/Assets\\Sub\\A.cs:12", true,
         "Game.A:B () (at Assets/Sub/A.cs:12)\n"},
        {"the last position marker counts", "Game.A:B () @at x @at <unknown file>:0", false,
         "Game.A:B () @at x (at :0)\n"},
        {"an address without a closing bracket stays", "Game.A:B () [0x001f", false, "Game.A:B () [0x001f\n"},
    };
    for (const PostprocessCase& c : cases)
        EXPECT_EQ(StackTraceUtility::PostprocessStacktrace(Text(c.text), c.strip)->ToUtf8(), c.expected) << c.name;
    // Null text gives an empty string object, not null, so callers can use the result without a
    // check.
    EXPECT_EQ(StackTraceUtility::PostprocessStacktrace(nullptr, true)->ToUtf8(), "");
}

TEST_F(StackTraceUtilityTest, AnEmptyProjectFolderRemovesNothing)
{
    // Replaces the folder the fixture's constructor has set. The path then keeps its "/Project/"
    // start, while the position marker is still rewritten.
    StackTraceUtility::SetProjectFolder(Text(""));
    EXPECT_EQ(StackTraceUtility::PostprocessStacktrace(Text("Game.A:B () @at /Project/A.cs:1"), true)->ToUtf8(),
              "Game.A:B () (at /Project/A.cs:1)\n");
}

TEST_F(StackTraceUtilityTest, NestedExceptionsGiveTheInnermostMessageAndTracesInnermostFirst)
{
    // Built from the inside out, since each exception takes its inner one when it is made: outer
    // holds middle, and middle holds innermost.
    sr::Ref<sr::Exception> innermost = MakeException(sr::ArgumentException::Class(), "bad value", "Game.Inner:Run ()\n");
    sr::Ref<sr::Exception> middle =
        MakeException(sr::InvalidOperationException::Class(), "middle", "Game.Middle:Run ()\n", innermost);
    sr::Ref<sr::Exception> outer =
        MakeException(KolviEngine::KolviException::Class(), "  ", "Game.Outer:Run ()\n", middle);
    sr::Ref<sr::String> message;
    sr::Ref<sr::String> stackTrace;
    sr::Ref<sr::String> returned = StackTraceUtility::ExtractStringFromExceptionInternal(outer.Get(), message, stackTrace);
    // The message uses the class name without its namespace, unlike the unhandled-exception report
    // further down, which writes "System.ArgumentException".
    EXPECT_EQ(message->ToUtf8(), "ArgumentException: bad value");
    // Each trace keeps its own newline and gets one more, which makes the empty line between the
    // blocks. The text ends after the outermost trace because the test enters no script frame, so
    // the current stack adds nothing.
    EXPECT_EQ(stackTrace->ToUtf8(), "Game.Inner:Run ()\n\n"
                                    "Rethrown as InvalidOperationException: middle\n"
                                    "Game.Middle:Run ()\n\n"
                                    "Rethrown as KolviException\n" // a blank message leaves the type name alone
                                    "Game.Outer:Run ()\n\n");
    // Compares addresses: the returned string and the stackTrace output are one object, not two
    // equal texts.
    EXPECT_EQ(returned.Get(), stackTrace.Get());
}

TEST_F(StackTraceUtilityTest, ExtractionRefusesNullAndObjectsThatAreNotExceptions)
{
    sr::Ref<sr::String> message;
    sr::Ref<sr::String> stackTrace;
    EXPECT_EQ(RaisedMessage([&] { StackTraceUtility::ExtractStringFromExceptionInternal(nullptr, message, stackTrace); },
                            sr::ArgumentException::Class()),
              "The exception object is null.");
    EXPECT_EQ(RaisedMessage([&] { StackTraceUtility::ExtractStringFromExceptionInternal(Text("x"), message, stackTrace); },
                            sr::ArgumentException::Class()),
              "The object is not an exception.");
    // Still null after both refusals, so the argument is checked before any output is written.
    EXPECT_FALSE(message);
}

TEST_F(StackTraceUtilityTest, TheCurrentStackNamesTypeMethodAndShortParameterTypes)
{
    const sr::MethodInfo* run = sr::FindMethod(&LoggingTestTypes::TraceProbe::Class(), "Run", 2, 0);
    ASSERT_NE(run, nullptr);
    int32_t number = 3;
    // A value type goes in as the address of its value, a reference type as the object pointer
    // itself. The instance passed to invoke is null because Run is static.
    void* arguments[] = {&number, Text("x")};
    sr::Object* exception = nullptr;
    run->invoke(run, nullptr, arguments, &exception);
    // An exception from the method would come back through this pointer. It is checked before
    // extracted is read, because Run fills that static only when the extraction succeeds.
    ASSERT_EQ(exception, nullptr);
    // Exactly one line is expected, so neither the "step" frame nor a frame of StackTraceUtility
    // itself may show up.
    EXPECT_EQ(LoggingTestTypes::TraceProbe::extracted, "ScriptApiTests.TraceProbe:Run (Int32, String)\n");
}

TEST_F(StackTraceUtilityTest, SystemFramesAreKnownByTheirPrefix)
{
    EXPECT_TRUE(StackTraceUtility::IsSystemFrame(Text("System.Array:Copy (Array)")));
    // The script-side logging facade counts as a system frame too, not just names under "System.".
    EXPECT_TRUE(StackTraceUtility::IsSystemFrame(Text("KolviEngine.Debug:Log (Object)")));
    EXPECT_FALSE(StackTraceUtility::IsSystemFrame(Text("Game.A:B ()")));
    // A real script object whose class is not a string, so it is the cast that fails and not a
    // null check. The exception carries no message, hence the empty text expected below.
    sr::Ref<LoggingTestTypes::TraceProbe> notText = sr::New<LoggingTestTypes::TraceProbe>();
    EXPECT_EQ(RaisedMessage([&] { StackTraceUtility::IsSystemFrame(notText.Get()); }, sr::InvalidCastException::Class()),
              "");
}

// A global, because the handler is registered as a plain function pointer and has no test object
// to count in.
int g_NativeHandlerCalls = 0;
void CountNativeHandlerCall()
{
    ++g_NativeHandlerCalls;
}

class UnhandledExceptionHandlerTest : public ScriptApiTesting::EngineTest
{
protected:
    UnhandledExceptionHandlerTest()
    {
        // The engine's own handler ends the process on the main thread.
        sr::RegisterInternalCall("KolviEngine.UnhandledExceptionHandler::NativeUnhandledExceptionHandler",
                                 &CountNativeHandlerCall);
        // The counter outlives each test, so it starts again at zero here; the tests compare it
        // with absolute numbers.
        g_NativeHandlerCalls = 0;
    }
};

TEST_F(UnhandledExceptionHandlerTest, TheCatcherLogsTheExceptionAndEachInnerOneThenCallsTheEngine)
{
    KolviEngine::UnhandledExceptionHandler::RegisterUECatcher();
    KolviEngine::UnhandledExceptionHandler::RegisterUECatcher(); // a second registration changes nothing
    sr::Ref<sr::Exception> inner = MakeException(sr::ArgumentException::Class(), "bad value", "Game.Inner:Run ()\n");
    sr::Ref<sr::Exception> outer =
        MakeException(sr::InvalidOperationException::Class(), "failed", "Game.Outer:Run ()\n", inner);
    sr::RaiseUnhandledException(outer.Get());
    // The count of one also proves the repeated registration harmless: a handler subscribed twice
    // would log this line twice.
    EXPECT_EQ(m_Log.CountMessage("Unhandled exception: System.InvalidOperationException: failed\nGame.Outer:Run ()\n"),
              1u);
    EXPECT_EQ(m_Log.CountMessage("Inner exception: System.ArgumentException: bad value\nGame.Inner:Run ()\n"), 1u);
    // Two exceptions were logged but the engine is called once: the native handler runs per
    // report, not per exception in the chain.
    EXPECT_EQ(g_NativeHandlerCalls, 1);

    // Only the log is emptied. The call counter runs on, which is why the second report is
    // expected to bring it to 2.
    m_Log.Clear();
    sr::RaiseUnhandledException(Text("not an exception"));
    EXPECT_TRUE(m_Log.GetMessages().empty()) << "a non-exception object is not logged";
    EXPECT_EQ(g_NativeHandlerCalls, 2) << "but it still reaches the engine";
}

} // namespace
