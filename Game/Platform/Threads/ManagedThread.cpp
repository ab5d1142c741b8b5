/*
 * Runs a body on a detached thread and keeps its state in a record that both the thread and its
 * owners share. Start, Run, Interrupt and the joins meet on one mutex and one condition variable,
 * which signals both a state change and an interruption. A thread-local pointer set by Run lets
 * the static sleep find the record of the thread it is called on.
 */
#include "Game/Platform/Threads/ManagedThread.h"

#include "Game/Platform/Threads/PlatformLog.h"

#include <pthread.h>
#include <string>
#include <system_error>
#include <thread>

namespace GamePlatform
{
namespace
{
thread_local ManagedThread* t_CurrentManagedThread = nullptr;
thread_local bool t_IsPlatformWorker = false;
} // namespace

void MarkCurrentThreadAsWorker() { t_IsPlatformWorker = true; }
bool IsCurrentThreadWorker() { return t_IsPlatformWorker; }

void NameCurrentThread(const std::string& name)
{
    // A name over 15 characters would be refused by the call, not shortened, leaving the thread
    // unnamed.
    pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
}

ManagedThread::ManagedThread(std::string name, ThreadPriority priority) : m_Name(std::move(name)), m_Priority(priority) {}

void ManagedThread::Start(std::function<void()> body)
{
    {
        std::lock_guard lock(m_Mutex);
        // Set before the thread exists, so a join right after Start waits. Set in Run instead, an
        // early joiner could still see Unstarted and return at once.
        m_State = State::Running;
    }
    // A system out of threads (its address space spent) refuses the thread: the body never runs,
    // the thread counts as ended for those who wait for it, and the refusal is the service's one
    // error rather than an exception that would end the process.
    try
    {
        // The captured shared_ptr keeps the record alive for the detached thread, so the object
        // must already be owned by a shared_ptr.
        std::thread([self = shared_from_this(), body = std::move(body)] { self->Run(body); }).detach();
    }
    catch (const std::system_error& refusal)
    {
        WriteLog(LogLevel::Error, "Thread",
                 "Error creating thread '" + m_Name + "': " + std::to_string(refusal.code().value()));
        std::lock_guard lock(m_Mutex);
        m_State = State::Stopped;
        m_Refused = true;
        m_Changed.notify_all();
    }
}

bool ManagedThread::WasRefused() const
{
    std::lock_guard lock(m_Mutex);
    return m_Refused;
}

void ManagedThread::Run(const std::function<void()>& body)
{
    t_CurrentManagedThread = this;
    MarkCurrentThreadAsWorker();
    NameCurrentThread(m_Name);
    try
    {
        body();
    }
    catch (const ThreadInterrupted&)
    {
    }
    catch (const std::exception& failure)
    {
        WriteLog(LogLevel::Error, "Thread", m_Name + " ended with an error: " + failure.what());
    }
    catch (...)
    {
        WriteLog(LogLevel::Error, "Thread", m_Name + " ended with an unknown error");
    }
    t_CurrentManagedThread = nullptr;
    // Reached however the body ended, since the handlers above let nothing through; otherwise
    // joiners would wait forever.
    std::lock_guard lock(m_Mutex);
    m_State = State::Stopped;
    m_Changed.notify_all();
}

void ManagedThread::Interrupt()
{
    std::lock_guard lock(m_Mutex);
    if (m_State == State::Stopped)
        return;
    // Before Start this also holds: the flag stays set and ends the body's first interruptible
    // sleep.
    m_InterruptPending = true;
    m_Changed.notify_all();
}

bool ManagedThread::JoinFor(std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_Mutex);
    return m_Changed.wait_for(lock, limit, [this] { return m_State != State::Running; });
}

void ManagedThread::Join()
{
    std::unique_lock lock(m_Mutex);
    m_Changed.wait(lock, [this] { return m_State != State::Running; });
}

ManagedThread::State ManagedThread::GetState() const
{
    std::lock_guard lock(m_Mutex);
    return m_State;
}

ManagedThread* ManagedThread::Current() { return t_CurrentManagedThread; }

void ManagedThread::SleepInterruptibly(std::chrono::milliseconds duration)
{
    ManagedThread* self = t_CurrentManagedThread;
    if (!self)
    {
        std::this_thread::sleep_for(duration);
        return;
    }
    std::unique_lock lock(self->m_Mutex);
    // The flag is tested before waiting, so a pending interruption throws without any sleep. It is
    // a flag, not a count: two interruptions before one sleep end only that sleep.
    if (self->m_Changed.wait_for(lock, duration, [self] { return self->m_InterruptPending; }))
    {
        self->m_InterruptPending = false;
        throw ThreadInterrupted();
    }
}
} // namespace GamePlatform
