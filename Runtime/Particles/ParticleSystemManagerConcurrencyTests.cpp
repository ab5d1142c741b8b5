// Systems updated in worker jobs while the main thread runs its late updates: a reader that
// synchronises first sees the finished frame, the same one the jobs give when run inline.
#include "Runtime/Particles/ParticleSystemManager.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Core/Threads/ProcessorCount.h"
#include "Runtime/Particles/ParticleSystemTestSupport.h"

namespace
{
struct FrameRecord
{
    int32_t particles;
    float time;
    Vector3f firstPosition;
    bool operator==(const FrameRecord&) const = default;
};

// Eight emitting systems over frames; per frame and system what a script reads after its sync.
std::vector<FrameRecord> RunSystems()
{
    std::vector<ParticleSystem*> systems;
    for (int i = 0; i < 8; ++i)
    {
        ParticleSystem& system = ParticleSystemFixture::NewSystem("Effect");
        system.GetMainSettings().randomSeed = uint32_t(i + 1);
        // The shape places the particles with its own generator, seeded by the seed set here.
        system.GetModules().shape.ResetSeed(system.GetMainSettings());
        system.GetModules().emission.rate.scalar = 200.0f * float(i + 1);
        system.GetModules().emission.rate.RebuildOptimized();
        // One of them in the collision group, waited for at once.
        system.GetModules().collision.enabled = i == 3;
        system.Play();
        systems.push_back(&system);
    }
    ParticleSystemManager& manager = *GetParticleSystemManagerPtr();
    std::vector<FrameRecord> records;
    std::vector<float> lateUpdateWork(4096, 1.0f);
    for (int frame = 0; frame < 20; ++frame)
    {
        manager.BeginFrame(1.0f / 60.0f);
        // The behaviours' late updates run beside the jobs and touch no system.
        for (float& value : lateUpdateWork)
            value = value * 0.5f + 1.0f;
        for (ParticleSystem* system : systems)
        {
            SyncAllParticleSystems(true);
            const ParticleBuffer& particles = system->GetParticles();
            records.push_back(FrameRecord{system->GetParticleCount(), system->GetState().time,
                                          particles.GetParticleCount() > 0 ? particles.position[0] : Vector3f::zero});
        }
        manager.EndFrame();
    }
    for (ParticleSystem* system : systems)
        DestroyGameObjectHierarchy(system->GetGameObject());
    return records;
}
} // namespace

TEST_F(ParticleSystemTest, JobsBesideTheLateUpdatesFinishBeforeTheSyncedReaderLooks)
{
    const std::vector<FrameRecord> inline_ = RunSystems();
    SetProcessorCountOverride(5);
    CreateJobQueue("ParticleJobs", "Particle Worker");
    ASSERT_EQ(GetJobWorkerCount(), 4u);
    const std::vector<FrameRecord> jobs = RunSystems();
    DestroyJobQueue();
    SetProcessorCountOverride(0);

    ASSERT_EQ(jobs.size(), inline_.size());
    EXPECT_GT(inline_.back().particles, 0);
    EXPECT_TRUE(jobs == inline_) << "the jobs' frames are the inline ones";
}
