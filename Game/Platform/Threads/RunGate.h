#pragma once
// Tells workers whether they may go on: they sleep while the application is paused and end
// once it has quit. The host behaviour forwards the application's quit, pause and focus events
// to the three callbacks on the main thread; workers read the flags without a lock.
#include <atomic>

namespace GamePlatform
{
class RunGate
{
public:
    static RunGate& Shared();

    void OnApplicationQuit();
    void OnApplicationPause(bool paused);
    void OnApplicationFocus(bool focused);

    // Main thread, once per gate: a scene object that survives scene loads, with the host
    // behaviour that forwards the application's events here (HostBehaviours.h).
    void EnsureHost();
    bool HasHost() const { return m_HostCreated.load(std::memory_order_acquire); }

    bool CanRun() const { return m_CanRun.load(std::memory_order_acquire); }
    bool IsRunning() const { return m_Running.load(std::memory_order_acquire); }
    bool IsFocused() const { return m_Focused.load(std::memory_order_acquire); }

    // Returns when work may go on (at once on the main thread); while paused it checks every
    // 100 ms; after quit it ends the calling worker with `ThreadInterrupted`.
    void WaitUntilRunnable(bool onMainThread) const;

private:
    void UpdateCanRun();

    std::atomic<bool> m_Running{true};
    std::atomic<bool> m_Paused{false};
    std::atomic<bool> m_Focused{true};
    std::atomic<bool> m_CanRun{true};
    std::atomic<bool> m_HostCreated{false};
};
} // namespace GamePlatform
