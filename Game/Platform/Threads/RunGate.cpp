/*
 * Folds the application's quit and pause events into one flag that workers poll, and holds or ends
 * a worker according to it.
 */
#include "Game/Platform/Threads/RunGate.h"

#include "Game/Platform/Threads/ManagedThread.h"

#include <chrono>

namespace GamePlatform
{
RunGate& RunGate::Shared()
{
    static RunGate gate;
    return gate;
}

void RunGate::OnApplicationQuit()
{
    m_Running.store(false, std::memory_order_release);
    UpdateCanRun();
}

void RunGate::OnApplicationPause(bool paused)
{
    m_Paused.store(paused, std::memory_order_release);
    UpdateCanRun();
}

void RunGate::OnApplicationFocus(bool focused)
{
    // Focus is only recorded; it plays no part in CanRun.
    m_Focused.store(focused, std::memory_order_release);
    UpdateCanRun();
}

void RunGate::UpdateCanRun()
{
    m_CanRun.store(m_Running.load(std::memory_order_acquire) && !m_Paused.load(std::memory_order_acquire),
                   std::memory_order_release);
}

void RunGate::WaitUntilRunnable(bool onMainThread) const
{
    // CanRun is false both when paused and after quit, so IsRunning tells them apart: a paused
    // worker sleeps and looks again, a quit one throws.
    while (!CanRun() && !onMainThread)
    {
        if (!IsRunning())
            throw ThreadInterrupted();
        ManagedThread::SleepInterruptibly(std::chrono::milliseconds(100));
    }
}
} // namespace GamePlatform
