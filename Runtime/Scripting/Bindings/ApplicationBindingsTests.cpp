// The application class's platform classification and its log event, from a script handler's
// side: which lines reach the handlers, how often, and which handlers are refused.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Host/ScriptRuntime/Core/RaisedForTests.h"
#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/Scripting/AssemblyManager.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "Runtime/Scripting/ScriptingTestAssembly.h"
#include "ScriptAPI/Application.h"
#include "ScriptAPI/InternalCalls.h"
#include "Testing/LogCapture.h"

namespace {

using KolviEngine::Application;
using KolviEngine::LogCallback;

// Codes 8, 11, 18 and 23 are mobile and 9, 10, 25 and 27 are consoles. The others, among them
// neighbours such as 7, 24, 26 and 28, are neither, so a test by range instead of by list would
// fail.
TEST(ApplicationPlatform, MobileAndConsolePlatformsFollowTheirCodeLists)
{
    struct PlatformCase
    {
        int32_t platform;
        bool mobile;
        bool console;
    };
    const PlatformCase cases[] = {
        {7, false, false},  {8, true, false},   {9, false, true},  {10, false, true}, {11, true, false},
        {17, false, false}, {18, true, false},  {23, true, false}, {24, false, false}, {25, false, true},
        {26, false, false}, {27, false, true},  {28, false, false}, {-1, false, false}, {3, false, false},
    };
    for (const PlatformCase& platform : cases)
    {
        SCOPED_TRACE(platform.platform);
        EXPECT_EQ(Application::IsMobilePlatform(platform.platform), platform.mobile);
        EXPECT_EQ(Application::IsConsolePlatform(platform.platform), platform.console);
    }
}

// The engine's assembly has to be loaded because forwarded lines reach the script layer through a
// callback found in the managed registry. The members are built before the constructor's body, so
// the environment already stands when the assembly loads.
class ApplicationLogTest : public ::testing::Test
{
protected:
    ApplicationLogTest()
    {
        RegisterAllInternalCalls();
        sr::RegisterAllClasses();
        GetAssemblyManager().LoadAssemblies({kEngineScriptAssembly});
    }
    // The handler and the forwarder are global and would outlast the test, while a recorder holds
    // a pointer to this fixture. Both are cleared in the destructor's body, before the members go,
    // so no later line can write to a dead list.
    ~ApplicationLogTest() override
    {
        Application::s_LogCallbackHandler = nullptr;
        KolviEngine::InternalCalls::Application_SetLogCallbackDefined(false);
    }

    // A handler that records the text of every line it is given.
    sr::Ref<sr::Delegate> Recorder()
    {
        // Stores the text and the type as one string and ignores the second argument, the stack
        // trace. A warning "first" becomes "first/2".
        return LogCallback::FromLambda([this](sr::Ref<sr::String> text, sr::Ref<sr::String>, int32_t type) {
            m_Received.push_back(text->ToUtf8() + "/" + std::to_string(type));
        });
    }
    static void Log(const char* text) { LogMessage(text, 0, __FILE__, __LINE__, kLogModeWarning); }

    BridgeTestAssembly::BridgeTestEnvironment m_Environment;
    sr::PoolScope m_Pool;
    LogCapture m_Log;
    std::vector<std::string> m_Received;
};

TEST_F(ApplicationLogTest, TheEnginesPlatformIsMobileAndNoConsole)
{
    EXPECT_EQ(Application::get_platform(), 8);
    EXPECT_TRUE(Application::get_isMobilePlatform());
    EXPECT_FALSE(Application::get_isConsolePlatform());
    EXPECT_FALSE(Application::get_isEditor());
    EXPECT_FALSE(Application::get_isWebPlayer());
}

TEST_F(ApplicationLogTest, AHandlerAddedTwiceRunsTwicePerLineAndOnceAfterOneRemoval)
{
    sr::Ref<sr::Delegate> recorder = Recorder();
    // Other listeners may already be registered, so the test compares with this count and not with
    // a fixed number.
    const uint32_t listenersBefore = GlobalCallbacks::Get().logListeners.GetCount();
    Application::add_logMessageReceived(recorder);
    Application::add_logMessageReceived(recorder);
    EXPECT_EQ(GlobalCallbacks::Get().logListeners.GetCount(), listenersBefore + 1)
        << "the engine forwards its lines once however often a handler is added";
    Log("first");
    // One forwarded line meets a handler list that holds the recorder twice, hence two entries
    // from one log call.
    EXPECT_EQ(m_Received, (std::vector<std::string>{"first/2", "first/2"}));

    m_Received.clear();
    // Removal takes out one copy of the handler, so the next line is recorded once.
    Application::remove_logMessageReceived(recorder);
    Log("second");
    EXPECT_EQ(m_Received, std::vector<std::string>{"second/2"});

    m_Received.clear();
    Application::remove_logMessageReceived(recorder);
    EXPECT_EQ(Application::s_LogCallbackHandler.Get(), nullptr);
    Log("third");
    EXPECT_TRUE(m_Received.empty()) << "the line still reaches the script layer and is dropped";
}

TEST_F(ApplicationLogTest, ALineLoggedOnAnotherThreadNeverReachesAHandler)
{
    Application::add_logMessageReceived(Recorder());
    std::thread worker([] { Log("from a worker"); });
    // Joining first means the worker has finished logging before the list is read, so the check
    // neither races nor runs too early.
    worker.join();
    EXPECT_TRUE(m_Received.empty());
    // The same handler does receive this line, which shows that the worker's line was dropped
    // because of its thread and not because nothing was listening.
    Log("from the main thread");
    EXPECT_EQ(m_Received, std::vector<std::string>{"from the main thread/2"});
}

TEST_F(ApplicationLogTest, AHandlerOfAnotherDelegateTypeIsRefusedAndChangesNothing)
{
    Application::add_logMessageReceived(Recorder());
    // This delegate takes a single integer, while a log handler takes text, stack trace and type,
    // so neither adding nor removing it may pass the cast.
    sr::Ref<sr::Delegate> other = sr::Func<void(int32_t)>::FromLambda([](int32_t) {});
    EXPECT_EQ(sr::RaisedClassName([&] { Application::add_logMessageReceived(other); }),
              "System.InvalidCastException");
    EXPECT_EQ(sr::RaisedClassName([&] { Application::remove_logMessageReceived(other); }),
              "System.InvalidCastException");
    // Exactly one entry shows that the refused add left no second handler and the refused removal
    // did not take the recorder away.
    Log("still one");
    EXPECT_EQ(m_Received, std::vector<std::string>{"still one/2"});
}

} // namespace
