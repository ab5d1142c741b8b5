// Sub-emitter spawning: 1,000 queued death records of 3 particles each carried out into their
// target, beside emitting the same 3,000 particles into it at once. Prewarming a looping 5-s
// system of 10,000 particles on the procedural path, beside the same system forced to step (its
// stretched billboards need every step's velocities).
#include <benchmark/benchmark.h>

#include "Runtime/Particles/ParticleSimulation.h"
#include "Runtime/Particles/ParticleSubEmitters.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Particles/ParticleSystemTestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
constexpr int32_t kDyingParents = 1000;
constexpr int32_t kBurst = 3;

// A target emitting one burst of three per record; its particles start where the record says.
ParticleSystem& NewBurstTarget()
{
    ParticleSystem& target = ParticleSystemFixture::NewSystem("Target");
    TakeBackPlayOnAwake(target);
    target.GetModules().shape.enabled = false;
    target.GetModules().initial.maxNumParticles = 100000;
    EmissionModule& emission = target.GetModules().emission;
    emission.m_BurstCount = 1;
    emission.burstMinCounts[0] = emission.burstMaxCounts[0] = kBurst;
    return target;
}

void BM_CarryOutDeathRecords(benchmark::State& state)
{
    ParticleSystemFixture fixture;
    ParticleSystem& parent = ParticleSystemFixture::NewSystem("Parent");
    TakeBackPlayOnAwake(parent);
    ParticleSystem& target = NewBurstTarget();
    parent.GetModules().sub.enabled = true;
    parent.GetModules().sub.subEmitterDeath = &target;
    for (auto _ : state)
    {
        target.GetParticles().Resize(0);
        BuildSubEmitterRecords(parent);
        SubEmitterTables& tables = parent.GetState().subEmitters;
        tables.queue.reserve(kDyingParents);
        for (int32_t i = 0; i < kDyingParents; ++i)
            tables.queue.push_back(SubEmitterSpawnRecord{0.0f, 0.0f, Vector3f(float(i), 0, 0), Vector3f(0, 0, 1),
                                                         kSubEmitterDeath, 0, kBurst, 0, 0.0001f, 0.0001f, 0.0f});
        CarryOutSpawnRecords(parent);
        ReleaseSubEmitterRecords(parent);
        benchmark::DoNotOptimize(target.GetParticles().position.data());
    }
    state.counters["particles"] = double(target.GetParticleCount());
}
BENCHMARK(BM_CarryOutDeathRecords)->Unit(benchmark::kMicrosecond);

void BM_EmitStraightIntoTarget(benchmark::State& state)
{
    ParticleSystemFixture fixture;
    ParticleSystem& target = NewBurstTarget();
    for (auto _ : state)
    {
        target.GetParticles().Resize(0);
        EmitParticles(target, target.GetParticles(), 0, kDyingParents * kBurst, 0.0001f, 0.0001f, 0.0f);
        benchmark::DoNotOptimize(target.GetParticles().position.data());
    }
    state.counters["particles"] = double(target.GetParticleCount());
}
BENCHMARK(BM_EmitStraightIntoTarget)->Unit(benchmark::kMicrosecond);

// A looping 5-s system holding about `particles` once warm; stepped, its renderer draws
// stretched billboards.
void Prewarm(benchmark::State& state, bool stepped)
{
    ParticleSystemFixture fixture;
    const int32_t particles = int32_t(state.range(0));
    ParticleSystem& system = ParticleSystemFixture::NewSystem();
    TakeBackPlayOnAwake(system);
    system.GetMainSettings().prewarm = true;
    ParticleSystemModules& modules = system.GetModules();
    modules.initial.maxNumParticles = particles;
    modules.initial.startLifetime.scalar = 5.0f;
    modules.initial.startLifetime.RebuildOptimized();
    modules.emission.rate.scalar = float(particles) / 5.0f;
    modules.emission.rate.RebuildOptimized();
    if (stepped)
        system.GetGameObject().QueryComponent<ParticleSystemRenderer>()->SetRenderMode(kParticleRenderStretched);
    LogCapture quiet;
    for (auto _ : state)
    {
        system.Simulate(true, 0.0f);
        benchmark::DoNotOptimize(system.GetParticles().position.data());
    }
    state.counters["particles"] = double(system.GetParticleCount());
}

void BM_PrewarmProcedural(benchmark::State& state)
{
    Prewarm(state, false);
}
BENCHMARK(BM_PrewarmProcedural)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_PrewarmStepped(benchmark::State& state)
{
    Prewarm(state, true);
}
BENCHMARK(BM_PrewarmStepped)->Arg(10000)->Unit(benchmark::kMillisecond);
} // namespace
