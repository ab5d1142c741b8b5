#pragma once
// The one lock between a system's main thread and its mixer thread. The mixer holds it for a
// whole block; unit read callbacks run inside and may call back into the kit, so it is recursive.
#include <mutex>

namespace soundkit {

using MixLock = std::recursive_mutex;
using MixGuard = std::lock_guard<MixLock>;

} // namespace soundkit
