#pragma once
// Script threads and the world stop. Attached worker threads hold the world gate (shared) while
// they run script code; the collector and the liveness walk, on the main thread, close it.
// Blocking waits release the gate through GcSafeRegion. A worker parks when a stop is pending at
// its next safe point: an allocation, a runtime call (every frame push: invocations, coroutine
// steps, KV_FRAME) or an explicit SafePoint() in a long loop of script code.
#include <atomic>

namespace sr {

struct Domain
{
    const char* name = "kolvi";
};
// The one domain (made on first use).
Domain* GetScriptingDomain();

struct ThreadRecord; // the runtime's record of an attached native thread

ThreadRecord* AttachScriptThread(Domain* domain);
void DetachScriptThread(ThreadRecord* thread);
ThreadRecord* GetCurrentScriptThread(); // null when the calling thread is not attached
bool IsMainScriptThread(const ThreadRecord* thread);
// Attaches the calling thread as the main thread (InitializeScriptingRuntime does it).
ThreadRecord* AttachMainScriptThread(Domain* domain);

// Releases the gate for a blocking wait; the destructor takes it again.
class GcSafeRegion
{
public:
    GcSafeRegion();
    ~GcSafeRegion();
    GcSafeRegion(const GcSafeRegion&) = delete;
    GcSafeRegion& operator=(const GcSafeRegion&) = delete;

private:
    bool m_Released;
};

// Closes the gate: waits until no attached worker runs script code. With a timeout in
// milliseconds (negative: wait as long as it takes) a stop that cannot be reached in time is
// given up and false returned.
bool StopTheWorld(int timeoutMilliseconds);
void ResumeTheWorld();
bool IsWorldStopped();

namespace detail {
extern std::atomic<bool> g_StopRequested;
extern constinit thread_local bool tl_HoldsGate;
void ParkAtSafePoint();
} // namespace detail

// Parks the calling worker while a world stop is pending. Script code that computes for long
// without allocating or calling the runtime (a tight loop) calls it once per pass.
inline void SafePoint()
{
    if (detail::g_StopRequested.load(std::memory_order_relaxed) && detail::tl_HoldsGate) [[unlikely]]
        detail::ParkAtSafePoint();
}

} // namespace sr
