/*
 * Lets four threads log at once while a listener logs again from inside each dispatch, and checks
 * that the nesting guard works per thread: nested messages are dropped, and no thread's message is
 * lost to another's dispatch.
 */
#include "Runtime/Core/Utilities/LogAssert.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Testing/LogCapture.h"

namespace
{
constexpr int kLogThreads = 4;
constexpr int kMessagesPerThread = 200;

std::atomic<int> g_NestedAttempts{0};

// Logs in turn from inside every dispatch; each of those messages must be dropped on its own thread.
void ListenerThatLogs(const std::string& message, const std::string&, LogType, bool)
{
    // Ends the chain should a nested message get through, so a broken guard shows up in the counts
    // instead of recursing without end.
    if (message == "nested")
        return;
    g_NestedAttempts.fetch_add(1, std::memory_order_relaxed);
    KV_LOG_ERROR("nested");
}
} // namespace

TEST(LogAssertConcurrency, ThreadsDispatchAtOnceEachWithItsOwnGuard)
{
    LogCapture capture;
    GlobalCallbacks::Get().logListeners.Register(&ListenerThatLogs);
    g_NestedAttempts = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < kLogThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kMessagesPerThread; ++i)
                LogMessage(std::string("thread ") + std::to_string(t), 0, "f.cpp", i, kLogModeWarning);
        });
    // The workers run through the listener list, so they finish before the listener is taken out.
    for (std::thread& thread : threads)
        thread.join();
    GlobalCallbacks::Get().logListeners.Unregister(&ListenerThatLogs);

    // 4 threads with 200 messages each make 800 nested attempts.
    EXPECT_EQ(kLogThreads * kMessagesPerThread, g_NestedAttempts.load());
    EXPECT_EQ(0u, capture.CountMessage("nested"));
    for (int t = 0; t < kLogThreads; ++t)
        EXPECT_EQ(size_t(kMessagesPerThread), capture.CountMessage("thread " + std::to_string(t)));
    const auto messages = capture.GetMessages();
    for (const CapturedLogMessage& logged : messages)
        EXPECT_FALSE(logged.onMainThread);
    EXPECT_EQ(size_t(kLogThreads * kMessagesPerThread), capture.GetConsoleLines().size());
}
