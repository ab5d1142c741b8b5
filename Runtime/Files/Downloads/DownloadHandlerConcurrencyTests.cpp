// References to download handlers dropped on several threads at once: each handler is destroyed
// exactly once, by whichever thread drops its last reference.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Runtime/Files/Downloads/DownloadHandlerBuffer.h"

namespace
{
// The destructor counts into a slot owned by the test, so the slot has to outlive the handler.
class CountedDownloadHandler final : public Networking::DownloadHandlerBuffer
{
public:
    explicit CountedDownloadHandler(std::atomic<int>& destroyed) : m_Destroyed(destroyed) {}
    ~CountedDownloadHandler() override { m_Destroyed.fetch_add(1); }

private:
    std::atomic<int>& m_Destroyed;
};

TEST(DownloadHandlerConcurrency, FourThreadsReleasingAThousandHandlersDestroyEachOnce)
{
    constexpr int kHandlers = 1000;
    constexpr int kThreads = 4;
    // One counter per handler: a leak shows as 0 and a double destruction as 2, where a single sum
    // could let them cancel out.
    std::vector<std::atomic<int>> destroyed(kHandlers);
    std::vector<CountedDownloadHandler*> handlers;
    for (int i = 0; i < kHandlers; ++i)
    {
        CountedDownloadHandler* handler =
            Networking::NewDownloadHandler<CountedDownloadHandler>(destroyed[size_t(i)]);
        // The count starts at 1 and the loop adds 3, which gives one reference to each of the four
        // threads.
        for (int reference = 1; reference < kThreads; ++reference)
            handler->Retain();
        handlers.push_back(handler);
    }
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&handlers] {
            for (CountedDownloadHandler* handler : handlers)
            {
                // The thread still holds its reference here; after its Release the handler may
                // already be gone.
                handler->ReceiveData("x", 1);
                handler->Release();
            }
        });
    // The threads use the handler list by reference, and the counters are final only once all of
    // them have ended.
    for (std::thread& thread : threads)
        thread.join();
    for (const std::atomic<int>& count : destroyed)
        EXPECT_EQ(count.load(), 1);
}
} // namespace
