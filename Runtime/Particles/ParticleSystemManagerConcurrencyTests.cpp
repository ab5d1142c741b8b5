// Systems updated in worker jobs while the main thread runs its late updates: a reader that
// synchronises first sees the finished frame, the same one the jobs give when run inline; the
// world casts of colliding systems end before the late updates may move the colliders.
#include "Runtime/Particles/ParticleSystemManager.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Core/Threads/ProcessorCount.h"
#include "Runtime/Particles/ParticleSystemTestSupport.h"
#include "Testing/ParticleWorldDoubles.h"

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

// Four systems emitting along +z into a wall of the 3D world and four beside them that do not
// collide; after each frame's update the late update pushes the wall further on. Per frame and
// system: the count and the velocity of the particle moving back fastest.
struct WallFrameRecord
{
    int32_t particles;
    Vector3f fastestBack;
    bool operator==(const WallFrameRecord&) const = default;
};

std::vector<WallFrameRecord> RunSystemsAgainstAMovingWall()
{
    ParticleWorld3DDouble world;
    world.AddPlane(Vector3f(0.0f, 0.0f, 0.2f), Vector3f(0.0f, 0.0f, -1.0f), 41, 42);
    std::vector<ParticleSystem*> systems;
    for (int i = 0; i < 8; ++i)
    {
        ParticleSystem& system = ParticleSystemFixture::NewSystem("Effect");
        system.GetModules().shape.enabled = false;
        system.GetModules().emission.rate.scalar = 300.0f;
        system.GetModules().emission.rate.RebuildOptimized();
        CollisionModule& collision = system.GetModules().collision;
        collision.enabled = i % 2 == 0;
        collision.type = kParticleCollisionWorld;
        system.Play();
        systems.push_back(&system);
    }
    ParticleSystemManager& manager = *GetParticleSystemManagerPtr();
    std::vector<WallFrameRecord> records;
    for (int frame = 0; frame < 30; ++frame)
    {
        manager.BeginFrame(1.0f / 60.0f);
        // A late update moving a collider while the other jobs may still run.
        world.Colliders()[0].point.z += 0.002f;
        SyncAllParticleSystems(true);
        for (ParticleSystem* system : systems)
        {
            const ParticleBuffer& particles = system->GetParticles();
            Vector3f back = Vector3f::zero;
            for (size_t p = 0; p < particles.GetParticleCount(); ++p)
                if (particles.velocity[p].z < back.z)
                    back = particles.velocity[p];
            records.push_back(WallFrameRecord{system->GetParticleCount(), back});
        }
        manager.EndFrame();
    }
    EXPECT_GT(world.castSegments.load(), 0u);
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

TEST_F(ParticleSystemTest, WorldCastsInJobsEndBeforeTheLateUpdatesMoveTheColliders)
{
    const std::vector<WallFrameRecord> inline_ = RunSystemsAgainstAMovingWall();
    SetProcessorCountOverride(5);
    CreateJobQueue("ParticleJobs", "Particle Worker");
    const std::vector<WallFrameRecord> jobs = RunSystemsAgainstAMovingWall();
    DestroyJobQueue();
    SetProcessorCountOverride(0);

    ASSERT_EQ(jobs.size(), inline_.size());
    // The last frame's colliding system has particles thrown back by the wall, its neighbour none.
    const size_t lastFrame = inline_.size() - 8;
    EXPECT_LT(inline_[lastFrame].fastestBack.z, 0.0f);
    EXPECT_EQ(inline_[lastFrame + 1].fastestBack.z, 0.0f);
    EXPECT_TRUE(jobs == inline_) << "every cast saw the wall where the frame before left it";
}
