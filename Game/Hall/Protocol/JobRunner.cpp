#include "Game/Hall/Protocol/JobRunner.h"

#include <algorithm>
#include <sstream>
#include <thread>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Game/Platform/Threads/ThreadManager.h"

namespace GameHall
{
namespace
{
constexpr std::string_view kRunnerTag = "JobRunner";

std::string ThisThread()
{
    std::ostringstream text;
    text << std::this_thread::get_id();
    return text.str();
}

std::string KindOf(const sr::Ref<IRunnerJob>& job) { return job ? job->Describe() : std::string("no job"); }
} // namespace

KV_REFLECT(IRunnerJob, "Kolvi.Game.Hall", "IRunnerJob", GameCore::kGameAssembly) {}
KV_REFLECT(JobRunner, "Kolvi.Game.Hall", "JobRunner", GameCore::kGameAssembly)
{
    b.Trace(&JobRunner::m_Jobs);
    KV_M(OnApplicationQuit);
}

sr::Ref<JobRunner> JobRunner::get_Instance() { return GamePlatform::BehaviourSingleton<JobRunner>::get_Instance(); }

bool JobRunner::ComparePriority(const sr::Ref<IRunnerJob>& first, const sr::Ref<IRunnerJob>& second)
{
    if (!first || !second)
        return first && !second;
    return first->Priority() > second->Priority();
}

void JobRunner::SortJobs() { std::stable_sort(m_Jobs.begin(), m_Jobs.end(), &JobRunner::ComparePriority); }

bool JobRunner::Add(sr::Ref<IRunnerJob> job)
{
    std::lock_guard lock(m_JobsLock);
    if (std::ranges::find(m_Jobs, job) != m_Jobs.end())
        return false;
    GameCore::Log("job added: " + KindOf(job), kRunnerTag);
    m_Jobs.push_back(std::move(job));
    SortJobs();
    return true;
}

bool JobRunner::Remove(sr::Ref<IRunnerJob> job)
{
    std::lock_guard lock(m_JobsLock);
    const auto found = std::ranges::find(m_Jobs, job);
    if (found == m_Jobs.end())
        return false;
    GameCore::Log("job removed: " + KindOf(job), kRunnerTag);
    m_Jobs.erase(found);
    SortJobs();
    return true;
}

bool JobRunner::HasWorker() const
{
    std::lock_guard lock(m_WorkerLock);
    return m_Worker != nullptr;
}

void JobRunner::Start()
{
    std::lock_guard lock(m_WorkerLock);
    if (m_Worker)
    {
        GameCore::Log("the worker is already running", kRunnerTag);
        return;
    }
    m_Running = true;
    // The body holds the runner, so the runner outlives its worker.
    m_Worker = GamePlatform::ThreadUtil::StartThread([self = sr::Ref<JobRunner>(this)] { self->WorkerLoop(); },
                                                     GamePlatform::ThreadPriority::Lowest, true);
    GameCore::Log("worker started", kRunnerTag);
}

void JobRunner::Stop() { m_Running = false; }

void JobRunner::WorkerLoop()
{
    GameCore::Log("worker " + ThisThread() + " begins", kRunnerTag);
    while (m_Running)
    {
        bool empty = false;
        {
            std::lock_guard lock(m_JobsLock);
            empty = m_Jobs.empty();
            m_RanAJob = false;
            for (const sr::Ref<IRunnerJob>& job : m_Jobs)
            {
                if (!job || !job->IsReady())
                    continue;
                if (!m_Running)
                    break;
                job->Run();
                m_RanAJob = true;
                if (!m_Running)
                    break;
            }
        }
        if (!m_Running)
            break;
        if (empty)
            m_Sleeper(kEmptySleep);
        else if (!m_RanAJob)
            m_Sleeper(kNothingReadySleep);
    }
    GameCore::Log("worker " + ThisThread() + " ends", kRunnerTag);
}

void JobRunner::RunFirstReady()
{
    if (!m_Running)
        return;
    std::lock_guard lock(m_JobsLock);
    const auto ready = std::ranges::find_if(m_Jobs, [](const sr::Ref<IRunnerJob>& job) { return job && job->IsReady(); });
    if (ready != m_Jobs.end())
        (*ready)->Run();
}

void JobRunner::Shutdown()
{
    std::shared_ptr<GamePlatform::ManagedThread> worker;
    {
        std::lock_guard lock(m_WorkerLock);
        worker = std::move(m_Worker);
    }
    if (!worker)
        return;
    GameCore::Log("worker shut down", kRunnerTag);
    worker->Interrupt();
    worker->Join();
}

std::shared_ptr<GamePlatform::ManagedThread> JobRunner::StartStop()
{
    GameCore::Log("the runner stops", kRunnerTag);
    m_Running = false;
    return GamePlatform::ThreadUtil::StartThread([self = sr::Ref<JobRunner>(this)] { self->Shutdown(); },
                                          GamePlatform::ThreadPriority::Normal, true);
}

void JobRunner::OnApplicationQuit() { OnQuit(); }

void JobRunner::OnQuit()
{
    GameCore::Log("the application quits", kRunnerTag);
    m_Running = false;
}
} // namespace GameHall
