// The monitor side table: sharded by address, one entry per monitor in use. An entry counts its
// users (the owner, threads entering, threads waiting) and is removed when the last one leaves,
// so an address reused by a new object never sees an old monitor.
#include "Host/ScriptRuntime/Core/Monitor.h"

#include <chrono>
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "Host/ScriptRuntime/Core/Reflect.h"
#include "Host/ScriptRuntime/Core/Threads.h"

namespace sr {

KV_REFLECT(SynchronizationLockException, "System.Threading", "SynchronizationLockException", kCoreImage)
{
    b.Flags(kTypeSerializable);
}

KV_REFLECT(Monitor, "System.Threading", "Monitor", kCoreImage)
{
    b.Flags(kTypeSealed | kTypeAbstract);
    KV_M(Enter);
    KV_M(TryEnter);
    KV_M(Exit);
    KV_M(Wait);
    KV_M(Pulse);
    KV_M(PulseAll);
    KV_M(IsEntered);
}

namespace {

// A thread in Wait. A pulse releases the longest-waiting one, so a thread that starts waiting
// after a pulse never takes it from the thread it was meant for.
struct Waiter
{
    bool pulsed = false;
};

struct MonitorEntry
{
    std::thread::id owner;
    int32_t nesting = 0;
    int32_t users = 0;
    std::deque<Waiter*> waiters; // oldest first; each on its thread's stack
    std::condition_variable released; // the owner left
    std::condition_variable pulsed;
};

constexpr int kMonitorShardCount = 32;

struct MonitorShard
{
    std::mutex mutex;
    std::unordered_map<const Object*, MonitorEntry*> entries;
};

MonitorShard* Shards()
{
    static MonitorShard* const shards = new MonitorShard[kMonitorShardCount]; // never destroyed
    return shards;
}

MonitorShard& ShardOf(const Object* object)
{
    auto address = reinterpret_cast<uintptr_t>(object) >> 4;
    return Shards()[(address ^ (address >> 7)) % kMonitorShardCount];
}

void CheckNotNull(Object* object)
{
    if (!object)
        Throw<ArgumentNullException>("Value cannot be null.\nParameter name: obj");
}

[[noreturn]] void ThrowNotOwner()
{
    Throw<SynchronizationLockException>("Object synchronization method was called from an unsynchronized block of "
                                        "code.");
}

using Clock = std::chrono::steady_clock;

// Waits on the condition with the shard's lock held on entry and on return, outside the world
// gate meanwhile. The gate is released and taken again with the shard's lock released, so a
// collection never waits for a thread that waits for a shard's lock. False when the deadline
// (none for a negative timeout) passed before the predicate held.
template <class Predicate>
bool WaitOutsideGate(std::unique_lock<std::mutex>& lock, std::condition_variable& condition, int32_t timeout,
                     Clock::time_point deadline, Predicate ready)
{
    bool satisfied;
    lock.unlock();
    {
        GcSafeRegion safe;
        lock.lock();
        if (timeout < 0)
        {
            condition.wait(lock, ready);
            satisfied = true;
        }
        else
            satisfied = condition.wait_until(lock, deadline, ready);
        lock.unlock();
    }
    lock.lock();
    return satisfied || ready();
}

// Owns the entry's monitor, waiting up to the timeout. The caller counts as a user throughout.
bool Acquire(std::unique_lock<std::mutex>& lock, MonitorEntry& entry, int32_t timeout, Clock::time_point deadline)
{
    const std::thread::id self = std::this_thread::get_id();
    auto free = [&] { return entry.nesting == 0; };
    while (!free())
    {
        if (timeout == 0 || !WaitOutsideGate(lock, entry.released, timeout, deadline, free))
            return false;
    }
    entry.owner = self;
    return true;
}

MonitorEntry& UseEntry(MonitorShard& shard, const Object* object)
{
    MonitorEntry*& entry = shard.entries[object];
    if (!entry)
        entry = new MonitorEntry();
    ++entry->users;
    return *entry;
}

void LeaveEntry(MonitorShard& shard, const Object* object, MonitorEntry& entry)
{
    if (--entry.users == 0)
    {
        shard.entries.erase(object);
        delete &entry;
    }
}

// The entry of a monitor the calling thread owns, or null.
MonitorEntry* FindOwnedEntry(MonitorShard& shard, Object* object)
{
    auto it = shard.entries.find(object);
    if (it == shard.entries.end() || it->second->nesting == 0 || it->second->owner != std::this_thread::get_id())
        return nullptr;
    return it->second;
}

// The entry of a monitor the calling thread owns; raises when it does not.
MonitorEntry& OwnedEntry(MonitorShard& shard, Object* object)
{
    MonitorEntry* entry = FindOwnedEntry(shard, object);
    if (!entry)
        ThrowNotOwner();
    return *entry;
}

Clock::time_point DeadlineOf(int32_t timeout)
{
    return timeout > 0 ? Clock::now() + std::chrono::milliseconds(timeout) : Clock::time_point{};
}

} // namespace

bool Monitor::TryEnter(Object* object, int32_t timeoutMilliseconds)
{
    CheckNotNull(object);
    MonitorShard& shard = ShardOf(object);
    Clock::time_point deadline = DeadlineOf(timeoutMilliseconds);
    std::unique_lock lock(shard.mutex);
    MonitorEntry& entry = UseEntry(shard, object);
    if (entry.nesting > 0 && entry.owner == std::this_thread::get_id())
    {
        ++entry.nesting;
        LeaveEntry(shard, object, entry); // the owner already counts as a user
        return true;
    }
    if (!Acquire(lock, entry, timeoutMilliseconds, deadline))
    {
        LeaveEntry(shard, object, entry);
        return false;
    }
    entry.nesting = 1;
    return true;
}

void Monitor::Enter(Object* object)
{
    TryEnter(object, -1);
}

void Monitor::Exit(Object* object)
{
    CheckNotNull(object);
    MonitorShard& shard = ShardOf(object);
    std::lock_guard lock(shard.mutex);
    MonitorEntry& entry = OwnedEntry(shard, object);
    if (--entry.nesting > 0)
        return;
    entry.owner = {};
    entry.released.notify_one();
    LeaveEntry(shard, object, entry);
}

bool Monitor::Wait(Object* object, int32_t timeoutMilliseconds)
{
    CheckNotNull(object);
    MonitorShard& shard = ShardOf(object);
    Clock::time_point deadline = DeadlineOf(timeoutMilliseconds);
    std::unique_lock lock(shard.mutex);
    MonitorEntry& entry = OwnedEntry(shard, object);
    const int32_t nesting = entry.nesting;
    entry.nesting = 0;
    entry.owner = {};
    entry.released.notify_one();
    Waiter self;
    entry.waiters.push_back(&self);
    auto pulsed = [&] { return self.pulsed; };
    bool signalled = timeoutMilliseconds != 0 && WaitOutsideGate(lock, entry.pulsed, timeoutMilliseconds, deadline,
                                                                 pulsed);
    if (!signalled)
        entry.waiters.erase(std::find(entry.waiters.begin(), entry.waiters.end(), &self));
    Acquire(lock, entry, -1, {}); // the monitor is owned again before Wait returns, as the caller expects
    entry.nesting = nesting;
    return signalled;
}

namespace {

// Releases the longest-waiting `count` waiters (all of them for a negative count).
void PulseWaiters(Object* object, int32_t count)
{
    CheckNotNull(object);
    MonitorShard& shard = ShardOf(object);
    std::lock_guard lock(shard.mutex);
    MonitorEntry& entry = OwnedEntry(shard, object);
    for (; count != 0 && !entry.waiters.empty(); --count)
    {
        entry.waiters.front()->pulsed = true;
        entry.waiters.pop_front();
    }
    entry.pulsed.notify_all(); // every waiter checks its own flag
}

} // namespace

void Monitor::Pulse(Object* object)
{
    PulseWaiters(object, 1);
}

void Monitor::PulseAll(Object* object)
{
    PulseWaiters(object, -1);
}

bool Monitor::IsEntered(Object* object)
{
    CheckNotNull(object);
    MonitorShard& shard = ShardOf(object);
    std::lock_guard lock(shard.mutex);
    return FindOwnedEntry(shard, object) != nullptr;
}

size_t MonitorsInUse()
{
    size_t total = 0;
    for (int i = 0; i < kMonitorShardCount; ++i)
    {
        std::lock_guard lock(Shards()[i].mutex);
        total += Shards()[i].entries.size();
    }
    return total;
}

} // namespace sr
