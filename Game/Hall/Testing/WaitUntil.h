#pragma once
// Waits for a condition that another thread makes true, with a generous limit for loaded machines.
#include <chrono>
#include <functional>
#include <thread>

#include "Testing/PollUntil.h"

namespace GameHall::Testing
{
inline bool WaitUntil(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(60))
{
    return PollUntil(done, [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }, limit);
}
} // namespace GameHall::Testing
