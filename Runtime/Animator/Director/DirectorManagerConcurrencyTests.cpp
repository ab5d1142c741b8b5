// Graphs asked to register and unregister from several threads at once: every request is kept
// and applied, on the main thread, at the next phase.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "Runtime/Animator/Director/DirectorManager.h"

namespace
{
TEST(DirectorManagerConcurrency, RequestsFromFourThreadsAreAllAppliedAtTheNextPhase)
{
    constexpr int kThreads = 4;
    constexpr int kGraphsEach = 50;
    DirectorManager manager;
    std::vector<std::unique_ptr<DirectorGraph>> graphs(kThreads * kGraphsEach);
    for (std::unique_ptr<DirectorGraph>& graph : graphs)
        graph = std::make_unique<DirectorGraph>();

    // Runs the request on four threads, 50 graphs each. Thread t takes the block from t * 50, so
    // thread 2 covers graphs 100 to 149 and no graph is asked for twice.
    auto fromThreads = [&](auto request) {
        std::atomic<int> ready{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                ready.fetch_add(1);
                // Spins until all four threads have started, so that the requests really overlap
                // instead of one thread finishing before the next begins.
                while (ready.load() < kThreads)
                {
                }
                for (int i = 0; i < kGraphsEach; ++i)
                    request(*graphs[size_t(t * kGraphsEach + i)]);
            });
        for (std::thread& thread : threads)
            thread.join();
    };

    fromThreads([&](DirectorGraph& graph) { manager.RequestRegister(graph); });
    EXPECT_EQ(manager.GetRegisteredGraphCount(), 0) << "no thread but the main one changes the lists";
    manager.RunPhase(kDirectorPhaseUpdate);
    EXPECT_EQ(manager.GetRegisteredGraphCount(), kThreads * kGraphsEach);

    fromThreads([&](DirectorGraph& graph) { manager.RequestUnregister(graph); });
    EXPECT_EQ(manager.GetRegisteredGraphCount(), kThreads * kGraphsEach);
    // Another phase than the one that registered them does as well, because requests are applied
    // at the start of whichever phase runs next. The graphs must be out of the lists before the
    // vector destroys them.
    manager.RunPhase(kDirectorPhaseLateUpdate);
    EXPECT_EQ(manager.GetRegisteredGraphCount(), 0);
}
} // namespace
