#include "Runtime/Serialize/Persistent/PreloadManager.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/MachineClock.h"
#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/Serialize/Persistent/LoadOperation.h"
#include "Runtime/Serialize/Persistent/ProceduralWorkHooks.h"

namespace
{
PreloadManager* g_PreloadManager = nullptr;
constexpr double kWaitPollSeconds = 0.010;
constexpr double kWaitYieldSeconds = 0.001;
} // namespace

PreloadManager::PreloadManager() : m_Sleep(&Thread::Sleep)
{
    m_Thread.SetName("KolviPreload");
    m_Thread.SetPriority(kBelowNormalPriority);
}

PreloadManager::~PreloadManager()
{
    Stop();
}

int32_t PreloadManager::GetIntegrationBudget(int32_t threadPriority)
{
    switch (threadPriority)
    {
    case kLowPriority:
        return 2;
    case kNormalPriority:
        return 10;
    case kHighestPriority:
        return 50;
    default:
        return 4;
    }
}

void PreloadManager::AddToQueue(PreloadManagerOperation& operation)
{
    {
        MutexLock lock(m_QueueMutex);
        operation.Retain();
        m_Queued.push_back(&operation);
    }
    m_Wake.Signal();
}

void* PreloadManager::ThreadEntry(void* manager)
{
    static_cast<PreloadManager*>(manager)->Run();
    return nullptr;
}

void PreloadManager::Run()
{
    GetMemoryManager().SetTempAllocatorSize(kThreadTempAllocatorSize);
    for (;;)
    {
        m_Wake.WaitForSignal();
        GlobalCallbacks::Get().loadingThreadStep.Invoke();
        if (m_Thread.IsQuitSignaled())
            return;
        if (PreloadManagerOperation* operation = TakeNextOperation())
        {
            const bool canContinue = PerformOperation(*operation);
            if (!canContinue)
                m_IntegrationDone.WaitForSignal();
        }
        GetMemoryManager().TempAllocatorFrameMaintenance();
    }
}

bool PreloadManager::PerformOperation(PreloadManagerOperation& operation)
{
    operation.Perform();
    const bool canContinue = operation.CanThreadContinue();
    operation.SetStatus(kPreloadOperationPerformed);
    return canContinue;
}

void PreloadManager::PerformNextOnCaller()
{
    {
        MutexLock lock(m_QueueMutex);
        // The loading thread would wait here for the last operation it took to be integrated.
        if (!m_InProgress.empty() && !m_InProgress.back()->CanThreadContinue())
            return;
    }
    GlobalCallbacks::Get().loadingThreadStep.Invoke();
    if (PreloadManagerOperation* operation = TakeNextOperation())
        PerformOperation(*operation);
}

PreloadManagerOperation* PreloadManager::TakeNextOperation()
{
    MutexLock lock(m_QueueMutex);
    if (m_Queued.empty())
        return nullptr;
    auto best = m_Queued.begin();
    for (auto it = m_Queued.begin() + 1; it != m_Queued.end(); ++it)
        if ((*it)->GetPriority() > (*best)->GetPriority())
            best = it;
    PreloadManagerOperation* operation = *best;
    m_Queued.erase(best);
    m_InProgress.push_back(operation);
    return operation;
}

void PreloadManager::StartThreadIfNeeded()
{
    if (m_ThreadRefused || m_Thread.IsRunning())
        return;
    {
        MutexLock lock(m_QueueMutex);
        if (m_Queued.empty())
            return;
    }
    // Run logs the one error; the thread is not asked for again, so that no frame logs it anew.
    m_ThreadRefused = !m_Thread.Run(&ThreadEntry, this, kThreadStackSize, 1);
}

bool PreloadManager::UpdatePreloadingSingleStep(int32_t flags, int32_t budgetMilliseconds)
{
    if (!(flags & kPreloadStepShutdown))
    {
        StartThreadIfNeeded();
        if (m_ThreadRefused)
            PerformNextOnCaller();
    }
    PreloadManagerOperation* operation = nullptr;
    {
        MutexLock lock(m_QueueMutex);
        if (m_InProgress.empty())
            return false;
        operation = m_InProgress.front();
    }
    const int32_t status = operation->GetStatus();
    UpdateProceduralWorkWhileBusy((flags & kPreloadStepShutdown) != 0);
    if (!operation->IntegrateTimeSliced(budgetMilliseconds))
        return false;
    const bool integrate = status == kPreloadOperationPerformed &&
                           ((flags & (kPreloadStepShutdown | kPreloadStepWaitForAll)) || operation->GetAllowSceneActivation());
    if (!integrate)
        return false;
    {
        MutexLock lock(m_QueueMutex);
        m_InProgress.erase(m_InProgress.begin());
    }
    operation->IntegrateMainThread();
    if (!operation->CanThreadContinue() && !m_ThreadRefused)
        m_IntegrationDone.Signal();
    operation->SetStatus(kPreloadOperationDone);
    operation->InvokeCoroutine();
    operation->Release();
    return true;
}

void PreloadManager::UpdatePreloading()
{
    bool mustComplete = false;
    {
        MutexLock lock(m_QueueMutex);
        for (const std::vector<PreloadManagerOperation*>* list : {&m_Queued, &m_InProgress})
            for (const PreloadManagerOperation* operation : *list)
                mustComplete |= operation->MustCompleteNextFrame();
    }
    if (mustComplete)
    {
        WaitForAllAsyncOperationsToComplete();
        return;
    }
    const int32_t budget = GetIntegrationBudget(m_Thread.GetPriority());
    const uint64_t start = GetMachineClock().GetAbsoluteTicks();
    int32_t remaining = budget;
    while (UpdatePreloadingSingleStep(0, remaining))
    {
        const int64_t left = int64_t(budget) - int64_t(GetMillisecondsSince(start));
        if (left < 1)
            return;
        remaining = int32_t(left);
    }
}

bool PreloadManager::IsLoadingOrQueued()
{
    MutexLock lock(m_QueueMutex);
    return !m_Queued.empty() || !m_InProgress.empty();
}

void PreloadManager::WaitForAllAsyncOperationsToComplete()
{
    const int32_t priority = m_Thread.GetPriority();
    m_Thread.SetPriority(kHighestPriority);
    while (IsLoadingOrQueued())
    {
        UpdatePreloadingSingleStep(kPreloadStepWaitForAll, kUnlimitedBudget);
        m_Sleep(kWaitPollSeconds);
        m_Sleep(kWaitYieldSeconds);
    }
    m_Thread.SetPriority(priority);
}

void PreloadManager::Stop()
{
    m_Thread.SignalQuit();
    m_Wake.Signal();
    for (;;)
    {
        {
            MutexLock lock(m_QueueMutex);
            if (!m_Thread.IsRunning() && m_InProgress.empty())
                break;
        }
        UpdatePreloadingSingleStep(kPreloadStepShutdown, kUnlimitedBudget);
        m_Sleep(kWaitPollSeconds);
    }
    m_Thread.WaitForExit();
    std::vector<PreloadManagerOperation*> neverPerformed;
    {
        MutexLock lock(m_QueueMutex);
        neverPerformed.swap(m_Queued);
    }
    for (PreloadManagerOperation* operation : neverPerformed)
    {
        operation->CleanupCoroutine();
        operation->Release();
    }
}

PreloadManager& GetPreloadManager()
{
    if (!g_PreloadManager)
        g_PreloadManager = KV_NEW(PreloadManager, kMemSerialization);
    return *g_PreloadManager;
}

void DestroyPreloadManager()
{
    KV_DELETE(g_PreloadManager, kMemSerialization);
    g_PreloadManager = nullptr;
}
