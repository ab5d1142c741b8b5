#include "Game/Platform/Threads/ManagedThread.h"
#include "Game/Platform/TestSupport/LogRecorder.h"
#include "Testing/ThreadCreationRefused.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <memory>
#include <string>

namespace GamePlatform
{
namespace
{
// Out of threads, a start neither throws nor runs its body: the thread is stopped at once, so a
// join returns, and its refusal is logged once under the thread's name.
TEST(ManagedThreadTests, AThreadTheSystemRefusesIsStoppedWithOneErrorAndItsBodyNeverRuns)
{
    LogRecorder log(LogLevel::Info, LogThreads::ThisOne);
    auto ran = std::make_shared<std::atomic<bool>>(false);
    auto thread = std::make_shared<ManagedThread>("Refused Platform", ThreadPriority::Normal);
    {
        ThreadCreationRefused refused;
        thread->Start([ran] { ran->store(true); });
    }
    EXPECT_EQ(thread->GetState(), ManagedThread::State::Stopped);
    EXPECT_TRUE(thread->JoinFor(std::chrono::milliseconds(0)));
    thread->Join();
    EXPECT_FALSE(ran->load());
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
    EXPECT_EQ(log.Lines()[0].text, "Error creating thread 'Refused Platform': " + std::to_string(EAGAIN));
}
} // namespace
} // namespace GamePlatform
