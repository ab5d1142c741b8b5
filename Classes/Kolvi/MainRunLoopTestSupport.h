#pragma once
// Runs the main run loop, a millisecond at a time, until a condition holds. What the tests wait
// for happens on other threads (a movie's asset loads on its own), so the limit is real time and
// generous enough for a busy machine.
#include <chrono>
#include <functional>

#include "Host/UIKit/RunLoop.h"
#include "Testing/PollUntil.h"

inline bool RunMainLoopUntil(const std::function<bool()>& condition)
{
    return PollUntil(condition, [] { uikit::RunLoop::Main().RunFor(0.001); }, std::chrono::seconds(30));
}
