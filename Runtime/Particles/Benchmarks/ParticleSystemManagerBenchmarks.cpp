// One frame of 100 steady systems of 1,000 particles through the manager, their updates in the
// jobs of a queue of 1, 2, 4 and 8 workers: the wall time of the frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/Core/Jobs/JobQueue.h"
#include "Runtime/Core/Threads/ProcessorCount.h"
#include "Runtime/Particles/Benchmarks/SteadyParticleSystem.h"
#include "Testing/LogCapture.h"

namespace
{
// Builds and plays the systems on the fixture's manager, advances them past one full lifetime,
// then times BeginFrame and EndFrame as a pair. The benchmark's argument reaches the job queue
// through the processor count override, so the override is set before the queue is created and
// withdrawn after the queue is destroyed.
constexpr int32_t kSystems = 100;
constexpr int32_t kParticlesEach = 1000;

void BM_ManagerFrameWithWorkers(benchmark::State& state)
{
    ParticleSystemFixture fixture;
    std::vector<ParticleSystem*> systems;
    for (int32_t i = 0; i < kSystems; ++i)
    {
        ParticleSystem& system = ParticleSystemFixture::NewSystem();
        ParticleSystemModules& modules = system.GetModules();
        modules.initial.maxNumParticles = kParticlesEach;
        modules.initial.gravityModifier = 1.0f;
        modules.initial.startLifetime.scalar = kSteadyLifetime;
        modules.initial.startLifetime.RebuildOptimized();
        // 1000 / 5 = 200 births per second, which with a 5 s life holds about 1,000 particles.
        modules.emission.rate.scalar = float(kParticlesEach) / kSteadyLifetime;
        modules.emission.rate.RebuildOptimized();
        system.GetMainSettings().randomSeed = uint32_t(i + 1);
        system.Play();
        systems.push_back(&system);
    }
    ParticleSystemManager& manager = ParticleSystemFixture::Manager();
    {
        LogCapture quiet;
        // Six seconds in steps of 1/60 s, about 360 frames, so births and deaths balance before
        // timing starts.
        for (float t = 0.0f; t < kSteadyLifetime + 1.0f; t += kSteadyFrame)
        {
            manager.BeginFrame(kSteadyFrame);
            manager.EndFrame();
        }
    }
    // One above the worker count: an argument of 4 sets 5.
    SetProcessorCountOverride(int(state.range(0)) + 1);
    CreateJobQueue("ParticleBenchmarkJobs", "Particle Worker");
    for (auto _ : state)
    {
        manager.BeginFrame(kSteadyFrame);
        manager.EndFrame();
    }
    DestroyJobQueue();
    SetProcessorCountOverride(0);
    int64_t particles = 0;
    for (const ParticleSystem* system : systems)
        particles += system->GetParticleCount();
    state.counters["particles"] = double(particles);
    state.counters["workers"] = double(state.range(0));
}
// Real time, because CPU time of the calling thread would miss work done on the workers.
BENCHMARK(BM_ManagerFrameWithWorkers)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMicrosecond)->UseRealTime();
} // namespace
