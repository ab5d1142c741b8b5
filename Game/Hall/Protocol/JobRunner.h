#pragma once
// A background worker that lasts across scenes: on one worker thread of the lowest priority it
// walks its jobs, highest priority first, and runs every one that declares itself ready. Jobs
// are added and removed from the main thread; every walk holds the list's lock, so a change
// never meets a walk half-way. Jobs run on the worker thread and must not touch scene objects.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "Game/Platform/Threads/ManagedThread.h"
#include "Host/ScriptRuntime/Core/RefContainers.h"
#include "ScriptAPI/ScriptTypes.h"

namespace GameHall
{
class IRunnerJob : public sr::Object
{
    KV_CLASS(IRunnerJob, sr::Object)
public:
    virtual bool IsReady() = 0;
    virtual int32_t Priority() = 0;
    // A text of the job for log lines; the runner does not call it.
    virtual std::string Describe() { return sr::GetFullName(*GetClass()); }
    virtual void Run() = 0;
};

class JobRunner final : public KolviEngine::UserBehaviour
{
    KV_CLASS(JobRunner, KolviEngine::UserBehaviour)
public:
    static constexpr std::chrono::milliseconds kEmptySleep{30};
    static constexpr std::chrono::milliseconds kNothingReadySleep{10};
    using Sleeper = std::function<void(std::chrono::milliseconds)>;

    static sr::Ref<JobRunner> get_Instance();

    // False when the job is already listed (or, for Remove, not listed).
    bool Add(sr::Ref<IRunnerJob> job);
    bool Remove(sr::Ref<IRunnerJob> job);
    // Starts the worker thread unless one exists.
    void Start();
    // Clears the running flag; the worker ends after its current job.
    void Stop();
    // Interrupts the worker thread, waits for its end and forgets it.
    void Shutdown();
    // Runs the first ready job of the list, only that one, while the running flag is set.
    void RunFirstReady();
    // Clears the running flag and ends the worker on a thread of its own, which it returns (a
    // caller that must know the worker gone joins it).
    std::shared_ptr<GamePlatform::ManagedThread> StartStop();
    void OnApplicationQuit();
    void OnQuit();

    bool IsRunning() const { return m_Running.load(); }
    bool HasWorker() const;
    // Where the worker's pauses go (an interruptible sleep unless a test records them).
    void SetSleeper(Sleeper sleeper) { m_Sleeper = std::move(sleeper); }

    // Higher priority first; an absent job after any present one.
    static bool ComparePriority(const sr::Ref<IRunnerJob>& first, const sr::Ref<IRunnerJob>& second);

private:
    void WorkerLoop();
    void SortJobs();

    std::atomic<bool> m_Running = true;
    std::atomic<bool> m_RanAJob = false;
    mutable std::mutex m_JobsLock;
    sr::Vector<sr::Ref<IRunnerJob>> m_Jobs;
    mutable std::mutex m_WorkerLock;
    std::shared_ptr<GamePlatform::ManagedThread> m_Worker;
    Sleeper m_Sleeper = [](std::chrono::milliseconds duration) { GamePlatform::ManagedThread::SleepInterruptibly(duration); };
};
} // namespace GameHall
