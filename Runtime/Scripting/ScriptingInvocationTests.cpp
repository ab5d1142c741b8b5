// Engine-to-script calls through invocation records, and the logging of their exceptions.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Host/ScriptRuntime/Core/Exception.h"
#include "Host/ScriptRuntime/Core/Reflect.h"
#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/Core/Utilities/LogListenerContext.h"
#include "Runtime/Scripting/AssemblyManager.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingTestAssembly.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"

namespace InvocationTestTypes {

using namespace sr;
// The script object, also where a batch of the jumbo build has seen the engine's Object.
using sr::Object;

constexpr const char* kInvocationTestImage = "InvocationTests.dll";

class InvocationProbe : public sr::Object
{
    KV_CLASS(InvocationProbe, sr::Object)
public:
    int32_t received = 0;
    // Declared with an int result although it never returns, so the same method can be run through
    // InvokeInt as well as through Invoke and InvokeBoolean.
    int32_t Raise() { Throw<InvalidOperationException>("probe failed"); }
    bool IsReady() { return true; }
    void Take(int32_t value) { received = value; }
    int32_t Received() { return received; }
    // The log hook's answer for a line logged inside this script method.
    std::string hookedStackTrace;
    // Calls the log hook directly while a script frame is running, so a trace taken here has this
    // method in it.
    void LogLine()
    {
        std::string stripped, file = "File.cpp";
        int32_t line = 12;
        // The hook returns early without writing when it has no trace to give, so the answer of an
        // earlier call would otherwise remain and pass for a new one.
        hookedStackTrace.clear();
        ExtractLogStackTrace("m", stripped, hookedStackTrace, 0, file, line, kLogModeError, 0);
    }
};

KV_REFLECT(InvocationProbe, "Tests", "InvocationProbe", kInvocationTestImage)
{
    KV_M(Raise);
    KV_M(IsReady);
    KV_M(Take);
    KV_M(Received);
    KV_M(LogLine);
}

} // namespace InvocationTestTypes

namespace {

using InvocationTestTypes::InvocationProbe;

// Members are built in the order written and destroyed in reverse: the runtime environment comes
// up before the manager, the pool and the probe that depend on it, and goes down last.
class ScriptingInvocationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        probe = sr::New<InvocationProbe>();
        // Exception messages are extracted by script code, which is asked only once this assembly
        // is loaded; without it the logged messages would be empty.
        GetAssemblyManager().LoadAssemblies({kEngineScriptAssembly});
        // Drops whatever loading has logged, so that the tests count entries from zero.
        log.Clear();
    }
    ObjectModelEnvironment m_Environment{&RegisterScriptingClasses};
    BridgeTestAssembly::ScopedAssemblyManager m_AssemblyManager;
    sr::PoolScope pool;
    sr::Ref<InvocationProbe> probe;
    LogCapture log;
};

TEST_F(ScriptingInvocationTest, ARaisingMethodReturnsNullAndLogsOneEntryWithTheContext)
{
    for (bool logException : {true, false})
    {
        ScriptingInvocation invocation(probe.Get(), "Raise");
        invocation.contextInstanceID = 4242;
        // Clearing the flag stops only the log entry; the exception still reaches both the
        // caller's pointer and the record, as the checks below expect in both rounds.
        invocation.logException = logException;
        log.Clear();
        sr::Object* exception = nullptr;
        EXPECT_EQ(invocation.Invoke(&exception), nullptr);
        ASSERT_NE(exception, nullptr);
        EXPECT_EQ(invocation.exception, exception);
        EXPECT_STREQ(exception->GetClass()->name, "InvalidOperationException");
        ASSERT_EQ(log.GetMessages().size(), logException ? 1u : 0u);
        if (logException)
        {
            EXPECT_EQ(log.GetMessages()[0].message, "InvalidOperationException: probe failed");
            EXPECT_EQ(log.GetMessages()[0].type, kLogTypeException);
        }
    }
}

// The listener is registered as a plain function and can capture nothing, so it records into a
// global.
std::vector<int32_t> g_ListenedInstanceIDs;

void RecordListenedInstanceID(const std::string&, const std::string&, LogType, bool)
{
    // The identifier is not among the listener's parameters; it can be asked for while the entry
    // is being delivered.
    g_ListenedInstanceIDs.push_back(GetDispatchingLogInstanceID());
}

TEST_F(ScriptingInvocationTest, LogListenersSeeTheContextObjectOfALoggedException)
{
    g_ListenedInstanceIDs.clear();
    GlobalCallbacks::Get().logListeners.Register(&RecordListenedInstanceID);
    ScriptingInvocation invocation(probe.Get(), "Raise");
    invocation.contextInstanceID = 4242;
    invocation.InvokeIgnoreResult();
    // A line without a context follows the exception, to show that 4242 does not carry over into
    // the next delivery.
    LogMessage("plain", 0, "", 0, kLogModeInfo, 0, 0, 0);
    GlobalCallbacks::Get().logListeners.Unregister(&RecordListenedInstanceID);
    EXPECT_EQ(g_ListenedInstanceIDs, (std::vector<int32_t>{4242, 0}));
    EXPECT_EQ(GetDispatchingLogInstanceID(), 0) << "outside a delivery";
}

TEST_F(ScriptingInvocationTest, CheckComparesTheArgumentCountWithTheParameters)
{
    ScriptingInvocation invocation(probe.Get(), "Take");
    invocation.arguments.AddInt(7);
    invocation.arguments.AddInt(8);
    EXPECT_FALSE(invocation.Check());
    EXPECT_EQ(invocation.InvokeChecked(), nullptr);
    EXPECT_EQ(probe->received, 0) << "InvokeChecked calls nothing when Check fails";
    // Take has one parameter, so the count drops from 2 to 1: the 8 is left out and the 7 is what
    // arrives.
    invocation.AdjustArgumentCount();
    EXPECT_TRUE(invocation.Check());
    invocation.InvokeChecked();
    EXPECT_EQ(probe->received, 7);
}

TEST_F(ScriptingInvocationTest, InvokeIntReadsTheResultWithoutABoxOrGivesZeroForAnException)
{
    probe->received = 41;
    // A boxed result would be an object in this thread's pool, so an unchanged size shows that the
    // value came through the method's value entry point.
    const size_t pooledBefore = sr::detail::tl_Pool.size;
    EXPECT_EQ(ScriptingInvocation(probe.Get(), "Received").InvokeInt(), 41);
    EXPECT_EQ(sr::detail::tl_Pool.size, pooledBefore) << "the int result makes no object";
    ScriptingInvocation raising(probe.Get(), "Raise");
    EXPECT_EQ(raising.InvokeInt(), 0);
    // InvokeInt has no exception parameter, so the record's field is what tells a failed call from
    // a method that returned 0.
    ASSERT_NE(raising.exception, nullptr);
    EXPECT_EQ(log.CountMessage("InvalidOperationException: probe failed"), 1u);
}

TEST_F(ScriptingInvocationTest, InvokeBooleanGivesTheResultOrFalseForAnException)
{
    EXPECT_TRUE(ScriptingInvocation(probe.Get(), "IsReady").InvokeBoolean());
    // Raise returns an int, not a boolean, so this call takes the boxing path, where the exception
    // gives a null box and therefore false.
    EXPECT_FALSE(ScriptingInvocation(probe.Get(), "Raise").InvokeBoolean());
}

// The failed extraction makes ExtractExceptionInfo log its own error and return with the info
// still at its defaults. LogScriptingException then dispatches that info anyway, which gives two
// entries: the error first, the empty message second.
TEST_F(ScriptingInvocationTest, AFailingExtractionLogsOneErrorAndStillLogsTheException)
{
    // The script side refuses to extract from an object that is not an exception.
    LogScriptingException(probe.Get(), 0, nullptr);
    EXPECT_EQ(log.CountMessage("Couldn't extract exception string from exception (another exception of class "
                               "'ArgumentException' was thrown while processing the stack trace)"),
              1u);
    ASSERT_EQ(log.GetMessages().size(), 2u);
    EXPECT_EQ(log.GetMessages()[1].message, "") << "the first object is logged with an empty message";
}

TEST_F(ScriptingInvocationTest, RaisedMessagesAreCutAt5119Characters)
{
    // Longer than the 5120-byte buffer the message is formatted into; vsnprintf keeps the last
    // byte for the terminator, which leaves 5119 characters.
    std::string longText(6000, 'x');
    std::string message;
    try
    {
        RaiseArgumentException("%s", longText.c_str());
    }
    catch (const sr::ManagedException& e)
    {
        // Copied out for the comparison after the handler; if nothing were raised, the message
        // would stay empty and the test would fail.
        message = e.Object()->MessageUtf8();
    }
    EXPECT_EQ(message, std::string(5119, 'x'));
}

TEST_F(ScriptingInvocationTest, LogEntriesOfThreadsNeverAttachedGetNoScriptStackTrace)
{
    std::string stripped, stackTrace, file = "File.cpp";
    int32_t line = 12;
    // The assemblies are loaded here, so it is the new thread's lack of a script thread record
    // that makes the hook return. The join comes before the strings are read.
    std::thread([&] { ExtractLogStackTrace("m", stripped, stackTrace, 0, file, line, kLogModeError, 0); }).join();
    EXPECT_EQ(stackTrace, "");
    EXPECT_EQ(stripped, "");
}

// Does without the fixture, whose SetUp already loads the assemblies, because it has to see each
// stage in turn: no manager, an empty manager, a loaded one, and none again.
TEST(ScriptStackTraceWindowTest, LinesBeforeTheAssembliesLoadGetNoStackTraceAndLaterLinesGetOne)
{
    ObjectModelEnvironment environment{&RegisterScriptingClasses};
    sr::PoolScope pool;
    LogCapture log;
    const sr::Ref<InvocationProbe> probe = sr::New<InvocationProbe>();
    // Runs LogLine as a script call and hands back what the hook answered inside it, so each stage
    // below is asked in the same way.
    const auto hookedStackTrace = [&] {
        ScriptingInvocation(probe.Get(), "LogLine").InvokeIgnoreResult();
        return probe->hookedStackTrace;
    };
    // Made before there is a manager and extracted twice, so the two results differ only by what
    // was loaded in between.
    sr::Ref<sr::Object> raised = sr::NewException(sr::InvalidOperationException::Class(), "early");
    {
        // No manager yet, then one that has loaded nothing: no stack trace, no lookup, no log line.
        EXPECT_EQ(FindAssemblyManager(), nullptr);
        EXPECT_EQ(hookedStackTrace(), "");
        BridgeTestAssembly::ScopedAssemblyManager manager;
        EXPECT_EQ(hookedStackTrace(), "");
        ScriptExceptionInfo info;
        ExtractExceptionInfo(raised.Get(), info);
        EXPECT_EQ(info.stackTrace, "");
        EXPECT_EQ(info.message, "") << "the script side is not asked before it is loaded";
        EXPECT_TRUE(log.GetMessages().empty()) << "nothing was looked up, so nothing was missing";

        // Once loaded, the same lines get the script side's stack trace: nothing stayed missing.
        GetAssemblyManager().LoadAssemblies({kEngineScriptAssembly});
        // The frame of LogLine itself must appear, which shows that the trace was taken inside the
        // script call and not merely that some text came back.
        EXPECT_NE(hookedStackTrace().find("Tests.InvocationProbe:LogLine"), std::string::npos);
        ExtractExceptionInfo(raised.Get(), info);
        EXPECT_EQ(info.message, "InvalidOperationException: early");
    }
    // The manager was destroyed at the end of the block, so the hook finds no registry and leaves
    // the cleared string empty.
    EXPECT_EQ(hookedStackTrace(), "") << "nor once the manager is gone";
}

} // namespace
