// Thread records and the world gate: a writer-preferring gate that attached workers hold while
// they run script code and that the main thread closes for the collector and the liveness walk.
#include "Host/ScriptRuntime/Core/Threads.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "Host/ScriptRuntime/Core/Object.h"

namespace sr {

// Made by Attach and deleted by DetachScriptThread, both on the thread it stands for.
struct ThreadRecord
{
    Domain* domain = nullptr;
    bool isMain = false;
};

namespace detail {
std::atomic<bool> g_StopRequested{false};
// Set and cleared by its own thread only, so SafePoint can read it without the mutex.
constinit thread_local bool tl_HoldsGate = false;
} // namespace detail

namespace {

// The mutex guards running, stopped and threads. The one condition variable serves both sides:
// workers waiting to enter and the stopper waiting for running to reach 0.
struct World
{
    std::mutex mutex;
    std::condition_variable changed;
    int running = 0; // attached workers inside the gate
    bool stopped = false;
    std::vector<ThreadRecord*> threads;
};

World& GetWorld()
{
    static World* const world = new World();
    return *world;
}

thread_local ThreadRecord* tl_Thread = nullptr;

// A thread that ends while attached is detached, so that it never holds the gate after it is gone.
struct DetachAtThreadExit
{
    ~DetachAtThreadExit()
    {
        if (tl_Thread)
            DetachScriptThread(tl_Thread);
    }
};
thread_local DetachAtThreadExit tl_DetachAtExit;

void EnterGate()
{
    World& world = GetWorld();
    std::unique_lock lock(world.mutex);
    // A pending stop holds newcomers back as well as a finished one; otherwise a stream of
    // entering workers could keep running above 0 and starve the stopper.
    world.changed.wait(lock, [&] { return !world.stopped && !detail::g_StopRequested.load(); });
    ++world.running;
    detail::tl_HoldsGate = true;
}

void LeaveGate()
{
    World& world = GetWorld();
    std::lock_guard lock(world.mutex);
    detail::tl_HoldsGate = false;
    // Only the last worker to leave can satisfy the stopper's wait, so the others need not wake
    // anyone.
    if (--world.running == 0)
        world.changed.notify_all();
}

ThreadRecord* Attach(Domain* domain, bool isMain)
{
    // Attaching twice returns the existing record, whose domain and role stay as first given.
    if (tl_Thread)
        return tl_Thread;
    auto* record = new ThreadRecord{domain, isMain};
    {
        World& world = GetWorld();
        std::lock_guard lock(world.mutex);
        world.threads.push_back(record);
    }
    tl_Thread = record;
    (void)&tl_DetachAtExit; // makes the thread's exit guard exist
    // The main thread is not counted in running; if it were, its own StopTheWorld would wait for
    // itself.
    if (!isMain)
        EnterGate();
    return record;
}

} // namespace

Domain* GetScriptingDomain()
{
    static Domain* const domain = new Domain();
    return domain;
}

ThreadRecord* AttachScriptThread(Domain* domain)
{
    return Attach(domain, false);
}

ThreadRecord* AttachMainScriptThread(Domain* domain)
{
    return Attach(domain, true);
}

void DetachScriptThread(ThreadRecord* thread)
{
    // A thread can detach only itself; null or another thread's record is ignored, which also
    // makes a second detach harmless.
    if (!thread || thread != tl_Thread)
        return;
    // The pool is drained while the gate is still held, because dropping its objects must not
    // overlap a stopped world.
    DrainPool();
    if (detail::tl_HoldsGate)
        LeaveGate();
    {
        World& world = GetWorld();
        std::lock_guard lock(world.mutex);
        std::erase(world.threads, thread);
    }
    tl_Thread = nullptr;
    delete thread;
}

ThreadRecord* GetCurrentScriptThread()
{
    return tl_Thread;
}

bool IsMainScriptThread(const ThreadRecord* thread)
{
    return thread && thread->isMain;
}

// Remembers whether the gate was held. On the main thread, or inside another region, nothing is
// released and the destructor takes nothing back.
GcSafeRegion::GcSafeRegion() : m_Released(detail::tl_HoldsGate)
{
    if (m_Released)
        LeaveGate();
}

GcSafeRegion::~GcSafeRegion()
{
    if (m_Released)
        EnterGate();
}

void detail::ParkAtSafePoint()
{
    // Leaving lets the stopper's count reach 0; entering again then blocks until the stop is over
    // or given up.
    LeaveGate();
    EnterGate();
}

bool StopTheWorld(int timeoutMilliseconds)
{
    World& world = GetWorld();
    std::unique_lock lock(world.mutex);
    detail::g_StopRequested.store(true);
    auto parked = [&] { return world.running == 0; };
    bool reached = true;
    if (timeoutMilliseconds < 0)
        world.changed.wait(lock, parked);
    else
        reached = world.changed.wait_for(lock, std::chrono::milliseconds(timeoutMilliseconds), parked);
    // The request is withdrawn and stopped is set under one hold of the mutex, so no worker can
    // slip in between the two.
    detail::g_StopRequested.store(false);
    world.stopped = reached;
    // Workers held back by the request would sleep on after a stop that was given up, so they are
    // woken here.
    if (!reached)
        world.changed.notify_all();
    return reached;
}

void ResumeTheWorld()
{
    World& world = GetWorld();
    std::lock_guard lock(world.mutex);
    world.stopped = false;
    world.changed.notify_all();
}

bool IsWorldStopped()
{
    World& world = GetWorld();
    std::lock_guard lock(world.mutex);
    return world.stopped;
}

} // namespace sr
