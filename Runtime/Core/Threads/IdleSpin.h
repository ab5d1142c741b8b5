#pragma once
// A spin measured in time, not rounds: a pause takes from a few to over a hundred cycles depending
// on the processor, and a spinner that lost its processor for a while has spent its spin. It reads
// the system's monotonic clock, never the installable engine clock, which a test may stop.
#include <chrono>
#include <cstdint>

// Says whether a spin goes on: within its length and not preempted since the last reading. The
// clock is first read some rounds in, so that a wait that ends at once (most do) reads it never.
class IdleSpin
{
public:
    // A gap this long between two clock readings means the spinner lost its processor: the
    // machine is busy, and the thread that took it is often the one the spinner waits for.
    static constexpr int64_t kPreemptedNanoseconds = 20000;
    // The clock is read every few rounds.
    static constexpr int kClockReadRounds = 8;

    explicit IdleSpin(int64_t length) : m_Length(length) {}

    static int64_t ClockNanoseconds()
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    void Start() { m_Rounds = 0; }
    bool GoesOn()
    {
        if (++m_Rounds % kClockReadRounds != 0)
            return true;
        const int64_t now = ClockNanoseconds();
        if (m_Rounds == kClockReadRounds)
            m_Start = m_LastReading = now;
        const bool goesOn = now - m_Start < m_Length && now - m_LastReading < kPreemptedNanoseconds;
        m_LastReading = now;
        return goesOn;
    }

private:
    int64_t m_Length;
    int64_t m_Start = 0;
    int64_t m_LastReading = 0;
    int m_Rounds = 0;
};
