#pragma once
// Waits for a condition that another thread makes true, with a generous limit for loaded machines.
#include <chrono>
#include <functional>
#include <thread>

namespace GameHall::Testing
{
inline bool WaitUntil(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(60))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
} // namespace GameHall::Testing
