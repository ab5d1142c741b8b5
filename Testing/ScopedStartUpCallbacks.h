#pragma once
// The process start-up callback list (which makes, among others, the global pass context) run
// around a test, and its clean-up list after it.
#include "Runtime/Core/Utilities/InitCleanupCallbacks.h"

struct ScopedStartUpCallbacks
{
    ScopedStartUpCallbacks() { RunInitCallbacks(); }
    ~ScopedStartUpCallbacks() { RunCleanupCallbacks(); }
    ScopedStartUpCallbacks(const ScopedStartUpCallbacks&) = delete;
    ScopedStartUpCallbacks& operator=(const ScopedStartUpCallbacks&) = delete;
};
