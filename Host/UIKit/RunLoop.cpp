#include "Host/UIKit/RunLoop.h"

#include <chrono>
#include <cmath>
#include <limits>
#include <vector>

namespace uikit
{

namespace
{
constexpr double kForever = std::numeric_limits<double>::infinity();
}

double SystemRunLoopClock::Now() const
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void SystemRunLoopClock::WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake, double deadline)
{
    using namespace std::chrono;
    if (std::isinf(deadline))
    {
        wake.wait(lock);
        return;
    }
    const auto untilDeadline = duration<double>(deadline - Now());
    wake.wait_for(lock, duration_cast<steady_clock::duration>(untilDeadline));
}

RunLoop::RunLoop(RunLoopClock* clock)
{
    static SystemRunLoopClock systemClock;
    m_Clock = clock ? clock : &systemClock;
}

RunLoop& RunLoop::Main()
{
    // Never destroyed: timers of other process-wide objects (display links) may still be
    // cancelled while the process exits.
    static RunLoop* const mainLoop = new RunLoop;
    return *mainLoop;
}

void RunLoop::Post(Task task)
{
    {
        std::lock_guard lock(m_Mutex);
        m_Tasks.push_back(std::move(task));
    }
    m_Wake.notify_one();
}

void RunLoop::PostInputEvent(Task event)
{
    {
        std::lock_guard lock(m_Mutex);
        m_InputEvents.push_back(std::move(event));
    }
    m_Wake.notify_one();
}

std::deque<RunLoop::Task> RunLoop::TakeInputEvents()
{
    std::deque<Task> events;
    events.swap(m_InputEvents);
    return events;
}

size_t RunLoop::AcceptInputBefore(double date)
{
    std::deque<Task> events;
    {
        std::unique_lock lock(m_Mutex);
        if (m_InputEvents.empty() && date > m_Clock->Now())
            m_Clock->WaitUntil(lock, m_Wake, date);
        events = TakeInputEvents();
    }
    for (Task& event : events)
        event();
    return events.size();
}

RunLoop::TimerId RunLoop::PerformAfter(double delaySeconds, Task task)
{
    return AddTimer(delaySeconds, 0.0, std::move(task));
}

RunLoop::TimerId RunLoop::ScheduleTimer(double intervalSeconds, Task task)
{
    return AddTimer(intervalSeconds, intervalSeconds > 0.0 ? intervalSeconds : 0.0, std::move(task));
}

RunLoop::TimerId RunLoop::AddTimer(double delaySeconds, double intervalSeconds, Task task)
{
    TimerId id;
    {
        std::lock_guard lock(m_Mutex);
        id = m_NextTimerId++;
        const double fireTime = m_Clock->Now() + (delaySeconds > 0.0 ? delaySeconds : 0.0);
        m_Timers.emplace(TimerKey{fireTime, id}, Timer{fireTime, intervalSeconds, std::move(task)});
        m_FireTimeOfTimer.emplace(id, fireTime);
    }
    // A waiting loop may now have something due earlier than it was waiting for.
    m_Wake.notify_one();
    return id;
}

bool RunLoop::Cancel(TimerId timer)
{
    std::lock_guard lock(m_Mutex);
    const auto found = m_FireTimeOfTimer.find(timer);
    if (found == m_FireTimeOfTimer.end())
        return false;
    m_Timers.erase(TimerKey{found->second, timer});
    m_FireTimeOfTimer.erase(found);
    return true;
}

size_t RunLoop::RunPass()
{
    std::deque<Task> tasks;
    std::vector<TimerKey> dueTimers;
    {
        std::lock_guard lock(m_Mutex);
        tasks.swap(m_Tasks);
        for (Task& event : TakeInputEvents())
            tasks.push_back(std::move(event));
        const double now = m_Clock->Now();
        for (auto it = m_Timers.begin(); it != m_Timers.end() && it->first.first <= now; ++it)
            dueTimers.push_back(it->first);
    }
    size_t ran = 0;
    for (Task& task : tasks)
    {
        task();
        ++ran;
    }
    // Only the timers due when the pass began run in it, so a perform that schedules another
    // perform with no delay cannot keep one pass going.
    for (const TimerKey& key : dueTimers)
    {
        Task task;
        {
            std::lock_guard lock(m_Mutex);
            const auto found = m_Timers.find(key);
            if (found == m_Timers.end())
                continue; // cancelled by an earlier task of this pass
            Timer timer = std::move(found->second);
            m_Timers.erase(found);
            if (timer.interval > 0.0)
            {
                // The next firing after now on the timer's own schedule: missed firings are skipped.
                const double now = m_Clock->Now();
                const double missed = std::floor((now - timer.fireTime) / timer.interval);
                timer.fireTime += (missed + 1.0) * timer.interval;
                task = timer.task;
                m_FireTimeOfTimer[key.second] = timer.fireTime;
                m_Timers.emplace(TimerKey{timer.fireTime, key.second}, std::move(timer));
            }
            else
            {
                task = std::move(timer.task);
                m_FireTimeOfTimer.erase(key.second);
            }
        }
        task();
        ++ran;
    }
    return ran;
}

size_t RunLoop::RunUntilIdle()
{
    size_t total = 0;
    while (const size_t ran = RunPass())
        total += ran;
    return total;
}

void RunLoop::RunFor(double seconds)
{
    RunUntil(m_Clock->Now() + seconds);
}

void RunLoop::Run()
{
    RunUntil(kForever);
}

void RunLoop::Stop()
{
    {
        std::lock_guard lock(m_Mutex);
        m_StopRequested = true;
    }
    m_Wake.notify_one();
}

void RunLoop::RunUntil(double deadline)
{
    std::unique_lock lock(m_Mutex);
    while (!m_StopRequested)
    {
        lock.unlock();
        const size_t ran = RunPass();
        lock.lock();
        if (m_StopRequested || m_Clock->Now() >= deadline)
            break;
        if (ran > 0 || !m_Tasks.empty() || !m_InputEvents.empty())
            continue;
        const double nextFire = m_Timers.empty() ? kForever : m_Timers.begin()->first.first;
        const double wakeAt = nextFire < deadline ? nextFire : deadline;
        if (wakeAt > m_Clock->Now())
            m_Clock->WaitUntil(lock, m_Wake, wakeAt);
    }
    m_StopRequested = false;
}

} // namespace uikit
