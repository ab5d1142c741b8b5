// Parents whose particles die in worker jobs: each job only queues on its own parent, the idle
// targets get their particles on the main thread when the update ends, in queue order.
#include "Runtime/Particles/ParticleSubEmitters.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Core/Threads/ProcessorCount.h"
#include "Runtime/Particles/ParticleSystemTestSupport.h"

namespace
{
constexpr int kParents = 16;
constexpr int32_t kBurst = 3;

TEST_F(ParticleSystemTest, DeathFiringsInJobsReachTheIdleTargetsOnlyWhenTheUpdateEnds)
{
    SetProcessorCountOverride(5);
    CreateJobQueue("ParticleJobs", "Particle Worker");
    std::vector<ParticleSystem*> parents;
    std::vector<ParticleSystem*> targets;
    for (int p = 0; p < kParents; ++p)
    {
        ParticleSystem& target = NewSystem("Target");
        TakeBackPlayOnAwake(target);
        target.GetModules().shape.enabled = false;
        EmissionModule& emission = target.GetModules().emission;
        emission.rate.scalar = 0.0f;
        emission.rate.RebuildOptimized();
        emission.m_BurstCount = 1;
        emission.burstMinCounts[0] = emission.burstMaxCounts[0] = kBurst;
        ParticleSystem& parent = NewSystem("Parent");
        parent.GetModules().emission.enabled = false;
        parent.GetModules().sub.enabled = true;
        parent.GetModules().sub.subEmitterDeath = &target;
        parent.Play();
        // Both die in the first step: particle 0, then the former particle 1 in its place.
        PlaceParticle(parent.GetParticles(), Vector3f(float(p), 0, 0), Vector3f(0, 0, 0), 0.01f, 99.0f);
        PlaceParticle(parent.GetParticles(), Vector3f(float(p), 1, 0), Vector3f(0, 0, 0), 0.01f, 99.0f);
        parents.push_back(&parent);
        targets.push_back(&target);
    }

    Manager().BeginFrame(1.0f / 60.0f);
    // The targets are idle: no job touches them, so the main thread may look while jobs run.
    for (ParticleSystem* target : targets)
        EXPECT_EQ(target->GetParticleCount() + int32_t(target->GetIncomingParticles().GetParticleCount()), 0);
    SyncAllParticleSystems(true);
    for (int p = 0; p < kParents; ++p)
    {
        const ParticleBuffer& particles = targets[size_t(p)]->GetParticles();
        ASSERT_EQ(particles.GetParticleCount(), size_t(2 * kBurst));
        for (int32_t k = 0; k < 2 * kBurst; ++k)
            ExpectVectorNear(particles.position[size_t(k)], Vector3f(float(p), k < kBurst ? 0.0f : 1.0f, 0.0f), 1e-3f);
        EXPECT_TRUE(targets[size_t(p)]->IsPlaying()) << "woken";
    }
    Manager().EndFrame();
    for (ParticleSystem* system : parents)
        DestroyGameObjectHierarchy(system->GetGameObject());
    for (ParticleSystem* system : targets)
        DestroyGameObjectHierarchy(system->GetGameObject());
    DestroyJobQueue();
    SetProcessorCountOverride(0);
}
} // namespace
