/*
 * Runs real threads through Thread, Semaphore and Mutex and checks what they promise between
 * threads. The bodies get a pointer to an object on the test's stack, so a test must join before
 * that object goes out of scope. Plain results are read after a join or after a semaphore signal
 * that orders the write before the read; values read while a body may still write them are
 * atomics. Where a test inspects a live thread, semaphores hold the body in place.
 */
#include "Runtime/Core/Threads/ExtendedAtomicOps.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Semaphore.h"
#include "Runtime/Core/Threads/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <pthread.h>
#include <sched.h>
#include <string>

#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Testing/LogCapture.h"

namespace
{
// A thread whose body reports in, then waits until the test lets it finish.
struct HeldThread
{
    Thread thread;
    Semaphore started;
    Semaphore release;

    // Reports in before it blocks, so once Start returns the body is known to run and stays alive
    // until Finish. It uses both semaphores through the pointer, so the HeldThread must not be
    // destroyed before the join.
    static void* Body(void* self)
    {
        HeldThread* held = static_cast<HeldThread*>(self);
        held->started.Signal();
        held->release.WaitForSignal();
        return nullptr;
    }
    void Start()
    {
        thread.Run(&Body, this);
        started.WaitForSignal();
    }
    void Finish()
    {
        // The release has to come before the join: in the other order the body would wait for a
        // signal that never comes, and the join with it.
        release.Signal();
        thread.WaitForExit();
    }
};

std::string KernelNameOfCurrentThread()
{
    // 15 characters and the terminating zero make 16 bytes, the least pthread_getname_np accepts;
    // a smaller buffer gets ERANGE and no name.
    char name[kKernelThreadNameLength + 1] = {};
    pthread_getname_np(pthread_self(), name, sizeof(name));
    return name;
}
} // namespace

TEST(ThreadConcurrencyTest, RunsTheEntryWithItsUserDataAndJoins)
{
    struct Work
    {
        int input = 20;
        int output = 0;
    } work;
    Thread thread;
    thread.Run(
        [](void* data) -> void* {
            Work* w = static_cast<Work*>(data);
            w->output = w->input + 1;
            return nullptr;
        },
        &work);
    // Holds even if the body has already returned: it is the join below that clears the handle.
    EXPECT_NE(ThreadID{}, thread.GetThreadID());
    thread.WaitForExit();
    // 20 + 1. The plain int can be read here because the join orders the body's write before it.
    EXPECT_EQ(21, work.output);
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_EQ(ThreadID{}, thread.GetThreadID());
}

TEST(ThreadConcurrencyTest, QuitRequestReachesThePollingBodyAndRunClearsIt)
{
    struct Poller
    {
        Thread thread;
        Semaphore started;
        // Starts true, so the check below fails unless the body really stored a false.
        bool quitAtStart = true;
    } poller;
    auto body = [](void* data) -> void* {
        Poller* p = static_cast<Poller*>(data);
        // Stored before the signal, so the test thread sees the value once its wait returns.
        p->quitAtStart = p->thread.IsQuitSignaled();
        p->started.Signal();
        // The body leaves only on a quit request, so IsRunning is sure to be true while the test
        // checks it.
        while (!p->thread.IsQuitSignaled())
            SpinPause();
        return nullptr;
    };
    // The second round is the one that tests clearing: the first leaves the request set, and a Run
    // that kept it would make quitAtStart true.
    for (int round = 0; round < 2; ++round)
    {
        poller.thread.Run(body, &poller);
        poller.started.WaitForSignal();
        EXPECT_FALSE(poller.quitAtStart) << "round " << round;
        EXPECT_TRUE(poller.thread.IsRunning());
        // A plain join would never return here, since nothing else signals quit.
        poller.thread.WaitForExit(kThreadWaitSignalQuit);
        EXPECT_TRUE(poller.thread.IsQuitSignaled());
        EXPECT_FALSE(poller.thread.IsRunning());
    }
}

TEST(ThreadConcurrencyTest, KernelGetsTheFirstFifteenCharactersAndTheThreadKeepsTheName)
{
    struct Case
    {
        const char* name;
        const char* kernelName;
    };
    // Lengths 6, 15, 16 and 18: below the limit, exactly at it, one over and well over.
    const Case cases[] = {
        {"Loader", "Loader"},
        {"ExactlyFifteen!", "ExactlyFifteen!"},
        {"SixteenCharacter", "SixteenCharacte"},
        {"BatchDeleteObjects", "BatchDeleteObje"},
    };
    for (const Case& c : cases)
    {
        struct Named
        {
            Thread thread;
            std::string seenName;
        } named;
        named.thread.SetName(c.name);
        named.thread.Run(
            [](void* data) -> void* {
                // Read inside the body, which shows that the name is already in place when the
                // entry function is called.
                static_cast<Named*>(data)->seenName = KernelNameOfCurrentThread();
                return nullptr;
            },
            &named);
        named.thread.WaitForExit();
        EXPECT_EQ(c.kernelName, named.seenName);
        // Both sides are const char*, so this compares addresses: GetName returns the very pointer
        // given to SetName, with no copy and no cut.
        EXPECT_EQ(c.name, named.thread.GetName());
    }
}

TEST(ThreadConcurrencyTest, UnnamedThreadKeepsTheNameItInherits)
{
    struct Unnamed
    {
        Thread thread;
        std::string seenName;
    } unnamed;
    unnamed.thread.Run(
        [](void* data) -> void* {
            static_cast<Unnamed*>(data)->seenName = KernelNameOfCurrentThread();
            return nullptr;
        },
        &unnamed);
    unnamed.thread.WaitForExit();
    // A new Linux thread starts with the name of the thread that created it, here the test's own.
    EXPECT_EQ(KernelNameOfCurrentThread(), unnamed.seenName);
}

TEST(ThreadConcurrencyTest, JoiningItselfReportsBothErrorsAndTheOwnerCanStillJoin)
{
    struct SelfJoiner
    {
        Thread thread;
        Semaphore tried;
    } joiner;
    joiner.thread.SetName("SelfJoiner");
    LogCapture capture;
    joiner.thread.Run(
        [](void* data) -> void* {
            SelfJoiner* j = static_cast<SelfJoiner*>(data);
            // Joining itself fails with EDEADLK instead of blocking, so the body goes on to signal
            // and return.
            j->thread.WaitForExit();
            j->tried.Signal();
            return nullptr;
        },
        &joiner);
    joiner.tried.WaitForSignal();
    // The failed join must leave the handle in place, or the owner would have nothing left to
    // join.
    EXPECT_NE(ThreadID{}, joiner.thread.GetThreadID());
    joiner.thread.WaitForExit();
    const std::vector<CapturedLogMessage> messages = capture.GetMessages();
    // Both messages come from the one failed attempt; the owner's successful join adds none.
    ASSERT_EQ(2u, messages.size());
    EXPECT_EQ("***Thread 'SelfJoiner' tried to join itself!***", messages[0].message);
    EXPECT_EQ(FormatString("Error joining threads: %d", EDEADLK), messages[1].message);
    for (const CapturedLogMessage& message : messages)
    {
        EXPECT_EQ(kLogTypeError, message.type);
        EXPECT_FALSE(message.onMainThread);
    }
    EXPECT_EQ(ThreadID{}, joiner.thread.GetThreadID());
    EXPECT_FALSE(joiner.thread.IsRunning());
}

TEST(ThreadConcurrencyTest, PriorityThreeGivesTheRunningThreadThePolicysMinimum)
{
    HeldThread held;
    held.Start();
    // 3 lies in the gap between kNormalPriority (2) and kHighestPriority (4), so it counts as
    // "anything else" and maps to the minimum.
    held.thread.SetPriority(3);
    EXPECT_EQ(3, held.thread.GetPriority());
    int policy;
    sched_param parameters;
    ASSERT_EQ(0, pthread_getschedparam(held.thread.GetThreadID(), &policy, &parameters));
    EXPECT_EQ(sched_get_priority_min(policy), parameters.sched_priority);
    held.Finish();
}

// A worker that lowers its own priority the moment it starts, while its owner is still inside
// Run: the two must not race on the handle or the priority, and the thread ends at the minimum.
TEST(ThreadConcurrencyTest, AThreadLoweringItsOwnPriorityAtStartRacesNothingWithItsOwner)
{
    struct SelfLowering
    {
        Thread thread;
        // -1 and 0 differ, so the comparison fails if the body never fills them in.
        int scheduled = -1;
        int minimum = 0;
        static void* Body(void* self)
        {
            SelfLowering* worker = static_cast<SelfLowering*>(self);
            worker->thread.SetPriority(3);
            int policy;
            sched_param parameters;
            // Asks through pthread_self, not through the Thread's handle, which the owner may
            // still be writing inside Run.
            pthread_getschedparam(pthread_self(), &policy, &parameters);
            worker->scheduled = parameters.sched_priority;
            worker->minimum = sched_get_priority_min(policy);
            return nullptr;
        }
    };
    // Whether the body overlaps the end of Run depends on scheduling, so a fresh thread gets 20
    // chances at it.
    for (int round = 0; round < 20; ++round)
    {
        SelfLowering worker;
        worker.thread.Run(&SelfLowering::Body, &worker);
        worker.thread.WaitForExit();
        EXPECT_EQ(worker.minimum, worker.scheduled);
        EXPECT_EQ(3, worker.thread.GetPriority());
    }
}

TEST(ThreadConcurrencyTest, APrioritySetBeforeRunIsAppliedToTheNewThread)
{
    HeldThread held;
    // There is no handle yet, so the value can only be stored; Run has to apply it to the thread
    // it creates.
    held.thread.SetPriority(3);
    held.Start();
    int policy;
    sched_param parameters;
    ASSERT_EQ(0, pthread_getschedparam(held.thread.GetThreadID(), &policy, &parameters));
    EXPECT_EQ(sched_get_priority_min(policy), parameters.sched_priority);
    held.Finish();
}

TEST(ThreadConcurrencyTest, StackSizeIsGivenToTheNewThreadAndATooSmallOneIsIgnored)
{
    struct StackProbe
    {
        Thread thread;
        size_t stackSize = 0;
    };
    auto body = [](void* data) -> void* {
        pthread_attr_t attributes;
        // Reports the attributes the running thread really has, not the ones asked for. It fills
        // an attribute object that must be destroyed afterwards.
        pthread_getattr_np(pthread_self(), &attributes);
        pthread_attr_getstacksize(&attributes, &static_cast<StackProbe*>(data)->stackSize);
        pthread_attr_destroy(&attributes);
        return nullptr;
    };
    StackProbe sized;
    sized.thread.Run(body, &sized, 1024 * 1024);
    sized.thread.WaitForExit();
    EXPECT_EQ(1024u * 1024u, sized.stackSize);

    StackProbe tiny;
    // 16 bytes is below the smallest stack pthreads accepts, so the request is dropped and the
    // thread still starts.
    tiny.thread.Run(body, &tiny, 16);
    tiny.thread.WaitForExit();
    // The default size depends on the system, so only "larger than asked" is checked. The field
    // starts at 0, so a body that never ran fails too.
    EXPECT_GT(tiny.stackSize, 16u);
}

// Exactly the signals given before anyone waited are kept: two let a waiter through twice, and
// its third wait holds until the next signal.
TEST(SemaphoreTest, SignalsGivenBeforeWaitingAreKept)
{
    struct Table
    {
        Semaphore semaphore;
        Semaphore passedTwo;
        std::atomic<bool> passedThird{false};
    } table;
    table.semaphore.Signal();
    table.semaphore.Signal();
    Thread waiter;
    waiter.Run(
        [](void* data) -> void* {
            Table* t = static_cast<Table*>(data);
            t->semaphore.WaitForSignal();
            t->semaphore.WaitForSignal();
            t->passedTwo.Signal();
            t->semaphore.WaitForSignal();
            t->passedThird = true;
            return nullptr;
        },
        &table);
    // Returns only after the waiter has passed its first two waits, which uses up both early
    // signals.
    table.passedTwo.WaitForSignal();
    // With no unit left the waiter cannot reach the store, however the threads are scheduled.
    EXPECT_FALSE(table.passedThird) << "no third signal was kept";
    table.semaphore.Signal();
    waiter.WaitForExit();
    EXPECT_TRUE(table.passedThird);
}

// TryWait takes exactly the signals already given and never blocks: two signals, two takes, then
// a refusal; a signal given later is taken by the next try.
TEST(SemaphoreTest, TryWaitTakesOnlySignalsAlreadyGiven)
{
    Semaphore semaphore;
    EXPECT_FALSE(semaphore.TryWait());
    semaphore.Signal();
    semaphore.Signal();
    EXPECT_TRUE(semaphore.TryWait());
    EXPECT_TRUE(semaphore.TryWait());
    EXPECT_FALSE(semaphore.TryWait());
    Thread signaller;
    signaller.Run(
        [](void* data) -> void* {
            static_cast<Semaphore*>(data)->Signal();
            return nullptr;
        },
        &semaphore);
    // The join makes sure the signal has been given, since TryWait would not wait for it.
    signaller.WaitForExit();
    EXPECT_TRUE(semaphore.TryWait());
    EXPECT_FALSE(semaphore.TryWait());
}

// One signal of n units lets exactly n of the sleepers through: five threads sleep, a signal of 3
// passes three and leaves nothing, a signal of 2 passes the rest. Units given before anyone
// waits are all kept, and a signal of none gives nothing.
TEST(SemaphoreConcurrencyTest, OneSignalOfSeveralUnitsWakesThatManySleepersAndKeepsTheCount)
{
    constexpr int kSleepers = 5;
    struct Table
    {
        Semaphore semaphore;
        std::atomic<int> waiting{0};
        std::atomic<int> passed{0};
    } table;
    Thread sleepers[kSleepers];
    for (Thread& sleeper : sleepers)
        sleeper.Run(
            [](void* data) -> void* {
                Table* t = static_cast<Table*>(data);
                // Counted before the wait, so a count of 5 means that the threads are about to
                // sleep, not that they already do.
                t->waiting.fetch_add(1);
                t->semaphore.WaitForSignal();
                t->passed.fetch_add(1);
                return nullptr;
            },
            &table);
    while (table.waiting.load() < kSleepers)
        Thread::Sleep(0.001);
    // Time for all of them to get into the kernel's wait.
    Thread::Sleep(0.05);
    EXPECT_EQ(0, table.passed.load());

    table.semaphore.Signal(3);
    // Waits for at least three; the check after TryWait then shows that no fourth got through.
    while (table.passed.load() < 3)
        Thread::Sleep(0.001);
    EXPECT_FALSE(table.semaphore.TryWait()) << "the three units went to three sleepers";
    EXPECT_EQ(3, table.passed.load());
    table.semaphore.Signal(2);
    // These joins return only if the last two sleepers got their units; a lost one would hang the
    // test here.
    for (Thread& sleeper : sleepers)
        sleeper.WaitForExit();
    EXPECT_EQ(kSleepers, table.passed.load());
    EXPECT_FALSE(table.semaphore.TryWait());

    table.semaphore.Signal(3);
    // Must neither add a unit nor drop the three already kept: exactly three tries succeed below.
    table.semaphore.Signal(0);
    for (int unit = 0; unit < 3; ++unit)
        EXPECT_TRUE(table.semaphore.TryWait()) << "unit " << unit;
    EXPECT_FALSE(table.semaphore.TryWait());
    table.semaphore.Signal(2);
    table.semaphore.WaitForSignal();
    table.semaphore.WaitForSignal();
    EXPECT_FALSE(table.semaphore.TryWait());
}

// Two threads take turns on one counter, each waking the other: every turn sees the other's
// write, so the semaphores order the plain memory between them.
TEST(SemaphoreConcurrencyTest, PingPongOrdersTheTurnsOfTwoThreads)
{
    constexpr int kTurns = 2000;
    struct Table
    {
        Semaphore ping;
        Semaphore pong;
        int counter = 0;
        int mismatches = 0;
    } table;
    Thread partner;
    partner.Run(
        [](void* data) -> void* {
            Table* t = static_cast<Table*>(data);
            for (int turn = 0; turn < kTurns; ++turn)
            {
                t->ping.WaitForSignal();
                // The test thread adds one before each ping and this thread one before each pong.
                // On turn 0 the counter is 1 here and 2 after the increment, on turn 1 it is 3, so
                // 2 * turn + 1.
                if (t->counter != 2 * turn + 1)
                    ++t->mismatches;
                ++t->counter;
                t->pong.Signal();
            }
            return nullptr;
        },
        &table);
    for (int turn = 0; turn < kTurns; ++turn)
    {
        // A plain increment without a lock: the partner is waiting on ping at this point and
        // touches the counter only after the signal.
        ++table.counter;
        table.ping.Signal();
        table.pong.WaitForSignal();
        EXPECT_EQ(2 * turn + 2, table.counter);
    }
    partner.WaitForExit();
    EXPECT_EQ(0, table.mismatches);
}

TEST(MutexConcurrencyTest, OwnerRelocksAndOthersCannotTakeItUntilFullyUnlocked)
{
    struct Shared
    {
        Mutex mutex;
        // Overwritten by each attempt, and read after that attempt's thread has been joined.
        bool tookIt = true;
    } shared;
    auto tryFromAnotherThread = [&shared] {
        Thread other;
        other.Run(
            [](void* data) -> void* {
                Shared* s = static_cast<Shared*>(data);
                s->tookIt = s->mutex.TryLock();
                // A mutex taken here must be given back by the same thread before it ends, or it
                // would stay locked for later attempts.
                if (s->tookIt)
                    s->mutex.Unlock();
                return nullptr;
            },
            &shared);
        other.WaitForExit();
        return shared.tookIt;
    };

    shared.mutex.Lock();
    // The owner may lock again, and each lock needs its own unlock. The depth is 2 here, 3 inside
    // the block, 2 after it, 1 after the first Unlock and 0 after the second, which is when
    // another thread gets in.
    EXPECT_TRUE(shared.mutex.TryLock());
    {
        MutexLock again(shared.mutex);
        EXPECT_FALSE(tryFromAnotherThread());
    }
    shared.mutex.Unlock();
    EXPECT_FALSE(tryFromAnotherThread());
    shared.mutex.Unlock();
    EXPECT_TRUE(tryFromAnotherThread());
}
