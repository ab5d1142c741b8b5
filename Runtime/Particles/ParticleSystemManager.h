#pragma once
// The process-wide list of the particle systems that play or still hold particles, and the frame
// update that runs each listed system on a worker job: begun by the particle-update hook right
// before the late updates, waited for by anything on the main thread that reads or changes a
// system, completed by the particle-end hook, which also drops the finished systems. The list and
// the manager are main thread only; each job touches its own system.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Jobs/JobQueue.h"
#include "Runtime/Core/Memory/DynamicArray.h"

class ParticleSystem;

class ParticleSystemManager
{
public:
    ParticleSystemManager();
    ~ParticleSystemManager();
    ParticleSystemManager(const ParticleSystemManager&) = delete;
    ParticleSystemManager& operator=(const ParticleSystemManager&) = delete;

    // The list; a system knows its own index. Removing moves the last system into the hole.
    void Add(ParticleSystem& system);
    void Remove(ParticleSystem& system);
    size_t GetSystemCount() const { return m_Systems.size(); }
    ParticleSystem& GetSystem(size_t index) const { return *m_Systems[index]; }
    bool IsUpdateInFlight() const { return m_UpdateInFlight; }

    // One frame of dt seconds: nothing at 0; systems of inactive game objects leave the list, the
    // others begin their update and run it in jobs (the collision group is waited for at once).
    void BeginFrame(float dt);
    // The update in flight finished and completed in list order; with waitGfx also the graphics
    // work that still reads last frame's particles.
    void Sync(bool waitGfx);
    // Completes the frame and drops the systems whose last particle died after their emission
    // stopped.
    void EndFrame();

    // Recorded after the geometry of a frame was handed to the device.
    void SetPendingGfxFence(uint32_t fence) { m_PendingGfxFence = fence; }
    void WaitPendingGfxFence();

private:
    void ShareCollisionBudget();
    // After every system finished its frame: the collision events swapped and their messages sent.
    void SendCollisionMessages();
    void ScheduleUpdates(float dt);

    dynamic_array<ParticleSystem*> m_Systems;
    JobFence m_CollisionJobs;
    JobFence m_OtherJobs;
    uint32_t m_PendingGfxFence = 0;
    bool m_UpdateInFlight = false;
};

// Null outside the particle class's initialisation and clean-up.
ParticleSystemManager* GetParticleSystemManagerPtr();
void CreateParticleSystemManager();
void DestroyParticleSystemManager();

// The player-loop hooks: the frame's delta time from the time manager.
void UpdateAllParticleSystems();
void EndUpdateAllParticleSystems();
// For every main-thread reader of a system; nothing without a manager.
void SyncAllParticleSystems(bool waitGfx);

// The particles a newly listed system reserves: ceil(largest rate x largest lifetime) plus the
// largest run of bursts within one lifetime, at most 50,000 and at most maxNumParticles.
int32_t EstimateParticleReserve(const ParticleSystem& system);
// A list of at most 64 update jobs (each one's argument its system) goes largest system first;
// a longer list keeps its order.
void OrderUpdateJobs(JobListEntry* jobs, int32_t count);
// World-collision budgets of the shared systems, in list order: an even share of budget each,
// capped at its particle count, then the rest handed out in order. counts and budgets have n
// entries.
void ShareRaycastBudget(const int32_t* particleCounts, int32_t* budgets, int32_t n, int32_t budget);
