// One world-collision step of 5,000 particles falling onto a ground collider: every particle
// casting at High quality, beside Low quality with a budget of 256 answering the others from the
// voxel cache. The segments cast per frame are counted.
#include <benchmark/benchmark.h>

#include "Runtime/Particles/ParticleSystemTestSupport.h"
#include "Testing/ParticleWorldDoubles.h"

namespace
{
constexpr int32_t kCollidingParticles = 5000;
constexpr int64_t kLowCollisionBudget = 256;

void WorldCollisionFrame(benchmark::State& state, int32_t quality)
{
    ParticleSystemFixture fixture;
    ParticleWorld3DDouble world;
    world.AddPlane(Vector3f(0, 0, 0), Vector3f(0, 1, 0), 41, 42);
    ParticleSystem& system = ParticleSystemFixture::NewSystem();
    TakeBackPlayOnAwake(system);
    CollisionModule& collision = system.GetModules().collision;
    collision.enabled = true;
    collision.type = kParticleCollisionWorld;
    collision.quality = quality;
    ParticleBuffer& particles = system.GetParticles();
    for (int32_t i = 0; i < kCollidingParticles; ++i)
        PlaceParticle(particles, Vector3f(float(i % 70) * 0.1f, 0.05f, float(i / 70) * 0.1f), Vector3f(0, -5, 0), 10.0f);
    int64_t frames = 0;
    for (auto _ : state)
    {
        // Every particle just crossed the ground in this step.
        for (size_t i = 0; i < particles.GetParticleCount(); ++i)
        {
            particles.position[i].y = -0.05f;
            particles.velocity[i] = Vector3f(0, -5, 0);
        }
        system.GetState().collisionBudget = quality == 0 ? kCollidingParticles : kLowCollisionBudget;
        collision.Update(system.GetMainSettings(), system.GetState(), particles, 0, 0.02f);
        benchmark::DoNotOptimize(particles.velocity.data());
        ++frames;
    }
    state.counters["casts_per_frame"] = double(world.castSegments.load()) / double(frames);
}

void BM_WorldCollisionHigh(benchmark::State& state)
{
    WorldCollisionFrame(state, 0);
}
BENCHMARK(BM_WorldCollisionHigh)->Unit(benchmark::kMillisecond);

void BM_WorldCollisionLowBudget256(benchmark::State& state)
{
    WorldCollisionFrame(state, 2);
}
BENCHMARK(BM_WorldCollisionLowBudget256)->Unit(benchmark::kMillisecond);
} // namespace
