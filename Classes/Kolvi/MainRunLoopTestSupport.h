#pragma once
// Runs the main run loop, a millisecond at a time, until a condition holds. What the tests wait
// for happens on other threads (a movie's asset loads on its own), so the limit is real time and
// generous enough for a busy machine.
#include <chrono>
#include <functional>

#include "Host/UIKit/RunLoop.h"

inline bool RunMainLoopUntil(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!condition() && std::chrono::steady_clock::now() < deadline)
        uikit::RunLoop::Main().RunFor(0.001);
    return condition();
}
