#pragma once
// Waits in tests for what other threads do: runs a step (a pump, a run-loop slice, a short
// sleep) until the condition holds or the limit of real time has passed. The limit is real time,
// generous for a loaded machine, since a count of steps can pass in next to no time.
#include <chrono>
#include <functional>

inline bool PollUntil(const std::function<bool()>& done, const std::function<void()>& step,
                      std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        step();
    }
    return true;
}
