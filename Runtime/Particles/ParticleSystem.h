#pragma once
// ParticleSystem (class 198): the component that emits and owns the particles of one effect: its
// main settings, its playback state, its modules and two particle buffers (the main one, shared
// by reference with the jobs that draw it, and the incoming one other systems add to). The
// simulation of one frame is in ParticleSimulation.h.
#include <cstdint>
#include <vector>

#include "Runtime/Core/GameObjects/Component.h"
#include "Runtime/Particles/Modules/ParticleSystemModules.h"
#include "Runtime/Particles/ParticleBuffer.h"
#include "Runtime/Particles/ParticleMainSettings.h"
#include "Runtime/Particles/ParticlePlaybackState.h"

class ClassRegistry;

// What the system manager keeps per system: the delta time handed to its update job, the
// world-collision rationing and its place in the manager's list.
struct ParticleSystemScheduling
{
    // 1 until the first frame gives one.
    float jobDeltaTime = 1.0f;
    int32_t lastCollisionQuality = 0;
    // Frames skipped between world-collision frames, and frames left until the next one.
    int32_t collisionPeriod = 0;
    int32_t collisionCountdown = 0;
    // Particles allowed to use world collision this frame.
    int32_t collisionBudget = 0;
    // -1 while not listed.
    int32_t managerIndex = -1;
};

class ParticleSystem : public Kolvi::Component
{
    KV_DECLARE_OBJECT_CLASS(ParticleSystem, Kolvi::Component)
    KV_DECLARE_OBJECT_TRANSFER
public:
    ParticleSystem(MemoryLabel label, ObjectCreationMode mode);

    // Creates the system manager, the transform-change and mesh handlers and the player-loop
    // hooks; the clean-up takes them away again.
    static void InitializeClass();
    static void CleanupClass();

    // Nothing unless the game object is active: playing with emission on; a stopped system
    // restarts its cycle and draws its start delay again, and one that prewarms and loops first
    // takes the particles of a system that had always run. The system joins the manager's list.
    // A sub-emitter only joins it: it emits through its parents' records.
    void Play() { Play(true); }
    void Play(bool applyPrewarm);
    // Advances the system by t seconds at once in fixed steps and leaves it paused; with restart
    // it starts over first, simulating what a system started t seconds ago would show (only the
    // longest particle life of it, on the procedural path when the modules allow).
    void Simulate(bool restart, float t);
    // No particles left; a system whose emission stopped stops playing unless asked to keep on,
    // and leaves the manager's list. With updateBounds the bounds are recomputed.
    void Clear(bool updateBounds, bool keepPlaying);
    // Playing, or not stopped, or still holding particles.
    bool IsAlive() const { return m_State.playing || !m_State.stopped || GetParticleCount() > 0; }
    bool IsPlaying() const { return m_State.playing; }
    // A procedural system whose renderer went out of sight stops updating; seen again, it
    // simulates the time it missed (wrapped by the cycle when looping) and plays on.
    void Cull();
    void OnBecameInvisible();
    void OnBecameVisible();
    bool IsCulled() const { return m_State.culled; }
    // The cycle ended: emission stops, the particles live on.
    void StopEmission();
    // The start delay at time 0 with the first value of a generator seeded with randomSeed, so a
    // given seed always waits the same.
    float DrawStartDelay();

    float GetStartDelay() const { return m_MainSettings.startDelay.scalar; }
    void SetStartDelay(float seconds);
    bool GetEmissionEnabled() const { return m_Modules.emission.enabled; }
    void SetEmissionEnabled(bool enabled);
    float GetStartSpeed() const { return m_Modules.initial.startSpeed.scalar; }
    void SetStartSpeed(float speed);
    float GetStartSize() const { return m_Modules.initial.startSize.scalar; }
    void SetStartSize(float size);
    float GetStartLifetime() const { return m_Modules.initial.startLifetime.scalar; }
    void SetStartLifetime(float lifetime);

    ParticleMainSettings& GetMainSettings() { return m_MainSettings; }
    const ParticleMainSettings& GetMainSettings() const { return m_MainSettings; }
    ParticlePlaybackState& GetState() { return m_State; }
    const ParticlePlaybackState& GetState() const { return m_State; }
    ParticleSystemModules& GetModules() { return m_Modules; }
    const ParticleSystemModules& GetModules() const { return m_Modules; }
    ParticleBuffer& GetParticles() { return *m_Particles; }
    const ParticleBuffer& GetParticles() const { return *m_Particles; }
    ParticleBuffer& GetIncomingParticles() { return m_IncomingParticles; }
    int32_t GetParticleCount() const { return int32_t(m_Particles->GetParticleCount()); }

    // The manager's list: joining reserves the particles the settings can need at once.
    void AddToManager();
    void RemoveFromManager();
    ParticleSystemScheduling& GetScheduling() { return m_Scheduling; }
    const ParticleSystemScheduling& GetScheduling() const { return m_Scheduling; }

    // Re-seeds the modules; an active system takes its emitter transform, plays when it plays on
    // awake, and is listed while it plays or holds particles.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // A renderer is added when missing; the settings and modules go back to their defaults.
    void ResetHook() override;
    // Waits for the update in flight, stops, clears and leaves the list.
    void Deactivate(DeactivateOperation operation) override;
    // The whole tree of systems follows its top-most one's playOnAwake after a re-parenting; the
    // renderer's bounds follow the transform at once.
    void OnTransformChanged(uint32_t mask);

protected:
    ~ParticleSystem() override;

private:
    ParticleMainSettings m_MainSettings;
    ParticlePlaybackState m_State;
    ParticleSystemModules m_Modules;
    ParticleBuffer* m_Particles;
    ParticleBuffer m_IncomingParticles;
    ParticleSystemScheduling m_Scheduling;
};

// The top-most system up the transform parents whose game objects hold one.
ParticleSystem& FindRootParticleSystem(ParticleSystem& system);
// playOnAwake of the system and of the systems below it; a child without one ends its branch.
void SetPlayOnAwakeRecursive(ParticleSystem& system, bool value);

void RegisterParticleClasses(ClassRegistry& registry);
