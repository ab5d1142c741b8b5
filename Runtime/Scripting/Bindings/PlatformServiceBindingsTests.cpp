// The engine's reaction to an unhandled script exception: the end of the process on the main
// thread, nothing on any other.
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "Runtime/Core/Threads/ThreadIdentity.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"

namespace {

// Makes the test's thread the main thread while it lives.
struct MainThreadHere
{
    MainThreadHere() : previous(GetMainThreadID()) { SetMainThreadID(GetCurrentThreadID()); }
    ~MainThreadHere() { SetMainThreadID(previous); }
    ThreadID previous;
};

TEST(UnhandledExceptionBindingDeathTest, TheMainThreadEndsTheProcessAtOnceWithAFailure)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    MainThreadHere main;
    EXPECT_EXIT(ICALL_UnhandledExceptionHandler_NativeUnhandledExceptionHandler(),
                testing::ExitedWithCode(EXIT_FAILURE), "");
}

TEST(UnhandledExceptionBinding, AnotherThreadOnlyReturns)
{
    MainThreadHere main;
    bool returned = false;
    std::thread worker([&] {
        ICALL_UnhandledExceptionHandler_NativeUnhandledExceptionHandler();
        returned = true;
    });
    worker.join();
    EXPECT_TRUE(returned);
}

} // namespace
