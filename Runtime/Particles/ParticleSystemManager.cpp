/*
 * Drives one frame of the listed particle systems in two halves. BeginFrame prunes inactive
 * systems, prepares the rest on the main thread, shares out the world-collision raycasts and turns
 * the list into two job groups; it returns once the collision group is done, with the other
 * possibly still running. Sync waits for that other group, completes the systems on the main
 * thread and sends their collision messages, once per begun update however often it is called. The
 * halves meet in m_UpdateInFlight and in each system's scheduling record, which has to be filled
 * in before its job starts.
 */
#include "Runtime/Particles/ParticleSystemManager.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/Core/Utilities/PictureChanges.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Particles/ParticleSimulation.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Player/Time/TimeManager.h"

namespace
{
ParticleSystemManager* g_Manager = nullptr;

constexpr size_t kInitialListCapacity = 32;
// Longer lists are scheduled as they are: sorting them costs more than the earlier start of the
// longest jobs saves.
constexpr int32_t kLargestSortedJobList = 64;
// Entry lists below this size are built on the stack.
constexpr size_t kStackJobListBytes = 2000;
// The most entries whose total size stays below kStackJobListBytes, matching the >= test in
// ScheduleUpdates. With 16-byte entries, 1999 / 16 = 124 fit the stack (1984 bytes), and 125 (2000
// bytes) go to the heap.
constexpr size_t kStackJobListEntries = (kStackJobListBytes - 1) / sizeof(JobListEntry);
constexpr int32_t kLargestReserve = 50000;
constexpr int32_t kCollisionQualityLow = 2;
constexpr int32_t kLowQualityCollisionPeriod = 4;
// The raycast budget without quality settings.
constexpr int32_t kDefaultRaycastBudget = 4;

// A system without a game object counts as inactive, so BeginFrame drops it from the list.
bool IsActiveSystem(const ParticleSystem& system)
{
    const Kolvi::GameObject* gameObject = system.GetGameObjectPtr();
    return gameObject && gameObject->IsActive();
}

// The budget and the delta time are read from the scheduling record when the job runs, so both
// must be final before it is scheduled.
void UpdateSystemJob(void* userData)
{
    ParticleSystem& system = *static_cast<ParticleSystem*>(userData);
    const ParticleSystemScheduling& scheduling = system.GetScheduling();
    UpdateSystem(system, system.GetParticles(), false, false, scheduling.collisionBudget, scheduling.jobDeltaTime);
}

// Without a job queue (a tool or test that made none) the jobs run here, in list order.
void ScheduleOrRun(JobFence& fence, const JobListEntry* jobs, int32_t count, int32_t flags)
{
    if (JobQueueExists())
    {
        ScheduleJobList(fence, jobs, count, flags);
        return;
    }
    // Here the jobs are finished on return and the fence is left untouched; Sync still has to
    // complete the update.
    for (int32_t i = 0; i < count; ++i)
        jobs[i].function(jobs[i].userData);
}
} // namespace

ParticleSystemManager::ParticleSystemManager() : m_Systems(kMemDynamicArray)
{
    m_Systems.reserve(kInitialListCapacity);
    GlobalCallbacks::Get().rendererTypeHooks[kRendererParticleSystem].Register(&ParticleSystemRenderer::PrepareBatch);
}

ParticleSystemManager::~ParticleSystemManager()
{
    GlobalCallbacks::Get().rendererTypeHooks[kRendererParticleSystem].Unregister(&ParticleSystemRenderer::PrepareBatch);
    // The jobs hold pointers to the systems, so they end before the list goes away. Resetting the
    // indices afterwards lets a system that outlives the manager call Remove without effect or
    // join a later manager.
    Sync(false);
    for (ParticleSystem* system : m_Systems)
        system->GetScheduling().managerIndex = -1;
}

void ParticleSystemManager::Add(ParticleSystem& system)
{
    ParticleSystemScheduling& scheduling = system.GetScheduling();
    // Adding twice is harmless: a system keeps one slot, and so gets one job per frame. The
    // reserve below is made only on joining.
    if (scheduling.managerIndex >= 0)
        return;
    scheduling.managerIndex = int32_t(m_Systems.size());
    m_Systems.push_back(&system);
    system.GetParticles().Reserve(size_t(EstimateParticleReserve(system)));
}

void ParticleSystemManager::Remove(ParticleSystem& system)
{
    ParticleSystemScheduling& scheduling = system.GetScheduling();
    const int32_t index = scheduling.managerIndex;
    if (index < 0)
        return;
    scheduling.managerIndex = -1;
    // With A, B, C listed, removing A pops C, stores it at 0 and sets its index to 0, leaving C,
    // B. Removing C only pops. A loop that removes while it walks the list must therefore look at
    // the same index again.
    ParticleSystem* last = m_Systems.back();
    m_Systems.pop_back();
    if (last != &system)
    {
        m_Systems[size_t(index)] = last;
        last->GetScheduling().managerIndex = index;
    }
}

void ParticleSystemManager::WaitPendingGfxFence()
{
    // 0 means no fence is pending. Without a device the number is dropped without a wait.
    if (m_PendingGfxFence == 0)
        return;
    if (IsGfxDevice())
        GetGfxDevice().WaitOnCPUFence(m_PendingGfxFence);
    m_PendingGfxFence = 0;
}

void ParticleSystemManager::BeginFrame(float dt)
{
    // A zero step begins no update, so the next Sync has nothing to complete; EndFrame still drops
    // finished systems.
    if (dt == 0.0f)
        return;
    // The update is about to change particles that the device may still be reading. An earlier
    // update is not waited for here: Sync or EndFrame must have completed it.
    WaitPendingGfxFence();
    for (size_t i = 0; i < m_Systems.size();)
    {
        ParticleSystem& system = *m_Systems[i];
        if (!IsActiveSystem(system))
        {
            // The system moved into this slot is looked at next.
            Remove(system);
            continue;
        }
        // Sub-emitter firings of the jobs queue on their own system, carried out by EndUpdate.
        // A system that plays or still shows particles draws something new this frame.
        if (system.IsAlive())
            NotePictureChange();
        system.GetState().deferSubEmission = true;
        system.GetScheduling().jobDeltaTime = dt;
        BeginUpdate(system);
        ++i;
    }
    m_UpdateInFlight = true;
    // Must stay between the BeginUpdate calls and the scheduling: it reads particle counts, which
    // the jobs change, and writes the budgets they read.
    ShareCollisionBudget();
    ScheduleUpdates(dt);
}

void ParticleSystemManager::ScheduleUpdates(float dt)
{
    const size_t n = m_Systems.size();
    JobListEntry stackEntries[2][kStackJobListEntries];
    dynamic_array<JobListEntry> heapEntries[2] = {dynamic_array<JobListEntry>(kMemTempAlloc),
                                                  dynamic_array<JobListEntry>(kMemTempAlloc)};
    JobListEntry* lists[2] = {stackEntries[0], stackEntries[1]};
    if (n * sizeof(JobListEntry) >= kStackJobListBytes)
    {
        for (int list = 0; list < 2; ++list)
        {
            // Each list has room for n entries, since the systems may all fall into one group.
            heapEntries[list].resize(n);
            lists[list] = heapEntries[list].data();
        }
    }
    int32_t counts[2] = {0, 0};
    for (ParticleSystem* system : m_Systems)
    {
        system->GetScheduling().jobDeltaTime = dt;
        // Grouped by the enabled flag alone, so a colliding system is waited for at once even in a
        // frame where its world budget is 0.
        const int list = system->GetModules().collision.enabled ? 0 : 1;
        lists[list][counts[list]++] = JobListEntry{&UpdateSystemJob, system};
    }
    OrderUpdateJobs(lists[0], counts[0]);
    OrderUpdateJobs(lists[1], counts[1]);
    ScheduleOrRun(m_CollisionJobs, lists[0], counts[0], kJobStartImmediately);
    ScheduleOrRun(m_OtherJobs, lists[1], counts[1], kJobStartByWorker);
    // World collision queries the physics scene, which must not change under them.
    SyncFence(m_CollisionJobs);
}

void ParticleSystemManager::ShareCollisionBudget()
{
    dynamic_array<ParticleSystem*> shared(kMemTempAlloc);
    for (ParticleSystem* system : m_Systems)
    {
        ParticleSystemScheduling& scheduling = system->GetScheduling();
        const CollisionModule& collision = system->GetModules().collision;
        if (collision.quality != scheduling.lastCollisionQuality)
        {
            const int32_t period = collision.quality == kCollisionQualityLow ? kLowQualityCollisionPeriod : 0;
            scheduling.collisionPeriod = period;
            scheduling.collisionCountdown = period;
            scheduling.lastCollisionQuality = collision.quality;
        }
        // Stays 0 in skipped frames and for systems without world collision, so a budget of an
        // earlier frame is never reused.
        scheduling.collisionBudget = 0;
        if (collision.enabled && collision.type == kParticleCollisionWorld && scheduling.collisionCountdown == 0 &&
            IsActiveSystem(*system))
        {
            // Quality 0 may cast for each of its particles and takes nothing from the shared
            // budget; the other qualities divide that budget among themselves.
            if (collision.quality == 0)
                scheduling.collisionBudget = system->GetParticleCount();
            else
                shared.push_back(system);
        }
        // A change to low quality sets the countdown to 4; that frame and the next three see 4, 3,
        // 2, 1 and skip, the fifth sees 0, casts and starts again at 4. With period 0 it stays 0
        // and no frame is skipped. It counts down even while collision is disabled.
        scheduling.collisionCountdown =
            scheduling.collisionCountdown > 0 ? scheduling.collisionCountdown - 1 : scheduling.collisionPeriod;
    }
    if (shared.empty())
        return;
    const QualitySettings* quality = GetQualitySettingsPtr();
    const int32_t budget = quality ? quality->GetCurrent().particleRaycastBudget : kDefaultRaycastBudget;
    dynamic_array<int32_t> counts(shared.size(), kMemTempAlloc);
    dynamic_array<int32_t> budgets(shared.size(), kMemTempAlloc);
    for (size_t i = 0; i < shared.size(); ++i)
        counts[i] = shared[i]->GetParticleCount();
    ShareRaycastBudget(counts.data(), budgets.data(), int32_t(shared.size()), budget);
    for (size_t i = 0; i < shared.size(); ++i)
        shared[i]->GetScheduling().collisionBudget = budgets[i];
}

void ParticleSystemManager::Sync(bool waitGfx)
{
    if (m_UpdateInFlight)
    {
        // The collision group needs no wait here, as ScheduleUpdates already synced it.
        SyncFence(m_OtherJobs);
        // Cleared before the completion work, so a Sync reached from a message receiver does not
        // complete the same update again.
        m_UpdateInFlight = false;
        // The size is read again on each pass, so the loop stays valid should the list grow during
        // EndUpdate.
        for (size_t i = 0; i < m_Systems.size(); ++i)
            EndUpdate(*m_Systems[i]);
        SendCollisionMessages();
    }
    if (waitGfx)
        WaitPendingGfxFence();
}

void ParticleSystemManager::SendCollisionMessages()
{
    // Taken first, by identifier: a receiver's script may start, end or destroy systems.
    dynamic_array<int32_t> senders(kMemTempAlloc);
    for (ParticleSystem* system : m_Systems)
    {
        const CollisionModule& collision = system->GetModules().collision;
        if (collision.enabled && collision.collisionMessages)
            senders.push_back(system->GetInstanceID());
    }
    for (int32_t sender : senders)
    {
        // The identifier may no longer name a live particle system, so both are checked before the
        // cast.
        Object* object = LookUpLiveObjectLocked(sender);
        if (!object || object->GetClassID() != ParticleSystem::kClassID)
            continue;
        ParticleSystem* system = static_cast<ParticleSystem*>(object);
        ParticleCollisionEvents& events = system->GetParticles().collisionEvents;
        // The swap happens even if the game object has become inactive; only the sending depends
        // on it.
        events.SwapCollisionEvents();
        Kolvi::GameObject* gameObject = system->GetGameObjectPtr();
        if (gameObject && gameObject->IsActive())
            events.SendCollisionMessages(*gameObject);
    }
}

void ParticleSystemManager::EndFrame()
{
    // Particle counts are final only after the sync, and the test below relies on them.
    Sync(true);
    for (size_t i = 0; i < m_Systems.size();)
    {
        ParticleSystem& system = *m_Systems[i];
        const ParticlePlaybackState& state = system.GetState();
        // An empty system that still emits stays listed, as its next particle may be due later.
        if (system.GetParticleCount() == 0 && state.playing && state.emissionStopped)
        {
            system.GetState().playing = false;
            Remove(system);
            continue;
        }
        ++i;
    }
}

ParticleSystemManager* GetParticleSystemManagerPtr()
{
    return g_Manager;
}

void CreateParticleSystemManager()
{
    if (!g_Manager)
        g_Manager = KV_NEW(ParticleSystemManager, kMemParticles);
}

void DestroyParticleSystemManager()
{
    KV_DELETE(g_Manager, kMemParticles);
    g_Manager = nullptr;
}

void UpdateAllParticleSystems()
{
    const TimeManager* time = GetTimeManagerPtr();
    if (g_Manager && time)
        g_Manager->BeginFrame(time->GetDeltaTime());
}

void EndUpdateAllParticleSystems()
{
    if (g_Manager)
        g_Manager->EndFrame();
}

void SyncAllParticleSystems(bool waitGfx)
{
    if (g_Manager)
        g_Manager->Sync(waitGfx);
}

int32_t EstimateParticleReserve(const ParticleSystem& system)
{
    const ParticleSystemModules& modules = system.GetModules();
    const float lifetime = modules.initial.startLifetime.GetRange().maximum;
    const float rate = modules.emission.rate.GetRange().maximum;
    // A negative rate or lifetime counts as 0.
    const double base = std::ceil(double(std::max(rate, 0.0f)) * double(std::max(lifetime, 0.0f)));
    const EmissionModule& emission = modules.emission;
    const int32_t bursts = std::min<int32_t>(emission.m_BurstCount, kMaxEmissionBursts);
    int32_t largestRun = 0;
    for (int32_t i = 0; i < bursts; ++i)
    {
        int32_t run = emission.burstMaxCounts[i];
        // The inner loop ends at the first burst outside the window, so it relies on ascending
        // burst times. With lifetime 5 and bursts of 30, 20 and 40 at times 0, 1 and 6, the runs
        // are 50, 60 and 40, so 60 is added.
        for (int32_t j = i + 1; j < bursts && emission.burstTimes[j] <= emission.burstTimes[i] + lifetime; ++j)
            run += emission.burstMaxCounts[j];
        largestRun = std::max(largestRun, run);
    }
    // NaN settings reserve nothing extra rather than an undefined amount.
    const double estimate = std::min((std::isfinite(base) ? base : 0.0) + largestRun, double(kLargestReserve));
    // The estimate was capped as a double, so the conversion cannot overflow; a negative
    // maxNumParticles gives 0.
    return std::max(0, std::min(modules.initial.maxNumParticles, int32_t(estimate)));
}

void OrderUpdateJobs(JobListEntry* jobs, int32_t count)
{
    if (count > kLargestSortedJobList)
        return;
    // The sort is stable, so systems with equal counts keep their list order. It reads live
    // particle counts and so has to run before the jobs start.
    std::stable_sort(jobs, jobs + count, [](const JobListEntry& a, const JobListEntry& b) {
        return static_cast<const ParticleSystem*>(a.userData)->GetParticleCount() >
               static_cast<const ParticleSystem*>(b.userData)->GetParticleCount();
    });
}

void ShareRaycastBudget(const int32_t* particleCounts, int32_t* budgets, int32_t n, int32_t budget)
{
    if (n <= 0)
        return;
    int32_t left = std::max(budget, 0);
    // With counts 2, 10, 5 and a budget of 12 the share is 4: the first pass gives 2, 4, 4 and
    // leaves 2, which the second pass hands to the second system, ending at 2, 6, 4. A budget
    // below n makes the share 0, so the systems early in the list take it first.
    const int32_t share = std::max(left / n, 0);
    for (int32_t i = 0; i < n; ++i)
    {
        budgets[i] = std::min(share, particleCounts[i]);
        left = std::max(left - budgets[i], 0);
    }
    for (int32_t i = 0; i < n; ++i)
    {
        const int32_t more = std::min(particleCounts[i] - budgets[i], left);
        budgets[i] += more;
        left -= more;
    }
}
