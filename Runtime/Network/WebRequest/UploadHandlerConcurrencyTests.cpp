// References to upload handlers dropped on several threads at once: each handler is destroyed
// exactly once, by whichever thread drops its last reference.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Runtime/Files/Downloads/UploadHandlerRaw.h"
#include "Runtime/Network/WebRequest/WebRequest.h"

namespace
{
// Adds one to a counter owned by the test when it is destroyed. The counter is atomic because the
// last release may happen on any of the threads.
class CountedUploadHandler final : public Networking::UploadHandlerRaw
{
public:
    explicit CountedUploadHandler(std::atomic<int>& destroyed) : UploadHandlerRaw(nullptr, 0), m_Destroyed(destroyed) {}
    ~CountedUploadHandler() override { m_Destroyed.fetch_add(1); }

private:
    std::atomic<int>& m_Destroyed;
};

TEST(UploadHandlerConcurrency, FourThreadsReleasingEveryHandlerDestroyEachOnce)
{
    constexpr int kHandlers = 1000;
    constexpr int kThreads = 4;
    // Sized once and never grown: each handler keeps a reference to its own element, which must
    // not move.
    std::vector<std::atomic<int>> destroyed(kHandlers);
    std::vector<CountedUploadHandler*> handlers;
    for (int i = 0; i < kHandlers; ++i)
    {
        CountedUploadHandler* handler = Networking::NewUploadHandler<CountedUploadHandler>(destroyed[size_t(i)]);
        // Starts at 1 because creation already gives one reference; three more make four, one for
        // each thread.
        for (int reference = 1; reference < kThreads; ++reference)
            handler->Retain();
        handlers.push_back(handler);
    }
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            // Holds the threads until all have been started, so that their releases overlap.
            while (!go.load())
                std::this_thread::yield();
            for (CountedUploadHandler* handler : handlers)
                handler->Release();
        });
    go.store(true);
    for (std::thread& thread : threads)
        thread.join();
    // A 0 here would mean a handler that was never destroyed, a 2 one destroyed twice.
    for (int i = 0; i < kHandlers; ++i)
        EXPECT_EQ(destroyed[size_t(i)].load(), 1) << i;
}
} // namespace
