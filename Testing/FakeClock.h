#pragma once
// A clock that only moves when the test moves it, for the time seams (wait deadlines, time
// since start-up, download estimates). Plug Now() or the object itself (it is callable) in where
// the code under test reads the time. Reads and writes are atomic, so worker threads may read it.
#include <atomic>

class FakeClock
{
public:
    explicit FakeClock(double startSeconds = 0.0) : m_Seconds(startSeconds) {}

    double Now() const { return m_Seconds.load(std::memory_order_acquire); }
    double operator()() const { return Now(); }
    void Set(double seconds) { m_Seconds.store(seconds, std::memory_order_release); }
    void Advance(double seconds) { m_Seconds.fetch_add(seconds, std::memory_order_acq_rel); }

private:
    std::atomic<double> m_Seconds;
};
