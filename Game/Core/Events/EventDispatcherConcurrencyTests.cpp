// Posting from several threads while the main thread delivers: nothing lost, each thread's
// events in its posting order.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Game/Core/Events/CoreEvents.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Platform/TestSupport/LogRecorder.h"
#include "Host/ScriptRuntime/Core/Threads.h"

namespace GameCore
{
namespace
{
// Threads post numbered events to one bus while the test's own thread keeps calling Update, so
// pushes and pops contend for the queue lock. Once the posters have ended, the rest is drained and
// the recorded ids are checked for number and order.
TEST(EventBusConcurrencyTest, FourThreadsPostingAThousandEventsEachGiveFourThousandDeliveriesInEachThreadsOrder)
{
    constexpr int kThreads = 4, kPerThread = 1000;
    GamePlatform::LogRecorder log;
    const sr::Ref<EventDispatcher> bus = sr::New<EventDispatcher>();
    std::vector<int32_t> delivered; // user ids in delivery order (main thread only)
    const sr::Ref<EventCallback> listener = EventCallback::FromLambda([&delivered](sr::Ref<GameEvent> event) {
        delivered.push_back(sr::Cast<UserSatEvent>(event)->UserId);
    });
    bus->AddListener(EventKey(EventId::UserSat).Get(), listener.Get());

    std::atomic<int> finished{0};
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t)
        posters.emplace_back([&bus, &finished, t] {
            sr::ThreadRecord* thread = sr::AttachScriptThread(sr::GetScriptingDomain());
            for (int i = 0; i < kPerThread; ++i)
            {
                sr::Ref<UserSatEvent> event = sr::New<UserSatEvent>();
                // Thread and position in one number: thread 2's sixth event (i = 5) gets 2005, and
                // 2005 / 1000 gives back 2.
                event->UserId = t * kPerThread + i;
                bus->Post(std::move(event));
            }
            sr::DetachScriptThread(thread);
            finished.fetch_add(1);
        });

    while (finished.load() < kThreads)
        bus->Update();
    for (std::thread& poster : posters)
        poster.join();
    // One Update may stop at its time budget with events left, so it repeats until the queue is
    // empty; the joined posters can't refill it.
    while (bus->QueuedCount() > 0)
        bus->Update();

    EXPECT_EQ(delivered.size(), static_cast<size_t>(kThreads * kPerThread));
    // Starting at -1 lets id 0 pass the strict comparison, which also fails on a repeated id.
    std::vector<int32_t> lastOfThread(kThreads, -1);
    for (const int32_t id : delivered)
    {
        const int t = id / kPerThread;
        EXPECT_GT(id, lastOfThread[t]) << "thread " << t << "'s events in posting order";
        lastOfThread[t] = id;
    }
    EXPECT_EQ(log.CountContaining("Posted: UserSat"), static_cast<size_t>(kThreads * kPerThread));
}
} // namespace
} // namespace GameCore
