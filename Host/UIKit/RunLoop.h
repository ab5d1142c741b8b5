#pragma once
// The main run loop: a queue of tasks that any thread may post to, and delayed performs and
// timers measured on an injectable clock. Tasks and timers run on the thread that runs the loop.
// A test gives the loop a clock it drives and runs the loop with RunUntilIdle or RunFor; nothing
// here sleeps on a test clock (its WaitUntil moves the time instead).
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <deque>

namespace uikit
{

class RunLoopClock
{
public:
    virtual ~RunLoopClock() = default;
    // Seconds on this clock's own scale.
    virtual double Now() const = 0;
    // Called with `lock` held when the loop has nothing due before `deadline`; returns at the
    // deadline or earlier when `wake` is notified. The lock may be released meanwhile.
    virtual void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake, double deadline) = 0;
};

// The process's monotonic clock; waiting blocks on the condition variable.
class SystemRunLoopClock : public RunLoopClock
{
public:
    double Now() const override;
    void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake, double deadline) override;
};

class RunLoop
{
public:
    using Task = std::function<void()>;
    using TimerId = uint64_t;

    // The clock must outlive the loop; without one the loop uses the system clock.
    explicit RunLoop(RunLoopClock* clock = nullptr);
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    // The process-wide main run loop, on the system clock.
    static RunLoop& Main();

    // Queues a task for the loop's next pass; safe from any thread.
    void Post(Task task);
    // Queues an input event for the loop; safe from any thread.
    void PostInputEvent(Task event);
    // Handles the input events pending now. When none is pending and `date` is still ahead, waits
    // until it for one (a date in the past waits for nothing). Returns how many ran.
    size_t AcceptInputBefore(double date);
    // Runs the task once, `delaySeconds` from now (0: on the next pass after the queued tasks).
    TimerId PerformAfter(double delaySeconds, Task task);
    // Runs the task every `intervalSeconds`, first after one interval. Firings missed while the
    // loop did not run are skipped, not caught up. A non-positive interval fires once.
    TimerId ScheduleTimer(double intervalSeconds, Task task);
    // Removes a delayed perform or timer; false when it already ran (one-shot) or was cancelled.
    bool Cancel(TimerId timer);

    // Runs queued tasks and due timers until none is left, without waiting; returns how many
    // tasks and timer firings ran.
    size_t RunUntilIdle();
    // Runs the loop until `seconds` of its clock have passed or Stop is called.
    void RunFor(double seconds);
    // Runs the loop until Stop is called.
    void Run();
    // Makes the current (or next) Run or RunFor return after the task that is running; safe
    // from any thread.
    void Stop();

    double Now() const { return m_Clock->Now(); }

private:
    struct Timer
    {
        double fireTime;
        double interval; // 0 for a one-shot perform
        Task task;
    };
    using TimerKey = std::pair<double, TimerId>; // fire time, then scheduling order

    TimerId AddTimer(double delaySeconds, double intervalSeconds, Task task);
    // Takes the pending input events (lock held).
    std::deque<Task> TakeInputEvents();
    // One pass: the tasks and input events queued when it began, then the timers due then. Returns the count run.
    size_t RunPass();
    // Runs passes until `deadline` (infinite for Run) or a stop request.
    void RunUntil(double deadline);

    RunLoopClock* m_Clock;
    mutable std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::deque<Task> m_Tasks;
    std::deque<Task> m_InputEvents;
    std::map<TimerKey, Timer> m_Timers;
    std::map<TimerId, double> m_FireTimeOfTimer;
    TimerId m_NextTimerId = 1;
    bool m_StopRequested = false;
};

} // namespace uikit
